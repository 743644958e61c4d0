#include "bramcore/QuarnSimpleTable.h"

#include <algorithm>
#include <numeric>

#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"

namespace {
constexpr uint32_t kTableVersion = 1;
}

void QuarnSimpleTable::Clear() {
    x.clear();
    y.clear();
    weight.clear();
    q.clear();
    flag = 0;
}

bool QuarnSimpleTable::Set(std::vector<double>& column, int i, double v) {
    if (i < 0) return false;
    const size_t need = static_cast<size_t>(i) + 1;
    if (need > x.size()) {
        x.resize(need, kEmpty);
        y.resize(need, kEmpty);
        weight.resize(need, kEmpty);
        q.resize(need, kEmpty);
    }
    column[static_cast<size_t>(i)] = v;
    return true;
}

void QuarnSimpleTable::SortOnX() {
    std::vector<size_t> order(x.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return x[a] < x[b]; });
    auto permute = [&order](std::vector<double>& column) {
        std::vector<double> sorted(column.size());
        for (size_t k = 0; k < order.size(); ++k) sorted[k] = column[order[k]];
        column.swap(sorted);
    };
    permute(x);
    permute(y);
    permute(weight);
    permute(q);
}

bool QuarnSimpleTable::StoreClassData(BinaryFile& file) const {
    bool ok = file.WriteUInt(kTableVersion) && file.WriteUInt(static_cast<uint32_t>(x.size())) &&
              file.WriteByte(flag);
    for (size_t i = 0; ok && i < x.size(); ++i)
        ok = file.WriteDouble(x[i]) && file.WriteDouble(y[i]) && file.WriteDouble(weight[i]) &&
             file.WriteDouble(q[i]);
    return ok;
}

bool QuarnSimpleTable::RecallClassData(BinaryFile& file) {
    uint32_t version = 0;
    uint32_t n = 0;
    uint8_t f = 0;
    if (!file.ReadUInt(version) || version != kTableVersion) return false;
    if (!file.ReadUInt(n) || !file.ReadByte(f)) return false;
    // Every point is four doubles of what is left.
    if (!file.Fits(n, 32)) return plat::CaseFile::Damaged(file);
    // The count comes from the file: grow point by point rather than trust it
    // for one allocation, so a corrupt count fails at the end of the file.
    QuarnSimpleTable t;
    for (uint32_t i = 0; i < n; ++i) {
        double px, py, pw, pq;
        if (!file.ReadDouble(px) || !file.ReadDouble(py) || !file.ReadDouble(pw) || !file.ReadDouble(pq))
            return false;
        t.x.push_back(px);
        t.y.push_back(py);
        t.weight.push_back(pw);
        t.q.push_back(pq);
    }
    t.flag = f;
    *this = std::move(t);
    return true;
}
