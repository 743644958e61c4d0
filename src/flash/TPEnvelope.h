// The pressure-temperature phase envelope of a fixed feed: the dew line and
// the bubble line with their critical point, the temperature and pressure
// extrema and the points at tabulated pressures. Unknowns: ln K_i, ln T (K),
// ln P (kPa); rows of the result [label or special type, T K, P kPa, ln K_i]
// (or the vapour and liquid compositions when tie lines are kept).
#pragma once
#include <vector>

#include "flash/Envelope.h"

class TPEnvelope : public Envelope {
public:
    TPEnvelope() = default;
    ~TPEnvelope() override = default;

    // False when a record is missing or the first branch could not be
    // started (status 2); the status tells how the trace went.
    unsigned char Execute(EnvelopeInfo* info, EnvelopeControl* control) override;
    // The rows as a table and, with three rows or more, a plot of P against
    // T (degrees C) in characters and as an SVG picture "<debug name>.svg".
    void OutPut(QnDebugOut* out) override;

    int PureIndex() const { return m_pure; }
    // Where an edge stopped because another phase forms first there and the
    // edge of that phase could not be followed: T K and P kPa of each.
    struct Stop {
        double T, P;
    };
    const std::vector<Stop>& Stops() const { return m_stops; }
    // Where an edge stops because its points could not be solved further,
    // far from any critical point (its phases still differ).
    const std::vector<Stop>& UnsolvedStops() const { return m_unsolved; }
    // Where a branch was cut short by the largest number of points of the
    // settings: its last edge point, T K and P kPa, and that number.
    struct LimitStop {
        double T, P;
        int points;
    };
    const std::vector<LimitStop>& PointLimitStops() const { return m_pointLimit; }

protected:
    double DefaultFry() override { return 1.0; }
    double TemperatureShift(FenwixEnums::Phases phase, double T) override;
    double Jacob() override;
    // The sum of squared residuals Jacob() returns, from ln phi alone (no
    // derivatives), for a point already solved.
    double Residual();
    void UpdateVar(double* vars) override;
    double EnvelopeVarValue(int, double v) override;
    double TabularValue(double v) override;
    unsigned char TdegKWithinBounds() override;
    bool SolvesCriticalPoint() const override { return true; }

    // The first branch from the current start, started at a higher pressure
    // where its first point fails; the start pressure it was traced from.
    double FirstBranchPoint();
    // One branch from the current point; the last iteration count.
    int ExecuteEnvelope();
    // Wilson's start temperature at the envelope's pressure and vapour
    // fraction; true when it converged in fewer than 30 iterations.
    unsigned char InitTemperature();
    // Moves the start pressure until the start temperature is moderate.
    void CheckTemperature();
    void InitAlpha();
    // A pure component: the saturation line mirrored as its other branch.
    void Retrace();
    static void SwapEnvelopeInfo(EnvelopeInfo*& a, EnvelopeInfo*& b);

    // Whether the converged point lies where the feed's one-phase region
    // ends: the feed and its incipient phase each on the root of lower Gibbs
    // energy, and no other trial phase below the feed's tangent plane.
    // Otherwise the phase that forms first (another trial, or the incipient
    // composition on its other root) goes into m_other and m_otherPhase, when
    // there is one.
    bool OnBoundary();
    // The label of a point: SecondLiquid where the feed and its incipient
    // phase are both on the liquid root; else by their densities, Vap where
    // the phase that forms is the denser (a dew point), Liq where it is the
    // lighter (a bubble point), by the roots where the package gives no
    // compressibility.
    int LabelFromRoots();
    // M / Z of the composition on the root at the point's T and P (the mass
    // density over P / RT); negative where the package gives no Z.
    double MassPerVolume(int phase, const double* comp);
    // Starts the edge of the phase in m_other from the unknowns in m_X: ln K
    // from its composition, its root, no history; solves the point with X_spec
    // fixed. The iteration count, or 0 or less when it failed or does not lie
    // on the boundary either.
    int StartOnOther(unsigned int spec);
    // At the last point of the edge, where the phase other (on its root
    // otherPhase) forms together with the incipient phase: a ThreePhase row,
    // then the first point of the other phase's edge, a small step away in T
    // or P (whichever moved more along the edge) in the direction the trace
    // went, else in the other. The iteration count with spec and s set for
    // the new edge, or 0 or less (the last point kept, its T and P as the
    // stop) when neither lies on the boundary.
    int FollowOther(unsigned int& spec, double& s, const std::vector<double>& other, int otherPhase,
                    int& switches);
    // ln K of the components the equations leave out (|ln K| above 20: a
    // trace of them in one phase) from the fugacity coefficients of the
    // converged phases, so that every component's fugacities agree. True
    // where it moved an ln K (the point's other equations then want solving
    // again).
    bool SettleInactive();
    // Where the steps of an edge have shrunk to nothing: false close to a
    // critical point (every ln K of the last point small); else the edge
    // ends at its last point, recorded as an unsolved stop (status
    // NotConverged), and true.
    bool UnsolvedStop();
    // Whether the result holds a row of the type.
    bool HasEdgeRows(int type) const;
    // Forgets the previous point, so that the next step starts a new cubic.
    void ClearHistory();

    int m_pure = -32767;
    // Scratch vectors of nc values, kept from point to point: OnBoundary's
    // ln phi on the two roots and the trial phase found, SettleInactive's
    // ln phi of the two phases, MassPerVolume's fractions.
    std::vector<double> m_scratchA, m_scratchB, m_scratchW;
    std::vector<double> m_other;
    int m_otherPhase = -1;
    std::vector<Stop> m_stops;
    std::vector<Stop> m_unsolved;
    std::vector<LimitStop> m_pointLimit;
    // The last switch to another phase's edge: where, the unknowns there,
    // the variable and direction taken, the phase and the roots before it.
    struct Switch {
        bool valid = false, bothTried = false;
        double T = 0.0, P = 0.0, sign = 1.0;
        std::vector<double> X, other;
        unsigned int spec = 0;
        int otherPhase = -1, phaseX = 1, phaseY = 0;
    };
    Switch m_lastSwitch;
    // The first branch was started above its start pressure.
    bool m_raisedStart = false;
};
