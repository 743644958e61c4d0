// The P-T envelopes streams trace for seeded mixtures of the databank's
// families, judged by the independent judge (support/GibbsJudge.h: its own
// stability test over the package's ln phi) and by the criticality
// conditions:
//   - every dew, bubble and second-liquid row is a point where the feed's
//     one-phase region ends (a dew row where a denser phase forms, a bubble
//     row where a lighter one does, by the judge's densities): the feed and the incipient phase of its ln K
//     have equal fugacities and no trial lies below their tangent plane; a
//     hair inside the curve the judge finds the feed unstable and a hair
//     outside stable. The stream's PT flashes at the two hairs are
//     judged too: one phase where the judge finds a split, more where it
//     finds the feed stable, or a failure, is a fault of the flash;
//   - the critical row is the feed's critical point within 0.01 K and 1 kPa:
//     where the Hessian of the Gibbs energy by mole numbers has a zero
//     eigenvalue (other than along the feed itself) and the cubic form along
//     its eigenvector vanishes, solved by Newton from the row's T and P with
//     the package's own fugacity coefficients.
//     (PT flashes cannot tell which edge lies 0.01 K to either side: there
//     the two phases differ by less than the tangent-plane tolerance.)
// Named feeds (water with toluene or acetone and methane, the azeotropic
// ethane/CO2 pair, ethane with a little methanol or with acetone) are judged
// first in every run (PHASELIB_SWEEP_NAMED=0 leaves them out);
// PHASELIB_SWEEP_CASES and PHASELIB_SWEEP_SEED run a longer or another sweep
// of drawn feeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "flash/Envelope.h"
#include "flash/EnvelopeInfo.h"
#include "flash/FlashInfo.h"
#include "flash/FlashManager.h"
#include "flash/PhaseInfo.h"
#include "support/GibbsJudge.h"
#include "support/SweepCase.h"

namespace {

constexpr double kEmpty = -32767.0;

// Databank ids (component_ids.csv) and short names.
struct Member {
    long id;
    const char* name;
};
const std::vector<std::vector<Member>>& Families() {
    static const std::vector<std::vector<Member>> f{
        {{13, "N2"}, {14, "CO2"}, {15, "H2S"}, {1, "C1"}, {2, "C2"}, {3, "C3"}},
        {{5, "nC4"}, {7, "nC5"}, {8, "nC6"}, {9, "nC7"}, {10, "nC8"}, {12, "nC10"}},
        {{32, "nC12"}, {36, "nC16"}, {40, "nC20"}, {17, "benzene"}, {16, "toluene"}, {325, "p-xylene"}},
        // Water and the polar components whose mixtures with it and with
        // hydrocarbons form second liquids and azeotropes.
        {{19, "water"}, {29, "methanol"}, {451, "ethanol"}, {600, "acetone"}},
    };
    return f;
}

struct Mixture {
    std::vector<long> ids;
    std::vector<double> z;
    std::string text;
};

// Feeds every run judges before the drawn ones: water with a hydrocarbon
// that does not mix with it and a light gas (the edge of the vapour region
// changes from a water-rich to a toluene-rich liquid and back), water with
// acetone and methane, and the azeotropic ethane/CO2 pair whose liquid
// splits in two at low temperature.
const std::vector<Mixture>& NamedFeeds() {
    static const std::vector<Mixture> f{
        {{19, 16, 1}, {0.5, 0.3, 0.2}, "water/toluene/C1 0.5/0.3/0.2"},
        {{19, 600, 1}, {0.5, 0.3, 0.2}, "water/acetone/C1 0.5/0.3/0.2"},
        {{2, 14}, {0.5267, 0.4733}, "C2/CO2 0.5267/0.4733"},
        // An ethane-rich liquid forms beside the vapour and a methanol-rich
        // liquid below 313 K: the dew edge of the methanol-rich liquid ends
        // at that three-phase point.
        {{2, 29}, {0.9779, 0.0221}, "C2/methanol 0.9779/0.0221"},
        // Ethane with acetone: the bubble edge narrows onto a three-phase
        // point near 292 K.
        {{2, 600}, {0.6434, 0.3566}, "C2/acetone 0.6434/0.3566"},
    };
    return f;
}

// 2 to 5 components: one light, the others from any family.
Mixture Draw(sweep::Draws& d) {
    Mixture m;
    const size_t n = 2 + d.Index(4);
    std::vector<std::string> names;
    while (m.ids.size() < n) {
        const auto& fam = Families()[m.ids.empty() ? 0 : d.Index(Families().size())];
        const Member& c = fam[d.Index(fam.size())];
        if (std::find(m.ids.begin(), m.ids.end(), c.id) != m.ids.end()) continue;
        m.ids.push_back(c.id);
        names.push_back(c.name);
    }
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        m.z.push_back(0.05 - std::log(std::max(d.Uniform(), 1e-12)));
        sum += m.z.back();
    }
    char buf[64];
    for (size_t i = 0; i < n; ++i) {
        m.z[i] /= sum;
        std::snprintf(buf, sizeof buf, "%s%s %.4f", i ? "/" : "", names[i].c_str(), m.z[i]);
        m.text += buf;
    }
    return m;
}

class EnvelopeSweep : public SweepCase {
protected:
    void TearDown() override {
        Release();
        SweepCase::TearDown();
    }
    void Release() {
        m_probe.reset();
        m_stream.reset();
        m_judge.reset();
        m_thermo.reset();
    }

    bool Build(const std::vector<long>& ids, const std::vector<double>& z) {
        Release();
        FluidPackage* fp = PengRobinsonPackage(ids);
        if (!fp) return false;
        m_thermo = Thermo(fp);
        if (!m_thermo) return false;
        std::vector<double> mw;
        for (size_t i = 0; i < ids.size(); ++i)
            mw.push_back((*fp->CompList())[static_cast<int>(i)]->GetComponent()->BasicGet(
                FenwixEnums::MolecularWeight));
        m_judge = std::make_unique<gibbsjudge::Judge>(*m_thermo, mw);
        // The envelope's tolerances are the tracer's, not the flash's.
        m_judge->limits.lnFugacity = 1e-7;
        m_stream = MakeStream(fp, z);
        m_probe = MakeStream(fp, z);
        m_z = z;
        return m_stream && m_probe;
    }
    // A feed stream solved by a PT flash at 300 K and 1000 kPa.
    static std::unique_ptr<QuarnStream> MakeStream(FluidPackage* fp, const std::vector<double>& z) {
        std::unique_ptr<QuarnStream> s = FeedStream(fp, z);
        if (!s) return nullptr;
        s->SetStreamFlashType(QuarnFlashType::PTFlash, false);
        s->Temperature(300.0);
        s->Pressure(1000.0);
        return s;
    }

    // The stream's PT flash at (T, P): its phases of positive fraction; false
    // when it failed.
    bool StreamPT(double T, double P, gibbsjudge::State& a) {
        m_probe->SetStreamFlashType(QuarnFlashType::PTFlash, false);
        m_probe->Temperature(T);
        m_probe->Pressure(P);
        if (m_probe->StatusText() != "SolvedQuarnStream") return false;
        const FlashInfo* fi = m_probe->GetFlashInfo();
        a = gibbsjudge::State();
        a.T = T;
        a.P = P;
        for (int p = 1; p <= fi->GetNumberOfPhases(); ++p) {
            const PhaseInfo* ph = fi->GetPhase(p);
            if (!ph || !ph->IsActivePhase() || !(ph->GetPhaseFraction() > 0.0)) continue;
            gibbsjudge::Phase q;
            q.beta = ph->GetPhaseFraction();
            q.name = ph->GetPhaseType() == FenwixEnums::Vapour ? 'V' : 'L';
            q.x.assign(ph->GetComposition(), ph->GetComposition() + ph->GetCount());
            a.phases.push_back(std::move(q));
        }
        return true;
    }

    // Why the feed and the incipient phase of a row are not at equal
    // fugacities (by the judge's ln phi); empty when they are.
    std::string Fugacities(const gibbsjudge::State& a) {
        std::vector<double> f0, f1;
        if (!m_judge->LnPhi(a.T, a.P, a.phases[0].x, f0) || !m_judge->LnPhi(a.T, a.P, a.phases[1].x, f1))
            return "the model gives no ln phi for a phase";
        double worst = 0.0;
        for (size_t i = 0; i < m_z.size(); ++i)
            if (a.phases[0].x[i] > 1e-280 && a.phases[1].x[i] > 1e-280)
                worst = std::max(worst, std::fabs(std::log(a.phases[1].x[i]) + f1[i] - std::log(a.phases[0].x[i]) - f0[i]));
        if (worst <= m_judge->limits.lnFugacity) return std::string();
        char buf[80];
        std::snprintf(buf, sizeof buf, "fugacities differ by %.3g in ln f", worst);
        return buf;
    }
    // tm of the composition w against the feed's plane at (T, P).
    double PlaneDistance(double T, double P, const std::vector<double>& w) {
        std::vector<double> fz, fw;
        if (!m_judge->LnPhi(T, P, m_z, fz) || !m_judge->LnPhi(T, P, w, fw)) return 0.0;
        double tm = 0.0;
        for (size_t i = 0; i < m_z.size(); ++i)
            if (w[i] > 0.0) tm += w[i] * (std::log(w[i]) + fw[i] - std::log(m_z[i]) - fz[i]);
        return tm;
    }

    // A row of an edge: a dew, bubble or second-liquid point.
    static bool IsEdge(const double* row) {
        return row[0] == Envelope::Vap || row[0] == Envelope::Liq || row[0] == Envelope::SecondLiquid;
    }

    // The feed and incipient phase of a bubble or dew row: the feed is y
    // (x = z/K) or x (y = K z), whichever leaves an incipient phase whose
    // fractions add up to one. (Unnamed: the row's kind is judged by the
    // densities of the two.)
    gibbsjudge::State RowAnswer(const double* row) const {
        const size_t n = m_z.size();
        std::vector<double> a(n), b(n);
        double sa = 0.0, sb = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double K = std::exp(std::clamp(row[3 + i], -700.0, 700.0));
            a[i] = m_z[i] / K;
            b[i] = m_z[i] * K;
            sa += a[i];
            sb += b[i];
        }
        gibbsjudge::State ans;
        ans.T = row[1];
        ans.P = row[2];
        gibbsjudge::Phase feed, incipient;
        feed.beta = 1.0;
        feed.x = m_z;

        incipient.beta = 0.0;
        incipient.x = std::fabs(sa - 1.0) < std::fabs(sb - 1.0) ? a : b;
        ans.phases = {feed, incipient};
        return ans;
    }

    // ln f_i (less ln P) of mole numbers n: ln n_i + ln phi_i(x), x = n/sum(n),
    // on the root of lower Gibbs energy. (With ln x_i in place of ln n_i the
    // derivatives by n would be those of a function of x alone: a zero
    // eigenvalue along n itself at every T and P, and a cubic form along it
    // of nothing but noise.)
    bool LnF(double T, double P, const std::vector<double>& n, std::vector<double>& lnf) {
        const size_t nc = n.size();
        double sum = 0.0;
        for (double v : n) sum += v;
        std::vector<double> x(nc), a(nc), b(nc);
        for (size_t i = 0; i < nc; ++i) {
            if (!(n[i] > 0.0)) return false;
            x[i] = n[i] / sum;
        }
        const bool okA = m_thermo->LnPhi(calvex::PhaseModel::Vapour, T, P, x.data(), a.data());
        const bool okB = m_thermo->LnPhi(calvex::PhaseModel::Liquid, T, P, x.data(), b.data());
        if (!okA && !okB) return false;
        double gA = 0.0, gB = 0.0;
        for (size_t i = 0; i < nc; ++i) {
            gA += x[i] * a[i];
            gB += x[i] * b[i];
        }
        const std::vector<double>& lnPhi = okA && (!okB || gA <= gB) ? a : b;
        lnf.resize(nc);
        for (size_t i = 0; i < nc; ++i) lnf[i] = std::log(n[i]) + lnPhi[i];
        return true;
    }

    // The two criticality conditions of the feed at T and P: the smallest
    // eigenvalue of B_ij = sqrt(z_i z_j) d ln f_i/d n_j, and the cubic form
    // d2/ds2 [u . ln f(z + s u)] along u = sqrt(z) v (v its eigenvector,
    // signed like hint when given). Central differences throughout.
    bool Criticality(double T, double P, double& lambda, double& cubic, std::vector<double>& v,
                     const std::vector<double>* hint) {
        const size_t nc = m_z.size();
        const double eps = 1e-5;
        std::vector<std::vector<double>> B(nc, std::vector<double>(nc));
        std::vector<double> lo, hi, n;
        for (size_t j = 0; j < nc; ++j) {
            n = m_z;
            n[j] = m_z[j] * (1.0 + eps);
            if (!LnF(T, P, n, hi)) return false;
            n[j] = m_z[j] * (1.0 - eps);
            if (!LnF(T, P, n, lo)) return false;
            for (size_t i = 0; i < nc; ++i)
                B[i][j] = std::sqrt(m_z[i] * m_z[j]) * (hi[i] - lo[i]) / (2.0 * eps * m_z[j]);
        }
        for (size_t i = 0; i < nc; ++i)
            for (size_t j = 0; j < i; ++j) B[i][j] = B[j][i] = 0.5 * (B[i][j] + B[j][i]);
        // Cyclic Jacobi rotations; E collects the eigenvectors by columns.
        std::vector<std::vector<double>> E(nc, std::vector<double>(nc, 0.0));
        for (size_t i = 0; i < nc; ++i) E[i][i] = 1.0;
        for (int sweepNo = 0; sweepNo < 60; ++sweepNo) {
            double off = 0.0;
            for (size_t p = 0; p < nc; ++p)
                for (size_t q = p + 1; q < nc; ++q) off += B[p][q] * B[p][q];
            if (off < 1e-30) break;
            for (size_t p = 0; p < nc; ++p)
                for (size_t q = p + 1; q < nc; ++q) {
                    if (B[p][q] == 0.0) continue;
                    const double theta = (B[q][q] - B[p][p]) / (2.0 * B[p][q]);
                    const double t =
                        (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::hypot(theta, 1.0));
                    const double c = 1.0 / std::hypot(t, 1.0), sn = t * c;
                    for (size_t k = 0; k < nc; ++k) {
                        const double bkp = B[k][p], bkq = B[k][q];
                        B[k][p] = c * bkp - sn * bkq;
                        B[k][q] = sn * bkp + c * bkq;
                    }
                    for (size_t k = 0; k < nc; ++k) {
                        const double bpk = B[p][k], bqk = B[q][k];
                        B[p][k] = c * bpk - sn * bqk;
                        B[q][k] = sn * bpk + c * bqk;
                    }
                    for (size_t k = 0; k < nc; ++k) {
                        const double ekp = E[k][p], ekq = E[k][q];
                        E[k][p] = c * ekp - sn * ekq;
                        E[k][q] = sn * ekp + c * ekq;
                    }
                }
        }
        size_t m = 0;
        for (size_t i = 1; i < nc; ++i)
            if (B[i][i] < B[m][m]) m = i;
        lambda = B[m][m];
        v.resize(nc);
        double dot = 0.0;
        for (size_t i = 0; i < nc; ++i) {
            v[i] = E[i][m];
            if (hint) dot += v[i] * (*hint)[i];
        }
        if (hint ? dot < 0.0 : v[0] < 0.0)
            for (double& e : v) e = -e;
        // Along u: a step small against every z_i.
        std::vector<double> u(nc);
        double s = 1e-3;
        for (size_t i = 0; i < nc; ++i) {
            u[i] = std::sqrt(m_z[i]) * v[i];
            if (std::fabs(u[i]) > 0.0) s = std::min(s, 0.1 * m_z[i] / std::fabs(u[i]));
        }
        std::vector<double> mid;
        if (!LnF(T, P, m_z, mid)) return false;
        for (size_t i = 0; i < nc; ++i) n[i] = m_z[i] + s * u[i];
        if (!LnF(T, P, n, hi)) return false;
        for (size_t i = 0; i < nc; ++i) n[i] = m_z[i] - s * u[i];
        if (!LnF(T, P, n, lo)) return false;
        cubic = 0.0;
        for (size_t i = 0; i < nc; ++i) cubic += u[i] * (hi[i] - 2.0 * mid[i] + lo[i]) / (s * s);
        return true;
    }

    // The feed's critical point by Newton on the two conditions from (T, P);
    // false when it does not converge within a few kelvin of the start.
    bool CriticalPoint(double& T, double& P) {
        const double T0 = T, P0 = P;
        std::vector<double> v, vT, vP;
        for (int it = 0; it < 40; ++it) {
            double l = 0, c = 0, l1 = 0, c1 = 0, l2 = 0, c2 = 0, l3 = 0, c3 = 0, l4 = 0, c4 = 0;
            const double hT = 0.01, hP = 1e-4 * P;
            if (!Criticality(T, P, l, c, v, nullptr) || !Criticality(T + hT, P, l1, c1, vT, &v) ||
                !Criticality(T - hT, P, l2, c2, vT, &v) || !Criticality(T, P + hP, l3, c3, vP, &v) ||
                !Criticality(T, P - hP, l4, c4, vP, &v))
                return false;
            const double a11 = (l1 - l2) / (2 * hT), a12 = (l3 - l4) / (2 * hP);
            const double a21 = (c1 - c2) / (2 * hT), a22 = (c3 - c4) / (2 * hP);
            const double det = a11 * a22 - a12 * a21;
            if (det == 0.0) return false;
            double dT = (l * a22 - a12 * c) / det, dP = (a11 * c - a21 * l) / det;
            const double shrink = std::min(
                {1.0, 2.0 / std::max(std::fabs(dT), 1e-300), 0.02 * P / std::max(std::fabs(dP), 1e-300)});
            T -= shrink * dT;
            P -= shrink * dP;
            if (std::fabs(T - T0) > 5.0 || std::fabs(P / P0 - 1.0) > 0.1) return false;
            if (std::fabs(dT) < 1e-5 && std::fabs(dP) < 1e-6 * P) return true;
        }
        return false;
    }

    std::vector<double> m_z;
    std::unique_ptr<calvex::PackageThermo> m_thermo;
    std::unique_ptr<gibbsjudge::Judge> m_judge;
    std::unique_ptr<QuarnStream> m_stream, m_probe;
};

}  // namespace

TEST_F(EnvelopeSweep, EveryPointIsASaturationPointAndTheCriticalPointJoinsTheEdges) {
    const int cases = sweep::EnvInt("PHASELIB_SWEEP_CASES", 4);
    const int seed = sweep::EnvInt("PHASELIB_SWEEP_SEED", 20261214);
    sweep::Draws draws(static_cast<unsigned long long>(seed));
    std::vector<std::string> faults;
    int rowsJudged = 0, crits = 0;
    char buf[320];
    const int named = sweep::EnvInt("PHASELIB_SWEEP_NAMED", 1) ? static_cast<int>(NamedFeeds().size()) : 0;
    for (int c = 0; c < named + cases; ++c) {
        const Mixture m = c < named ? NamedFeeds()[static_cast<size_t>(c)] : Draw(draws);
        SCOPED_TRACE(m.text);
        ASSERT_TRUE(Build(m.ids, m.z));
        if (!m_stream->CalculateEnvelope() || !m_stream->GetEnvelopeInfo()) {
            faults.push_back(m.text + " | no envelope traced");
            continue;
        }
        const EnvelopeInfo& info = *m_stream->GetEnvelopeInfo();
        std::vector<const double*> rows;
        for (int r = 0; r < info.NumbPoint(); ++r) rows.push_back(info.DataPoint(r));
        for (size_t r = 0; r < rows.size(); ++r) {
            const double* row = rows[r];
            const int type = static_cast<int>(row[0]);
            if (row[0] == kEmpty) continue;
            if (type == Envelope::Crit) {
                ++crits;
                double Tc = row[1], Pc = row[2];
                if (!CriticalPoint(Tc, Pc)) {
                    std::snprintf(
                        buf, sizeof buf,
                        "%s | critical row T=%.5f K P=%.4f kPa | no critical point of the feed near it",
                        m.text.c_str(), row[1], row[2]);
                    faults.push_back(buf);
                } else if (std::fabs(row[1] - Tc) > 0.01 || std::fabs(row[2] - Pc) > 1.0) {
                    std::snprintf(buf, sizeof buf,
                                  "%s | critical row T=%.5f K P=%.4f kPa | the feed's critical point is at "
                                  "T=%.5f K P=%.4f kPa",
                                  m.text.c_str(), row[1], row[2], Tc, Pc);
                    faults.push_back(buf);
                }
                continue;
            }
            if (!IsEdge(row)) continue;
            // Neighbours on the same edge give the curve's direction.
            const double* prev = r > 0 && IsEdge(rows[r - 1]) ? rows[r - 1] : nullptr;
            const double* next = r + 1 < rows.size() && IsEdge(rows[r + 1]) ? rows[r + 1] : nullptr;
            if (!prev && !next) continue;
            // The rows written at the critical point itself (ln K 0) are the
            // critical row's, judged above.
            double largest = 0.0;
            for (size_t i = 0; i < m.z.size(); ++i) largest = std::max(largest, std::fabs(row[3 + i]));
            if (largest < 0.01) continue;
            ++rowsJudged;
            const gibbsjudge::State a = RowAnswer(row);
            std::string why = Fugacities(a);
            // The row's kind names the phase that forms: a dew row a denser
            // one, a bubble row a lighter one (by the judge's densities).
            if (why.empty() && (type == Envelope::Vap || type == Envelope::Liq)) {
                const double rhoFeed = m_judge->Density(row[1], row[2], a.phases[0].x);
                const double rhoNew = m_judge->Density(row[1], row[2], a.phases[1].x);
                if (rhoFeed > 0.0 && rhoNew > 0.0 && (type == Envelope::Vap) != (rhoNew > rhoFeed)) {
                    std::snprintf(buf, sizeof buf, "the phase that forms is %s than the feed (%.6g against %.6g)",
                                  rhoNew > rhoFeed ? "denser" : "lighter", rhoNew, rhoFeed);
                    why = buf;
                }
            }
            // Within a few hairs of a three-phase point the hair outside the
            // edge lies past that point, inside the other phase's region: the
            // row is judged by its equilibrium alone. Further along, where the
            // other phase's edge meets this one at a shallow angle (a second
            // liquid close to its own critical point with the feed), the hair
            // outside may still split into that phase: the feed unstable on
            // both sides of a row the judge finds sound is where the two
            // edges meet.
            bool nearThreePhase = false, alongThreePhase = false;
            for (const double* other : rows) {
                if (other[0] != Envelope::ThreePhase) continue;
                const double dT3 = std::fabs(std::log(other[1] / row[1])), dP3 = std::fabs(std::log(other[2] / row[2]));
                if (dT3 < 2e-4 && dP3 < 2e-4) nearThreePhase = true;
                if (dT3 < 1e-2 && dP3 < 1e-2) alongThreePhase = true;
            }
            const double* p0 = prev ? prev : row;
            const double* p1 = next ? next : row;
            double dT = std::log(p1[1] / p0[1]), dP = std::log(p1[2] / p0[2]);
            const double len = std::hypot(dT, dP);
            // A row judged by its equilibrium alone: the whole of the judge's
            // check (where the hairs are, the stable side's least tm stands
            // for its plane).
            if (why.empty() && (nearThreePhase || !(len > 0.0))) why = m_judge->Check(a, m_z, 3);
            if (why.empty() && !nearThreePhase && len > 0.0) {
                dT /= len;
                dP /= len;
                // The two hairs across the curve; at each the feed's least tm
                // (the row's incipient phase among the trials), unstable
                // below -1e-13 (where the judge places its own edges).
                // Where the bubble and dew curves lie within a hair of each
                // other (an azeotropic pair: CO2/ethane at 189 K, its window
                // under 2e-5 wide across the curve) the hair inside steps
                // over the whole window onto the stable side beyond: the feed
                // stable on both sides, the hairs are cut to a tenth, twice.
                double hT[2], hP[2];
                // The row's incipient phase below the feed's plane shows the
                // side split at once; elsewhere the least tm of the trial set.
                double tm[2];
                bool split[2];
                for (double hair = 2e-5; hair > 1e-7; hair *= 0.1) {
                    hT[0] = row[1] * std::exp(-dP * hair);
                    hT[1] = row[1] * std::exp(dP * hair);
                    hP[0] = row[2] * std::exp(dT * hair);
                    hP[1] = row[2] * std::exp(-dT * hair);
                    for (int k = 0; k < 2; ++k) {
                        tm[k] = PlaneDistance(hT[k], hP[k], a.phases[1].x);
                        if (!(tm[k] < -1e-13)) tm[k] = m_judge->LeastTm(hT[k], hP[k], m_z, {a.phases[1].x});
                        split[k] = tm[k] < -1e-13;
                    }
                    if (split[0] || split[1]) break;
                }
                const bool meeting = alongThreePhase && split[0] && split[1];
                if (split[0] == split[1] && !meeting) {
                    std::snprintf(buf, sizeof buf,
                                  "the feed is %s a hair to either side (least tm %.3g and %.3g)",
                                  split[0] ? "unstable" : "stable", tm[0], tm[1]);
                    why = buf;
                }
                // The stream's PT flashes there: a failure, or a phase count
                // the judge's stability test disagrees with (one phase where
                // the feed lies more than the plane's tolerance below, more
                // where it is stable) that the judge does not find sound.
                for (int k = 0; k < 2; ++k) {
                    gibbsjudge::State st;
                    std::string fault;
                    if (!StreamPT(hT[k], hP[k], st)) {
                        fault = "the stream's PT flash failed";
                    } else if ((st.phases.size() == 1 && tm[k] < -m_judge->limits.plane) ||
                               (st.phases.size() > 1 && !split[k])) {
                        fault = m_judge->Check(st, m_z, 3);
                        if (!fault.empty())
                            fault = "the stream's PT answer (" + std::to_string(st.phases.size()) +
                                    " phases): " + fault;
                    }
                    if (fault.empty()) continue;
                    std::snprintf(buf, sizeof buf, "%s | PT a hair from the row at T=%.6f K P=%.6f kPa | ",
                                  m.text.c_str(), hT[k], hP[k]);
                    // Whether the row or the flash is at fault: the feed's
                    // least tm at the row itself and at the two hairs.
                    char at[120];
                    std::snprintf(at, sizeof at, " (least tm %.3g at the row, %.3g and %.3g at the hairs)",
                                  m_judge->LeastTm(row[1], row[2], m_z, {a.phases[1].x}), tm[0], tm[1]);
                    faults.push_back(buf + fault + at);
                }
            }
            if (!why.empty()) {
                std::snprintf(buf, sizeof buf, "%s | %s row T=%.5f K P=%.4f kPa | %s", m.text.c_str(),
                              type == Envelope::Vap   ? "dew"
                              : type == Envelope::Liq ? "bubble"
                                                      : "second-liquid",
                              row[1], row[2], why.c_str());
                faults.push_back(buf);

            }
        }
    }
    std::printf("envelope sweep: seed %d, %d mixtures, %d rows and %d critical points judged, %zu faults\n",
                seed, cases, rowsJudged, crits, faults.size());
    for (const std::string& f : faults) std::printf("  %s\n", f.c_str());
    EXPECT_GT(rowsJudged, 20);
    EXPECT_EQ(faults.size(), 0u);
}

// Ethane with a little methanol: below the three-phase point at 313.02 K,
// 4662 kPa (the judge's edges along T) the methanol-rich liquid's dew edge
// lies inside the two-phase region, where the judge finds an ethane-rich
// liquid (0.87 ethane) 0.0271 below the feed's plane at 307.614 K,
// 4665.44 kPa. The envelope has its three-phase point there and no dew row
// of the methanol-rich liquid below it at those pressures.
TEST_F(EnvelopeSweep, DewEdgeEndsAtTheThreePhasePointOfEthaneWithMethanol) {
    ASSERT_TRUE(Build({2, 29}, {0.9779, 0.0221}));
    EXPECT_NEAR(m_judge->LeastTm(307.61407, 4665.4396, m_z), -0.0271, 5e-4);
    ASSERT_TRUE(m_stream->CalculateEnvelope());
    const EnvelopeInfo& info = *m_stream->GetEnvelopeInfo();
    int threePhase = 0;
    for (int r = 0; r < info.NumbPoint(); ++r) {
        const double* row = info.DataPoint(r);
        if (row[0] == Envelope::ThreePhase && std::fabs(row[1] - 313.02) < 0.05) {
            ++threePhase;
            EXPECT_NEAR(row[2], 4662.2, 1.0);
        }
        if (row[0] == Envelope::Vap && row[1] > 305.0 && row[1] < 313.0 && row[2] > 4600.0 && row[2] < 4750.0) {
            const gibbsjudge::State a = RowAnswer(row);
            EXPECT_GT(m_judge->LeastTm(row[1], row[2], m_z, {a.phases[1].x}), -1e-8)
                << "dew row at " << row[1] << " K, " << row[2] << " kPa";
        }
    }
    EXPECT_GE(threePhase, 1);
}

// Rows the tracer once took for edges where a second liquid rich in the
// most volatile component and one other lies below the feed's plane, with
// the judge's least tm at the old row written in: near a three-phase point
// (ethane/acetone, methane/H2S), a liquid of nearly the feed's composition
// beside it (propane/n-hexane/methanol, ethane/methanol), a water-rich
// liquid at 96 MPa, and phases the feed's stability test once lost to its
// stopping rules (a nitrogen-rich liquid its trial had not reached at the
// step limit, a trial ended as converging onto the feed while it crawled
// past it). No edge row near the old one has a trial below its
// plane.
TEST_F(EnvelopeSweep, NoEdgeRowWhereALightRichLiquidLiesBelowThePlane) {
    struct Case {
        std::vector<long> ids;
        std::vector<double> z;
        double T, P, tm;  // the old row (K, kPa) and the judge's least tm there
        const char* name;
        bool edgeGoesOn = true;  // the edge still passes near the old row
    };
    const std::vector<Case> cases{
        {{2, 600}, {0.6434, 0.3566}, 292.19863, 3056.8740, -1.438e-6, "C2/acetone bubble"},
        {{1, 15}, {0.1403, 0.8597}, 197.15877, 4754.5213, -1.323e-4, "C1/H2S bubble"},
        {{3, 8, 29}, {0.6987, 0.0591, 0.2422}, 397.55100, 5011.1257, -3.589e-5, "C3/nC6/methanol dew"},
        {{2, 29}, {0.8377, 0.1623}, 349.57472, 7713.2349, -1.525e-7, "C2/methanol dew"},
        {{13, 12, 15, 19}, {0.1411, 0.0819, 0.5808, 0.1962}, 527.07116, 95817.9216, -4.154e-4, "N2/nC10/H2S/water dew"},
        // A nitrogen-rich liquid that substitution from nearly pure
        // nitrogen had not reached within its step limit (tm still 0.2 to
        // 0.7 above the plane), taken for no phase.
        {{2, 13, 10, 325, 17}, {0.3449, 0.1753, 0.1757, 0.1063, 0.1978}, 186.27586, 4704.7523, -1.474e-3, "C2/N2/nC8/p-xylene/benzene bubble", false},
        {{14, 10, 13, 325}, {0.1029, 0.2757, 0.3451, 0.2763}, 220.85989, 11261.0391, -5.435e-4, "CO2/nC8/N2/p-xylene bubble"},
        // A trial crawling along a flat valley 1.1e-5 above the plane,
        // taken as converging onto the feed on its way to a liquid below.
        {{13, 14, 2, 29}, {0.0925, 0.6993, 0.1715, 0.0367}, 309.23888, 10032.2952, -1.536e-4, "N2/CO2/C2/methanol dew"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Build(c.ids, c.z));
        EXPECT_NEAR(m_judge->LeastTm(c.T, c.P, m_z), c.tm, 0.01 * std::fabs(c.tm));
        ASSERT_TRUE(m_stream->CalculateEnvelope());
        const EnvelopeInfo& info = *m_stream->GetEnvelopeInfo();
        int near = 0;
        for (int r = 0; r < info.NumbPoint(); ++r) {
            const double* row = info.DataPoint(r);
            if (!IsEdge(row) || std::fabs(row[1] - c.T) > 2.0 || std::fabs(std::log(row[2] / c.P)) > 0.03) continue;
            ++near;
            const gibbsjudge::State a = RowAnswer(row);
            EXPECT_GT(m_judge->LeastTm(row[1], row[2], m_z, {a.phases[1].x}), -1e-8)
                << "edge row at " << row[1] << " K, " << row[2] << " kPa";
        }
        if (c.edgeGoesOn) {
            EXPECT_GT(near, 0);
        }
    }
}
