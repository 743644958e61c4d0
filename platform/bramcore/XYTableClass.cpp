#include "bramcore/XYTableClass.h"

#include <algorithm>
#include <cstdint>

#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"

namespace {
constexpr uint32_t kXYTableVersion = 1;
}

XYTableClass::XYTableClass(int cols, int growRows)
    : m_cols(std::max(cols, 1)), m_growRows(std::max(growRows, 1)) {}

// Makes the stored cells match the public row count: rows added by a caller
// (or by Value) are filled with the empty value, rows dropped are discarded.
void XYTableClass::SyncRows() {
    if (rows < 0) rows = 0;
    if (rows == m_storedRows) return;
    const size_t need = static_cast<size_t>(rows) * static_cast<size_t>(m_cols);
    if (rows > m_storedRows && need > m_cells.capacity()) {
        const size_t blocks = (static_cast<size_t>(rows) + m_growRows - 1) / m_growRows;
        m_cells.reserve(blocks * m_growRows * static_cast<size_t>(m_cols));
    }
    m_cells.resize(need, kEmpty);
    m_storedRows = rows;
}

double* XYTableClass::Value(int r, int c) {
    if (r < 0 || c < 0 || c >= m_cols) {
        m_scratch = kEmpty;
        return &m_scratch;
    }
    SyncRows();
    if (r >= rows) {
        rows = r + 1;
        SyncRows();
    }
    return &m_cells[static_cast<size_t>(r) * m_cols + c];
}

double XYTableClass::Get(int r, int c) const {
    if (r < 0 || c < 0 || c >= m_cols || r >= rows || r >= m_storedRows) return kEmpty;
    return m_cells[static_cast<size_t>(r) * m_cols + c];
}

void XYTableClass::ClearTable() {
    rows = 0;
    m_storedRows = 0;
    m_cells.clear();
}

void XYTableClass::InsertDataFrom(const XYTableClass& other, int atRow, unsigned char flag) {
    SyncRows();
    const int n = std::max(other.rows, 0);
    if (n == 0) return;
    atRow = std::clamp(atRow, 0, rows);
    // Build the inserted block first: other may be this table.
    std::vector<double> block(static_cast<size_t>(n) * m_cols, kEmpty);
    const int shared = std::min(m_cols, other.m_cols);
    for (int k = 0; k < n; ++k) {
        const int src = flag ? n - 1 - k : k;
        for (int c = 0; c < shared; ++c) block[static_cast<size_t>(k) * m_cols + c] = other.Get(src, c);
    }
    m_cells.insert(m_cells.begin() + static_cast<std::ptrdiff_t>(atRow) * m_cols, block.begin(), block.end());
    rows += n;
    m_storedRows = rows;
}

bool XYTableClass::StoreClassData(BinaryFile& file) const {
    const int n = std::max(rows, 0);
    bool ok = file.WriteUInt(kXYTableVersion) && file.WriteUInt(static_cast<uint32_t>(n)) &&
              file.WriteUInt(static_cast<uint32_t>(m_cols));
    for (int r = 0; ok && r < n; ++r)
        for (int c = 0; ok && c < m_cols; ++c) ok = file.WriteDouble(Get(r, c));
    return ok;
}

bool XYTableClass::RecallClassData(BinaryFile& file) {
    uint32_t version = 0, r = 0, c = 0;
    if (!file.ReadUInt(version) || version != kXYTableVersion) return false;
    if (!file.ReadUInt(r) || !file.ReadUInt(c)) return false;
    // The dimensions must fit the cells that follow (a double each, at least).
    if (c == 0 || c > 1000000 || r > 0x7FFFFFFF || !file.Fits(static_cast<int64_t>(r) * c, 8))
        return plat::CaseFile::Damaged(file);
    std::vector<double> cells;
    const uint64_t total = static_cast<uint64_t>(r) * c;
    for (uint64_t i = 0; i < total; ++i) {
        double v;
        if (!file.ReadDouble(v)) return false;
        cells.push_back(v);
    }
    m_cols = static_cast<int>(c);
    m_cells.swap(cells);
    rows = static_cast<int>(r);
    m_storedRows = rows;
    return true;
}
