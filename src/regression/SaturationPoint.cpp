#include "regression/SaturationPoint.h"

#include "flash/FlashInfo.h"
#include "flash/PhaseInfo.h"
#include "streams/QuarnStream.h"

namespace {
constexpr double kEmpty = -32767.0;
}

const double* SaturationPoint::PhaseComposition(int phaseType, int k) const {
    if (!m_stream || !m_stream->GetFlashInfo() || m_stream->Status() != StreamCalculation::Solved) return nullptr;
    const int i = m_stream->PhaseIndex(static_cast<FenwixEnums::Phases>(phaseType), k);
    if (i < 0) return nullptr;
    const PhaseInfo* ph = m_stream->GetFlashInfo()->GetPhase(i);
    return ph ? ph->GetComposition() : nullptr;
}

double SaturationTemperature::Calculate(double pressure, const double* composition) {
    if (!m_stream || !composition) return kEmpty;
    // The order matters: emptying P and T first frees their flags, so that
    // the vapour fraction and then the pressure become the fixed variables.
    m_stream->Pressure(kEmpty);
    m_stream->Temperature(kEmpty);
    m_stream->VapourFraction(m_vapourFraction);
    m_stream->SetFeedComposition(composition);
    m_stream->Pressure(pressure);
    return m_stream->Temperature();
}

double SaturationPressure::Calculate(double temperature, const double* composition) {
    if (!m_stream || !composition) return kEmpty;
    m_stream->Pressure(kEmpty);
    m_stream->Temperature(kEmpty);
    m_stream->VapourFraction(m_vapourFraction);
    m_stream->SetFeedComposition(composition);
    m_stream->Temperature(temperature);
    return m_stream->Pressure();
}
