// The P-T envelopes streams trace for seeded mixtures of the databank's
// families, judged by an independent judge (support/SweepJudge.h) and by the
// stream's own PT flashes:
//   - every bubble and dew row is a saturation point: the feed and the
//     incipient phase of its ln K have equal fugacities and no trial lies
//     below their tangent plane; the stream's PT flash a hair inside the
//     curve gives two phases and a hair outside one;
//   - the critical row is where the bubble and dew edges meet: 0.01 K to
//     either side the edge of the two-phase region near the critical
//     pressure is of the other kind (an incipient vapour on one side, an
//     incipient liquid on the other).
// PHASELIB_SWEEP_CASES and PHASELIB_SWEEP_SEED run a longer or another sweep.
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
#include "support/SweepCase.h"
#include "support/SweepJudge.h"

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
    };
    return f;
}

struct Mixture {
    std::vector<long> ids;
    std::vector<double> z;
    std::string text;
};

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
        m_ptEngine.reset();
        m_ptThermo.reset();
        m_thermo.reset();
    }

    bool Build(const std::vector<long>& ids, const std::vector<double>& z) {
        Release();
        FluidPackage* fp = PengRobinsonPackage(ids);
        if (!fp) return false;
        m_thermo = Thermo(fp);
        m_ptThermo = Thermo(fp);
        if (!m_thermo) return false;
        m_ptEngine = std::make_unique<calvex::FlashEngine>(*m_ptThermo);
        m_judge = std::make_unique<sweep::Judge>(*m_thermo, *m_ptEngine, calvex::EngineSettings());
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

    // Phases with a positive fraction of the stream's PT flash; -1 when it failed.
    int PhasesAt(double T, double P) {
        m_probe->SetStreamFlashType(QuarnFlashType::PTFlash, false);
        m_probe->Temperature(T);
        m_probe->Pressure(P);
        if (m_probe->StatusText() != "SolvedQuarnStream") return -1;
        const FlashInfo* fi = m_probe->GetFlashInfo();
        int n = 0;
        for (int p = 1; p <= fi->GetNumberOfPhases(); ++p) {
            const PhaseInfo* ph = fi->GetPhase(p);
            if (ph && ph->IsActivePhase() && ph->GetPhaseFraction() > 0.0) ++n;
        }
        return n;
    }

    // The feed and incipient phase of a bubble or dew row: the feed is y
    // (x = z/K) or x (y = K z), whichever leaves an incipient phase whose
    // fractions add up to one.
    sweep::Answer RowAnswer(const double* row) const {
        const size_t n = m_z.size();
        const bool vapourLabel = static_cast<int>(row[0]) == Envelope::Vap;
        std::vector<double> a(n), b(n);
        double sa = 0.0, sb = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double K = std::exp(std::clamp(row[3 + i], -70.0, 70.0));
            a[i] = m_z[i] / K;
            b[i] = m_z[i] * K;
            sa += a[i];
            sb += b[i];
        }
        sweep::Answer ans;
        ans.T = row[1];
        ans.P = row[2];
        sweep::Phase feed, incipient;
        feed.beta = 1.0;
        feed.x = m_z;
        feed.vapour = vapourLabel;
        incipient.beta = 0.0;
        incipient.x = std::fabs(sa - 1.0) < std::fabs(sb - 1.0) ? a : b;
        incipient.vapour = !vapourLabel;
        ans.phases = {feed, incipient};
        return ans;
    }

    // The kind of the edge near pressure Pc at T: +1 where the phase that
    // appears inside is the lighter (a bubble edge), -1 the denser (a dew
    // edge), 0 when no edge is found, 2 when a PT flash on the way is not
    // certified. Certified PT flashes of the judge from
    // 3 % above Pc down in steps of 0.2 %, the edge narrowed to 1e-10 in ln P;
    // lighter and denser by the judge's molar volumes, not by the flash's names.
    int EdgeKind(double T, double Pc) {
        auto split = [&](double P, sweep::Answer& a) {
            if (!m_judge->CertifiedPT(T, P, m_z, a)) return -1;
            int n = 0;
            for (const sweep::Phase& p : a.phases)
                if (p.beta > 0.0) ++n;
            return n >= 2 ? 1 : 0;
        };
        sweep::Answer inside, a;
        double lo = 0.0, hi = 0.0;
        int s = split(Pc * 1.03, a);
        if (s < 0) return 2;
        if (s != 0) return 0;
        hi = Pc * 1.03;
        for (int k = 1; k <= 150 && lo == 0.0; ++k) {
            const double P = Pc * 1.03 * std::pow(0.998, k);
            s = split(P, a);
            if (s < 0) return 2;
            if (s == 1) {
                lo = P;
                inside = a;
            } else {
                hi = P;
            }
        }
        if (lo == 0.0) return 0;
        while (std::log(hi / lo) > 1e-10) {
            const double m = std::sqrt(lo * hi);
            s = split(m, a);
            if (s < 0) return 2;
            if (s == 1)
                lo = m, inside = a;
            else
                hi = m;
        }
        // The incipient phase: the smaller of the two largest.
        std::vector<sweep::Phase> ph = inside.phases;
        std::sort(ph.begin(), ph.end(),
                  [](const sweep::Phase& x, const sweep::Phase& y) { return x.beta > y.beta; });
        double vMain = 0.0, vNew = 0.0;
        if (ph.size() < 2 || !m_judge->Volume(inside, ph[0], vMain) || !m_judge->Volume(inside, ph[1], vNew))
            return 0;
        return vNew > vMain ? 1 : -1;
    }

    std::vector<double> m_z;
    std::unique_ptr<calvex::PackageThermo> m_thermo, m_ptThermo;
    std::unique_ptr<calvex::FlashEngine> m_ptEngine;
    std::unique_ptr<sweep::Judge> m_judge;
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
    for (int c = 0; c < cases; ++c) {
        const Mixture m = Draw(draws);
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
                const int below = EdgeKind(row[1] - 0.01, row[2]), above = EdgeKind(row[1] + 0.01, row[2]);
                const auto kind = [](int k) {
                    return k == 1 ? "bubble" : k == -1 ? "dew" : k == 2 ? "a PT flash rejected" : "none";
                };
                if (below == 0 || above == 0 || below == 2 || above == 2 || below == above) {
                    std::snprintf(
                        buf, sizeof buf,
                        "%s | critical row T=%.5f K P=%.4f kPa | edges 0.01 K below and above: %s, %s",
                        m.text.c_str(), row[1], row[2], kind(below), kind(above));
                    faults.push_back(buf);
                }
                continue;
            }
            if (type != Envelope::Vap && type != Envelope::Liq) continue;
            // Neighbours on the same branch give the curve's direction.
            const double* prev =
                r > 0 && rows[r - 1][0] != kEmpty && rows[r - 1][0] <= 1.0 ? rows[r - 1] : nullptr;
            const double* next = r + 1 < rows.size() && rows[r + 1][0] != kEmpty && rows[r + 1][0] <= 1.0
                                     ? rows[r + 1]
                                     : nullptr;
            if (!prev && !next) continue;
            // The rows written at the critical point itself (ln K 0) are the
            // critical row's, judged above.
            double largest = 0.0;
            for (size_t i = 0; i < m.z.size(); ++i) largest = std::max(largest, std::fabs(row[3 + i]));
            if (largest < 0.01) continue;
            ++rowsJudged;
            const sweep::Answer a = RowAnswer(row);
            std::string why = m_judge->Equilibrium(a, m_z);
            if (why.empty()) {
                const double* p0 = prev ? prev : row;
                const double* p1 = next ? next : row;
                double dT = std::log(p1[1] / p0[1]), dP = std::log(p1[2] / p0[2]);
                const double len = std::hypot(dT, dP);
                if (len > 0.0) {
                    dT /= len;
                    dP /= len;
                    const double hair = 2e-5;
                    const int plus = PhasesAt(row[1] * std::exp(-dP * hair), row[2] * std::exp(dT * hair));
                    const int minus = PhasesAt(row[1] * std::exp(dP * hair), row[2] * std::exp(-dT * hair));
                    if (!((plus == 1 && minus >= 2) || (plus >= 2 && minus == 1))) {
                        std::snprintf(buf, sizeof buf,
                                      "stream PT flashes a hair to either side: %d and %d phases", plus,
                                      minus);
                        why = buf;
                    }
                }
            }
            if (!why.empty()) {
                std::snprintf(buf, sizeof buf, "%s | %s row T=%.5f K P=%.4f kPa | %s", m.text.c_str(),
                              type == Envelope::Vap ? "dew" : "bubble", row[1], row[2], why.c_str());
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
