/*
 * Sets up a small cubic equation-of-state case for tests and checks computed properties against
 * thermodynamic identities. A case builds its components from table data, puts itself in place as
 * the platform's component source and parameter-set lookup, and takes both away again when
 * destroyed. Property classes must be built before they are calculated, and the temperature,
 * pressure and composition set before each calculation, because all calculations read one shared
 * state. The free functions at the end drive a case through that state, moving it as they go, so a
 * caller must set it again afterwards.
 */
#include "CubicCase.h"

#include <algorithm>
#include <cmath>

#include "components/IndexedComponentInfo.h"
#include "nexum/Text.h"

namespace cubictest {

namespace {
// The lookup hook is a plain function with no object argument, so it reaches the live case through
// this pointer. There is one pointer, so cases must not overlap in lifetime.
CubicCase* g_current = nullptr;
}

// Each suffix follows a family name and an underscore to give a class name. The array length is
// fixed by kCubicClassCount: with fewer strings than that, the last entries would be null.
const char* const kSuffixes[kCubicClassCount] = {"amix",
                                                 "bmix",
                                                 "Zfac",
                                                 "Zvfac",
                                                 "Zlfac",
                                                 "VapVol",
                                                 "LiqVol",
                                                 "LnVapFugCoeff",
                                                 "LnLiqFugCoeff",
                                                 "VapHelmholtz",
                                                 "LiqHelmholtz",
                                                 "VapEntropy",
                                                 "LiqEntropy",
                                                 "VapEnthalpy",
                                                 "LiqEnthalpy",
                                                 "VapGibbs",
                                                 "LiqGibbs",
                                                 "VapInternal",
                                                 "LiqInternal",
                                                 "VapCp",
                                                 "LiqCp",
                                                 "VapCv",
                                                 "LiqCv",
                                                 "d2pdt2",
                                                 "dpdt",
                                                 "dpdv",
                                                 "VapFugacity",
                                                 "LiqFugacity",
                                                 "StableZfac",
                                                 "StableVol",
                                                 "LnStableFugCoeff",
                                                 "StableHelmholtz",
                                                 "StableEntropy",
                                                 "StableEnthalpy",
                                                 "StableGibbs",
                                                 "StableInternal",
                                                 "StableCp",
                                                 "StableCv",
                                                 "StableFugacity",
                                                 "VapDen",
                                                 "LiqDen",
                                                 "StableDen",
                                                 "LiqSpeedOfSound",
                                                 "VapSpeedOfSound",
                                                 "LiqJouleThomson",
                                                 "VapJouleThomson",
                                                 "VapGe",
                                                 "LiqGe",
                                                 "VapHe",
                                                 "LiqHe",
                                                 "VapGamma",
                                                 "LiqGamma"};

// The reference list ends at a null pointer. An unregistered class gives an empty vector, the same
// as a class without references.
std::vector<std::string> References(const char* cls) {
    std::vector<std::string> out;
    if (RegProp* r = FindRegProp(cls))
        for (const char* const* p = r->GetReferences(); *p; ++p) out.push_back(*p);
    return out;
}

std::unique_ptr<ComponentInfo> MakeComponent(const CompData& d) {
    using namespace FenwixEnums;
    auto c = std::make_unique<ComponentInfo>(nullptr, Text("test"));
    c->DoIgnoreMe(1);
    c->IdPut(d.id);
    c->FamilyPut(static_cast<ChemicalFamily>(d.family));
    const auto status = static_cast<PropertyStatus>(2);
    c->BasicPut(MolecularWeight, d.MW, status);
    c->BasicPut(NormalBoilingPoint, d.Tb, status);
    c->BasicPut(StdLiquidDensity, d.liqden, status);
    c->BasicPut(CriticalTemperature, d.Tc, status);
    c->BasicPut(CriticalPressure, d.Pc, status);
    c->BasicPut(CriticalVolume, d.Vc, status);
    c->BasicPut(AcentricFactor, d.w, status);
    c->BasicPut(COSTALDAcentricFactor, d.wsrk, status);
    // Ideal-gas enthalpy H = a1 T + ... + a5 T^5 (kJ/kmol) from the Cp
    // polynomial (J/(kmol K)); the entropy constant makes S(298.15 K,
    // 101.325 kPa) the table's absolute entropy.
    const double a[6] = {
        0.0, d.cp[0] / 1000.0, d.cp[1] / 2000.0, d.cp[2] / 3000.0, d.cp[3] / 4000.0, d.cp[4] / 5000.0};
    EquationProperty* eq = c->GetEqObject(IdealGasEnthalpy);
    // Integrating cp[k] T^k gives cp[k] T^(k+1) / (k+1), and J to kJ divides by a further 1000:
    // the T^2 term is therefore cp[1] / 2000. The constant term is zero, so H is zero at T = 0.
    for (int k = 0; k < 6; ++k) eq->PutCoefficient(k, a[k]);
    const double T = 298.15;
    // The integral of Cp / T with Cp = dH/dT: term k becomes k / (k - 1) a[k] T^(k-1), hence the
    // factors 2, 1.5, 1.3333 and 1.25. For k = 1 it is the logarithm instead.
    const double sT = a[1] * std::log(T) + 2 * a[2] * T + 1.5 * a[3] * T * T +
                      1.33333333333 * a[4] * T * T * T + 1.25 * a[5] * T * T * T * T;
    c->BasicPut(EntropyGConstant, d.S298 - sT, status);
    c->DoIgnoreMe(0);
    return c;
}

// The previous source and lookup are kept for the destructor to put back. The list holds raw
// pointers to the components; m_components owns them on the heap, so they stay valid as it grows.
CubicCase::CubicCase(const std::vector<CompData>& components, bool withSet) {
    m_oldSource = plat::SetIPComponentSource(this);
    g_current = this;
    m_oldLookup = plat::SetIPSetLookup(&CubicCase::Lookup);
    for (const CompData& d : components) {
        m_components.push_back(MakeComponent(d));
        m_list.AddComponent(m_components.back().get());
    }
    if (withSet) AddSet("kd");
    m_info = std::make_unique<PropertyInfo>(&m_list);
}

CubicCase::~CubicCase() {
    plat::SetIPSetLookup(m_oldLookup);
    plat::SetIPComponentSource(m_oldSource);
    g_current = nullptr;
}

// An index without a component answers -32767 in place of an id.
long CubicCase::IdAt(ComponentManager*, int i) {
    ComponentInfo* c = At(nullptr, i);
    return c ? c->IdGet() : -32767;
}

ComponentInfo* CubicCase::At(ComponentManager*, int i) {
    IndexedComponentInfo* e = m_list[i];
    return e ? e->GetComponent() : nullptr;
}

// The case owns the set. The returned pointer stays good when further sets are added, since each
// set is a separate heap object.
IPInfo* CubicCase::AddSet(const char* key, const char* pattern) {
    auto set = std::make_unique<IPInfo>(Manager());
    set->Setup(Text(pattern), Text("test"), Text(key), Text(""));
    m_sets.push_back({key, std::move(set), 0});
    return m_sets.back().set.get();
}

// The first match wins, so a second set added under the same key is never found.
const CubicCase::NamedSet* CubicCase::Named(const char* key) const {
    for (const NamedSet& s : m_sets)
        if (s.key == key) return &s;
    return nullptr;
}

IPInfo* CubicCase::FindSet(const char* key) {
    const NamedSet* s = Named(key);
    return s ? s->set.get() : nullptr;
}

// Zero means either an unknown key or a set not yet asked for. Only requests through Lookup count;
// FindSet leaves the number alone.
int CubicCase::Lookups(const char* key) const {
    const NamedSet* s = Named(key);
    return s ? s->lookups : 0;
}

// A request from another manager, or with no live case, gets null and is not counted.
IPInfo* CubicCase::Lookup(ComponentManager* cm, const char* key) {
    if (!g_current || cm != g_current->Manager()) return nullptr;
    const NamedSet* s = g_current->Named(key);
    if (!s) return nullptr;
    ++s->lookups;
    return s->set.get();
}

// Classes already in the package are skipped, so tests may call this repeatedly with overlapping
// lists. A failed assertion leaves only this function; the calling test runs on.
void CubicCase::Build(std::initializer_list<const char*> classes) {
    for (const char* name : classes) {
        if (!m_package.Find(name, nullptr)) {
            ASSERT_NE(BuildProperty(&m_package, name, nullptr), nullptr) << name;
        }
    }
    ASSERT_TRUE(m_package.FinishPropertyPackage(Manager()));
}

// Amounts are scaled to mole fractions: {2, 6} becomes {0.25, 0.75}. Their sum must not be zero,
// and x needs one entry per component: a missing one would keep its earlier value.
PropertyInfo& CubicCase::State(double T, double P, const std::vector<double>& x) {
    m_info->SetTemperature(T);
    m_info->SetPressure(P);
    double sum = 0.0;
    for (double v : x) sum += v;
    double* comp = m_info->GetComposition();
    for (size_t i = 0; i < x.size(); ++i) comp[i] = x[i] / sum;
    return *m_info;
}

// Returns a copy, so callers can hold one result while they calculate the next. A null result
// gives an empty vector.
std::vector<double> CubicCase::Vector(const char* className) {
    const double* v = Get(className)->VectorCalc(m_info.get());
    if (!v) return {};
    return std::vector<double>(v, v + m_info->GetNC());
}

// Successive substitution for a pure component: P is multiplied by phiL / phiV until the two
// agree. With phiL = 0.9 and phiV = 0.6, P rises by half. P0 must be positive. Running out of
// iterations is not reported; the last P is returned.
double EqualFugacityPressure(CubicCase& c, const std::string& family, double T, double P0, int maxIterations,
                             double tol) {
    const std::string liquid = family + "_LnLiqFugCoeff", vapour = family + "_LnVapFugCoeff";
    double P = P0;
    for (int it = 0; it < maxIterations; ++it) {
        c.State(T, P, {1.0});
        const double d = c.Vector(liquid.c_str())[0] - c.Vector(vapour.c_str())[0];
        P *= std::exp(d);
        if (std::fabs(d) < tol) break;
    }
    return P;
}

// Total residual Gibbs energy over RT, from the closed form of the cubic. The state takes n as
// fractions, so the factor N restores the amount. The two deltas must differ, b must not be zero
// and Z must exceed B, or the divisions and logarithms fail.
double NGres(CubicCase& c, const std::string& family, const char* z, const std::vector<double>& n, double T,
             double P, CubicDeltas form) {
    double N = 0.0;
    for (double v : n) N += v;
    c.State(T, P, n);
    const double a = c.Calc((family + "_amix").c_str()), b = c.Calc((family + "_bmix").c_str());
    const double Z = c.Calc(z);
    const double B = b * P / (R * T);
    const double L = std::log((Z + form.d1 * B) / (Z + form.d2 * B)) / (form.d1 - form.d2);
    return N * (Z - 1.0 - std::log(Z - B) - a / (b * R * T) * L);
}

void ExpectLnPhiIsResidualGibbsDerivative(CubicCase& c, const std::string& family, const char* lnPhi,
                                          const char* z, double T, double P, const std::vector<double>& n,
                                          CubicDeltas form, double h) {
    SCOPED_TRACE(lnPhi);
    c.State(T, P, n);
    // Read before the loop, because NGres moves the shared state to the perturbed amounts.
    const std::vector<double> v = c.Vector(lnPhi);
    ASSERT_EQ(v.size(), n.size());
    for (size_t i = 0; i < n.size(); ++i) {
        // One amount changes while the others stay fixed, so the total changes too: n = {0.4, 0.6}
        // with h = 0.001 gives totals 1.001 and 0.999. Each amount should exceed h to stay
        // positive.
        std::vector<double> up = n, down = n;
        up[i] += h;
        down[i] -= h;
        const double numeric =
            (NGres(c, family, z, up, T, P, form) - NGres(c, family, z, down, T, P, form)) / (2 * h);
        EXPECT_NEAR(v[i], numeric, 1e-6) << "component " << i;
    }
}

void ExpectCaloricIdentities(CubicCase& c, const std::string& family, const std::string& phase, double T,
                             double P, const std::vector<double>& x, double tol, double cpTol, double sTol) {
    SCOPED_TRACE(family + " " + phase);
    auto name = [&](const char* q) { return family + "_" + phase + q; };
    const std::string H = name("Enthalpy"), G = name("Gibbs"), S = name("Entropy"), U = name("Internal"),
                      A = name("Helmholtz"), Cp = name("Cp"), V = name("Vol");
    c.Build({H.c_str(), G.c_str(), S.c_str(), U.c_str(), A.c_str(), Cp.c_str(), V.c_str()});
    // Sets the state afresh for every value, since the differences below evaluate at other
    // temperatures.
    auto at = [&](const std::string& cls, double t) {
        c.State(t, P, x);
        return c.Calc(cls.c_str());
    };
    const double h = at(H, T), g = at(G, T), s = at(S, T), u = at(U, T), a = at(A, T), v = at(V, T);
    const double cp = at(Cp, T);
    // Relative to the second value, but absolute where that is below 1 in size, so quantities near
    // zero do not inflate the error: 0.2 against 0.5 gives 0.3.
    auto rel = [](double p1, double p2) { return std::fabs(p1 - p2) / std::max(std::fabs(p2), 1.0); };
    EXPECT_LT(rel(h, g + T * s), tol) << "H = G + T S";
    EXPECT_LT(rel(h, u + P * v), tol) << "H = U + P V";
    EXPECT_LT(rel(a, u - T * s), tol) << "A = U - T S";
    // Central differences over 2 dT = 0.02 cancel the first-order error. They have tolerances of
    // their own because subtracting nearly equal values loses digits.
    const double dT = 0.01;
    EXPECT_LT(rel(cp, (at(H, T + dT) - at(H, T - dT)) / (2 * dT)), cpTol) << "Cp = dH/dT";
    EXPECT_LT(rel(s, -(at(G, T + dT) - at(G, T - dT)) / (2 * dT)), sTol) << "S = -dG/dT";
}

}  // namespace cubictest
