// The tracers' linear solver and the vapour-fraction solver of the
// composition envelope.
#include <gtest/gtest.h>

#include <vector>

#include "flash/FlashUtility.h"

namespace {

// A dense matrix as the tracers hand it over: row pointers into one block.
struct Matrix {
    explicit Matrix(std::vector<std::vector<double>> r) : rows(std::move(r)) {
        for (auto& row : rows) ptr.push_back(row.data());
    }
    double** a() { return ptr.data(); }
    std::vector<std::vector<double>> rows;
    std::vector<double*> ptr;
};

}  // namespace

TEST(FlashUtility, SolvesWithRowSwapsAndTheOneByOneCase) {
    FlashUtility u;
    EXPECT_EQ(u.SingularRowIndex(), 0);

    // The zero leading pivot forces a swap.
    Matrix m({{0.0, 1.0}, {1.0, 0.0}});
    int pivot[2] = {-1, -1};
    ASSERT_EQ(u.LUFactor(2, m.a(), pivot), 0);
    EXPECT_EQ(pivot[0], 1);
    EXPECT_EQ(u.SingularRowIndex(), -32767);
    double b[2] = {2.0, 3.0};
    ASSERT_EQ(u.LUSolve(2, m.a(), b, pivot), 0);
    EXPECT_DOUBLE_EQ(b[0], 3.0);
    EXPECT_DOUBLE_EQ(b[1], 2.0);

    // 1 x 1: no test of the element; solving divides by it.
    Matrix zero(std::vector<std::vector<double>>{{0.0}});
    int p1[1];
    EXPECT_EQ(u.LUFactor(1, zero.a(), p1), 0);
    Matrix four(std::vector<std::vector<double>>{{4.0}});
    ASSERT_EQ(u.LUFactor(1, four.a(), p1), 0);
    double b1[1] = {2.0};
    ASSERT_EQ(u.LUSolve(1, four.a(), b1, p1), 0);
    EXPECT_DOUBLE_EQ(b1[0], 0.5);

    EXPECT_EQ(u.LUFactor(0, m.a(), pivot), -3);
    EXPECT_EQ(u.LUSolve(0, m.a(), b, pivot), -3);
}

TEST(FlashUtility, GeneralSystemMatchesTheKnownSolution) {
    // A x = b with x = (1, -2, 3).
    Matrix m({{2.0, 1.0, -1.0}, {-3.0, -1.0, 2.0}, {-2.0, 1.0, 2.0}});
    const std::vector<std::vector<double>> a0 = m.rows;
    const double x[3] = {1.0, -2.0, 3.0};
    double b[3];
    for (int i = 0; i < 3; ++i) b[i] = a0[i][0] * x[0] + a0[i][1] * x[1] + a0[i][2] * x[2];
    FlashUtility u;
    int pivot[3];
    ASSERT_EQ(u.LUFactor(3, m.a(), pivot), 0);
    ASSERT_EQ(u.LUSolve(3, m.a(), b, pivot), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], x[i], 1e-13);
}

TEST(FlashUtility, DependentRowFailsAndNamesARow) {
    Matrix m({{1.0, 2.0, 3.0}, {4.0, 5.0, 6.5}, {1.0, 2.0, 3.0}});
    FlashUtility u;
    int pivot[3];
    EXPECT_EQ(u.LUFactor(3, m.a(), pivot), -3);
    EXPECT_GE(u.SingularRowIndex(), 0);
    EXPECT_LE(u.SingularRowIndex(), 2);
    // A later successful factorisation clears the mark.
    Matrix ok({{1.0, 0.0}, {0.0, 1.0}});
    EXPECT_EQ(u.LUFactor(2, ok.a(), pivot), 0);
    EXPECT_EQ(u.SingularRowIndex(), -32767);
}

TEST(FlashUtility, RachfordRice) {
    FlashUtility u;
    {
        // The root of sum z_i (K_i - 1)/(1 + beta (K_i - 1)) found by bisection
        // to machine precision is 0.1493725 (published figure 0.149372).
        double z[3] = {0.2, 0.3, 0.5};
        double K[3] = {3.5, 1.2, 0.25};
        double beta = 0.5;
        EXPECT_EQ(u.SolvePhaseSplit(z, K, &beta, 3), 2);
        EXPECT_NEAR(beta, 0.149372, 1e-5);
    }
    {
        double z[2] = {0.5, 0.5};
        double K[2] = {2.0, 0.5};
        double beta = 0.1;
        EXPECT_EQ(u.SolvePhaseSplit(z, K, &beta, 2), 2);
        EXPECT_NEAR(beta, 0.5, 1e-6);
    }
    {
        // Sub-cooled: every K below one.
        double z[2] = {0.5, 0.5};
        double K[2] = {0.9, 0.8};
        double beta = 0.5;
        EXPECT_EQ(u.SolvePhaseSplit(z, K, &beta, 2), 1);
        EXPECT_EQ(beta, 0.0);
    }
    {
        // Superheated: sum z/K below one.
        double z[2] = {0.5, 0.5};
        double K[2] = {3.0, 1.5};
        double beta = 0.5;
        EXPECT_EQ(u.SolvePhaseSplit(z, K, &beta, 2), 1);
        EXPECT_EQ(beta, 1.0);
    }
    {
        // K values near one: a narrow bracket far outside [0, 1] is still searched safely.
        double z[2] = {0.5, 0.5};
        double K[2] = {1.002, 0.998001};
        double beta = 0.5;
        const int rc = u.SolvePhaseSplit(z, K, &beta, 2);
        EXPECT_EQ(rc, 2);
        EXPECT_GT(beta, -1.0 / (1.002 - 1.0));
        EXPECT_LT(beta, -1.0 / (0.998001 - 1.0));
    }
}
