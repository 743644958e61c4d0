#include "flash/EnvelopeControl.h"

#include "nexum/BinaryFile.h"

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

bool EnvelopeControl::Recall(BinaryFile& file) {
    int32_t version = 0, target = 0, maxPoints = 0;
    double initial = 0, maxStep = 0, resTol = 0, stepTol = 0, compStep = 0;
    uint8_t exclude = 0, fromPhases = 0;
    if (!(file.ReadInt(version) && file.ReadDouble(initial) && file.ReadDouble(maxStep) &&
          file.ReadDouble(resTol) && file.ReadDouble(stepTol) && file.ReadInt(target) &&
          file.ReadInt(maxPoints) && file.ReadDouble(compStep) && file.ReadByte(exclude) &&
          file.ReadByte(fromPhases)))
        return false;
    Reset(fromPhases, exclude, initial, maxStep, target, resTol, stepTol, maxPoints, compStep);
    return true;
}
