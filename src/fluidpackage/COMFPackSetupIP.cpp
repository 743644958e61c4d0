// COMFPackSetup: the interaction parameters that the framework keeps per
// model (one matrix per model, a parameter per pane and ordered pair), read
// and written for the host's view and the fluid package, the defaults of the
// cubic equations of state, and copies to and from an IPInfo.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "calvex_api/ModelSet.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentManager.h"
#include "databases/IPManager.h"
#include "databases/IPInfo.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/COMSetupCalls.h"
#include "fluidpackage/FluidPackage.h"
#include "models/liquid/Henry.h"
#include "nexum/Messages.h"

using namespace comsetup;

namespace {

constexpr double kEmpty = -32767.0;
// A normal parameter that does not apply: the pair holds a non-condensable
// compound, whose parameters the Henry model gives. It reads as the one
// empty value, so that nothing takes it for a parameter.
constexpr double kHenryPair = kEmpty;
// Chien-Null markers in place of a value.
constexpr double kDiagonal = -3.0;
constexpr double kBothCondensable = -2.0;
constexpr double kBothNonCondensable = -1.0;

bool IsSymmetricCubic(const Text& model) {
    return model == "PR" || model == "SRK" || model == "LKP";
}

bool IsMarker(double x) {
    return x == kDiagonal || x == kBothCondensable || x == kBothNonCondensable;
}

// The ids of the components whose pairs with a hydrocarbon take COMskij.
bool TakesSkij(long id) {
    return id == 353 || id == 354 || id == 364 || id == 15;
}

}  // namespace

double COMFPackSetup::COMskij(int id, double liqden, double tboil) {
    const double api = 141500.0 / liqden - 131.5;
    const double tR = 1.8 * tboil;  // degrees Rankine
    const double x = tR * tR * liqden / 1000.0;
    if (id == 364) return 0.021 + 1.06e-7 * x - 1.05e-13 * x * x;
    if (id == 15) return 0.0883 - 2.06e-8 * x - 4e-14 * x * x + 2.252 / (api * api + 1.0);
    return 0.059 + 4.5e-8 * x - 9.27e-14 * x * x - 43.18 / (api * api + 1.0);
}

Text COMFPackSetup::GetSelectedIPModelName() const {
    return GetIPModelName(m_selectedIPModel);
}

HRESULT COMFPackSetup::ParameterObject(const Text& model, IDispatch** out) {
    *out = nullptr;
    Queried<ICompoundIPAccess> access(m_compoundCollectionObject);
    if (!access) return access.hr;
    Wide name(model);
    const HRESULT hr = access->get_InteractionParameters(name.s, out);
    if (hr != S_OK && *out) {
        (*out)->Release();
        *out = nullptr;
    }
    return hr == S_OK && !*out ? E_POINTER : hr;
}

IDispatch* COMFPackSetup::ParameterObjectOrReport(const Text& model) {
    IDispatch* object = nullptr;
    const HRESULT hr = ParameterObject(model, &object);
    if (hr == S_OK) return object;
    ErrorMsg("COMCalvex-get_InteractionParametersFailed", static_cast<long>(hr));
    return nullptr;
}

bool COMFPackSetup::ReadParameter(const Text& model, int pane, int i, int j, const char* valueKey, double& v) {
    v = kEmpty;
    IDispatch* object = ParameterObjectOrReport(model);
    if (!object) return false;
    Queried<IIPValueRead> read(object);
    object->Release();
    if (!read) {
        ErrorMsg("COMCalvex-QIFailed", static_cast<long>(read.hr));
        return false;
    }
    const HRESULT hr = read->get_Value(pane, i, j, &v);
    if (hr != S_OK) {
        v = kEmpty;
        ErrorMsg(valueKey, static_cast<long>(hr));
        return false;
    }
    return true;
}

bool COMFPackSetup::WriteParameter(const Text& model, int pane, int i, int j, double value, bool bothDirections,
                                   const char* queryKey, const char* putKey) {
    IDispatch* object = ParameterObjectOrReport(model);
    if (!object) return false;
    Queried<IIPSpecifiedValue> put(object);
    object->Release();
    if (!put) {
        ErrorMsg(queryKey, static_cast<long>(put.hr));
        return false;
    }
    HRESULT hr = put->PutSpecifiedValue(pane, i, j, value);
    if (hr == S_OK && bothDirections) hr = put->PutSpecifiedValue(pane, j, i, value);
    if (hr != S_OK) {
        ErrorMsg(putKey, static_cast<long>(hr));
        return false;
    }
    return true;
}

bool COMFPackSetup::ValidPair(int i, int j) {
    const int n = NumbComp();
    return i != j && i >= 0 && j >= 0 && i < n && j < n;
}

void COMFPackSetup::IPsChanged() {
    if (auto* owner = dynamic_cast<FluidPackage*>(OwnerViewable()))
        owner->BroadcastChange(FluidPackageDependent::InteractionParameters, nullptr);
}

// ---------------------------------------------------------------------------
// Defaults of the cubic equations of state

void COMFPackSetup::ResetKijs() {
    for (int m = 0; m < GetNumIPModels(); ++m) {
        const Text name = GetIPModelName(m);
        if (name == "PR" || name == "SRK") {
            SelectIPModel(m, 0);
            (void)COMResetKijs(0);
            return;
        }
    }
}

bool COMFPackSetup::COMResetKijs(int checkOnly) {
    return OnMain<bool>(
        [&] {
            const int n = NumbComp();
            const Text model = GetSelectedIPModelName();
            if (n == 0 || (model != "PR" && model != "SRK")) return false;
            if (model.IsEmpty()) {
                ErrorMsg("COMCalvex-SpecifyIPModelDoesNotExist", static_cast<long>(E_FAIL));
                return false;
            }
            if (checkOnly) return true;

            IDispatch* object = ParameterObjectOrReport(model);
            if (!object) return false;
            HRESULT hr = S_OK;
            Queried<IIPSpecification> spec(object);
            Queried<IIPValueRead> read(object);
            Queried<IIPValueWrite> write(object);
            object->Release();
            if (!spec) {
                ErrorMsg("COMCalvex-QIinSpecifyFailed", static_cast<long>(spec.hr));
                return false;
            }
            if (!read || !write) {
                ErrorMsg("COMCalvex-COMResetKijsFailed", static_cast<long>(!read ? read.hr : write.hr));
                return false;
            }

            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    if (i == j) continue;
                    ComponentInfo* ci = GetSelectedComponentInfoAt(i);
                    ComponentInfo* cj = GetSelectedComponentInfoAt(j);
                    if (!ci || !cj) continue;
                    int specified = 0;
                    hr = spec->IsSpecified(0, i, j, &specified);
                    if (hr != S_OK) {
                        ErrorMsg("COMCalvex-GetSpecMatrixValueFailed", static_cast<long>(hr));
                        return false;
                    }
                    if (specified) continue;  // the user's value stays
                    double v = kEmpty;
                    hr = read->get_Value(0, i, j, &v);
                    if (hr != S_OK) {
                        ErrorMsg("COMCalvex-COMResetKijsFailed", static_cast<long>(hr));
                        return false;
                    }
                    const bool hcI = static_cast<int>(ci->FamilyGet()) == 0;
                    const bool hcJ = static_cast<int>(cj->FamilyGet()) == 0;
                    const long idI = ci->IdGet(), idJ = cj->IdGet();
                    const bool noValue = v == kEmpty || v == 0.0;
                    double kij = v;
                    bool fill = false;
                    if (hcI && hcJ) {
                        // Critical-volume correlation of hydrocarbon pairs, with
                        // the exponents 0.16667 and 0.333 of the original fit.
                        if (noValue) {
                            const double vcI = ci->BasicGet(FenwixEnums::CriticalVolume);
                            const double vcJ = cj->BasicGet(FenwixEnums::CriticalVolume);
                            kij = 1.0 - std::pow(vcI * vcJ, 0.16667) /
                                            (0.5 * (std::pow(vcI, 0.333) + std::pow(vcJ, 0.333)));
                            fill = true;
                        }
                    } else if ((hcI && idJ == plat::kWaterId) || (hcJ && idI == plat::kWaterId)) {
                        // Hydrocarbon with water.
                        if (noValue) {
                            kij = 0.5;
                            fill = true;
                        }
                    } else if ((hcI && TakesSkij(idJ)) || (hcJ && TakesSkij(idI))) {
                        if (noValue) {
                            ComponentInfo* h = hcI && TakesSkij(idJ) ? ci : cj;
                            const long other = h == ci ? idJ : idI;
                            kij = COMskij(static_cast<int>(other), h->BasicGet(FenwixEnums::StdLiquidDensity),
                                          h->BasicGet(FenwixEnums::NormalBoilingPoint));
                            fill = true;
                        }
                    } else if (v == kEmpty) {
                        kij = 0.0;
                        fill = true;
                    }
                    if (!fill) continue;
                    hr = write->put_Value(0, i, j, kij);
                    if (hr != S_OK) {
                        ErrorMsg("COMCalvex-COMResetKijsFailed", static_cast<long>(hr));
                        return false;
                    }
                }
            }
            return true;
        },
        false);
}

// ---------------------------------------------------------------------------
// The Chien-Null matrix

double COMFPackSetup::GetChienNullIPs(int i, int j) {
    return OnMain<double>(
        [&] {
            if (i == j) return kDiagonal;
            const bool ncI = IsCompNonCondensable(i), ncJ = IsCompNonCondensable(j);
            if (!ncI && !ncJ) return kBothCondensable;
            if (ncI && ncJ) return kBothNonCondensable;
            if (!ValidPair(i, j) || GetNumIPModels() < 1 || GetSelectedIPModelName() != "CN") return kEmpty;
            double v = kEmpty;
            (void)ReadParameter(Text("CN"), m_selectedIPPane, i, j, "COMCalvex-get_ValueFailed", v);
            return v;
        },
        kEmpty);
}

void COMFPackSetup::SetChienNullIPs(int i, int j, double value) {
    OnMain<bool>(
        [&] {
            // The markers the matrix shows are not values to store.
            if (i == j || IsMarker(value)) return false;
            if (!ValidPair(i, j) || GetNumIPModels() < 1 || GetSelectedIPModelName() != "CN") return false;
            if (IsCompNonCondensable(i) || IsCompNonCondensable(j)) return false;
            if (!WriteParameter(Text("CN"), m_selectedIPPane, i, j, value, false, "COMCalvex-QIFailed",
                                "COMCalvex-PutSpecifiedValueFailed"))
                return false;
            IPsChanged();
            return true;
        },
        false);
}

// ---------------------------------------------------------------------------
// Normal parameters

double COMFPackSetup::GetNormalIPs(int i, int j) {
    return OnMain<double>(
        [&] {
            if (GetNumIPModels() < 1 || !ValidPair(i, j)) return kEmpty;
            const Text model = GetSelectedIPModelName();
            const bool ncI = IsCompNonCondensable(i), ncJ = IsCompNonCondensable(j);
            // A Henry constant exists only for a pair with one non-condensable compound.
            if (model == "HENRY" && ncI == ncJ) return kEmpty;
            double v = kEmpty;
            if (!ReadParameter(model, m_selectedIPPane, i, j,
                               model == "CN" ? "COMCalvex-getvalueFailed" : "COMCalvex-get_ValueFailed", v))
                return kEmpty;
            if (model != "CN" && model != "HENRY" && (ncI || ncJ) && IsHenryPresent()) return kHenryPair;
            return v;
        },
        kEmpty);
}

bool COMFPackSetup::PutIPs(int i, int j, int pane, double value, const Text& model, const char* queryKey) {
    if (!ValidPair(i, j) || GetNumIPModels() < 1) return false;
    if (model == "HENRY" && IsCompNonCondensable(i) == IsCompNonCondensable(j)) return false;
    return WriteParameter(model, pane, i, j, value, IsSymmetricCubic(model), queryKey, "COMCalvex-put_ValueFailed");
}

void COMFPackSetup::SetNormalIPs(int i, int j, double value) {
    OnMain<bool>(
        [&] {
            const Text model = GetSelectedIPModelName();
            if (!PutIPs(i, j, m_selectedIPPane, value, model,
                        model == "CN" ? "COMCalvex-getvalueFailed" : "COMCalvex-QIFailed"))
                return false;
            IPsChanged();
            return true;
        },
        false);
}

void COMFPackSetup::SetNormalIPsByPane(int i, int j, int pane, double value) {
    OnMain<bool>(
        [&] { return PutIPs(i, j, pane, value, GetSelectedIPModelName(), "COMCalvex-put_ValueFailed"); },
        false);
}

void COMFPackSetup::SetSpecificIPsByPane(int i, int j, int pane, double value, const Text& model) {
    (void)PutIPs(i, j, pane, value, model, "COMCalvex-put_ValueFailed");
}

// ---------------------------------------------------------------------------
// Copies to and from an IPInfo

void COMFPackSetup::SetCOMIPsFromIPInfo(IPInfo* info) {
    OnMain<bool>(
        [&] {
            const int n = NumbComp();
            if (!info || n < 1) return false;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    if (i != j) SetNormalIPs(i, j, info->GetKij(i, j, m_selectedIPPane));
            return true;
        },
        false);
}

void COMFPackSetup::SetIPInfoForEstimation(IPInfo* info) {
    OnMain<bool>(
        [&] {
            if (!info) return false;
            const int n = NumbComp();
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    if (i != j) info->PutKij(i, j, m_selectedIPPane, GetNormalIPs(i, j), IPMethodNotSet);
            return true;
        },
        false);
}

// ---------------------------------------------------------------------------
// Pairs without parameters

namespace {

// The activity models whose missing pairs the models take as zero: the
// library set of each and the pane that holds a pair's parameters.
struct MissingCheck {
    const char* model;
    const char* key;
    int pane;
};
constexpr MissingCheck kMissingChecks[] = {
    {"NRTL", "nrtl", 0},     {"UNIQUAC", "uq", 0},  {"WILSON", "wl", 0}, {"MARGULES", "marg", 0},
    {"VANLAAR", "vanl", 0},  {"GNRTL", "gnrtl", 1}, {"RKHMIX", "hmix", 0},
};

// A value that is no parameter: empty, or the zero a model puts in place
// of a missing pair (method 7), or a value never set.
bool NoParameter(const IPInfo& set, int i, int j, int pane) {
    const IPEstimationMethods m = set.GetKijStatus(i, j, pane);
    return plat::IsEmptyValue(set.GetKij(i, j, pane)) || m == IPMethodZeroKij || m == IPMethodNotSet ||
           m == IPMethodNone;
}

}  // namespace

void COMFPackSetup::CheckMissingIPs() {
    m_missingIPs = Text();
    FluidPackage* owner = dynamic_cast<FluidPackage*>(OwnerViewable());
    ComponentManager* cm = owner ? owner->GetComponentManager() : nullptr;
    const int n = NumbComp();
    if (n < 2) return;
    const bool henry = IsHenryPresent();
    std::vector<bool> nonCondensable;
    for (int i = 0; i < n; ++i) nonCondensable.push_back(henry && IsCompNonCondensable(i));
    auto nameOf = [&](int i) {
        ComponentInfo* c = cm && i < cm->ActualNC() ? cm->Comp(i) : nullptr;
        return c ? c->NameGet(0) : Text("component ") + Text(std::to_string(i + 1));
    };
    std::string status;
    IPManager* sets = cm ? cm->GetIPManager() : nullptr;
    IPInfo* liquidSet = nullptr;  // the set of the liquid's activity model, when it has one
    for (const Text& model : m_ipModelNames) {
        const MissingCheck* check = nullptr;
        for (const MissingCheck& c : kMissingChecks)
            if (model == c.model) check = &c;
        IPInfo* set = nullptr;
        if (check && sets)
            for (int k = 0; k < sets->GetIPInfoList().Count() && !set; ++k)
                if (sets->GetIPInfoList()[k] && sets->GetIPInfoList()[k]->GetName().EqualsNoCase(Text(check->key)))
                    set = sets->GetIPInfoList()[k];
        if (!set || set->GetNComponents() < n || check->pane >= set->GetVectorLength()) continue;
        if (!liquidSet) liquidSet = set;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                if (nonCondensable[static_cast<size_t>(i)] || nonCondensable[static_cast<size_t>(j)]) continue;
                if (!NoParameter(*set, i, j, check->pane) || !NoParameter(*set, j, i, check->pane)) continue;
                const std::string pair = model.str() + " " + nameOf(i).str() + " / " + nameOf(j).str();
                status += (status.empty() ? "" : "; ") + pair;
                if (std::find(m_reportedMissingIPs.begin(), m_reportedMissingIPs.end(), pair) !=
                    m_reportedMissingIPs.end())
                    continue;
                m_reportedMissingIPs.push_back(pair);
                // A notice, not an error: the package works (the pair is
                // ideal) and whatever the user does next goes on.
                NoticeMsg("MissingInteractionParameters", model.str().c_str(), nameOf(i).str().c_str(),
                          nameOf(j).str().c_str());
            }
    }
    // A liquid that takes Henry's law for its gases takes, for a gas-solvent
    // pair without a published Henry's constant, the regular-solution estimate
    // (in the model's set with the method of a Henry's-constant fit; a model
    // without a set, such as UNIFAC, estimates it at each call). Such a pair is
    // named as estimated: in water the estimate can be orders of magnitude off.
    for (int i = 0; i < n && henry; ++i) {
        if (!nonCondensable[static_cast<size_t>(i)]) continue;
        for (int j = 0; j < n; ++j) {
            if (nonCondensable[static_cast<size_t>(j)]) continue;
            ComponentInfo* gas = cm && i < cm->ActualNC() ? cm->Comp(i) : nullptr;
            ComponentInfo* solvent = cm && j < cm->ActualNC() ? cm->Comp(j) : nullptr;
            if (!gas || !solvent) continue;
            bool estimated = false;
            if (liquidSet && liquidSet->GetNComponents() >= n &&
                !plat::IsEmptyValue(liquidSet->GetKij(i, j, 0))) {
                estimated = liquidSet->GetKijStatus(i, j, 0) == IPMethodHenryLaw;
            } else {
                double c[4];
                estimated = !PublishedLnHenry(gas->IdGet(), solvent->IdGet(), c);
            }
            if (!estimated) continue;
            const std::string pair = "Henry " + nameOf(i).str() + " / " + nameOf(j).str() + " (estimated)";
            status += (status.empty() ? "" : "; ") + pair;
            if (std::find(m_reportedMissingIPs.begin(), m_reportedMissingIPs.end(), pair) !=
                m_reportedMissingIPs.end())
                continue;
            m_reportedMissingIPs.push_back(pair);
            NoticeMsg("HenryConstantEstimated", nameOf(i).str().c_str(), nameOf(j).str().c_str());
        }
    }
    m_missingIPs = Text(status);
}
