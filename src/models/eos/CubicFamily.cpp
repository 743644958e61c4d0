#include "models/eos/CubicFamily.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/IPComponentSource.h"
#include "framework/PropertyInfo.h"
#include "models/eos/CubicEOSSolver.h"

using plat::CalcOf;
using plat::IsEmptyValue;
using plat::kEmptyValue;
using plat::kGasConstant;
using plat::VectorOf;

namespace plat {

CubicForm::CubicForm(int u, int w) : m_u(u), m_w(w) {
    const double root = std::sqrt(static_cast<double>(u) * u - 4.0 * w);
    m_d1 = (u + root) * 0.5;
    m_d2 = (u - root) * 0.5;
}

double CubicForm::LogTerm(double Z, double B) const {
    return std::log((Z + m_d1 * B) / (Z + m_d2 * B)) / (m_d1 - m_d2);
}

double CubicForm::LogTermV(double V, double b) const {
    return std::log((V + m_d1 * b) / (V + m_d2 * b)) / (m_d1 - m_d2);
}

double CubicForm::HelmholtzDeparture(double T, double Z, double B, double a, double b) const {
    return -(a / b) * LogTerm(Z, B) - kGasConstant * T * std::log(Z - B);
}

double CubicForm::EntropyDeparture(double Z, double B, double da, double b) const {
    return kGasConstant * std::log(Z - B) + (da / b) * LogTerm(Z, B);
}

double CubicForm::GibbsDifference(double T, double Zv, double Zl, double B, double a, double b) const {
    const double RT = kGasConstant * T;
    return -(a / b) * (LogTerm(Zv, B) - LogTerm(Zl, B)) - RT * (std::log((Zv - B) / (Zl - B)) + Zl - Zv);
}

double CubicForm::DpDT(double V, double b, double da) const {
    return kGasConstant / (V - b) - da / (V * V + m_u * b * V + m_w * b * b);
}

double CubicForm::DpDV(double T, double V, double a, double b) const {
    const double q = V * V + m_u * b * V + m_w * b * b;
    return a * (2.0 * V + m_u * b) / (q * q) - kGasConstant * T / ((V - b) * (V - b));
}

double CubicForm::CvIntegral(double Z, double B, double d2a, double b) const {
    return (d2a / b) * LogTerm(Z, B);
}

double CubicForm::LnPhi(double Z, double B, double AoverB, double beta, double dA) const {
    return beta * (Z - 1.0) - std::log(Z - B) - AoverB * (dA - beta) * LogTerm(Z, B);
}

int CaseComponentCount(ComponentManager* cm) {
    return IPComponentCount(cm);
}

ComponentInfo* CaseComponentAt(ComponentManager* cm, int i) {
    return IPComponentAt(cm, i);
}

namespace {
IPSetLookup& LookupSlot() {
    static IPSetLookup lookup = nullptr;
    return lookup;
}
}  // namespace

IPSetLookup SetIPSetLookup(IPSetLookup lookup) {
    IPSetLookup old = LookupSlot();
    LookupSlot() = lookup;
    return old;
}

IPInfo* CaseIPSet(ComponentManager* cm, const char* key) {
    IPSetLookup lookup = LookupSlot();
    return lookup && key ? lookup(cm, key) : nullptr;
}

bool QuantumCritical(long id, double M, double T, double& tc, double& pc) {
    if (!IsQuantumGas(id)) return false;
    const double T0 = id == kHydrogenId ? 43.6 : 10.47;        // K
    const double P0 = id == kHydrogenId ? 2046.765 : 675.838;  // kPa
    tc = T0 / (1.0 + 21.8 / (M * T));
    pc = P0 / (1.0 + 44.2 / (M * T));
    return true;
}

double CriticalVolumeKij(ComponentInfo* ci, ComponentInfo* cj) {
    const double vi = ci->BasicGet(FenwixEnums::CriticalVolume);
    const double vj = cj->BasicGet(FenwixEnums::CriticalVolume);
    // A component given by Tc, Pc and omega alone has no critical volume
    // (the empty value): the pair is then taken as ideal, not as a power of
    // a negative number.
    if (!(vi > 0.0) || !(vj > 0.0)) return 0.0;
    return 1.0 - 2.0 * std::pow(vi * vj, 0.16667) / (std::pow(vi, 0.333) + std::pow(vj, 0.333));
}

bool Component54AromaticKij(long id, double T, KijOfT& kij) {
    // k = exp(c - d/T).
    static constexpr struct {
        long id;
        double c, d;
    } kRows[] = {{17, 0.46717, 1012.7},   {16, -0.19285, 691.44},  {24, 0.10433, 739.91},
                 {323, -0.08432, 706.23}, {324, -0.08432, 706.23}, {325, -0.08432, 706.23}};
    for (const auto& r : kRows) {
        if (r.id != id) continue;
        const double k = std::exp(r.c - r.d / T), d = r.d;
        // k' = k d/T^2, k'' = k (d^2/T^4 - 2 d/T^3).
        kij = {k, k * d / (T * T), k * (d * d / (T * T * T * T) - 2.0 * d / (T * T * T))};
        return true;
    }
    return false;
}

bool WaterKijCorrelation(long id, double T, KijOfT& kij) {
    // k = a T + b + c T^2.
    static constexpr struct {
        long id;
        double a, b, c;
    } kRows[] = {{54, 0.00135, -1.0447, 0.0},
                 {13, 0.0067, -2.238, -4.686e-6},
                 {14, 0.001879, -0.5572, -1.274e-6},
                 {15, 0.001565, -0.3896, -1.142e-6}};
    for (const auto& r : kRows) {
        if (r.id != id) continue;
        kij = {r.a * T + r.b + r.c * T * T, r.a + 2.0 * r.c * T, 2.0 * r.c};
        return true;
    }
    return false;
}

bool WaterKij(long id, double T, KijOfT& kij) {
    // Methane and ethane dissolve less: 0.5 at every temperature.
    if (id == 1 || id == 2) {
        kij = {0.5, 0.0, 0.0};
        return true;
    }
    return WaterKijCorrelation(id, T, kij);
}

double HeavySlope(double w) {
    return 0.379642 + 1.48503 * w - 0.164423 * w * w + 0.016666 * w * w * w;
}

double CalcOf(Property* p, PropertyInfo* info) {
    return p ? p->Calc(info) : kEmptyValue;
}

double* VectorOf(Property* p, PropertyInfo* info) {
    return p ? p->VectorCalc(info) : nullptr;
}

}  // namespace plat

// ---------------------------------------------------------------------------
// The table.

namespace {

template <class T, auto... args>
Property* Make(RegProp* reg) {
    return new T(reg, args...);
}

using E = CubicEnergy;
using D = CubicPressureDerivative;
constexpr int V = CubicQuantity::VapourRoot;
constexpr int L = CubicQuantity::LiquidRoot;
constexpr int S = CubicQuantity::StableRoot;

constexpr CubicClassRow kRows[kCubicClassCount] = {
    {"amix", nullptr, {nullptr}},
    {"bmix", nullptr, {nullptr}},
    {"Zfac", Make<CubicZfac>, {"_amix", "_bmix", nullptr}},
    {"Zvfac", Make<CubicZview, V>, {"_Zfac", nullptr}},
    {"Zlfac", Make<CubicZview, L>, {"_Zfac", nullptr}},
    {"VapVol", Make<CubicVolume, false>, {"_Zvfac", nullptr}},
    {"LiqVol", Make<CubicVolume, false>, {"_Zlfac", nullptr}},
    {"LnVapFugCoeff", Make<CubicLnPhi>, {"_Zvfac", "_amix", "_bmix", nullptr}},
    {"LnLiqFugCoeff", Make<CubicLnPhi>, {"_Zlfac", "_amix", "_bmix", nullptr}},
    {"VapHelmholtz", Make<E, E::Helmholtz, V>, {"_Zvfac", "_amix", "_bmix", "IdealGasHelmholtz", nullptr}},
    {"LiqHelmholtz", Make<E, E::Helmholtz, L>, {"_Zlfac", "_amix", "_bmix", "IdealGasHelmholtz", nullptr}},
    {"VapEntropy",
     Make<E, E::Entropy, V>,
     {"_Zvfac", "_amix", "_bmix", "IdealGasEntropy", "_VapVol", nullptr}},
    {"LiqEntropy",
     Make<E, E::Entropy, L>,
     {"_Zlfac", "_amix", "_bmix", "IdealGasEntropy", "_LiqVol", nullptr}},
    {"VapEnthalpy",
     Make<E, E::Enthalpy, V>,
     {"_Zvfac", "_VapHelmholtz", "_VapEntropy", "IdealGasHelmholtz", "IdealGasEntropy", "IdealGasH",
      nullptr}},
    {"LiqEnthalpy",
     Make<E, E::Enthalpy, L>,
     {"_Zlfac", "_LiqHelmholtz", "_LiqEntropy", "IdealGasHelmholtz", "IdealGasEntropy", "IdealGasH",
      nullptr}},
    {"VapGibbs",
     Make<E, E::Gibbs, V>,
     {"_VapHelmholtz", "_Zvfac", "IdealGasHelmholtz", "IdealGasGibbs", nullptr}},
    {"LiqGibbs",
     Make<E, E::Gibbs, L>,
     {"_LiqHelmholtz", "_Zlfac", "IdealGasHelmholtz", "IdealGasGibbs", nullptr}},
    {"VapInternal",
     Make<E, E::Internal, V>,
     {"_VapHelmholtz", "_VapEntropy", "IdealGasHelmholtz", "IdealGasEntropy", "IdealGasInternal", nullptr}},
    {"LiqInternal",
     Make<E, E::Internal, L>,
     {"_LiqHelmholtz", "_LiqEntropy", "IdealGasHelmholtz", "IdealGasEntropy", "IdealGasInternal", nullptr}},
    {"VapCp", Make<CubicHeatCapacity, true, V>, {"_d2pdt2", "_dpdt", "_dpdv", "IdealGasCp", nullptr}},
    {"LiqCp", Make<CubicHeatCapacity, true, L>, {"_d2pdt2", "_dpdt", "_dpdv", "IdealGasCp", nullptr}},
    {"VapCv", Make<CubicHeatCapacity, false, V>, {"_d2pdt2", "IdealGasCv", nullptr}},
    {"LiqCv", Make<CubicHeatCapacity, false, L>, {"_d2pdt2", "IdealGasCv", nullptr}},
    {"d2pdt2", Make<D, D::D2pDT2Integral>, {"_Zfac", "_bmix", "_amix", nullptr}},
    {"dpdt", Make<D, D::DpDT>, {"_Zfac", "_bmix", "_amix", nullptr}},
    {"dpdv", Make<D, D::DpDV>, {"_Zfac", "_bmix", "_amix", nullptr}},
    {"VapFugacity", Make<CubicFugacity>, {"_LnVapFugCoeff", nullptr}},
    {"LiqFugacity", Make<CubicFugacity>, {"_LnLiqFugCoeff", nullptr}},
    {"StableZfac", Make<CubicStableZfac>, {"_amix", "_bmix", nullptr}},
    {"StableVol", Make<CubicVolume, false>, {"_StableZfac", nullptr}},
    {"LnStableFugCoeff", Make<CubicLnPhi>, {"_StableZfac", "_amix", "_bmix", nullptr}},
    {"StableHelmholtz",
     Make<E, E::Helmholtz, S>,
     {"_StableZfac", "_amix", "_bmix", "IdealGasHelmholtz", nullptr}},
    {"StableEntropy", Make<E, E::Entropy, S>, {"_StableZfac", "_amix", "_bmix", "IdealGasEntropy", nullptr}},
    {"StableEnthalpy",
     Make<E, E::Enthalpy, S>,
     {"_StableZfac", "_StableHelmholtz", "_StableEntropy", nullptr}},
    {"StableGibbs", Make<E, E::Gibbs, S>, {"_StableHelmholtz", "_StableZfac", nullptr}},
    {"StableInternal", Make<E, E::Internal, S>, {"_StableHelmholtz", "_StableEntropy", nullptr}},
    {"StableCp",
     Make<CubicHeatCapacity, true, S>,
     {"_d2pdt2", "_dpdt", "_dpdv", "IdealGasCp", "_amix", "_bmix", nullptr}},
    {"StableCv", Make<CubicHeatCapacity, false, S>, {"_d2pdt2", "IdealGasCv", "_amix", "_bmix", nullptr}},
    {"StableFugacity", Make<CubicFugacity>, {"_LnStableFugCoeff", nullptr}},
    {"VapDen", Make<CubicVolume, true>, {"_Zvfac", nullptr}},
    {"LiqDen", Make<CubicVolume, true>, {"_Zlfac", nullptr}},
    {"StableDen", Make<CubicVolume, true>, {"_StableZfac", nullptr}},
    {"LiqSpeedOfSound",
     Make<CubicSpeedOfSound, L>,
     {"_LiqVol", "_dpdv", "_dpdt", "MolWeight", "_LiqCv", nullptr}},
    {"VapSpeedOfSound",
     Make<CubicSpeedOfSound, V>,
     {"_VapVol", "_dpdv", "_dpdt", "MolWeight", "_VapCv", nullptr}},
    {"LiqJouleThomson", Make<CubicJouleThomson, L>, {"_LiqEnthalpy", nullptr}},
    {"VapJouleThomson", Make<CubicJouleThomson, V>, {"_VapEnthalpy", nullptr}},
    {"VapGe", Make<CubicExcess, true, V>, {"_VapGibbs", "_LiqGibbs", nullptr}},
    {"LiqGe", Make<CubicExcess, true, L>, {"_VapGibbs", "_LiqGibbs", nullptr}},
    {"VapHe", Make<CubicExcess, false, V>, {"_VapEnthalpy", "_LiqEnthalpy", nullptr}},
    {"LiqHe", Make<CubicExcess, false, L>, {"_VapEnthalpy", "_LiqEnthalpy", nullptr}},
    {"VapGamma", Make<CubicGamma>, {"_LnVapFugCoeff", nullptr}},
    {"LiqGamma", Make<CubicGamma>, {"_LnLiqFugCoeff", nullptr}},
};

const CubicFamilyInfo& SoaveDefault() {
    static const CubicFamilyInfo family{"", 1, 0, nullptr, nullptr, 0};
    return family;
}

const CubicFamilyInfo& FamilyOf(RegProp* reg) {
    if (auto* r = dynamic_cast<CubicRegistration*>(reg)) return r->Family();
    return SoaveDefault();
}

}  // namespace

const CubicClassRow* CubicClassTable() {
    return kRows;
}

CubicRegistration::CubicRegistration(const CubicFamilyInfo& family, const CubicClassRow& row)
    : m_family(family), m_name(std::string(family.prefix) + "_" + row.suffix), m_create(row.shared) {
    const char* const* references = row.references;
    for (int k = 0; k < family.ownBodyCount; ++k) {
        const CubicOwnBody& own = family.ownBodies[k];
        if (std::strcmp(own.suffix, row.suffix) != 0) continue;
        if (own.create) m_create = own.create;
        if (own.references) references = own.references;
    }
    for (const char* const* r = references; *r; ++r)
        m_referenceNames.push_back(**r == '_' ? std::string(family.prefix) + *r : std::string(*r));
    for (const std::string& s : m_referenceNames) m_references.push_back(s.c_str());
    m_references.push_back(nullptr);
    if (std::strcmp(row.suffix, "amix") == 0) m_ipKey = family.ipKey;
}

Property* CubicRegistration::Create() {
    // A row without a body of the family's own cannot be built.
    return m_create ? m_create(this) : nullptr;
}

CubicFamilyRegistration::CubicFamilyRegistration(const CubicFamilyInfo& family) {
    const CubicClassRow* rows = CubicClassTable();
    m_records.reserve(kCubicClassCount);
    for (int k = 0; k < kCubicClassCount; ++k)
        m_records.push_back(std::make_unique<CubicRegistration>(family, rows[k]));
}

// ---------------------------------------------------------------------------
// Shared bodies.

namespace {

// Z vector element of the quantity's root.
double Element(const double* v, int root) {
    return v ? v[root == CubicQuantity::LiquidRoot ? 1 : 0] : kEmptyValue;
}

bool AnyEmpty(std::initializer_list<double> values) {
    for (double v : values)
        if (IsEmptyValue(v)) return true;
    return false;
}

double Basic(ComponentInfo* c, FenwixEnums::TInd i) {
    return c->BasicGet(i);
}

}  // namespace

// ---------------------------------------------------------------------------
// Mixture parameters.

namespace {

// One call tree of a property on one request: its components, resolved by
// the first mixture parameter asked in it and taken from here by the others,
// and a serial that tells each parameter whether its own arrays already hold
// that resolution. The components of a request do not change while a call
// tree runs; its composition and temperature may, and are compared on every
// call.
struct RequestScope {
    static constexpr int kCapacity = 64;  // components shared; a longer request resolves on its own
    PropertyInfo* info;
    ComponentList* list;
    int n;
    uint64_t serial;
    bool resolved;
    int maxIndex;  // the largest case index of the resolved components
    plat::RequestComponent rc[kCapacity];
    int caseIndex[kCapacity];
};

__attribute__((tls_model("initial-exec"))) thread_local RequestScope* t_scope = nullptr;
__attribute__((tls_model("initial-exec"))) thread_local uint64_t t_scopeSerial = 0;

// Whether xs held the n mole fractions of x already, compared bit for bit (a
// signed zero or a NaN that would compare otherwise costs one evaluation, the
// same one); xs takes x either way, without allocation once it has held n.
[[gnu::always_inline]] inline bool TakeComposition(std::vector<double>& xs, const double* x, size_t n) {
    if (xs.size() == n && (n == 0 || std::memcmp(xs.data(), x, n * sizeof(double)) == 0)) return true;
    xs.assign(x, x + n);
    return false;
}

// Whether list held the n case indexes of from already; list takes them either way.
[[gnu::always_inline]] inline bool TakeList(std::vector<int>& list, const int* from, size_t n) {
    if (list.size() == n && (n == 0 || std::memcmp(list.data(), from, n * sizeof(int)) == 0)) return true;
    list.assign(from, from + n);
    return false;
}

// Resolves the request's components into rc (case index and record) and
// records their case indexes and mole fractions x in list and xs; sameList
// and sameX tell whether list and xs held exactly these before. False (list
// emptied) when the request does not fit a case of maxCaseIndex components.
// Inside a call tree (RequestScope) the components are resolved once;
// scopeSerial, the caller's, records the scope its arrays hold.
bool ResolveRequest(PropertyInfo* info, int maxCaseIndex, const double* x, std::vector<plat::RequestComponent>& rc,
                    std::vector<int>& list, std::vector<double>& xs, bool& sameList, bool& sameX,
                    uint64_t& scopeSerial) {
    ComponentList* components = info->Get_pCL();
    const int n = info->GetNC();
    RequestScope* scope = t_scope;
    const bool inScope = scope && scope->info == info && scope->list == components && scope->n == n;
    if (inScope && scopeSerial == scope->serial && list.size() == static_cast<size_t>(n)) {
        // rc and list hold this call tree's components: the composition alone.
        sameList = true;
        sameX = TakeComposition(xs, x, static_cast<size_t>(n));
        return true;
    }
    scopeSerial = 0;
    if (!components || n < 0 || static_cast<int>(components->NC()) < n) {
        list.clear();
        return false;
    }
    const size_t un = static_cast<size_t>(n);
    if (inScope && scope->resolved) {
        if (scope->maxIndex >= maxCaseIndex) {
            list.clear();
            return false;
        }
        rc.assign(scope->rc, scope->rc + n);
        sameList = TakeList(list, scope->caseIndex, un);
        sameX = TakeComposition(xs, x, un);
        scopeSerial = scope->serial;
        return true;
    }
    bool differ = list.size() != un;
    rc.resize(un);
    list.resize(un);
    plat::RequestComponent* __restrict rcOut = rc.data();
    int* __restrict listOut = list.data();
    int maxIndex = -1;
    for (int p = 0; p < n; ++p) {
        IndexedComponentInfo* e = (*components)[p];
        ComponentInfo* c = e ? e->GetComponent() : nullptr;
        // A list made outside a case carries no index: its positions are the case's.
        const int ci = !c ? -1 : e->GetIndex() == IndexedComponentInfo::kNoIndex ? p : e->GetIndex();
        if (ci < 0 || ci >= maxCaseIndex) {
            list.clear();
            return false;
        }
        rcOut[p] = {ci, c};
        differ |= listOut[p] != ci;
        listOut[p] = ci;
        maxIndex = std::max(maxIndex, ci);
    }
    sameList = !differ;
    sameX = TakeComposition(xs, x, un);
    if (inScope && n <= RequestScope::kCapacity) {
        std::copy(rcOut, rcOut + n, scope->rc);
        std::copy(listOut, listOut + n, scope->caseIndex);
        scope->maxIndex = maxIndex;
        scope->resolved = true;
        scopeSerial = scope->serial;
    }
    return true;
}

// Opens a call tree on the request of info for its lifetime, unless one is
// open on it already.
class ScopedRequest {
public:
    explicit ScopedRequest(PropertyInfo* info) {
        RequestScope* outer = t_scope;
        if (outer && outer->info == info && outer->list == info->Get_pCL() && outer->n == info->GetNC()) return;
        m_outer = outer;
        m_scope.info = info;
        m_scope.list = info->Get_pCL();
        m_scope.n = info->GetNC();
        m_scope.serial = ++t_scopeSerial;
        m_scope.resolved = false;
        t_scope = &m_scope;
        m_open = true;
    }
    ~ScopedRequest() {
        if (m_open) t_scope = m_outer;
    }
    ScopedRequest(const ScopedRequest&) = delete;
    ScopedRequest& operator=(const ScopedRequest&) = delete;

private:
    RequestScope m_scope;
    RequestScope* m_outer = nullptr;
    bool m_open = false;
};

// The mixture parameters a ln phi has just worked out, for the calls of
// its own compressibility on the same state: while it is open, a mixture
// parameter asked again of that state answers with its value without
// resolving the request or comparing the composition (nothing in that call
// tree changes the state).
struct KnownMix {
    const PropertyInfo* info;
    const Property* amix;
    double a;
    const Property* bmix;
    double b;
};

__attribute__((tls_model("initial-exec"))) thread_local const KnownMix* t_known = nullptr;

class ScopedKnownMix {
public:
    ScopedKnownMix(const PropertyInfo* info, const Property* amix, double a, const Property* bmix, double b)
        : m_known{info, amix, a, bmix, b}, m_outer(t_known) {
        t_known = &m_known;
    }
    ~ScopedKnownMix() { t_known = m_outer; }
    ScopedKnownMix(const ScopedKnownMix&) = delete;
    ScopedKnownMix& operator=(const ScopedKnownMix&) = delete;

private:
    KnownMix m_known;
    const KnownMix* m_outer;
};

// The value of p (a mixture parameter) known for info, or null.
const double* KnownValue(const Property* p, const PropertyInfo* info) {
    const KnownMix* k = t_known;
    if (!k || k->info != info) return nullptr;
    return k->amix == p ? &k->a : k->bmix == p ? &k->b : nullptr;
}

}  // namespace

struct plat::CubicRequestHold::Scope {
    explicit Scope(PropertyInfo* info) : scope(info) {}
    ScopedRequest scope;
};

plat::CubicRequestHold::CubicRequestHold(PropertyInfo* info) {
    if (info) m_scope = std::make_unique<Scope>(info);
}

plat::CubicRequestHold::~CubicRequestHold() = default;

CubicAmix::CubicAmix(RegProp* reg, const char* defaultKey, double acFactor)
    : Property(reg), m_defaultKey(defaultKey), m_acFactor(acFactor) {
    SetReady(false);
}

double CubicAmix::Kij(int i, int j) const {
    if (IPInfo* ip = GetIPInfo()) return ip->GetKij(i, j, 0);
    return m_ownK[At(i, j)];
}

void CubicAmix::PutKij(int i, int j, double k, IPEstimationMethods method) {
    if (IPInfo* ip = GetIPInfo()) {
        ip->PutKij(i, j, 0, k, method);
    } else {
        m_ownK[At(i, j)] = k;
        ++m_ownKCount;
    }
}

bool CubicAmix::CompositionDerivatives(PropertyInfo*, int n, double a, double* dA) const {
    const double* S = QuadraticSums(n);
    if (!S) return false;
    for (int i = 0; i < n; ++i) dA[i] = 2.0 * S[i] / a;
    return true;
}

double CubicAmix::Slope(int caseIndex) const {
    if (caseIndex < 0 || caseIndex >= m_nc) return kEmptyValue;
    return m_slope[static_cast<size_t>(caseIndex)];
}

void CubicAmix::ReadConstants() {
    const size_t n = static_cast<size_t>(m_nc);
    m_ac.assign(n, 0.0);
    m_rootAc.assign(n, 0.0);
    m_slope.assign(n, 0.0);
    m_id.assign(n, 0);
    m_family.assign(n, 0);
    m_tc.assign(n, 0.0);
    m_mw.assign(n, 0.0);
    m_quantum.assign(n, 0);
    m_specialPure.assign(n, 0);
    m_waterOr54 = false;
    for (size_t i = 0; i < n; ++i) {
        ComponentInfo* c = m_components[i];
        const double tc = Basic(c, FenwixEnums::CriticalTemperature);
        const double pc = Basic(c, FenwixEnums::CriticalPressure);
        m_ac[i] = m_acFactor * tc * tc / pc;
        m_rootAc[i] = std::sqrt(m_ac[i]);
        m_slope[i] = AlphaSlope(c);
        m_id[i] = c->IdGet();
        m_family[i] = static_cast<int>(c->FamilyGet());
        m_tc[i] = tc;
        m_mw[i] = Basic(c, FenwixEnums::MolecularWeight);
        m_quantum[i] = plat::IsQuantumGas(m_id[i]) ? 1 : 0;
        m_waterOr54 = m_waterOr54 || m_id[i] == plat::kWaterId || m_id[i] == plat::kComponent54Id;
        m_specialPure[i] = m_quantum[i] || m_id[i] == plat::kWaterId ? 1 : 0;
    }
    m_componentGeneration = ComponentInfo::DataGeneration();
    // Every temperature term and stored evaluation rests on the constants.
    m_lastT = kEmptyValue;
    ++m_requestVersion;
    for (TemperatureTerms& e : m_otherT) e.valid = false;
    m_evalValid = false;
}

bool CubicAmix::CheckKij() {
    bool stale = KijCount() != m_kCount;
    for (const auto& w : m_watched) stale = stale || *w.first != w.second;
    if (!stale) return false;
    return ReadKij();
}

bool CubicAmix::ReadKij() {
    for (int i = 0; i < m_nc; ++i) {
        for (int j = 0; j < m_nc; ++j) {
            const double stored = Kij(i, j);
            m_k[At(i, j)] = IsEmptyValue(stored) ? 0.0 : stored;
        }
    }
    for (auto& w : m_watched) w.second = *w.first;
    m_kCount = KijCount();
    ++m_kLoads;
    return true;
}

void CubicAmix::FinalizeProperty() {
    if (IsReady()) return;
    SetTemperature(kEmptyValue);
    AllocateAijForEstimator(1);
    SetNumberAijForEstimator(1);
    SetAijEstimate(0, 0.0);
    SetOptimizerStep(0.001);
    m_watched.clear();
    m_evalValid = false;

    ComponentManager* cm = GetComponentManager();
    m_nc = std::max(plat::CaseComponentCount(cm), 0);
    m_components.assign(static_cast<size_t>(m_nc), nullptr);
    for (int i = 0; i < m_nc; ++i) {
        m_components[static_cast<size_t>(i)] = plat::CaseComponentAt(cm, i);
        if (!m_components[static_cast<size_t>(i)]) {
            // The case's list and its components disagree: nothing can be calculated.
            m_nc = 0;
            m_components.clear();
            return;
        }
    }
    if (m_nc == 0) {
        SetReady(true);
        return;
    }

    IPInfo* ip = plat::CaseIPSet(cm, GetIPName() ? GetIPName() : m_defaultKey);
    SetIPInfo(ip && ip->GetNComponents() >= m_nc && ip->GetVectorLength() >= 1 ? ip : nullptr);
    const size_t n = static_cast<size_t>(m_nc);
    m_ownK.assign(n * n, kEmptyValue);
    ++m_ownKCount;
    InitializeIPMatrix();

    ReadConstants();
    m_sqrtAlpha.assign(n, 1.0);
    m_dSqrtAlpha.assign(n, 0.0);
    m_d2SqrtAlpha.assign(n, 0.0);
    m_aij.assign(n * n, 0.0);
    m_k.assign(n * n, 0.0);
    m_packA.reserve(n * n);
    m_packA0.reserve(n * n);
    m_dk.assign(n * n, 0.0);
    m_d2k.assign(n * n, 0.0);
    m_kSlopes = false;
    m_kCount = KijCount() - 1;  // read at the first call
    RefreshKij();
    m_request.reserve(n);
    m_evalList.reserve(n);
    m_evalX.reserve(n);
    FinalizeTerms();
    SetReady(true);
}

void CubicAmix::ReinitializeProperty() {
    SetReady(false);
    DeallocateAijForEstimator();
    ClearTerms();
    m_components.clear();
    m_ac.clear();
    m_rootAc.clear();
    m_slope.clear();
    m_sqrtAlpha.clear();
    m_dSqrtAlpha.clear();
    m_d2SqrtAlpha.clear();
    m_aij.clear();
    m_ownK.clear();
    m_k.clear();
    m_packA.clear();
    m_packD.clear();
    m_packA0.clear();
    m_otherT = {};
    m_dk.clear();
    m_d2k.clear();
    m_nc = 0;
    FinalizeProperty();
}

double** CubicAmix::GetBinaryAijArray(int i, int j) {
    if (i < 0 || j < 0 || i >= m_nc || j >= m_nc || !GetBinaryAijPointer()) return nullptr;
    double* where = GetIPInfo() ? GetIPInfo()->GetKijAddr(i, j, 0) : &m_ownK[At(i, j)];
    SetBinaryAijArrayPointer(0, where);
    bool known = false;
    for (const auto& w : m_watched) known = known || w.first == where;
    if (!known && where) m_watched.emplace_back(where, *where);
    return GetBinaryAijPointer();
}

double CubicAmix::Calc(PropertyInfo* info) {
    if (!IsReady()) return kEmptyValue;
    if (const double* known = KnownValue(this, info)) {
        SetValue(*known);
        SetVariable(info);
        return *known;
    }
    const int n = info->GetNC();
    const double* x = info->GetComposition();
    if (n == 0) return 0.0;
    bool sameList = false, sameX = false;
    if (n < 0 || n > m_nc || !x ||
        !ResolveRequest(info, m_nc, x, m_request, m_evalList, m_evalX, sameList, sameX, m_scopeSerial)) {
        m_evalValid = false;
        return kEmptyValue;
    }
    if (!sameList) ++m_requestVersion;
    if (ComponentInfo::DataGeneration() != m_componentGeneration) ReadConstants();
    RefreshKij();
    const double T = info->GetTemperature();
    double a;
    if (m_evalValid && sameList && sameX && T == m_evalT && m_evalKLoads == m_kLoads) {
        a = m_evalA;
    } else {
        m_packed = false;
        a = Mix(info, m_request, x);
        // A family may have written k_ij of T into the set while mixing.
        RefreshKij();
        m_evalValid = true;
        m_evalT = T;
        m_evalKLoads = m_kLoads;
        m_evalA = a;
    }
    SetValue(a);
    SetVariable(info);
    return a;
}

namespace {

// S_p = a_pp x_p + sum of a_pq x_q over q != p in the order of q, from the
// full symmetric pair terms Z (n by n, zeros on the diagonal: their terms
// add nothing) and the diagonal D apart. Every sum of the quadratic rule
// goes through here, so the package and the pair of roots round alike.
// Rows are summed in blocks in vector registers, each row's terms added in
// the same order as one at a time, so the values do not depend on the block
// or the vector width (no fused multiply-add).
using Lanes4 = double __attribute__((vector_size(32)));

__attribute__((target_clones("avx2", "default"))) void SumPairRows(const double* __restrict Z,
                                                                   const double* __restrict D,
                                                                   const double* __restrict x, size_t n,
                                                                   double* __restrict S) {
    size_t p0 = 0;
    // Sixteen columns at a time while they last (four accumulators share each
    // x_q), then eight, four and one; each S_p is summed over q in order.
    for (; p0 + 16 <= n; p0 += 16) {
        Lanes4 acc[4];
        for (int k = 0; k < 4; ++k) {
            Lanes4 d, xp;
            __builtin_memcpy(&d, D + p0 + 4 * k, sizeof d);
            __builtin_memcpy(&xp, x + p0 + 4 * k, sizeof xp);
            acc[k] = d * xp;
        }
        for (size_t q = 0; q < n; ++q) {
            const double* row = Z + q * n + p0;
            const double xq = x[q];
            for (int k = 0; k < 4; ++k) {
                Lanes4 a;
                __builtin_memcpy(&a, row + 4 * k, sizeof a);
                acc[k] += a * xq;
            }
        }
        for (int k = 0; k < 4; ++k) __builtin_memcpy(S + p0 + 4 * k, &acc[k], sizeof acc[k]);
    }
    for (; p0 + 8 <= n; p0 += 8) {
        Lanes4 lo, hi, dlo, dhi, xlo, xhi;
        __builtin_memcpy(&dlo, D + p0, sizeof dlo);
        __builtin_memcpy(&dhi, D + p0 + 4, sizeof dhi);
        __builtin_memcpy(&xlo, x + p0, sizeof xlo);
        __builtin_memcpy(&xhi, x + p0 + 4, sizeof xhi);
        lo = dlo * xlo;
        hi = dhi * xhi;
        for (size_t q = 0; q < n; ++q) {
            const double* row = Z + q * n + p0;
            Lanes4 a, b;
            __builtin_memcpy(&a, row, sizeof a);
            __builtin_memcpy(&b, row + 4, sizeof b);
            const double xq = x[q];
            lo += a * xq;
            hi += b * xq;
        }
        __builtin_memcpy(S + p0, &lo, sizeof lo);
        __builtin_memcpy(S + p0 + 4, &hi, sizeof hi);
    }
    for (; p0 + 4 <= n; p0 += 4) {
        Lanes4 acc, d, xp;
        __builtin_memcpy(&d, D + p0, sizeof d);
        __builtin_memcpy(&xp, x + p0, sizeof xp);
        acc = d * xp;
        for (size_t q = 0; q < n; ++q) {
            Lanes4 a;
            __builtin_memcpy(&a, Z + q * n + p0, sizeof a);
            acc += a * x[q];
        }
        __builtin_memcpy(S + p0, &acc, sizeof acc);
    }
    for (size_t p = p0; p < n; ++p) {
        double s = D[p] * x[p];
        for (size_t q = 0; q < n; ++q) s += Z[q * n + p] * x[q];
        S[p] = s;
    }
}

// The fewest request components whose temperature terms StandardMix keeps.
constexpr size_t kKeptTermsFrom = 4;

}  // namespace

bool CubicAmix::KeepTemperatureTerms(const std::vector<plat::RequestComponent>& rc, double T, bool sameList,
                                     bool reread) {
    const size_t n = rc.size();
    // The terms of the temperatures before (see m_otherT) rest on T alone
    // where no k_ij follows T and the slopes are analytic (no hydrogen or
    // helium): those at hand are kept when T moves on, and taken back (as
    // they would be formed again) when T returns to one of them.
    bool keepable = sameList && !reread && !m_waterOr54 && !m_kSlopes && m_analyticT &&
                    m_lastRequestVersion == m_requestVersion && m_packA.size() == n * n && m_packR.size() == n &&
                    m_packD.size() == n;
    for (size_t p = 0; keepable && p < n; ++p) keepable = !m_quantum[static_cast<size_t>(rc[p].caseIndex)];
    if (!keepable) return false;
    // Into a place, the terms at hand: swapped where the place holds terms
    // of this request already (each entry PureTerms and PackedTerms write is
    // written again), else copied.
    const auto keep = [&](TemperatureTerms& e, bool swap) {
        double* out = GetVector();
        const size_t nc = static_cast<size_t>(m_nc);
        if (swap) {
            std::swap(m_sqrtAlpha, e.sqrtAlpha);
            std::swap(m_dSqrtAlpha, e.dSqrtAlpha);
            std::swap(m_d2SqrtAlpha, e.d2SqrtAlpha);
            std::swap(m_packA, e.packA);
            std::swap(m_packR, e.packR);
            std::swap(m_packD, e.packD);
        } else {
            e.sqrtAlpha = m_sqrtAlpha;
            e.dSqrtAlpha = m_dSqrtAlpha;
            e.d2SqrtAlpha = m_d2SqrtAlpha;
            e.packA = m_packA;
            e.packR = m_packR;
            e.packD = m_packD;
            e.aii.resize(n);
            e.diagonal.resize(n);
        }
        for (size_t p = 0; p < n; ++p) {
            const size_t ci = static_cast<size_t>(rc[p].caseIndex);
            std::swap(out[p], e.aii[p]);
            std::swap(m_aij[ci * nc + ci], e.diagonal[p]);
        }
        e.T = m_lastT;
        e.requestVersion = m_requestVersion;
        e.loads = m_kLoads;
        e.valid = true;
        e.stamp = ++m_keptStamp;
    };
    for (TemperatureTerms& e : m_otherT)
        if (e.valid && e.T == T && e.requestVersion == m_requestVersion && e.loads == m_kLoads && e.aii.size() == n) {
            keep(e, true);
            return true;
        }
    // Not kept: the terms at hand go into the place kept longest, and those
    // of T are formed.
    TemperatureTerms* into = &m_otherT[0];
    for (TemperatureTerms& e : m_otherT)
        if (!e.valid || e.stamp < into->stamp) into = &e;
    keep(*into, into->requestVersion == m_requestVersion && into->aii.size() == n &&
                    into->sqrtAlpha.size() == m_sqrtAlpha.size());
    return false;
}

double CubicAmix::StandardMix(PropertyInfo* info, const std::vector<plat::RequestComponent>& rc,
                              const double* x) {
    const double T = info->GetTemperature();
    const size_t n = rc.size();
    // The temperature terms stand while T, the request's components (rc is
    // the request Calc resolved, counted by m_requestVersion) and the k_ij
    // stay as they were formed.
    const bool sameList = m_lastRequestVersion == m_requestVersion;
    // k_ij read again since the pair terms were formed. Where some follow T
    // (pairs of water or component 54), they are written into the set at
    // each temperature, and the set is shared: the other phase's model (or
    // another package on the same set) may have written them at its own
    // temperature meanwhile, so they are formed again at T.
    const bool reread = RefreshKij() || m_packLoads != m_kLoads;
    // Whether the pair terms a_pq are to be formed again from a0_pq and r.
    bool fresh = false;
    // The terms of a temperature before, taken back (see KeepTemperatureTerms).
    if (T != m_lastT && n >= kKeptTermsFrom && KeepTemperatureTerms(rc, T, sameList, reread)) {
        m_lastT = T;
    } else if (T != m_lastT || !sameList || (reread && n >= 2 && m_waterOr54)) {
        m_analyticT = false;
        if (m_kSlopes) {
            std::fill(m_dk.begin(), m_dk.end(), 0.0);
            std::fill(m_d2k.begin(), m_d2k.end(), 0.0);
            m_kSlopes = false;
        }
        PureTerms(rc, T);
        if (n >= 2 && m_waterOr54) {
            int water = -1, c54 = -1;
            for (const plat::RequestComponent& e : rc) {
                const long id = m_id[static_cast<size_t>(e.caseIndex)];
                if (id == plat::kWaterId && water < 0) water = e.caseIndex;
                if (id == plat::kComponent54Id && c54 < 0) c54 = e.caseIndex;
            }
            if (water >= 0 || c54 >= 0) TemperatureKij(rc, T, water, c54);
        }
        RefreshKij();
        // Without analytic derivatives sqrt(a_c) may follow T (hydrogen, helium).
        PackedTerms(rc, !sameList || m_packLoads != m_kLoads || !m_analyticT);
        fresh = true;
        m_lastT = T;
        m_lastRequestVersion = m_requestVersion;
    } else if (reread) {
        PackedTerms(rc, true);
        fresh = true;
    }
    m_packed = true;
    // a = sum_p x_p S_p with S_p = sum_q x_q a_pq over the request.
    double* __restrict S = GetVector() + m_nc;
    double* __restrict A = m_packA.data();
    if (fresh) {
        // The pair terms a_pq = a0_pq r_p r_q of the lower triangle, each
        // copied to its mirror, kept for a later call at this temperature.
        const double* __restrict A0 = m_packA0.data();
        const double* __restrict rr = m_packR.data();
        for (size_t p = 1; p < n; ++p) {
            const double* row0 = A0 + p * n;
            double* row = A + p * n;
            const double rp = rr[p];
            for (size_t q = 0; q < p; ++q) row[q] = A[q * n + p] = row0[q] * rp * rr[q];
        }
    }
    SumPairRows(A, m_packD.data(), x, n, S);
    double a = 0.0;
    for (size_t p = 0; p < n; ++p) a += x[p] * S[p];
    return a;
}

bool CubicAmix::PairTerms(int n, double* A) const {
    const size_t m = static_cast<size_t>(n);
    if (!m_quadraticSums || !m_evalValid || n <= 0 || m_request.size() != m) return false;
    if (m_packed && m_packA.size() != m * m) return false;
    if (m_packed) {
        // The pair terms are kept in full (each a_pq mirrored), the diagonal
        // apart.
        std::copy(m_packA.begin(), m_packA.end(), A);
        for (size_t p = 0; p < m; ++p) A[p * m + p] = m_packD[p];
        return true;
    }
    for (size_t p = 0; p < m; ++p)
        for (size_t q = 0; q <= p; ++q) {
            const double apq = !m_packed ? m_aij[At(m_request[p].caseIndex, m_request[q].caseIndex)]
                               : p == q  ? m_packD[p]
                                         : m_packA[p * m + q];
            A[p * m + q] = A[q * m + p] = apq;
        }
    return true;
}

void CubicAmix::PackedTerms(const std::vector<plat::RequestComponent>& rc, bool a0Stale) {
    const size_t n = rc.size();
    m_packA.resize(n * n);
    m_packA0.resize(n * n);
    const double* rootAc = m_rootAc.data();
    const double* r = m_sqrtAlpha.data();
    if (a0Stale) {
        // a0_pq = (1 - k) sqrt(a_c,p a_c,q) with the k of (later, earlier) request component.
        for (size_t p = 0; p < n; ++p) {
            const int ci = rc[p].caseIndex;
            const double* kRow = m_k.data() + At(ci, 0);
            m_packA0[p * n + p] = m_ac[static_cast<size_t>(ci)];
            for (size_t q = 0; q < p; ++q) {
                const int cj = rc[q].caseIndex;
                m_packA0[p * n + q] = m_packA0[q * n + p] = (1.0 - kRow[cj]) * rootAc[ci] * rootAc[cj];
            }
        }
        m_packLoads = m_kLoads;
    }
    m_packR.resize(n);
    m_packD.resize(n);
    // r_p and the diagonal (apart; zeros in its place among the pair
    // terms), which StandardMix forms.
    double* __restrict R = m_packR.data();
    double* __restrict A = m_packA.data();
    double* __restrict D = m_packD.data();
    const double* __restrict aij = m_aij.data();
    const plat::RequestComponent* __restrict req = rc.data();
    for (size_t p = 0; p < n; ++p) {
        const int ci = req[p].caseIndex;
        R[p] = r[ci];
        D[p] = aij[At(ci, ci)];
        A[p * n + p] = 0.0;
    }
}

void CubicAmix::CrossTerms(const std::vector<plat::RequestComponent>& rc) {
    RefreshKij();
    const double* rootAc = m_rootAc.data();
    const double* r = m_sqrtAlpha.data();
    for (size_t p = 1; p < rc.size(); ++p) {
        const int ci = rc[p].caseIndex;
        const double* kRow = m_k.data() + At(ci, 0);
        for (size_t q = 0; q < p; ++q) {
            const int cj = rc[q].caseIndex;
            const double a0 = (1.0 - kRow[cj]) * rootAc[ci] * rootAc[cj];
            m_aij[At(ci, cj)] = m_aij[At(cj, ci)] = a0 * r[ci] * r[cj];
        }
    }
}

double CubicAmix::QuadraticSum(const std::vector<plat::RequestComponent>& rc, const double* x,
                               double* S) const {
    const size_t n = rc.size();
    double a = 0.0;
    for (size_t p = 0; p < n; ++p) {
        const double* row = m_aij.data() + At(rc[p].caseIndex, 0);
        double s = 0.0;
        for (size_t q = 0; q < n; ++q) s += x[q] * row[rc[q].caseIndex];
        S[p] = s;
        a += x[p] * s;
    }
    return a;
}

void CubicAmix::KijSlopes(int i, int j, double dk, double d2k) {
    m_dk[At(i, j)] = m_dk[At(j, i)] = dk;
    m_d2k[At(i, j)] = m_d2k[At(j, i)] = d2k;
    m_kSlopes = true;
}

void CubicAmix::PutKijOfT(int i, int j, const plat::KijOfT& kij) {
    // Written only where it changed: every write marks the set modified, and
    // every model on the set then reads its k_ij again.
    const IPInfo* ip = GetIPInfo();
    auto held = [&](int p, int q) {
        return Kij(p, q) == kij.k && (!ip || ip->GetKijStatus(p, q, 0) == IPMethodCorrelation);
    };
    if (!held(i, j)) PutKij(i, j, kij.k, IPMethodCorrelation);
    if (!held(j, i)) PutKij(j, i, kij.k, IPMethodCorrelation);
    if (i != j && (kij.dk != 0.0 || kij.d2k != 0.0)) KijSlopes(i, j, kij.dk, kij.d2k);
}

double CubicAmix::FirstTemperatureDerivative(const double* x) const {
    if (m_kSlopes) {
        double da, d2a;
        TemperatureDerivatives(x, da, d2a);
        return da;
    }
    // Without k_ij slopes: da/dT = 2 sum_p x_p r_p' sum_q x_q a0_pq r_q.
    const size_t n = m_request.size();
    const double* rr = m_packR.data();
    const double* A0 = m_packA0.data();
    double da = 0.0;
    for (size_t p = 0; p < n; ++p) {
        const double* row = A0 + p * n;
        double s = 0.0;
        for (size_t q = 0; q < n; ++q) s += x[q] * row[q] * rr[q];
        da += x[p] * m_dSqrtAlpha[static_cast<size_t>(m_request[p].caseIndex)] * s;
    }
    return 2.0 * da;
}

bool CubicAmix::TemperatureDerivatives(const double* x, double& da, double& d2a) const {
    // With a_pq = a0_pq r_p r_q, a0_pq = (1 - k_pq) g_pq, g_pq = sqrt(a_c,p a_c,q)
    // (a_c,p and no k on the diagonal):
    //   da/dT   = sum_pq x_p x_q [a0 (r_p' r_q + r_p r_q') - k' g r_p r_q],
    //   d2a/dT2 = sum_pq x_p x_q [a0 (r_p'' r_q + 2 r_p' r_q' + r_p r_q'')
    //                             - 2 k' g (r_p' r_q + r_p r_q') - k'' g r_p r_q].
    const size_t n = m_request.size();
    const double* r = m_sqrtAlpha.data();
    const double* dr = m_dSqrtAlpha.data();
    const double* d2r = m_d2SqrtAlpha.data();
    da = 0.0;
    d2a = 0.0;
    for (size_t p = 0; p < n; ++p) {
        const size_t ci = static_cast<size_t>(m_request[p].caseIndex);
        double s1 = 0.0, s2 = 0.0;
        for (size_t q = 0; q < n; ++q) {
            const size_t cj = static_cast<size_t>(m_request[q].caseIndex);
            const double first = dr[ci] * r[cj] + r[ci] * dr[cj];
            const double second = d2r[ci] * r[cj] + 2.0 * dr[ci] * dr[cj] + r[ci] * d2r[cj];
            if (ci == cj) {
                s1 += x[q] * m_ac[ci] * first;
                s2 += x[q] * m_ac[ci] * second;
                continue;
            }
            const size_t pq = At(static_cast<int>(ci), static_cast<int>(cj));
            const double a0 = m_packA0[p * n + q];
            if (m_kSlopes && (m_dk[pq] != 0.0 || m_d2k[pq] != 0.0)) {
                const double g = m_rootAc[ci] * m_rootAc[cj];
                s1 += x[q] * (a0 * first - m_dk[pq] * g * r[ci] * r[cj]);
                s2 += x[q] * (a0 * second - 2.0 * m_dk[pq] * g * first - m_d2k[pq] * g * r[ci] * r[cj]);
            } else {
                s1 += x[q] * a0 * first;
                s2 += x[q] * a0 * second;
            }
        }
        da += x[p] * s1;
        d2a += x[p] * s2;
    }
    return true;
}

double CubicAmix::FirstTDerivative(PropertyInfo* info, double* value) {
    const double a = Calc(info);
    if (IsEmptyValue(a) || !m_analyticT || m_request.empty()) return Property::FirstTDerivative(info, value);
    const double da = FirstTemperatureDerivative(info->GetComposition());
    SetValue(a);
    if (value) *value = a;
    return da;
}

double CubicAmix::SecondTDerivative(PropertyInfo* info) {
    const double a = Calc(info);
    if (IsEmptyValue(a) || !m_analyticT || m_request.empty()) return Property::SecondTDerivative(info);
    double da, d2a;
    TemperatureDerivatives(info->GetComposition(), da, d2a);
    SetValue(a);
    return d2a;
}

CubicBmix::CubicBmix(RegProp* reg, double bFactor, EffectiveCritical critical)
    : Property(reg), m_bFactor(bFactor), m_critical(critical) {
    SetReady(false);
}

void CubicBmix::ReadConstants() {
    const size_t nc = m_components.size();
    m_b.assign(nc, 0.0);
    m_effective.assign(nc, 0);
    m_anyEffective = false;
    for (size_t i = 0; i < nc; ++i) {
        ComponentInfo* c = m_components[i];
        m_b[i] = m_bFactor * Basic(c, FenwixEnums::CriticalTemperature) / Basic(c, FenwixEnums::CriticalPressure);
        double tc = 0.0, pc = 0.0;
        m_effective[i] = m_critical && m_critical(c, 298.15, tc, pc) ? 1 : 0;
        m_anyEffective = m_anyEffective || m_effective[i];
    }
    m_componentGeneration = ComponentInfo::DataGeneration();
    m_evalValid = false;
}

void CubicBmix::FinalizeProperty() {
    if (IsReady()) return;
    ComponentManager* cm = GetComponentManager();
    const int nc = std::max(plat::CaseComponentCount(cm), 0);
    m_components.assign(static_cast<size_t>(nc), nullptr);
    for (int i = 0; i < nc; ++i) {
        ComponentInfo* c = plat::CaseComponentAt(cm, i);
        if (!c) {
            m_components.clear();
            m_b.clear();
            return;  // not ready: the case's list and its components disagree
        }
        m_components[static_cast<size_t>(i)] = c;
    }
    ReadConstants();
    AllocContainer(nc);
    for (int i = 0; i < nc; ++i) SetContainerI(i, m_b[static_cast<size_t>(i)]);
    // The container holds the case's b_i in case order: the request of all
    // components in order.
    m_containerList.resize(static_cast<size_t>(nc));
    for (int i = 0; i < nc; ++i) m_containerList[static_cast<size_t>(i)] = i;
    m_containerGeneration = m_componentGeneration;
    m_request.reserve(static_cast<size_t>(nc));
    m_evalList.reserve(static_cast<size_t>(nc));
    m_evalX.reserve(static_cast<size_t>(nc));
    SetReady(true);
}

void CubicBmix::ReinitializeProperty() {
    SetReady(false);
    m_b.clear();
    m_components.clear();
    m_evalValid = false;
    DeallocContainer();
    FinalizeProperty();
}

double CubicBmix::Calc(PropertyInfo* info) {
    if (!IsReady()) return kEmptyValue;
    if (const double* known = KnownValue(this, info)) {
        SetValue(*known);
        SetVariable(info);
        return *known;
    }
    const int n = info->GetNC();
    const double* x = info->GetComposition();
    if (n == 0) return 0.0;
    const int nc = static_cast<int>(m_b.size());
    bool sameList = false, sameX = false;
    if (n < 0 || n > nc || !x ||
        !ResolveRequest(info, nc, x, m_request, m_evalList, m_evalX, sameList, sameX, m_scopeSerial)) {
        m_evalValid = false;
        return kEmptyValue;
    }
    if (ComponentInfo::DataGeneration() != m_componentGeneration) ReadConstants();
    const double T = info->GetTemperature();
    double b;
    if (m_evalValid && sameList && sameX && T == m_evalT) {
        b = m_evalB;
    } else {
        // b_i by request position into the container; they change only with
        // the request or, for effective critical constants, with T.
        const bool refill = m_containerGeneration != m_componentGeneration || m_containerList != m_evalList;
        bool anyEffective = false;
        b = 0.0;
        if (!m_anyEffective) {
            // Every b_i is a constant of the case.
            const double* bs = m_b.data();
            const plat::RequestComponent* req = m_request.data();
            if (refill)
                for (int p = 0; p < n; ++p) SetContainerI(p, bs[req[p].caseIndex]);
            // The container holds them by position, read in place of the
            // case's array through the request.
            const double* held = GetContainer();
            if (held && GetContainerSize() >= n) {
                for (int p = 0; p < n; ++p) b += x[p] * held[p];
            } else {
                for (int p = 0; p < n; ++p) b += x[p] * bs[req[p].caseIndex];
            }
        } else {
            for (int p = 0; p < n; ++p) {
                const size_t ci = static_cast<size_t>(m_request[static_cast<size_t>(p)].caseIndex);
                double tc = 0.0, pc = 0.0;
                if (m_effective[ci] && m_critical(m_request[static_cast<size_t>(p)].component, T, tc, pc)) {
                    m_b[ci] = m_bFactor * tc / pc;
                    anyEffective = true;
                }
                if (refill || anyEffective) SetContainerI(p, m_b[ci]);
                b += x[p] * m_b[ci];
            }
        }
        if (refill) {
            m_containerList = m_evalList;
            m_containerGeneration = m_componentGeneration;
        }
        m_evalValid = true;
        m_evalT = T;
        m_evalB = b;
    }
    SetValue(b);
    SetVariable(info);
    return b;
}

// ---------------------------------------------------------------------------

CubicQuantity::CubicQuantity(RegProp* reg, int root)
    : Property(reg), m_form(FamilyOf(reg).u, FamilyOf(reg).w), m_root(root) {}

CubicZfac::CubicZfac(RegProp* reg) : CubicQuantity(reg, StableRoot) {
    SetReady(false);
}

CubicZfac::~CubicZfac() = default;

void CubicZfac::FinalizeProperty() {
    if (IsReady()) return;
    m_solver = std::make_unique<CubicEOSSolver>(m_form.U(), m_form.W());
    AllocateVector(2);
    SetReady(true);
}

double* CubicZfac::VectorCalc(PropertyInfo* info) {
    if (!m_solver) return nullptr;
    ScopedRequest scope(info);
    const double a = CalcOf(GetDependency(0), info);
    const double b = CalcOf(GetDependency(1), info);
    if (AnyEmpty({a, b})) return nullptr;
    m_solver->Solve(info->GetTemperature(), info->GetPressure(), GetVector(), a, b, 0.0);
    SetVariable(info);
    return GetVector();
}

double CubicZview::Calc(PropertyInfo* info) {
    const double Z = Element(VectorOf(GetDependency(0), info), m_root);
    SetVariable(info);
    return Z;
}

CubicStableZfac::CubicStableZfac(RegProp* reg) : CubicQuantity(reg, StableRoot) {
    SetReady(false);
}

CubicStableZfac::~CubicStableZfac() = default;

void CubicStableZfac::FinalizeProperty() {
    if (IsReady()) return;
    m_solver = std::make_unique<CubicEOSSolver>(m_form.U(), m_form.W());
    SetReady(true);
}

double CubicStableZfac::Calc(PropertyInfo* info) {
    if (!m_solver) return kEmptyValue;
    const double a = CalcOf(GetDependency(0), info);
    const double b = CalcOf(GetDependency(1), info);
    if (AnyEmpty({a, b})) return kEmptyValue;
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    double z[2];
    m_solver->Solve(T, P, z, a, b, 0.0);
    const double B = b * P / (kGasConstant * T);
    // Ties and a single real root give the liquid root (then equal to the vapour one).
    const bool vapour = m_form.GibbsDifference(T, z[0], z[1], B, a, b) < 0.0;
    SetPhaseType(vapour ? FenwixEnums::Vapour : FenwixEnums::Liquid1);
    SetVariable(info);
    return vapour ? z[0] : z[1];
}

double CubicVolume::Calc(PropertyInfo* info) {
    Property* zq = GetDependency(0);
    const double Z = CalcOf(zq, info);
    if (IsEmptyValue(Z)) return kEmptyValue;
    if (zq) SetPhaseType(zq->IThinkIamOfPhaseType());  // the root a stable Z chose
    const double V = Z * kGasConstant * info->GetTemperature() / info->GetPressure();
    SetVariable(info);
    return m_density ? 1.0 / V : V;
}

CubicPressureDerivative::CubicPressureDerivative(RegProp* reg, Kind kind)
    : CubicQuantity(reg, StableRoot), m_kind(kind) {
    SetReady(false);
}

void CubicPressureDerivative::FinalizeProperty() {
    if (IsReady()) return;
    AllocateVector(2);
    SetReady(true);
}

double* CubicPressureDerivative::VectorCalc(PropertyInfo* info) {
    if (!GetVector()) return nullptr;
    const double* Z = VectorOf(GetDependency(0), info);
    const double b = CalcOf(GetDependency(1), info);
    Property* amix = GetDependency(2);
    if (!Z || !amix || IsEmptyValue(b)) return nullptr;
    const double z[2] = {Z[0], Z[1]};  // the Z vector may be recomputed by the a derivatives
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    double* out = GetVector();
    double a = 0.0, da = 0.0, d2a = 0.0;
    switch (m_kind) {
        case DpDT:
            da = amix->FirstTDerivative(info, nullptr);
            break;
        case D2pDT2Integral:
            d2a = amix->SecondTDerivative(info);
            break;
        case DpDV:
            a = amix->Calc(info);
            break;
    }
    const double B = b * P / (kGasConstant * T);
    for (int k = 0; k < 2; ++k) {
        const double V = z[k] * kGasConstant * T / P;
        switch (m_kind) {
            case DpDT:
                out[k] = m_form.DpDT(V, b, da);
                break;
            case D2pDT2Integral:
                out[k] = m_form.CvIntegral(z[k], B, d2a, b);
                break;
            case DpDV:
                out[k] = m_form.DpDV(T, V, a, b);
                break;
        }
    }
    SetVariable(info);
    return out;
}

CubicComponentVector::CubicComponentVector(RegProp* reg, int pairDependency)
    : CubicQuantity(reg, StableRoot), m_pairDependency(pairDependency) {
    SetReady(false);
}

void CubicComponentVector::FinalizeProperty() {
    if (IsReady()) return;
    m_size = plat::CaseComponentCount(GetComponentManager());
    AllocateVector(m_size > 0 ? m_size : 1);
    SetReady(true);
}

void CubicComponentVector::ReinitializeProperty() {
    SetReady(false);
    FinalizeProperty();
}

int CubicComponentVector::NumberOfAijforEstimator() {
    Property* d = GetDependency(m_pairDependency);
    return d ? d->NumberOfAijforEstimator() : Property::NumberOfAijforEstimator();
}

double CubicComponentVector::GetAijEstimate(int i) {
    Property* d = GetDependency(m_pairDependency);
    return d ? d->GetAijEstimate(i) : Property::GetAijEstimate(i);
}

double CubicComponentVector::GetOptimizerStep() {
    Property* d = GetDependency(m_pairDependency);
    return d ? d->GetOptimizerStep() : Property::GetOptimizerStep();
}

double** CubicComponentVector::GetBinaryAijArray(int i, int j) {
    Property* d = GetDependency(m_pairDependency);
    return d ? d->GetBinaryAijArray(i, j) : Property::GetBinaryAijArray(i, j);
}

inline __attribute__((always_inline)) double* CubicLnPhi::Evaluate(PropertyInfo* info, double* abz) {
    ScopedRequest scope(info);
    const int n = info->GetNC();
    const double* x = info->GetComposition();
    Property* zq = GetDependency(0);
    Property* amixDep = GetDependency(1);
    if (amixDep != m_amixDep) {
        m_amixDep = amixDep;
        m_amix = dynamic_cast<CubicAmix*>(amixDep);
    }
    CubicAmix* amix = m_amix;
    Property* bmix = GetDependency(2);
    if (n < 0 || n > m_size || !x || !amix || !bmix) return nullptr;
    const double a = amix->Calc(info);
    const double b = bmix->Calc(info);
    if (AnyEmpty({a, b})) return nullptr;
    double Z;
    {
        ScopedKnownMix known(info, amix, a, bmix, b);
        Z = CalcOf(zq, info);
    }
    if (AnyEmpty({Z}) || n > bmix->GetContainerSize()) return nullptr;
    // dA_i = 2 S_i/a formed in the loop below where the family's rule is the
    // quadratic one, else from the family.
    const double* S = amix->QuadraticSums(n);
    if (!S) {
        m_dA.resize(static_cast<size_t>(n));
        if (!amix->CompositionDerivatives(info, n, a, m_dA.data())) return nullptr;
    }

    const double RT = kGasConstant * info->GetTemperature();
    const double B = b * info->GetPressure() / RT;
    const double AoverB = a / (b * RT);
    // The two logarithms are the same for every component.
    const double lnZB = std::log(Z - B);
    const double L = m_form.LogTerm(Z, B);
    const double* bi = bmix->GetContainer();  // b_i by request position, n of them at least
    double* out = GetVector();
    auto component = [&](int i, double dA) {
        const double beta = bi[i] / b;
        out[i] = beta * (Z - 1.0) - lnZB - AoverB * (dA - beta) * L;
    };
    if (S) {
        for (int i = 0; i < n; ++i) component(i, 2.0 * S[i] / a);
    } else {
        for (int i = 0; i < n; ++i) component(i, m_dA[static_cast<size_t>(i)]);
    }
    if (abz) {
        abz[0] = a;
        abz[1] = b;
        abz[2] = Z;
    }
    SetPhaseType(zq->IThinkIamOfPhaseType());
    SetVariable(info);
    return out;
}

double* CubicLnPhi::VectorCalc(PropertyInfo* info) {
    return Evaluate(info, nullptr);
}

namespace {

// G_ij = d ln phi_i / d x_j of the row form (see Derivatives), row by row
// from the column terms. Each element takes the same operations in the same
// order however many lanes the loop runs in (no fused multiply-add).
__attribute__((target_clones("avx2", "default"))) void LnPhiCompositionRows(
    size_t m, const double* __restrict A, const double* __restrict colBeta, const double* __restrict colA,
    const double* __restrict colZ, const double* __restrict colL, const double* __restrict colE,
    const double* __restrict colLog, double a, double Z, double AoverB, double L, double* __restrict G) {
    for (size_t i = 0; i < m; ++i) {
        const double betaI = colBeta[i], aI = colA[i];
        const double c = aI - betaI;
        const double* __restrict Ai = A + i * m;
        double* __restrict Gi = G + i * m;
        for (size_t j = 0; j < m; ++j) {
            const double dc = 2.0 * Ai[j] / a - aI * colA[j] + betaI * colBeta[j];
            Gi[j] = -betaI * colBeta[j] * (Z - 1.0) + betaI * colZ[j] - colLog[j] -
                    (colE[j] * c + AoverB * dc) * L - AoverB * c * colL[j];
        }
    }
}

// dN_ij = G_ij - sum_k x_k G_ik (the sum in the order of k), a column of the
// identity for an absent j.
__attribute__((target_clones("avx2", "default"))) void MoleNumberRows(size_t m, const double* __restrict G,
                                                                      const double* __restrict x, bool allPresent,
                                                                      double** dN) {
    for (size_t i = 0; i < m; ++i) {
        const double* __restrict Gi = G + i * m;
        double* __restrict dNi = dN[i];
        double along = 0.0;
        for (size_t k = 0; k < m; ++k) along += x[k] * Gi[k];
        if (allPresent) {
            for (size_t j = 0; j < m; ++j) dNi[j] = Gi[j] - along;
        } else {
            for (size_t j = 0; j < m; ++j) dNi[j] = x[j] > plat::kTraceFraction ? Gi[j] - along : (i == j ? 1.0 : 0.0);
        }
    }
}

}  // namespace

bool CubicLnPhi::Derivatives(PropertyInfo* info, double* lnphi, double* dP, double** dN) {
    const int n = info->GetNC();
    const double* x = info->GetComposition();
    double abz[3];
    const double* out = Evaluate(info, abz);
    if (!out || !m_amix || n <= 0) return false;
    const size_t m = static_cast<size_t>(n);
    m_pairs.resize(2 * m * m + 2 * m);
    double* A = m_pairs.data();
    double* G = A + m * m;
    double* betas = G + m * m;  // then b_i/b
    double* twoS = betas + m;   // and 2 S_i/a
    if (!m_amix->PairTerms(n, A)) return false;
    const double* S = m_amix->QuadraticSums(n);
    Property* bmix = GetDependency(2);
    // a, b and Z of the state as the evaluation just found them.
    const double a = abz[0], b = abz[1], Z = abz[2];
    const double* bi = bmix->GetContainer();
    if (!S || !bi || AnyEmpty({a, b, Z}) || !(a > 0.0) || !(b > 0.0)) return false;

    // With Am = a P/(R T)^2 and Bm = b P/(R T), Z is a root of
    //   F = Z^3 - (1 + Bm - u Bm) Z^2 + (Am + w Bm^2 - u Bm - u Bm^2) Z
    //       - (Am Bm + w Bm^2 + w Bm^3),
    // and L = ln((Z + d1 Bm)/(Z + d2 Bm))/(d1 - d2) has dL/dZ = -Bm/Q and
    // dL/dBm = Z/Q with Q = Z^2 + u Bm Z + w Bm^2.
    const double T = info->GetTemperature(), P = info->GetPressure();
    const double RT = kGasConstant * T;
    const double Bm = b * P / RT, Am = a * P / (RT * RT);
    const double u = m_form.U(), w = m_form.W();
    const double FZ = 3.0 * Z * Z - 2.0 * (1.0 + Bm - u * Bm) * Z + (Am + w * Bm * Bm - u * Bm - u * Bm * Bm);
    const double FA = Z - Bm;
    const double FB = -(1.0 - u) * Z * Z + (2.0 * w * Bm - u - 2.0 * u * Bm) * Z - (Am + 2.0 * w * Bm + 3.0 * w * Bm * Bm);
    const double Q = Z * Z + u * Bm * Z + w * Bm * Bm;
    if (!(FZ != 0.0) || !(Q != 0.0) || !(Z > Bm)) return false;
    const double ZA = -FA / FZ, ZB = -FB / FZ, LZ = -Bm / Q, LB = Z / Q;
    const double L = m_form.LogTerm(Z, Bm);
    const double AoverB = a / (b * RT);

    // ln phi_i = beta_i (Z - 1) - ln(Z - Bm) - E c_i L with beta_i = b_i/b and
    // c_i = 2 S_i/a - beta_i, differentiated by x_j as free amounts (a the
    // quadratic form, b linear); by the mole numbers at one mole in all,
    // d ln phi_i/d n_j = G_ij - sum_k x_k G_ik.
    // (beta_i and 2 S_i/a formed once, the same quotients for every pair.)
    bool allPresent = true;
    for (size_t i = 0; i < m; ++i) {
        betas[i] = bi[i] / b;
        twoS[i] = 2.0 * S[i] / a;
        allPresent = allPresent && x[i] > plat::kTraceFraction;
    }
    // With four components and more, row by row (each row in one plain loop
    // over j, of the column terms formed first); with fewer, column by
    // column (the row form costs a binary's envelope 0.8 % more). The same
    // terms in the same order.
    if (m >= 4) {
        m_columns.resize(4 * m);
        double* __restrict colZ = m_columns.data();
        double* __restrict colL = colZ + m;
        double* __restrict colE = colL + m;
        double* __restrict colLog = colE + m;
        const double* __restrict colBeta = betas;
        const double* __restrict colA = twoS;
        for (size_t j = 0; j < m; ++j) {
            const double betaJ = colBeta[j], aJ = colA[j];
            const double dA = Am * aJ, dB = Bm * betaJ;
            const double dZ = ZA * dA + ZB * dB;
            colZ[j] = dZ;
            colL[j] = LZ * dZ + LB * dB;
            colE[j] = AoverB * (aJ - betaJ);
            colLog[j] = (dZ - dB) / (Z - Bm);
        }
        LnPhiCompositionRows(m, A, colBeta, colA, colZ, colL, colE, colLog, a, Z, AoverB, L, G);
    }
    for (size_t j = 0; m < 4 && j < m; ++j) {
        const double betaJ = betas[j], aJ = twoS[j];
        const double dA = Am * aJ, dB = Bm * betaJ;
        const double dZ = ZA * dA + ZB * dB;
        const double dL = LZ * dZ + LB * dB;
        const double dE = AoverB * (aJ - betaJ);
        const double dLog = (dZ - dB) / (Z - Bm);
        for (size_t i = 0; i < m; ++i) {
            const double betaI = betas[i], aI = twoS[i];
            const double c = aI - betaI;
            const double dc = 2.0 * A[i * m + j] / a - aI * aJ + betaI * betaJ;
            G[i * m + j] = -betaI * betaJ * (Z - 1.0) + betaI * dZ - dLog - (dE * c + AoverB * dc) * L - AoverB * c * dL;
        }
    }
    MoleNumberRows(m, G, x, allPresent, dN);
    // By P at fixed T and x: Am and Bm grow as P, A/B and c_i stay.
    const double dZP = (ZA * Am + ZB * Bm) / P;
    const double dLP = LZ * dZP + LB * Bm / P;
    const double dLogP = (dZP - Bm / P) / (Z - Bm);
    for (size_t i = 0; i < m; ++i) {
        const double betaI = betas[i];
        dP[i] = betaI * dZP - dLogP - AoverB * (twoS[i] - betaI) * dLP;
        lnphi[i] = out[i];
    }
    return true;
}

CubicLnPhiPair::CubicLnPhiPair() = default;
CubicLnPhiPair::~CubicLnPhiPair() = default;

bool CubicLnPhiPair::Bind(Property* vapour, Property* liquid, PropertyInfo* info) {
    m_n = 0;
    auto* v = dynamic_cast<CubicLnPhi*>(vapour);
    auto* l = dynamic_cast<CubicLnPhi*>(liquid);
    if (!v || !l || !info) return false;
    auto* zv = dynamic_cast<CubicZview*>(v->GetDependency(0));
    auto* zl = dynamic_cast<CubicZview*>(l->GetDependency(0));
    auto* amix = dynamic_cast<CubicAmix*>(v->GetDependency(1));
    Property* bmix = v->GetDependency(2);
    if (!zv || !zl || zv->GetRoot() != CubicQuantity::VapourRoot || zl->GetRoot() != CubicQuantity::LiquidRoot ||
        zv->GetDependency(0) != zl->GetDependency(0) || !dynamic_cast<CubicZfac*>(zv->GetDependency(0)) || !amix ||
        !bmix || l->GetDependency(1) != amix || l->GetDependency(2) != bmix || zv->GetDependency(0)->GetDependency(0) != amix ||
        zv->GetDependency(0)->GetDependency(1) != bmix || v->Form().U() != l->Form().U() ||
        v->Form().W() != l->Form().W())
        return false;
    const int n = info->GetNC();
    if (n <= 0) return false;
    const size_t m = static_cast<size_t>(n);
    m_A.resize(m * m);
    m_S.resize(m);
    const double a = amix->Calc(info), b = bmix->Calc(info);
    const double* bi = bmix->GetContainer();
    if (AnyEmpty({a, b}) || !bi || bmix->GetContainerSize() < n || !amix->PairTerms(n, m_A.data())) return false;
    m_D.resize(m);
    for (size_t p = 0; p < m; ++p) {
        m_D[p] = m_A[p * m + p];
        m_A[p * m + p] = 0.0;
    }
    m_b.assign(bi, bi + n);
    m_form = v->Form();
    if (!m_solver || m_solver->GetU() != m_form.U() || m_solver->GetW() != m_form.W())
        m_solver = std::make_unique<CubicEOSSolver>(m_form.U(), m_form.W());
    m_T = info->GetTemperature();
    m_P = info->GetPressure();
    m_n = n;
    return true;
}

bool CubicLnPhiPair::Evaluate(const double* x, double* vapour, double* liquid) {
    const size_t n = static_cast<size_t>(m_n);
    if (n == 0) return false;
    // a and S_p summed as the quadratic rule sums them (each pair of the
    // lower triangle giving to both of its rows), b as the covolume does.
    double* __restrict S = m_S.data();
    SumPairRows(m_A.data(), m_D.data(), x, n, S);
    double a = 0.0, b = 0.0;
    const double* __restrict bs = m_b.data();
    for (size_t p = 0; p < n; ++p) {
        a += x[p] * S[p];
        b += x[p] * bs[p];
    }
    if (!(a > 0.0) || !(b > 0.0)) return false;
    double z[2];
    // Every composition of a stability test is a new one at the bound state:
    // the solver's cache of recent states would never be hit.
    m_solver->SolveUncached(m_T, m_P, z, a, b, 0.0);
    const double RT = kGasConstant * m_T;
    const double B = b * m_P / RT;
    const double AoverB = a / (b * RT);
    // One real root: the liquid's terms are the vapour's.
    const bool one = z[1] == z[0];
    const double lnZBv = std::log(z[0] - B), Lv = m_form.LogTerm(z[0], B);
    const double lnZBl = one ? lnZBv : std::log(z[1] - B), Ll = one ? Lv : m_form.LogTerm(z[1], B);
    const double zv = z[0] - 1.0, zl = z[1] - 1.0;
    // beta_i and A/B (dA_i - beta_i) are the same on both roots: both are
    // written in one pass.
    double* __restrict v = vapour;
    double* __restrict l = liquid;
    for (size_t i = 0; i < n; ++i) {
        const double bi = bs[i] / b;
        const double ci = AoverB * (2.0 * S[i] / a - bi);
        v[i] = bi * zv - lnZBv - ci * Lv;
        l[i] = bi * zl - lnZBl - ci * Ll;
    }
    return true;
}

double* CubicFugacity::VectorCalc(PropertyInfo* info) {
    const int n = info->GetNC();
    if (n < 0 || n > m_size || !info->GetComposition()) return nullptr;
    const double* lnPhi = VectorOf(GetDependency(0), info);
    if (!lnPhi) return nullptr;
    const double* x = info->GetComposition();
    const double lnP = std::log(info->GetPressure());
    double* out = GetVector();
    for (int i = 0; i < n; ++i)
        out[i] = std::log(std::max(x[i], std::numeric_limits<double>::denorm_min())) + lnPhi[i] + lnP;
    SetPhaseType(GetDependency(0)->IThinkIamOfPhaseType());
    SetVariable(info);
    return out;
}

void CubicGamma::FinalizeProperty() {
    if (IsReady()) return;
    CubicComponentVector::FinalizeProperty();
    m_savedX.assign(static_cast<size_t>(std::max(m_size, 0)), 0.0);
    m_savedLnPhi.assign(static_cast<size_t>(std::max(m_size, 0)), 0.0);
}

double* CubicGamma::VectorCalc(PropertyInfo* info) {
    const int n = info->GetNC();
    double* x = info->GetComposition();
    Property* lnPhiQ = GetDependency(0);
    if (n < 0 || n > m_size || !x || !lnPhiQ) return nullptr;
    const double* mix = lnPhiQ->VectorCalc(info);
    if (!mix) return nullptr;
    std::copy(x, x + n, m_savedX.begin());
    std::copy(mix, mix + n, m_savedLnPhi.begin());
    double* out = GetVector();
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
        for (int j = 0; j < n; ++j) x[j] = i == j ? 1.0 : 0.0;
        const double* pure = lnPhiQ->VectorCalc(info);
        if (pure)
            out[i] = m_savedLnPhi[static_cast<size_t>(i)] - pure[i];
        else
            ok = false;
    }
    std::copy(m_savedX.begin(), m_savedX.begin() + n, x);
    if (!ok) return nullptr;
    SetVariable(info);
    return out;
}

double CubicEnergy::CalcHelmholtz(PropertyInfo* info) {
    // Dependencies: Z, amix, bmix, ideal-gas Helmholtz.
    const double Z = CalcOf(GetDependency(0), info);
    const double a = CalcOf(GetDependency(1), info);
    const double b = CalcOf(GetDependency(2), info);
    const double Aig = CalcOf(GetDependency(3), info);
    if (AnyEmpty({Z, a, b, Aig})) return kEmptyValue;
    const double T = info->GetTemperature();
    const double B = b * info->GetPressure() / (kGasConstant * T);
    return Aig + m_form.HelmholtzDeparture(T, Z, B, a, b);
}

double CubicEnergy::CalcEntropy(PropertyInfo* info) {
    // Dependencies: Z, amix, bmix, ideal-gas entropy and, for the vapour and
    // liquid roots, the molar volume (the same departure written in V).
    const double Z = CalcOf(GetDependency(0), info);
    Property* amix = GetDependency(1);
    const double b = CalcOf(GetDependency(2), info);
    const double Sig = CalcOf(GetDependency(3), info);
    if (!amix || AnyEmpty({Z, b, Sig})) return kEmptyValue;
    const double da = amix->FirstTDerivative(info, nullptr);
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    if (NumberOfDependencies() > 4) {
        const double Vm = CalcOf(GetDependency(4), info);
        if (IsEmptyValue(Vm)) return kEmptyValue;
        return Sig + kGasConstant * std::log((Vm - b) * P / (kGasConstant * T)) +
               (da / b) * m_form.LogTermV(Vm, b);
    }
    return Sig + m_form.EntropyDeparture(Z, b * P / (kGasConstant * T), da, b);
}

bool CubicEnergy::DirectEnthalpy(PropertyInfo* info, double& result) {
    // Dependencies: Z, the Helmholtz energy of the same root (whose
    // dependencies 1 and 2 are the amix and the bmix), ..., H_ig (5).
    Property* helmholtz = GetDependency(1);
    if (helmholtz != m_helmholtzDep) {
        m_helmholtzDep = helmholtz;
        auto* energy = dynamic_cast<CubicEnergy*>(helmholtz);
        const bool usable = energy && energy->m_kind == Helmholtz && NumberOfDependencies() == 6;
        m_amix = usable ? dynamic_cast<CubicAmix*>(helmholtz->GetDependency(1)) : nullptr;
        m_bmix = usable ? helmholtz->GetDependency(2) : nullptr;
    }
    if (!m_amix || !m_bmix) return false;
    // H - H_ig = R T (Z - 1) + (T da/dT - a)/b L.
    const double Z = CalcOf(GetDependency(0), info);
    double a = kEmptyValue;
    const double da = m_amix->FirstTDerivative(info, &a);
    const double b = m_bmix->Calc(info);
    const double Hig = CalcOf(GetDependency(5), info);
    result = kEmptyValue;
    if (AnyEmpty({Z, a, b, Hig})) return true;
    const double T = info->GetTemperature();
    const double RT = kGasConstant * T;
    const double B = b * info->GetPressure() / RT;
    result = Hig + RT * (Z - 1.0) + (T * da - a) / b * m_form.LogTerm(Z, B);
    return true;
}

double CubicEnergy::Calc(PropertyInfo* info) {
    const double T = info->GetTemperature();
    const double RT = kGasConstant * T;
    auto dep = [&](int i) { return CalcOf(GetDependency(i), info); };
    double result = kEmptyValue;
    if (m_kind == Helmholtz) {
        result = CalcHelmholtz(info);
    } else if (m_kind == Entropy) {
        result = CalcEntropy(info);
    } else if (m_root == StableRoot) {
        // From the stable Helmholtz energy, entropy and Z:
        // H = A + T S + R T Z, G = A + R T Z, U = A + T S.
        if (m_kind == Enthalpy) {
            const double Z = dep(0), A = dep(1), S = dep(2);
            if (!AnyEmpty({Z, A, S})) result = A + T * S + RT * Z;
        } else if (m_kind == Gibbs) {
            const double A = dep(0), Z = dep(1);
            if (!AnyEmpty({A, Z})) result = A + RT * Z;
        } else {
            const double A = dep(0), S = dep(1);
            if (!AnyEmpty({A, S})) result = A + T * S;
        }
    } else if (m_kind == Enthalpy && DirectEnthalpy(info, result)) {
        // From Z, a, da/dT and b directly.
    } else if (m_kind == Enthalpy) {
        // Z, A, S, A_ig, S_ig, H_ig.
        const double Z = dep(0), A = dep(1), S = dep(2), Aig = dep(3), Sig = dep(4), Hig = dep(5);
        if (!AnyEmpty({Z, A, S, Aig, Sig, Hig})) result = Hig + (A - Aig) + T * (S - Sig) + RT * (Z - 1.0);
    } else if (m_kind == Gibbs) {
        // A, Z, A_ig, G_ig.
        const double A = dep(0), Z = dep(1), Aig = dep(2), Gig = dep(3);
        if (!AnyEmpty({A, Z, Aig, Gig})) result = Gig + (A - Aig) + RT * (Z - 1.0);
    } else {
        // A, S, A_ig, S_ig, U_ig.
        const double A = dep(0), S = dep(1), Aig = dep(2), Sig = dep(3), Uig = dep(4);
        if (!AnyEmpty({A, S, Aig, Sig, Uig})) result = Uig + (A - Aig) + T * (S - Sig);
    }
    // A stable-root energy tells the root it stands for, as its stable Z
    // (or the stable Helmholtz energy that copied it) does.
    if (m_root == StableRoot && GetDependency(0)) SetPhaseType(GetDependency(0)->IThinkIamOfPhaseType());
    SetVariable(info);
    return result;
}

CubicHeatCapacity::CubicHeatCapacity(RegProp* reg, bool cp, int root) : CubicQuantity(reg, root), m_cp(cp) {
    if (root == StableRoot) SetReady(false);
}

CubicHeatCapacity::~CubicHeatCapacity() = default;

void CubicHeatCapacity::FinalizeProperty() {
    if (IsReady()) return;
    m_solver = std::make_unique<CubicEOSSolver>(m_form.U(), m_form.W());
    SetReady(true);
}

double CubicHeatCapacity::Calc(PropertyInfo* info) {
    // Cp: d2pdt2, dpdt, dpdv, ideal-gas Cp [, amix, bmix]; Cv: d2pdt2, ideal-gas Cv [, amix, bmix].
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    int element = m_root == LiquidRoot ? 1 : 0;
    if (m_root == StableRoot) {
        const int first = m_cp ? 4 : 2;
        const double a = CalcOf(GetDependency(first), info);
        const double b = CalcOf(GetDependency(first + 1), info);
        if (!m_solver || AnyEmpty({a, b})) return kEmptyValue;
        double z[2];
        m_solver->Solve(T, P, z, a, b, 0.0);
        const double B = b * P / (kGasConstant * T);
        element = m_form.GibbsDifference(T, z[0], z[1], B, a, b) < 0.0 ? 0 : 1;
        SetPhaseType(element == 0 ? FenwixEnums::Vapour : FenwixEnums::Liquid1);
    }
    const double* I = VectorOf(GetDependency(0), info);
    if (!I) return kEmptyValue;
    const double Ik = I[element];
    double result = kEmptyValue;
    if (m_cp) {
        const double* dT = VectorOf(GetDependency(1), info);
        const double* dV = VectorOf(GetDependency(2), info);
        const double CpIg = CalcOf(GetDependency(3), info);
        if (dT && dV && !IsEmptyValue(CpIg)) {
            const double DT = dT[element], DV = dV[element];
            result = CpIg - kGasConstant + T * Ik - T * DT * DT / DV;
        }
    } else {
        const double CvIg = CalcOf(GetDependency(1), info);
        if (!IsEmptyValue(CvIg)) result = CvIg + T * Ik;
    }
    SetVariable(info);
    return result;
}

double CubicSpeedOfSound::Calc(PropertyInfo* info) {
    // Volume, dpdv, dpdt, MolWeight, Cv of the same root.
    const double T = info->GetTemperature();
    const double Vm = CalcOf(GetDependency(0), info);
    const double* dV = VectorOf(GetDependency(1), info);
    const double DV = Element(dV, m_root);
    const double* dT = VectorOf(GetDependency(2), info);
    const double DT = Element(dT, m_root);
    const double M = CalcOf(GetDependency(3), info);
    const double Cv = CalcOf(GetDependency(4), info);
    SetVariable(info);
    if (AnyEmpty({Vm, DV, DT, M, Cv}) || M <= 0.0) return kEmptyValue;
    const double v = Vm / M;              // m3/kg
    const double dPdv = 1000.0 * M * DV;  // Pa kg/m3
    const double dPdT = 1000.0 * DT;      // Pa/K
    const double cv = 1000.0 * Cv / M;    // J/(kg K)
    const double c2 = -v * v * (dPdv - T * dPdT * dPdT / cv);
    return c2 > 0.0 ? std::sqrt(c2) : kEmptyValue;
}

double CubicJouleThomson::Calc(PropertyInfo* info) {
    Property* H = GetDependency(0);
    if (!H) return kEmptyValue;
    const double dHdP = H->FirstPDerivative(info);
    const double dHdT = H->FirstTDerivative(info, nullptr);
    SetVariable(info);
    if (IsEmptyValue(H->GetValue()) || dHdT == 0.0) return kEmptyValue;
    return -dHdP / dHdT;
}

double CubicExcess::Calc(PropertyInfo* info) {
    // Dependencies: the vapour and the liquid quantity, or only the one of the root.
    Property* M = GetDependency(m_root == LiquidRoot && NumberOfDependencies() > 1 ? 1 : 0);
    double* x = info->GetComposition();
    const int n = info->GetNC();
    if (!M || !x || n < 0) return kEmptyValue;
    const double mix = M->Calc(info);
    if (IsEmptyValue(mix)) return kEmptyValue;
    std::vector<double>& saved = ValueWork();
    saved.assign(x, x + n);
    double result = mix;
    for (int i = 0; i < n && !IsEmptyValue(result); ++i) {
        for (int j = 0; j < n; ++j) x[j] = i == j ? 1.0 : 0.0;
        const double pure = M->Calc(info);
        result = IsEmptyValue(pure) ? kEmptyValue : result - saved[static_cast<size_t>(i)] * pure;
    }
    std::copy(saved.begin(), saved.end(), x);
    if (m_gibbs && !IsEmptyValue(result)) {
        // The ideal-gas Gibbs energy of the mixture carries R T sum x ln x,
        // which is mixing, not excess.
        double mixing = 0.0;
        for (double xi : saved)
            if (xi >= plat::kTraceFraction) mixing += xi * std::log(xi);
        result -= kGasConstant * info->GetTemperature() * mixing;
    }
    SetVariable(info);
    return result;
}
