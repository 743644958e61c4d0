// A phase of the framework: the state the property manager evaluates on, and
// the values it leaves there by property id. The molecular weight and the
// mass fractions it gives itself, from its compounds' molecular weights:
// MW = sum x_i MW_i, w_i = x_i MW_i / MW.
#pragma once
#include <map>
#include <vector>

#include "calvex_api/Phase.h"
#include "oswin/ComObject.h"
#include "oswin/Variant.h"

namespace calvex {

class Phase : public plat::ComObject<Phase, ICalvexPhase, IPhaseRegistration, IPhasePropertyAccess> {
public:
    Phase() = default;
    ~Phase() override;

    HRESULT put_Temperature(double T) override;
    HRESULT get_Temperature(double* T) override;
    HRESULT put_Pressure(double P) override;
    HRESULT get_Pressure(double* P) override;
    HRESULT put_PhaseFraction(double fraction) override;
    HRESULT get_PhaseFraction(double* fraction) override;
    HRESULT put_Enthalpy(double H) override;
    HRESULT put_Entropy(double S) override;
    HRESULT put_Homotopy(double lambda) override;
    HRESULT put_PhaseType(LONG code) override;
    HRESULT get_PhaseType(LONG* code) override;
    HRESULT get_Exists(LONG* exists) override;
    HRESULT SetComposition(IRealArray* x) override;
    HRESULT GetComposition(IRealArray* x) override;
    HRESULT SetOption(LONG option) override;
    HRESULT Finalize(ICompoundCollection* compounds) override;

    HRESULT Register(IPropertyEnumerationRegistry* registry) override;

    HRESULT GetValue(LONG id, VARIANT* value) override;
    HRESULT PutValue(LONG id, const VARIANT* value) override;

    // What the flash engine and the tests read and set directly.
    const std::vector<double>& Composition() const { return m_composition; }
    double Homotopy() const { return m_homotopy; }
    const std::vector<LONG>& Options() const { return m_options; }
    ICompoundCollection* Compounds() const { return m_compounds; }
    IPropertyEnumerationRegistry* Registry() const { return m_registry; }
    void SetExists(bool exists) { m_exists = exists; }

    // The flash manager's side: what was put on the phase for a flash, read
    // once and cleared, so that a reused phase carries no specified value into
    // the next flash. Each value is -32767.0 when it was not put.
    struct FlashMarkers {
        double T, P, fraction, H, S, homotopy;
    };
    FlashMarkers TakeFlashMarkers();
    // Forgets the values of earlier evaluations (a phase of a new flash result).
    void ClearValues();

private:
    HRESULT PutDouble(LONG id, double v);
    // x_i MW_i of the bound compounds, in compound order. E_FAIL when no
    // compounds are bound or the composition has another length;
    // CALVEX_E_PROPERTYFAILED when a compound has no molecular weight.
    HRESULT MassWeights(std::vector<double>& xm) const;
    // The mixture's molecular weight (kg/kmol, VT_R8) or its mass fractions
    // (a real array) into *value; the failure of MassWeights, or
    // CALVEX_E_PROPERTYFAILED when sum x_i MW_i is not positive.
    HRESULT MassValue(bool fractions, VARIANT* value) const;

    double m_temperature = -32767.0;  // K
    double m_pressure = -32767.0;     // kPa
    double m_fraction = -32767.0;
    double m_homotopy = -32767.0;
    LONG m_type = 0;
    bool m_exists = false;
    std::vector<double> m_composition;
    std::vector<LONG> m_options;
    ICompoundCollection* m_compounds = nullptr;
    IPropertyEnumerationRegistry* m_registry = nullptr;
    std::map<LONG, VARIANT> m_values;
};

}  // namespace calvex
