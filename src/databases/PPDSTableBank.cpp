// The older simulator's equation table bank ("PPDSTAB.IDX" / "PPDSTAB.DAT")
// from the PPDS bank: per component nineteen equation slots, copied from the
// PPDS equations or fitted to twenty points of them.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "databases/PPDSConverter.h"
#include "oswin/Paths.h"

namespace plat {
namespace {

constexpr double kEmpty = -32767.0;
constexpr int32_t kEmptyInt = -32767;
constexpr int32_t kHeader = -10003;
constexpr int kSlots = 19;
constexpr int kPoints = 20;
constexpr int32_t kFirstNewNumber = 3501;
constexpr int32_t kLastDefaultNumber = 3999;

bool IsEmpty(double v) {
    return v == kEmpty;
}

// One equation as stored in the bank. Assigning a short list such as {18, 7, 31} resets the
// remaining members to these defaults, so a slot whose fit fails afterwards has its form but empty
// coefficients and limits.
struct TableSlot {
    int32_t form = 0, kind = 0, code = 0;
    double xParameter = 1.0, yParameter = 1.0;
    double c[5] = {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};
    double lower = kEmpty, upper = kEmpty;
};

void Put(std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutF64(std::string& s, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
}

// Either sign is enough: a form number, or a first coefficient without one.
bool BlockPresent(const PPDSBankRecord::EquationItem& b) {
    return b.form != kEmptyInt || !IsEmpty(b.c[0]);
}

// The block's first five coefficients (an empty one as 0) and its limits.
void Copy(const PPDSBankRecord::EquationItem& b, TableSlot& s) {
    // Empty coefficients become 0 so that callers can scale them; -32767 times 1000 would no
    // longer be recognised as empty. The limits are not scaled and keep their empty marks.
    for (int i = 0; i < 5; ++i) s.c[i] = IsEmpty(b.c[i]) ? 0.0 : b.c[i];
    s.lower = b.Tmin;
    s.upper = b.Tmax;
}

// A slot fitted to twenty points of a property over the block's range; the
// coefficients and limits stay empty when a point or the fit fails.
void Fit(const PPDSBankRecord& rec, const PPDSBankRecord::EquationItem& b, int code, int form, int terms,
         TableSlot& s) {
    if (IsEmpty(b.Tmax)) return;
    const double Tlow = std::max(1.0, IsEmpty(b.Tmin) ? 1.0 : b.Tmin);
    // The twenty points span the range fully, up to 1 K below Tmax: limits of 200 and 391 K give
    // steps of 10 K and a last point at 390 K.
    const double step = (b.Tmax - 1.0 - Tlow) / (kPoints - 1);
    if (!(step > 0.0)) return;
    double T[kPoints], y[kPoints];
    for (int k = 0; k < kPoints; ++k) {
        T[k] = Tlow + k * step;
        y[k] = PPDSPropertyValue(code, T[k], rec);
        if (y[k] == -3.0) return;
    }
    std::vector<double> a;
    if (!PPDSLeastSquares(T, y, kPoints, form, terms, a)) return;
    // Coefficients beyond those of the fit are set to 0, so a shorter polynomial still fills the
    // five places. The limits stored are the block's own, not the sampled ones.
    for (int i = 0; i < 5; ++i) s.c[i] = i < static_cast<int>(a.size()) ? a[static_cast<size_t>(i)] : 0.0;
    s.lower = b.Tmin;
    s.upper = b.Tmax;
}

// Slots come about in two ways: copied with a change of units where the form has an equivalent, or
// fitted through Fit. A slot whose PPDS block is absent keeps form 0 unless it is assigned
// regardless.
void BuildSlots(const PPDSBankRecord& rec, TableSlot* slot) {
    using R = PPDSBankRecord;
    const R::EquationItem* b = rec.blocks;
    const double Tc = rec.Value(R::sTCrit);
    const double MW = rec.Value(R::sMolWt);

    slot[0] = {18, 7, 31};
    Fit(rec, b[R::bPSat], PPDSVapourPressure, 18, 4, slot[0]);
    // These three positions carry the empty mark in the form, kind, code and parameters too, and
    // still take their full space in the record.
    for (int i : {1, 2, 8}) {
        slot[i] = {kEmptyInt, kEmptyInt, kEmptyInt};
        slot[i].xParameter = slot[i].yParameter = kEmpty;
    }
    slot[3] = {1, 1, 1};
    Fit(rec, b[R::bCpLiq], PPDSLiquidCp, 1, 3, slot[3]);
    slot[4] = {1, 1, 1};
    Fit(rec, b[R::bDelH], PPDSHeatOfVaporisation, 1, 3, slot[4]);
    if (BlockPresent(b[R::bDelH]) && !IsEmpty(Tc)) {
        slot[5] = {35, 1, 25};
        Copy(b[R::bDelH], slot[5]);
        // The PPDS coefficients are relative to R Tc, so the product goes into each of them.
        // Without Tc the slot is left out.
        for (double& c : slot[5].c) c *= Tc * kPPDSGasConstant;
    }
    if (BlockPresent(b[R::bCpLiq])) {
        const double sixth = b[R::bCpLiq].c[5];
        // A slot holds five coefficients. A sixth that is neither empty nor zero would be lost in
        // a copy, so the curve is refitted as a polynomial instead.
        if (IsEmpty(sixth) || sixth == 0.0) {
            slot[6] = {38, 1, 3};
            Copy(b[R::bCpLiq], slot[6]);
            for (double& c : slot[6].c) c *= kPPDSGasConstant;
        } else {
            slot[6] = {1, 1, 25};
            Fit(rec, b[R::bCpLiq], PPDSLiquidCp, 1, 4, slot[6]);
        }
    }
    slot[7] = {1, 1, 1};
    Fit(rec, b[R::bCp0G], PPDSIdealGasCp, 1, 4, slot[7]);
    if (BlockPresent(b[R::bEta0G])) {
        const bool first = b[R::bEta0G].form == 1;
        slot[9] = {first ? 28 : 29, 1, first ? 2 : 1};
        Copy(b[R::bEta0G], slot[9]);
        slot[9].c[0] *= 1000.0;
    }
    if (BlockPresent(b[R::bEtaLq])) {
        slot[10] = {32, 1, 27};
        Copy(b[R::bEtaLq], slot[10]);
        slot[10].c[4] *= 1000.0;
    }
    if (BlockPresent(b[R::bLam0G])) {
        const bool first = b[R::bLam0G].form == 1;
        slot[11] = {first ? 26 : 27, 1, first ? 2 : 1};
        Copy(b[R::bLam0G], slot[11]);
    }
    if (BlockPresent(b[R::bLamLq])) {
        slot[12] = {31, 1, 3};
        Copy(b[R::bLamLq], slot[12]);
    }
    if (BlockPresent(b[R::bSurten])) {
        slot[13] = {37, 1, 3};
        Copy(b[R::bSurten], slot[13]);
        slot[13].c[0] *= 1000.0;
    }
    const R::EquationItem& rho = b[R::bRholiq];
    if (rho.form == 1 && !IsEmpty(MW) && MW > 0.0 && !IsEmpty(rec.Value(R::sRhoCr))) {
        // Molar density: the critical density and the coefficients over M.
        slot[14] = {33, 1, 3};
        slot[14].c[0] = rec.Value(R::sRhoCr) / MW;
        // The critical density takes the first place and the PPDS coefficients move up by one, so
        // the first four are used. A critical density of 300 with a molecular weight of 30 gives
        // c[0] = 10.
        for (int i = 1; i < 5; ++i) slot[14].c[i] = (IsEmpty(rho.c[i - 1]) ? 0.0 : rho.c[i - 1]) / MW;
        slot[14].lower = rho.Tmin;
        slot[14].upper = rho.Tmax;
    } else if (rho.form == 2) {
        slot[14] = {40, 1, 3};
        Copy(rho, slot[14]);
        slot[14].c[0] *= 1000.0;
    }
    slot[17] = {1, 1, 1};
    slot[18] = {1, 1, 1};
}

// A slot takes 6 + 16 + 40 + 16 = 78 bytes and a record 2 + 19 x 78 = 1484, whatever the slots
// contain. This fixed size must hold for readers that count bytes.
void WriteRecord(std::string& dat, int32_t number, const TableSlot* slot) {
    Put(dat, static_cast<uint32_t>(number), 2);
    // Positions 15 to 18 of the file repeat the slots 11, 12, 14 and 14.
    static const int order[kSlots] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 11, 12, 14, 14};
    for (int p = 0; p < kSlots; ++p) {
        const TableSlot& s = slot[order[p]];
        Put(dat, static_cast<uint32_t>(s.form), 2);
        Put(dat, static_cast<uint32_t>(s.kind), 2);
        Put(dat, static_cast<uint32_t>(s.code), 2);
        PutF64(dat, s.xParameter);
        PutF64(dat, s.yParameter);
        for (double c : s.c) PutF64(dat, c);
        PutF64(dat, s.lower);
        PutF64(dat, s.upper);
    }
}

bool Write(const std::string& path, const std::string& bytes) {
    const std::string target = ResolveForCreate(path);
    std::FILE* f = std::fopen(target.empty() ? path.c_str() : target.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // as well, because buffered data may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

// The index is a plain list of data positions, and the place in it stands for the component
// number. Hence a number without a record must still get an entry, or the later ones would shift.
int PPDSConverter::BuildTableBank() {
    if (!ResolveExisting(Path("PPDSTAB.IDX")).empty() || !ResolveExisting(Path("PPDSTAB.DAT")).empty())
        return 0;
    std::string idx, dat;
    Put(idx, static_cast<uint32_t>(kHeader), 4);
    Put(dat, static_cast<uint32_t>(kHeader), 4);
    if (!Write(Path("PPDSTAB.IDX"), idx) || !Write(Path("PPDSTAB.DAT"), dat)) return -3;
    LoadIndexTable();

    // Appends the record of entry i under number m; its position, or -32767
    // when the PPDS record cannot be read.
    auto record = [&](int i, int32_t m) -> int32_t {
        PPDSBankRecord rec;
        if (!LoadRecord(i, rec)) return kEmptyInt;
        TableSlot slots[kSlots];
        BuildSlots(rec, slots);
        // Taken before the record is appended, so it is the offset of the record's first byte; the
        // first record is at 4, after the header.
        const auto position = static_cast<int32_t>(dat.size());
        WriteRecord(dat, m, slots);
        return position;
    };
    const int entries = static_cast<int>(m_index.size());
    for (int n = 1; n <= 1500; ++n) {
        // The places cover 1 to 999 and then 3000 to 3500: place 1000 is number 3000 and place
        // 1500 is number 3500. The first entry with the number is used and later duplicates are
        // passed over.
        const int32_t m = n <= 999 ? n : n + 2000;
        int32_t position = kEmptyInt;
        for (int i = 0; i < entries; ++i)
            if (CrossReferencedNumber(i) == m) {
                position = record(i, m);
                break;
            }
        Put(idx, static_cast<uint32_t>(position), 4);
    }
    int32_t next = kFirstNewNumber;
    for (int i = 0; i < entries; ++i) {
        if (CrossReferencedNumber(i) != kEmptyInt) continue;
        Put(idx, static_cast<uint32_t>(record(i, next)), 4);
        // The number advances even when the record could not be read, since an entry has been
        // written for it. Positions and numbers thus stay in step.
        ++next;
    }
    // Pads up to 3999, which makes 1500 + 499 entries or 8000 bytes with the header. With more new
    // components than that the loop does nothing and the index is longer.
    for (; next <= kLastDefaultNumber; ++next) Put(idx, static_cast<uint32_t>(kEmptyInt), 4);
    if (!Write(Path("PPDSTAB.IDX"), idx) || !Write(Path("PPDSTAB.DAT"), dat)) return -3;
    return 0;
}

}  // namespace plat
