// Every flash type on seeded mixtures of the databank's families, at states
// placed around each mixture's envelope, through the engine and through a
// stream that was solved before, each answer judged by the independent
// judge (support/GibbsJudge.h: its own stability test, Gibbs minimisation
// and edges along T or P over the package's ln phi; nothing of the engine).
// Two kinds of fault count:
//   rejected - an answer said solved that is not the stable state with the
//              values asked for (a saturation point: not at an edge where
//              the feed forms a lighter, or denser, phase, or not the first
//              such edge from where the request starts);
//   missed   - a failure where the state exists: a PT state, the judge's
//              stable state (its H or S), the vapour fraction of a PT answer
//              the judge finds sound, or on the line of a saturation request
//              the judge's edge of the one-phase region of that kind;
//   false reason - any other failure whose reason is not true (the
//              engine's by its code and residual, the stream's in its
//              words): "did not converge" without a residual above the
//              tolerance, the limit on the number of phases blamed where the
//              stable state has no more phases, no state for a PT flash.
// A fixed seed runs in CI; PHASELIB_SWEEP_CASES (mixtures) and
// PHASELIB_SWEEP_SEED run a longer or another sweep, PHASELIB_SWEEP_ONLY=k
// only its k-th mixture (from 0: to rerun one mixture of a sweep's report).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "calvex_api/FlashManager.h"
#include "flash/EnvelopeInfo.h"
#include "flash/FlashInfo.h"
#include "flash/FlashManager.h"
#include "flash/PhaseInfo.h"
#include "flash/TPEnvelope.h"
#include "support/GibbsJudge.h"
#include "support/ReasonJudge.h"
#include "support/SweepCase.h"

namespace {

constexpr double kEmpty = -32767.0;

struct Family {
    const char* name;
    std::vector<std::pair<long, const char*>> members;
};

// Databank ids (component_ids.csv).
const std::vector<Family>& Families() {
    static const std::vector<Family> f{
        {"gases", {{13, "N2"}, {14, "CO2"}, {15, "H2S"}}},
        {"light", {{1, "C1"}, {2, "C2"}, {3, "C3"}, {5, "nC4"}, {7, "nC5"}}},
        {"middle", {{8, "nC6"}, {9, "nC7"}, {10, "nC8"}, {11, "nC9"}, {12, "nC10"}}},
        {"heavy", {{31, "nC11"}, {32, "nC12"}, {34, "nC14"}, {36, "nC16"}, {38, "nC18"}, {40, "nC20"}}},
        {"aromatics",
         {{17, "benzene"}, {16, "toluene"}, {24, "ethylbenzene"}, {323, "o-xylene"}, {325, "p-xylene"}}},
        {"polar", {{19, "water"}, {29, "methanol"}, {451, "ethanol"}}},
    };
    return f;
}

struct Mixture {
    std::vector<long> ids;
    std::vector<std::string> names;
    std::vector<double> z;
    std::string Text() const {
        std::ostringstream o;
        for (size_t i = 0; i < ids.size(); ++i) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "%s%s %.4f", i ? "/" : "", names[i].c_str(), z[i]);
            o << buf;
        }
        return o.str();
    }
};

// 2 to 6 components, the first a gas or a light paraffin so that the
// mixture has a vapour-liquid envelope within reach, at most two polar ones.
Mixture DrawMixture(sweep::Draws& d) {
    const std::vector<Family>& f = Families();
    Mixture m;
    const size_t n = 2 + d.Index(5);
    int polar = 0;
    while (m.ids.size() < n) {
        const size_t fam = m.ids.empty() ? d.Index(2) : d.Index(f.size());
        if (fam == 5 && polar == 2) continue;
        const auto& member = f[fam].members[d.Index(f[fam].members.size())];
        if (std::find(m.ids.begin(), m.ids.end(), member.first) != m.ids.end()) continue;
        if (fam == 5) ++polar;
        m.ids.push_back(member.first);
        m.names.push_back(member.second);
    }
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        m.z.push_back(0.02 - std::log(std::max(d.Uniform(), 1e-12)));
        sum += m.z.back();
    }
    for (double& v : m.z) v /= sum;
    return m;
}

enum class Kind { PT, PH, PS, TH, TS, PV, TV, HV };

// The values a kind of request gives, in the order the stream takes them,
// and the stream's flash type of it.
struct Given {
    bool T, P, H, S, beta;
    QuarnFlashType type;
};
const Given& Gives(Kind k) {
    static const Given given[] = {
        {true, true, false, false, false, PTFlash},  // PT
        {false, true, true, false, false, PHFlash},  // PH
        {false, true, false, true, false, PSFlash},  // PS
        {true, false, true, false, false, THFlash},  // TH
        {true, false, false, true, false, TSFlash},  // TS
        {false, true, false, false, true, PVFlash},  // PV
        {true, false, false, false, true, TVFlash},  // TV
        {false, false, true, false, true, HVFlash},  // HV
    };
    return given[static_cast<int>(k)];
}

struct Spec {
    Kind kind = Kind::PT;
    double T = kEmpty, P = kEmpty, beta = kEmpty;
    // The source state of an H or S given (the judge's values) and the
    // stream's own H and S of that state.
    double Hj = kEmpty, Sj = kEmpty, Hs = kEmpty, Ss = kEmpty;
    // Why the state is known to exist (empty: not known; a failure of a
    // saturation or vapour-fraction request is then looked into along its line).
    std::string exists;
    std::string where;  // which anchor
    // The engine's answer to a PT request, when it was asked for already,
    // and the judge's verdict on it.
    bool engineAsked = false, engineSolved = false;
    gibbsjudge::State engineAnswer;
    std::string engineVerdict;
    std::string Text() const {
        char buf[160];
        switch (kind) {
            case Kind::PT:
                std::snprintf(buf, sizeof buf, "PT T=%.6f K P=%.6f kPa", T, P);
                break;
            case Kind::PH:
                std::snprintf(buf, sizeof buf, "PH P=%.6f kPa (H of T=%.6f K)", P, T);
                break;
            case Kind::PS:
                std::snprintf(buf, sizeof buf, "PS P=%.6f kPa (S of T=%.6f K)", P, T);
                break;
            case Kind::TH:
                std::snprintf(buf, sizeof buf, "TH T=%.6f K (H of P=%.6f kPa)", T, P);
                break;
            case Kind::TS:
                std::snprintf(buf, sizeof buf, "TS T=%.6f K (S of P=%.6f kPa)", T, P);
                break;
            case Kind::PV:
                std::snprintf(buf, sizeof buf, "PV P=%.6f kPa VF=%.6g", P, beta);
                break;
            case Kind::TV:
                std::snprintf(buf, sizeof buf, "TV T=%.6f K VF=%.6g", T, beta);
                break;
            case Kind::HV:
                std::snprintf(buf, sizeof buf, "HV (H of T=%.4f K P=%.4f kPa) VF=%.6g", T, P, beta);
                break;
        }
        return std::string(buf) + " [" + where + "]";
    }
};

struct Fault {
    std::string path, mixture, spec, answer, verdict;
};

std::string AnswerText(bool solved, const gibbsjudge::State& a) {
    if (!solved) return "failed";
    char buf[160];
    std::snprintf(buf, sizeof buf, "T=%.6f K P=%.6f kPa VF=%.6g:", a.T, a.P, a.VapourFraction());
    std::string out = buf;
    // Each phase: its name, its fraction and its first two mole fractions.
    for (const gibbsjudge::Phase& p : a.phases) {
        std::snprintf(buf, sizeof buf, " %c %.3g (%.4g %.4g)", p.name, p.beta, p.x.empty() ? 0.0 : p.x[0],
                      p.x.size() > 1 ? p.x[1] : 0.0);
        out += buf;
    }
    return out;
}

class FlashSweep : public EngineSweepCase {
protected:
    void TearDown() override {
        Release();
        EngineSweepCase::TearDown();
    }
    void Release() {
        m_stream.reset();
        m_judge.reset();
        ReleaseEngines();
    }

    // The package of the mixture, the engine under test and the judge on
    // thermodynamics of its own over the same property objects.
    bool Build(const Mixture& m) {
        Release();
        FluidPackage* fp = PengRobinsonPackage(m.ids);
        if (!fp || !Engines(fp)) return false;
        std::vector<double> mw;
        for (size_t i = 0; i < m.ids.size(); ++i)
            mw.push_back((*fp->CompList())[static_cast<int>(i)]->GetComponent()->BasicGet(
                FenwixEnums::MolecularWeight));
        m_judge = std::make_unique<gibbsjudge::Judge>(*m_judgeThermo, mw);
        m_lines.clear();
        m_edges.clear();
        m_stream = FeedStream(fp, m.z);
        return m_stream != nullptr;
    }

    // Places of the states: the envelope's special points and branches as
    // the stream traces it, and states a two-liquid mixture splits at. (They
    // only place the requests; the judge decides what is there.)
    std::vector<std::pair<std::string, std::pair<double, double>>> Anchors(const Mixture& m) {
        std::vector<std::pair<std::string, std::pair<double, double>>> out;
        auto add = [&](const char* what, double T, double P) {
            if (T > 100.0 && T < 1000.0 && P > 1.0 && P < 60000.0) out.push_back({what, {T, P}});
        };
        m_stream->Pressure(1000.0);
        m_stream->Temperature(300.0);
        if (m_stream->CalculateEnvelope() && m_stream->GetEnvelopeInfo()) {
            const EnvelopeInfo* info = m_stream->GetEnvelopeInfo();
            bool crit = false, pmax = false, tmax = false;
            double bestBubbleP = 0.0, bubbleT = 0.0, dewT = 0.0, dewP = 0.0;
            for (int r = 0; r < info->NumbPoint(); ++r) {
                const double* d = info->DataPoint(r);
                const int type = static_cast<int>(d[0]);
                if (type == Envelope::Crit && !crit) add("critical", d[1], d[2]), crit = true;
                if (type == Envelope::Pmax && !pmax) add("cricondenbar", d[1], d[2]), pmax = true;
                if (type == Envelope::Tmax && !tmax) add("cricondentherm", d[1], d[2]), tmax = true;
                if (type == Envelope::Liq && d[2] > bestBubbleP) bestBubbleP = d[2], bubbleT = d[1];
                if (type == Envelope::Vap &&
                    std::fabs(std::log(d[2] / 2000.0)) < std::fabs(std::log(dewP / 2000.0)))
                    dewP = d[2], dewT = d[1];
            }
            if (bestBubbleP > 0.0) add("upper bubble", bubbleT, 0.97 * bestBubbleP);
            if (dewP > 0.0) add("dew branch", dewT, dewP);
        }
        bool polar = false;
        for (long id : m.ids) polar = polar || id == 19 || id == 29 || id == 451;
        if (polar) {
            add("three-phase", 310.0, 2000.0);
            add("three-phase", 380.0, 6000.0);
        }
        if (out.size() < 2) {
            add("grid", 300.0, 1000.0);
            add("grid", 400.0, 5000.0);
        }
        return out;
    }

    // The specs of one anchor: PT flashes about it, the energy kinds at the
    // judge's stable states there, vapour fractions of the engine's PT
    // answers the judge finds sound, and saturation and half-vapour
    // requests at its T and P.
    std::vector<Spec> Specs(const Mixture& m, const std::string& where, double Ta, double Pa) {
        std::vector<Spec> out;
        const double dT[] = {0.0, -0.5, 0.5}, fP[] = {1.0, 0.99, 1.01};
        for (int k = 0; k < 3; ++k) {
            Spec pt;
            pt.kind = Kind::PT;
            pt.T = Ta + dT[k];
            pt.P = Pa * fP[k];
            pt.exists = "a PT state";
            pt.where = where;
            pt.engineSolved = ThroughEngine(pt, m.z, pt.engineAnswer);
            pt.engineAsked = true;
            if (pt.engineSolved) pt.engineVerdict = Verdict(pt, pt.engineAnswer, m.z);
            out.push_back(pt);
            // The state: the engine's PT answer where the judge finds it
            // sound (within the judge's tolerances two splits may be), else
            // the judge's own.
            const bool sound = pt.engineSolved && pt.engineVerdict.empty();
            const gibbsjudge::State st =
                sound ? pt.engineAnswer : m_judge->Stable(pt.T, pt.P, m.z, m_settings.maxPhases);
            double H = 0.0, S = 0.0;
            if (!m_judge->EnthalpyEntropy(st, H, S)) continue;
            // The stream's own H and S of the state.
            m_stream->SetStreamFlashType(QuarnFlashType::PTFlash, false);
            m_stream->Temperature(pt.T);
            m_stream->Pressure(pt.P);
            double Hs = kEmpty, Ss = kEmpty;
            if (m_stream->StatusText() == "SolvedQuarnStream") {
                Hs = m_stream->PhaseMoleEnthalpy(0);
                Ss = m_stream->PhaseMoleEntropy(0);
            }
            for (Kind kind : {Kind::PH, Kind::PS, Kind::TH, Kind::TS}) {
                Spec s = pt;
                s.kind = kind;
                s.Hj = H;
                s.Sj = S;
                s.Hs = Hs;
                s.Ss = Ss;
                s.exists = sound ? "a sound PT answer has it" : "the judge's stable state has it";
                s.engineAsked = false;
                out.push_back(s);
            }
            // The vapour fraction (of the phase it names vapour) of the
            // engine's PT answer, where the judge finds that answer sound.
            if (!sound) continue;
            const double vf = pt.engineAnswer.VapourFraction();
            if (vf > 1e-6 && vf < 1.0 - 1e-6) {
                for (Kind kind : {Kind::PV, Kind::TV, Kind::HV}) {
                    Spec s = pt;
                    s.kind = kind;
                    s.beta = vf;
                    s.Hj = H;
                    s.Hs = Hs;
                    s.exists = "a sound PT answer has it";
                    s.engineAsked = false;
                    out.push_back(s);
                }
            }
        }
        for (double beta : {0.0, 1.0, 0.5}) {
            Spec s;
            s.where = where;
            s.beta = beta;
            s.kind = Kind::TV;
            s.T = Ta;
            out.push_back(s);
            s.kind = Kind::PV;
            s.T = kEmpty;
            s.P = Pa;
            out.push_back(s);
        }
        return out;
    }

    // The engine's answer to a spec.
    bool ThroughEngine(const Spec& s, const std::vector<double>& z, gibbsjudge::State& a) {
        if (s.engineAsked) {
            a = s.engineAnswer;
            return s.engineSolved;
        }
        const Given& g = Gives(s.kind);
        calvex::FlashSpec f;
        if (g.T) f.T = s.T;
        if (g.P) f.P = s.P;
        if (g.H) f.H = s.Hj;
        if (g.S) f.S = s.Sj;
        if (g.beta) f.vapourFraction = s.beta;
        const calvex::FlashResult r = m_engine->Flash(f, z, m_settings);
        m_engineHr = r.hr;
        m_engineResidual = r.residual;
        if (FAILED(r.hr)) return false;
        a = gibbsjudge::Answer(r);
        return true;
    }

    // The stream's answer: the type set, then its two values, the stream
    // keeping whatever it was solved at before.
    bool ThroughStream(const Spec& s, gibbsjudge::State& a) {
        QuarnStream& st = *m_stream;
        const Given& g = Gives(s.kind);
        st.SetStreamFlashType(g.type, false);
        if (g.T) st.Temperature(s.T);
        if (g.P) st.Pressure(s.P);
        if (g.H) st.FeedEnthalpy(s.Hs);
        if (g.S) st.FeedEntropy(s.Ss);
        if (g.beta) st.VapourFraction(s.beta);
        if (st.StatusText() != "SolvedQuarnStream") return false;
        const FlashInfo* fi = st.GetFlashInfo();
        a = gibbsjudge::State();
        a.T = fi->GetPhase(0)->GetTemperature();
        a.P = fi->GetPhase(0)->GetPressure();
        for (int p = 1; p <= fi->GetNumberOfPhases(); ++p) {
            const PhaseInfo* ph = fi->GetPhase(p);
            if (!ph || !ph->IsActivePhase()) continue;
            gibbsjudge::Phase q;
            q.beta = ph->GetPhaseFraction();
            q.name = ph->GetPhaseType() == FenwixEnums::Vapour ? 'V' : 'L';
            q.x.assign(ph->GetComposition(), ph->GetComposition() + ph->GetCount());
            a.phases.push_back(std::move(q));
        }
        return true;
    }

    // Empty when the answer is sound for the values asked for, else the judge's reason.
    std::string Verdict(const Spec& s, const gibbsjudge::State& a, const std::vector<double>& z) {
        std::string why = m_judge->Check(a, z, m_settings.maxPhases);
        if (!why.empty()) return why;
        char buf[200];
        auto near = [](double x, double y, double tol) { return std::fabs(x - y) <= tol; };
        const Given& g = Gives(s.kind);
        if (g.T && !near(a.T, s.T, 1e-9 * s.T)) {
            std::snprintf(buf, sizeof buf, "T %.9g K, not the %.9g K given", a.T, s.T);
            return buf;
        }
        if (g.P && !near(a.P, s.P, 1e-9 * s.P)) {
            std::snprintf(buf, sizeof buf, "P %.9g kPa, not the %.9g kPa given", a.P, s.P);
            return buf;
        }
        if (g.H || g.S) {
            double H = 0.0, S = 0.0;
            if (!m_judge->EnthalpyEntropy(a, H, S)) return "enthalpy or entropy of the answer failed";
            if (g.H && !near(H, s.Hj, std::max(1e-3, 1e-8 * std::fabs(s.Hj)))) {
                std::snprintf(buf, sizeof buf, "H %.9g kJ/kmol, not the %.9g given", H, s.Hj);
                return buf;
            }
            if (g.S && !near(S, s.Sj, 1e-6)) {
                std::snprintf(buf, sizeof buf, "S %.9g kJ/(kmol K), not the %.9g given", S, s.Sj);
                return buf;
            }
        }
        if (!g.beta) return std::string();
        if (s.beta != 0.0 && s.beta != 1.0) {
            if (!near(a.VapourFraction(), s.beta, 1e-8)) {
                std::snprintf(buf, sizeof buf, "vapour fraction %.9g, not %.9g", a.VapourFraction(), s.beta);
                return buf;
            }
            return std::string();
        }
        // A bubble or dew point, whatever its phases are called: an incipient
        // phase of its kind, and the feed at the edge where, heading on, it
        // forms that phase (by the judge's states either side). At the
        // feed's critical point the two kinds meet: there the answer's phases
        // lie within 1e-2 of the feed in every ln x, and so do the phases of
        // the judge's split within 1e-5 heading on.
        const bool alongT = s.kind == Kind::PV;
        const double fixed = alongT ? s.P : s.T, at = alongT ? a.T : a.P;
        const bool critical = AtCriticalEdge(alongT, fixed, s.beta, a, z);
        if (!critical) {
            why = m_judge->Incipient(a, s.beta, z);
            if (!why.empty()) return why;
            why = m_judge->EdgeAround(alongT, fixed, s.beta, at, z, m_settings.maxPhases, &a);
            if (!why.empty()) return why;
        }
        // A dew pressure is compressed from the lowest search pressure of
        // the settings: where the judge finds the feed split there, the
        // vapour forms its liquid below it, and no edge further up is the
        // first one.
        if (!alongT && s.beta == 1.0 && SplitAtLowestPressure(fixed, z)) {
            std::snprintf(buf, sizeof buf,
                          "not the first edge heading on: the feed is split at the lowest pressure, %g kPa",
                          m_settings.PMin);
            return buf;
        }
        // And the first such edge from where the request starts (a bubble
        // temperature heated from the cold end, a bubble pressure let down
        // from the high end, a dew temperature cooled from the hot end, a
        // dew pressure compressed from the low end): none of the judge's
        // edges along the whole line lies before it.
        const gibbsjudge::Boundary* first =
            gibbsjudge::Judge::RequestedEdge(alongT, s.beta, EdgesBefore(alongT, fixed, s.beta, at, z));
        // (At the critical point the edge is placed only to the noise of
        // ln phi there, which along P reaches 1e-5 of the value: such an
        // answer is held to 1e-4, as the engine tells the point.)
        const bool up = alongT == (s.beta == 0.0);
        const double tol = critical ? 1e-4 : 1e-5;
        if (first && std::fabs(first->at - at) > tol * at && (up ? first->at < at : first->at > at)) {
            std::snprintf(buf, sizeof buf, "not the first edge heading on: the feed forms that phase first at %.6f %s",
                          first->at, alongT ? "K" : "kPa");
            return buf;
        }
        return std::string();
    }

    // Whether the judge's stable state at T and the lowest search pressure
    // of the settings holds more than one phase.
    bool SplitAtLowestPressure(double T, const std::vector<double>& z) {
        return m_judge->Stable(T, m_settings.PMin, z, m_settings.maxPhases).phases.size() >= 2;
    }

    // Whether a saturation answer a stands at the feed's critical point: its
    // phases within 1e-2 of the feed in every ln x, and the judge's stable
    // state a little way heading on (1e-8 to 1e-5 of the value) a split of
    // such phases.
    bool AtCriticalEdge(bool alongT, double fixed, double beta, const gibbsjudge::State& a,
                        const std::vector<double>& z) {
        auto nearFeed = [&](const std::vector<double>& x) {
            double d = 0.0;
            for (size_t i = 0; i < z.size(); ++i)
                if (z[i] > 0.0) d = std::max(d, std::fabs(std::log(std::max(x[i], 1e-300) / z[i])));
            return d < 1e-2;
        };
        for (const gibbsjudge::Phase& p : a.phases)
            if (!nearFeed(p.x)) return false;
        const bool up = alongT == (beta == 0.0);
        const double at = alongT ? a.T : a.P;
        for (const double d : {1e-8, 3e-8, 1e-7, 3e-7, 1e-6, 3e-6, 1e-5}) {
            const double v = up ? at * (1.0 + d) : at * (1.0 - d);
            const gibbsjudge::State st = alongT ? m_judge->Stable(v, fixed, z, m_settings.maxPhases, 1e-13)
                                                : m_judge->Stable(fixed, v, z, m_settings.maxPhases, 1e-13);
            if (st.phases.size() < 2) continue;
            bool near = true;
            for (const gibbsjudge::Phase& p : st.phases) near = near && nearFeed(p.x);
            return near;
        }
        return false;
    }

    // The judge's edges of the phase set on the line of a saturation
    // request from where it starts (100 K heated, 1000 K cooled, 2e5 kPa let
    // down, 1 kPa compressed) to its answer at `at`, in steps of 1/32 of the
    // line (of its log along P); each stretch scanned once.
    const std::vector<gibbsjudge::Boundary>& EdgesBefore(bool alongT, double fixed, double beta, double at,
                                                         const std::vector<double>& z) {
        char key[96];
        std::snprintf(key, sizeof key, "%d/%.9g/%g/%.9g", alongT, fixed, beta, at);
        auto it = m_edges.find(key);
        if (it != m_edges.end()) return it->second;
        const bool up = alongT == (beta == 0.0);
        const double lo = alongT ? 100.0 : 1.0, hi = alongT ? 1000.0 : 2e5;
        const double from = up ? lo : hi, to = std::clamp(at, lo, hi);
        const double part = alongT ? std::fabs(to - from) / (hi - lo) : std::fabs(std::log(to / from) / std::log(hi / lo));
        const int steps = std::max(2, static_cast<int>(std::ceil(32.0 * part)));
        std::vector<gibbsjudge::Boundary> edges;
        if (part > 0.0)
            edges = m_judge->Boundaries(alongT, fixed, z, m_settings.maxPhases, std::min(from, to), std::max(from, to),
                                        steps);
        return m_edges.emplace(key, std::move(edges)).first->second;
    }

    // Whether a failure missed a state that exists: one known to, or on the
    // line of a saturation request, the judge's edge of the one-phase region
    // of that kind (its boundaries).
    std::string Miss(const Spec& s, const std::vector<double>& z) {
        if (!s.exists.empty()) return s.exists;
        if (s.kind != Kind::PV && s.kind != Kind::TV) return std::string();
        const bool alongT = s.kind == Kind::PV;
        const double fixed = alongT ? s.P : s.T;
        const double lo = alongT ? 100.0 : 1.0, hi = alongT ? 1000.0 : 2e5;
        const int steps = alongT ? 40 : 30;
        const std::string key = std::to_string(alongT) + "/" + std::to_string(fixed);
        char buf[200] = "";
        if (s.beta == 0.0 || s.beta == 1.0) {
            // A dew pressure whose feed is split at the lowest search
            // pressure has its point below it: none on the line to miss.
            if (!alongT && s.beta == 1.0 && SplitAtLowestPressure(fixed, z)) return std::string();
            auto it = m_lines.find(key);
            if (it == m_lines.end())
                it = m_lines
                         .emplace(key, m_judge->OnePhaseBoundaries(alongT, fixed, z, m_settings.maxPhases, lo, hi, steps))
                         .first;
            // Only an edge of the one-phase region counts (a phase forming
            // beside two others is a point the searches need not reach), and
            // not one next to a critical point, where the phase that appears
            // lies within 1e-2 of the feed in every ln x (the judge cannot
            // tell a bubble from a dew point there, nor either from the
            // critical point the anchor lies on).
            const std::vector<gibbsjudge::Boundary> onePhase = gibbsjudge::Judge::OnePhaseEdges(it->second, z, 1e-2);
            const gibbsjudge::Boundary* b = gibbsjudge::Judge::RequestedEdge(alongT, s.beta, onePhase);
            // Nor one beyond such an edge: heading on, the feed may first
            // form a phase at its critical point, whose kind is beyond the
            // judge, and the request stops there (a later edge is no answer).
            // (The edges of the finer scan up to it as well, the ones the
            // answers are judged by: the coarse one may step over the narrow
            // region beside a critical point.)
            const bool up = alongT == (s.beta == 0.0);
            std::vector<gibbsjudge::Boundary> before = it->second;
            if (b) {
                const std::vector<gibbsjudge::Boundary>& finer = EdgesBefore(alongT, fixed, s.beta, b->at, z);
                before.insert(before.end(), finer.begin(), finer.end());
            }
            for (const gibbsjudge::Boundary& c : before) {
                if (!b || std::min(c.below, c.above) != 1 || c.incipient.size() != z.size()) continue;
                double apart = 0.0;
                for (size_t i = 0; i < z.size(); ++i)
                    if (z[i] > 0.0) apart = std::max(apart, std::fabs(std::log(std::max(c.incipient[i], 1e-300) / z[i])));
                if (apart > 1e-2) continue;
                const bool forms = up ? c.above > c.below : c.below > c.above;
                if (forms && (up ? c.at < b->at : c.at > b->at)) b = nullptr;
            }
            if (b)
                std::snprintf(buf, sizeof buf, "the judge's edge at %.7f %s (%s, %d to %d phases)", b->at,
                              alongT ? "K" : "kPa", b->KindText(), b->below, b->above);
            return buf;
        }
        // A fraction between 0 and 1 asked for at an anchor: the judge names
        // no vapour, and which of two phases the engine calls vapour (a
        // methane-rich liquid beside a heavy one is none) is not a state it
        // can place; its answers are judged, a failure is not counted.
        return std::string();
    }

    // The reason of a failure where no state was missed, held against the
    // judge: empty when true. The stream's in its words; the engine's by its
    // code and the residual it reached, read as the stream would put it (a
    // solve that did not converge quotes the residual it reached; no state,
    // or the limit on the number of phases, are claims of their own).
    // "Did not converge" holds only with a residual above the tolerance the
    // flash works to: where no solve ended above it the search found no
    // state, and saying it did not converge sends the user after a solver
    // setting that changes nothing.
    std::string FalseReason(int path, const Spec& s, const std::vector<double>& z) {
        const Given& g = Gives(s.kind);
        const bool pt = g.T && g.P && !g.H && !g.S && !g.beta;
        std::string reason;
        if (path == 1) {
            reason = m_stream->FlashFailure().str();
        } else if (m_engineHr == CALVEX_E_FLASHNOTCONVERGED) {
            char buf[160];
            if (m_engineResidual > 0.0)
                std::snprintf(buf, sizeof buf,
                              "the flash did not converge: the largest difference of ln f between its phases "
                              "reached %.3g",
                              m_engineResidual);
            else
                std::snprintf(buf, sizeof buf, "the flash did not converge");
            reason = buf;
        } else if (m_engineHr == CALVEX_E_FLASHLIMITKEEPSPHASE) {
            reason = "no such state within the package's limit on the number of phases";
        } else if (m_engineHr == CALVEX_E_FLASHOUTOFREACH || m_engineHr == CALVEX_E_FLASHNOSUCHSTATE) {
            reason = "no state within the model's reach has the values asked for";
        }
        std::string why = reasonjudge::FalseReasonOfStream(reason, pt, m_settings, *m_judge, s.T, s.P, z);
        if (!why.empty() || reason.find("did not converge") == std::string::npos) return why;
        const std::string quoted = "between its phases reached ";
        const size_t at = reason.find(quoted);
        const double residual = at == std::string::npos ? 0.0 : std::strtod(reason.c_str() + at + quoted.size(), nullptr);
        if (residual > m_settings.lnfTolerance) return std::string();
        return "false reason: \"did not converge\" with no residual reached above the tolerance (" + reason + ")";
    }

    calvex::EngineSettings m_settings;
    // The code and residual of the engine's last flash.
    HRESULT m_engineHr = 0;
    double m_engineResidual = 0.0;
    std::unique_ptr<gibbsjudge::Judge> m_judge;
    std::unique_ptr<QuarnStream> m_stream;
    // The judge's edges of the one-phase region along each line a
    // saturation request failed on.
    std::map<std::string, std::vector<gibbsjudge::Boundary>> m_lines;
    // The judge's edges before each saturation answer on its line.
    std::map<std::string, std::vector<gibbsjudge::Boundary>> m_edges;
};

}  // namespace

TEST_F(FlashSweep, EveryAnswerCertifiedAndNoStateMissed) {
    const int cases = sweep::EnvInt("PHASELIB_SWEEP_CASES", 5);
    const int seed = sweep::EnvInt("PHASELIB_SWEEP_SEED", 20261214);
    sweep::Draws draws(static_cast<unsigned long long>(seed));
    std::vector<Fault> faults;
    std::map<std::string, std::string> faultFeeds;  // databank ids and z of each faulty mixture
    const int only = sweep::EnvInt("PHASELIB_SWEEP_ONLY", -1);
    int judged = 0, solved = 0, streamTurn = 0;
    long evaluations = 0;
    for (int c = 0; c < cases; ++c) {
        const Mixture m = DrawMixture(draws);
        if (only >= 0 && c != only) continue;
        SCOPED_TRACE(m.Text());
        ASSERT_TRUE(Build(m)) << m.Text();
        for (const auto& anchor : Anchors(m)) {
            for (const Spec& s : Specs(m, anchor.first, anchor.second.first, anchor.second.second)) {
                // The stream takes every other request: half the time, and
                // each solve starts from a state of another kind.
                ++streamTurn;
                const Given& g = Gives(s.kind);
                for (int path = 0; path < 2; ++path) {
                    if (path == 1 && streamTurn % 2 == 0) continue;
                    if (path == 1 && ((g.H && s.Hs == kEmpty) || (g.S && s.Ss == kEmpty))) continue;
                    gibbsjudge::State a;
                    const bool ok = path == 0 ? ThroughEngine(s, m.z, a) : ThroughStream(s, a);
                    ++judged;
                    std::string verdict;
                    if (ok) {
                        ++solved;
                        verdict = path == 0 && s.engineAsked ? s.engineVerdict : Verdict(s, a, m.z);
                        if (!verdict.empty()) verdict = "rejected: " + verdict;
                    } else {
                        verdict = Miss(s, m.z);
                        if (!verdict.empty()) verdict = "missed: " + verdict;
                        else verdict = FalseReason(path, s, m.z);
                    }
                    if (!verdict.empty()) {
                        faults.push_back({path == 0 ? "engine" : "stream", m.Text(), s.Text(),
                                          AnswerText(ok, a), verdict});
                        std::string full;
                        for (size_t i = 0; i < m.z.size(); ++i) {
                            char buf[48];
                            std::snprintf(buf, sizeof buf, "%s%ld %.17g", i ? ", " : "", m.ids[i], m.z[i]);
                            full += buf;
                        }
                        faultFeeds[m.Text()] = full;
                    }
                }
            }
        }
        evaluations += m_judge->Evaluations();
    }
    std::printf(
        "flash sweep: seed %d, %d mixtures, %d requests, %d solved, %ld judge ln phi, %zu faults\n", seed,
        cases, judged, solved, evaluations, faults.size());
    for (const Fault& f : faults)
        std::printf("  %-6s | %s | %s | %s | %s\n", f.path.c_str(), f.mixture.c_str(), f.spec.c_str(),
                    f.answer.c_str(), f.verdict.c_str());
    // The feeds of the faults to every digit, to reproduce them.
    for (const auto& [text, full] : faultFeeds) std::printf("  feed %s: %s\n", text.c_str(), full.c_str());
    EXPECT_EQ(faults.size(), 0u);
}

// A vapour just formed over two liquids: ethane/n-octadecane/water/nitrogen
// (Peng-Robinson) at 2351.160432 kPa forms a nitrogen-rich vapour (0.994 N2)
// over a hydrocarbon liquid and an aqueous one at 145.152670 K, heated. At
// 145.154122 K, 1e-5 above, the three phases hold 1.218e-5 of vapour and lie
// 4e-10 below the two liquids in G/RT. The judge's split from the phases of
// the point (the vapour at a fraction of 1e-6) swung the vapour's fraction
// between zero and a little from step to step and dropped it, and called the
// engine's bubble temperature there one where no phase forms.
TEST_F(FlashSweep, JudgeKeepsAVapourJustFormedOverTwoLiquids) {
    Mixture m;
    m.ids = {2, 38, 19, 13};
    m.names = {"C2", "nC18", "water", "N2"};
    m.z = {0.19770480940575424, 0.34998516748305986, 0.18980020104392248, 0.26250982206726331};
    ASSERT_TRUE(Build(m));
    const double P = 2351.160432, T = 145.154121726;
    const std::vector<gibbsjudge::Phase> start{{1e-6, {0.00554, 4.96e-23, 4.1e-12, 0.99446}, '?', -1.0},
                                               {0.6217, {0.318, 0.563, 5.82e-12, 0.119}, '?', -1.0},
                                               {0.3783, {1.33e-12, 5.78e-105, 0.502, 0.498}, '?', -1.0}};
    const gibbsjudge::State liquids = m_judge->Split(T, P, m.z, {start[1], start[2]});
    const gibbsjudge::State three = m_judge->Split(T, P, m.z, start);
    ASSERT_EQ(liquids.phases.size(), 2u);
    ASSERT_EQ(three.phases.size(), 3u);
    EXPECT_TRUE(three.converged);
    EXPECT_NEAR(three.g, -27.3532432142, 2e-10);
    EXPECT_LT(three.g, liquids.g - 2e-10);
    for (const gibbsjudge::Phase& p : three.phases) {
        if (p.rho < 100.0) {
            EXPECT_NEAR(p.beta, 1.218e-5, 2e-8);
        }
    }
    // The engine's bubble temperature at that pressure is that edge.
    gibbsjudge::State a;
    Spec s;
    s.kind = Kind::PV;
    s.P = P;
    s.beta = 0.0;
    ASSERT_TRUE(ThroughEngine(s, m.z, a));
    EXPECT_NEAR(a.T, 145.152670, 1e-5);
    EXPECT_EQ(Verdict(s, a, m.z), "");
}

// Nitrogen/ethanol (Peng-Robinson, the package's k_ij 0.5) where nitrogen's
// vapour and liquid meet beside an ethanol liquid: the three-phase line
// lies at nitrogen's own saturation, and the trace of ethanol in each
// nitrogen phase follows from its ln phi on that phase's root, the vapour
// holding exp(ln phi_L - ln phi_V) of what the nitrogen liquid holds. An
// independent Peng-Robinson (40 digits; ethanol's alpha by the 1978 m of
// omega) puts the line at 115.302815 K at 1980.474164 kPa, the ratio
// 0.0181737 (ln -4.00778), and at 115.486433 K at 2000 kPa, 0.0188665.
// Each nitrogen phase's two roots lie some 1e-15 RT apart there, below
// what rounding tells apart: the judge, taking each on its root of least
// Gibbs energy, put both on one root and rejected the answer ("fugacities
// differ by 4.01 in ln f"). It takes for such a phase the root that agrees
// with the phases of a settled root, and still rejects a vapour of another
// trace.
TEST_F(FlashSweep, TraceOfEthanolInNitrogenVapourAndLiquidAtTheirThreePhaseLine) {
    struct Case {
        double n2, P;   // feed, kPa
        double T;       // K, the independent three-phase line
        double ratio;   // ethanol in the vapour over that in the nitrogen liquid
    };
    const std::vector<Case> cases{{0.03137238310152856, 1980.474164, 115.302815, 0.0181737},
                                  {0.99408154854525199, 2000.0, 115.486433, 0.0188665}};
    Mixture m;
    m.ids = {13, 451};
    m.names = {"N2", "ethanol"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.P << " kPa");
        m.z = {c.n2, 1.0 - c.n2};
        ASSERT_TRUE(Build(m));
        Spec s;
        s.kind = Kind::PV;
        s.P = c.P;
        s.beta = 0.0;
        gibbsjudge::State a;
        ASSERT_TRUE(ThroughEngine(s, m.z, a));
        ASSERT_EQ(a.phases.size(), 3u);
        EXPECT_NEAR(a.T, c.T, 2e-4);
        const gibbsjudge::Phase* vapour = nullptr;
        const gibbsjudge::Phase* nitrogenLiquid = nullptr;
        for (const gibbsjudge::Phase& p : a.phases) {
            if (p.name == 'V') vapour = &p;
            else if (p.x[0] > 0.5) nitrogenLiquid = &p;
        }
        ASSERT_TRUE(vapour && nitrogenLiquid);
        EXPECT_EQ(vapour->beta, 0.0);
        EXPECT_NEAR(vapour->x[1] / nitrogenLiquid->x[1], c.ratio, 1e-4 * c.ratio);
        EXPECT_EQ(m_judge->Check(a, m.z, 3), "");
        EXPECT_EQ(Verdict(s, a, m.z), "");
        // A vapour holding a tenth of the liquid's ethanol (5.5 times its
        // share) is on neither root in equilibrium with the others.
        gibbsjudge::State wrong = a;
        for (gibbsjudge::Phase& p : wrong.phases)
            if (p.name == 'V') p.x = {1.0 - 0.1 * nitrogenLiquid->x[1], 0.1 * nitrogenLiquid->x[1]};
        EXPECT_NE(m_judge->Check(wrong, m.z, 3).find("fugacities differ"), std::string::npos);
    }
}
