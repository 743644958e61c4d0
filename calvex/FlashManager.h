// The framework's flash manager. It reads what is specified from the values
// put on the overall phase of a phase collection since the last flash (and
// clears them), takes its settings from the flash control of the property
// manager it was initialised with, and has the flash engine solve the
// equilibrium with the property objects of that manager's packages. The
// result goes into the collection's phases: vapour type 3, the first liquid
// type 4, a second liquid type 7.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "calvex/FlashEngine.h"
#include "calvex_api/FlashManager.h"
#include "oswin/ComObject.h"

class ComponentList;

namespace calvex {

class FlashManager : public plat::ComObject<FlashManager, IFlashManager> {
public:
    FlashManager();
    ~FlashManager() override;

    // Holds the property manager (a reference taken; null lets go).
    HRESULT Initialize(ICalvexPropertyManager* manager) override;
    // E_POINTER for null, E_INVALIDARG for a collection the framework did not
    // make, E_FAIL without an initialised manager; otherwise S_OK or the
    // flash's failure code (calvex_api/FlashManager.h). Refused with
    // CALVEX_E_FLASHUNSUPPORTED, and a message that says why: a flash to a
    // given enthalpy or entropy that a phase model of the packages does not
    // calculate ("CalvexFlash-PropertyMissing"), and a homotopy saturation
    // (pressure, temperature and vapour fraction given) without a homotopy
    // value from 0 to 1 ("CalvexFlash-HomotopyValue").
    HRESULT Flash(IDispatch* phaseCollection) override;
    // What the last failed flash reached (calvex_api/FlashManager.h); all
    // empty after a success.
    HRESULT GetFailureDetail(double* T, double* P, double* residual) override;
    HRESULT GetFailureFractions(double* below, double* above) override;

    // An engine that flashes in place of the one built on the packages
    // (a scripted engine in tests); null puts the built one back.
    void SetEngine(std::shared_ptr<IFlashEngine> engine) { m_override = std::move(engine); }
    // What the last flash read from the overall phase, and the settings it used.
    const FlashSpec& LastSpec() const { return m_lastSpec; }
    const EngineSettings& LastSettings() const { return m_lastSettings; }
    // The collection of the last flash (not held; for tests).
    const void* LastCollection() const { return m_lastCollection; }

private:
    // The engine on the manager's packages, rebuilt when they change.
    IFlashEngine* Engine();
    // S_OK, or the code of a request the engine is not given, with a
    // message that says why (Flash).
    HRESULT Refusal(const FlashSpec& spec);

    ICalvexPropertyManager* m_manager = nullptr;
    std::shared_ptr<IFlashEngine> m_override;
    std::unique_ptr<PackageThermo> m_thermo;
    std::unique_ptr<IFlashEngine> m_engine;
    // What the engine was built on: the two packages by their serials and
    // the component list's components by their ids (addresses alone can be
    // taken again by new objects).
    std::uint64_t m_builtSerial[2] = {0, 0};
    const void* m_builtList = nullptr;
    std::vector<long> m_builtIds;
    FlashSpec m_lastSpec;
    EngineSettings m_lastSettings;
    const void* m_lastCollection = nullptr;
    // What the last failed flash reached: T, P and residual, and the
    // fractions either side of a jump; -32767.0 where not known.
    struct {
        double T, P, residual, below, above;
    } m_failure{-32767.0, -32767.0, -32767.0, -32767.0, -32767.0};
};

// Enters the flash manager and the phase collection in the COM class registry.
void RegisterFlashClasses();

}  // namespace calvex
