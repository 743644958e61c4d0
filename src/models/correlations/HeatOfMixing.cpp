#include "models/correlations/HeatOfMixing.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "framework/RegProp.h"
#include "models/eos/CubicFamily.h"
#include "nexum/Messages.h"
#include "oswin/Variant.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = -32767.0;
constexpr int kNc = HeatMixRK1::kCoefficients;
constexpr const char* kSetKey = "hmix";
// Status of a coefficient reset to its default 0.0.
constexpr IPEstimationMethods kDefaultStatus = IPMethodZeroKij;
// Status of a regressed coefficient.
constexpr IPEstimationMethods kRegressedStatus = static_cast<IPEstimationMethods>(15);
// A coefficient of this magnitude or more counts as given.
constexpr double kGiven = 1e-10;

// Components left out of the estimate (databank ids): the light gases and
// the other components a UNIFAC excess enthalpy does not describe.
constexpr long kExcludedIds[] = {1, 2, 23, 388, 20, 357, 22, 13, 28, 374, 21, 14, 15};

bool Excluded(long id) {
    for (long e : kExcludedIds)
        if (e == id) return true;
    return false;
}

// Both trace lines of a failed regression check.
void TraceKeys(const char* first, const char* second) {
    Trace(FindString(first), 0, 0);
    if (second) Trace(FindString(second), 0, 0);
}

}  // namespace

HeatMixRK1::HeatMixRK1(RegProp* reg) : Property(reg) {
    SetReady(false);
}

void HeatMixRK1::Bind() {
    ComponentManager* cm = GetComponentManager();
    IPInfo* ip = plat::CaseIPSet(cm, GetIPName() ? GetIPName() : kSetKey);
    // A set too small for the case's components or without ten coefficients
    // per pair cannot be read safely: the model then works without one.
    if (ip && (ip->GetNComponents() < m_nc || ip->GetVectorLength() < kNc)) ip = nullptr;
    SetIPInfo(ip);
    InitializeIPMatrix();
}

void HeatMixRK1::FinalizeProperty() {
    if (IsReady()) return;
    m_nc = std::max(plat::CaseComponentCount(GetComponentManager()), 0);
    AllocateAijForEstimator(2 * kNc);
    SetNumberAijForEstimator(2 * kNc);
    for (int k = 0; k < 2 * kNc; ++k) SetAijEstimate(k, 0.0);
    SetOptimizerStep(0.001);
    if (m_nc > 0) Bind();
    SetReady(true);
}

void HeatMixRK1::ReinitializeProperty() {
    SetReady(false);
    m_nc = std::max(plat::CaseComponentCount(GetComponentManager()), 0);
    AllocateVector(std::max(m_nc, 1));
    Bind();
    m_reinitialised = 1;
    FinalizeProperty();
    SetReady(true);
}

bool HeatMixRK1::InitializeIPMatrix() {
    IPInfo* ip = GetIPInfo();
    if (!ip) return true;
    ComponentManager* cm = GetComponentManager();
    for (int i = 0; i < m_nc; ++i) {
        ComponentInfo* ci = plat::CaseComponentAt(cm, i);
        for (int j = 0; j < m_nc; ++j) {
            ComponentInfo* cj = plat::CaseComponentAt(cm, j);
            const bool henryPair = ci && cj && ci->IsHenry() == 1 && cj->IsHenry() != 1;
            for (int k = 0; k < kNc; ++k) {
                if (henryPair || ip->GetKij(i, j, k) == kEmpty) {
                    ip->PutKij(i, j, k, 0.0, kDefaultStatus);
                    ip->PutKij(j, i, k, 0.0, kDefaultStatus);
                }
            }
        }
    }
    return true;
}

double** HeatMixRK1::GetBinaryAijArray(int i, int j) {
    IPInfo* ip = GetIPInfo();
    double** array = GetBinaryAijPointer();
    if (!ip || !array || i < 0 || j < 0 || i >= m_nc || j >= m_nc) return nullptr;
    for (int k = 0; k < kNc; ++k) {
        SetBinaryAijArrayPointer(2 * k, ip->GetKijAddr(i, j, k));
        SetBinaryAijArrayPointer(2 * k + 1, ip->GetKijAddr(j, i, k));
    }
    return array;
}

double HeatMixRK1::ExcessEnthalpy(PropertyInfo* info, int form) {
    IPInfo* ip = GetIPInfo();
    if (!info || m_nc < 1 || info->GetNC() < 1) return 0.0;
    std::vector<plat::RequestComponent>& comps = RequestWork();
    if (!ip || !plat::RequestComponents(info, m_nc, comps)) return 0.0;
    const double* x = info->GetComposition();
    const int n = info->GetNC();
    double sum = 0.0;
    for (int p = 0; p < n; ++p) {
        for (int q = 0; q < n; ++q) {
            if (p == q || x[p] < 1e-30 || x[q] < 1e-30) continue;
            const int i = comps[static_cast<size_t>(p)].caseIndex;
            const int j = comps[static_cast<size_t>(q)].caseIndex;
            double u = x[p] - x[q];
            if (form == 2) u /= x[p] + x[q];
            if (form == 3) u *= x[p] + x[q];
            // Every a_k multiplies u^k; an empty coefficient is left out.
            double S = 0.0, uk = 1.0;
            for (int k = 0; k < kNc; ++k, uk *= u) {
                const double a = ip->GetKij(j, i, k);
                if (a != kEmpty) S += a * uk;
            }
            sum += x[p] * x[p] * x[q] * S;
        }
    }
    return sum;
}

void HeatMixRK1::StorePair(int a, int b, const double* c, int status) {
    IPInfo* ip = GetIPInfo();
    const auto s = static_cast<IPEstimationMethods>(status);
    for (int k = 0; k < kNc; ++k) {
        ip->PutKij(b, a, k, c[k], s);
        ip->PutKij(a, b, k, (k % 2 ? -1.0 : 1.0) * c[k], s);
    }
}

void HeatMixRK1::ResetPair(int a, int b) {
    IPInfo* ip = GetIPInfo();
    for (int k = 0; k < kNc; ++k) {
        ip->PutKij(a, b, k, 0.0, kDefaultStatus);
        ip->PutKij(b, a, k, 0.0, kDefaultStatus);
    }
}

// ---------------------------------------------------------------------------
// Estimate from a predictive package

void HeatMixRK1::EstimateUNI(int mode, double T, PropertyPackage* package) {
    IPInfo* ip = GetIPInfo();
    ComponentManager* cm = GetComponentManager();
    if (!ip || !cm || !package) return;
    const double TK = T + 273.15;
    ComponentList* list = cm->GetCompList();
    const int nc = std::min(m_nc, static_cast<int>(list->NC()));

    auto given = [&](int i, int j) {
        for (int k = 0; k < kNc; ++k)
            if (std::fabs(ip->GetKij(i, j, k)) >= kGiven) return true;
        return false;
    };
    bool anyGiven = false;
    for (int i = 0; i < nc && !anyGiven; ++i)
        for (int j = 0; j < nc && !anyGiven; ++j) anyGiven = i != j && given(i, j);
    if (anyGiven) ErrorMsg("HMixCoeff");

    static const double grid[5] = {0.001, 0.3, 0.5, 0.7, 0.999};
    const int status = mode == 1 ? 0 : 1;
    for (int i = 0; i < nc; ++i) {
        for (int j = i + 1; j < nc; ++j) {
            if (given(i, j)) continue;
            ComponentInfo* ci = plat::CaseComponentAt(cm, i);
            ComponentInfo* cj = plat::CaseComponentAt(cm, j);
            if (!ci || !cj || Excluded(ci->IdGet()) || Excluded(cj->IdGet())) continue;

            std::unique_ptr<ComponentList> pair(list->BinaryFilter(i, j));
            double H[5];
            bool pointsOk = pair != nullptr;
            if (pair) {
                PropertyInfo state(pair.get());
                state.SetTemperature(TK);
                state.SetPressure(101.325);
                for (int m = 0; m < 5; ++m) {
                    state.GetComposition()[0] = grid[m];
                    state.GetComposition()[1] = 1.0 - grid[m];
                    VARIANT v;
                    VariantInit(&v);
                    H[m] = kEmpty;
                    if (package->COMCalcProperty(Liquid1, FenwixEnums::ExcessEnthalpy, &state, &v) == S_OK &&
                        v.vt == VT_R8)
                        H[m] = v.dblVal;
                    VariantClear(&v);
                    // A point the package could not give would be fitted as a
                    // value of -32767 kJ/kmol: the pair is not estimated.
                    if (H[m] == kEmpty) pointsOk = false;
                }
            }
            pair.reset();

            double c[kNc];
            double x[5] = {grid[0], grid[1], grid[2], grid[3], grid[4]};
            if (pointsOk && FitForHeatMix(c, x, H, TK)) {
                for (int k = 0; k < kNc; ++k) {
                    if (c[k] == kEmpty) {
                        ip->PutKij(i, j, k, 0.0, kDefaultStatus);
                        ip->PutKij(j, i, k, 0.0, kDefaultStatus);
                    } else {
                        const auto s = static_cast<IPEstimationMethods>(status);
                        ip->PutKij(j, i, k, c[k], s);
                        ip->PutKij(i, j, k, (k % 2 ? -1.0 : 1.0) * c[k], s);
                    }
                }
            } else {
                ErrorMsg("HMixRegFail");
                ResetPair(i, j);
            }
        }
    }
}

int HeatMixRK1::FitForHeatMix(double* c, double* x, double* H, double /*T*/) {
    double a[11][11] = {};
    double b[11][11] = {};
    for (int m = 0; m < 5; ++m) {
        const double u = 2.0 * x[m] - 1.0;
        double uk = 1.0;
        for (int k = 0; k < 5; ++k, uk *= u) a[m + 1][k + 1] = uk;
        // y = H/(x (1 - x)); a pure point leaves the system without a solution.
        const double xx = x[m] * (1.0 - x[m]);
        if (xx == 0.0) return 0;
        b[m + 1][1] = H[m] / xx;
    }
    if (!GaussJ(a, 5, b, 1)) return 0;
    for (int k = 0; k < 5; ++k) c[k] = b[k + 1][1];
    for (int k = 5; k < kNc; ++k) c[k] = 0.0;
    return 1;
}

// ---------------------------------------------------------------------------
// Regression to measured excess enthalpies

int HeatMixRK1::HMixRegress(int nPoints, int nComp, double* T, double* P, double** x, double* H, double* w,
                            const char* ipKey, int* flags) {
    if (nComp < 2) {
        TraceKeys("HMixPure", nullptr);
        return 0;
    }
    if (!ipKey || std::strcmp(ipKey, kSetKey) != 0) {
        TraceKeys("HMixViewIP1", "HMixViewIP2");
        return 0;
    }
    IPInfo* ip = GetIPInfo();
    if (nPoints < 1 || !T || !P || !x || !H || !w || !flags || !ip || nComp > ip->GetNComponents()) return 0;
    for (int m = 1; m < nPoints; ++m) {
        if (std::fabs(T[m] - T[0]) > 0.001 || std::fabs(P[m] - P[0]) > 0.001) {
            TraceKeys("HMixTPNotSame1", "HMixTPNotSame2");
            return 0;
        }
    }

    // The two present components, from the first point; every later point
    // must hold the same two.
    int present[2] = {-1, -1};
    for (int m = 0; m < nPoints; ++m) {
        int found = 0;
        for (int c = 0; c < nComp; ++c) {
            const double xc = x[m][c];
            if (std::fabs(xc - 1.0) <= 1e-10) {
                TraceKeys("HMixAlmostPure1", "HMixAlmostPure2");
                return 0;
            }
            if (xc <= 1e-30) continue;
            if (found >= 2) {
                TraceKeys("HMixNeedBinary1", "HMixNeedBinary2");
                return 0;
            }
            if (m == 0) {
                present[found] = c;
            } else if (present[found] != c) {
                TraceKeys("HMixMisMatch1", "HMixMisMatch2");
                return 0;
            }
            ++found;
        }
        // A point with a single component holds nothing of the mixture.
        if (found < 2) {
            TraceKeys("HMixNeedBinary1", "HMixNeedBinary2");
            return 0;
        }
    }
    const int A = present[0];
    const int B = present[1];

    int flag[kNc];
    int nFree = 0;
    for (int k = 0; k < kNc; ++k) {
        flag[k] = flags[(k * nComp + B) * nComp + A];
        if (flag[k] == 2) ++nFree;
    }
    if (nFree == 0) {
        TraceKeys("HMixAllFixed1", "HMixAllFixed2");
        return 0;
    }

    // y = H/(x_A x_B) less the fixed terms, fitted by the free powers of u.
    double alpha[11][11] = {};
    double beta[11][11] = {};
    for (int m = 0; m < nPoints; ++m) {
        const double xa = x[m][A];
        const double u = xa - (1.0 - xa);
        double y = H[m] / ((1.0 - xa) * xa);
        double uk[kNc];
        uk[0] = 1.0;
        for (int k = 1; k < kNc; ++k) uk[k] = uk[k - 1] * u;
        for (int k = 0; k < kNc; ++k) {
            if (flag[k] == 0 || flag[k] == 1) {
                const double a = ip->GetKij(B, A, k);
                if (a != kEmpty) y -= a * uk[k];
            }
        }
        int r = 0;
        for (int k = 0; k < kNc; ++k) {
            if (flag[k] != 2) continue;
            ++r;
            int s = 0;
            for (int l = 0; l <= k; ++l) {
                if (flag[l] != 2) continue;
                ++s;
                alpha[r][s] += w[m] * uk[k] * uk[l];
            }
            beta[r][1] += w[m] * y * uk[k];
        }
    }
    for (int r = 1; r <= nFree; ++r)
        for (int s = r + 1; s <= nFree; ++s) alpha[r][s] = alpha[s][r];
    if (!GaussJ(alpha, nFree, beta, 1)) return 0;

    int r = 0;
    for (int k = 0; k < kNc; ++k) {
        if (flag[k] == 2) {
            const double c = beta[++r][1];
            ip->PutKij(B, A, k, c, kRegressedStatus);
            ip->PutKij(A, B, k, (k % 2 ? -1.0 : 1.0) * c, kRegressedStatus);
        } else if (flag[k] == 0 || flag[k] == 1) {
            // A fixed coefficient keeps its stored value; an empty one becomes 0.
            if (ip->GetKij(B, A, k) == kEmpty) {
                ip->PutKij(A, B, k, 0.0, kDefaultStatus);
                ip->PutKij(B, A, k, 0.0, kDefaultStatus);
            }
        } else {
            // Left out of the model.
            ip->PutKij(A, B, k, 0.0, kDefaultStatus);
            ip->PutKij(B, A, k, 0.0, kDefaultStatus);
        }
    }
    return 1;
}

int HeatMixRK1::GaussJ(double a[][11], int n, double b[][11], int m) {
    if (n < 1) return 1;
    if (n > 10) return 0;
    int indxc[11] = {}, indxr[11] = {}, ipiv[11] = {};
    for (int step = 1; step <= n; ++step) {
        double big = 0.0;
        int irow = 0, icol = 0;
        for (int j = 1; j <= n; ++j) {
            if (ipiv[j] == 1) continue;
            for (int k = 1; k <= n; ++k) {
                if (ipiv[k] == 0) {
                    if (std::fabs(a[j][k]) >= big) {
                        big = std::fabs(a[j][k]);
                        irow = j;
                        icol = k;
                    }
                } else if (ipiv[k] > 1) {
                    return 0;
                }
            }
        }
        if (icol == 0) return 0;
        ++ipiv[icol];
        if (ipiv[icol] > 1) return 0;
        if (irow != icol) {
            for (int l = 1; l <= n; ++l) std::swap(a[irow][l], a[icol][l]);
            for (int l = 1; l <= m; ++l) std::swap(b[irow][l], b[icol][l]);
        }
        indxr[step] = irow;
        indxc[step] = icol;
        // A zero (or not finite) pivot: the system has no unique solution.
        if (a[icol][icol] == 0.0 || !std::isfinite(a[icol][icol])) return 0;
        const double pivinv = 1.0 / a[icol][icol];
        a[icol][icol] = 1.0;
        for (int l = 1; l <= n; ++l) a[icol][l] *= pivinv;
        for (int l = 1; l <= m; ++l) b[icol][l] *= pivinv;
        for (int ll = 1; ll <= n; ++ll) {
            if (ll == icol) continue;
            const double dum = a[ll][icol];
            a[ll][icol] = 0.0;
            for (int l = 1; l <= n; ++l) a[ll][l] -= a[icol][l] * dum;
            for (int l = 1; l <= m; ++l) b[ll][l] -= b[icol][l] * dum;
        }
    }
    for (int l = n; l >= 1; --l) {
        if (indxr[l] != indxc[l])
            for (int k = 1; k <= n; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
    }
    return 1;
}

int HMixRegressIP(PropertyPackage* package, int nPoints, int nComp, double* T, double* P, double** x,
                  double* H, double* w, const char* ipKey, int* flags) {
    if (!package) return 0;
    auto* hmix = dynamic_cast<HeatMixRK1*>(package->GetMajorProp(Liquid1, FenwixEnums::ExcessEnthalpy));
    if (!hmix) return 0;
    return hmix->HMixRegress(nPoints, nComp, T, P, x, H, w, ipKey, flags);
}

RegisterProperty<HeatMixRK1> r_HeatMixRK1("HeatMixRK1");
RegisterProperty<HMixEQ1> r_HMixEQ1("HMixEQ1");
RegisterProperty<HMixEQ2> r_HMixEQ2("HMixEQ2");
RegisterProperty<HMixEQ3> r_HMixEQ3("HMixEQ3");
