// The framework's flash control: the settings a property manager's flash
// engine reads on every flash. It holds real values, starting at the
// library's own defaults, so that a package flashes the same whether or not
// its owner ever wrote a setting.
#pragma once
#include "calvex_api/FlashControl.h"
#include "oswin/ComObject.h"

namespace calvex {

// One searched variable: where the search starts, its bounds, the step and
// the convergence tolerance. -32767.0 in a field means not set.
struct FlashVariableRecord {
    double initial = -32767.0;
    double minimum = -32767.0;
    double maximum = -32767.0;
    double step = -32767.0;
    double tolerance = -32767.0;
};

// The settings as plain values, for the flash engine to read without COM
// calls. Pressures in kPa, temperatures in K.
struct FlashSettings {
    int maxIterations = 100;
    double absoluteTolerance = 1e-12;
    double relativeTolerance = 0.0;
    double trivialSolutionTolerance = 5e-5;
    int maxEquilibriumPhases = 3;
    // 0 none, 1 minimal, 2 medium, 3 extensive: what each tests is in
    // docs/flash-settings.md.
    int stabilityTestMethod = 1;
    FlashVariableRecord pressure{100.0, 1e-4, 320000.0, 1.2, 1e-4};
    FlashVariableRecord temperature{423.0, 2.0, 3000.0, 70.0, 1e-7};
    FlashVariableRecord phaseFraction{};
    FlashVariableRecord enthalpy{-32767.0, -32767.0, -32767.0, -32767.0, 1e-4};
    FlashVariableRecord entropy{};
    FlashVariableRecord stablePhaseCriterion{-32767.0, -32767.0, -32767.0, -32767.0, 1e-5};
};

// The most equilibrium phases the flash engine forms (vapour and two liquids).
constexpr int kMaxEquilibriumPhases = 3;

class FlashControl : public plat::ComObject<FlashControl, IFlashControl> {
public:
    FlashControl() = default;

    const FlashSettings& Settings() const { return m_settings; }
    // The record of a property id of the framework's table, or null when the
    // id names none of the six searched variables.
    const FlashVariableRecord* Record(int id) const;

    // IFlashControl. Puts check their values: E_INVALIDARG (and nothing
    // changes) for fewer than one iteration, phases outside 1 to 3, a
    // stability method outside 0 to 3, a negative or NaN tolerance, a record
    // field that is NaN, or an id without a record. E_POINTER for a null out.
    HRESULT get_MaximumNumberOfIterations(int* n) override;
    HRESULT put_MaximumNumberOfIterations(int n) override;
    HRESULT get_AbsoluteTolerance(double* tolerance) override;
    HRESULT put_AbsoluteTolerance(double tolerance) override;
    HRESULT get_RelativeTolerance(double* tolerance) override;
    HRESULT put_RelativeTolerance(double tolerance) override;
    HRESULT get_TrivialSolutionTolerance(double* tolerance) override;
    HRESULT put_TrivialSolutionTolerance(double tolerance) override;
    HRESULT get_MaximumNumberOfEquilibriumPhases(int* n) override;
    HRESULT put_MaximumNumberOfEquilibriumPhases(int n) override;
    HRESULT GetVariable(int id, double* initial, double* minimum, double* maximum, double* step,
                        double* tolerance) override;
    HRESULT PutVariable(int id, double initial, double minimum, double maximum, double step,
                        double tolerance) override;
    HRESULT get_StabilityTestMethod(int* method) override;
    HRESULT put_StabilityTestMethod(int method) override;

private:
    FlashVariableRecord* RecordOf(int id);

    FlashSettings m_settings;
};

}  // namespace calvex
