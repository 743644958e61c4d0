// Unconstrained minimiser without derivatives: a direction-set (conjugate
// direction) search with parabolic line minimisation.
#pragma once
#include <vector>

class ObjectiveFunction;

// Minimises an ObjectiveFunction over n variables owned by the caller. The
// minimiser writes trial values straight into the variables (through their
// addresses) and the objective reads them from there. The directions start as
// the coordinate axes, each as long as its variable's size (at least 1), so
// that the initial step is relative; each iteration may replace the direction
// of largest decrease by the net displacement of the iteration.
class Optimizer {
public:
    // How a run ended. Only Converged is an optimum.
    enum class StopReason {
        NotRun,          // Optimize has not run
        Converged,       // a fresh iteration changed f and every variable by at most the tolerance
        IterationLimit,  // the maximum number of iterations was done first
        Break,           // the host's break request ended the run
        NonFinite,       // f or a variable was not a finite number
        BadSettings      // the tolerance or the initial step is not usable, or there is no variable
    };

    using ProgressCallback = void (*)(double objectiveValue, void* user);
    using UpdateCallback = void (*)(void* user);

    Optimizer(int n, double** variables, double tolerance, int maxIterations, double initialStep,
              ObjectiveFunction* objective);
    Optimizer(const Optimizer&) = delete;
    Optimizer& operator=(const Optimizer&) = delete;

    // Minimises from the current values of the variables and leaves the best
    // point reached in them. The run stops on its change test alone: it
    // converges when one iteration changes f and every variable by no more
    // than the tolerance, relatively (2|df| <= tol (|f0| + |f1|) + 1e-25 for
    // f; |dx| <= tol |x| for a variable, |dx| <= tol for one within tol of
    // 0), and that iteration started from the coordinate directions and the
    // initial step, as a new run would (an iteration with directions and a
    // step shrunk by the ones before that passes the test is followed by such
    // a fresh one). So a second run from where a converged one ended does
    // not move. The size of f is no test: a fit whose objective is small
    // from the start still goes on to its minimum. It ends not converged at the
    // iteration limit, on the host's break request, on a value of f or of a
    // variable that is not finite (the variables are left at the last finite
    // point), and without a run when the tolerance is not a finite number
    // above 0, the step is not a finite number other than 0 or there is no
    // variable. At least one iteration is done when the start is usable.
    // With verbose the iteration and f are shown in status slot 2.
    void Optimize(bool verbose);

    // One line minimisation from the current point along the search vector:
    // bracketing by trials at 1, 3, 7, ... (or -1, -3, ... after a reversal)
    // times the search vector, then parabolic refinement. fIn is f at the
    // point; the variables are left at the point whose value goes to fOut.
    void LineSearch(double* fIn, double* fOut, double** variables, int n);

    bool Converged() const { return m_converged; }
    StopReason Reason() const { return m_reason; }
    int Iterations() const { return m_iterations; }
    // f at the point the variables were left at (NaN before a run or when
    // the start could not be evaluated).
    double Value() const { return m_value; }

    // Called once per iteration with the objective value reached.
    void SetProgressCallback(ProgressCallback cb) { m_progress = cb; }
    // Called after every change of the variables.
    void SetUpdateCallback(UpdateCallback cb) { m_update = cb; }
    // Passed to both callbacks.
    void SetUser(void* user) { m_user = user; }

private:
    // Sets the variables to point + t * search vector and tells the update callback.
    void MoveTo(double** variables, int n, double t);
    void Updated() const;
    // f at the variables' current values; a value that is not finite (minus
    // infinity too) as +infinity, worse than any other.
    double Evaluate();
    // The change test of one iteration from (startPoint, fStart) to (point, fEnd).
    bool Settled(double fStart, double fEnd) const;

    std::vector<double> m_point;
    std::vector<double> m_search;
    std::vector<double> m_directions;  // n x n by rows; direction i is column i
    std::vector<double> m_startPoint;
    std::vector<double> m_scale;  // the length of each coordinate direction
    int m_n;
    double** m_variables;
    double m_tolerance;
    int m_maxIterations;
    double m_step;       // the search step of the current iteration
    double m_firstStep;  // the initial step of every run
    ObjectiveFunction* m_objective;
    bool m_converged = false;
    StopReason m_reason = StopReason::NotRun;
    int m_iterations = 0;
    double m_value;
    ProgressCallback m_progress = nullptr;
    UpdateCallback m_update = nullptr;
    void* m_user = nullptr;
};
