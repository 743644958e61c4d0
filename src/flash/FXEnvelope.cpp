#include "flash/FXEnvelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bramcore/QnDebugOut.h"
#include "bramcore/TernaryLinePlot.h"
#include "components/ComponentInfo.h"
#include "flash/EnvelopeControl.h"
#include "flash/EnvelopeInfo.h"
#include "flash/FlashUtility.h"
#include "flash/PhaseInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RealMemoryPool.h"
#include "models/eos/CubicFamily.h"

using namespace FenwixEnums;

namespace {
constexpr double kEmpty = -32767.0;
constexpr double kTrace = 1e-30;
}  // namespace

void FXEnvelope::MemoryAllocation(int nc) {
    Envelope::MemoryAllocation(nc);
    m_feedA.assign(static_cast<size_t>(std::max(nc, 0)), 0.0);
    m_feedB.assign(static_cast<size_t>(std::max(nc, 0)), 0.0);
}

void FXEnvelope::UpdateVar(double* vars) {
    m_beta = vars[m_nc];
    m_a = vars[m_nc + 1];
    for (int i = 0; i < m_nc; ++i) m_z[i] = (1.0 - m_a) * m_feedA[i] + m_a * m_feedB[i];
}

unsigned char FXEnvelope::CheckUpdate() {
    double Kmin = std::numeric_limits<double>::max(), Kmax = -Kmin;
    for (int i = 0; i < m_nc; ++i) {
        if (TraceComponent(i)) continue;
        Kmin = std::min(Kmin, m_K[i]);
        Kmax = std::max(Kmax, m_K[i]);
    }
    // Every (K_i - 1) beta + 1 must stay positive.
    const double lower = Kmax > 1.0 ? 1.0 / (1.0 - Kmax) : -std::numeric_limits<double>::infinity();
    const double upper = Kmin < 1.0 ? 1.0 / (1.0 - Kmin) : std::numeric_limits<double>::infinity();
    if (m_beta >= lower && m_beta <= upper) return 1;
    m_status = OutOfBounds;
    return 0;
}

double FXEnvelope::Jacob() {
    const int nc = m_nc;
    double* lnphi = m_pool->TempMemory(7 * nc);
    if (!lnphi) return -1.0;
    double* dxdl = lnphi + nc;
    double* dydl = dxdl + nc;
    double* dxdb = dydl + nc;
    double* dydb = dxdb + nc;
    double* dxda = dydb + nc;
    double* dyda = dxda + nc;

    double sx = 0.0, sy = 0.0;
    for (int i = 0; i < nc; ++i) {
        sx += m_x[i];
        sy += m_y[i];
    }
    if (!(sx > 0.0) || !(sy > 0.0)) {
        m_pool->FreeMemory(7 * nc);
        return -1.0;
    }
    double balance = 0.0, jbb = 0.0, jba = 0.0;
    for (int i = 0; i < nc; ++i) {
        dxdl[i] = dydl[i] = dxdb[i] = dydb[i] = dxda[i] = dyda[i] = 0.0;
        m_J[nc][i] = 0.0;
        if (TraceComponent(i)) continue;
        const double K = m_K[i];
        const double d = std::max((K - 1.0) * m_beta + 1.0, 1e-20);
        const double w = m_z[i] * K / (d * d);
        balance += m_y[i] - m_x[i];
        m_J[nc][i] = w;
        jbb -= (m_y[i] - m_x[i]) * (K - 1.0) / d;
        jba += (K - 1.0) * (m_feedB[i] - m_feedA[i]) / d;
        // Amounts of the two phases per mole of the normalised phase.
        dxdl[i] = -m_beta * w / sx;
        dydl[i] = (1.0 - m_beta) * w / sy;
        dxdb[i] = -(m_y[i] - m_x[i]) / d / sx;
        dydb[i] = -K * (m_y[i] - m_x[i]) / d / sy;
        dxda[i] = (m_feedB[i] - m_feedA[i]) / d / sx;
        dyda[i] = K * (m_feedB[i] - m_feedA[i]) / d / sy;
    }
    m_F[nc] = balance;
    m_F[nc + 1] = 0.0;
    m_J[nc][nc] = jbb;
    m_J[nc][nc + 1] = jba;

    bool ok = Cubgen(static_cast<unsigned>(nc), static_cast<Phases>(m_phaseX), m_T, m_P, m_x, lnphi, nullptr,
                     nullptr, m_dN);
    if (ok)
        for (int i = 0; i < nc; ++i) {
            if (TraceComponent(i)) continue;
            m_F[i] = m_X[i] - lnphi[i];
            double cb = 0.0, ca = 0.0;
            for (int j = 0; j < nc; ++j) {
                m_J[i][j] = -m_dN[i][j] * dxdl[j];
                cb -= m_dN[i][j] * dxdb[j];
                ca -= m_dN[i][j] * dxda[j];
            }
            m_J[i][nc] = cb;
            m_J[i][nc + 1] = ca;
        }
    if (ok)
        ok = Cubgen(static_cast<unsigned>(nc), static_cast<Phases>(m_phaseY), m_T, m_P, m_y, lnphi, nullptr,
                    nullptr, m_dN);
    double sum = balance * balance;
    if (ok)
        for (int i = 0; i < nc; ++i) {
            if (TraceComponent(i)) continue;
            m_F[i] += lnphi[i];
            for (int j = 0; j < nc; ++j) {
                m_J[i][j] += m_dN[i][j] * dydl[j];
                m_J[i][nc] += m_dN[i][j] * dydb[j];
                m_J[i][nc + 1] += m_dN[i][j] * dyda[j];
            }
            m_J[i][i] += 1.0;
            sum += m_F[i] * m_F[i];
        }
    m_pool->FreeMemory(7 * nc);
    return ok ? sum : -1.0;
}

bool FXEnvelope::RestartFeeds() {
    const int nc = m_nc;
    std::vector<double> mid(m_z, m_z + nc);
    double d11 = 0.0, d22 = 0.0, d12 = 0.0;
    for (int i = 0; i < nc; ++i) {
        if (!(m_feedA[i] > kTrace && m_feedB[i] > kTrace)) continue;
        mid[i] = 0.5 * (m_x[i] + m_y[i]);
        const double d1 = mid[i] - m_feedB[i], d2 = m_y[i] - m_x[i];
        d11 += d1 * d1;
        d22 += d2 * d2;
        d12 += d1 * d2;
    }
    if (!(d11 > 0.0 && d22 > 0.0) || std::fabs(d12) / std::sqrt(d11 * d22) <= 0.9) return false;
    int j = -1;
    double best = 0.0;
    for (int i = 0; i < nc; ++i) {
        if (!(m_feedA[i] > kTrace && m_feedB[i] > kTrace) || !(m_feedB[i] < 0.999)) continue;
        const double rise = mid[i] - m_feedA[i];
        if (rise > best) {
            best = rise;
            j = i;
        }
    }
    if (j < 0) return false;
    double others = 0.0;
    for (int i = 0; i < nc; ++i) {
        if (!(m_feedA[i] > kTrace && m_feedB[i] > kTrace)) continue;
        m_feedA[i] = mid[i];
        if (i != j) {
            m_feedB[i] = 1e-6;
            others += 1e-6;
        }
    }
    m_feedB[j] = 1.0 - others;
    return true;
}

unsigned char FXEnvelope::Execute(EnvelopeInfo* info, EnvelopeControl* control) {
    if (!info || !control || !info->m_secondFeed) return 0;
    if (!ResetEnvelope(info, control)) return 0;
    m_info->m_kind = 4;
    // The state's components stay as they are for the whole trace: a cubic
    // package resolves them once, not at every evaluation.
    const plat::CubicRequestHold hold(m_info->m_info);
    (void)InitEnvelope();
    m_critFound = 1;
    m_specMode = 2;
    m_a = 0.0;
    const int nc = m_nc;

    // The two feeds: traces dropped, a component of neither feed removed,
    // a component only in B starting the line just off a = 0.
    PhaseInfo** ph = m_info->m_phases;
    const double* A = ph && ph[0] && ph[0]->GetComposition() ? ph[0]->GetComposition() : m_z;
    std::vector<double> zA(A, A + nc);
    const double* B = m_info->m_secondFeed;
    double sA = 0.0, sB = 0.0;
    for (int i = 0; i < nc; ++i) {
        m_feedA[i] = zA[i] > 1e-10 ? zA[i] : 0.0;
        m_feedB[i] = B[i] > 1e-10 ? B[i] : 0.0;
        if (m_feedA[i] <= kTrace && m_feedB[i] <= kTrace) {
            m_x[i] = m_y[i] = m_z[i] = 0.0;
        } else if (m_feedA[i] <= kTrace) {
            m_a = 1e-10;
        }
        sA += m_feedA[i];
        sB += m_feedB[i];
    }
    if (!(sA > 0.0) || !(sB > 0.0)) return 0;
    PropertyInfo* state = m_info->m_info;
    for (int i = 0; i < nc; ++i) {
        m_feedA[i] /= sA;
        m_feedB[i] /= sB;
        m_z[i] = (1.0 - m_a) * m_feedA[i] + m_a * m_feedB[i];
        state->GetFirstArray()[i] = m_z[i];
    }

    if (m_beta == kEmpty) {
        m_beta = 0.5;
        double beta = 0.5;
        if (m_util->SolvePhaseSplit(m_z, m_K, &beta, nc) != -32767) m_beta = beta;
        m_label = m_beta < 0.5 ? Liq : Vap;
    }
    {
        double num = 0.0, den = 0.0;
        for (int i = 0; i < nc; ++i) {
            if (TraceComponent(i)) continue;
            const double d = (m_K[i] - 1.0) * m_beta + 1.0;
            num += m_z[i] / d;
            den += m_K[i] * m_z[i] / d;
        }
        const double f = den != 0.0 && std::isfinite(num / den) ? num / den : 1.0;
        for (int i = 0; i < nc; ++i) {
            if (TraceComponent(i)) {
                m_K[i] = 1.0;
                m_X[i] = 0.0;
                continue;
            }
            m_K[i] *= f;
            m_X[i] = std::log(std::clamp(m_K[i], 1e-30, 1e30));
        }
    }
    m_X[nc] = m_beta;
    m_X[nc + 1] = m_a;
    Vest();

    const double maxStep = std::min({m_control->m_maxStep, m_control->m_compositionStep, 0.1});
    const double minStep = 0.01 * maxStep;
    double step = m_control->m_initialStep;
    if (step == kEmpty) step = std::max(minStep, 0.01);
    const int target = m_control->m_targetIterations;
    const unsigned int spec = static_cast<unsigned>(nc + 1);

    int points = 0, failed6 = 0, converged1 = 0, badRun = 0, smallRun = 0, good = 0;
    bool ok = true;
    for (int point = 1; point < m_control->m_maxPoints; ++point) {
        int it = CalculateOnePoint(spec);
        ++points;
        if (m_status == NotConverged) ++failed6;
        if (it > 0) ++converged1;

        auto goodPoint = [&]() {
            if (it <= 0) return false;
            bool trivial = true;
            double sx = 0.0, sy = 0.0;
            for (int i = 0; i < nc; ++i) {
                if (!TraceComponent(i) && std::fabs(m_X[i]) > 1e-10) trivial = false;
                sx += m_x[i];
                sy += m_y[i];
            }
            return !trivial && std::fabs(sx - 1.0) <= 1e-4 && std::fabs(sy - 1.0) <= 1e-4;
        };
        bool isGood = goodPoint();
        if (isGood && (m_X[nc + 1] > 1.0000000001 || m_X[nc + 1] < -1e-10)) {
            // Past an end of the feed line: the point at the end itself.
            m_X[nc + 1] = m_X[nc + 1] > 1.0 ? 1.0 : 0.0;
            Vest();
            it = CalculateOnePoint(spec);
            isGood = goodPoint();
        }
        if (isGood) {
            badRun = 0;
            ++good;
            unsigned int s = spec;
            if (!Revid(&s, &step)) break;
            UpdateVar(m_X);
            (void)CheckPhaseIdx();
            AddRow(m_label, m_beta, m_a);
            if (good >= 2 && (m_a <= 1e-10 || m_a >= 0.9999999999)) break;
            if (std::fabs(m_beta) > 10.0) {
                // The mixture left the two-phase region along the line.
                if (!RestartFeeds()) break;
                m_X[nc] = m_beta = 0.5;
                m_X[nc + 1] = m_a = 0.0100000001;
                Vest();
                m_specMode = 2;
                m_critFound = 1;
                for (int i = 0; i < m_nVar; ++i) m_Xhist[i] = m_dXhist[i] = m_c2[i] = m_c3[i] = 0.0;
                continue;
            }
            if (std::fabs(std::fabs(step) - minStep) <= 1e-10) {
                if (++smallRun > 100) break;
            } else {
                smallRun = 0;
            }
            if (good >= 2) {
                if (it < target - 1)
                    step *= 2.0;
                else if (it == target - 1)
                    step *= 1.5;
                else if (it > target + 1)
                    step *= 0.5;
                const double size = std::clamp(std::fabs(step), minStep, maxStep);
                step = step < 0.0 ? -size : size;
            }
            if (m_a + step > 1.0) step = 1.0 - m_a;
            if (m_a + step < 0.0) step = -m_a;
            Extrapolate(m_X, step);
            Vest();
            continue;
        }
        // A failed or bad point.
        if (good == 0) {
            ok = false;
            break;
        }
        ++badRun;
        if (badRun > 2 && (m_X[nc] < 0.0 || m_X[nc] > 1.0)) break;
        step *= 0.5;
        if (std::fabs(step) < 1e-5) break;
        Extrapolate(m_X, step);
        Vest();
    }
    if (2 * failed6 >= points && points > 0)
        m_status = NotConverged;
    else if (converged1 < failed6)
        m_status = SeveralFailed;
    else
        m_status = Normal;
    if (!ok) m_status = m_status == Normal ? FirstPointFailed : m_status;
    return ok;
}

int LiqLiqFXEnvelope::InitEnvelope() {
    const int pure = Envelope::InitEnvelope();
    m_phaseX = m_phaseY = Liquid1;
    PhaseInfo** ph = m_info->m_phases;
    if (ph && ph[1] && ph[2] && IsLiquidPhaseType(ph[1]->GetPhaseType()) && IsLiquidPhaseType(ph[2]->GetPhaseType()) &&
        ph[1]->GetState() != PhaseInfo::kInactive && ph[2]->GetState() != PhaseInfo::kInactive &&
        ph[1]->GetComposition() && ph[2]->GetComposition()) {
        const double f1 = ph[1]->GetPhaseFraction(), f2 = ph[2]->GetPhaseFraction();
        if (f1 != kEmpty && f2 != kEmpty && f1 >= 0.0 && f2 <= 1.0 && std::fabs(f1 + f2 - 1.0) <= 0.001) {
            m_beta = f1;
            m_startGiven = 1;
            for (int i = 0; i < m_nc; ++i)
                m_K[i] =
                    std::max(ph[1]->GetComposition()[i], 1e-32) / std::max(ph[2]->GetComposition()[i], 1e-32);
        }
    }
    m_label = Liq;
    return pure;
}

void FXEnvelope::OutPut(QnDebugOut* out) {
    if (!out || !m_info) return;
    static const char* const kTypes[] = {"Vap ", "Liq ", "Crit", "Tmax", "Tmin", "Zmax", "Zmin", "Tab "};
    const int nc = m_info->NC();
    const int rows = m_info->NumbPoint();
    std::vector<double> z(static_cast<size_t>(nc)), x(static_cast<size_t>(nc)), y(static_cast<size_t>(nc));
    out->Print("\n                Fy     zeta   ln(K)");
    TernaryLinePlot plot(51, 76);
    plot.SetTitle("Composition envelope");
    std::string corner[3];
    for (int i = 0; i < 3; ++i) {
        ComponentInfo* c = i < nc ? Component(i) : nullptr;
        corner[i] = c ? c->NameGet(0).str() : std::to_string(i + 1);
    }
    plot.SetLabels(corner[0], corner[1], corner[2]);
    plot.NameMarker(1, "x", plat::SvgPlot::LineAndMarkers);
    plot.NameMarker(0, "y", plat::SvgPlot::LineAndMarkers);
    for (int r = 0; r < rows; ++r) {
        const double* row = m_info->DataPoint(r);
        const int type = static_cast<int>(row[0]);
        out->Print("\n%3d ", r);
        out->Print("%s", type >= 0 && type < 8 ? kTypes[type] : "    ");
        out->Print(" %9.5f %8.5f", row[1], row[2]);
        if (!m_info->StoreTieLines())
            for (int i = 0; i < nc; ++i) out->Print(" %7.2f", row[3 + i]);
        for (int i = 0; i < nc; ++i)
            z[static_cast<size_t>(i)] =
                (1.0 - row[2]) * m_feedA[static_cast<size_t>(i)] + row[2] * m_feedB[static_cast<size_t>(i)];
        if (!m_info->Composition(r, row[1], z.data(), y.data(), x.data())) continue;
        out->PrintArray("\n   ZZ:", z.data(), 0, nc, 5);
        out->PrintArray("\n   XX:", x.data(), 0, nc, 5);
        out->PrintArray("\n   YY:", y.data(), 0, nc, 5);
        if (nc >= 2) {
            plot.AddPoint(x[0], x[1], 1);
            plot.AddPoint(y[0], y[1], 0);
        }
    }
    if (rows > 2) plot.Execute(out);
}
