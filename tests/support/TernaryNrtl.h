// The ternary NRTL system of the liquid-liquid tests: tau12 = tau21 = 3,
// alpha 0.2, no interaction with component 3 (tau = 0, G = 1); ln gamma by
// Renon and Prausnitz's equation, written out independently of the library.
#pragma once
#include <cmath>
#include <vector>

namespace support {

constexpr double kTau = 3.0, kAlpha = 0.2;
constexpr double kRcal = 1.98721;  // cal/(mol K), the model's gas constant: b = tau R

inline std::vector<double> TernaryNrtlLnGamma(const std::vector<double>& x) {
    double tau[3][3] = {{0, kTau, 0}, {kTau, 0, 0}, {0, 0, 0}}, G[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) G[i][j] = std::exp(-kAlpha * tau[i][j]);
    double S[3], C[3];
    for (int i = 0; i < 3; ++i) {
        S[i] = C[i] = 0.0;
        for (int k = 0; k < 3; ++k) {
            S[i] += x[k] * G[k][i];
            C[i] += x[k] * G[k][i] * tau[k][i];
        }
    }
    std::vector<double> out(3);
    for (int i = 0; i < 3; ++i) {
        out[i] = C[i] / S[i];
        for (int k = 0; k < 3; ++k) out[i] += x[k] * G[i][k] / S[k] * (tau[i][k] - C[k] / S[k]);
    }
    return out;
}

}  // namespace support
