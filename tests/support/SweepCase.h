// The base of the seeded flash and envelope sweeps: packages of databank
// components on Peng-Robinson, thermodynamics of their own on a package's
// property objects (one for the engine under test, one for each judge),
// streams of a feed, and the sweep's draws and settings.
#pragma once
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "calvex/FlashEngine.h"
#include "calvex/PropertyManager.h"
#include "databases/ComponentManager.h"
#include "streams/QuarnStream.h"
#include "support/PackageCase.h"

namespace sweep {

// A number from the environment (PHASELIB_SWEEP_CASES, PHASELIB_SWEEP_SEED),
// else the fallback.
inline int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// A generator whose draws are the same on every platform.
class Draws {
public:
    explicit Draws(unsigned long long seed) : m_rng(seed) {}
    double Uniform() { return static_cast<double>(m_rng() >> 11) * (1.0 / 9007199254740992.0); }
    size_t Index(size_t n) { return static_cast<size_t>(Uniform() * static_cast<double>(n)) % n; }

private:
    std::mt19937_64 m_rng;
};

}  // namespace sweep

class SweepCase : public PackageCase {
protected:
    // The packages of a sweep share the databank's components: a component
    // given by Tc, Pc and omega alone (none) has its critical volume cleared
    // for its mixture, and a later databank mixture gets it back.
    void GiveCriticalVolumes(FluidPackage* fp, size_t n, bool none) {
        for (size_t i = 0; i < n; ++i) {
            ComponentInfo* c = (*fp->CompList())[static_cast<int>(i)]->GetComponent();
            auto kept = m_databankVc.find(c);
            if (kept == m_databankVc.end())
                kept = m_databankVc.emplace(c, c->BasicGet(FenwixEnums::CriticalVolume)).first;
            const double vc = none ? -32767.0 : kept->second;
            if (c->BasicGet(FenwixEnums::CriticalVolume) != vc)
                c->BasicPut(FenwixEnums::CriticalVolume, vc, static_cast<FenwixEnums::PropertyStatus>(0));
        }
    }
    // The databank's components get their critical volumes back.
    void RestoreCriticalVolumes() {
        for (auto& [c, vc] : m_databankVc)
            c->BasicPut(FenwixEnums::CriticalVolume, vc, static_cast<FenwixEnums::PropertyStatus>(0));
    }
    std::map<ComponentInfo*, double> m_databankVc;  // the databank's critical volumes, m3/kmol

    // A new package of the components, in the order given, with Peng-Robinson
    // for both phases; null when it cannot be made.
    FluidPackage* PengRobinsonPackage(const std::vector<long>& ids) {
        FluidPackage* fp = Package(ids);
        return fp && SetModels(fp, "Peng-Robinson", "Peng-Robinson") ? fp : nullptr;
    }
    // Thermodynamics of their own on the package's vapour and liquid
    // property packages and component list; null when the package has none.
    static std::unique_ptr<calvex::PackageThermo> Thermo(FluidPackage* fp) {
        auto* manager = dynamic_cast<calvex::PropertyManager*>(fp->GetCOMPropertyManager());
        if (!manager) return nullptr;
        return std::make_unique<calvex::PackageThermo>(
            manager->GetPackage(calvex::PropertyManager::VapourModel),
            manager->GetPackage(calvex::PropertyManager::LiquidModel),
            manager->GetComponentManager()->GetCompList());
    }
    // A stream of the package with the feed z accepted; null when it is refused.
    static std::unique_ptr<QuarnStream> FeedStream(FluidPackage* fp, const std::vector<double>& z) {
        auto s = std::make_unique<QuarnStream>(nullptr, QuarnStreamObject, false, false);
        s->SetFluidPackage(fp, 1);
        for (size_t i = 0; i < z.size(); ++i) s->SetDisplayComposition(0, static_cast<int>(i), z[i]);
        if (!s->Message("AcceptComp")) return nullptr;
        return s;
    }
};

// A sweep of the flash engine: the engine under test and, for the judge,
// thermodynamics and a PT engine of their own, all on one package's
// property objects.
class EngineSweepCase : public SweepCase {
protected:
    void TearDown() override {
        ReleaseEngines();
        SweepCase::TearDown();
    }
    // False where the package has no usable thermodynamics.
    bool Engines(FluidPackage* fp) {
        ReleaseEngines();
        m_thermo = Thermo(fp);
        m_ptThermo = Thermo(fp);
        m_judgeThermo = Thermo(fp);
        if (!m_thermo || !m_thermo->Usable() || !m_ptThermo || !m_judgeThermo) return false;
        m_engine = std::make_unique<calvex::FlashEngine>(*m_thermo);
        m_ptEngine = std::make_unique<calvex::FlashEngine>(*m_ptThermo);
        return true;
    }
    void ReleaseEngines() {
        m_engine.reset();
        m_ptEngine.reset();
        m_thermo.reset();
        m_ptThermo.reset();
        m_judgeThermo.reset();
    }

    std::unique_ptr<calvex::PackageThermo> m_thermo, m_ptThermo, m_judgeThermo;
    std::unique_ptr<calvex::FlashEngine> m_engine, m_ptEngine;
};
