// The drawn curve of a traced P-T envelope. The tracer places its points by
// its own step control, as far apart as its predictor allows; a picture joins
// them by straight lines, and where an edge bends between two of them the
// line misreads it. The branch as drawn is the traced points with saturation
// points solved in between (never interpolated) wherever the straight line
// would read the edge off by more than a reading tolerance: at the middle of
// each gap the edge point is solved with the pressure fixed (the temperature
// where the pressure changes faster, in logarithms), the line's reading there
// is compared with it, and a gap that misreads is halved at the solved point
// and each half tested again. The traced points themselves stay as they are.
//
// Units: T in K, P in kPa, ln K = ln (y_i / x_i) as the tracer's rows hold it.
#pragma once
#include <cstddef>
#include <vector>

#include "framework/PropertyEnums.h"

class PropertyInfo;
class PropertyPackage;

namespace streams::drawing {

struct Options {
    // K: the largest error of a temperature read off the drawn line at a
    // pressure. Where the edge runs flatter than d ln P / d ln T = 1 the
    // pressure read at a temperature is held instead, to the same relative
    // error: readingTolK / T.
    double readingTolK = 0.1;
    // A gap is halved where its middle misreads by more than this share of
    // the tolerance: the middle is where a line misreads a bend most, but
    // not exactly where an uneven bend is worst.
    double midpointShare = 0.5;
    // Halvings of one traced gap, and points added to one envelope at most.
    int maxDepth = 8;
    int maxAdded = 400;
};

// One edge point: the row's type (the tracer's point type), T K, P kPa and
// the equilibrium ratios.
struct EdgePoint {
    double type = -32767.0;
    double T = 0.0, P = 0.0;
    std::vector<double> lnK;
};

// How a saturation point solve ended.
struct SolveResult {
    bool converged = false;
    int iterations = 0;
    double residual = 0.0;  // largest |F| at the end
    EdgePoint point;
};

// The saturation point of a fixed feed z with T, P or one ln K held (the last
// where the edge nears a critical point, as the tracer does there): Newton's
// method on ln K_i - ln phi_i(x) + ln phi_i(y) = 0 and on the incipient
// phase's fractions summing to 1, in the other ln K, ln T and ln P.
// The feed is the y phase (a dew point, x = z / K) or the x phase (a bubble
// point, y = z K). Each phase ends on the root of the package's equations of
// lower Gibbs energy for its composition, as a flash's phases do.
class SaturationPointSolver {
public:
    SaturationPointSolver(PropertyPackage* package, PropertyInfo* state, std::vector<double> z);

    // What is held: the temperature (K), the pressure (kPa) or ln K of a
    // component (its index).
    struct Held {
        static constexpr int kTemperature = -1, kPressure = -2;
        int which = kPressure;
        double value = 0.0;
    };
    // From the start point (its type, T, P and ln K): not converged when the
    // package gives no values, Newton does not converge within 40
    // iterations, or it ends on the feed itself.
    SolveResult Solve(const EdgePoint& start, Held held, bool feedIsVapourSide);

    // Whether the ln K of an edge point make the feed the y phase (the sum of
    // z / K nearer 1 than the sum of z K).
    bool FeedIsVapourSide(const std::vector<double>& lnK) const;

    int Components() const { return static_cast<int>(m_z.size()); }

private:
    SolveResult SolveOnRoots(const EdgePoint& start, Held held, bool feedY, FenwixEnums::Phases phaseX,
                             FenwixEnums::Phases phaseY);
    // The roots of lower Gibbs energy of the x and y phases of a point.
    void StableRoots(const EdgePoint& at, bool feedY, FenwixEnums::Phases& phaseX,
                     FenwixEnums::Phases& phaseY);
    bool Residuals(const std::vector<double>& lnK, double T, double P, bool feedY, FenwixEnums::Phases phaseX,
                   FenwixEnums::Phases phaseY, std::vector<double>& F);
    bool LnPhi(FenwixEnums::Phases phase, double T, double P, std::vector<double>& comp,
               std::vector<double>& out);
    FenwixEnums::Phases LowerGibbsRoot(double T, double P, std::vector<double>& comp,
                                       FenwixEnums::Phases current);
    bool Active(int i) const { return m_z[static_cast<std::size_t>(i)] > 1e-30; }

    PropertyPackage* m_package;
    PropertyInfo* m_state;
    std::vector<double> m_z;
};

// The branch as drawn: the traced rows in order ([type, T K, P kPa, ln K
// per component]), with solved points between two neighbours that misread
// by more than the tolerance. budget counts down the points still allowed.
std::vector<EdgePoint> DrawnBranch(const std::vector<const double*>& rows, SaturationPointSolver& solver,
                                   const Options& options, int& budget);

// The reading of the straight line a-b at the middle of the gap, against the
// edge point solved there: the misread in the tolerance's units (1 the
// tolerance itself), or a negative value where the edge point could not be
// solved. The solved point into mid.
double MidpointMisread(const EdgePoint& a, const EdgePoint& b, double edgeType, bool feedIsVapourSide,
                       SaturationPointSolver& solver, const Options& options, EdgePoint& mid);

// Where a straight segment a-b of a branch crosses the pressure P, the
// temperature there (linear in T and P); false where it does not.
bool ReadTemperatureAt(double Ta, double Pa, double Tb, double Pb, double P, double& T);

}  // namespace streams::drawing
