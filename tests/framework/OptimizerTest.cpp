// Direction-set minimiser: known minima, a NIST nonlinear regression, the
// host's break request, the iteration limit and the callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "framework/ObjectiveFunction.h"
#include "framework/Optimizer.h"
#include "framework/data/NistStrdReader.h"
#include "nexum/Messages.h"

namespace {

// An objective over a vector of variables, counting its evaluations.
class Objective : public ObjectiveFunction {
public:
    Objective(std::vector<double> start, std::function<double(const std::vector<double>&)> f)
        : x(std::move(start)), m_f(std::move(f)) {
        for (double& v : x) ptrs.push_back(&v);
    }
    double Evaluate() override {
        ++evaluations;
        return m_f(x);
    }
    std::vector<double> x;
    std::vector<double*> ptrs;
    int evaluations = 0;

private:
    std::function<double(const std::vector<double>&)> m_f;
};

double Rosenbrock(const std::vector<double>& v) {
    const double a = 1.0 - v[0];
    const double b = v[1] - v[0] * v[0];
    return a * a + 100.0 * b * b;
}

class OptimizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Host().Reset();
        plat::HostLog().Clear();
    }
    void TearDown() override { plat::Host().Reset(); }
};

TEST_F(OptimizerTest, QuadraticInOneVariableReachesItsMinimum) {
    Objective obj({0.0}, [](const std::vector<double>& v) { return (v[0] - 5.0) * (v[0] - 5.0) + 1.0; });
    Optimizer opt(1, obj.ptrs.data(), 1e-10, 100, 1.0, &obj);
    opt.Optimize(false);
    EXPECT_TRUE(opt.Converged());
    EXPECT_NEAR(obj.x[0], 5.0, 1e-12);
}

// From the minimum each line search tries t = 1 and t = -1, keeps the start
// point, and the first convergence test passes.
TEST_F(OptimizerTest, StartingAtTheMinimumRunsOneIteration) {
    Objective obj({5.0, -2.0}, [](const std::vector<double>& v) {
        return (v[0] - 5.0) * (v[0] - 5.0) + 3.0 * (v[1] + 2.0) * (v[1] + 2.0) + 1.0;
    });
    Optimizer opt(2, obj.ptrs.data(), 1e-10, 100, 1.0, &obj);
    opt.Optimize(false);
    EXPECT_TRUE(opt.Converged());
    EXPECT_EQ(opt.Iterations(), 1);
    EXPECT_EQ(obj.x[0], 5.0);
    EXPECT_EQ(obj.x[1], -2.0);
}

TEST_F(OptimizerTest, RosenbrockFromTheClassicStart) {
    Objective obj({-1.2, 1.0}, Rosenbrock);
    Optimizer opt(2, obj.ptrs.data(), 1e-12, 1000, 1.0, &obj);
    opt.Optimize(false);
    EXPECT_TRUE(opt.Converged());
    EXPECT_NEAR(obj.x[0], 1.0, 1e-4);
    EXPECT_NEAR(obj.x[1], 1.0, 1e-4);
    std::printf("Rosenbrock: %d iterations, %d evaluations, x = (%.8f, %.8f)\n", opt.Iterations(),
                obj.evaluations, obj.x[0], obj.x[1]);
}

// NIST StRD nonlinear regression Misra1a, y = b1 (1 - exp(-b2 x)), from the
// far start (500, 1e-4): the sum of squared residuals reaches the certified
// estimates. b2 is varied in units of 1e-4 so that both variables are of
// comparable size, as a fit would scale its coefficients.
TEST_F(OptimizerTest, NistMisra1aFromStartOne) {
    const nisttest::Set set = nisttest::ReadFixture("Misra1a.txt");
    ASSERT_TRUE(set.ok);
    ASSERT_EQ(set.params.size(), 2u);
    const double b2Unit = 1e-4;
    Objective obj({set.params[0].start1, set.params[1].start1 / b2Unit}, [&](const std::vector<double>& b) {
        double rss = 0.0;
        for (const auto& row : set.rows) {
            const double r = row[0] - b[0] * (1.0 - std::exp(-b[1] * b2Unit * row[1]));
            rss += r * r;
        }
        return rss;
    });
    Optimizer opt(2, obj.ptrs.data(), 1e-14, 2000, 1.0, &obj);
    opt.Optimize(false);
    EXPECT_TRUE(opt.Converged());
    const double b1 = obj.x[0], b2 = obj.x[1] * b2Unit;
    EXPECT_NEAR(b1, set.params[0].estimate, 5e-5 * set.params[0].estimate);
    EXPECT_NEAR(b2, set.params[1].estimate, 5e-5 * set.params[1].estimate);
    EXPECT_NEAR(obj.Evaluate(), set.residualSS, 1e-9 * set.residualSS);
    std::printf("Misra1a: %d iterations, %d evaluations, b1 = %.10g, b2 = %.10g\n", opt.Iterations(),
                obj.evaluations, b1, b2);
}

// The host's break request ends the run at once: not converged, the status
// slot cleared, the variables at the point reached (never worse than the start).
TEST_F(OptimizerTest, BreakRequestInterruptsTheRun) {
    Objective obj({-1.2, 1.0}, Rosenbrock);
    const double f0 = Rosenbrock(obj.x);
    plat::Host().BreakAfter(2);
    Optimizer opt(2, obj.ptrs.data(), 1e-12, 1000, 1.0, &obj);
    opt.Optimize(true);
    EXPECT_FALSE(opt.Converged());
    EXPECT_EQ(opt.Reason(), Optimizer::StopReason::Break);
    EXPECT_EQ(opt.Iterations(), 2);
    EXPECT_LT(Rosenbrock(obj.x), f0);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Status), 2);
    const auto& entries = plat::HostLog().Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().kind, plat::LogKind::StatusClear);
    EXPECT_EQ(entries.back().slot, 2);
}

TEST_F(OptimizerTest, IterationLimitLeavesItNotConverged) {
    Objective obj({-1.2, 1.0}, Rosenbrock);
    Optimizer opt(2, obj.ptrs.data(), 1e-12, 3, 1.0, &obj);
    opt.Optimize(false);
    EXPECT_FALSE(opt.Converged());
    EXPECT_EQ(opt.Reason(), Optimizer::StopReason::IterationLimit);
    EXPECT_EQ(opt.Iterations(), 3);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Status), 0);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::StatusClear), 1);
}

// The size of f is no stop test: a Rosenbrock valley scaled so that f
// starts far below the tolerance is still followed to its minimum, and a
// second run from there stops after one iteration without moving.
TEST_F(OptimizerTest, SmallObjectiveIsNoReasonToStop) {
    Objective obj({-1.2, 1.0}, [](const std::vector<double>& v) { return 1e-9 * Rosenbrock(v); });
    ASSERT_LT(obj.Evaluate(), 1e-6);
    Optimizer opt(2, obj.ptrs.data(), 1e-6, 1000, 1.0, &obj);
    opt.Optimize(false);
    EXPECT_EQ(opt.Reason(), Optimizer::StopReason::Converged);
    EXPECT_GT(opt.Iterations(), 1);
    EXPECT_NEAR(obj.x[0], 1.0, 1e-3);
    EXPECT_NEAR(obj.x[1], 1.0, 2e-3);
    EXPECT_EQ(opt.Value(), obj.Evaluate());

    const std::vector<double> reached = obj.x;
    const double fReached = obj.Evaluate();
    Optimizer again(2, obj.ptrs.data(), 1e-6, 1000, 1.0, &obj);
    again.Optimize(false);
    EXPECT_TRUE(again.Converged());
    EXPECT_LE(again.Value(), fReached);
    EXPECT_NEAR(again.Value(), fReached, 1e-6 * fReached);
    for (size_t j = 0; j < reached.size(); ++j) EXPECT_NEAR(obj.x[j], reached[j], 1e-3 * std::fabs(reached[j]));
}

// Settings with which no run means anything end it before the first
// evaluation, the variables untouched.
TEST_F(OptimizerTest, UnusableSettingsAreNoRun) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        double tolerance, step;
    } cases[] = {{nan, 1.0}, {inf, 1.0}, {0.0, 1.0}, {-1e-6, 1.0}, {1e-6, nan}, {1e-6, inf}, {1e-6, 0.0}};
    for (const auto& c : cases) {
        Objective obj({-1.2, 1.0}, Rosenbrock);
        Optimizer opt(2, obj.ptrs.data(), c.tolerance, 100, c.step, &obj);
        opt.Optimize(false);
        EXPECT_EQ(opt.Reason(), Optimizer::StopReason::BadSettings) << c.tolerance << " " << c.step;
        EXPECT_FALSE(opt.Converged());
        EXPECT_EQ(obj.evaluations, 0);
        EXPECT_EQ(obj.x, (std::vector<double>{-1.2, 1.0}));
    }
}

// Non-finite values (minus infinity too) count as worse than any finite
// one, so a region where the objective is undefined is never entered; a
// start where it is undefined is not run and not reported as converged.
TEST_F(OptimizerTest, NonFiniteValuesAreNeverAccepted) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Objective obj({0.0}, [nan](const std::vector<double>& v) {
        if (v[0] < -2.0) return -std::numeric_limits<double>::infinity();
        return v[0] < 4.0 ? (v[0] - 3.5) * (v[0] - 3.5) + 2.0 : nan;
    });
    Optimizer opt(1, obj.ptrs.data(), 1e-12, 100, 1.0, &obj);
    opt.Optimize(false);
    EXPECT_TRUE(opt.Converged());
    EXPECT_NEAR(obj.x[0], 3.5, 1e-6);

    // An undefined start or a variable that is not a number: no iteration.
    Objective undefined({1.0}, [nan](const std::vector<double>&) { return nan; });
    Optimizer opt2(1, undefined.ptrs.data(), 1e-12, 100, 1.0, &undefined);
    opt2.Optimize(false);
    EXPECT_FALSE(opt2.Converged());
    EXPECT_EQ(opt2.Reason(), Optimizer::StopReason::NonFinite);
    EXPECT_EQ(opt2.Iterations(), 0);
    EXPECT_EQ(undefined.x[0], 1.0);

    Objective nanVariable({nan, 1.0}, Rosenbrock);
    Optimizer opt3(2, nanVariable.ptrs.data(), 1e-12, 100, 1.0, &nanVariable);
    opt3.Optimize(false);
    EXPECT_EQ(opt3.Reason(), Optimizer::StopReason::NonFinite);
    EXPECT_EQ(nanVariable.evaluations, 0);
}

// The update callback has announced every point the objective is evaluated
// at (all but the very first) and the final point; the progress callback
// runs once per iteration with the value reached.
TEST_F(OptimizerTest, CallbacksSeeEveryChange) {
    struct Watch {
        Objective* obj = nullptr;
        std::vector<double> announced;
        std::vector<double> progress;
        int mismatches = 0;
    } watch;
    Objective obj({-1.2, 1.0}, [&watch](const std::vector<double>& v) {
        if (!watch.announced.empty() && watch.announced != v) ++watch.mismatches;
        return Rosenbrock(v);
    });
    watch.obj = &obj;
    Optimizer opt(2, obj.ptrs.data(), 1e-10, 1000, 1.0, &obj);
    opt.SetUser(&watch);
    opt.SetUpdateCallback([](void* user) {
        Watch* w = static_cast<Watch*>(user);
        w->announced = w->obj->x;
    });
    opt.SetProgressCallback([](double f, void* user) { static_cast<Watch*>(user)->progress.push_back(f); });
    opt.Optimize(false);
    EXPECT_EQ(watch.mismatches, 0);
    EXPECT_EQ(watch.announced, obj.x);
    ASSERT_EQ(static_cast<int>(watch.progress.size()), opt.Iterations());
    for (size_t i = 1; i < watch.progress.size(); ++i) EXPECT_LE(watch.progress[i], watch.progress[i - 1]);
    EXPECT_EQ(watch.progress.back(), Rosenbrock(obj.x));
}

}  // namespace
