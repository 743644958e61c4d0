#include "databases/APIComponentInfo.h"

#include <cctype>
#include <cmath>
#include <string>

#include "components/ComponentInfo.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = -32767.0;
constexpr int32_t kEmptyInt = -32767;
constexpr int kValueStatus = 9;
// The databank's mark of a value it does not have.
constexpr double kNoValue = -9.99999;

// Exact unit factors.
constexpr double kPsiaKPa = 6.894757293168361;      // lbf/in2 in kPa
constexpr double kBtuPerLbKJPerKg = 2.326;          // International Table Btu/lb in kJ/kg
constexpr double kLbPerGalKgPerM3 = 119.826427317;  // lb/US gal in kg/m3
constexpr double kFt3PerLbM3PerKg = 0.028316846592 / 0.45359237;
// 100 F and 210 F in K, the temperatures of the vapour pressure and viscosity points.
constexpr double kT100F = 310.92777777777775;
constexpr double kT210F = 372.0388888888889;
constexpr double kAtmKPa = 101.325;

enum Keyword : int {
    kwName = 1,
    kwSrchno,
    kwForm,
    kwMw,
    kwTc,
    kwPc,
    kwVc,
    kwZc,
    kwSolp,
    kwTnbp,
    kwAcen,
    kwTmp,
    kwHfor77,
    kwGfor77,
    kwHfus,
    kwHcom77,
    kwRi,
    kwTfp,
    kwFlml,
    kwFlmu,
    kwVp100,
    kwCpl60,
    kwCpv60,
    kwSg60,
    kwApig,
    kwDen60,
    kwKvs100,
    kwKvs210
};

bool Present(double v) {
    return v != kEmpty && std::isfinite(v);
}

double FahrenheitToK(double t) {
    return (t - 32.0) * 100.0 / 180.0 + 273.15;
}

bool Blank(const std::string& line) {
    for (char c : line)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

const std::string& PrefixFormat() {
    static const std::string format = [] {
        std::string f = "I4X2[";
        for (int i = 0; i < APIComponentInfo::kKeywordCount; ++i) {
            if (i) f += ',';
            f += APIComponentInfo::kKeywords[i];
        }
        return f + "]8";
    }();
    return format;
}

}  // namespace

const char* const APIComponentInfo::kKeywords[kKeywordCount] = {
    "name",  "srchno", "form",   "mw",     "tc",   "pc",     "vc",     "zc",     "solp",   "tnbp",
    "acen",  "tmp",    "hfor77", "gfor77", "hfus", "hcom77", "ri",     "tfp",    "flml",   "flmu",
    "vp100", "cpl60",  "cpv60",  "sg60",   "apig", "den60",  "kvs100", "kvs210", "hvpnbp", "st77",
    "dvdt",  "anpt",   "octm",   "ocmtel", "octr", "ocrtel", "watk"};

APIComponentInfo::APIComponentInfo() {
    for (double& v : m_values) v = kEmpty;
}

double APIComponentInfo::Value(int keyword) const {
    return keyword >= 1 && keyword <= kKeywordCount ? m_values[keyword] : kEmpty;
}

const Text& APIComponentInfo::Note(int keyword) const {
    static const Text none;
    return keyword >= 1 && keyword <= kKeywordCount ? m_notes[keyword] : none;
}

Text APIComponentInfo::RecordNumber() const {
    return Text::Format("%ld", static_cast<long>(m_searchNumber));
}

bool APIComponentInfo::Parse(bool& eof, BinaryFile& data) {
    eof = false;
    m_reader.SetFile(&data);
    int32_t lineStart = data.CurOffset();
    bool any = false;
    for (;;) {
        if (!m_reader.ReadLine()) {
            eof = true;
            break;
        }
        // A line beyond the reader's length cannot be a record line.
        if (m_reader.Error() && m_reader.Line().empty()) return false;
        if (!Blank(m_reader.Line())) {
            int32_t number = kEmptyInt, keyword = 0;
            const bool ok = m_reader.GetFmt(PrefixFormat().c_str(), &number, &keyword);
            if (keyword == 0) {
                const std::string& line = m_reader.Line();
                ErrorMsg("APIUnknownPropertyID",
                         Text(line.size() > 6 ? line.substr(6, 8) : std::string()).Trimmed());
            } else {
                if (!ok) return false;
                if (!any) {
                    m_recordNumber = number;
                } else if (number != m_recordNumber) {
                    // The first line of the next record: leave it to be read next.
                    if (!data.SeekTo(lineStart)) return false;
                    break;
                }
                if (!ParseLine(keyword)) return false;
                any = true;
            }
        }
        lineStart = data.CurOffset();
    }
    if (!any) return false;
    // A record without a name cannot be found by one.
    if (m_name.IsEmpty()) {
        eof = false;
        return false;
    }
    return true;
}

bool APIComponentInfo::ParseLine(int keyword) {
    switch (keyword) {
        case kwName:
            return m_reader.GetFmt("S70", &m_name);
        case kwSrchno:
            return m_reader.GetFmt("I4", &m_searchNumber);
        case kwForm:
            return m_reader.GetFmt("S70", &m_formula);
        default:
            break;
    }
    double value = kEmpty;
    Text note;
    if (!m_reader.GetFmt("e12S11", &value, &note)) return false;
    if (std::fabs(value - kNoValue) < 1e-9 || !std::isfinite(value)) value = kEmpty;
    m_values[keyword] = value;
    m_notes[keyword] = note;
    return true;
}

ComponentInfo* APIComponentInfo::Convert() {
    ComponentInfo* c = plat::NewForeignComponent(m_name + ".API");
    if (!c) return nullptr;
    const auto status = static_cast<PropertyStatus>(kValueStatus);
    c->FormulaPut(m_formula);

    auto v = [&](int keyword) { return m_values[keyword]; };
    auto put = [&](std::initializer_list<TInd> targets, double value) {
        if (!Present(value)) return;
        for (TInd t : targets) c->BasicPut(t, value, status);
    };
    const double mw = v(kwMw);
    const bool hasMw = Present(mw) && mw > 0.0;
    const double den60 = v(kwDen60);
    const double rho60 = Present(den60) ? den60 * kLbPerGalKgPerM3 : kEmpty;  // kg/m3

    put({MolecularWeight}, mw);
    if (Present(v(kwTnbp))) put({NormalBoilingPoint}, FahrenheitToK(v(kwTnbp)));
    if (hasMw && Present(rho60) && rho60 > 0.0)
        put({ChienNullVolume, ChaoSeaderMolarVolume, WilsonMolarVolume}, mw / rho60);  // m3/kmol
    put({StdLiquidDensity}, rho60);
    put({SolubilityParameter, ChienNullSolPar}, v(kwSolp));
    if (Present(v(kwPc))) put({CriticalPressure, AlternateCriticalPressure}, v(kwPc) * kPsiaKPa);
    // Specific energies (Btu/lb) to the library's kJ/kmol.
    if (hasMw && Present(v(kwGfor77))) put({IdealGasGibbsFreeEnergy25}, mw * kBtuPerLbKJPerKg * v(kwGfor77));
    if (hasMw && Present(v(kwHfor77)))
        put({IdealGasEnthalpyFormation25}, mw * kBtuPerLbKJPerKg * v(kwHfor77));
    if (hasMw && Present(v(kwHcom77))) put({IdealGasCombustion25}, mw * kBtuPerLbKJPerKg * v(kwHcom77));
    if (hasMw && Present(v(kwHfus))) put({EnthalpyOfFusion}, mw * kBtuPerLbKJPerKg * v(kwHfus));
    if (Present(v(kwTc))) put({CriticalTemperature, AlternateCriticaltemperature}, FahrenheitToK(v(kwTc)));
    // The critical volume per unit mass (ft3/lb) to m3/kmol.
    if (hasMw && Present(v(kwVc)))
        put({CriticalVolume, AlternateCriticalVolume}, v(kwVc) * kFt3PerLbM3PerKg * mw);
    put({CriticalCompressibility, AlternateCriticalCompressibility}, v(kwZc));
    put({AcentricFactor, AlternateAcentricFactor, ChaoSeaderAcentricFactor, COSTALDAcentricFactor},
        v(kwAcen));
    put({DROMIThetaC, DROMIThetaD}, 0.0);
    if (Present(v(kwTmp))) put({MeltingPoint}, FahrenheitToK(v(kwTmp)));
    put({RefractiveIndex25}, v(kwRi));
    if (Present(v(kwTfp))) put({FlashPoint}, FahrenheitToK(v(kwTfp)));
    put({LowerFlamabilityLimit}, v(kwFlml));
    put({UpperFlamabilityLimit}, v(kwFlmu));

    // ln Y = A + B/T through two points, as the Antoine form of the library.
    auto twoPoint = [&](TDep t, double T1, double y1, double T2, double y2) {
        if (!(y1 > 0.0) || !(y2 > 0.0) || !(T1 > 0.0) || !(T2 > 0.0) || T1 == T2) return;
        const double B = std::log(y2 / y1) / (1.0 / T2 - 1.0 / T1);
        const double A = std::log(y2) - B / T2;
        if (!std::isfinite(A) || !std::isfinite(B)) return;
        const double coef[6] = {A, B, 0.0, 0.0, 0.0, 2.0};
        c->CreateEqObject(t, Anto3, Xvar, Exponential, ExtrapMethodAntoine, ExtrapMethodAntoine, 6, 1.0, 1.0,
                          std::fmin(T1, T2), std::fmax(T1, T2), coef);
        c->EquationPutStatus(t, status);
    };
    // Vapour pressure through the normal boiling point and the value at 100 F.
    if (Present(v(kwTnbp)) && Present(v(kwVp100))) {
        c->DeleteEqObject(VapourPressure);
        twoPoint(VapourPressure, kT100F, v(kwVp100) * kPsiaKPa, FahrenheitToK(v(kwTnbp)), kAtmKPa);
    }
    // Liquid viscosity (mPa s) from the kinematic viscosities (cSt) at 100 F
    // and 210 F and the density at 60 F (g/cm3).
    if (Present(v(kwKvs100)) && Present(v(kwKvs210)) && Present(rho60)) {
        c->DeleteEqObject(LiquidViscosity);
        const double d = rho60 / 1000.0;
        twoPoint(LiquidViscosity, kT100F, v(kwKvs100) * d, kT210F, v(kwKvs210) * d);
    }

    plat::FinishForeignComponent(c, 59);
    return c;
}
