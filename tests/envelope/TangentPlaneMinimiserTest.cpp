// The tangent-plane minimiser on a model whose answers are known in closed
// form: a binary liquid of the two-suffix Margules model, ln gamma_1 =
// A x2^2 and ln gamma_2 = A x1^2, which splits for A > 2 into the mirror
// compositions x and 1 - x with ln(x / (1 - x)) = A (2x - 1).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flash/TangentPlaneMinimiser.h"

namespace {

TangentPlaneMinimiser::LnPhi Margules(double A) {
    return [A](const double* x, double* lnphi, int* root) {
        lnphi[0] = A * x[1] * x[1];
        lnphi[1] = A * x[0] * x[0];
        *root = 0;
        return true;
    };
}

// The smaller binodal composition of the symmetric split, by bisection.
double Binodal(double A) {
    double lo = 1e-12, hi = 0.5 - 1e-9;
    for (int it = 0; it < 200; ++it) {
        const double mid = 0.5 * (lo + hi);
        const double f = std::log(mid / (1.0 - mid)) - A * (2.0 * mid - 1.0);
        (f < 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

struct Minimiser {
    std::vector<double> z, d;
    TangentPlaneMinimiser::Result Run(double A, std::vector<double> feed, std::vector<double> start,
                                      TangentPlaneMinimiser::Settings settings = {},
                                      bool feedIsStationary = false, std::vector<double> incipient = {}) {
        z = feed;
        d = {std::log(z[0]) + A * z[1] * z[1], std::log(z[1]) + A * z[0] * z[0]};
        const bool active[] = {true, true};
        TangentPlaneMinimiser m(2, d.data(), active, settings);
        if (feedIsStationary) m.AddStationaryPoint(z.data(), 0);
        if (!incipient.empty()) m.AddStationaryPoint(incipient.data(), 0);
        // Another phase: away from the feed.
        const auto distinct = [this](const double* x, int, double) { return std::fabs(x[0] - z[0]) > 1e-4; };
        return m.Minimise(start.data(), Margules(A), distinct);
    }
};

TEST(TangentPlaneMinimiser, StableFeedTrialsEndOnTheFeed) {
    Minimiser m;
    for (const std::vector<double>& start : {std::vector<double>{1.0, 1e-8}, std::vector<double>{1e-8, 1.0}}) {
        const TangentPlaneMinimiser::Result r = m.Run(1.5, {0.3, 0.7}, start);
        EXPECT_TRUE(r.settled);
        EXPECT_FALSE(r.below);
        EXPECT_GT(r.tm, -1e-10);
        EXPECT_NEAR(r.x[0], 0.3, 1e-4);
    }
}

TEST(TangentPlaneMinimiser, UnstableFeedEndsBelowThePlane) {
    Minimiser m;
    const TangentPlaneMinimiser::Result r = m.Run(2.5, {0.5, 0.5}, {1.0, 1e-8});
    EXPECT_TRUE(r.below);
    EXPECT_LT(r.tm, -1e-10);
    EXPECT_GT(r.x[0], 0.5);
}

// At a binodal composition the trial from the other side ends on the mirror
// composition, on the plane; close to the critical point (A just above 2)
// plain substitution crawls there, and the extrapolation brings it within
// the ordinary step limit.
TEST(TangentPlaneMinimiser, FeedOnItsBinodalFindsTheMirrorPhaseOnThePlane) {
    for (const double A : {2.5, 2.2, 2.05}) {
        SCOPED_TRACE(A);
        const double xb = Binodal(A);
        Minimiser m;
        const TangentPlaneMinimiser::Result r = m.Run(A, {xb, 1.0 - xb}, {1.0, 1e-8});
        EXPECT_TRUE(r.settled);
        EXPECT_FALSE(r.below);
        EXPECT_NEAR(r.tm, 0.0, 1e-9);
        EXPECT_NEAR(r.x[0], 1.0 - xb, 1e-5);
        EXPECT_LT(r.evaluations, 300);
        // Substitution alone, for comparison.
        TangentPlaneMinimiser::Settings plain;
        plain.accelerateEvery = 1 << 30;
        const TangentPlaneMinimiser::Result p = m.Run(A, {xb, 1.0 - xb}, {1.0, 1e-8}, plain);
        EXPECT_NEAR(p.x[0], 1.0 - xb, 1e-5);
        EXPECT_LT(r.evaluations, p.evaluations);
        if (A < 2.1) {
            EXPECT_GT(p.evaluations, 300);
        }
    }
}

// A trial found in the linear regime of the feed (the curvature of tm there
// the one the steps' shrinking implies) ends on the feed sooner than by
// coming within the distinct margin of it, the closer to the feed's critical
// point (A = 2 at z = 0.5; the steps shrink more slowly), the more it saves.
TEST(TangentPlaneMinimiser, TrialInTheFeedsLinearRegimeEndsThereSooner) {
    for (const double A : {1.5, 1.9, 1.99}) {
        SCOPED_TRACE(A);
        for (const std::vector<double>& start :
             {std::vector<double>{1.0, 1e-8}, std::vector<double>{1e-8, 1.0}}) {
            Minimiser m;
            const TangentPlaneMinimiser::Result ended = m.Run(A, {0.45, 0.55}, start, {}, true);
            const TangentPlaneMinimiser::Result full = m.Run(A, {0.45, 0.55}, start);
            EXPECT_TRUE(ended.settled);
            EXPECT_FALSE(ended.below);
            EXPECT_EQ(ended.onPoint, 0);
            EXPECT_GT(ended.tm, 0.0);
            EXPECT_EQ(full.onPoint, -1);
            EXPECT_NEAR(full.x[0], 0.45, 1e-4);
            EXPECT_LT(ended.evaluations, full.evaluations);
        }
    }
}

// A negative distance is never cut: on an unstable feed (inside the
// spinodal) a trial starting next to the feed, and on a metastable feed (between
// binodal and spinodal) the trial from the far side, end below the plane
// with the feed as a stationary point; the metastable feed's trial from its
// own side ends on the feed.
TEST(TangentPlaneMinimiser, FeedAsAStationaryPointCutsNoNegativeDistance) {
    struct Case {
        double z0;
        std::vector<double> start;
        bool below;
    };
    const double A = 2.5;
    ASSERT_LT(Binodal(A), 0.2);  // 0.2 lies between the binodal and the spinodal (0.2764)
    for (const Case& c : {Case{0.5, {0.501, 0.499}, true}, Case{0.5, {0.499, 0.501}, true},
                          Case{0.2, {1.0, 1e-8}, true}, Case{0.2, {1e-8, 1.0}, false}}) {
        SCOPED_TRACE(c.z0);
        SCOPED_TRACE(c.start[0]);
        Minimiser m;
        const TangentPlaneMinimiser::Result r = m.Run(A, {c.z0, 1.0 - c.z0}, c.start, {}, true);
        EXPECT_TRUE(r.settled);
        EXPECT_EQ(r.below, c.below);
        if (c.below) {
            EXPECT_LT(r.tm, -1e-10);
            EXPECT_EQ(r.onPoint, -1);
        } else {
            EXPECT_EQ(r.onPoint, 0);
            EXPECT_GT(r.tm, 0.0);
        }
    }
}

// With an incipient phase beside the feed a trial passes close to it on its
// way to the phase below the plane: it is not taken to converge onto it.
// Close to the critical point, where the two lie within 0.5 of each other in
// every ln x and the valley between them is flat, no negative distance is
// cut either. A = 2.05:
// binodal 0.366, spinodal 0.422, a metastable feed (0.40) and an unstable
// one (0.45); A = 2.5: binodal 0.145, a metastable feed (0.2); each with its
// mirror composition as the incipient phase.
TEST(TangentPlaneMinimiser, IncipientPhaseBesideTheFeedCutsNoNegativeDistance) {
    struct Case {
        double A, z0;
        std::vector<double> start;
        bool below;
    };
    ASSERT_NEAR(Binodal(2.05), 0.366, 1e-3);
    ASSERT_NEAR(Binodal(2.5), 0.145, 1e-3);
    for (const Case& c : {Case{2.05, 0.40, {1.0, 1e-8}, true}, Case{2.05, 0.40, {1e-8, 1.0}, false},
                          Case{2.05, 0.45, {0.451, 0.549}, true}, Case{2.05, 0.45, {1.0, 1e-8}, true},
                          Case{2.5, 0.2, {1.0, 1e-8}, true}, Case{2.5, 0.2, {1e-8, 1.0}, false}}) {
        SCOPED_TRACE(c.A);
        SCOPED_TRACE(c.z0);
        SCOPED_TRACE(c.start[0]);
        Minimiser m;
        const TangentPlaneMinimiser::Result r =
            m.Run(c.A, {c.z0, 1.0 - c.z0}, c.start, {}, true, {1.0 - c.z0, c.z0});
        EXPECT_TRUE(r.settled);
        EXPECT_EQ(r.below, c.below);
        if (c.below) {
            EXPECT_LT(r.tm, -1e-10);
            EXPECT_GT(r.x[0], c.z0);
        } else {
            EXPECT_EQ(r.onPoint, 0);
        }
    }
}

}  // namespace

// Substitution cut off after a few steps (a trial crawling, or with its root
// changing under it, stands for one that has not settled by the step limit):
// the trial goes on by quasi-Newton steps and ends where substitution would
// have, on the feed, below the plane or on the mirror phase close to the
// critical point. Given no steps for that either, it is reported cut and
// unsettled, never as ended on the feed.
TEST(TangentPlaneMinimiser, TrialCutBySubstitutionsStepLimitGoesOnByQuasiNewton) {
    struct Case {
        double A;
        std::vector<double> feed, start;
        bool below;
        double x0;  // where it ends (NAN: anywhere past the feed)
    };
    const std::vector<Case> cases{
        {1.5, {0.3, 0.7}, {1.0, 1e-8}, false, 0.3},
        {1.5, {0.3, 0.7}, {1e-8, 1.0}, false, 0.3},
        {2.5, {0.5, 0.5}, {1.0, 1e-8}, true, NAN},
        {2.05, {Binodal(2.05), 1.0 - Binodal(2.05)}, {1.0, 1e-8}, false, 1.0 - Binodal(2.05)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.A);
        TangentPlaneMinimiser::Settings s;
        s.steps = s.crawlSteps = 3;
        Minimiser m;
        TangentPlaneMinimiser::Result r = m.Run(c.A, c.feed, c.start, s);
        EXPECT_TRUE(r.settled);
        EXPECT_FALSE(r.cut);
        EXPECT_EQ(r.below, c.below);
        if (c.below) {
            EXPECT_LT(r.tm, -1e-10);
            EXPECT_GT(r.x[0], c.feed[0]);
        } else {
            EXPECT_GT(r.tm, -1e-10);
            EXPECT_NEAR(r.x[0], c.x0, 1e-4);
        }
        s.quasiNewtonSteps = 1;
        r = m.Run(c.A, c.feed, c.start, s);
        if (!r.below) {
            EXPECT_FALSE(r.settled);
            EXPECT_TRUE(r.cut);
        }
    }
}

// A quasi-Newton stage whose first evaluation fails (no root there) leaves
// the trial at the last substitution point it took: a composition of the
// components, with the distance found there, never an empty one.
TEST(TangentPlaneMinimiser, QuasiNewtonStageThatCannotStartKeepsTheLastPoint) {
    const double A = 1.5;
    const std::vector<double> z{0.3, 0.7};
    const std::vector<double> d{std::log(z[0]) + A * z[1] * z[1], std::log(z[1]) + A * z[0] * z[0]};
    const bool active[] = {true, true};
    TangentPlaneMinimiser::Settings s;
    s.steps = 2;
    TangentPlaneMinimiser m(2, d.data(), active, s);
    int calls = 0;
    std::vector<double> last;
    const TangentPlaneMinimiser::LnPhi lnPhi = [&](const double* x, double* lnphi, int* root) {
        if (++calls > s.steps) return false;
        last.assign(x, x + 2);
        return Margules(A)(x, lnphi, root);
    };
    const auto distinct = [&](const double* x, int, double) { return std::fabs(x[0] - z[0]) > 1e-4; };
    const std::vector<double> start{1.0, 1e-8};
    const TangentPlaneMinimiser::Result r = m.Minimise(start.data(), lnPhi, distinct);
    EXPECT_EQ(calls, s.steps + 1);
    EXPECT_FALSE(r.settled);
    EXPECT_FALSE(r.below);
    EXPECT_TRUE(std::isfinite(r.tm));
    ASSERT_EQ(r.x.size(), 2u);
    EXPECT_EQ(r.x, last);
}

// One minimiser and one result serve test after test (Reset to another
// plane, the stationary points and the result's fields of the last test
// gone): each answers as a new one does.
TEST(TangentPlaneMinimiser, ReusedMinimiserAndResultAnswerAsNewOnes) {
    struct Plane {
        double A;
        std::vector<double> z, start;
        int points;  // the feed as a stationary point, once or twice
    };
    const std::vector<Plane> planes{
        {2.5, {0.5, 0.5}, {1.0, 1e-8}, 1},  // below the plane
        {1.5, {0.3, 0.7}, {1.0, 1e-8}, 2},  // onto the feed
        {1.5, {0.45, 0.55}, {1e-8, 1.0}, 0},
        {2.5, {0.5, 0.5}, {1e-8, 1.0}, 1},
    };
    TangentPlaneMinimiser reused;
    TangentPlaneMinimiser::Result r;
    for (const Plane& p : planes) {
        SCOPED_TRACE(p.A);
        const std::vector<double> d{std::log(p.z[0]) + p.A * p.z[1] * p.z[1],
                                    std::log(p.z[1]) + p.A * p.z[0] * p.z[0]};
        const bool active[] = {true, true};
        const auto distinct = [&](const double* x, int, double) { return std::fabs(x[0] - p.z[0]) > 1e-4; };
        TangentPlaneMinimiser fresh(2, d.data(), active, {});
        reused.Reset(2, d.data(), active, {});
        for (int k = 0; k < p.points; ++k) {
            fresh.AddStationaryPoint(p.z.data(), 0);
            reused.AddStationaryPoint(p.z.data(), 0);
        }
        const TangentPlaneMinimiser::Result want = fresh.Minimise(p.start.data(), Margules(p.A), distinct);
        reused.Minimise(p.start.data(), Margules(p.A), distinct, r);
        EXPECT_EQ(r.tm, want.tm);
        EXPECT_EQ(r.x, want.x);
        EXPECT_EQ(r.root, want.root);
        EXPECT_EQ(r.settled, want.settled);
        EXPECT_EQ(r.cut, want.cut);
        EXPECT_EQ(r.below, want.below);
        EXPECT_EQ(r.sameRoot, want.sameRoot);
        EXPECT_EQ(r.evaluations, want.evaluations);
        EXPECT_EQ(r.onPoint, want.onPoint);
    }
}
