#include "regression/FPPropertyCalculator.h"

#include "components/ComponentList.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"

FPPropertyCalculator::FPPropertyCalculator(FluidPackage* fp, FenwixEnums::Phases phase,
                                           FenwixEnums::MajorProperty property)
    : m_phase(phase), m_property(property) {
    SetFluidPackage(fp);
}

FPPropertyCalculator::~FPPropertyCalculator() = default;

void FPPropertyCalculator::SetFluidPackage(FluidPackage* fp) {
    m_fp = fp;
    if (!fp) return;
    ComponentList* list = fp->CompList();
    m_info = std::make_unique<PropertyInfo>(list);
    const int n = list ? static_cast<int>(list->NC()) : 0;
    m_result.assign(n > 0 ? static_cast<size_t>(n) : 0, -32767.0);
}

bool FPPropertyCalculator::Load(double T, double P, const double* composition) {
    if (!m_info || !composition) return false;
    double* x = m_info->GetComposition();
    for (size_t i = 0; x && i < m_result.size(); ++i) x[i] = composition[i];
    m_info->SetTemperature(T);
    m_info->SetPressure(P);
    // The fourth property package of the component manager is the one the
    // package's set-up builds; without it nothing is calculated.
    ComponentManager* cm = m_fp ? m_fp->GetComponentManager() : nullptr;
    COMFPackSetup* setup = m_fp ? m_fp->GetCOMSetup() : nullptr;
    return cm && setup && setup->DoesPropPackExist() && cm->NPackage() >= 4 && cm->GetPP(3);
}

const double* FPPropertyCalculator::CalculateVector(double T, double P, const double* composition) {
    m_ok = false;
    if (Load(T, P, composition) && !m_result.empty())
        m_ok = m_fp->GetComponentManager()->GetPP(3)->VectorCalcProperty(m_phase, m_property, m_info.get(),
                                                                          m_result.data());
    return m_result.empty() ? nullptr : m_result.data();
}

double FPPropertyCalculator::Calculate(double T, double P, const double* composition) {
    if (!Load(T, P, composition)) return -32767.0;
    return m_fp->GetComponentManager()->GetPP(3)->CalcProperty(m_phase, m_property, m_info.get());
}
