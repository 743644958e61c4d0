// Settings of one phase-envelope trace: the property package whose K values
// and fugacity coefficients are used, the continuation step bounds, the
// convergence tolerances of each point and the start choices. The record is
// stored inside its owner's case data.
#pragma once

class BinaryFile;
class PropertyPackage;

class EnvelopeControl {
public:
    // Temperature bounds of a trace (K), the default start temperature (K)
    // and the default start pressure, also the lowest pressure of a branch (kPa).
    static double myTdegkMin;
    static double myTdegkMax;
    static double myDefaultTdegk;
    static double myDefaultPkpa;

    EnvelopeControl(PropertyPackage* package, unsigned char secondFlag, unsigned char exclude19,
                    double initialStep, double maxStep, int targetIterations, double residualTol,
                    double stepTol, int maxPoints, double compositionStep);
    EnvelopeControl(const EnvelopeControl&) = default;
    EnvelopeControl& operator=(const EnvelopeControl&) = default;
    EnvelopeControl(EnvelopeControl&&) = default;
    EnvelopeControl& operator=(EnvelopeControl&&) = default;

    // Sets the settings again; the package and the second flag stay.
    void Reset(unsigned char startFromPhases, unsigned char exclude19, double initialStep, double maxStep,
               int targetIterations, double residualTol, double stepTol, int maxPoints,
               double compositionStep);

    // Record: int 1, initial step, maximum step, residual and step
    // tolerances (doubles), target iterations and maximum points (ints),
    // composition step (double), exclude-19 and start-from-phases (bytes).
    // False at the first write or read that fails; a failed recall leaves
    // the settings as they were. Recalled settings outside their ranges
    // (InRange) are a damaged record ("CaseFileDamaged").
    bool Store(BinaryFile& file) const;
    bool Recall(BinaryFile& file);

    // Whether the settings lie in the ranges a trace can run with (the case
    // limits of nexum/CaseFile.h): the first step empty or in (0, 1e5] kPa,
    // the largest step in [1e-4, 5], tolerances in [0, 1], 1 to 100 target
    // iterations, 2 to 10000 points, a composition step in (0, 1], flags 0 or 1.
    bool InRange() const;

    PropertyPackage* m_package;
    double m_initialStep;      // kPa for a P-T trace, mixing fraction for a composition trace; -32767 default
    double m_maxStep;          // bound on a continuation step (logarithmic units)
    double m_residualTol;      // sum of squared residuals of a converged point
    double m_stepTol;          // sum of squared Newton corrections of a converged point
    int m_targetIterations;    // Newton iterations per point the step length aims at
    int m_maxPoints;           // points of one branch
    double m_compositionStep;  // largest step of a composition envelope
    unsigned char m_exclude19;
    unsigned char m_secondFlag;
    unsigned char m_startFromPhases;
};
