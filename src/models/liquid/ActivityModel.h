// What the liquid activity-coefficient models share: the binding to an
// interaction-parameter set, the pair loop that fills missing pair
// parameters (model defaults, or a Henry's-constant fit for a dissolved gas
// and an ordinary solvent), the estimator settings, the request's components
// by case index, and the two excess-property companions of every model
// (G^E = R T sum x ln gamma and H^E = G^E - T dG^E/dT). The ideal solution
// and the zero excess properties are here as well.
//
// Units: T in K, G^E and H^E in kJ/kmol, R = 8.31432 kJ/(kmol K). The pair
// energies of the models themselves are in cal/mol (R = 1.98721 cal/(mol K)).
#pragma once
#include <vector>

#include "databases/IPInfo.h"
#include "framework/Property.h"
#include "models/liquid/CaseVectorProperty.h"

class ComponentInfo;

namespace plat {

// Pair energies of the activity models: cal/(mol K).
constexpr double kCalGasConstant = 1.98721;

// One component of a request as an activity model sees it: its position in
// the request, its case index and whether it is a Henry component.
struct ActivityComponent {
    int position;
    int caseIndex;
    ComponentInfo* component;
    bool henry;
};

// A component treated by Henry's law (ComponentInfo::IsHenry() == 1).
bool IsHenryComponent(ComponentInfo* c);

}  // namespace plat

// Base of the models with a pair-parameter set. A derived model gives its
// parameter count, its defaults, where a Henry's-constant fit goes, its
// estimator settings and its pair matrices and ln gamma.
//
// Lifecycle: created not ready; FinalizeProperty allocates the estimator
// arrays, the result vector of NC doubles (NC: the case's components), binds
// the set of the model's key (the package's "ip:" name, else the model's own
// key), runs the pair loop and allocates the model's work arrays;
// ReinitializeProperty does the same again for a changed case.
//
// Without a set the model still works: every pair then has the model's
// default parameters (the set's key is reported once with "ActNoIPSet").
class ActivityModel : public Property {
public:
    explicit ActivityModel(RegProp* reg);
    ~ActivityModel() override;

    void FinalizeProperty() override;
    void ReinitializeProperty() override;
    // The pair loop over every ordered pair (i, j) of case indexes, i = j
    // included:
    //  - i a Henry component and j not: when any of the model's tested
    //    entries is empty, ln H of i in j is filled (FillHenryPair); the pair's other
    //    empty entries get the model's defaults (a failed fit leaves the
    //    ln H entries empty, never 0.0, which would read as H = 1 kPa);
    //  - j a Henry component and i not: nothing, the visit of (j, i) fills
    //    the pair (so a gas with the higher case index is fitted too);
    //  - every other pair: the model's defaults where entries are empty.
    bool InitializeIPMatrix() override;
    // Pointers into the set of the pair's parameters in the model's order;
    // null without a set.
    double** GetBinaryAijArray(int i, int j) override;

    // The set key the model binds.
    const char* IPKey() const;
    int CaseComponents() const { return m_nc; }

protected:
    struct EstimatorSettings {
        int regression;             // NumberOfAijforRegression
        int estimator;              // NumberOfAijforEstimator
        std::vector<double> start;  // start values in pointer-array order
    };

    // The model's key when the package names none ("nrtl").
    virtual const char* DefaultIPKey() const = 0;
    virtual EstimatorSettings Estimator() const = 0;
    // Default branch of the pair loop for (i, j); i = j on the diagonal.
    // henryPair: i is a Henry gas and j its solvent; the entries that hold
    // the gas's ln H constants then keep what they hold, except that with A
    // and B set an empty C or D becomes 0.0.
    virtual void DefaultPair(IPInfo& ip, int i, int j, bool henryPair) = 0;
    // True when every entry the Henry branch tests for (h, s) is set.
    virtual bool HenryEntriesSet(IPInfo& ip, int h, int s) = 0;
    // Writes ln H = c0 + c1/T + c2 ln T + c3 T of gas h in solvent s.
    virtual void PutHenryConstants(IPInfo& ip, int h, int s, const double c[4]) = 0;
    // Writes the constants of gas h in solvent s (case indexes; info reads
    // the case's components): the published ones, marked as the databank's,
    // where the Henry set holds the pair, else the regular-solution fit
    // (HenryLnConstants) with status 4. A failed fit writes nothing.
    void FillHenryPair(IPInfo& ip, int h, int s, PropertyInfo* info);
    // The addresses of the pair's parameters in the model's order.
    virtual std::vector<double*> PairAddresses(IPInfo& ip, int i, int j) = 0;
    // Work arrays for nc case components (nc = 0: free them).
    virtual void ResizeWork(int nc) = 0;

    // Parameter k of (i, j) from the set; def when there is no set or the
    // entry is empty.
    double Param(int i, int j, int k, double def) const;
    // True (once) when a parameter of the set may have changed since the
    // last call: the set's modification count moved, the set was bound
    // again, or a value behind a pointer handed out by GetBinaryAijArray
    // changed. A model that keeps the parameters in arrays of its own reads
    // them again then.
    bool ParametersChanged();
    // Sets (i, j, k) to value with the status when the entry is empty.
    static void Default(IPInfo& ip, int i, int j, int k, double value, IPEstimationMethods method);

    // The request's components in order; false (nothing filled) when the
    // request has no list, too many components or a case index beyond the
    // case.
    bool RequestComponents(PropertyInfo* info, std::vector<plat::ActivityComponent>& out) const;
    // Records T and P as the last state and returns the result vector: the
    // end of every calculation.
    double* Finish(PropertyInfo* info);

private:
    void Bind();

    int m_nc = 0;
    IPInfo* m_ip = nullptr;
    bool m_paramsSeen = false;
    uint64_t m_paramCount = 0;
    // Pair values handed out for regression, with the value last seen.
    std::vector<std::pair<const double*, double>> m_watched;
    // Henry flags by case index (-1: ask the component) of the records they
    // were read from, and the component data they rest on.
    mutable std::vector<signed char> m_henry;
    mutable std::vector<ComponentInfo*> m_henryOf;
    mutable uint64_t m_henryGeneration = 0;
};

// The excess Gibbs energy of the activity model given as dependency 0:
// G^E = R T sum x_p ln gamma_p over the request's components that are not
// Henry components and have x_p > 1e-30; 0 without components; -32767.0
// when the model gives no ln gamma. Stored as the value.
class ActivityExcessGibbs : public Property {
public:
    explicit ActivityExcessGibbs(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
};

// The excess enthalpy from the excess Gibbs energy of dependency 0:
// H^E = G^E - T dG^E/dT, with dG^E/dT the forward difference of that
// property's temperature step. -32767.0 when G^E is missing.
class ActivityExcessEnthalpy : public Property {
public:
    explicit ActivityExcessEnthalpy(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
};

// The ideal solution: ln gamma = 0 for every component.
class IdealActCoeff : public plat::CaseVectorProperty {
public:
    explicit IdealActCoeff(RegProp* reg) : CaseVectorProperty(reg) {}
    double* VectorCalc(PropertyInfo* info) override;
};

// Zero excess properties: 0.0, stored as the value, with T and P recorded.
class IdealGe : public Property {
public:
    explicit IdealGe(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
};

class IdealHe : public IdealGe {
public:
    using IdealGe::IdealGe;
};

class IdealSolutionGe : public IdealGe {
public:
    using IdealGe::IdealGe;
};

class IdealSolutionHe : public IdealGe {
public:
    using IdealGe::IdealGe;
};
