// The framework's phase collection: the overall phase of a flash and the
// result phases the flash manager fills. The collection is reused from flash
// to flash; SetUp sizes it.
#pragma once
#include <vector>

#include "calvex_api/Phase.h"
#include "calvex_api/PhaseCollection.h"
#include "oswin/ComObject.h"

namespace calvex {

class Phase;

class PhaseCollection : public plat::ComObject<PhaseCollection, IPhaseCollection, IPhaseRegistration> {
public:
    PhaseCollection();
    ~PhaseCollection() override;

    HRESULT SetUp(ICompoundCollection* compounds, LONG nPhases, LONG flag) override;
    HRESULT get_NumberOfPhases(LONG* n) override;
    HRESULT GetPhase(LONG k, IDispatch** phase) override;
    HRESULT GetOverallPhase(LONG which, LONG flag, IDispatch** phase) override;
    HRESULT SetOption(LONG option) override;
    // Binds the overall phase and every result phase, now and later, to the registry.
    HRESULT Register(IPropertyEnumerationRegistry* registry) override;

    // The flash manager's direct access.
    Phase* Overall() const { return m_overall; }
    int Count() const { return static_cast<int>(m_phases.size()); }
    Phase* At(int k) const { return m_phases[static_cast<size_t>(k)]; }
    const std::vector<LONG>& Options() const { return m_options; }

private:
    Phase* m_overall;                 // one reference held
    std::vector<Phase*> m_phases;     // one reference held each
    ICompoundCollection* m_compounds = nullptr;
    IPropertyEnumerationRegistry* m_registry = nullptr;
    std::vector<LONG> m_options;
};

}  // namespace calvex
