#include "flash/EnvelopeControl.h"

#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"

double EnvelopeControl::myTdegkMin = 50.0;
double EnvelopeControl::myTdegkMax = 2500.0;
double EnvelopeControl::myDefaultTdegk = 100.0;
double EnvelopeControl::myDefaultPkpa = 25.0;

EnvelopeControl::EnvelopeControl(PropertyPackage* package, unsigned char secondFlag, unsigned char exclude19,
                                 double initialStep, double maxStep, int targetIterations, double residualTol,
                                 double stepTol, int maxPoints, double compositionStep)
    : m_package(package),
      m_initialStep(initialStep),
      m_maxStep(maxStep),
      m_residualTol(residualTol),
      m_stepTol(stepTol),
      m_targetIterations(targetIterations),
      m_maxPoints(maxPoints),
      m_compositionStep(compositionStep),
      m_exclude19(exclude19),
      m_secondFlag(secondFlag),
      m_startFromPhases(1) {}

void EnvelopeControl::Reset(unsigned char startFromPhases, unsigned char exclude19, double initialStep,
                            double maxStep, int targetIterations, double residualTol, double stepTol,
                            int maxPoints, double compositionStep) {
    m_startFromPhases = startFromPhases;
    m_exclude19 = exclude19;
    m_initialStep = initialStep;
    m_maxStep = maxStep;
    m_targetIterations = targetIterations;
    m_residualTol = residualTol;
    m_stepTol = stepTol;
    m_maxPoints = maxPoints;
    m_compositionStep = compositionStep;
}

bool EnvelopeControl::Store(BinaryFile& file) const {
    return file.WriteInt(1) && file.WriteDouble(m_initialStep) && file.WriteDouble(m_maxStep) &&
           file.WriteDouble(m_residualTol) && file.WriteDouble(m_stepTol) &&
           file.WriteInt(m_targetIterations) && file.WriteInt(m_maxPoints) &&
           file.WriteDouble(m_compositionStep) && file.WriteByte(m_exclude19) &&
           file.WriteByte(m_startFromPhases);
}

bool EnvelopeControl::InRange() const {
    namespace limit = plat::caselimit;
    const auto within = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
    return (m_initialStep == -32767.0 ||
            (m_initialStep > 0.0 && m_initialStep <= limit::kEnvelopeFirstStep)) &&
           within(m_maxStep, limit::kEnvelopeStepMin, limit::kEnvelopeStepMax) &&
           within(m_residualTol, 0.0, limit::kEnvelopeTolerance) &&
           within(m_stepTol, 0.0, limit::kEnvelopeTolerance) && m_targetIterations >= 1 &&
           m_targetIterations <= limit::kEnvelopeIterations && m_maxPoints >= 2 &&
           m_maxPoints <= limit::kEnvelopePoints && m_compositionStep > 0.0 &&
           m_compositionStep <= limit::kCompositionStep && m_exclude19 <= 1 && m_startFromPhases <= 1;
}

bool EnvelopeControl::Recall(BinaryFile& file) {
    int32_t version = 0, target = 0, maxPoints = 0;
    double initial = 0, maxStep = 0, resTol = 0, stepTol = 0, compStep = 0;
    uint8_t exclude = 0, fromPhases = 0;
    if (!(file.ReadInt(version) && file.ReadDouble(initial) && file.ReadDouble(maxStep) &&
          file.ReadDouble(resTol) && file.ReadDouble(stepTol) && file.ReadInt(target) &&
          file.ReadInt(maxPoints) && file.ReadDouble(compStep) && file.ReadByte(exclude) &&
          file.ReadByte(fromPhases)))
        return false;
    // Settings outside their ranges are damage: a trace with them could run
    // without end (2^31 points of a 1e-9 step) or not at all.
    EnvelopeControl recalled(*this);
    recalled.Reset(fromPhases, exclude, initial, maxStep, target, resTol, stepTol, maxPoints, compStep);
    if (!recalled.InRange()) return plat::CaseFile::Damaged(file);
    *this = recalled;
    return true;
}
