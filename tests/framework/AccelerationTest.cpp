// Dominant-eigenvalue acceleration of successive substitution.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/ConvergenceAcceleration.h"

namespace {

// x <- 0.5 x + 1 has the fixed point 2; its differences shrink by exactly 0.5,
// so the predicted rest of the series, 0.5/(1 - 0.5) times the last step,
// lands on the fixed point at the first acceleration.
TEST(AccelerationTest, ScalarLinearIterationJumpsToItsFixedPoint) {
    DomEigenAccel accel(1, 3, false, false, false);
    accel.SetNoiseTolerance(0.0);
    double x = 0.0;
    std::vector<bool> accelerated;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) x = 0.5 * x + 1.0;
        accelerated.push_back(accel.Accelerate(&x));
    }
    EXPECT_EQ(accelerated, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(accel.Lambda(), 0.5);
}

// Runs x <- A x + b from 0 with the accelerator and returns the iterations
// needed to come within tol of the fixed point (or limit).
int IterationsToConverge(DomEigenAccel* accel, int limit, double tol, int* accelerations) {
    // A has the eigenvalues 0.95 and 0.4; fixed point (1, -2) solved by hand.
    const double a[2][2] = {{0.8, 0.3}, {0.2, 0.55}};
    const double fixed[2] = {1.0, -2.0};
    double b[2];
    for (int i = 0; i < 2; ++i) b[i] = fixed[i] - a[i][0] * fixed[0] - a[i][1] * fixed[1];
    double x[2] = {0.0, 0.0};
    *accelerations = 0;
    for (int k = 1; k <= limit; ++k) {
        const double x0 = a[0][0] * x[0] + a[0][1] * x[1] + b[0];
        const double x1 = a[1][0] * x[0] + a[1][1] * x[1] + b[1];
        x[0] = x0;
        x[1] = x1;
        if (accel && accel->Accelerate(x)) ++*accelerations;
        if (std::hypot(x[0] - fixed[0], x[1] - fixed[1]) < tol) return k;
    }
    return limit;
}

// On a two-variable iteration whose slow mode has eigenvalue 0.95 the
// accelerator, with every safeguard on and a history of two, reaches the
// fixed point in far fewer substitutions than plain iteration.
TEST(AccelerationTest, SafeguardedAccelerationShortensATwoVariableIteration) {
    int accelerations = 0;
    const int plain = IterationsToConverge(nullptr, 1000, 1e-10, &accelerations);
    DomEigenAccel accel(2, 2, true, true, true);
    accel.SetNoiseTolerance(1e-12);
    const int fast = IterationsToConverge(&accel, 1000, 1e-10, &accelerations);
    EXPECT_GT(plain, 400);
    EXPECT_LT(fast, plain / 4);
    EXPECT_GT(accelerations, 0);
    std::printf("plain %d, accelerated %d iterations (%d accelerations)\n", plain, fast, accelerations);
}

// The first two iterates never accelerate; with the eigenvalue check on
// nothing is accepted before the fourth.
TEST(AccelerationTest, StartingIterationsAndValueCheck) {
    struct Case {
        bool checkValues;
        int firstAccelerated;
    } cases[] = {{false, 3}, {true, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkValues);
        DomEigenAccel accel(1, 4, c.checkValues, false, false);
        accel.SetNoiseTolerance(0.0);
        accel.StartingIteration(1);  // raised to 3
        double x = 0.0;
        int first = 0;
        for (int k = 1; k <= 6 && first == 0; ++k) {
            x = 0.9 * x + 1.0;
            if (accel.Accelerate(&x)) first = k;
        }
        EXPECT_EQ(first, c.firstAccelerated);
    }
}

// Equal successive differences (lambda = 1) predict no correction.
TEST(AccelerationTest, UnitEigenvalueGivesZeroCorrection) {
    DomEigenAccel accel(2, 2, false, false, false);
    accel.SetNoiseTolerance(0.0);
    double x[2] = {0.0, 5.0};
    for (int k = 0; k < 5; ++k) {
        x[0] += 1.0;
        x[1] -= 2.0;
        const double before[2] = {x[0], x[1]};
        accel.Accelerate(x);
        EXPECT_EQ(x[0], before[0]);
        EXPECT_EQ(x[1], before[1]);
    }
    EXPECT_EQ(accel.Lambda(), 1.0);
}

// After Reset two new differences are needed before the next acceleration.
TEST(AccelerationTest, ResetRestartsTheCount) {
    DomEigenAccel accel(1, 2, false, false, false);
    accel.SetNoiseTolerance(0.0);
    double x = 0.0;
    for (int k = 0; k < 3; ++k) {
        x = 0.5 * x + 1.0;
        accel.Accelerate(&x);
    }
    accel.Reset();
    EXPECT_EQ(accel.Iter(), 0);
    x = 10.0;
    EXPECT_FALSE(accel.Accelerate(&x));
    x = 0.5 * x + 1.0;
    EXPECT_FALSE(accel.Accelerate(&x));
    x = 0.5 * x + 1.0;
    EXPECT_TRUE(accel.Accelerate(&x));
    EXPECT_EQ(x, 2.0);
}

class Collect : public DebugOut {
public:
    void Print(const Text& text) override { all += text.str(); }
    std::string all;
};

TEST(AccelerationTest, DebugTraceOnlyWhileSwitchedOn) {
    Collect sink;
    DomEigenAccel accel(1, 2, false, false, false);
    accel.SetNoiseTolerance(0.0);
    accel.StartBasicDebug(&sink);
    double x = 0.0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) x = 0.5 * x + 1.0;
        accel.Accelerate(&x);
    }
    EXPECT_NE(
        sink.all.find("Accel - Received new vector from client - vector number is 3, vector is\n     1.5\n"),
        std::string::npos);
    EXPECT_NE(sink.all.find("DomEigenAccel - sxx = 1, sxy = 0.5, syy = 0.25\n"), std::string::npos);
    EXPECT_NE(sink.all.find("DomEigenAccel - accept flag = 1\n    correction, result=\n     0.5     2\n"),
              std::string::npos);
    EXPECT_NE(sink.all.find("Accel - finished performing an acceleration step\n"), std::string::npos);
    const size_t before = sink.all.size();
    accel.EndBasicDebug();
    accel.Accelerate(&x);
    EXPECT_EQ(sink.all.size(), before);
}

// With the eigenvalue check alone (no prediction check) and the default
// noise tolerance the accelerator still accelerates: its noise check weighs
// the correction it is about to make, not a prediction it never made.
TEST(AccelerationTest, ValueCheckAloneAcceleratesWithDefaultNoiseTolerance) {
    int accelerations = 0;
    const int plain = IterationsToConverge(nullptr, 1000, 1e-10, &accelerations);
    DomEigenAccel accel(2, 2, true, false, false);
    const int fast = IterationsToConverge(&accel, 1000, 1e-10, &accelerations);
    EXPECT_GT(accelerations, 0);
    EXPECT_LT(fast, plain / 2);
}

// An accelerator restarted after a run of its own behaves as a new one: the
// same iterates, the same accelerations, on a second run of the same iteration.
TEST(AccelerationTest, RestartedAcceleratorRepeatsANewOne) {
    DomEigenAccel fresh(2, 2, true, true, true);
    DomEigenAccel reused(2, 2, true, true, true);
    int a = 0, b = 0;
    IterationsToConverge(&reused, 7, 1e-10, &b);  // leaves history, lambda and counts behind
    reused.Restart();
    const int n1 = IterationsToConverge(&fresh, 1000, 1e-10, &a);
    const int n2 = IterationsToConverge(&reused, 1000, 1e-10, &b);
    EXPECT_EQ(n1, n2);
    EXPECT_EQ(a, b);
    EXPECT_EQ(fresh.Lambda(), reused.Lambda());
}

}  // namespace
