#include "databases/UDromiComponentInfo.h"

#include <cmath>
#include <cstring>
#include <string>

#include "components/ComponentInfo.h"
#include "components/UnifacTable.h"
#include "nexum/BinaryFile.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = -32767.0;
constexpr int kValueStatus = 10;
// The ideal-gas Gibbs energy and enthalpy polynomials of the bank hold near
// room temperature.
constexpr double kIdealGasTmin = 298.15;
constexpr double kIdealGasTmax = 348.15;

bool Present(double v) {
    return v != kEmpty && std::isfinite(v);
}

// A name field: up to its first zero byte, trailing blanks removed.
Text PaddedText(const unsigned char* at, size_t width) {
    size_t n = 0;
    while (n < width && at[n] != 0) ++n;
    while (n > 0 && at[n - 1] == ' ') --n;
    return Text(reinterpret_cast<const char*>(at), n);
}

// Little-endian fields of a record buffer, taken in order.
class Fields {
public:
    explicit Fields(const unsigned char* bytes) : m_at(bytes) {}
    Text Name(size_t width) {
        Text t = PaddedText(m_at, width);
        m_at += width;
        return t;
    }
    int16_t Short() { return Take<int16_t>(); }
    uint16_t UShort() { return Take<uint16_t>(); }
    float Float() { return Take<float>(); }
    double Double() { return Take<double>(); }
    uint8_t Byte() { return Take<uint8_t>(); }

private:
    template <class T>
    T Take() {
        T v;
        std::memcpy(&v, m_at, sizeof v);
        m_at += sizeof v;
        return v;
    }
    const unsigned char* m_at;
};

}  // namespace

int UDromiComponentInfo::FamilyOfFlags(uint16_t flags) {
    for (int bit = 0; bit <= 12; ++bit)
        if (flags & (1u << bit)) return bit;
    return 0;
}

int UDromiComponentInfo::ComponentFamily() const {
    return FamilyOfFlags(m_familyFlags);
}

Text UDromiComponentInfo::Name() const {
    if (m_longName.IsEmpty()) return m_shortName;
    if (m_longName[0] == '.') return Text("deleted.") + m_longName.SubText(1);
    return m_longName;
}

int UDromiComponentInfo::NumberOfSynonyms() const {
    if (m_longName.IsEmpty() || m_shortName.IsEmpty()) return 0;
    return m_longName.EqualsNoCase(m_shortName) ? 0 : 1;
}

Text UDromiComponentInfo::Synonym(int i) const {
    return i == 0 && NumberOfSynonyms() == 1 ? m_shortName : Text();
}

Text UDromiComponentInfo::RecordNumber() const {
    return Text::Format("%d", static_cast<int>(m_number));
}

bool UDromiComponentInfo::Parse(bool& eof, BinaryFile& data) {
    eof = false;
    const int32_t position = data.CurOffset();
    if (data.AtEnd()) {
        eof = true;
        return false;
    }
    // Records follow the header back to back; anything else is not a record.
    if (position < kHeaderBytes || (position - kHeaderBytes) % kRecordBytes != 0) return false;
    unsigned char bytes[kRecordBytes];
    if (!data.ReadBytes(bytes, kRecordBytes)) return false;
    m_recordIndex = (position - kHeaderBytes) / kRecordBytes;

    Fields f(bytes);
    m_shortName = f.Name(14);
    m_number = f.Short();
    m_familyFlags = f.UShort();
    m_tc = f.Float();
    m_pc = f.Float();
    m_vc = f.Float();
    m_omega = f.Float();
    m_mw = f.Float();
    m_tb = f.Float();
    m_liqDensity = f.Float();
    m_hform = f.Float();
    m_gibbs[0] = f.Float();
    m_hcomb = f.Float();
    m_omegaSRK = f.Float();
    m_vchar = f.Float();
    m_thetaA = f.Float();
    m_thetaB = f.Float();
    m_dipole = f.Float();
    for (double& h : m_enthalpy) h = f.Double();
    for (double& a : m_vp) a = f.Double();
    m_vpTmax = f.Float();
    m_vpTmin = f.Float();
    m_cavett = f.Float();
    for (uint8_t& g : m_groups) g = f.Byte();
    m_gibbs[1] = f.Float();
    m_gibbs[2] = f.Float();
    m_rg = f.Float();
    m_formula = f.Name(14);
    m_longName = Text();
    return true;
}

bool UDromiComponentInfo::ReadExtra(BinaryFile& extra, int) {
    if (m_recordIndex < 0) return false;
    const int64_t at = static_cast<int64_t>(kExtraBytes) * m_recordIndex + kHeaderBytes;
    if (at + kExtraBytes > extra.Size() || !extra.SeekTo(static_cast<int32_t>(at))) return false;
    unsigned char bytes[kExtraBytes];
    if (!extra.ReadBytes(bytes, kExtraBytes)) return false;
    m_longName = PaddedText(bytes, 20);
    return true;
}

ComponentInfo* UDromiComponentInfo::Convert() {
    ComponentInfo* c = plat::NewForeignComponent(Name() + ".Dromi");
    if (!c) return nullptr;
    const auto status = static_cast<PropertyStatus>(kValueStatus);
    c->FamilyPut(static_cast<ChemicalFamily>(ComponentFamily()));
    c->FormulaPut(m_formula);

    // Constants, each single-precision value widened; an empty one stays empty.
    auto put = [&](std::initializer_list<TInd> targets, float value) {
        const double v = value;
        if (!Present(v)) return;
        for (TInd t : targets) c->BasicPut(t, v, status);
    };
    put({MolecularWeight}, m_mw);
    put({CriticalTemperature, AlternateCriticaltemperature}, m_tc);
    put({CriticalPressure, AlternateCriticalPressure}, m_pc);
    put({CriticalVolume, AlternateCriticalVolume}, m_vc);
    put({NormalBoilingPoint}, m_tb);
    put({IdealGasEnthalpyFormation25}, m_hform);
    put({StdLiquidDensity}, m_liqDensity);
    put({COSTALDCharacteristicVolume}, m_vchar);
    put({AcentricFactor, AlternateAcentricFactor, ChaoSeaderAcentricFactor}, m_omega);
    put({COSTALDAcentricFactor}, m_omegaSRK);
    put({DipoleMoment}, m_dipole);
    put({RadiusOfGyration}, m_rg);
    put({CavettParameter}, m_cavett);
    put({IdealGasCombustion25}, m_hcomb);
    put({DROMIThetaA}, m_thetaA);
    put({DROMIThetaB}, m_thetaB);
    c->BasicPut(BasicNotUsed0, 1.0, status);

    c->DeleteEqObject(VapourPressure);
    c->DeleteEqObject(IdealGasGibbsFreeEnergy);
    c->DeleteEqObject(IdealGasEnthalpy);

    // Vapour pressure: ln P[kPa] = A + B/(T + C) + D ln T + E T^F, the six
    // doubles A to F in their order. A record without the equation holds
    // zeros (or empty values) there.
    bool vpPresent = false, vpValid = true;
    for (double a : m_vp) {
        if (!Present(a)) vpValid = false;
        if (a != 0.0) vpPresent = true;
    }
    if (vpPresent && vpValid) {
        const double Tmin = Present(m_vpTmin) ? m_vpTmin : kEmpty;
        const double Tmax = Present(m_vpTmax) ? m_vpTmax : kEmpty;
        c->CreateEqObject(VapourPressure, Anto3, Xvar, LnX, Extrapolation(VapourPressure, Tmax),
                          Extrapolation(VapourPressure, Tmin), 6, 1.0, 1.0, Tmin, Tmax, m_vp);
        c->EquationPutStatus(VapourPressure, status);
    }

    // Ideal-gas Gibbs energy of formation, a quadratic in T.
    const double gibbs[3] = {m_gibbs[0], m_gibbs[1], m_gibbs[2]};
    if (Present(gibbs[0]) && Present(gibbs[1]) && Present(gibbs[2]) &&
        (gibbs[0] != 0.0 || gibbs[1] != 0.0 || gibbs[2] != 0.0)) {
        c->CreateEqObject(IdealGasGibbsFreeEnergy, Poly1, Xvar, Xvar,
                          Extrapolation(IdealGasGibbsFreeEnergy, kIdealGasTmax),
                          Extrapolation(IdealGasGibbsFreeEnergy, kIdealGasTmin), 3, 1.0, 1.0, kIdealGasTmin,
                          kIdealGasTmax, gibbs);
        c->EquationPutStatus(IdealGasGibbsFreeEnergy, status);
    }

    // Ideal-gas enthalpy: the bank holds the polynomial per unit mass, so
    // every coefficient is taken back to a molar basis.
    const double mw = m_mw;
    bool hPresent = false, hValid = Present(mw) && mw > 0.0;
    double h[6];
    for (int k = 0; k < 6; ++k) {
        if (!Present(m_enthalpy[k])) hValid = false;
        if (m_enthalpy[k] != 0.0) hPresent = true;
        h[k] = m_enthalpy[k] * mw;
    }
    if (hPresent && hValid) {
        c->CreateEqObject(IdealGasEnthalpy, Poly1, Xvar, Xvar, Extrapolation(IdealGasEnthalpy, kIdealGasTmax),
                          Extrapolation(IdealGasEnthalpy, kIdealGasTmin), 6, 1.0, 1.0, kIdealGasTmin,
                          kIdealGasTmax, h);
        c->EquationPutStatus(IdealGasEnthalpy, status);
    }

    // UNIFAC groups: the pairs (count, library subgroup) from the first, up
    // to the first empty or invalid pair, within the ten pairs.
    int groups = 0;
    while (groups < kGroupPairs) {
        const int count = m_groups[2 * groups], subgroup = m_groups[2 * groups + 1];
        if (count == 0 || subgroup == 0 || subgroup > kUNIFACSubGroupCount) break;
        ++groups;
    }
    if (groups > 0) {
        c->SetNumberOfGroups(static_cast<unsigned>(groups));
        for (int i = 0; i < groups; ++i) {
            c->SetNumberGroup(i, m_groups[2 * i]);
            c->SetAtomicGroup(i, m_groups[2 * i + 1]);
        }
    }

    plat::FinishForeignComponent(c, 59);
    return c;
}
