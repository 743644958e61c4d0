// Composition envelopes: at fixed temperature and pressure, the two-phase
// region of the mixtures on the straight line between two feeds A and B,
// z = (1 - a) zA + a zB, traced as a line of tie lines in the mixing
// fraction a from 0 towards 1. Unknowns: ln K_i, the fraction beta of the
// phase y (y = K x), and a; a is always the fixed variable. Rows of the
// result: [label or special type, beta, a, ln K_i] (or y and x with tie
// lines). LiqLiqFXEnvelope does the same for two liquid phases, started
// from the two liquids of the result record.
#pragma once
#include <vector>

#include "flash/Envelope.h"

class FXEnvelope : public Envelope {
public:
    FXEnvelope() = default;
    ~FXEnvelope() override = default;

    // False when a record or the second feed is missing or the first point
    // fails; the status tells how the trace went (6 when at least half the
    // points did not converge, 13 when fewer converged than failed, else 1).
    unsigned char Execute(EnvelopeInfo* info, EnvelopeControl* control) override;
    // The rows with their feed and phase compositions and, with more than
    // two rows, a ternary plot of the phases in characters and as an SVG
    // picture "<debug name>.svg".
    void OutPut(QnDebugOut* out) override;

    double MixingFraction() const { return m_a; }
    const double* FeedA() const { return m_feedA.data(); }
    const double* FeedB() const { return m_feedB.data(); }

    // Accepts a corrected point when 1/(1 - Kmax) <= beta <= 1/(1 - Kmin),
    // the window in which every phase amount stays positive; else status 7.
    unsigned char CheckUpdate() override;

protected:
    // No fraction is given: the start solves it from the K values.
    double DefaultFry() override { return -32767.0; }
    void MemoryAllocation(int nc) override;
    double Jacob() override;
    void UpdateVar(double* vars) override;
    double EnvelopeVarValue(int, double v) override { return v; }
    double TabularValue(double v) override { return v; }

    // After the phase split left the feed line: new feeds around the last
    // tie line's midpoint when the tie line lies along the feed line.
    bool RestartFeeds();

    std::vector<double> m_feedA, m_feedB;
    double m_a = 0.0;
};

class LiqLiqFXEnvelope : public FXEnvelope {
public:
    LiqLiqFXEnvelope() = default;
    ~LiqLiqFXEnvelope() override = default;

protected:
    // The base start, then both phases liquid and, when the record holds
    // two active liquids whose fractions add up to 1, beta and K = x1/x2
    // from them.
    int InitEnvelope() override;
};
