#include "flash/PhaseInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/EquationEnums.h"
#include "components/IndexedComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = -32767.0;
// Slots that hold v^0.25-mixed values, and slots that are not mixed at all.
constexpr int kViscositySlot = 10;
constexpr int kConductivitySlot = 11;
constexpr int kSurfaceTensionSlot = 12;
constexpr int kSpeedOfSoundSlot = 15;
constexpr int kJouleThomsonSlot = 16;

double* NewFilled(size_t n) {
    double* p = new double[n];
    std::fill(p, p + n, kEmpty);
    return p;
}

// The standard liquid volume is a liquid property whatever phase asks.
Phases CalcPhaseOf(int type, MajorProperty property) {
    return property == StdLiqVolume ? Liquid1 : static_cast<Phases>(type);
}

}  // namespace

PhaseInfo::PhaseInfo() : PhaseInfo(0, 1) {}

PhaseInfo::PhaseInfo(unsigned count, unsigned char withProperties) : m_count(count) {
    if (count > 0) m_composition = NewFilled(count);
    ResetPhaseInfo(static_cast<int>(count));
    if (withProperties) CreateOtherProps();
}

PhaseInfo::PhaseInfo(const PhaseInfo& o) {
    CopyFrom(o);
}

PhaseInfo& PhaseInfo::operator=(const PhaseInfo& o) {
    if (this != &o) CopyFrom(o);
    return *this;
}

PhaseInfo::~PhaseInfo() {
    delete[] m_composition;
    delete[] m_otherProps;
}

void PhaseInfo::CopyFrom(const PhaseInfo& o) {
    if (m_count != o.m_count || (!m_composition && o.m_count > 0)) {
        delete[] m_composition;
        m_composition = o.m_count > 0 ? new double[o.m_count] : nullptr;
        m_count = o.m_count;
    }
    if (m_count > 0) std::copy(o.m_composition, o.m_composition + m_count, m_composition);
    m_type = o.m_type;
    m_decidedBy = o.m_decidedBy;
    m_state = o.m_state;
    m_fraction = o.m_fraction;
    m_temperature = o.m_temperature;
    m_pressure = o.m_pressure;
    if (o.m_otherProps) {
        if (!m_otherProps) m_otherProps = new double[NumbProp];
        std::copy(o.m_otherProps, o.m_otherProps + NumbProp, m_otherProps);
    } else {
        delete[] m_otherProps;
        m_otherProps = nullptr;
    }
}

int PhaseInfo::PropIdx(MajorProperty property) {
    switch (property) {
        case Enthalpy:
            return 0;
        case Entropy:
            return 1;
        case Volume:
            return 2;
        case MoleWeight:
            return 3;
        case Density:
            return 4;
        case Cp:
            return 5;
        case Cv:
            return 6;
        case Gibbs:
            return 7;
        case Helmholtz:
            return 8;
        case Internal:
            return 9;
        case Viscosity:
            return kViscositySlot;
        case Conductivity:
            return kConductivitySlot;
        case SurfaceTension:
            return kSurfaceTensionSlot;
        case ExcessEnthalpy:
            return 13;
        case ExcessGibbs:
            return 14;
        case SpeedOfSound:
            return kSpeedOfSoundSlot;
        case JouleThomson:
            return kJouleThomsonSlot;
        case StdLiqVolume:
            return 17;
        default:
            return -32767;
    }
}

void PhaseInfo::ResetPhaseInfo(int count) {
    if (m_composition) {
        const int n = count == -32767 ? 1 : std::min(count, static_cast<int>(m_count));
        std::fill(m_composition, m_composition + std::max(n, 0), kEmpty);
    }
    m_type = NoPhaseType;
    m_decidedBy = kNotDecided;
    m_state = kGiven;
    m_fraction = kEmpty;
    m_temperature = kEmpty;
    m_pressure = kEmpty;
    EraseOtherProps();
}

void PhaseInfo::CreateOtherProps() {
    if (!m_otherProps) m_otherProps = NewFilled(NumbProp);
}

void PhaseInfo::EraseOtherProps() {
    if (m_otherProps) std::fill(m_otherProps, m_otherProps + NumbProp, kEmpty);
}

void PhaseInfo::Empty() {
    if (m_composition) m_composition[0] = kEmpty;
    m_type = NoPhaseType;
    m_decidedBy = kNotDecided;
    m_state = kGiven;
    m_pressure = kEmpty;
    m_temperature = kEmpty;
    m_fraction = kEmpty;
    EraseOtherProps();
}

double PhaseInfo::PhaseProperty(MajorProperty property) const {
    const int slot = PropIdx(property);
    if (!m_otherProps || slot < 0) return kEmpty;
    return m_otherProps[slot];
}

bool PhaseInfo::PhaseProperty(MajorProperty property, double value) {
    const int slot = PropIdx(property);
    if (!m_otherProps || slot < 0) return false;
    m_otherProps[slot] = value;
    return true;
}

bool PhaseInfo::Load(PropertyInfo* info) const {
    if (!info || !m_composition || info->GetNC() != static_cast<int>(m_count)) return false;
    info->SetTemperature(m_temperature);
    info->SetPressure(m_pressure);
    info->SetPhaseType(m_type);
    info->SetComposition(m_composition);
    return true;
}

double PhaseInfo::CalcMajorProperty(PropertyPackage* pp, PropertyInfo* info, MajorProperty property) {
    if (!pp || !info) return kEmpty;
    double* const saved = info->GetComposition();
    if (!Load(info)) return kEmpty;
    const double v = pp->CalcProperty(CalcPhaseOf(m_type, property), property, info);
    info->SetComposition(saved);
    return v;
}

bool PhaseInfo::VectorCalcMajorProperty(PropertyPackage* pp, PropertyInfo* info, MajorProperty property,
                                        double* out) {
    if (!pp || !out || !info) return false;
    double* const saved = info->GetComposition();
    if (!Load(info)) return false;
    const bool ok = pp->VectorCalcProperty(static_cast<Phases>(m_type), property, info, out);
    info->SetComposition(saved);
    return ok;
}

double PhaseInfo::CalcPhaseProperty(PropertyPackage* pp, PropertyInfo* info, MajorProperty property,
                                    unsigned char useCached) {
    CreateOtherProps();
    const int slot = PropIdx(property);
    if (slot < 0) return kEmpty;
    if (useCached == 1 && m_otherProps[slot] != kEmpty) return m_otherProps[slot];
    m_otherProps[slot] = CalcMajorProperty(pp, info, property);
    return m_otherProps[slot];
}

void PhaseInfo::MakeNonActive(unsigned char onlyIfEmpty) {
    if (!onlyIfEmpty || !(m_fraction > 0.0)) m_state = kInactive;
}

void PhaseInfo::MakeActive(Phases type) {
    if (m_state == kInactive) m_state = kGiven;
    if (m_type == NoPhaseType) m_type = type;
    if (m_fraction == kEmpty) m_fraction = 0.0;
}

PhaseInfo& PhaseInfo::operator+=(const PhaseInfo& other) {
    if (other.m_count != m_count) return *this;
    const double fThis = m_fraction;
    const double fOther = other.m_fraction;
    const double sum = fThis + fOther;
    // Without two given fractions there is nothing to weight the phases by.
    if (fThis == kEmpty || fOther == kEmpty || sum == 0.0) return *this;
    if (m_count > 0) {
        if (m_composition[0] == kEmpty || other.m_composition[0] == kEmpty) {
            m_composition[0] = kEmpty;
        } else {
            for (unsigned i = 0; i < m_count; ++i)
                m_composition[i] = (fOther * other.m_composition[i] + fThis * m_composition[i]) / sum;
        }
    }
    if (m_otherProps && other.m_otherProps) {
        PhaseInfo a(*this);
        PhaseInfo b(other);
        PhaseInfo* both[] = {&a, &b};
        CombineProperties(2, both, -32767);
    }
    m_fraction = sum;
    return *this;
}

void PhaseInfo::CombineProperties(int n, PhaseInfo** phases, int slot) {
    int first = 0, last = NumbProp - 1;
    if (slot != -32767) {
        if (slot < 0 || slot >= NumbProp) return;
        first = last = slot;
    }
    CreateOtherProps();
    double* target = m_otherProps;
    for (int s = first; s <= last; ++s) target[s] = 0.0;
    if (n <= 0 || !phases) return;

    double F = 0.0;
    for (int k = 0; k < n; ++k) {
        const PhaseInfo* ph = phases[k];
        if (!ph) continue;
        const double f = ph->m_fraction;
        if (f == 0.0 || f == kEmpty) continue;
        F += f;
        for (int s = first; s <= last; ++s) {
            if (target[s] == kEmpty) continue;
            const double v = ph->m_otherProps ? ph->m_otherProps[s] : kEmpty;
            if (v == kEmpty || s == kSurfaceTensionSlot || s == kSpeedOfSoundSlot || s == kJouleThomsonSlot) {
                target[s] = kEmpty;
            } else if (s == kViscositySlot || s == kConductivitySlot) {
                // Transport properties mix as the fourth root; a negative
                // value has none.
                target[s] = v < 0.0 ? kEmpty : target[s] + f * std::pow(v, 0.25);
            } else {
                target[s] += f * v;
            }
        }
    }
    for (int s = first; s <= last; ++s) {
        if (F == 0.0) {
            target[s] = kEmpty;
            continue;
        }
        if (target[s] == kEmpty) continue;
        target[s] /= F;
        if (s == kViscositySlot || s == kConductivitySlot) target[s] = std::pow(target[s], 4);
    }
}

Phases PhaseInfo::CheckPhaseType(PropertyPackage* pp, PropertyInfo* info, int /*hint*/) {
    const int current = m_type;
    const auto unchanged = static_cast<Phases>(current);
    m_decidedBy = kNotDecided;
    if (!pp || !info || !m_composition || m_composition[0] == kEmpty || m_pressure == kEmpty ||
        m_temperature == kEmpty)
        return unchanged;
    if (pp->GetLVSameFormulation() != 0) return unchanged;
    if (info->GetNC() != static_cast<int>(m_count)) return unchanged;
    const int n = static_cast<int>(m_count);
    const double* x = m_composition;

    bool pure = false;
    for (int i = 0; i < n; ++i)
        if (x[i] >= 1.0) pure = true;

    // The molar Gibbs energy of each root, up to terms common to both:
    // G/RT = sum x_i ln f_i; the stable root has the lower one. Where the
    // two agree (one root) either root's volume is the phase's.
    std::vector<double> lnf(static_cast<size_t>(n));
    auto gibbs = [&](Phases type, double& G) {
        m_type = type;
        if (!VectorCalcMajorProperty(pp, info, LnFugacity, lnf.data())) return false;
        G = 0.0;
        for (int i = 0; i < n; ++i)
            if (x[i] > 0.0) G += x[i] * lnf[static_cast<size_t>(i)];
        return std::isfinite(G);
    };
    double GL = 0.0, GV = 0.0;
    const bool haveL = gibbs(Liquid1, GL);
    const bool haveV = gibbs(Vapour, GV);
    const bool twoRoots = haveL && haveV && std::fabs(GL - GV) > 1e-10;
    Phases root = current == Vapour ? Vapour : Liquid1;
    if (twoRoots)
        root = GL > GV ? Vapour : Liquid1;
    else if (haveL != haveV)
        root = haveV ? Vapour : Liquid1;
    m_type = root;
    double V = CalcMajorProperty(pp, info, Volume);
    if (V == kEmpty && !twoRoots) {
        // One root: a model that gives no volume as one phase may as the other.
        m_type = root == Vapour ? Liquid1 : Vapour;
        V = CalcMajorProperty(pp, info, Volume);
    }
    m_type = current;

    ComponentList* list = info->Get_pCL();
    auto critical = [&](int i, double& Tc, double& Pc, double& Vc) {
        if (!list || i < 0 || i >= static_cast<int>(list->NC()) || !(*list)[i]) return false;
        ComponentInfo* c = (*list)[i]->GetComponent();
        if (!c) return false;
        Tc = c->BasicGet(CriticalTemperature);
        Pc = c->BasicGet(CriticalPressure);
        Vc = c->BasicGet(CriticalVolume);
        if (Vc == kEmpty) Vc = 0.0;
        return Tc != kEmpty && Pc != kEmpty;
    };
    const int vapourLike = V == kEmpty ? -1 : VapourLikePhase(m_temperature, V, n, x, critical);
    if (vapourLike < 0) return unchanged;
    m_decidedBy = twoRoots ? kByFugacities : pure ? kByPureVolume : kByCompressibility;
    if (vapourLike == 1) return Vapour;
    return IsLiquidPhaseType(current) ? unchanged : Liquid1;
}

// --- store and recall --------------------------------------------------------

bool PhaseInfo::StoreClassData(BinaryFile& file) {
    bool ok = file.WriteUInt(3) && file.WriteInt(m_count) && file.WriteInt(m_type) &&
              file.WriteInt(m_decidedBy) && file.WriteInt(m_state) && file.WriteDouble(m_fraction) &&
              file.WriteDouble(m_temperature) && file.WriteDouble(m_pressure);
    if (ok && m_count > 0) ok = file.Write(m_composition, m_count);
    if (ok) ok = file.WriteInt(m_otherProps ? 1 : 0);
    if (ok && m_otherProps) ok = file.Write(m_otherProps, NumbProp);
    return ok;
}

bool PhaseInfo::RecallClassData(BinaryFile& file, double zeroK) {
    uint32_t version = 0;
    if (!file.ReadUInt(version) || version < 1 || version > 3) return false;
    int32_t count = 0, type = 0, decidedBy = 0, state = 0;
    double fraction = 0.0, T = 0.0, P = 0.0;
    if (!file.ReadInt(count) || !file.ReadInt(type) || !file.ReadInt(decidedBy) || !file.ReadInt(state) ||
        !file.ReadDouble(fraction) || !file.ReadDouble(T) || !file.ReadDouble(P))
        return false;
    // A count beyond the case limit is damage; every stored value takes at
    // least one byte, so one beyond the bytes left cannot be read.
    if (count < 0 || count > plat::caselimit::kComponents) return plat::CaseFile::Damaged(file);
    if (!file.Fits(count)) return false;
    // A state outside its domain is a damaged record, not a state: the
    // temperature (K) above 0 K, the pressure above 0, the phase fraction
    // and the mole fractions in 0..1, the properties finite; each may be the
    // empty value.
    using plat::CaseFile;
    if (!CaseFile::Temperature(T == -32767.0 ? T : T + zeroK) || !CaseFile::Pressure(P) ||
        !CaseFile::Fraction(fraction))
        return CaseFile::Damaged(file);
    std::unique_ptr<double[]> x(count > 0 ? new double[static_cast<size_t>(count)] : nullptr);
    if (count > 0 && !file.Read(x.get(), static_cast<uint32_t>(count))) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!CaseFile::Fraction(x[static_cast<size_t>(i)])) return CaseFile::Damaged(file);
    uint8_t present = 0;
    if (!file.ReadByte(present)) return false;
    // Versions 1 and 2 cached 17 properties, without the standard liquid volume.
    const int stored = version >= 3 ? NumbProp : 17;
    std::unique_ptr<double[]> props;
    if (present) {
        props.reset(NewFilled(NumbProp));
        if (!file.Read(props.get(), static_cast<uint32_t>(stored))) return false;
        for (int k = 0; k < stored; ++k)
            if (!CaseFile::Finite(props[static_cast<size_t>(k)])) return CaseFile::Damaged(file);
    }

    delete[] m_composition;
    m_composition = x.release();
    m_count = static_cast<unsigned>(count);
    delete[] m_otherProps;
    m_otherProps = props.release();
    m_type = type;
    m_decidedBy = decidedBy;
    m_state = state;
    m_fraction = fraction;
    m_temperature = T;
    m_pressure = P;
    return true;
}

// --- the phase properties of a set of phases ---------------------------------

double PhaseProperties(int n, PhaseInfo** phases, PropertyPackage* pp, PropertyInfo* info,
                       MajorProperty property) {
    if (!phases || !phases[0] || !phases[0]->HasOtherProps() || !pp || !info) return kEmpty;
    const bool all = property >= NumberOfMajorProperties;
    const int slot = all ? -32767 : PhaseInfo::PropIdx(property);
    double* const savedComposition = info->GetComposition();

    int calculated = 0;
    for (int k = 1; k <= n; ++k) {
        PhaseInfo* ph = phases[k];
        if (!ph || ph->GetTemperature() == kEmpty || ph->GetPressure() == kEmpty || !ph->GetComposition() ||
            ph->GetComposition()[0] == kEmpty || info->GetNC() != static_cast<int>(ph->GetCount()))
            continue;
        ph->CreateOtherProps();
        info->SetTemperature(ph->GetTemperature());
        info->SetPressure(ph->GetPressure());
        info->SetPhaseType(ph->GetPhaseType());
        info->SetComposition(ph->GetComposition());
        const int from = all ? 0 : property;
        const int to = all ? NumberOfMajorProperties - 1 : property;
        for (int p = from; p <= to; ++p) {
            const auto mp = static_cast<MajorProperty>(p);
            if (PhaseInfo::PropIdx(mp) < 0) continue;
            if (all && ph->PhaseProperty(mp) != kEmpty) continue;
            ph->PhaseProperty(mp, pp->CalcProperty(CalcPhaseOf(ph->GetPhaseType(), mp), mp, info));
        }
        ++calculated;
    }
    if (calculated > 0 && (all || slot >= 0)) phases[0]->CombineProperties(n, phases + 1, slot);
    info->SetComposition(savedComposition);
    if (all || slot < 0 || calculated == 0) return kEmpty;
    return phases[0]->PhaseProperty(property);
}
