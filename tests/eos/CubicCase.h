// A small case for the cubic models: components made from the public
// component table (components.csv, ChemSep 8.32; ideal-gas Cp as the DIPPR 100
// polynomial of component_equations.csv), a component list, the "kd" set and a
// property package built by class name. The case serves the models as the
// component manager does: through the interaction-parameter component source
// and the set lookup.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "databases/IPComponentSource.h"
#include "databases/IPInfo.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "framework/RegProp.h"
#include "models/eos/CubicFamily.h"

namespace cubictest {

constexpr double R = 8.31432;

struct CompData {
    long id;
    const char* name;
    int family;
    double MW, Tb, Tc, Pc, Vc, w, wsrk, liqden, S298;
    double cp[5];  // Cp = A + B T + C T^2 + D T^3 + E T^4, J/(kmol K)
};

// From components.csv (ChemSep 8.32) and its DIPPR 100 ideal-gas Cp rows.
// Families: 0 hydrocarbons; the others are not hydrocarbons.
inline const CompData kMethane{1,
                               "Methane",
                               0,
                               16.04246,
                               111.66,
                               190.56,
                               4599,
                               0.0986,
                               0.011,
                               0.0074,
                               299.099,
                               186.27,
                               {37981, -74.622, 0.3019, -0.00028327, 9.0711e-08}};
inline const CompData kEthane{2,
                              "Ethane",
                              0,
                              30.06904,
                              184.55,
                              305.32,
                              4872,
                              0.1455,
                              0.099,
                              0.0983,
                              355.333,
                              229.12,
                              {34738, -36.808, 0.4706, -0.000553, 2.0678e-07}};
inline const CompData kPropane{3,
                               "Propane",
                               0,
                               44.09562,
                               231.02,
                               369.83,
                               4248,
                               0.2,
                               0.152,
                               0.1532,
                               506.179,
                               270.2,
                               {31986, 42.662, 0.49978, -0.00065626, 2.56e-07}};
inline const CompData kIsobutane{4,
                                 "Isobutane",
                                 0,
                                 58.1222,
                                 261.34,
                                 407.85,
                                 3640,
                                 0.2627,
                                 0.186,
                                 0.1825,
                                 561.413,
                                 295.5,
                                 {27862, 148.69, 0.45538, -0.00067339, 2.6964e-07}};
inline const CompData kButane{5,
                              "N-butane",
                              0,
                              58.1222,
                              272.66,
                              425.12,
                              3796,
                              0.255,
                              0.199,
                              0.2008,
                              582.649,
                              309.91,
                              {46120, 46.029, 0.6699, -0.00087892, 3.4372e-07}};
inline const CompData kIsopentane{6,
                                  "Isopentane",
                                  0,
                                  72.14878,
                                  300.99,
                                  460.39,
                                  3381,
                                  0.3083,
                                  0.229,
                                  0.23995,
                                  622.829,
                                  343.74,
                                  {16288, 317.54, 0.20237, -0.00043027, 1.8001e-07}};
inline const CompData kPentane{7,
                               "N-pentane",
                               0,
                               72.14878,
                               309.22,
                               469.7,
                               3370,
                               0.311,
                               0.251,
                               0.2522,
                               629.109,
                               349.45,
                               {62808, -3.0597, 0.98493, -0.0012421, 4.7833e-07}};
inline const CompData kHexane{8,
                              "N-hexane",
                              0,
                              86.17536,
                              341.88,
                              507.6,
                              3025,
                              0.368,
                              0.297,
                              0.3007,
                              662.012,
                              388.74,
                              {73425, -1.3802, 1.1891, -0.0015227, 5.9232e-07}};
inline const CompData kDecane{12,
                              "N-decane",
                              0,
                              142.2817,
                              447.3,
                              617.7,
                              2110,
                              0.624,
                              0.491,
                              0.4916,
                              732,
                              545.7,
                              {111970, 34.414, 1.9229, -0.002534, 9.9524e-07}};
inline const CompData kNitrogen{13,
                                "Nitrogen",
                                5,
                                28.0134,
                                77.35,
                                126.2,
                                3398,
                                0.0901,
                                0.037,
                                0.0357998,
                                805.581,
                                191.5,
                                {29425, -2.1701, 0.00058201, 1.3054e-05, -8.2313e-09}};
// The table has no boiling point for carbon dioxide (it sublimes); 194.67 K is its sublimation point.
inline const CompData kCO2{14,
                           "Carbon dioxide",
                           5,
                           44.0095,
                           194.67,
                           304.21,
                           7383,
                           0.094,
                           0.223621,
                           0.231,
                           824.523,
                           213.677,
                           {19800, 73.44, -0.05602, 1.715e-05, 0}};
inline const CompData kH2S{15,
                           "Hydrogen sulfide",
                           5,
                           34.08088,
                           212.8,
                           373.53,
                           8962.91,
                           0.0985,
                           0.0941677,
                           0.0941677,
                           787.632,
                           205.6,
                           {31940, 1.436, 0.02432, -1.176e-05, 0}};
inline const CompData kWater{19,
                             "Water",
                             6,
                             18.01528,
                             373.15,
                             647.14,
                             22064,
                             0.05595,
                             0.344,
                             -0.65445,
                             997.004,
                             188.724,
                             {33444.62, -5.799206, 0.0251681, -1.43103e-05, 2.76249e-09}};

// The 52 class suffixes of a cubic family in registration order, written out
// so that the tests hold the registry and the table to them.
extern const char* const kSuffixes[kCubicClassCount];

// The reference names of a registered class; empty when it has none or is
// not registered.
std::vector<std::string> References(const char* cls);

// A component record of the table row.
std::unique_ptr<ComponentInfo> MakeComponent(const CompData& d);

class CubicCase : public plat::IPComponentSource {
public:
    // withSet false: the case has no "kd" set.
    explicit CubicCase(const std::vector<CompData>& components, bool withSet = true);
    ~CubicCase() override;

    int Count(ComponentManager*) override { return static_cast<int>(m_list.NC()); }
    long IdAt(ComponentManager*, int i) override;
    ComponentInfo* At(ComponentManager*, int i) override;

    // The manager the models are given: an address standing for this case.
    ComponentManager* Manager() { return reinterpret_cast<ComponentManager*>(this); }
    // A set under key, its pairs of pattern ("s" symmetric, "1" asymmetric),
    // built before the models like the case's own "kd" set; the case's set
    // lookup answers it and counts the requests.
    IPInfo* AddSet(const char* key, const char* pattern = "s");
    // The set under key, null when the case has none.
    IPInfo* FindSet(const char* key);
    // How often the models asked for the set under key.
    int Lookups(const char* key) const;
    IPInfo* KdSet() { return FindSet("kd"); }
    int SetLookups() const { return Lookups("kd"); }
    ComponentInfo* Component(int i) { return m_components[static_cast<size_t>(i)].get(); }
    ComponentList& List() { return m_list; }
    PropertyPackage& Package() { return m_package; }

    // Builds each class into the package (once), then finishes the package.
    void Build(std::initializer_list<const char*> classes);
    Property* Get(const char* className) const { return m_package.Find(className, nullptr); }

    // The request: T, P and the composition (normalised).
    PropertyInfo& State(double T, double P, const std::vector<double>& x);
    PropertyInfo& Info() { return *m_info; }

    double Calc(const char* className) { return Get(className)->Calc(m_info.get()); }
    std::vector<double> Vector(const char* className);

private:
    static IPInfo* Lookup(ComponentManager* cm, const char* key);

    std::vector<std::unique_ptr<ComponentInfo>> m_components;
    ComponentList m_list;
    struct NamedSet {
        std::string key;
        std::unique_ptr<IPInfo> set;
        mutable int lookups = 0;  // counted by the set lookup
    };
    std::vector<NamedSet> m_sets;
    // The set entry under key, null when the case has none.
    const NamedSet* Named(const char* key) const;
    PropertyPackage m_package;
    std::unique_ptr<PropertyInfo> m_info;
    plat::IPComponentSource* m_oldSource;
    plat::IPSetLookup m_oldLookup;
};

// The attraction term a/((v + d1 b)(v + d2 b)) of a cubic: d1 1 and d2 0 for
// the Redlich-Kwong forms, 1 +- sqrt 2 for Peng-Robinson.
struct CubicDeltas {
    double d1, d2;
};
inline constexpr CubicDeltas kRKDeltas{1.0, 0.0};
inline const CubicDeltas kPRDeltas{1.0 + std::sqrt(2.0), 1.0 - std::sqrt(2.0)};

// The pressure at which the liquid and the vapour root of the case's pure
// component have equal fugacity (<family>_LnLiqFugCoeff and
// <family>_LnVapFugCoeff), by successive substitution from P0: at most
// maxIterations steps, ending where ln f differs by less than tol.
double EqualFugacityPressure(CubicCase& c, const std::string& family, double T, double P0, int maxIterations,
                             double tol);

// n G_res/RT of the mole numbers n at T and P on the root of class z, a and b
// from the family's "<family>_amix" and "<family>_bmix".
double NGres(CubicCase& c, const std::string& family, const char* z, const std::vector<double>& n, double T,
             double P, CubicDeltas form);

// Each ln phi_i of class lnPhi at n, T and P equals d(n G_res/RT)/dn_i by a
// central difference of step h, within 1e-6.
void ExpectLnPhiIsResidualGibbsDerivative(CubicCase& c, const std::string& family, const char* lnPhi,
                                          const char* z, double T, double P, const std::vector<double>& n,
                                          CubicDeltas form, double h = 1e-6);

// The classes "<family>_<phase>Enthalpy", ... ("Vap" or "Liq") at T, P and x
// obey H = G + T S = U + P V and A = U - T S within tol, Cp = dH/dT within
// cpTol and S = -dG/dT within sTol (relative, central differences of 0.01 K).
void ExpectCaloricIdentities(CubicCase& c, const std::string& family, const std::string& phase, double T,
                             double P, const std::vector<double>& x, double tol, double cpTol, double sTol);

}  // namespace cubictest
