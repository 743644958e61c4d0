#include "flash/FlashUtility.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTinyPivot = 1e-29;
using Lanes2 = double __attribute__((vector_size(16)));
}

FlashUtility::~FlashUtility() {
    delete[] m_buffer;
}

int FlashUtility::SingularRow(int n, double** a, int* pivot, int k) {
    // Column 0 carries each row's own number through the recorded swaps, so
    // that the row standing at position k names the caller's equation.
    for (int i = 0; i < n; ++i) a[i][0] = i;
    for (int j = 0; j <= k && j < n; ++j) {
        const int p = pivot[j];
        if (p != j && p >= 0 && p < n) std::swap(a[j][0], a[p][0]);
    }
    return static_cast<int>(a[k][0] + 0.1);
}

int FlashUtility::LUFactor(int n, double** a, int* pivot) {
    m_singularRow = -32767;
    if (n < 1) return -3;
    pivot[n - 1] = n - 1;
    if (n == 1) return 0;
    for (int k = 0; k < n - 1; ++k) {
        int p = k;
        double biggest = std::fabs(a[k][k]);
        for (int i = k + 1; i < n; ++i) {
            if (std::fabs(a[i][k]) > biggest) {
                biggest = std::fabs(a[i][k]);
                p = i;
            }
        }
        pivot[k] = p;
        if (biggest < kTinyPivot) {
            m_singularRow = SingularRow(n, a, pivot, k);
            return -3;
        }
        if (p != k) std::swap(a[k][k], a[p][k]);
        const double diag = a[k][k];
        for (int i = k + 1; i < n; ++i) a[i][k] = -a[i][k] / diag;
        bool anyZero = false;
        for (int j = k + 1; j < n; ++j) {
            if (p != k) std::swap(a[k][j], a[p][j]);
            anyZero = anyZero || a[k][j] == 0.0;
        }
        // Row by row: each a_ij takes its one update of this step, a column
        // whose a_kj is 0 none (as column by column).
        const double* __restrict rowK = a[k];
        for (int i = k + 1; i < n; ++i) {
            double* __restrict rowI = a[i];
            const double lik = rowI[k];
            if (anyZero) {
                for (int j = k + 1; j < n; ++j)
                    if (rowK[j] != 0.0) rowI[j] += lik * rowK[j];
            } else {
                // Two at a time in one register, each element by the same
                // multiply and add.
                int j = k + 1;
                const Lanes2 l2 = {lik, lik};
                for (; j + 2 <= n; j += 2) {
                    Lanes2 r, u;
                    __builtin_memcpy(&r, rowI + j, sizeof r);
                    __builtin_memcpy(&u, rowK + j, sizeof u);
                    r += l2 * u;
                    __builtin_memcpy(rowI + j, &r, sizeof r);
                }
                if (j < n) rowI[j] += lik * rowK[j];
            }
        }
    }
    if (std::fabs(a[n - 1][n - 1]) < kTinyPivot) {
        m_singularRow = SingularRow(n, a, pivot, n - 1);
        return -3;
    }
    return 0;
}

int FlashUtility::LUSolve(int n, double** a, double* b, int* pivot) {
    if (n < 1) return -3;
    if (n == 1) {
        b[0] /= a[0][0];
        return 0;
    }
    for (int k = 0; k < n - 1; ++k) {
        const int p = pivot[k];
        if (p != k) std::swap(b[k], b[p]);
        const double bk = b[k];
        for (int i = k + 1; i < n; ++i) b[i] += a[i][k] * bk;
    }
    b[n - 1] /= a[n - 1][n - 1];
    for (int k = n - 2; k >= 0; --k) {
        double s = 0.0;
        for (int j = k + 1; j < n; ++j) s += a[k][j] * b[j];
        b[k] = (b[k] - s) / a[k][k];
    }
    return 0;
}

int FlashUtility::SolvePhaseSplit(double* z, double* K, double* beta, int n) {
    double s1 = 0.0;
    double s2 = 0.0;
    for (int i = 0; i < n; ++i) {
        if (K[i] > 1e-12) {
            s1 += z[i] * K[i];
            s2 += z[i] / K[i];
        }
    }
    if (s1 <= 1.0) {
        *beta = 0.0;
        return 1;
    }
    if (s2 <= 1.0) {
        *beta = 1.0;
        return 1;
    }
    // Between the poles of the Rachford-Rice function the root is unique.
    double kMin = 1e300;
    double kMax = -1e300;
    for (int i = 0; i < n; ++i) {
        if (z[i] < 1e-30) continue;
        kMin = std::min(kMin, K[i]);
        kMax = std::max(kMax, K[i]);
    }
    double lower = -1e20;
    double upper = 1e20;
    if (kMax > 1.0 && kMin < 1.0) {
        lower = -1.0 / (kMax - 1.0);
        upper = -1.0 / (kMin - 1.0);
    }
    double b = std::clamp(*beta, 0.001, 0.999);
    const double d = std::min(0.25 * (upper - lower), 0.01);
    b = std::clamp(b, lower + d, upper - d);

    for (int iter = 0; iter < 50; ++iter) {
        double g = 0.0;
        double dg = 0.0;
        for (int i = 0; i < n; ++i) {
            const double km1 = K[i] - 1.0;
            const double den = 1.0 + b * km1;
            g += z[i] * km1 / den;
            dg -= z[i] * km1 * km1 / (den * den);
        }
        if (std::fabs(g) < 1e-6) {
            *beta = b;
            return 2;
        }
        // g falls with beta: a positive g puts the root above beta.
        if (g > 0.0)
            lower = b;
        else
            upper = b;
        double step = dg != 0.0 ? -g / dg : 0.0;
        const double limit = iter < 10 ? 0.5 : 5.0;
        step = std::clamp(step, -limit, limit);
        double next = b + step;
        if (next <= lower) next = 0.5 * (b + lower);
        if (next >= upper) next = 0.5 * (b + upper);
        b = next;
    }
    *beta = b;
    return -32767;
}
