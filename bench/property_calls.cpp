// Per-call cost of the property objects as a user calls them through a
// property package, one benchmark per quantity:
//  - the Peng-Robinson ln phi vector on the vapour root, the Z pair, the
//    vapour enthalpy (ideal gas + departure) and the ideal-gas mixture
//    enthalpy of a 10-component natural gas at 10 MPa near 300 K;
//  - NRTL and UNIFAC (VLE) ln gamma of a 10-component liquid near 330 K;
//  - one vapour pressure of m-xylene near 330 K from the databank's two
//    kinds of equation: the DIPPR 101 (extended Antoine) form and a Wagner
//    equation in 1 - T/Tc.
// Each iteration moves the temperature through 8 values, so that no cache of
// a model answers for it. bench/callgrind.sh turns these into instructions
// per call; PHASELIB_BENCH_ITERATIONS fixes the iteration count for it.
#include <benchmark/benchmark.h>

#include "FixedIterations.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/IPComponentSource.h"
#include "databases/IPInfo.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "framework/RegProp.h"
#include "models/eos/CubicFamily.h"
#include "nexum/Text.h"

namespace {

struct Row {
    long id;
    int family;
    double MW, Tb, Tc, Pc, Vc, w, liqden;
    double cp[5];                       // DIPPR 100 ideal-gas Cp, J/(kmol K)
    std::vector<std::pair<int, int>> groups;  // UNIFAC (count, subgroup)
    double x;
};

// components.csv (ChemSep 8.32) and its DIPPR 100 ideal-gas Cp rows; the gas
// of the natural-gas benchmarks, mole fractions as analysed.
const std::vector<Row>& NaturalGas() {
    static const std::vector<Row> rows = {
        {13, 5, 28.0134, 77.35, 126.2, 3398, 0.0901, 0.037, 805.581, {29425, -2.1701, 0.00058201, 1.3054e-05, -8.2313e-09}, {}, 0.0343},
        {14, 5, 44.0095, 194.67, 304.21, 7383, 0.094, 0.223621, 824.523, {19800, 73.44, -0.05602, 1.715e-05, 0}, {}, 0.0034},
        {1, 0, 16.04246, 111.66, 190.56, 4599, 0.0986, 0.011, 299.099, {37981, -74.622, 0.3019, -0.00028327, 9.0711e-08}, {}, 0.6251},
        {2, 0, 30.06904, 184.55, 305.32, 4872, 0.1455, 0.099, 355.333, {34738, -36.808, 0.4706, -0.000553, 2.0678e-07}, {}, 0.1565},
        {3, 0, 44.09562, 231.02, 369.83, 4248, 0.2, 0.152, 506.179, {31986, 42.662, 0.49978, -0.00065626, 2.56e-07}, {}, 0.1322},
        {4, 0, 58.1222, 261.34, 407.85, 3640, 0.2627, 0.186, 561.413, {27862, 148.69, 0.45538, -0.00067339, 2.6964e-07}, {}, 0.0161},
        {5, 0, 58.1222, 272.66, 425.12, 3796, 0.255, 0.199, 582.649, {46120, 46.029, 0.6699, -0.00087892, 3.4372e-07}, {}, 0.0248},
        {6, 0, 72.14878, 300.99, 460.39, 3381, 0.3083, 0.229, 622.829, {16288, 317.54, 0.20237, -0.00043027, 1.8001e-07}, {}, 0.0035},
        {7, 0, 72.14878, 309.22, 469.7, 3370, 0.311, 0.251, 629.109, {62808, -3.0597, 0.98493, -0.0012421, 4.7833e-07}, {}, 0.0029},
        {8, 0, 86.17536, 341.88, 507.6, 3025, 0.368, 0.297, 662.012, {73425, -1.3802, 1.1891, -0.0015227, 5.9232e-07}, {}, 0.0012},
    };
    return rows;
}

// Ten liquids for the activity models with their UNIFAC groups; the constants
// that the models read are the critical ones only.
const std::vector<Row>& Liquids() {
    static const std::vector<Row> rows = {
        {19, 1, 18.01528, 373.15, 647.14, 22064, 0.05595, 0.344, 997.0, {}, {{1, 17}}, 0.10},
        {29, 1, 32.04186, 337.69, 512.64, 8097, 0.118, 0.565, 793.6, {}, {{1, 16}}, 0.08},
        {451, 1, 46.06844, 351.44, 513.92, 6148, 0.167, 0.649, 795.2, {}, {{1, 1}, {1, 2}, {1, 15}}, 0.12},
        {1004, 1, 60.09502, 370.35, 536.78, 5175, 0.219, 0.629, 807.0, {}, {{1, 1}, {2, 2}, {1, 15}}, 0.09},
        {1005, 1, 58.07914, 329.2, 508.2, 4701, 0.209, 0.307, 792.0, {}, {{1, 1}, {1, 19}}, 0.11},
        {8, 0, 86.17536, 341.88, 507.6, 3025, 0.368, 0.297, 662.0, {}, {{2, 1}, {4, 2}}, 0.10},
        {17, 0, 78.11184, 353.24, 562.05, 4895, 0.256, 0.209, 881.8, {}, {{6, 10}}, 0.10},
        {1006, 0, 92.13842, 383.78, 591.75, 4108, 0.316, 0.264, 870.0, {}, {{5, 10}, {1, 12}}, 0.10},
        {702, 1, 60.05196, 391.05, 594.45, 5790, 0.171, 0.46, 1050.5, {}, {{1, 1}, {1, 43}}, 0.09},
        {1007, 1, 74.07854, 330.09, 506.55, 4750, 0.228, 0.331, 933.0, {}, {{1, 1}, {1, 22}}, 0.11},
    };
    return rows;
}

// A case of components served to the models as the component manager does,
// with one interaction-parameter set and a property package.
class Case : public plat::IPComponentSource {
public:
    Case(const std::vector<Row>& rows, const char* key, const char* pattern) : m_key(key) {
        using namespace FenwixEnums;
        m_old = plat::SetIPComponentSource(this);
        m_oldLookup = plat::SetIPSetLookup(&Case::Lookup);
        s_case = this;
        const auto st = static_cast<PropertyStatus>(2);
        for (const Row& r : rows) {
            auto c = std::make_unique<ComponentInfo>(nullptr, Text("bench"));
            c->DoIgnoreMe(1);
            c->IdPut(r.id);
            c->FamilyPut(static_cast<ChemicalFamily>(r.family));
            c->BasicPut(MolecularWeight, r.MW, st);
            c->BasicPut(NormalBoilingPoint, r.Tb, st);
            c->BasicPut(StdLiquidDensity, r.liqden, st);
            c->BasicPut(CriticalTemperature, r.Tc, st);
            c->BasicPut(CriticalPressure, r.Pc, st);
            c->BasicPut(CriticalVolume, r.Vc, st);
            c->BasicPut(AcentricFactor, r.w, st);
            c->BasicPut(EntropyGConstant, 0.0, st);
            EquationProperty* eq = c->GetEqObject(IdealGasEnthalpy);
            eq->PutCoefficient(0, 0.0);
            for (int k = 1; k <= 5; ++k) eq->PutCoefficient(k, r.cp[k - 1] / (1000.0 * k));
            if (!r.groups.empty()) {
                c->CreateUnifacGroups(static_cast<unsigned>(r.groups.size()));
                for (size_t k = 0; k < r.groups.size(); ++k) {
                    c->SetNumberGroup(static_cast<int>(k), r.groups[k].first);
                    c->SetAtomicGroup(static_cast<int>(k), r.groups[k].second);
                }
            }
            c->DoIgnoreMe(0);
            m_list.AddComponent(c.get());
            m_components.push_back(std::move(c));
        }
        m_set = std::make_unique<IPInfo>(Manager());
        m_set->Setup(Text(pattern), Text("bench"), Text(key), Text(""));
        m_info = std::make_unique<PropertyInfo>(&m_list);
        for (size_t i = 0; i < rows.size(); ++i) m_info->GetComposition()[i] = rows[i].x;
    }
    ~Case() override {
        m_package.reset();
        plat::SetIPSetLookup(m_oldLookup);
        plat::SetIPComponentSource(m_old);
        s_case = nullptr;
    }
    int Count(ComponentManager*) override { return static_cast<int>(m_list.NC()); }
    long IdAt(ComponentManager*, int i) override { return m_components[static_cast<size_t>(i)]->IdGet(); }
    ComponentInfo* At(ComponentManager*, int i) override {
        IndexedComponentInfo* e = m_list[i];
        return e ? e->GetComponent() : nullptr;
    }
    ComponentManager* Manager() { return reinterpret_cast<ComponentManager*>(this); }
    IPInfo* Set() { return m_set.get(); }

    // The package of the named classes, finished; the first one's object.
    Property* Build(const std::vector<const char*>& classes) {
        m_package = std::make_unique<PropertyPackage>();
        for (const char* cls : classes) BuildProperty(m_package.get(), cls, nullptr);
        if (!m_package->FinishPropertyPackage(Manager())) return nullptr;
        return m_package->Find(classes.front(), nullptr);
    }
    // The state of iteration k: T cycles through 8 values from T0.
    PropertyInfo* State(double T0, double P, long k) {
        m_info->SetTemperature(T0 + 0.125 * static_cast<double>(k & 7));
        m_info->SetPressure(P);
        return m_info.get();
    }

private:
    static IPInfo* Lookup(ComponentManager*, const char* key) {
        return s_case && s_case->m_key == key ? s_case->m_set.get() : nullptr;
    }
    static inline Case* s_case = nullptr;

    plat::IPComponentSource* m_old = nullptr;
    plat::IPSetLookup m_oldLookup = nullptr;
    std::string m_key;
    std::vector<std::unique_ptr<ComponentInfo>> m_components;
    ComponentList m_list;
    std::unique_ptr<IPInfo> m_set;
    std::unique_ptr<PropertyPackage> m_package;
    std::unique_ptr<PropertyInfo> m_info;
};

constexpr double kGasT = 300.0;       // K
constexpr double kGasP = 10000.0;     // kPa
constexpr double kLiquidT = 330.0;    // K
constexpr double kLiquidP = 101.325;  // kPa

template <class F>
void Loop(benchmark::State& state, Case& c, Property* p, double T0, double P, F&& call) {
    if (!p) {
        state.SkipWithError("the package could not be built");
        return;
    }
    long k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(call(p, c.State(T0, P, k++)));
}

double* Vector(Property* p, PropertyInfo* info) {
    return p->VectorCalc(info);
}
double Scalar(Property* p, PropertyInfo* info) {
    return p->Calc(info);
}

void BM_GasLnPhiVapour(benchmark::State& state) {
    Case c(NaturalGas(), "pr", "s");
    Loop(state, c, c.Build({"PR_LnVapFugCoeff"}), kGasT, kGasP, Vector);
}

void BM_GasZPair(benchmark::State& state) {
    Case c(NaturalGas(), "pr", "s");
    Loop(state, c, c.Build({"PR_Zfac"}), kGasT, kGasP, Vector);
}

void BM_GasVapourEnthalpy(benchmark::State& state) {
    Case c(NaturalGas(), "pr", "s");
    Loop(state, c, c.Build({"PR_VapEnthalpy"}), kGasT, kGasP, Scalar);
}

void BM_GasIdealGasEnthalpy(benchmark::State& state) {
    Case c(NaturalGas(), "pr", "s");
    Loop(state, c, c.Build({"IdealGasH"}), kGasT, kGasP, Scalar);
}

// NRTL parameters of every pair: a_ij = 40 (i - j) + 15 (i + j) cal/mol, b_ij
// = 0, alpha 0.3; enough to make every term count.
void BM_LiquidNrtl(benchmark::State& state) {
    Case c(Liquids(), "nrtl", "12s12");
    IPInfo* ip = c.Set();
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            if (i == j) continue;
            ip->PutKij(i, j, 0, 40.0 * (i - j) + 15.0 * (i + j), IPMethodUserSpecified);
            ip->PutKij(i, j, 1, 0.3, IPMethodUserSpecified);
            ip->PutKij(i, j, 2, 0.0, IPMethodUserSpecified);
        }
    Loop(state, c, c.Build({"NRTLActCoeff"}), kLiquidT, kLiquidP, Vector);
}

void BM_LiquidUnifac(benchmark::State& state) {
    Case c(Liquids(), "unifac", "s");
    Loop(state, c, c.Build({"DROMI_UNIFACVle", "DROMI_UNIFAC"}), kLiquidT, kLiquidP, Vector);
}

// m-xylene (Tc 617.05 K, Pc 3538 kPa): ChemSep's DIPPR 101 row (ln P/Pa,
// with ln 1000 taken off for kPa) and Poling's Wagner 2.5-5 row.
void VapourPressure(benchmark::State& state, FenwixEnums::EQType shape, FenwixEnums::XYShape x,
                    FenwixEnums::XYShape y, std::vector<double> coef) {
    using namespace FenwixEnums;
    auto c = std::make_unique<ComponentInfo>(nullptr, Text("bench"));
    const auto st = static_cast<PropertyStatus>(2);
    c->BasicPut(CriticalTemperature, 617.05, st);
    c->BasicPut(CriticalPressure, 3538.0, st);
    c->CreateEqObject(FenwixEnums::VapourPressure, shape, x, y, ExtrapMethodAntoine, ExtrapMethodAntoine,
                      static_cast<unsigned>(coef.size()), 1.0, 1.0, 225.3, 617.05, coef.data());
    long k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(c->EquationGet(FenwixEnums::VapourPressure, kLiquidT + 0.5 * (k++ % 8), kLiquidP));
}

void BM_VapourPressureDippr101(benchmark::State& state) {
    VapourPressure(state, FenwixEnums::Anto3, FenwixEnums::Xvar, FenwixEnums::LnX,
                   {97.968 - std::log(1000.0), -8164.7, 0.0, -11.269, 7.2101e-06, 2.0});
}

void BM_VapourPressureWagner(benchmark::State& state) {
    VapourPressure(state, FenwixEnums::Ppds16, FenwixEnums::XrM, FenwixEnums::LnXPr,
                   {-7.67717, 1.8024, -2.47745, -3.66068});
}

}  // namespace

BENCHMARK(BM_GasLnPhiVapour)->Apply(FixedIterations);
BENCHMARK(BM_GasZPair)->Apply(FixedIterations);
BENCHMARK(BM_GasVapourEnthalpy)->Apply(FixedIterations);
BENCHMARK(BM_GasIdealGasEnthalpy)->Apply(FixedIterations);
BENCHMARK(BM_LiquidNrtl)->Apply(FixedIterations);
BENCHMARK(BM_LiquidUnifac)->Apply(FixedIterations);
BENCHMARK(BM_VapourPressureDippr101)->Apply(FixedIterations);
BENCHMARK(BM_VapourPressureWagner)->Apply(FixedIterations);
