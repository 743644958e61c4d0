// The numerical helper of the phase-envelope tracers: dense LU factorisation
// with partial pivoting for their Newton steps, and the vapour-fraction
// (Rachford-Rice) solver of the composition envelope.
#pragma once

class FlashUtility {
public:
    FlashUtility() = default;
    virtual ~FlashUtility();
    FlashUtility(const FlashUtility&) = delete;
    FlashUtility& operator=(const FlashUtility&) = delete;

    // Factorises the n x n matrix a (row pointers, a[row][column]) in place:
    // unit-lower multipliers below the diagonal, U on and above it; pivot[k]
    // is the row swapped with row k at step k. 0 on success; -3 for n below
    // 1 or a pivot below 1e-29 in magnitude, with SingularRowIndex() naming
    // the caller's row that became dependent (column 0 of a then holds row
    // numbers). A failed factorisation leaves no usable factors: callers
    // must test the result before solving.
    [[nodiscard]] int LUFactor(int n, double** a, int* pivot);
    // Overwrites b with the solution of the factorised system; 0, or -3 for
    // n below 1.
    [[nodiscard]] int LUSolve(int n, double** a, double* b, int* pivot);
    // The vapour fraction beta of feed z with equilibrium ratios K (beta in:
    // the start value, out: the result). Returns 1 for a one-phase answer
    // (beta 0 when sum z K <= 1, beta 1 when sum z/K <= 1), 2 when the
    // Rachford-Rice equation sum z_i (K_i - 1)/(1 + beta (K_i - 1)) = 0
    // converged to |g| < 1e-6, -32767 when it did not within 50 iterations.
    [[nodiscard]] int SolvePhaseSplit(double* z, double* K, double* beta, int n);

    // The caller's row of the last vanished pivot; -32767 after a
    // successful factorisation, 0 before the first one.
    int SingularRowIndex() const { return m_singularRow; }

private:
    int SingularRow(int n, double** a, int* pivot, int k);

    int m_singularRow = 0;
    [[maybe_unused]] double m_stepFactor = 6.0;
    [[maybe_unused]] double m_stepLimit = 10.0;
    unsigned char* m_buffer = nullptr;
};
