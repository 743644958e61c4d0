#include "flash/TPEnvelope.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <utility>

#include "bramcore/LinePlot.h"
#include "bramcore/QnDebugOut.h"
#include "components/ComponentInfo.h"
#include "flash/EnvelopeControl.h"
#include "flash/EnvelopeInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "framework/RealMemoryPool.h"
#include "models/eos/CubicFamily.h"
#include "nexum/Messages.h"

using namespace FenwixEnums;

namespace {
constexpr double kEmpty = -32767.0;
constexpr int kStatusSlot = 2;
// Largest sum of squared residuals (ln f differences, the balance) of a row
// written to the envelope: its fugacities agree to about 1e-8.
constexpr double kRowResidual = 1e-16;
// The range an ln K is held to (that of the continuation's unknowns): K and
// its powers finite, no bound on how little of a component a phase holds.
constexpr double kLnKRange = 300.0;

double ClampedLog(double v) {
    if (v <= 1e-30) return -70.0;
    if (v >= 1e30) return 70.0;
    return std::log(v);
}

// v onto out right-aligned in width characters: an integer as printf's %d,
// a number as its %.<precision>f (fixed) or %.<precision>e (scientific).
void AppendRight(std::string& out, int v, size_t width) {
    char buf[16];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    const size_t len = static_cast<size_t>(r.ptr - buf);
    if (len < width) out.append(width - len, ' ');
    out.append(buf, len);
}

void AppendRight(std::string& out, double v, size_t width, int precision, std::chars_format form) {
    char buf[400];  // the longest fixed form of a double with a few decimals
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, form, precision);
    const size_t len = r.ec == std::errc() ? static_cast<size_t>(r.ptr - buf) : 0;
    if (len < width) out.append(width - len, ' ');
    out.append(buf, len);
}

// The mole-number columns of the Jacobian, each row of a component present
// (z above 1e-30): J_ij = -dN_ij d_j, or J_ij += dN_ij d_j where add. Each
// element takes the same operations however many lanes the loop runs in.
__attribute__((target_clones("avx2", "default"))) void MoleNumberColumns(int n, const double* z, double* const* J,
                                                                         double* const* dN, const double* d,
                                                                         bool add) {
    for (int i = 0; i < n; ++i) {
        if (z[i] <= 1e-30) continue;
        double* __restrict Ji = J[i];
        const double* __restrict Ni = dN[i];
        const double* __restrict di = d;
        if (add) {
            for (int j = 0; j < n; ++j) Ji[j] += Ni[j] * di[j];
        } else {
            for (int j = 0; j < n; ++j) Ji[j] = -Ni[j] * di[j];
        }
    }
}
}  // namespace

void TPEnvelope::SwapEnvelopeInfo(EnvelopeInfo*& a, EnvelopeInfo*& b) {
    std::swap(a, b);
}

void TPEnvelope::UpdateVar(double* vars) {
    m_T = std::exp(vars[m_nc]);
    m_P = std::exp(vars[m_nc + 1]);
}

double TPEnvelope::EnvelopeVarValue(int, double v) {
    return std::exp(v);
}

double TPEnvelope::TabularValue(double v) {
    return v > 0.0 ? std::log(v) : kEmpty;
}

unsigned char TPEnvelope::TdegKWithinBounds() {
    if (m_pure >= 0) {
        ComponentInfo* c = Component(m_pure);
        const double Tc = c ? c->BasicGet(CriticalTemperature) : kEmpty;
        if (Tc > 0.0 && !(m_T < Tc)) return 0;
    }
    return Envelope::TdegKWithinBounds();
}

double TPEnvelope::TemperatureShift(Phases phase, double T) {
    const double dP = m_dXdS[m_nc + 1], dT = m_dXdS[m_nc];
    if (std::fabs(dP) > 1e-12 && std::fabs(dT) > 1e-12)
        return dP / dT > 0.0 ? NumericalShift : -NumericalShift;
    return Envelope::TemperatureShift(phase, T);
}

double TPEnvelope::Jacob() {
    const int nc = m_nc;
    double* lnphi = m_pool->TempMemory(5 * nc);
    if (!lnphi) return -1.0;
    double* dT = lnphi + nc;
    double* dP = dT + nc;
    double* dxdl = dP + nc;
    double* dydl = dxdl + nc;

    double sx = 0.0, sy = 0.0, balance = 0.0;
    for (int i = 0; i < nc; ++i) {
        sx += m_x[i];
        sy += m_y[i];
        balance += m_y[i] - m_x[i];
    }
    m_F[nc] = balance;
    m_F[nc + 1] = 0.0;
    for (int i = 0; i < nc; ++i) {
        dxdl[i] = dydl[i] = 0.0;
        m_J[nc][i] = 0.0;
        if (TraceComponent(i)) continue;
        const double d = std::max(1.0 + (m_K[i] - 1.0) * m_beta, 1e-20);
        const double w = m_z[i] * m_K[i] / (d * d);
        m_J[nc][i] = w;
        dxdl[i] = sx > 0.0 ? -m_beta * w / sx : 0.0;
        dydl[i] = sy > 0.0 ? (1.0 - m_beta) * w / sy : 0.0;
    }

    bool ok =
        Cubgen(static_cast<unsigned>(nc), static_cast<Phases>(m_phaseX), m_T, m_P, m_x, lnphi, dT, dP, m_dN);
    if (ok)
        for (int i = 0; i < nc; ++i) {
            if (TraceComponent(i)) continue;
            m_F[i] = m_X[i] - lnphi[i];
            m_J[i][nc] = -dT[i];
            m_J[i][nc + 1] = -dP[i];
        }
    if (ok) MoleNumberColumns(nc, m_z, m_J, m_dN, dxdl, false);
    if (ok)
        ok = Cubgen(static_cast<unsigned>(nc), static_cast<Phases>(m_phaseY), m_T, m_P, m_y, lnphi, dT, dP,
                    m_dN);
    double sum = balance * balance;
    if (ok) MoleNumberColumns(nc, m_z, m_J, m_dN, dydl, true);
    if (ok)
        for (int i = 0; i < nc; ++i) {
            if (TraceComponent(i)) continue;
            m_F[i] += lnphi[i];
            m_J[i][nc] = (dT[i] + m_J[i][nc]) * m_T;
            m_J[i][nc + 1] = (dP[i] + m_J[i][nc + 1]) * m_P;
            m_J[i][i] += 1.0;
            if (std::fabs(m_X[i]) <= 20.0) sum += m_F[i] * m_F[i];
        }
    m_J[nc][nc] = m_J[nc][nc + 1] = 0.0;
    m_pool->FreeMemory(5 * nc);
    return ok ? sum : -1.0;
}

double TPEnvelope::Residual() {
    const int nc = m_nc;
    double* lnx = m_pool->TempMemory(2 * nc);
    if (!lnx) return -1.0;
    double* lny = lnx + nc;
    double balance = 0.0;
    for (int i = 0; i < nc; ++i) balance += m_y[i] - m_x[i];
    const bool ok =
        Cubgen(static_cast<unsigned>(nc), static_cast<Phases>(m_phaseX), m_T, m_P, m_x, lnx, nullptr, nullptr,
               nullptr) &&
        Cubgen(static_cast<unsigned>(nc), static_cast<Phases>(m_phaseY), m_T, m_P, m_y, lny, nullptr, nullptr,
               nullptr);
    double sum = balance * balance;
    for (int i = 0; ok && i < nc; ++i) {
        if (TraceComponent(i) || !(std::fabs(m_X[i]) <= 20.0)) continue;
        const double f = m_X[i] - lnx[i] + lny[i];
        sum += f * f;
    }
    m_pool->FreeMemory(2 * nc);
    return ok ? sum : -1.0;
}

bool TPEnvelope::SettleInactive() {
    const int nc = m_nc;
    std::vector<double>& lnx = m_scratchA;
    std::vector<double>& lny = m_scratchB;
    lnx.resize(static_cast<size_t>(nc));
    lny.resize(static_cast<size_t>(nc));
    bool changed = false;
    for (int pass = 0; pass < 8; ++pass) {
        bool any = false;
        for (int i = 0; i < nc; ++i) any = any || (!TraceComponent(i) && std::fabs(m_X[i]) > 20.0);
        if (!any) return changed;
        if (!Cubgen(static_cast<unsigned>(nc), static_cast<Phases>(m_phaseX), m_T, m_P, m_x, lnx.data(), nullptr,
                    nullptr, nullptr) ||
            !Cubgen(static_cast<unsigned>(nc), static_cast<Phases>(m_phaseY), m_T, m_P, m_y, lny.data(), nullptr,
                    nullptr, nullptr))
            return changed;
        double moved = 0.0;
        for (int i = 0; i < nc; ++i)
            if (!TraceComponent(i) && std::fabs(m_X[i]) > 20.0) {
                const double lnK = std::clamp(lnx[i] - lny[i], -kLnKRange, kLnKRange);
                moved = std::max(moved, std::fabs(lnK - m_X[i]));
                m_X[i] = lnK;
            }
        Vest();
        changed = changed || moved > 1e-10;
        if (moved < 1e-10) return changed;
    }
    return changed;
}

double TPEnvelope::MassPerVolume(int phase, const double* comp) {
    PropertyPackage* pp = Package();
    PropertyInfo* state = m_info ? m_info->m_info : nullptr;
    if (!pp || !state) return -1.0;
    const int nc = m_nc;
    std::vector<double>& w = m_scratchW;
    w.resize(static_cast<size_t>(nc));
    double sum = 0.0, mw = 0.0;
    for (int i = 0; i < nc; ++i) sum += comp[i] > 0.0 ? comp[i] : 0.0;
    if (!(sum > 0.0)) return -1.0;
    for (int i = 0; i < nc; ++i) {
        w[static_cast<size_t>(i)] = comp[i] > 0.0 ? comp[i] / sum : 0.0;
        ComponentInfo* c = Component(i);
        const double m = c ? c->BasicGet(MolecularWeight) : kEmpty;
        if (w[static_cast<size_t>(i)] > 0.0 && !(m > 0.0)) return -1.0;
        if (w[static_cast<size_t>(i)] > 0.0) mw += w[static_cast<size_t>(i)] * m;
    }
    const double T0 = state->GetTemperature(), P0 = state->GetPressure();
    state->SetComposition(w.data());
    state->SetTemperature(m_T);
    state->SetPressure(m_P);
    const double Z = pp->CalcProperty(static_cast<Phases>(phase), Zfactor, state);
    state->ResetComposition();
    state->SetTemperature(T0);
    state->SetPressure(P0);
    // At one T and P the mass density is proportional to M / Z.
    return Z > 0.0 && std::isfinite(Z) ? mw / Z : -1.0;
}

int TPEnvelope::LabelFromRoots() {
    const bool dew = m_beta >= 0.5;
    const int feed = dew ? m_phaseY : m_phaseX;
    const int incipient = dew ? m_phaseX : m_phaseY;
    if (feed != Vapour && incipient != Vapour) return SecondLiquid;
    // A vapour beside a liquid: which is which by density where the
    // package gives it (at tens of MPa the composition on the vapour root
    // can be the denser one): a denser phase forming is a dew point, a
    // lighter one a bubble point.
    const double rhoFeed = MassPerVolume(feed, m_z), rhoIncipient = MassPerVolume(incipient, dew ? m_x : m_y);
    if (rhoFeed > 0.0 && rhoIncipient > 0.0 && rhoFeed != rhoIncipient) return rhoIncipient > rhoFeed ? Vap : Liq;
    return feed == Vapour ? Vap : Liq;
}

bool TPEnvelope::UnsolvedStop() {
    const int nc = m_nc;
    double largest = 0.0;
    for (int i = 0; i < nc; ++i)
        if (!TraceComponent(i)) largest = std::max(largest, std::fabs(m_Xhist[i]));
    if (largest < 0.2) return false;
    m_status = NotConverged;
    m_unsolved.push_back(Stop{std::exp(m_Xhist[nc]), std::exp(m_Xhist[nc + 1])});
    return true;
}

bool TPEnvelope::OnBoundary() {
    const int nc = m_nc;
    m_other.clear();
    m_otherPhase = -1;
    const bool dew = m_beta >= 0.5;
    double* incipient = dew ? m_x : m_y;
    const int incipientPhase = dew ? m_phaseX : m_phaseY;
    const int feedPhase = dew ? m_phaseY : m_phaseX;
    std::vector<double>& a = m_scratchA;
    std::vector<double>& b = m_scratchB;
    a.resize(static_cast<size_t>(nc));
    b.resize(static_cast<size_t>(nc));
    // How much higher the residual Gibbs energy of comp is on the root it
    // was given than on the other root.
    // Both roots in one pass where the package allows (bound at this T and
    // P once, for the tangent-plane test that follows as well).
    // The feed's and the incipient phase's roots are kept for the test.
    const auto rootExcess = [&](double* comp, int phase, bool& ok) {
        const int other = phase == Vapour ? Liquid1 : Vapour;
        m_keepRoots = true;
        ok = phase == Vapour ? BothRoots(m_T, m_P, comp, a.data(), b.data())
                             : BothRoots(m_T, m_P, comp, b.data(), a.data());
        m_keepRoots = false;
        if (!ok)
            ok = Cubgen(static_cast<unsigned>(nc), static_cast<Phases>(phase), m_T, m_P, comp, a.data(), nullptr,
                        nullptr, nullptr) &&
                 Cubgen(static_cast<unsigned>(nc), static_cast<Phases>(other), m_T, m_P, comp, b.data(), nullptr,
                        nullptr, nullptr);
        double sum = 0.0, g = 0.0;
        for (int i = 0; i < nc; ++i) sum += comp[i] > 1e-30 ? comp[i] : 0.0;
        for (int i = 0; ok && i < nc; ++i)
            if (comp[i] > 1e-30) g += comp[i] / sum * (a[i] - b[i]);
        return g;
    };
    bool ok = true;
    // The feed on its metastable root: the equations describe no state of
    // the feed. The phase the stable feed forms first is looked for all the
    // same, as the edge to start from.
    std::vector<double>& w = m_scratchW;
    w.resize(static_cast<size_t>(nc));
    int phase = Vapour;
    if (rootExcess(m_z, feedPhase, ok) > 1e-10 || !ok) {
        if (!ok) return false;
        const double tm = FeedTangentPlane(m_T, m_P, incipient, incipientPhase, w.data(), &phase);
        if (tm < -1e-10 && std::isfinite(tm)) {
            m_other = w;
            m_otherPhase = phase;
        }
        return false;
    }
    // The incipient phase on its metastable root: on its stable root it
    // forms elsewhere.
    if (rootExcess(incipient, incipientPhase, ok) > 1e-10 || !ok) {
        if (ok) {
            m_other.assign(incipient, incipient + nc);
            m_otherPhase = incipientPhase == Vapour ? Liquid1 : Vapour;
        }
        return false;
    }
    bool unsettled = false;
    const double tm = FeedTangentPlane(m_T, m_P, incipient, incipientPhase, w.data(), &phase, &unsettled);
    if (tm < -1e-10) {
        if (std::isfinite(tm)) {
            m_other = w;
            m_otherPhase = phase;
        }
        return false;
    }
    // A trial that did not settle may still end below the plane: the point
    // is not shown to be an edge.
    return !unsettled;
}

void TPEnvelope::ClearHistory() {
    for (int i = 0; i < m_nVar; ++i) m_dXdS[i] = m_Xhist[i] = m_dXhist[i] = m_c2[i] = m_c3[i] = 0.0;
}

int TPEnvelope::StartOnOther(unsigned int spec) {
    const int nc = m_nc;
    if (static_cast<int>(m_other.size()) != nc || m_otherPhase < 0) return -1;
    const bool dew = m_beta >= 0.5;
    // Dew: x = z / K is the other phase; bubble: y = K z.
    for (int i = 0; i < nc; ++i) {
        if (TraceComponent(i)) continue;
        const double w = std::max(m_other[i], 1e-300);
        m_X[i] = std::clamp(dew ? std::log(m_z[i] / w) : std::log(w / m_z[i]), -kLnKRange, kLnKRange);
    }
    if (dew)
        m_phaseX = m_otherPhase;
    else
        m_phaseY = m_otherPhase;
    ClearHistory();
    Vest();
    int it = CalculateOnePoint(spec);
    // One more Newton step settles the point (its first convergence is by a
    // residual just below the tolerance).
    if (it > 0 && CalculateOnePoint(spec) <= 0) it = -1;
    if (it > 0) {
        double largest = 0.0;
        for (int i = 0; i < nc; ++i)
            if (!TraceComponent(i)) largest = std::max(largest, std::fabs(m_X[i]));
        if (largest < 0.005) it = -1;
    }
    const bool on = it > 0 && OnBoundary();
    if (it > 0 && !on) it = -1;
    return it;
}

int TPEnvelope::FollowOther(unsigned int& spec, double& s, const std::vector<double>& other, int otherPhase,
                            int& switches) {
    const int nc = m_nc, nVar = m_nVar;
    const std::vector<double> X0(m_Xhist, m_Xhist + nVar), d0(m_dXhist, m_dXhist + nVar);
    const int keptX = m_phaseX, keptY = m_phaseY;
    std::copy(X0.begin(), X0.end(), m_X);
    Vest();
    AddRow(ThreePhase, m_T, m_P);
    const Stop here{m_T, m_P};
    if (switches >= 2 * nc) {
        m_stops.push_back(here);
        return -1;
    }
    ++switches;
    unsigned int v = static_cast<unsigned>(std::fabs(d0[nc]) > std::fabs(d0[nc + 1]) ? nc : nc + 1);
    double dir = s * d0[v] < 0.0 ? -1.0 : 1.0;
    std::vector<double> start = X0;
    std::vector<double> phaseOther = other;
    int phaseOfOther = otherPhase;
    // Back at the three-phase point this edge started from, within a hair:
    // the edge went the wrong way from there (both ways lie on the boundary
    // for a hair, as the point itself is known only to the step's
    // precision). The other way is taken from there.
    const bool back = m_lastSwitch.valid && std::fabs(m_T - m_lastSwitch.T) < 0.5 &&
                      std::fabs(std::log(m_P / m_lastSwitch.P)) < 0.02 && !m_lastSwitch.bothTried;
    if (back) {
        start = m_lastSwitch.X;
        v = m_lastSwitch.spec;
        dir = -m_lastSwitch.sign;
        phaseOther = m_lastSwitch.other;
        phaseOfOther = m_lastSwitch.otherPhase;
        m_phaseX = m_lastSwitch.phaseX;
        m_phaseY = m_lastSwitch.phaseY;
    }
    const int fromX = m_phaseX, fromY = m_phaseY;
    constexpr double kFirstStep = 0.002;
    for (const double sign : {dir, -dir}) {
        if (back && sign != dir) break;
        std::copy(start.begin(), start.end(), m_X);
        m_X[v] += sign * kFirstStep;
        m_phaseX = fromX;
        m_phaseY = fromY;
        m_other = phaseOther;
        m_otherPhase = phaseOfOther;
        const int it = StartOnOther(v);
        if (it > 0) {
            spec = v;
            s = sign * kFirstStep;
            m_lastSwitch.valid = true;
            m_lastSwitch.bothTried = back || sign != dir;
            m_lastSwitch.T = EnvelopeVarValue(1, start[nc]);
            m_lastSwitch.P = EnvelopeVarValue(2, start[nc + 1]);
            m_lastSwitch.X = start;
            m_lastSwitch.spec = v;
            m_lastSwitch.sign = sign;
            m_lastSwitch.other = phaseOther;
            m_lastSwitch.otherPhase = phaseOfOther;
            m_lastSwitch.phaseX = fromX;
            m_lastSwitch.phaseY = fromY;
            return it;
        }
    }
    m_phaseX = keptX;
    m_phaseY = keptY;
    std::copy(X0.begin(), X0.end(), m_X);
    Vest();
    m_stops.push_back(here);
    return -1;
}

unsigned char TPEnvelope::InitTemperature() {
    const int nc = m_nc;
    double T = (4.0 * m_beta + 1.0) * EnvelopeControl::myDefaultTdegk;
    std::vector<double> Tc(nc, 0.0), Pc(nc, 0.0), w(nc, 0.0), factor(nc, 1.0);
    for (int i = 0; i < nc; ++i) {
        ComponentInfo* c = Component(i);
        if (!c) continue;
        Tc[i] = c->BasicGet(CriticalTemperature);
        Pc[i] = c->BasicGet(CriticalPressure);
        w[i] = c->BasicGet(AcentricFactor);
        if (w[i] == kEmpty) w[i] = 0.0;
        // Water gets a raised K so that its dew point does not set the start.
        if (c->IdGet() == plat::kWaterId) factor[i] = 10.0;
    }
    for (int it = 0; it < 30; ++it) {
        double f = 0.0, df = 0.0;
        for (int i = 0; i < nc; ++i) {
            if (TraceComponent(i)) {
                m_K[i] = 1.0;
                continue;
            }
            const double a = 5.3727 * (1.0 + w[i]);
            double K = Pc[i] / m_P * std::exp(std::max(a * (1.0 - Tc[i] / T), -80.0)) * factor[i];
            double dK = K * a * Tc[i] / (T * T);
            K = std::clamp(K, 1e-20, 1e20);
            m_K[i] = K;
            const double d = (K - 1.0) * m_beta + 1.0;
            f += m_z[i] * (K - 1.0) / d;
            df += m_z[i] * dK / (d * d);
        }
        if (!(df > 0.0)) break;
        const double dT = std::clamp(-f / df, -20.0, 20.0);
        T += dT;
        m_T = T;
        if (std::fabs(dT) <= 0.05) return 1;
    }
    m_T = T;
    return 0;
}

void TPEnvelope::CheckTemperature() {
    double Tlow = 100.0, Thigh1 = 300.0, Thigh2 = 250.0;
    if (m_pure >= 0) {
        ComponentInfo* c = Component(m_pure);
        const double Tc = c ? c->BasicGet(CriticalTemperature) : kEmpty;
        if (Tc > 0.0) {
            Tlow = 0.1 * Tc;
            Thigh1 = Thigh2 = 0.9 * Tc;
        }
    }
    while (m_T < Tlow && m_P < 100000.0) {
        m_P += 500.0;
        (void)InitTemperature();
    }
    for (;;) {
        if (m_T > Thigh1 && m_P > 200.0) {
            m_P -= 100.0;
            (void)InitTemperature();
        } else if (m_T > Thigh2 && m_P > 400.0) {
            m_P -= 100.0;
            (void)InitTemperature();
        } else {
            break;
        }
    }
}

void TPEnvelope::InitAlpha() {
    for (int i = 0; i < m_nc; ++i) {
        if (TraceComponent(i)) {
            m_X[i] = 0.0;
            m_K[i] = 1.0;
        } else {
            m_X[i] = ClampedLog(m_K[i]);
        }
    }
    m_X[m_nc] = std::log(m_T);
    m_X[m_nc + 1] = std::log(m_P);
}

int TPEnvelope::ExecuteEnvelope() {
    const int nc = m_nc;
    double Pmin = std::min(EnvelopeControl::myDefaultPkpa, m_P - 1.0), Pmax = 100000.0;
    if (m_pure >= 0) {
        ComponentInfo* c = Component(m_pure);
        const double Pc = c ? c->BasicGet(CriticalPressure) : kEmpty;
        Pmin = std::min(25.0, m_P - 1.0);
        if (Pc > 0.0) Pmax = std::min(0.97 * Pc, 100000.0);
    }
    const int target = m_control->m_targetIterations;
    const int maxPoints = m_control->m_maxPoints;
    const double initial = m_control->m_initialStep;
    double maxStep = m_control->m_maxStep;
    if (m_specMode == 1) maxStep = std::min(maxStep, 0.3);

    double s = 0.5;
    if (initial != kEmpty && m_P + m_stepDirection * initial >= 0.1)
        s = ClampedLog(m_P + initial) - ClampedLog(m_P);
    s = std::min(s, maxStep);
    if (std::fabs(s) < 0.005) s = s < 0.0 ? -0.005 : 0.005;
    s *= m_stepDirection;

    m_status = Normal;
    unsigned int spec = static_cast<unsigned>(nc + 1);
    int counter = 1, converged = 0, smallSteps = 0, lastIt = 0;
    // Edges of other phases started on this branch (each where the phase
    // before it stops being the first to form).
    int switches = 0, narrowing = 0;
    m_lastSwitch.valid = false;
    // The step ran into a state where another phase forms first; the edge
    // of that phase.
    bool metOther = false;
    std::vector<double> other;
    int otherPhase = -1;
    double critT = kEmpty, critP = kEmpty;
    std::vector<double> predicted(static_cast<size_t>(m_nVar)), kept(static_cast<size_t>(m_nVar));
    while (counter < maxPoints) {
        std::copy(m_X, m_X + m_nVar, predicted.begin());
        int it = CalculateOnePoint(spec);
        lastIt = it;
        if (it > 0 && m_pure < 0) {
            double largest = 0.0;
            for (int i = 0; i < nc; ++i)
                if (!TraceComponent(i)) largest = std::max(largest, std::fabs(m_X[i]));
            if (largest < (converged == 0 ? 0.005 : 1e-4)) it = -1;
        }
        // A point far from its prediction lies on another curve (past a
        // critical point near the highest pressure, Newton can land on the
        // edge of a second liquid far below in T): the step is shortened.
        if (it > 0 && converged > 0 && HasPreviousPoint(spec)) {
            const double jump = std::max(std::fabs(m_X[nc] - predicted[nc]), std::fabs(m_X[nc + 1] - predicted[nc + 1]));
            if (jump > std::max(0.05, 0.5 * std::fabs(s))) it = -1;
        }
        // Points reached in one Newton step from a close prediction have a
        // residual just below the tolerance: one more step settles them.
        if (it > 0) {
            std::copy(m_X, m_X + m_nVar, kept.begin());
            if (CalculateOnePoint(spec) <= 0) {
                std::copy(kept.begin(), kept.end(), m_X);
                Vest();
            }
            // A point taken for converged on a small Newton correction alone
            // (two dense liquids far up a second liquid's edge, where the
            // equations are nearly singular) whose fugacities still differ
            // is no saturation point: the step is shortened as for one that
            // will not solve.
            const double f = Residual();
            if (!(f >= 0.0) || f > kRowResidual) it = -1;
        }
        // A saturation point where the feed is no longer one stable phase (or
        // is one on the other root) lies inside a region of two or three
        // phases: not on the envelope.
        bool offBoundary = false;
        if (it > 0 && m_pure < 0 && !OnBoundary()) {
            offBoundary = true;
            it = -1;
        }
        if (it <= 0) {
            if (converged == 0) {
                // The first point: the phase that forms first has an edge of
                // its own, started from the same T or P.
                if (offBoundary && switches < 2 * nc) {
                    ++switches;
                    it = StartOnOther(spec);
                    while (it <= 0 && !m_other.empty() && switches < 2 * nc) {
                        ++switches;
                        it = StartOnOther(spec);
                    }
                }
                if (it <= 0) {
                    m_status = FirstPointFailed;
                    break;
                }
            } else {
                if (offBoundary && !m_other.empty()) {
                    metOther = true;
                    other = m_other;
                    otherPhase = m_otherPhase;
                }
                s *= 0.5;
                if (std::fabs(s / maxStep) < 1e-4) {
                    if (metOther) {
                        // The last point lies where two phases form at once:
                        // the edge goes on as the other phase's.
                        it = FollowOther(spec, s, other, otherPhase, switches);
                        metOther = false;
                        if (it <= 0) {
                            m_status = OtherPhaseFirst;
                            break;
                        }
                        // The other phase's edge counts its points anew.
                        counter = 1;
                    } else {
                        // Steps that shrink to nothing close to a critical
                        // point (ln K small) end there; far from one the edge
                        // ends at its last point, which is no critical point.
                        if (!UnsolvedStop() && !m_critFound) m_status = CriticalRegion;
                        break;
                    }
                } else {
                    Extrapolate(m_X, s);
                    Vest();
                    // Narrowing down on where another phase forms counts as
                    // no new point.
                    if (!offBoundary) ++counter;
                    continue;
                }
            }
        }
        lastIt = it;
        ++converged;
        (void)Revid(&spec, &s);
        UpdateVar(m_X);
        {
            // The progress line of each point, as printf's "Phase envelope:%3d
            // T=%9.3f, P=%12.2f, Step=%12.4e, spec=%2d, iter=%2d" would write
            // it, by to_chars (printf's formatting costs as much as a Newton
            // step here).
            std::string line;
            line.reserve(96);
            line = "Phase envelope:";
            AppendRight(line, counter, 3);
            line += " T=";
            AppendRight(line, m_T - 273.15, 9, 3, std::chars_format::fixed);
            line += ", P=";
            AppendRight(line, m_P, 12, 2, std::chars_format::fixed);
            line += ", Step=";
            AppendRight(line, s, 12, 4, std::chars_format::scientific);
            line += ", spec=";
            AppendRight(line, static_cast<int>(spec), 2);
            line += ", iter=";
            AppendRight(line, it, 2);
            UserStatusReport(Text(std::move(line)), kStatusSlot, 0);
        }
        if (m_critPassed) {
            critT = m_T;
            critP = m_P;
        }
        (void)CheckPhaseIdx();
        if (m_stopAfterCrit && m_critFound) break;
        if (m_pure < 0) {
            m_label = LabelFromRoots();
            // An ln K settled from beyond the range Newton works in can come
            // back into it (a gas whose amount in a water-rich liquid grows
            // from nothing to 1e-8): its amount then upsets the balance and
            // the other phases' fugacities by as much, and the point is
            // solved once more at the same fixed variable.
            if (SettleInactive()) {
                const std::vector<double> settled(m_X, m_X + m_nVar), slope(m_dXdS, m_dXdS + m_nVar);
                if (CalculateOnePoint(spec) > 0) {
                    (void)SettleInactive();
                } else {
                    std::copy(settled.begin(), settled.end(), m_X);
                    std::copy(slope.begin(), slope.end(), m_dXdS);
                    Vest();
                }
            }
        }
        AddRow(m_label, m_T, m_P);
        if (counter == m_backupPoint) {
            // Only the branch's first point: the edges of other phases count
            // their points anew.
            BackupResults();
            m_backupPoint = -32767;
        }
        if (m_P < Pmin || m_P > Pmax) break;

        if (metOther) {
            smallSteps = 0;
        } else if (std::fabs(s / maxStep) < 0.005) {
            if (++smallSteps >= 3) {
                double largest = 0.0;
                for (int i = 0; i < nc; ++i)
                    if (!TraceComponent(i)) largest = std::max(largest, std::fabs(m_X[i]));
                if (critT != kEmpty && std::fabs(m_T - critT) < 10.0 && std::fabs(m_P - critP) < 50.0)
                    m_status = CriticalRegion;
                else if (largest >= 0.2)
                    // Far from a critical point: the edge ends where its steps
                    // crawl, and the user is told where.
                    m_unsolved.push_back(Stop{m_T, m_P});
                else if (m_P > 1000.0 && !m_critFound)
                    m_status = CriticalRegion;
                break;
            }
        } else {
            smallSteps = 0;
        }

        // While the step narrows down on where another phase forms, it
        // only shrinks.
        if (converged >= 2 && !metOther) {
            if (it < target - 1) {
                s *= 2.0;
            } else if (it == target - 1) {
                s *= 1.5;
            } else if (it > target + 1) {
                bool apart = false;
                for (int i = 0; i < nc; ++i)
                    if (std::fabs(m_y[i] - m_x[i]) > 0.1) apart = true;
                if (apart) s *= 0.5;
            }
            if (std::fabs(s) > maxStep) s = s < 0.0 ? -maxStep : maxStep;
        }
        // Predict; a prediction onto ln K = 0 of the fixed variable (the
        // critical point itself) is stepped over.
        for (int tries = 0; tries < 10; ++tries) {
            Extrapolate(m_X, s);
            if (std::fabs(m_X[spec]) > 0.01) break;
            s *= 1.5;
            if (std::fabs(s) > 0.025) s *= 0.5;
        }
        Vest();
        // Points that narrow down on where another phase forms have a
        // budget of their own, so that the edge does not end short of that
        // point for want of points.
        if (!metOther || ++narrowing > maxPoints) ++counter;
    }
    // The points run out while the steps narrow down on a point that will
    // not solve, far from a critical point: the edge ends there (as above),
    // not for want of points.
    if (counter >= maxPoints && !(lastIt <= 0 && converged > 0 && UnsolvedStop())) {
        m_status = MaxPoints;
        // The open end of the branch: its last edge row.
        for (int r = m_info->NumbPoint() - 1; r >= 0; --r) {
            const double* row = m_info->DataPoint(r);
            if (row && (row[0] == Vap || row[0] == Liq || row[0] == SecondLiquid)) {
                m_pointLimit.push_back(LimitStop{row[1], row[2], maxPoints});
                break;
            }
        }
    }
    UserStatusClear(kStatusSlot);
    return lastIt;
}

void TPEnvelope::Retrace() {
    if (m_pure < 0) return;
    ComponentInfo* c = Component(m_pure);
    if (!c) return;
    const double Tc = c->BasicGet(CriticalTemperature), Pc = c->BasicGet(CriticalPressure);
    const int branchRows = m_info->NumbPoint();
    m_info->AddDataPoint(m_label, Tc, Pc, m_X, m_z, m_z);
    m_info->AddDataPoint(kEmpty, Tc, Pc, m_X, m_z, m_z);
    m_info->AddDataPoint(Crit, Tc, Pc, m_X, m_z, m_z);
    std::swap(m_phaseX, m_phaseY);
    m_label = 1 - m_label;
    for (int r = branchRows - 1; r >= 0; --r) {
        const double* row = m_info->DataPoint(r);
        const double T = row[1], P = row[2];
        m_info->AddDataPoint(m_label, T, P, m_X, m_z, m_z);
    }
}

bool TPEnvelope::HasEdgeRows(int type) const {
    for (int r = 0; r < m_info->NumbPoint(); ++r) {
        const double* row = m_info->DataPoint(r);
        if (row && row[0] == type) return true;
    }
    return false;
}

double TPEnvelope::FirstBranchPoint() {
    const int phaseX = m_phaseX, phaseY = m_phaseY;
    double P0 = m_P;
    m_raisedStart = false;
    for (int attempt = 0;; ++attempt) {
        InitAlpha();
        Vest();
        P0 = m_P;
        m_backupPoint = 1;
        (void)ExecuteEnvelope();
        // Where the first point lies inside a region of other phases (two
        // liquids below a heteroazeotrope's three-phase line) and the edge
        // there cannot be started, the edge is started higher up and traced
        // back down.
        if (m_status != FirstPointFailed || m_pure >= 0 || m_startGiven || attempt >= 4 || m_info->NumbPoint() > 0)
            break;
        m_phaseX = phaseX;
        m_phaseY = phaseY;
        m_P *= 4.0;
        m_raisedStart = true;
        (void)InitTemperature();
    }
    return P0;
}

unsigned char TPEnvelope::Execute(EnvelopeInfo* info, EnvelopeControl* control) {
    if (!info || !control) return 0;
    if (!ResetEnvelope(info, control)) return 0;
    m_stops.clear();
    m_unsolved.clear();
    m_pointLimit.clear();
    m_other.clear();
    m_otherPhase = -1;
    m_lastSwitch = Switch{};
    m_raisedStart = false;
    m_info->m_kind = 1;
    // The state's components stay as they are for the whole trace: a cubic
    // package resolves them once, not at every evaluation.
    const plat::CubicRequestHold hold(m_info->m_info);
    m_pure = InitEnvelope();
    if (!m_startGiven) {
        (void)InitTemperature();
        CheckTemperature();
    } else {
        m_beta = m_beta < 0.5 ? 0.0 : 1.0;
        m_label = m_beta < 0.5 ? Liq : Vap;
    }
    PropertyPackage* pp = Package();
    m_specMode = pp && pp->GetLVSameFormulation() == 1 ? 1 : 0;
    m_stopAfterCrit = 0;

    const double P0 = FirstBranchPoint();
    const int S1 = m_status;
    int last = S1;
    bool done = S1 == MaxPoints;

    if (!done && S1 != FirstPointFailed && (P0 > EnvelopeControl::myDefaultPkpa + 100.0 || m_raisedStart)) {
        // The part of the line below the start pressure, traced backwards
        // into a copy and put in front, so that the table reads in trace order.
        m_backupPoint = -32767;
        if (RestoreCondition()) {
            ReverseStepDirection();
            EnvelopeInfo* back = new EnvelopeInfo(*m_info);
            EnvelopeInfo* main = m_info;
            SwapEnvelopeInfo(m_info, back);
            (void)ExecuteEnvelope();
            SwapEnvelopeInfo(m_info, back);
            main->MergeData(*back, 0, 1);
            delete back;
            last = m_status;
            if (m_status == MaxPoints) done = true;
            // The backward run's status does not stand for the trace when
            // only its first point failed.
            if (m_status == FirstPointFailed) last = m_status = S1;
        }
    }

    if (!done && m_specMode != 1) {
        if (m_pure >= 0 && S1 != FirstPointFailed) {
            Retrace();
            done = true;
        } else if ((S1 == Normal || HasEdgeRows(Crit)) && HasEdgeRows(Vap) &&
                   (HasEdgeRows(Liq) || HasEdgeRows(SecondLiquid))) {
            done = true;
        }
    }
    // A branch that closed through the critical point without the other
    // edge (its steps past the critical point went nowhere): the other edge
    // is traced from its own start up to the critical point already found.
    const bool critKnown = HasEdgeRows(Crit);

    if (!done) {
        // The other saturation line.
        const double betaOther = 1.0 - m_beta;
        const unsigned char fromPhases = m_control->m_startFromPhases;
        m_control->m_startFromPhases = 0;
        m_pure = InitEnvelope();
        m_phaseY = Vapour;
        m_beta = betaOther;
        m_label = betaOther < 0.5 ? Liq : Vap;
        m_info->AddDataPoint(kEmpty, kEmpty, kEmpty, m_X, m_z, m_z);
        (void)InitTemperature();
        CheckTemperature();
        if (S1 == CriticalRegion || critKnown) m_stopAfterCrit = 1;
        m_critKnown = critKnown;
        EnvelopeInfo* other = new EnvelopeInfo(*m_info);
        EnvelopeInfo* main = m_info;
        SwapEnvelopeInfo(m_info, other);
        (void)FirstBranchPoint();
        SwapEnvelopeInfo(m_info, other);
        main->MergeData(*other, 1, 0);
        delete other;
        m_control->m_startFromPhases = fromPhases;
        last = m_status;
        // Both edges crawled to an end: a critical point there only where
        // the feed's criticality conditions are met close by (not where
        // the edges merely stopped, between a second liquid's edge and
        // another).
        double Tc = m_T, Pc = m_P;
        if (S1 == CriticalRegion && m_status == CriticalRegion && CriticalPointOfFeed(Tc, Pc)) {
            std::vector<double> X(m_X, m_X + m_nVar);
            X[static_cast<size_t>(m_nc)] = std::log(Tc);
            X[static_cast<size_t>(m_nc) + 1] = std::log(Pc);
            m_info->AddDataPoint(Crit, Tc, Pc, X.data(), m_z, m_z);
        }
    }

    if (m_info->NumbPoint() >= 2) m_info->AddDataPoint(kEmpty, kEmpty, kEmpty, m_X, m_z, m_z);
    (void)last;
    return m_status != FirstPointFailed;
}

void TPEnvelope::OutPut(QnDebugOut* out) {
    if (!out || !m_info) return;
    static const char* const kTypes[] = {"Vap ", "Liq ", "Crit", "Tmax", "Tmin", "Pmax", "Pmin", "Tab "};
    const int nc = m_info->NC();
    const int rows = m_info->NumbPoint();
    out->Print("\n             T C     P kPa   ln(K)");
    LinePlot plot(51, 81);
    plot.SetTitle("Phase envelope");
    plot.SetLabels("T C", "P kPa");
    for (int t = 0; t < 8; ++t)
        plot.NameMarker(t, std::string(kTypes[t], t == Tab || t == Vap || t == Liq ? 3 : 4),
                        t == Vap || t == Liq ? plat::SvgPlot::Line : plat::SvgPlot::Markers);
    for (int r = 0; r < rows; ++r) {
        const double* row = m_info->DataPoint(r);
        if (row[0] == kEmpty) {
            out->Print("\n  -*-*-*-*-*-*-*-*-*-*-*-*-*-");
            plot.AddPoint(kEmpty, kEmpty, -1);
            continue;
        }
        const int type = static_cast<int>(row[0]);
        out->Print("\n%3d ", r);
        out->Print("%s", type >= 0 && type < 8 ? kTypes[type] : "    ");
        out->Print(" %7.2f %9.2f", row[1] - 273.15, row[2]);
        if (!m_info->StoreTieLines())
            for (int i = 0; i < nc; ++i) out->Print(" %7.2f", row[3 + i]);
        plot.AddPoint(row[1] - 273.15, row[2], type);
    }
    if (rows >= 3) plot.Execute(out);
}
