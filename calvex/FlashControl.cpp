#include "calvex/FlashControl.h"

#include <cmath>
#include <string>

#include "calvex/PropertyIds.h"

namespace calvex {
namespace {

// Stores a tolerance; a negative or NaN one is refused and the old one kept.
HRESULT PutTolerance(double tolerance, double& slot) {
    if (std::isnan(tolerance) || tolerance < 0.0) return E_INVALIDARG;
    slot = tolerance;
    return S_OK;
}

template <class T>
HRESULT Get(const T& value, T* out) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

}  // namespace

FlashVariableRecord* FlashControl::RecordOf(int id) {
    const char* name = PropertyIdName(id);
    if (!name) return nullptr;
    const std::string n(name);
    if (n == "Pressure") return &m_settings.pressure;
    if (n == "Temperature") return &m_settings.temperature;
    if (n == "PhaseFraction") return &m_settings.phaseFraction;
    if (n == "Enthalpy") return &m_settings.enthalpy;
    if (n == "Entropy") return &m_settings.entropy;
    if (n == "StablePhaseCriterion") return &m_settings.stablePhaseCriterion;
    return nullptr;
}

const FlashVariableRecord* FlashControl::Record(int id) const {
    return const_cast<FlashControl*>(this)->RecordOf(id);
}

HRESULT FlashControl::get_MaximumNumberOfIterations(int* n) {
    return Get(m_settings.maxIterations, n);
}

HRESULT FlashControl::put_MaximumNumberOfIterations(int n) {
    if (n < 1) return E_INVALIDARG;
    m_settings.maxIterations = n;
    return S_OK;
}

HRESULT FlashControl::get_AbsoluteTolerance(double* tolerance) {
    return Get(m_settings.absoluteTolerance, tolerance);
}

HRESULT FlashControl::put_AbsoluteTolerance(double tolerance) {
    return PutTolerance(tolerance, m_settings.absoluteTolerance);
}

HRESULT FlashControl::get_RelativeTolerance(double* tolerance) {
    return Get(m_settings.relativeTolerance, tolerance);
}

HRESULT FlashControl::put_RelativeTolerance(double tolerance) {
    return PutTolerance(tolerance, m_settings.relativeTolerance);
}

HRESULT FlashControl::get_TrivialSolutionTolerance(double* tolerance) {
    return Get(m_settings.trivialSolutionTolerance, tolerance);
}

HRESULT FlashControl::put_TrivialSolutionTolerance(double tolerance) {
    return PutTolerance(tolerance, m_settings.trivialSolutionTolerance);
}

HRESULT FlashControl::get_MaximumNumberOfEquilibriumPhases(int* n) {
    return Get(m_settings.maxEquilibriumPhases, n);
}

HRESULT FlashControl::put_MaximumNumberOfEquilibriumPhases(int n) {
    if (n < 1 || n > kMaxEquilibriumPhases) return E_INVALIDARG;
    m_settings.maxEquilibriumPhases = n;
    return S_OK;
}

HRESULT FlashControl::GetVariable(int id, double* initial, double* minimum, double* maximum, double* step,
                                  double* tolerance) {
    if (!initial || !minimum || !maximum || !step || !tolerance) return E_POINTER;
    const FlashVariableRecord* r = RecordOf(id);
    if (!r) return E_INVALIDARG;
    *initial = r->initial;
    *minimum = r->minimum;
    *maximum = r->maximum;
    *step = r->step;
    *tolerance = r->tolerance;
    return S_OK;
}

HRESULT FlashControl::PutVariable(int id, double initial, double minimum, double maximum, double step,
                                  double tolerance) {
    FlashVariableRecord* r = RecordOf(id);
    if (!r) return E_INVALIDARG;
    for (double v : {initial, minimum, maximum, step, tolerance})
        if (std::isnan(v)) return E_INVALIDARG;
    *r = FlashVariableRecord{initial, minimum, maximum, step, tolerance};
    return S_OK;
}

HRESULT FlashControl::get_StabilityTestMethod(int* method) {
    return Get(m_settings.stabilityTestMethod, method);
}

HRESULT FlashControl::put_StabilityTestMethod(int method) {
    if (method < 0 || method > 3) return E_INVALIDARG;
    m_settings.stabilityTestMethod = method;
    return S_OK;
}

}  // namespace calvex
