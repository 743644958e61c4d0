// An independent minimiser for the regression tests: Nelder-Mead's simplex
// search (J. A. Nelder, R. Mead, Comput. J. 7 (1965) 308) with reflection 1,
// expansion 2, contraction and shrink 1/2. It shares nothing with the
// library's direction-set minimiser, so a fit that both reach is the
// optimum of its objective and not an artefact of either.
#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

namespace regtest {

// Minimises f from start, the first simplex edges step[j] long along each
// axis; stops when every edge is below edgeTolerance of its coordinate (+1)
// or after maxEvaluations. Returns the best vertex.
inline std::vector<double> NelderMead(const std::function<double(const std::vector<double>&)>& f,
                                      const std::vector<double>& start, const std::vector<double>& step,
                                      double edgeTolerance = 1e-6, int maxEvaluations = 4000) {
    const size_t n = start.size();
    std::vector<std::vector<double>> s(n + 1, start);
    for (size_t j = 0; j < n; ++j) s[j + 1][j] += step[j];
    std::vector<double> fs(n + 1);
    for (size_t i = 0; i <= n; ++i) fs[i] = f(s[i]);
    int evaluations = static_cast<int>(n + 1);
    std::vector<size_t> order(n + 1);
    while (evaluations < maxEvaluations) {
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return fs[a] < fs[b]; });
        const size_t lo = order.front(), hi = order.back(), next = order[n - 1];
        double edge = 0.0;
        for (size_t i = 0; i <= n; ++i)
            for (size_t j = 0; j < n; ++j)
                edge = std::max(edge, std::fabs(s[i][j] - s[lo][j]) / (std::fabs(s[lo][j]) + 1.0));
        if (edge < edgeTolerance) break;
        std::vector<double> c(n, 0.0);
        for (size_t i = 0; i <= n; ++i)
            if (i != hi)
                for (size_t j = 0; j < n; ++j) c[j] += s[i][j] / static_cast<double>(n);
        auto along = [&](double t) {
            std::vector<double> p(n);
            for (size_t j = 0; j < n; ++j) p[j] = c[j] + t * (s[hi][j] - c[j]);
            return p;
        };
        const std::vector<double> r = along(-1.0);
        const double fr = f(r);
        ++evaluations;
        if (fr < fs[lo]) {
            const std::vector<double> e = along(-2.0);
            const double fe = f(e);
            ++evaluations;
            s[hi] = fe < fr ? e : r;
            fs[hi] = std::min(fe, fr);
        } else if (fr < fs[next]) {
            s[hi] = r;
            fs[hi] = fr;
        } else {
            const std::vector<double> k = along(0.5);
            const double fk = f(k);
            ++evaluations;
            if (fk < fs[hi]) {
                s[hi] = k;
                fs[hi] = fk;
            } else {
                for (size_t i = 0; i <= n; ++i) {
                    if (i == lo) continue;
                    for (size_t j = 0; j < n; ++j) s[i][j] = 0.5 * (s[i][j] + s[lo][j]);
                    fs[i] = f(s[i]);
                    ++evaluations;
                }
            }
        }
    }
    return s[static_cast<size_t>(std::min_element(fs.begin(), fs.end()) - fs.begin())];
}

}  // namespace regtest
