#include "databases/PPDSComponentInfo.h"

#include <cmath>
#include <string>

#include "components/ComponentInfo.h"
#include "databases/ComponentIndex.h"
#include "databases/PPDSConverter.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = -32767.0;
constexpr int32_t kEmptyInt = -32767;
constexpr int kValueStatus = 8;
constexpr const char* kMarker = "####<START OF RECORD>####";
// The gas constant of the PPDS ideal-gas heat capacity (Cp/R) in kJ/(kmol K).
constexpr double kCp0GasConstant = 8.31451;

// Keyword numbers (positions in the keyword list, from 1).
enum Keyword : int {
    kwName = 1,
    kwCarn,
    kwFormul,
    kwDummy,
    kwNelId,
    kwFirstScalar = 5,  // nel-id, class ... gf-liq
    kwLastScalar = 34,
    kwFirstBlock = 35,  // cp-liq ... s-liq
    kwLastBlock = 46,
    kwSmiles,
    kwMarker
};

const char* const kKeywordFormat =
    "X2[name,carn,formul,dummy,nel-id,class,polar,mol-wt,t-crit,p-crit,v-crit,rho-cr,t-trpt,p-trpt,"
    "t-melt,t-boil,hf-liq,hf-vap,t-flsh,t-auto,l-flsh,u-flsh,solpar,omega,hom-af,dipole,rad-gr,hv-25c,"
    "sv-25c,parach,h0-int,s0-int,gf-vap,gf-liq,cp-liq,rholiq,lam-lq,eta-lq,cp0-g,lam0-g,eta0-g,p-sat,"
    "del-h,surten,h-liq,s-liq,smiles,###<st]6";

bool IsEmpty(double v) {
    return v == kEmpty;
}

// The databank writes -1e20 for "no value".
double NoValueToEmpty(double v) {
    return v <= -0.99e20 ? kEmpty : v;
}

bool IsBlank(const std::string& line) {
    for (char ch : line)
        if (static_cast<unsigned char>(ch) > 32) return false;
    return true;
}

// Reads lines up to the first that is not blank; false at the end of the file.
bool ReadNonBlank(FixedColumnReader& r) {
    while (r.ReadLine())
        if (!IsBlank(r.Line()) || r.Error()) return true;
    return false;
}

}  // namespace

namespace plat {

int PPDSGroupNumber(int id) {
    if (id >= 1 && id <= 6) return id;
    if (id == 7) return 8;
    if (id == 8) return 7;
    if (id >= 9 && id <= 22) return id + 1;
    if (id >= 23 && id <= 32) return id + 2;
    if (id == 33) return 37;
    if (id >= 34 && id <= 52) return id + 7;
    switch (id) {
        case 53:
            return 35;
        case 54:
            return 36;
        case 55:
            return 24;
        case 56:
            return 64;
        case 57:
            return 65;
        case 58:
            return 60;
        case 64:
            return 62;
        case 65:
            return 38;
        case 66:
            return 39;
        case 67:
            return 40;
        case 68:
            return 63;
        case 69:
            return 61;
        case 76:
            return 87;
        case 77:
            return 89;
        case 81:
            return 9;
        case 90:
            return 90;
        default:
            break;
    }
    if (id >= 70 && id <= 75) return id - 4;
    if (id >= 78 && id <= 80) return id - 4;
    if (id >= 82 && id <= 89) return id - 5;
    return kEmptyInt;  // 59-63 and ids outside 1-90
}

int PPDSFamilyOfClass(double classValue) {
    if (IsEmpty(classValue) || !std::isfinite(classValue) || std::fabs(classValue) > 1e6) return 2;
    const int c = static_cast<int>(classValue);
    if ((c >= 10 && c <= 16) || c == 70 || c == 71) return 0;
    if (c == 90) return 1;
    if ((c >= 44 && c <= 53) || c == 72) return 3;
    if (c == 20 || c == 21 || c == 38) return 4;
    if (c == 28 || c == 29) return 5;
    if (c == 26 || c == 27) return 6;
    if (c >= 23 && c <= 25) return 7;
    if (c == 30 || c == 31) return 8;
    if ((c >= 40 && c <= 43) || c == 80 || c == 82 || c == 84) return 9;
    if (c == 22) return 11;
    if (c >= 34 && c <= 37) return 12;
    return 2;
}

bool PPDSSkipToMarker(BinaryFile& data) {
    FixedColumnReader r(&data);
    for (;;) {
        const int32_t start = data.CurOffset();
        if (!r.ReadLine()) return false;
        Text marker;
        if (!r.GetFmt("X1S25", &marker)) return false;
        if (marker == kMarker) return data.SeekTo(start);
    }
}

}  // namespace plat

// ---------------------------------------------------------------------------
// Record slots

Text PPDSComponentInfo::RecordNumber() const {
    return Text::Format("%ld", static_cast<long>(m_recordNumber));
}

ChemicalFamily PPDSComponentInfo::Family() const {
    return static_cast<ChemicalFamily>(plat::PPDSFamilyOfClass(m_scalars[sClass].value));
}

// ---------------------------------------------------------------------------
// Parse

bool PPDSComponentInfo::Parse(bool& eof, BinaryFile& data) {
    eof = false;
    m_reader.SetFile(&data);
    FixedColumnReader& r = m_reader;
    if (!ReadNonBlank(r)) {
        eof = true;
        return false;
    }
    if (!r.GetFmt("X26I8X1S8X1S8", &m_recordNumber, &m_headerCodes[0], &m_headerCodes[1])) return false;

    for (;;) {
        // The start of the line about to be read: a marker line met here
        // belongs to the next record, which must find the file there.
        const int32_t lineStart = data.CurOffset();
        if (!r.ReadLine()) {
            eof = true;
            return true;
        }
        if (r.Error()) return false;  // a line beyond the reader's length
        if (IsBlank(r.Line())) continue;
        int32_t keyword = 0;
        const bool ok = r.GetFmt(kKeywordFormat, &keyword);
        if (keyword == 0) {
            ErrorMsg("PPDSUnknownPropertyID");
            continue;
        }
        if (!ok) return false;
        if (keyword == kwMarker) return data.SeekTo(lineStart);
        if (!HandleKeyword(keyword, eof)) return false;
        if (eof) return true;
    }
}

bool PPDSComponentInfo::ReadCodes(Text* codes, bool& eof) {
    if (!m_reader.ReadLine()) {
        eof = true;
        return true;
    }
    return m_reader.GetFmt("X26S8X1S8", &codes[0], &codes[1]);
}

bool PPDSComponentInfo::HandleKeyword(int keyword, bool& eof) {
    FixedColumnReader& r = m_reader;
    switch (keyword) {
        case kwName:
            if (!r.ReadLine()) {
                eof = true;
                return true;
            }
            if (!r.GetFmt("X1S72", &m_name)) return false;
            return ReadCodes(m_nameCodes, eof);
        case kwCarn:
            if (!r.GetFmt("X1S16", &m_cas)) return false;
            return ReadCodes(m_casCodes, eof);
        case kwFormul:
            if (!r.GetFmt("X1S20", &m_formula)) return false;
            return ReadCodes(m_formulaCodes, eof);
        case kwDummy:
            // Before the first "nel-id" a "dummy" line stands for two lines.
            if (!m_nelIdRead && !r.ReadLine()) eof = true;
            return true;
        case kwSmiles:
            if (!r.ReadLine()) eof = true;
            return true;
        default:
            break;
    }
    if (keyword >= kwFirstScalar && keyword <= kwLastScalar) {
        ScalarItem& item = m_scalars[keyword == kwNelId ? sNelId : keyword - kwFirstScalar + 1];
        double v = kEmpty;
        if (!r.GetFmt("X2E15X1S8X1S8", &v, &item.codes[0], &item.codes[1])) return false;
        item.value = NoValueToEmpty(v);
        if (keyword == kwNelId) m_nelIdRead = true;
        return true;
    }
    if (keyword >= kwFirstBlock && keyword <= kwLastBlock) {
        EquationItem& block = m_blocks[keyword - kwFirstBlock];
        if (!r.GetFmt("X18S8X1S8", &block.codes[0], &block.codes[1])) return false;
        return ReadBlock(block, eof);
    }
    return true;
}

bool PPDSComponentInfo::ReadBlock(EquationItem& b, bool& eof) {
    FixedColumnReader& r = m_reader;
    auto next = [&]() {
        if (r.ReadLine()) return true;
        eof = true;
        return false;
    };
    if (!next()) return true;
    if (!r.GetFmt("X1I15", &b.form)) return false;
    if (!next()) return true;
    if (!r.GetFmt("X1E15", &b.Tmin)) return false;
    if (!next()) return true;
    if (!r.GetFmt("X1E15", &b.Tmax)) return false;
    double c[kCoefficients];
    for (double& v : c) v = kEmpty;
    if (!next()) return true;
    if (!r.GetFmt("X1E15X1E15X1E15X1E15", &c[0], &c[1], &c[2], &c[3])) return false;
    for (int i = 0; i < 4; ++i) b.c[i] = NoValueToEmpty(c[i]);
    if (!next()) return true;
    if (!r.GetFmt("X1E15X1E15X1E15X1E15", &c[4], &c[5], &c[6], &c[7])) return false;
    for (int i = 4; i < 8; ++i) b.c[i] = NoValueToEmpty(c[i]);
    if (!next()) return true;
    if (!r.GetFmt("X1E15X1E15", &c[8], &c[9])) return false;
    for (int i = 8; i < 10; ++i) b.c[i] = NoValueToEmpty(c[i]);
    return true;
}

// ---------------------------------------------------------------------------
// Group file

bool PPDSComponentInfo::ReadExtra(BinaryFile& extra, int flag) {
    if (flag) return true;
    auto noGroups = [this] {
        m_r = m_q = kEmpty;
        m_nGroups = 0;
    };
    FixedColumnReader r(&extra);
    if (!extra.SeekTo(0)) return false;
    for (int i = 0; i < 6; ++i)
        if (!r.ReadLine()) return false;
    if (!ReadNonBlank(r)) return false;
    int32_t number = kEmptyInt;
    Text header[2];
    if (!r.GetFmt("X26I8X1S8X1S8", &number, &header[0], &header[1])) return false;

    // One entry: "nel-id", "uniqac", "unifac" and its group line. Each
    // "nel-id" line starts a new entry, so an entry without UNIQUAC or UNIFAC
    // lines does not inherit those of the one before.
    const double wanted = m_scalars[sNelId].value;
    double r1 = kEmpty, q1 = kEmpty;
    int32_t n1 = 0, ids[kMaxGroups] = {}, counts[kMaxGroups] = {};
    while (r.ReadLine()) {
        if (r.Error()) return false;
        if (IsBlank(r.Line())) continue;
        int32_t keyword = 0;
        if (!r.GetFmt("X2[nel-id,uniqac,unifac]6", &keyword)) return false;
        if (keyword == 1) {
            double v = kEmpty;
            ScalarItem& item = m_scalars[sGroupNelId];
            if (!r.GetFmt("X2E15X1S8X1S8", &v, &item.codes[0], &item.codes[1])) return false;
            item.value = NoValueToEmpty(v);
            r1 = q1 = kEmpty;
            n1 = 0;
        } else if (keyword == 2) {
            if (!r.GetFmt("X2S8X1E15X1E15", &m_uniquacCode, &r1, &q1)) return false;
            r1 = NoValueToEmpty(r1);
            q1 = NoValueToEmpty(q1);
        } else if (keyword == 3) {
            if (!r.GetFmt("X2S8X9I2", &m_unifacCode, &n1)) return false;
            if (!r.ReadLine()) return false;
            if (!r.GetFmt("X2I2X1I2X1I2X1I2X1I2X1I2X1I2X1I2X1I2X1I2", &ids[0], &counts[0], &ids[1],
                          &counts[1], &ids[2], &counts[2], &ids[3], &counts[3], &ids[4], &counts[4]))
                return false;
            if (!r.GetFmt("X1I2X1I2X1I2X1I2X1I2X1I2X1I2X1I2X1I2X1I2", &ids[5], &counts[5], &ids[6],
                          &counts[6], &ids[7], &counts[7], &ids[8], &counts[8], &ids[9], &counts[9]))
                return false;
            // The entry is complete: take it when it is the record's.
            if (!IsEmpty(wanted) && m_scalars[sGroupNelId].value == wanted) {
                m_r = r1;
                m_q = q1;
                // The group line holds ten pairs, whatever count the entry gives.
                m_nGroups = n1 < 0 || n1 == kEmptyInt ? 0 : (n1 > kMaxGroups ? kMaxGroups : n1);
                for (int i = 0; i < kMaxGroups; ++i) {
                    m_groupIds[i] = ids[i];
                    m_groupCounts[i] = counts[i];
                }
                return true;
            }
        }
    }
    noGroups();
    return true;
}

// ---------------------------------------------------------------------------
// Convert

ComponentInfo* PPDSComponentInfo::Convert() {
    ComponentInfo* c = plat::NewForeignComponent(m_name + ".PPDS");
    if (!c) return nullptr;
    const auto status = static_cast<PropertyStatus>(kValueStatus);
    c->FamilyPut(Family());
    c->FormulaPut(m_formula);
    c->PPDSPut(m_recordNumber);
    c->CASNPut(m_cas);

    auto value = [&](int s) { return m_scalars[s].value; };
    // Puts v * factor + shift into every target; an empty value stays empty.
    auto put = [&](std::initializer_list<TInd> targets, double v, double factor = 1.0, double shift = 0.0) {
        const double x = IsEmpty(v) ? kEmpty : v * factor + shift;
        for (TInd t : targets) c->BasicPut(t, x, status);
    };
    put({MolecularWeight}, value(sMolWt));
    put({UNIQUACVolume}, m_r);
    put({UNIQUACArea}, m_q);
    put({CriticalTemperature, AlternateCriticaltemperature}, value(sTCrit));
    put({CriticalPressure, AlternateCriticalPressure}, value(sPCrit), 1e-3);  // Pa to kPa
    put({CriticalVolume, AlternateCriticalVolume}, value(sVCrit), 1e3);       // m3/mol to m3/kmol
    put({MeltingPoint}, value(sTMelt), 1.0, -273.15);
    put({NormalBoilingPoint}, value(sTBoil));
    put({IdealGasEnthalpyFormation25}, value(sHfVap));
    put({FlashPoint}, value(sTFlsh), 1.0, -273.15);
    put({AutoIgnitionTemperature}, value(sTAuto), 1.0, -273.15);
    put({LowerFlamabilityLimit}, value(sLFlsh));
    put({UpperFlamabilityLimit}, value(sUFlsh));
    // (J/m3)^0.5 to (cal/cm3)^0.5
    put({SolubilityParameter, ChienNullSolPar}, value(sSolpar), 0.0004887244);
    put({AcentricFactor, AlternateAcentricFactor, ChaoSeaderAcentricFactor, COSTALDAcentricFactor},
        value(sOmega));
    put({DipoleMoment}, value(sDipole));
    put({RadiusOfGyration}, value(sRadGr));
    put({IdealGasGibbsFreeEnergy25}, value(sGfVap));
    put({DROMIThetaC, DROMIThetaD}, 0.0);

    for (TDep t : {LiquidHeatCapacity, LiquidDensity, GasLiquidSurfaceTension, LiquidViscosity,
                   VapourPressure, EnthalpyOfVapourization, LiquidThermalConductivity})
        c->DeleteEqObject(t);

    // One equation from a block: the coefficients in file order (from the
    // given first value), counted up to the first empty one.
    auto create = [&](TDep t, EQType shape, XYShape x, XYShape y, const EquationItem& b, const double* coef,
                      int forcedCount, double xPower) {
        double a[kCoefficients];
        for (int i = 0; i < kCoefficients; ++i) a[i] = coef[i];
        int n = forcedCount;
        if (n < 0) {
            n = kCoefficients;
            for (int i = 0; i < kCoefficients; ++i)
                if (IsEmpty(a[i])) {
                    n = i;
                    break;
                }
        }
        // A block without coefficients makes no equation: the completion
        // estimates the property instead.
        if (n == 0) return;
        const ExtrapMethod lower = Extrapolation(t, b.Tmin);
        const ExtrapMethod upper = Extrapolation(t, b.Tmax);
        c->CreateEqObject(t, shape, x, y, upper, lower, static_cast<unsigned>(n), xPower, 1.0, b.Tmin, b.Tmax,
                          a);
        c->EquationPutStatus(t, status);
    };

    const EquationItem& cpl = m_blocks[bCpLiq];
    create(LiquidHeatCapacity, Ppds15, XrM, Xvar, cpl, cpl.c, -1, 1.0);

    const EquationItem& rho = m_blocks[bRholiq];
    {
        // The critical density is the first coefficient of both forms.
        double a[kCoefficients];
        a[0] = value(sRhoCr);
        for (int i = 1; i < kCoefficients; ++i) a[i] = rho.c[i - 1];
        create(LiquidDensity, rho.form == 1 ? Ppds10 : Ppds17, XrM, XPpdsRho, rho, a, -1, 1.0);
    }

    const EquationItem& st = m_blocks[bSurten];
    create(GasLiquidSurfaceTension, Ppds14, XrM, Xvar, st, st.c, -1, 1.0);

    const EquationItem& eta = m_blocks[bEtaLq];
    create(LiquidViscosity, Ppds9, XPpds, Xvar, eta, eta.c, -1, 1.0);

    const EquationItem& ps = m_blocks[bPSat];
    {
        double a[kCoefficients];
        for (int i = 0; i < kCoefficients; ++i) a[i] = ps.c[i];
        if (std::fabs(a[4]) < 1e-10) a[4] = 9999.0;
        const EQType shape = ps.form == 1 ? Ppds1 : (ps.form == 2 ? Ppds16 : Ppds18);
        create(VapourPressure, shape, XrM, ps.form == 3 ? LnX : LnXPr, ps, a, -1, 1.0);
    }

    const EquationItem& dh = m_blocks[bDelH];
    create(EnthalpyOfVapourization, Ppds12, XrM, Xr, dh, dh.c, -1, 1.0 / 3.0);

    const EquationItem& lam = m_blocks[bLamLq];
    create(LiquidThermalConductivity, Ppds8, XrM, Xvar, lam, lam.c, -1, 1.0);

    const EquationItem& lam0 = m_blocks[bLam0G];
    create(GasThermalConductivity, lam0.form == 1 ? Ppds3 : Ppds4, Xr, Xvar, lam0, lam0.c, -1, 1.0);

    const EquationItem& cp0 = m_blocks[bCp0G];
    {
        // Ppds2 holds the polynomial D..H first, then A, B R and C R. An
        // empty coefficient counts as 0, since the count is always eight.
        auto v = [&](int i) { return IsEmpty(cp0.c[i]) ? 0.0 : cp0.c[i]; };
        const double a[kCoefficients] = {
            v(3), v(4), v(5), v(6), v(7), v(0), v(1) * kCp0GasConstant, v(2) * kCp0GasConstant, 0.0, 0.0};
        bool any = false;
        for (double x : cp0.c) any = any || !IsEmpty(x);
        if (any) create(GasHeatCapacity, Ppds2, Xvar, Xvar, cp0, a, 8, 1.0);
    }

    if (m_nGroups > 0) {
        const int n = m_nGroups > kMaxGroups ? kMaxGroups : m_nGroups;
        c->SetNumberOfGroups(static_cast<unsigned>(n));
        for (int i = 0; i < n; ++i) {
            const int group = plat::PPDSGroupNumber(m_groupIds[i]);
            if (c->IsCOMCalvex()) {
                c->SetUNIFACInfoInCOM("UNIFACAtomicGroupInCOM", group, i);
                c->SetUNIFACInfoInCOM("UNIFACNumberGroupInCOM", m_groupCounts[i], i);
            } else {
                c->SetNumberGroup(i, m_groupCounts[i]);
                c->SetAtomicGroup(i, group);
            }
        }
    }

    plat::FinishForeignComponent(c, 59);
    return c;
}

// ---------------------------------------------------------------------------
// The index objects of the PPDS databank and of the merged bank take their
// record class, header skip and converter from here.

namespace {

ForeignComponent* NewPPDSRecord() {
    return new PPDSComponentInfo;
}

const bool kRegistered = [] {
    plat::ForeignDBHooks ppds;
    ppds.newRecord = &NewPPDSRecord;
    ppds.skipHeader = &plat::PPDSSkipToMarker;
    plat::SetForeignDBHooks(ForeignDBPPDS, ppds);
    plat::ForeignDBHooks merged;
    merged.readOrBuild = &plat::PPDSReadOrBuild;
    plat::SetForeignDBHooks(ForeignDBPPDSDROMI, merged);
    return true;
}();

}  // namespace
