/*
 * Gives liquid activity models their link to a pair-parameter set, and computes the excess Gibbs
 * energy and enthalpy from the ln gamma they return. FinalizeProperty or ReinitializeProperty has
 * to run first, because both go through Bind, which sets the case size, the set and the work
 * arrays that the other methods rely on. During a calculation a derived model can ask
 * ParametersChanged whether its own copies are stale, resolve the request with RequestComponents
 * and end with Finish. The excess properties hold no parameters and work only through dependency
 * 0, enthalpy from Gibbs energy and Gibbs energy from ln gamma.
 */
#include "models/liquid/ActivityModel.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/eos/CubicFamily.h"
#include "models/liquid/Henry.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;

namespace plat {

// The flag has to equal 1 exactly; a null component or any other value counts as an ordinary one.
bool IsHenryComponent(ComponentInfo* c) {
    return c && c->IsHenry() == 1;
}

}  // namespace plat

// Starts not ready because FinalizeProperty returns at once on a ready property and would then
// never bind.
ActivityModel::ActivityModel(RegProp* reg) : Property(reg) {
    SetReady(false);
}

ActivityModel::~ActivityModel() = default;

const char* ActivityModel::IPKey() const {
    return GetIPName() ? GetIPName() : DefaultIPKey();
}

// The case size and the set come first, since the pair loop reads both. A single component has no
// pairs, so a missing set is reported only from two components on.
void ActivityModel::Bind() {
    ComponentManager* cm = GetComponentManager();
    m_nc = std::max(plat::CaseComponentCount(cm), 0);
    AllocateVector(std::max(m_nc, 1));
    m_ip = plat::CaseIPSet(cm, IPKey());
    SetIPInfo(m_ip);
    if (!m_ip && m_nc > 1) ErrorMsg("ActNoIPSet", GetName(), IPKey());
    InitializeIPMatrix();
    // Going through size 0 frees the arrays of an earlier binding, so nothing sized or filled for
    // the old case survives.
    ResizeWork(0);
    ResizeWork(m_nc);
    // Makes the next ParametersChanged return true. The watched addresses point into the set bound
    // before, so they must be dropped here and not read again.
    m_paramsSeen = false;
    m_watched.clear();
}

bool ActivityModel::ParametersChanged() {
    bool changed = !m_paramsSeen || (m_ip && m_ip->ModificationCount() != m_paramCount);
    // The loop runs to the end even when a change is already known, because each last-seen value
    // has to be refreshed; stopping early would report the same change again on the next call.
    for (auto& w : m_watched) {
        changed = changed || *w.first != w.second;
        w.second = *w.first;
    }
    m_paramsSeen = true;
    m_paramCount = m_ip ? m_ip->ModificationCount() : 0;
    return changed;
}

void ActivityModel::FinalizeProperty() {
    if (IsReady()) return;
    const EstimatorSettings e = Estimator();
    AllocateAijForEstimator(e.regression);
    SetNumberAijForEstimator(e.estimator);
    for (size_t k = 0; k < e.start.size(); ++k) SetAijEstimate(static_cast<int>(k), e.start[k]);
    SetOptimizerStep(0.1);
    Bind();
    SetReady(true);
}

// Repeats only the binding; the estimator counts, start values and optimizer step from
// FinalizeProperty stay as they are.
void ActivityModel::ReinitializeProperty() {
    SetReady(false);
    Bind();
    SetReady(true);
}

// With an ordinary component 0 and a Henry component 1, the visits are (0,0) default, (0,1)
// skipped, (1,0) fit then defaults, and (1,1) default.
bool ActivityModel::InitializeIPMatrix() {
    if (!m_ip || m_nc <= 0) return true;
    IPInfo& ip = *m_ip;
    ComponentManager* cm = GetComponentManager();

    // The Henry fit reads the case's components through a request on the
    // case's own list, so that positions are case indexes.
    std::vector<ComponentInfo*> components(static_cast<size_t>(m_nc));
    ComponentList caseList;
    for (int i = 0; i < m_nc; ++i) {
        components[static_cast<size_t>(i)] = plat::CaseComponentAt(cm, i);
        caseList.AddComponent(components[static_cast<size_t>(i)]);
    }
    std::unique_ptr<PropertyInfo> scratch;

    for (int i = 0; i < m_nc; ++i) {
        const bool henryI = plat::IsHenryComponent(components[static_cast<size_t>(i)]);
        for (int j = 0; j < m_nc; ++j) {
            const bool henryJ = plat::IsHenryComponent(components[static_cast<size_t>(j)]);
            if (henryI && !henryJ) {
                if (!HenryEntriesSet(ip, i, j)) {
                    // The request is built once, at the first pair that needs a fit, and shared by
                    // later ones; its temperature is 298.15 K.
                    if (!scratch) {
                        scratch = std::make_unique<PropertyInfo>(&caseList);
                        scratch->SetTemperature(298.15);
                    }
                    FillHenryPair(ip, i, j, scratch.get());
                }
                // Runs after the fit so that the defaults see the constants just written.
                DefaultPair(ip, i, j, true);
            } else if (henryJ && !henryI) {
                // Filled when the loop reaches (j, i).
                continue;
            } else {
                // Reached when both components are Henry components or neither is, which includes
                // the whole diagonal.
                DefaultPair(ip, i, j, false);
            }
        }
    }
    return true;
}

void ActivityModel::FillHenryPair(IPInfo& ip, int h, int s, PropertyInfo* info) {
    double c[4];
    bool published = false;
    if (!HenryLnConstants(h, s, info, c, published)) return;
    PutHenryConstants(ip, h, s, c);
    if (published) MarkHenryPairPublished(ip, h, s);
}

double** ActivityModel::GetBinaryAijArray(int i, int j) {
    if (!m_ip || !GetBinaryAijPointer()) return nullptr;
    const std::vector<double*> addresses = PairAddresses(*m_ip, i, j);
    const int n = std::min(static_cast<int>(addresses.size()), NumberOfAijforRegression());
    for (int k = 0; k < n; ++k) {
        // A null address is passed on but not watched, and an address already watched is not added
        // twice. Watching is needed because a write through the pointer does not pass through
        // PutKij.
        double* where = addresses[static_cast<size_t>(k)];
        SetBinaryAijArrayPointer(k, where);
        bool known = !where;
        for (const auto& w : m_watched) known = known || w.first == where;
        if (!known) m_watched.emplace_back(where, *where);
    }
    m_paramsSeen = false;  // the addresses were handed out through the set
    return GetBinaryAijPointer();
}

double ActivityModel::Param(int i, int j, int k, double def) const {
    if (!m_ip) return def;
    const double v = m_ip->GetKij(i, j, k);
    return IsEmptyValue(v) ? def : v;
}

void ActivityModel::Default(IPInfo& ip, int i, int j, int k, double value, IPEstimationMethods method) {
    // An entry that has no address in the set is left alone, and one that already holds a value is
    // never overwritten.
    if (IsEmptyValue(ip.GetKij(i, j, k)) && ip.GetKijAddr(i, j, k)) ip.PutKij(i, j, k, value, method);
}

bool ActivityModel::RequestComponents(PropertyInfo* info, std::vector<plat::ActivityComponent>& out) const {
    ComponentList* list = info->Get_pCL();
    const int n = info->GetNC();
    if (!list || !info->GetComposition() || n < 0 || n > m_nc || static_cast<int>(list->NC()) < n)
        return false;
    // The Henry flags of local components by case index, read again when
    // component data change (a component of the framework asks each time).
    if (m_henryGeneration != ComponentInfo::DataGeneration() || static_cast<int>(m_henry.size()) != m_nc) {
        m_henryGeneration = ComponentInfo::DataGeneration();
        m_henry.assign(static_cast<size_t>(m_nc), -1);
        m_henryOf.assign(static_cast<size_t>(m_nc), nullptr);
    }
    out.clear();
    for (int p = 0; p < n; ++p) {
        IndexedComponentInfo* e = (*list)[p];
        ComponentInfo* c = e ? e->GetComponent() : nullptr;
        if (!c) return false;
        // A list made outside a case carries no index: its positions are the case's.
        const int ci = e->GetIndex() == IndexedComponentInfo::kNoIndex ? p : e->GetIndex();
        if (ci < 0 || ci >= m_nc) return false;
        const size_t uci = static_cast<size_t>(ci);
        bool henry;
        // A cached flag counts only for the same component record, since another list may hold a
        // different record under the same case index.
        if (m_henryOf[uci] == c && m_henry[uci] >= 0) {
            henry = m_henry[uci] != 0;
        } else {
            henry = plat::IsHenryComponent(c);
            m_henryOf[uci] = c;
            // Storing -1 for a component of the framework keeps the test above from matching, so
            // its flag is asked for at every request.
            m_henry[uci] = c->IsCOMCalvex() ? -1 : henry ? 1 : 0;
        }
        out.push_back({p, ci, c, henry});
    }
    return true;
}

double* ActivityModel::Finish(PropertyInfo* info) {
    SetVariable(info);
    return GetVector();
}

// ---------------------------------------------------------------------------
// Excess-property companions.

double ActivityExcessGibbs::Calc(PropertyInfo* info) {
    std::vector<plat::RequestComponent>& rc = RequestWork();
    const double* lnGamma = plat::VectorOf(GetDependency(0), info);
    const double* x = info->GetComposition();
    if (!lnGamma || !x || info->GetNC() < 0 ||
        !plat::RequestComponents(info, std::numeric_limits<int>::max(), rc)) {
        SetValue(kEmptyValue);
        return kEmptyValue;
    }
    double sum = 0.0;
    for (size_t p = 0; p < rc.size(); ++p) {
        // Both x and ln gamma are read by request position. For x = 0.4 and 0.6 with ln gamma =
        // 0.5 and 0.2 the sum is 0.32, which at 300 K gives G^E = 798.2 kJ/kmol.
        if (plat::IsHenryComponent(rc[p].component) || x[p] <= plat::kTraceFraction) continue;
        sum += x[p] * lnGamma[p];
    }
    const double GE = plat::kGasConstant * info->GetTemperature() * sum;
    SetValue(GE);
    SetVariable(info);
    return GE;
}

double ActivityExcessEnthalpy::Calc(PropertyInfo* info) {
    Property* ge = GetDependency(0);
    if (!ge) return kEmptyValue;
    // Starts empty so that a derivative call that yields no G^E is recognised below. One call
    // supplies both the value and the slope.
    double GE = kEmptyValue;
    const double dGdT = ge->FirstTDerivative(info, &GE);
    if (IsEmptyValue(GE)) {
        SetValue(kEmptyValue);
        return kEmptyValue;
    }
    // With G^E = 800 kJ/kmol and a slope of 2 kJ/(kmol K) at 300 K, H^E is 200; a G^E proportional
    // to T gives zero.
    const double HE = GE - info->GetTemperature() * dGdT;
    SetValue(HE);
    SetVariable(info);
    return HE;
}

// ---------------------------------------------------------------------------
// Ideal solution and zero excess properties.

double* IdealActCoeff::VectorCalc(PropertyInfo* info) {
    double* out = Result(info);
    if (!out) return nullptr;
    // Only the entries of the request's components are written; any beyond them keep their old
    // contents.
    std::fill(out, out + info->GetNC(), 0.0);
    SetVariable(info);
    return out;
}

double IdealGe::Calc(PropertyInfo* info) {
    SetValue(0.0);
    SetVariable(info);
    return 0.0;
}

namespace {

// Constructing these objects at static initialisation registers each type under its name. The last
// three differ from IdealGe only in type and name.
RegisterProperty<IdealActCoeff> r_IdealActCoeff("IdealActCoeff");
RegisterProperty<IdealGe> r_IdealGe("IdealGe");
RegisterProperty<IdealHe> r_IdealHe("IdealHe");
RegisterProperty<IdealSolutionGe> r_IdealSolutionGe("IdealSolutionGe");
RegisterProperty<IdealSolutionHe> r_IdealSolutionHe("IdealSolutionHe");

}  // namespace
