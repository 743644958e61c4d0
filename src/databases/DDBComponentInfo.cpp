#include "databases/DDBComponentInfo.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "components/ComponentInfo.h"
#include "nexum/BinaryFile.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = -32767.0;
constexpr int32_t kEmptyInt = -32767;
constexpr int kValueStatus = 7;
constexpr double kZeroCelsius = 273.15;
// log10 of 760 mmHg, the normal boiling pressure in the Antoine equation's units.
constexpr double kLog10Atm = 2.88081359;
// ln(760 / 101.325): from ln P[mmHg] to ln P[kPa].
constexpr double kLnMmHgPerKPa = 2.01498526;
constexpr double kAtmKPa = 101.325;
// The International Table kilocalorie in kJ.
constexpr double kKcalKJ = 4.1868;

bool Present(double v) {
    return v != kEmpty && std::isfinite(v);
}

bool Blank(const std::string& line) {
    for (char c : line)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// DDB group numbers to the library's UNIFAC subgroups: a run of DDB groups
// from..to maps onto subgroups first.., or (first 0) onto none.
struct GroupRun {
    int from, to, first;
};
const GroupRun kGroupRuns[] = {{1, 8, 1},     {9, 26, 10},     {27, 27, 0},    {28, 44, 29},  {45, 46, 0},
                               {47, 48, 48},  {49, 50, 0},     {51, 51, 52},   {52, 52, 0},   {53, 61, 54},
                               {62, 63, 0},   {64, 70, 65},    {71, 71, 71},   {72, 73, 0},   {74, 75, 74},
                               {76, 76, 0},   {77, 77, 77},    {78, 80, 0},    {81, 81, 81},  {82, 83, 0},
                               {84, 84, 84},  {85, 86, 90},    {87, 87, 0},    {88, 88, 93},  {89, 90, 0},
                               {91, 96, 96},  {97, 98, 0},     {99, 100, 104}, {101, 101, 0}, {102, 103, 107},
                               {104, 104, 0}, {105, 108, 110}, {109, 120, 0}};

}  // namespace

int DDBComponentInfo::LibrarySubgroup(int ddbGroup) {
    for (const GroupRun& run : kGroupRuns)
        if (ddbGroup >= run.from && ddbGroup <= run.to)
            return run.first ? run.first + (ddbGroup - run.from) : 0;
    return 0;
}

int DDBComponentInfo::NumberOfSynonyms() const {
    return m_name1 != m_name2 ? 1 : 0;
}

Text DDBComponentInfo::Synonym(int i) const {
    return i == 0 && NumberOfSynonyms() == 1 ? m_name1 : Text("BOGUS!!");
}

Text DDBComponentInfo::RecordNumber() const {
    return Text::Format("%ld", static_cast<long>(m_number));
}

bool DDBComponentInfo::ReadRecordLine(bool first, bool& eof) {
    for (;;) {
        if (!m_reader.ReadLine()) {
            eof = first;
            return false;
        }
        // A line beyond the reader's length is refused.
        if (m_reader.Error()) return false;
        if (!first || !Blank(m_reader.Line())) return true;
    }
}

bool DDBComponentInfo::Parse(bool& eof, BinaryFile& data) {
    eof = false;
    m_reader.SetFile(&data);
    if (!ReadRecordLine(true, eof)) return false;
    if (!m_reader.GetFmt("I4S48X1E10E10E10I4I4E8E8E6E8E8I4I4", &m_number, &m_name1, &m_antoine[0],
                         &m_antoine[1], &m_antoine[2], &m_tLow, &m_tHigh, &m_mw, &m_density, &m_unused1, &m_r,
                         &m_q, &m_unusedInt[0], &m_unusedInt[1]))
        return false;

    if (!ReadRecordLine(false, eof)) return false;
    if (!m_reader.GetFmt("E10E10E10S12S48E10E10E10E10E10E10E10", &m_unused2[0], &m_unused2[1], &m_unused2[2],
                         &m_formula, &m_name2, &m_tc, &m_pc, &m_vc, &m_omega, &m_dipole, &m_meltingPoint,
                         &m_heatOfFusion))
        return false;
    if (m_name2.IsEmpty()) m_name2 = m_name1;
    if (m_name1.IsEmpty()) m_name1 = m_name2;
    if (m_name2.IsEmpty()) return false;

    if (!ReadRecordLine(false, eof)) return false;
    int32_t* g = m_groups;
    if (!m_reader.GetFmt("I6I6I6I6I6I6I6I6I6I6I6I6I6I6I6I6X3S11", &m_groupCount, &g[0], &g[1], &g[2], &g[3],
                         &g[4], &g[5], &g[6], &g[7], &g[8], &g[9], &g[10], &g[11], &g[12], &g[13], &g[14],
                         &m_cas))
        return false;
    if (m_groupCount == kEmptyInt) m_groupCount = 0;
    // The count names entries of this line: more than it holds is a damaged record.
    return m_groupCount >= 0 && m_groupCount <= kGroupEntries;
}

ComponentInfo* DDBComponentInfo::Convert() {
    ComponentInfo* c = plat::NewForeignComponent(m_name2 + ".DDB");
    if (!c) return nullptr;
    const auto status = static_cast<PropertyStatus>(kValueStatus);
    if (!m_name1.IsEmpty()) c->NameAdd(new Text(m_name1));
    c->FormulaPut(m_formula);
    if (!m_cas.IsEmpty()) c->CASNPut(m_cas);
    if (m_number != kEmptyInt) c->DDBPut(m_number);
    c->FamilyPut(static_cast<ChemicalFamily>(2));

    auto put = [&](std::initializer_list<TInd> targets, double v) {
        if (!Present(v)) return;
        for (TInd t : targets) c->BasicPut(t, v, status);
    };
    const double A = m_antoine[0], B = m_antoine[1], C = m_antoine[2];
    const bool antoine = Present(A) && Present(B) && Present(C);
    put({MolecularWeight}, m_mw);
    // The normal boiling point from the Antoine equation at 760 mmHg.
    if (antoine && A != 0.0 && B != 0.0 && C != 0.0 && A != kLog10Atm) {
        const double Tb = B / (A - kLog10Atm) - C + kZeroCelsius;
        if (std::isfinite(Tb) && Tb > 0.0) put({NormalBoilingPoint}, Tb);
    }
    if (Present(m_density) && m_density > 0.0) put({StdLiquidDensity}, m_density * 1000.0);  // g/cm3 to kg/m3
    if (Present(m_r) && m_r > 0.0) put({UNIQUACVolume}, m_r);
    if (Present(m_q) && m_q > 0.0) put({UNIQUACArea}, m_q);
    if (Present(m_tc) && m_tc > 0.0) put({CriticalTemperature, AlternateCriticaltemperature}, m_tc);
    if (Present(m_pc) && m_pc > 0.0) put({CriticalPressure, AlternateCriticalPressure}, m_pc * kAtmKPa);
    if (Present(m_vc) && m_vc > 0.0)
        put({CriticalVolume, AlternateCriticalVolume}, m_vc / 1000.0);  // to m3/kmol
    if (Present(m_omega) && m_omega > -0.99) put({AcentricFactor}, m_omega);
    if (Present(m_dipole) && m_dipole > 0.0) put({DipoleMoment}, m_dipole);
    if (Present(m_meltingPoint) && m_meltingPoint != 0.0) put({MeltingPoint}, m_meltingPoint + kZeroCelsius);
    // kcal/mol to kJ/kmol, the library's unit of every heat of fusion.
    if (Present(m_heatOfFusion) && m_heatOfFusion != 0.0)
        put({EnthalpyOfFusion}, m_heatOfFusion * kKcalKJ * 1000.0);
    put({DROMIThetaC, DROMIThetaD}, 0.0);

    // Vapour pressure: log10 P[mmHg] = A - B/(t + C) with t in degrees C is
    // ln P[kPa] = A' + B'/(T + C') with T in K.
    c->DeleteEqObject(VapourPressure);
    if (antoine) {
        const double ln10 = std::log(10.0);
        const double coef[6] = {ln10 * A - kLnMmHgPerKPa, -ln10 * B, C - kZeroCelsius, 0.0, 0.0, 2.0};
        const double Tmin = m_tLow != kEmptyInt ? m_tLow + kZeroCelsius : kEmpty;
        const double Tmax = m_tHigh != kEmptyInt ? m_tHigh + kZeroCelsius : kEmpty;
        c->CreateEqObject(VapourPressure, Anto3, Xvar, Exponential, Extrapolation(VapourPressure, Tmax),
                          Extrapolation(VapourPressure, Tmin), 6, 1.0, 1.0, Tmin, Tmax, coef);
        c->EquationPutStatus(VapourPressure, status);
    }

    // UNIFAC groups: all entries of the count map onto library subgroups, or
    // the component gets none.
    std::vector<int> counts, subgroups;
    for (int i = 0; i < m_groupCount && i < kGroupEntries; ++i) {
        const int32_t entry = m_groups[i];
        const int group = entry > 0 ? entry % 1000 : 0;
        const int count = entry > 0 ? entry / 1000 : 0;
        const int subgroup = group >= 1 && group <= 120 ? LibrarySubgroup(group) : 0;
        if (subgroup == 0 || count < 1) {
            counts.clear();
            subgroups.clear();
            break;
        }
        counts.push_back(count);
        subgroups.push_back(subgroup);
    }
    c->SetNumberOfGroups(static_cast<unsigned>(counts.size()));
    for (size_t i = 0; i < counts.size(); ++i) {
        c->SetNumberGroup(static_cast<int>(i), counts[i]);
        c->SetAtomicGroup(static_cast<int>(i), subgroups[i]);
    }

    plat::FinishForeignComponent(c, 59);
    return c;
}
