// Acceleration of successive-substitution iterations x(k+1) = G(x(k)) by
// extrapolating the geometric series of the dominant eigenvalue.
#pragma once
#include <vector>

#include "nexum/Text.h"

// Where an accelerator's debug trace goes, one text at a time.
class DebugOut {
public:
    virtual ~DebugOut() = default;
    virtual void Print(const Text& text) = 0;
};

// Keeps the differences of successive iterates handed to Accelerate and
// decides when an acceleration may be tried; the concrete form predicts the
// correction.
class Accel {
public:
    // n variables, a history of m (at least 2) differences.
    Accel(int n, int m);
    virtual ~Accel();
    Accel(const Accel&) = delete;
    Accel& operator=(const Accel&) = delete;

    // Takes the new iterate x[n]; true when it changed x by an acceleration.
    virtual bool Accelerate(double* x) = 0;

    // Restarts the count of iterates (the client restarted its iteration).
    void Reset() { m_vectorCount = 0; }
    // Back to the state of a new accelerator of the same size and settings
    // (a client with many short iterations keeps one).
    virtual void Restart();
    // Iterates received since the last Reset.
    int Iter() const { return m_vectorCount; }

    // No acceleration before k iterates (at least 3: two differences are needed).
    void StartingIteration(int k);
    // At least k (at least 1) iterates between accelerations.
    void MaxAccelFrequency(int k);
    void setProjectTol(double tol) { m_projectTol = tol; }
    void SetNoiseTolerance(double tol) { m_noiseTol = tol; }

    // Switches the debug trace into sink on and off.
    void StartBasicDebug(DebugOut* sink);
    void EndBasicDebug();

protected:
    // Counts the iterate and stores its difference from the previous one.
    void NewVector(const double* x);
    // True when enough iterates came in and the last acceleration is far enough back.
    bool OKToAccelerate();
    // Records that x is the accelerated iterate.
    void PerformedAcceleration(const double* x);
    // With full false only stores the correction as the last projection.
    // Otherwise true when what the previous prediction leaves after the step
    // just taken agrees with the new prediction within the projection tolerance.
    bool CheckProjectedPoint(bool full, const double* correction);
    // False when the predicted correction of some variable is below the noise
    // tolerance relative to the variable.
    bool CheckNoise();
    // The difference i places before the newest (0: the newest).
    const double* History(int i) const;
    int NumVar() const { return m_n; }
    bool BasicDebug() const;
    void Debug(const Text& text) const;

private:
    void NextVector();

    DebugOut* m_debug = nullptr;
    double m_projectTol = 0.1;
    double m_noiseTol = 1e-8;
    int m_vectorCount = 0;
    int m_debugFlags = 0;
    int m_debugLevel = 0;
    int m_n;
    std::vector<double> m_lastProjection;
    std::vector<double> m_scratch;
    std::vector<double> m_previous;
    int m_newest = -1;
    std::vector<double*> m_history;  // ring of m buffers, oldest first
    std::vector<double> m_historyData;
    int m_m;
    int m_startingIteration = 3;
    int m_maxAccelFrequency = 1;
    int m_sinceAcceleration = 0;
};

// Estimates the dominant eigenvalue lambda of the iteration from the last two
// differences (least squares of the newest against the one before) and adds
// lambda / (1 - lambda) times the newest difference to the iterate when the
// estimate is trustworthy.
class DomEigenAccel : public Accel {
public:
    // checkValues: accept only a stable eigenvalue estimate on the same side
    // of 1 as the previous one; checkPred: accept only when the previous
    // prediction agrees with the new one; conservative: move lambda away from
    // 1 by twice the residual variance, which shrinks the step.
    DomEigenAccel(int n, int m, bool checkValues, bool checkPred, bool conservative);

    bool Accelerate(double* x) override;
    void Restart() override;

    void SetCheckValues(bool on) { m_checkValues = on; }
    void SetCheckPred(bool on) { m_checkPred = on; }
    void SetConservative(bool on) { m_conservative = on; }

    // The last eigenvalue estimate (0 before the first).
    double Lambda() const { return m_lambda; }

protected:
    bool TryToAccelerate(double* x);
    void Project();

private:
    std::vector<double> m_correction;
    bool m_checkValues;
    bool m_checkPred;
    bool m_conservative;
    double m_lambdaOld = 0.0;
    double m_lambda = 0.0;
};
