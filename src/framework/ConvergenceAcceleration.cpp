#include "framework/ConvergenceAcceleration.h"

#include <algorithm>
#include <cmath>

// BLAS level 1 (system library, Fortran calling convention).
extern "C" {
double ddot_(const int* n, const double* x, const int* incx, const double* y, const int* incy);
void daxpy_(const int* n, const double* alpha, const double* x, const int* incx, double* y, const int* incy);
void dscal_(const int* n, const double* alpha, double* x, const int* incx);
}

namespace {

const int kUnit = 1;

double Dot(int n, const double* x, const double* y) {
    return ddot_(&n, x, &kUnit, y, &kUnit);
}
// y = y + alpha x
void Axpy(int n, double alpha, const double* x, double* y) {
    daxpy_(&n, &alpha, x, &kUnit, y, &kUnit);
}
// y = x (a plain copy: the short vectors of a flash cost more in the call
// to dcopy than in the copy)
void Copy(int n, const double* x, double* y) {
    if (n > 0) std::copy(x, x + n, y);
}
// x = alpha x
void Scal(int n, double alpha, double* x) {
    dscal_(&n, &alpha, x, &kUnit);
}

constexpr double kTiny = 1e-30;

}  // namespace

Accel::Accel(int n, int m) : m_n(std::max(n, 0)), m_m(std::max(m, 2)) {
    const size_t sz = static_cast<size_t>(m_n);
    m_lastProjection.assign(sz, 0.0);
    m_scratch.assign(sz, 0.0);
    m_previous.assign(sz, 0.0);
    m_historyData.assign(sz * static_cast<size_t>(m_m), 0.0);
    for (int k = 0; k < m_m; ++k) m_history.push_back(m_historyData.data() + static_cast<size_t>(k) * sz);
}

Accel::~Accel() = default;

void Accel::Restart() {
    m_vectorCount = 0;
    m_newest = -1;
    m_sinceAcceleration = 0;
    std::fill(m_lastProjection.begin(), m_lastProjection.end(), 0.0);
    std::fill(m_scratch.begin(), m_scratch.end(), 0.0);
    std::fill(m_previous.begin(), m_previous.end(), 0.0);
    std::fill(m_historyData.begin(), m_historyData.end(), 0.0);
    const size_t sz = static_cast<size_t>(m_n);
    for (int k = 0; k < m_m; ++k)
        m_history[static_cast<size_t>(k)] = m_historyData.data() + static_cast<size_t>(k) * sz;
}

void Accel::StartingIteration(int k) {
    m_startingIteration = std::max(k, 3);
    if (BasicDebug()) Debug(Text::Format("Accel - Starting iteration set to %d\n", m_startingIteration));
}

void Accel::MaxAccelFrequency(int k) {
    m_maxAccelFrequency = std::max(k, 1);
    if (BasicDebug())
        Debug(Text::Format("Accel - Maximum acceleration frequency set to %d\n", m_maxAccelFrequency));
}

void Accel::StartBasicDebug(DebugOut* sink) {
    m_debug = sink;
    m_debugFlags |= 1 << m_debugLevel;
}

void Accel::EndBasicDebug() {
    m_debugFlags &= ~(1 << m_debugLevel);
}

bool Accel::BasicDebug() const {
    return m_debug && (m_debugFlags & (1 << m_debugLevel)) != 0;
}

void Accel::Debug(const Text& text) const {
    if (BasicDebug()) m_debug->Print(text);
}

void Accel::NextVector() {
    ++m_newest;
    if (m_newest >= m_m) {
        // Full: the oldest buffer is reused as the newest.
        m_newest = m_m - 1;
        std::rotate(m_history.begin(), m_history.begin() + 1, m_history.end());
    }
    if (BasicDebug()) Debug(Text::Format("Accel - next vector to be stored is %d\n", m_newest));
}

void Accel::NewVector(const double* x) {
    ++m_vectorCount;
    if (BasicDebug()) {
        Text t = Text::Format("Accel - Received new vector from client - vector number is %d, vector is\n",
                              m_vectorCount);
        for (int j = 0; j < m_n; ++j) t += Text::Format("     %g\n", x[j]);
        Debug(t);
    }
    if (m_vectorCount > 1) {
        NextVector();
        double* diff = m_history[static_cast<size_t>(m_newest)];
        Copy(m_n, x, diff);
        Axpy(m_n, -1.0, m_previous.data(), diff);
    }
    Copy(m_n, x, m_previous.data());
}

bool Accel::OKToAccelerate() {
    ++m_sinceAcceleration;
    const bool ok = m_sinceAcceleration >= m_maxAccelFrequency && m_vectorCount >= m_startingIteration;
    if (BasicDebug())
        Debug(Text::Format("Accel - The value of the OK to accelerate flag is %d\n", ok ? 1 : 0));
    return ok;
}

void Accel::PerformedAcceleration(const double* x) {
    m_sinceAcceleration = 0;
    Copy(m_n, x, m_previous.data());
    if (BasicDebug()) Debug("Accel - finished performing an acceleration step\n");
}

bool Accel::CheckProjectedPoint(bool full, const double* correction) {
    if (!full) {
        Copy(m_n, correction, m_lastProjection.data());
        return false;
    }
    const double a = std::sqrt(Dot(m_n, correction, correction));
    // What the previous prediction leaves after the step just taken, less the new prediction.
    double* d = m_scratch.data();
    Copy(m_n, m_lastProjection.data(), d);
    Axpy(m_n, -1.0, History(0), d);
    Axpy(m_n, -1.0, correction, d);
    const double b = std::sqrt(Dot(m_n, d, d));
    if (BasicDebug()) {
        Text t("DomEigenAccel - Old project, New project, Difference\n");
        for (int j = 0; j < m_n; ++j)
            t += Text::Format("%g  %g  %g\n", m_lastProjection[static_cast<size_t>(j)], correction[j], d[j]);
        Debug(t);
    }
    Copy(m_n, correction, m_lastProjection.data());
    return b <= m_projectTol * a;
}

bool Accel::CheckNoise() {
    if (std::fabs(m_noiseTol) < kTiny) return true;
    for (int j = 0; j < m_n; ++j) {
        const double prev = m_previous[static_cast<size_t>(j)];
        if (std::fabs(prev) >= kTiny &&
            std::fabs(m_lastProjection[static_cast<size_t>(j)] / prev) < m_noiseTol)
            return false;
    }
    return true;
}

const double* Accel::History(int i) const {
    const int k = std::clamp(m_newest - i, 0, m_m - 1);
    return m_history[static_cast<size_t>(k)];
}

DomEigenAccel::DomEigenAccel(int n, int m, bool checkValues, bool checkPred, bool conservative)
    : Accel(n, m),
      m_correction(static_cast<size_t>(std::max(n, 0)), 0.0),
      m_checkValues(checkValues),
      m_checkPred(checkPred),
      m_conservative(conservative) {}

void DomEigenAccel::Restart() {
    Accel::Restart();
    std::fill(m_correction.begin(), m_correction.end(), 0.0);
    m_lambdaOld = 0.0;
    m_lambda = 0.0;
}

bool DomEigenAccel::Accelerate(double* x) {
    NewVector(x);
    if (!OKToAccelerate()) return false;
    return TryToAccelerate(x);
}

void DomEigenAccel::Project() {
    const int n = NumVar();
    const double* dx = History(1);
    const double* dy = History(0);
    const double sxx = Dot(n, dx, dx);
    const double sxy = Dot(n, dx, dy);
    const double syy = Dot(n, dy, dy);
    if (BasicDebug()) Debug(Text::Format("DomEigenAccel - sxx = %g, sxy = %g, syy = %g\n", sxx, sxy, syy));

    m_lambdaOld = m_lambda;
    m_lambda = std::fabs(sxx) < kTiny ? 0.0 : sxy / sxx;
    // Residual variance of dy against lambda dx.
    const double s2 = n > 1 ? (syy - m_lambda * sxy) / (n - 1) : 0.0;
    double factor = 0.0;
    if (std::fabs(m_lambda - 1.0) >= kTiny) {
        if (!m_conservative)
            factor = m_lambda / (1.0 - m_lambda);
        else if (m_lambda > 1.0)
            factor = m_lambda / (1.0 - (m_lambda + 2.0 * s2));
        else
            factor = m_lambda / (1.0 - (m_lambda - 2.0 * s2));
    }
    Copy(n, dy, m_correction.data());
    Scal(n, factor, m_correction.data());
}

bool DomEigenAccel::TryToAccelerate(double* x) {
    const int n = NumVar();
    Project();
    bool accept = true;
    if (m_checkValues) {
        accept = Iter() > 3 && (m_lambdaOld - 1.0) * (m_lambda - 1.0) >= 0.0 &&
                 2.0 * std::fabs(m_lambda - m_lambdaOld) <= std::fabs(1.0 - m_lambda);
    }
    // The noise check below weighs the correction about to be made: without
    // the prediction check it is recorded here, else the check records it.
    if (m_checkPred)
        accept = CheckProjectedPoint(Iter() > 3, m_correction.data()) && accept;
    else
        CheckProjectedPoint(false, m_correction.data());
    if (accept) {
        accept = CheckNoise();
        if (accept) {
            Axpy(n, 1.0, m_correction.data(), x);
            PerformedAcceleration(x);
        }
    }
    if (BasicDebug()) {
        Text t = Text::Format("DomEigenAccel - Oldlambda = %g, Newlambda = %g\n", m_lambdaOld, m_lambda);
        t += Text::Format("DomEigenAccel - accept flag = %d\n    correction, result=\n", accept ? 1 : 0);
        for (int j = 0; j < n; ++j)
            t += Text::Format("     %g     %g\n", m_correction[static_cast<size_t>(j)], x[j]);
        Debug(t);
    }
    return accept;
}
