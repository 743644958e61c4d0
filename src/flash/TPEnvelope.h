// The pressure-temperature phase envelope of a fixed feed: the dew line and
// the bubble line with their critical point, the temperature and pressure
// extrema and the points at tabulated pressures. Unknowns: ln K_i, ln T (K),
// ln P (kPa); rows of the result [label or special type, T K, P kPa, ln K_i]
// (or the vapour and liquid compositions when tie lines are kept).
#pragma once
#include "flash/Envelope.h"

class TPEnvelope : public Envelope {
public:
    TPEnvelope() = default;
    ~TPEnvelope() override = default;

    // False when a record is missing or the first branch could not be
    // started (status 2); the status tells how the trace went.
    unsigned char Execute(EnvelopeInfo* info, EnvelopeControl* control) override;
    // The rows as a table and, with three rows or more, a plot of P against
    // T (degrees C) in characters and as an SVG picture "<debug name>.svg".
    void OutPut(QnDebugOut* out) override;

    int PureIndex() const { return m_pure; }

protected:
    double DefaultFry() override { return 1.0; }
    double TemperatureShift(FenwixEnums::Phases phase, double T) override;
    double Jacob() override;
    void UpdateVar(double* vars) override;
    double EnvelopeVarValue(int, double v) override;
    double TabularValue(double v) override;
    unsigned char TdegKWithinBounds() override;
    bool SolvesCriticalPoint() const override { return true; }

    // One branch from the current point; the last iteration count.
    int ExecuteEnvelope();
    // Wilson's start temperature at the envelope's pressure and vapour
    // fraction; true when it converged in fewer than 30 iterations.
    unsigned char InitTemperature();
    // Moves the start pressure until the start temperature is moderate.
    void CheckTemperature();
    void InitAlpha();
    // A pure component: the saturation line mirrored as its other branch.
    void Retrace();
    static void SwapEnvelopeInfo(EnvelopeInfo*& a, EnvelopeInfo*& b);

    int m_pure = -32767;
};
