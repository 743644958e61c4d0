// The packages users build, swept: seeded mixtures of 2 to 6 components with
// asymmetric pairs (N2, CO2, methane, ethane or propane with C8-C20
// paraffins and aromatics), on one of the catalogue's cubic packages
// (Peng-Robinson, SRK, PRSV, Kabadi-Danner, Zudkevitch-Joffe), with the
// databank's components or the same components given only Tc, Pc and omega
// (no critical volume), limited to 2 or 3 phases. Every flash type is asked
// for through the engine and through a stream, the homotopy bubble point
// (type 15, homotopy value 1) and the bubble and dew points through the
// flash repeater.
//
// The judge (support/GibbsJudge.h) knows nothing of the engine: with the
// package's fugacity coefficients it finds the stable state by its own
// Gibbs-energy minimisation and the edges of the one-phase region by its own
// stability test, each classified by density (a lighter phase appearing is
// a bubble point, a denser one a dew point). Two kinds of fault count:
//   rejected - an answer said solved that is not the stable state within
//              the limit, does not have the values asked for, or names a
//              phase against its density;
//   missed   - a failure where the state exists: a PT state, a state the
//              judge's own split has (its H or S), a vapour fraction of a
//              sound PT answer, or a saturation point whose edge the judge
//              found along the same T or P.
// A fixed seed runs in CI; PHASELIB_SWEEP_CASES (mixtures),
// PHASELIB_SWEEP_SEED and PHASELIB_SWEEP_ONLY=k (its k-th mixture, from 0)
// as in the other sweeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "diagrams/FFPropView.h"
#include "diagrams/FlashRepeater.h"
#include "diagrams/FluidFilter.h"
#include "flash/FlashInfo.h"
#include "flash/FlashManager.h"
#include "flash/PhaseInfo.h"
#include "fluidpackage/FluidPackageManager.h"
#include "nexum/Variables.h"
#include "streams/PropertyViewer.h"
#include "support/GibbsJudge.h"
#include "support/ReasonJudge.h"
#include "support/HostVariables.h"
#include "support/SweepCase.h"

namespace {

constexpr double kEmpty = -32767.0;

struct Member {
    long id;
    const char* name;
};

// Databank ids (component_ids.csv).
const std::vector<Member>& Light() {
    static const std::vector<Member> m{{13, "N2"}, {14, "CO2"}, {1, "C1"}, {2, "C2"}, {3, "C3"}};
    return m;
}
const std::vector<Member>& Heavy() {
    static const std::vector<Member> m{
        {10, "nC8"},     {11, "nC9"},          {12, "nC10"},      {31, "nC11"},     {32, "nC12"},
        {34, "nC14"},    {36, "nC16"},         {38, "nC18"},      {40, "nC20"},     {17, "benzene"},
        {16, "toluene"}, {24, "ethylbenzene"}, {323, "o-xylene"}, {325, "p-xylene"}};
    return m;
}
const char* const kModels[] = {"Peng-Robinson", "SRK", "PRSV", "KD", "Zudkevitch-Joffe"};

struct Mixture {
    std::vector<long> ids;
    std::vector<std::string> names;
    std::vector<double> z;
    const char* model = "";
    bool noVc = false;  // components given by Tc, Pc and omega only
    int limit = 3;
    std::string Text() const {
        std::ostringstream o;
        o << model << (noVc ? " (Tc, Pc, w only)" : "") << " limit " << limit << ": ";
        for (size_t i = 0; i < ids.size(); ++i) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "%s%s %.4f", i ? "/" : "", names[i].c_str(), z[i]);
            o << buf;
        }
        return o.str();
    }
};

// A light gas first, a heavy component second, the rest of either kind.
Mixture DrawMixture(sweep::Draws& d) {
    Mixture m;
    const size_t n = 2 + d.Index(5);
    while (m.ids.size() < n) {
        const bool light = m.ids.empty() || (m.ids.size() > 1 && d.Uniform() < 0.4);
        const std::vector<Member>& f = light ? Light() : Heavy();
        const Member& c = f[d.Index(f.size())];
        if (std::find(m.ids.begin(), m.ids.end(), c.id) != m.ids.end()) continue;
        m.ids.push_back(c.id);
        m.names.push_back(c.name);
    }
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // The gas is most of the feed half the time.
        const double w = 0.02 - std::log(std::max(d.Uniform(), 1e-12));
        m.z.push_back(i == 0 && d.Uniform() < 0.5 ? 3.0 * w : w);
        sum += m.z.back();
    }
    for (double& v : m.z) v /= sum;
    m.model = kModels[d.Index(5)];
    m.noVc = d.Uniform() < 0.5;
    m.limit = 2 + static_cast<int>(d.Index(2));
    return m;
}

enum class Kind { PT, PH, PS, TH, TS, PV, TV, HV, BubbleP, BubbleT, DewP, DewT, Sat0, Sat1, Homotopy };

const char* KindName(Kind k) {
    static const char* n[] = {"PT",        "PH",        "PS",           "TH",           "TS",
                              "PV",        "TV",        "HV",           "BubblePointP", "BubblePointT",
                              "DewPointP", "DewPointT", "SaturationT0", "SaturationT1", "HomotopyTsat"};
    return n[static_cast<int>(k)];
}

// What a kind of request gives, the vapour fraction it implies (or
// kEmpty: its own), and the stream's flash type.
struct Given {
    bool T, P, H, S, beta;
    double impliedBeta;
    QuarnFlashType type;
};
const Given& Gives(Kind k) {
    static const Given given[] = {
        {true, true, false, false, false, kEmpty, PTFlash},
        {false, true, true, false, false, kEmpty, PHFlash},
        {false, true, false, true, false, kEmpty, PSFlash},
        {true, false, true, false, false, kEmpty, THFlash},
        {true, false, false, true, false, kEmpty, TSFlash},
        {false, true, false, false, true, kEmpty, PVFlash},
        {true, false, false, false, true, kEmpty, TVFlash},
        {false, false, true, false, true, kEmpty, HVFlash},
        {false, true, false, false, false, 0.0, BubblePointPFlash},
        {true, false, false, false, false, 0.0, BubblePointTFlash},
        {false, true, false, false, false, 1.0, DewPointPFlash},
        {true, false, false, false, false, 1.0, DewPointTFlash},
        {true, false, false, false, false, 0.0, SaturationT0Flash},
        {true, false, false, false, false, 1.0, SaturationT1Flash},
        {false, true, false, false, false, 0.0, HomotopyTsatFlash},
    };
    return given[static_cast<int>(k)];
}

struct Spec {
    Kind kind = Kind::PT;
    double T = kEmpty, P = kEmpty, beta = kEmpty;
    double Hj = kEmpty, Sj = kEmpty, Hs = kEmpty, Ss = kEmpty;
    // Why the state is known to exist (empty: not known).
    std::string exists;
    std::string where;
    // A saturation request on a line of the judge: the line (T unknown
    // along T) and the judge's edges along it.
    bool alongT = false;
    double lineFixed = kEmpty;
    const std::vector<gibbsjudge::Boundary>* lineEdges = nullptr;
    // A dew pressure whose feed the judge finds split at the lowest search
    // pressure: its point lies below the bound, none on the line.
    bool noDewPressure = false;
    double Beta() const {
        const double b = Gives(kind).impliedBeta;
        return b != kEmpty ? b : beta;
    }
    std::string Text() const {
        char buf[200];
        std::snprintf(buf, sizeof buf, "%s T=%.6f K P=%.6f kPa VF=%.6g%s", KindName(kind), T, P, Beta(),
                      Gives(kind).H   ? " (H of that state)"
                      : Gives(kind).S ? " (S of that state)"
                                      : "");
        return std::string(buf) + " [" + where + "]";
    }
};

// A bubble temperature at P (the engine's bubble point at fixed P), judged on
// the judge's edges along T at that pressure.
Spec BubbleTemperatureAt(double P, const std::vector<gibbsjudge::Boundary>& edges) {
    Spec s;
    s.kind = Kind::BubbleP;
    s.P = P;
    s.alongT = true;
    s.lineFixed = P;
    s.lineEdges = &edges;
    return s;
}

struct Fault {
    std::string path, mixture, spec, answer, verdict;
};

std::string AnswerText(bool solved, const gibbsjudge::State& a) {
    if (!solved) return "failed";
    char buf[200];
    std::snprintf(buf, sizeof buf, "T=%.6f K P=%.6f kPa VF=%.6g:", a.T, a.P, a.VapourFraction());
    std::string out = buf;
    for (const gibbsjudge::Phase& p : a.phases) {
        std::snprintf(buf, sizeof buf, " %c %.3g (%.4g %.4g)", p.name, p.beta, p.x.empty() ? 0.0 : p.x[0],
                      p.x.size() > 1 ? p.x[1] : 0.0);
        out += buf;
    }
    return out;
}

class PackageSweep : public SweepCase {
protected:
    void TearDown() override {
        Release();
        SweepCase::TearDown();
    }
    void Release() {
        m_repeater.reset();
        m_filter.reset();
        m_stream.reset();
        m_judge.reset();
        m_engine.reset();
        m_thermo.reset();
        m_judgeThermo.reset();
    }

    bool Build(const Mixture& m) {
        Release();
        // The package in the case's own manager, where the diagram view
        // looks for it.
        auto* fpm = dynamic_cast<FluidPackageManager*>(host.Alias("fpm"));
        if (!fpm && (!Run("build FluidPackageManager fpm\n") ||
                     !(fpm = dynamic_cast<FluidPackageManager*>(host.Alias("fpm")))))
            return false;
        FluidPackage* fp = fpm->CreateFluidPackage();
        if (!fp) return false;
        m_packageIndex = m_packages++;
        for (long id : m.ids)
            if (!fp->AddComponent(id)) return false;
        m_fp = fp;
        // A component given by Tc, Pc and omega alone: no critical volume.
        GiveCriticalVolumes(fp, m.ids.size(), m.noVc);
        if (!SetModels(fp, m.model, m.model)) return false;
        testsupport::Specify(*fp, ":Index.301", m.limit);
        m_thermo = Thermo(fp);
        m_judgeThermo = Thermo(fp);
        if (!m_thermo || !m_thermo->Usable() || !m_judgeThermo) return false;
        if (m.noVc) {
            // The components the models see carry no critical volume.
            for (int i = 0; i < m_judgeThermo->NC(); ++i) {
                double Tc, Pc, Vc, w;
                if (m_judgeThermo->Critical(i, Tc, Pc, Vc, w) && Vc > 0.0) return false;
            }
        }
        m_engine = std::make_unique<calvex::FlashEngine>(*m_thermo);
        m_settings = calvex::EngineSettings();
        m_settings.maxPhases = m.limit;
        std::vector<double> mw;
        for (size_t i = 0; i < m.ids.size(); ++i)
            mw.push_back((*fp->CompList())[static_cast<int>(i)]->GetComponent()->BasicGet(
                FenwixEnums::MolecularWeight));
        m_judge = std::make_unique<gibbsjudge::Judge>(*m_judgeThermo, mw);
        m_stream = FeedStream(fp, m.z);
        if (!m_stream) return false;
        m_filter = std::make_unique<KovrinFluidFilter>();
        m_filter->SetFluidPackage(fp, 0);
        if (m_filter->Status() == 0)
            m_repeater.reset(dynamic_cast<KovrinFlash*>(m_filter->CreateFlashObject()));
        m_limit = m.limit;
        return true;
    }

    // The judge's state at (T, P) with its enthalpy and entropy (model of
    // the stable root); false where a property fails.
    bool JudgeHS(const gibbsjudge::State& s, double& H, double& S) {
        H = S = 0.0;
        for (const gibbsjudge::Phase& p : s.phases) {
            double h = 0.0, e = 0.0;
            if (!m_judgeThermo->Enthalpy(Model(), s.T, s.P, p.x.data(), h) ||
                !m_judgeThermo->Entropy(Model(), s.T, s.P, p.x.data(), e))
                return false;
            H += p.beta * h;
            S += p.beta * e;
        }
        return true;
    }
    calvex::PhaseModel Model() const {
        return m_judgeThermo->SameFormulation() ? calvex::PhaseModel::Stable : calvex::PhaseModel::Liquid;
    }
    bool AnswerH(const gibbsjudge::State& a, double& H) {
        gibbsjudge::State s = a;
        double S = 0.0;
        return JudgeHS(s, H, S);
    }
    bool AnswerS(const gibbsjudge::State& a, double& S) {
        double H = 0.0;
        return JudgeHS(a, H, S);
    }

    // The lines the judge scans: two temperatures (along P) and two
    // pressures (along T) drawn about the mixture's critical temperatures.
    struct Line {
        bool alongT;
        double fixed;
        std::vector<gibbsjudge::Boundary> edges;
        // Along P: the judge's stable state at the lowest search pressure
        // of the settings is split. A dew pressure is where the feed, a
        // vapour alone, first forms a denser phase compressed from there;
        // this feed has its dew pressure below the bound.
        bool splitAtLowest = false;
    };
    std::vector<Line> Lines(const Mixture& m, sweep::Draws& d) {
        double tcLo = 1e9, tcHi = 0.0;
        for (int i = 0; i < m_judgeThermo->NC(); ++i) {
            double Tc, Pc, Vc, w;
            if (!m_judgeThermo->Critical(i, Tc, Pc, Vc, w)) continue;
            tcLo = std::min(tcLo, Tc);
            tcHi = std::max(tcHi, Tc);
        }
        std::vector<Line> lines;
        for (int k = 0; k < 2; ++k) {
            const double T = std::max(100.0, 0.7 * tcLo + d.Uniform() * (0.85 * tcHi - 0.7 * tcLo));
            lines.push_back({false, T, m_judge->Boundaries(false, T, m.z, m_limit, 1.0, 2e5, 28),
                             m_judge->Stable(T, calvex::EngineSettings().PMin, m.z, m_limit).phases.size() >= 2});
        }
        for (int k = 0; k < 2; ++k) {
            const double P = 100.0 * std::pow(200.0, d.Uniform());
            lines.push_back({true, P, m_judge->Boundaries(true, P, m.z, m_limit, 80.0, 1000.0, 32), false});
        }
        return lines;
    }

    // The judge's edge of the one-phase region on the line of the kind of
    // saturation point asked for (beta 0: a lighter phase appears, 1: a
    // denser one), as text; empty when it found none.
    static std::string Found(const Line& line, double beta) {
        if (!line.alongT && beta == 1.0 && line.splitAtLowest) return std::string();
        // (Where the feed forms that phase heading on: a bubble temperature
        // heated, a bubble pressure let down, a dew temperature cooled, a
        // dew pressure compressed.)
        const bool up = line.alongT == (beta == 0.0);
        for (const gibbsjudge::Boundary& b : line.edges) {
            if (std::min(b.below, b.above) != 1 || std::max(b.below, b.above) != 2) continue;
            if (up ? !(b.above > b.below) : !(b.below > b.above)) continue;
            if ((beta == 0.0 && b.kind == gibbsjudge::Boundary::Lighter) ||
                (beta == 1.0 && b.kind == gibbsjudge::Boundary::Denser)) {
                char buf[160];
                std::snprintf(buf, sizeof buf, "the judge's edge at %.6f %s (%s, %.5g beside %.5g)", b.at,
                              line.alongT ? "K" : "kPa", b.KindText(), b.rhoNew,
                              b.rhoOthers.empty() ? -1.0 : b.rhoOthers[0]);
                return buf;
            }
        }
        return std::string();
    }

    // The requests of one line: the saturation points of both kinds at its
    // fixed value; at each edge of the one-phase region PT states either
    // side and the other kinds at the judge's states there.
    std::vector<Spec> Specs(const Mixture& m, const Line& line) {
        std::vector<Spec> out;
        char where[120];
        std::snprintf(where, sizeof where, "%s %.4f %s", line.alongT ? "along T at" : "along P at",
                      line.fixed, line.alongT ? "kPa" : "K");
        // Saturation requests of both kinds.
        for (double beta : {0.0, 1.0}) {
            const std::string found = Found(line, beta);
            std::vector<Kind> kinds;
            if (line.alongT) {
                kinds = beta == 0.0 ? std::vector<Kind>{Kind::PV, Kind::BubbleP, Kind::Homotopy}
                                    : std::vector<Kind>{Kind::PV, Kind::DewP};
            } else {
                kinds = beta == 0.0 ? std::vector<Kind>{Kind::TV, Kind::BubbleT, Kind::Sat0}
                                    : std::vector<Kind>{Kind::TV, Kind::DewT, Kind::Sat1};
            }
            for (Kind k : kinds) {
                Spec s;
                s.kind = k;
                s.beta = beta;
                (line.alongT ? s.P : s.T) = line.fixed;
                s.exists = found;
                s.where = where;
                s.alongT = line.alongT;
                s.lineFixed = line.fixed;
                s.lineEdges = &line.edges;
                s.noDewPressure = !line.alongT && beta == 1.0 && line.splitAtLowest;
                out.push_back(s);
            }
        }
        // States about each edge, and the flashes of the other kinds there.
        for (const gibbsjudge::Boundary& b : line.edges) {
            for (double f : {0.999, 1.001}) {
                Spec pt;
                pt.kind = Kind::PT;
                pt.T = line.alongT ? b.at * f : line.fixed;
                pt.P = line.alongT ? line.fixed : b.at * f;
                pt.exists = "a PT state";
                pt.where = std::string(where) + ", by an edge";
                out.push_back(pt);
                const gibbsjudge::State s = m_judge->Stable(pt.T, pt.P, m.z, m_limit);
                double H = 0.0, S = 0.0;
                if (!JudgeHS(s, H, S)) continue;
                m_stream->SetStreamFlashType(PTFlash, false);
                m_stream->Temperature(pt.T);
                m_stream->Pressure(pt.P);
                double Hs = kEmpty, Ss = kEmpty;
                if (m_stream->StatusText() == "SolvedQuarnStream") {
                    Hs = m_stream->PhaseMoleEnthalpy(0);
                    Ss = m_stream->PhaseMoleEntropy(0);
                }
                for (Kind k : {Kind::PH, Kind::PS, Kind::TH, Kind::TS}) {
                    Spec o = pt;
                    o.kind = k;
                    o.Hj = H;
                    o.Sj = S;
                    o.Hs = Hs;
                    o.Ss = Ss;
                    o.exists = "the judge's stable state has it";
                    out.push_back(o);
                }
                // A vapour fraction of the engine's PT answer there, when
                // the judge finds that answer sound.
                gibbsjudge::State a;
                if (ThroughEngine(pt, m.z, a) && m_judge->Check(a, m.z, m_limit).empty()) {
                    const double vf = a.VapourFraction();
                    if (vf > 1e-6 && vf < 1.0 - 1e-6)
                        for (Kind k : {Kind::PV, Kind::TV, Kind::HV}) {
                            Spec o = pt;
                            o.kind = k;
                            o.beta = vf;
                            o.Hj = H;
                            o.Hs = Hs;
                            o.exists = "a sound PT answer has it";
                            out.push_back(o);
                        }
                }
            }
        }
        return out;
    }

    bool ThroughEngine(const Spec& s, const std::vector<double>& z, gibbsjudge::State& a) {
        const Given& g = Gives(s.kind);
        calvex::FlashSpec f;
        if (g.T) f.T = s.T;
        if (g.P) f.P = s.P;
        if (g.H) f.H = s.Hj;
        if (g.S) f.S = s.Sj;
        if (g.beta || g.impliedBeta != kEmpty) f.vapourFraction = s.Beta();
        if (s.kind == Kind::Homotopy) f.homotopy = 1.0;
        const calvex::FlashResult r = m_engine->Flash(f, z, m_settings);
        if (FAILED(r.hr)) return false;
        a = gibbsjudge::Answer(r);
        return true;
    }

    static char NameOf(int type) {
        return type == FenwixEnums::Vapour ? 'V' : type == FenwixEnums::Aqueous ? 'A' : 'L';
    }

    static void Read(const FlashInfo* fi, gibbsjudge::State& a) {
        a = gibbsjudge::State();
        a.T = fi->GetPhase(0)->GetTemperature();
        a.P = fi->GetPhase(0)->GetPressure();
        for (int p = 1; p <= fi->GetNumberOfPhases(); ++p) {
            const PhaseInfo* ph = fi->GetPhase(p);
            if (!ph || !ph->IsActivePhase()) continue;
            gibbsjudge::Phase q;
            q.beta = ph->GetPhaseFraction();
            q.name = NameOf(ph->GetPhaseType());
            q.x.assign(ph->GetComposition(), ph->GetComposition() + ph->GetCount());
            a.phases.push_back(std::move(q));
        }
    }

    // The stream's answer: the type set, then its values.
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
        Read(st.GetFlashInfo(), a);
        return true;
    }

    // The flash repeater's answer to the bubble, dew and homotopy bubble
    // points at a pressure.
    bool ThroughRepeater(const Spec& s, const std::vector<double>& z, gibbsjudge::State& a) {
        KovrinFlash& r = *m_repeater;
        r.ResetFlash();
        for (size_t i = 0; i < z.size(); ++i) r.SetFeedFracI(static_cast<int>(i), z[i]);
        r.SetPressure(s.P);
        r.SetTemperature(300.0);
        FlashRepeater::ZtFlashType t = FlashRepeater::ZtBubblePoint;
        if (s.kind == Kind::DewP) t = FlashRepeater::ZtDewPoint;
        if (s.kind == Kind::Homotopy) {
            r.SetHomotopy(1.0);
            t = FlashRepeater::ZtHomotopyBubblePoint;
        }
        if (r.PerformFlash(t) != 0) return false;
        // The phases by the kinds the repeater answers for.
        a = gibbsjudge::State();
        a.T = r.GetTemperature();
        a.P = s.P;
        const int n = static_cast<int>(z.size());
        auto add = [&](double beta, char name, auto component) {
            if (beta == kEmpty) return;
            gibbsjudge::Phase q;
            q.beta = beta;
            q.name = name;
            for (int i = 0; i < n; ++i) q.x.push_back(component(i));
            a.phases.push_back(std::move(q));
        };
        add(r.GetPhaseFraction(FenwixEnums::Vapour, 0), 'V', [&](int i) { return r.GetVapourFracI(i); });
        add(r.GetPhaseFraction(FenwixEnums::Liquid1, 0), 'L',
            [&](int i) { return r.GetLiquidComposition(i); });
        add(r.GetPhaseFraction(FenwixEnums::Liquid1, 1), 'L',
            [&](int i) { return r.GetSecondLiquidComposition(i); });
        add(r.GetPhaseFraction(FenwixEnums::Aqueous, 0), 'A',
            [&](int i) { return r.GetCompFracI(FenwixEnums::Aqueous, i); });
        return true;
    }

    // The rows of a property table over the package at the feed z: the
    // temperature fixed, X the vapour fraction (0 and 1: the bubble and dew
    // pressures) or the pressure over [lo, hi] in steps. Each solved row as
    // an answer, read from its phases' fraction and composition columns; an
    // unsolved row has no phases.
    std::vector<gibbsjudge::State> TableRows(const std::vector<double>& z, double T, bool vapourFraction,
                                             double lo, double hi, int steps) {
        using testsupport::Specify;
        std::vector<gibbsjudge::State> rows;
        PropViewerTable t(nullptr, Text("sweep table"));
        t.SetFluidPackage(m_fp, 1);
        Specify(t, ":Enum.300", vapourFraction ? 0 : 2);
        Specify(t, ":ExtraData.302", steps);
        Specify(t, ":ExtraData.300", lo);
        Specify(t, ":ExtraData.301", hi);
        Specify(t, ":ExtraData.310.1.0", T);
        for (size_t i = 0; i + 1 < z.size(); ++i)
            Specify(t, Text::Format(":ExtraData.310.%d.0", static_cast<int>(4 + i)).c_str(), z[i]);
        PropViewVariable *tv = nullptr, *pv = nullptr, *fv = nullptr, *xv = nullptr;
        std::vector<PropViewVariable*> comp(z.size(), nullptr);
        for (const PropertyTableValue& c : t.Columns()) {
            if (!c.variable) continue;
            switch (c.variable->Kind()) {
                case PropViewVariable::Temperature:
                    tv = c.variable;
                    break;
                case PropViewVariable::Pressure:
                    pv = c.variable;
                    break;
                case PropViewVariable::PhaseFraction:
                    fv = c.variable;
                    break;
                case PropViewVariable::Composition:
                    if (c.variable->Index() >= 0 && c.variable->Index() < static_cast<int>(z.size()))
                        comp[static_cast<size_t>(c.variable->Index())] = c.variable;
                    break;
                default:
                    break;
            }
        }
        xv = vapourFraction ? fv : pv;
        if (!tv || !pv || !fv) return rows;
        for (PropViewVariable* c : comp)
            if (!c) return rows;
        const PropViewGrid& g = t.Grid();
        for (size_t r = 0; r < g.RowCount(); ++r) {
            gibbsjudge::State a;
            auto bulk = [&](PropViewVariable* v) {
                return g.GetRowValue(r, PropertyTableValue{v, proptable::kBulk});
            };
            a.T = bulk(tv) + 273.15;  // the grid holds degrees Celsius
            a.P = bulk(pv);
            // The row's X value: the one asked for. (A vapour-fraction
            // table's bulk column holds the answer's vapour fraction, 0 at a
            // dew point where a denser liquid forms in a liquid feed; the
            // rows come in the order of the X values, unsolved ones too.)
            a.g = vapourFraction && steps >= 2 ? lo + static_cast<double>(r) * (hi - lo) / (steps - 1) : bulk(xv);
            for (int phase : {0, 1, 2, 3}) {
                if (!g.HasPhase(r, phase)) continue;
                gibbsjudge::Phase q;
                q.name = phase == 0 ? 'V' : phase == 3 ? 'A' : 'L';
                q.beta = g.GetRowValue(r, PropertyTableValue{fv, phase});
                for (PropViewVariable* c : comp)
                    q.x.push_back(g.GetRowValue(r, PropertyTableValue{c, phase}));
                a.phases.push_back(std::move(q));
            }
            rows.push_back(std::move(a));
        }
        return rows;
    }

    // The P-x-y diagram of the mixture's first two components at T through
    // the phase-equilibrium view: per point the liquid fraction of the first
    // component with its bubble pressure, the vapour fraction with its dew
    // pressure (kEmpty where the view has none).
    struct DiagramPoint {
        double x, Pbubble, y, Pdew;
    };
    std::vector<DiagramPoint> Diagram(double T) {
        std::vector<DiagramPoint> out;
        const std::string alias = "pe" + std::to_string(m_packageIndex) + "_" + std::to_string(m_diagrams++);
        char script[400];
        std::snprintf(script, sizeof script,
                      "feature PhaseEquilibrium %s\nset %s :Choice.277 %d\nset %s :Switch.201.0 1\n"
                      "set %s :Switch.201.1 1\nset %s :PlotChoice.203 1\nset %s :Choice.250 1\n"
                      "set %s :Temperature.290.0 %.10g\n",
                      alias.c_str(), alias.c_str(), m_packageIndex, alias.c_str(), alias.c_str(),
                      alias.c_str(), alias.c_str(), alias.c_str(), T - 273.15);
        if (!Run(script)) return out;
        auto* view = dynamic_cast<FFPropView*>(host.Alias(alias.c_str()));
        if (!view) return out;
        for (int j = 0; j <= 50; ++j) {
            auto v = [&](const char* what) {
                return view->Value(VarDescription(Text::Format("%s.%d", what, j)));
            };
            out.push_back({v(":Index.210"), v(":Pressure.220"), v(":Index.211"), v(":Pressure.221")});
        }
        return out;
    }

    // A saturation point given only by its T, P and feed z: the feed is
    // stable there and a phase of the right density (bubble: lighter, dew:
    // denser) lies on its tangent plane. Empty when so.
    std::string EdgeVerdict(double T, double P, const std::vector<double>& z, bool bubble) {
        std::vector<double> trial;
        const double tm = m_judge->LeastTm(T, P, z, {}, &trial);
        char buf[200];
        if (tm < -1e-8) {
            // Where a third phase is allowed the feed may be two liquids at
            // its bubble point (or vapour and liquid at a dew point of a
            // second liquid): the stable split then has a phase of the right
            // density on its plane, or is the three-phase state itself.
            if (m_limit >= 3) {
                // The phase set changes at P: a phase lighter (bubble) or
                // denser (dew) by a fifth than any on the other side is
                // there on one side of it (a binary's three-phase line is
                // one pressure at a given T).
                // Each side's stable state is also sought from the phases
                // of the states on either side, near and a thousandth
                // away: within 1e-5 of a three-phase pressure the two
                // splits differ in G by a few 1e-6 only, and the judge's
                // trials can end on the metastable one (CO2/n-C11 at
                // 197.12 K, feed 0.5 just above 203.7515 kPa: V+L, where
                // the split of the two liquids, found at 1e-3 above, is
                // 2e-6 lower). A hundredth away too: CO2/n-C8 0.5/0.5 on
                // SRK at 198.896622 K, whose three-phase line lies at
                // 217.2397 kPa, has the judge's trials end on the vapour
                // and the CO2-poor liquid up to 217.3 kPa, 3.4e-6 above
                // the two liquids in G/RT at 217.25 kPa, and on the
                // liquids from 218 kPa. Only a lower G replaces a state.
                const double Pb = P * (1.0 - 1e-5), Pa = P * (1.0 + 1e-5);
                gibbsjudge::State sb = m_judge->Stable(T, Pb, z, m_limit);
                gibbsjudge::State sa = m_judge->Stable(T, Pa, z, m_limit);
                std::vector<gibbsjudge::State> starts{sb, sa};
                for (const double apart : {1e-3, 1e-2})
                    for (const double side : {-1.0, 1.0})
                        starts.push_back(m_judge->Stable(T, P * (1.0 + side * apart), z, m_limit));
                for (const gibbsjudge::State& from : starts) {
                    if (from.phases.size() < 2) continue;
                    for (gibbsjudge::State* side : {&sb, &sa}) {
                        const gibbsjudge::State s = m_judge->Split(T, side->P, z, from.phases);
                        if (s.converged && s.g < side->g - 1e-12) *side = s;
                    }
                }
                auto extreme = [&](const gibbsjudge::State& st) {
                    double lo = gibbsjudge::detail::kInf, hi = 0.0;
                    for (const gibbsjudge::Phase& q : st.phases) {
                        lo = std::min(lo, q.rho);
                        hi = std::max(hi, q.rho);
                    }
                    return std::make_pair(lo, hi);
                };
                const auto below = extreme(sb), above = extreme(sa);
                const bool edge =
                    bubble
                        ? std::min(below.first, above.first) < 0.8 * std::max(below.first, above.first)
                        : std::max(below.second, above.second) > 1.25 * std::min(below.second, above.second);
                if (edge) return std::string();
            }
            std::snprintf(buf, sizeof buf, "the feed is unstable there (a trial %.3g below its plane)", tm);
            return buf;
        }
        if (!(tm < 1e-5)) {
            std::snprintf(buf, sizeof buf, "no phase on the feed's tangent plane (least tm %.3g)", tm);
            return buf;
        }
        const double rf = m_judge->Density(T, P, z), rt = m_judge->Density(T, P, trial);
        if (bubble ? !(rt < rf) : !(rt > rf)) {
            std::snprintf(buf, sizeof buf, "the phase on the plane (%.6g) is %s than the feed (%.6g)", rt,
                          bubble ? "denser" : "lighter", rf);
            return buf;
        }
        return std::string();
    }

    // The judge's edge of the one-phase region of z of the kind asked for
    // along P at T, as text; empty when it finds none.
    std::string JudgeEdge(double T, const std::vector<double>& z, bool bubble) {
        for (const gibbsjudge::Boundary& b : m_judge->Boundaries(false, T, z, m_limit, 1.0, 2e5, 28)) {
            if (std::min(b.below, b.above) != 1 || std::max(b.below, b.above) != 2) continue;
            if (b.kind != (bubble ? gibbsjudge::Boundary::Lighter : gibbsjudge::Boundary::Denser)) continue;
            char buf[160];
            std::snprintf(buf, sizeof buf, "the judge's edge at %.6f kPa (%s)", b.at, b.KindText());
            return buf;
        }
        return std::string();
    }

    // Empty when the answer is sound for the values asked for.
    std::string Verdict(const Spec& s, const gibbsjudge::State& a, const std::vector<double>& z) {
        std::string why = m_judge->Check(a, z, m_limit);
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
        if (g.H) {
            double H = 0.0;
            if (!AnswerH(a, H)) return "enthalpy of the answer failed";
            if (!near(H, s.Hj, std::max(1e-3, 1e-8 * std::fabs(s.Hj)))) {
                std::snprintf(buf, sizeof buf, "H %.9g kJ/kmol, not the %.9g given", H, s.Hj);
                return buf;
            }
        }
        if (g.S) {
            double S = 0.0;
            if (!AnswerS(a, S)) return "entropy of the answer failed";
            if (!near(S, s.Sj, 1e-6)) {
                std::snprintf(buf, sizeof buf, "S %.9g kJ/(kmol K), not the %.9g given", S, s.Sj);
                return buf;
            }
        }
        const double beta = s.Beta();
        if (beta != kEmpty) {
            // A saturation point (fraction 0 or 1) is judged by its incipient
            // phase's density alone; what the answer calls its phases does not
            // decide it (a dew point of a liquid feed has a denser liquid
            // forming, and reads a vapour fraction of 0).
            if (beta != 0.0 && beta != 1.0 && !near(a.VapourFraction(), beta, 1e-8)) {
                std::snprintf(buf, sizeof buf, "vapour fraction %.9g, not %.9g", a.VapourFraction(), beta);
                return buf;
            }
            if (beta == 0.0 || beta == 1.0) {
                // The incipient phase: of fraction 0 and (bubble) lighter or
                // (dew) denser than every present phase.
                const gibbsjudge::State& d = a;
                bool incipient = false;
                std::vector<double> rho;
                for (const gibbsjudge::Phase& p : d.phases) rho.push_back(m_judge->Density(a.T, a.P, p.x));
                for (size_t k = 0; k < d.phases.size(); ++k) {
                    const gibbsjudge::Phase& p = d.phases[k];
                    if (p.beta > 1e-10) continue;
                    bool ok = true;
                    for (size_t l = 0; l < d.phases.size(); ++l) {
                        if (l == k || !(d.phases[l].beta > 0.0)) continue;
                        ok = ok && (beta == 0.0 ? rho[k] < rho[l] : rho[k] > rho[l]);
                    }
                    incipient = incipient || ok;
                }
                if (!incipient)
                    return beta == 0.0 ? "no incipient phase lighter than the feed's phases"
                                       : "no incipient phase denser than the feed's phases";
                // The edge the request means: the first from where it
                // starts at which the feed, heading on, forms that phase.
                if (s.noDewPressure) return "not the first edge heading on: the feed is split at the lowest pressure";
                if (s.lineEdges) {
                    const std::string edge = m_judge->EdgeOfRequest(
                        s.alongT, s.lineFixed, beta, s.alongT ? a.T : a.P, z, m_limit, *s.lineEdges, &a);
                    if (!edge.empty()) return edge;
                }
            }
        }
        return std::string();
    }

    // Whether a failure missed a state that exists.
    static std::string Miss(const Spec& s) { return s.exists; }

    // The stream's reason for a failure where no state was missed, held
    // against the judge: empty when true.
    std::string FalseReason(const Spec& s, const std::vector<double>& z) {
        const Given& g = Gives(s.kind);
        return reasonjudge::FalseReasonOfStream(m_stream->FlashFailure().str(), g.T && g.P && !g.H && !g.S && !g.beta,
                                                m_settings, *m_judge, s.T, s.P, z);
    }

    calvex::EngineSettings m_settings;
    std::unique_ptr<calvex::PackageThermo> m_thermo, m_judgeThermo;
    std::unique_ptr<calvex::FlashEngine> m_engine;
    std::unique_ptr<gibbsjudge::Judge> m_judge;
    std::unique_ptr<QuarnStream> m_stream;
    std::unique_ptr<KovrinFluidFilter> m_filter;
    std::unique_ptr<KovrinFlash> m_repeater;
    int m_limit = 3;
    FluidPackage* m_fp = nullptr;
    int m_packages = 0, m_packageIndex = 0, m_diagrams = 0;
    // Each databank component's own critical volume, as first seen.

public:
    void Sweep(bool vapourFractions, int defaultCases);
};

}  // namespace

// The sweep: with vapourFractions false only PT, PH and PS flashes (through
// the engine, a stream and a table's PT cells); with
// it every kind (saturation points of every type, vapour fractions, table
// vapour-fraction cells, diagram points and the repeater).
void PackageSweep::Sweep(bool vapourFractions, int defaultCases) {
    const int cases = sweep::EnvInt("PHASELIB_SWEEP_CASES", defaultCases);
    const int seed = sweep::EnvInt("PHASELIB_SWEEP_SEED", 20261215);
    const int only = sweep::EnvInt("PHASELIB_SWEEP_ONLY", -1);
    sweep::Draws draws(static_cast<unsigned long long>(seed));
    std::vector<Fault> faults;
    std::map<std::string, std::string> feeds;
    std::vector<std::string> swept;
    int judged = 0, solved = 0, edges = 0;
    long evaluations = 0;
    for (int c = 0; c < cases; ++c) {
        const Mixture m = DrawMixture(draws);
        // Each mixture draws its lines from a generator of its own, so that
        // PHASELIB_SWEEP_ONLY reruns it alike.
        sweep::Draws lineDraws(static_cast<unsigned long long>(seed) * 1000003ull + static_cast<unsigned>(c));
        if (only >= 0 && c != only) continue;
        SCOPED_TRACE(m.Text());
        swept.push_back("#" + std::to_string(c) + " " + m.Text());
        if (!Build(m)) {
            ADD_FAILURE() << "no package for " << m.Text();
            continue;
        }
        int turn = 0;
        auto record = [&](const char* path, const std::string& spec, const std::string& answer,
                          const std::string& verdict) {
            faults.push_back({path, m.Text(), spec, answer, verdict});
            std::string full;
            for (size_t i = 0; i < m.z.size(); ++i) {
                char buf[48];
                std::snprintf(buf, sizeof buf, "%s%ld %.17g", i ? ", " : "", m.ids[i], m.z[i]);
                full += buf;
            }
            feeds["#" + std::to_string(c) + " " + m.Text()] = full;
        };
        for (const Line& line : Lines(m, lineDraws)) {
            for (const gibbsjudge::Boundary& b : line.edges) edges += std::min(b.below, b.above) == 1;
            for (const Spec& s : Specs(m, line)) {
                if (!vapourFractions && (s.Beta() != kEmpty || s.kind == Kind::TH || s.kind == Kind::TS))
                    continue;
                const bool pressureOnly =
                    s.kind == Kind::BubbleP || s.kind == Kind::DewP || s.kind == Kind::Homotopy;
                for (int path = 0; path < 3; ++path) {
                    // The stream takes every other request but type 15 (it
                    // has no homotopy value nor vapour fraction to give it,
                    // and says so); the repeater the bubble, dew and
                    // homotopy points at a pressure.
                    if (path == 1 && (s.kind == Kind::Homotopy || ++turn % 2 == 0)) continue;
                    if (path == 1 &&
                        ((Gives(s.kind).H && s.Hs == kEmpty) || (Gives(s.kind).S && s.Ss == kEmpty)))
                        continue;
                    if (path == 2 && (!pressureOnly || !m_repeater)) continue;
                    gibbsjudge::State a;
                    const bool ok = path == 0   ? ThroughEngine(s, m.z, a)
                                    : path == 1 ? ThroughStream(s, a)
                                                : ThroughRepeater(s, m.z, a);
                    ++judged;
                    std::string verdict;
                    if (ok) {
                        ++solved;
                        verdict = Verdict(s, a, m.z);
                        if (!verdict.empty()) verdict = "rejected: " + verdict;
                    } else {
                        verdict = Miss(s);
                        if (!verdict.empty()) verdict = "missed: " + verdict;
                        else if (path == 1) verdict = FalseReason(s, m.z);
                    }
                    if (verdict.empty()) continue;
                    static const char* const paths[] = {"engine", "stream", "repeater"};
                    record(paths[path], s.Text(), AnswerText(ok, a), verdict);
                }
            }
            if (line.alongT) continue;
            const double T = line.fixed;
            // Table cells: the bubble and dew pressures at T, and PT cells
            // about the first edge.
            for (const gibbsjudge::State& row :
                 vapourFractions ? TableRows(m.z, T, true, 0.0, 1.0, 2) : std::vector<gibbsjudge::State>()) {
                Spec s;
                s.kind = row.g == 0.0 ? Kind::BubbleT : Kind::DewT;
                s.T = T;
                s.exists = Found(line, s.Beta());
                s.where = "table cell";
                ++judged;
                const bool ok = !row.phases.empty();
                solved += ok;
                const std::string verdict = ok ? Verdict(s, row, m.z) : s.exists;
                if (!verdict.empty())
                    record("table", s.Text(), AnswerText(ok, row),
                           (ok ? "rejected: " : "missed: ") + verdict);
            }
            if (!line.edges.empty()) {
                const double P = line.edges.front().at;
                for (const gibbsjudge::State& row : TableRows(m.z, T, false, 0.998 * P, 1.002 * P, 3)) {
                    Spec s;
                    s.T = T;
                    s.P = row.P;
                    s.exists = "a PT state";
                    s.where = "table cell";
                    ++judged;
                    const bool ok = !row.phases.empty();
                    solved += ok;
                    const std::string verdict = ok ? Verdict(s, row, m.z) : s.exists;
                    if (!verdict.empty())
                        record("table", s.Text(), AnswerText(ok, row),
                               (ok ? "rejected: " : "missed: ") + verdict);
                }
            }
            // Diagram points: the P-x-y diagram of the first two components.
            const std::vector<DiagramPoint> points =
                vapourFractions ? Diagram(T) : std::vector<DiagramPoint>();
            for (size_t j = 5; j < points.size(); j += 20) {
                const DiagramPoint& d = points[j];
                for (bool bubble : {true, false}) {
                    const double x = bubble ? d.x : d.y, P = bubble ? d.Pbubble : d.Pdew;
                    // A point of a pure component is no point of the mixture.
                    if (x == kEmpty || !(x > 1e-4 && x < 1.0 - 1e-4)) continue;
                    std::vector<double> z2(m.z.size(), 0.0);
                    z2[0] = x;
                    z2[1] = 1.0 - x;
                    ++judged;
                    const bool ok = P != kEmpty;
                    solved += ok;
                    std::string verdict = ok ? EdgeVerdict(T, P, z2, bubble) : JudgeEdge(T, z2, bubble);
                    if (verdict.empty()) continue;
                    char spec[160], answer[80];
                    std::snprintf(spec, sizeof spec,
                                  "%s pressure of the pair at x1=%.6f, T=%.6f K [diagram point %zu]",
                                  bubble ? "bubble" : "dew", x, T, j);
                    std::snprintf(answer, sizeof answer, ok ? "P=%.6f kPa" : "none", P);
                    record("diagram", spec, answer, (ok ? "rejected: " : "missed: ") + verdict);
                }
            }
        }
        evaluations += m_judge ? m_judge->Evaluations() : 0;
    }
    std::printf(
        "package sweep: seed %d, %d mixtures, %d requests, %d solved, %d edges of the one-phase region, "
        "%ld judge ln phi, %zu faults\n",
        seed, cases, judged, solved, edges, evaluations, faults.size());
    for (const std::string& text : swept) std::printf("  mixture %s\n", text.c_str());
    for (const Fault& f : faults)
        std::printf("  %-8s | %s | %s | %s | %s\n", f.path.c_str(), f.mixture.c_str(), f.spec.c_str(),
                    f.answer.c_str(), f.verdict.c_str());
    for (const auto& [text, full] : feeds) std::printf("  feed %s: %s\n", text.c_str(), full.c_str());
    EXPECT_EQ(faults.size(), 0u);
}

TEST_F(PackageSweep, EveryStateFlashStable) {
    Sweep(false, 2);
}

// Every other kind as well: saturation points of every type (bubble and
// dew points along T and P, types 13 and 14, type 15 through the engine and
// the repeater), vapour fractions, TH, TS and HV, table vapour-fraction
// cells and diagram points. CI runs the two mixtures of its seed (limits 3
// and 2, databank components and components by Tc, Pc and omega); README
// gives what other seeds still find.
TEST_F(PackageSweep, EveryAnswerStableAndEveryEdgeFound) {
    Sweep(true, 2);
}

// Dew points of a feed that is liquid on both sides: below the edge a
// denser liquid splits off. Values of the judge (its edge along T, bisected
// to 1e-9, and the densities and two fractions of the liquid that appears
// there): seed 20261215's Peng-Robinson mixture at 4890.463354 kPa, where
// the flash repeater lost the incipient liquid, and seed 13's Peng-Robinson
// one (components by Tc, Pc and omega) at 10644.311658 kPa, where an almost
// pure CO2 liquid forms below the engine's scan before. Each answer is that
// edge, with the incipient liquid the denser one.
TEST_F(PackageSweep, DewPointWhereADenserLiquidFormsThroughEngineAndRepeater) {
    struct Case {
        Mixture m;
        int path;  // 0 the engine, 2 the repeater
        double P, T, rhoNew, rhoFeed;
        size_t i, j;  // the components whose fractions are compared
        double xi, xj;
    };
    std::vector<Case> cases(2);
    Case& rep = cases[0];
    rep.m.ids = {3, 40, 38, 2, 24, 32};
    rep.m.names = {"C3", "nC20", "nC18", "C2", "ethylbenzene", "nC12"};
    rep.m.z = {0.20630620401458397, 0.014516379404107703, 0.072413284810540685,
               0.02331276284129551, 0.49451578256135748,  0.18893558636811464};
    rep.m.model = "Peng-Robinson";
    rep.m.limit = 3;
    rep.path = 2;
    rep.P = 4890.463354;
    rep.T = 204.550324;
    rep.rhoNew = 772.129868;
    rep.rhoFeed = 756.111623;
    rep.i = 0;
    rep.xi = 0.211392976;
    rep.j = 1;
    rep.xj = 0.00930461363;
    Case& eng = cases[1];
    eng.m.ids = {2, 10, 14, 24, 3, 11};
    eng.m.names = {"C2", "nC8", "CO2", "ethylbenzene", "C3", "nC9"};
    eng.m.z = {0.14038449763064589, 0.49502722166671576,  0.0094529948075962756,
               0.20095207015272859, 0.065045484485280899, 0.089137731257032685};
    eng.m.model = "Peng-Robinson";
    eng.m.noVc = true;
    eng.m.limit = 2;
    eng.path = 0;
    eng.P = 10644.311658;
    eng.T = 86.3902728;
    eng.rhoNew = 1557.98483;
    eng.rhoFeed = 788.286463;
    eng.i = 0;
    eng.xi = 5.00264454e-05;
    eng.j = 2;
    eng.xj = 0.99994938;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m.Text());
        SCOPED_TRACE(c.path == 0 ? "engine" : "repeater");
        ASSERT_TRUE(Build(c.m));
        ASSERT_TRUE(m_repeater);
        Spec s;
        s.kind = Kind::DewP;
        s.P = c.P;
        gibbsjudge::State a;
        ASSERT_TRUE(c.path == 0 ? ThroughEngine(s, c.m.z, a) : ThroughRepeater(s, c.m.z, a));
        EXPECT_EQ(Verdict(s, a, c.m.z), "");
        EXPECT_NEAR(a.T, c.T, 1e-4);
        ASSERT_EQ(a.phases.size(), 2u);
        const gibbsjudge::Phase& inc = a.phases[0].beta < a.phases[1].beta ? a.phases[0] : a.phases[1];
        const gibbsjudge::Phase& feed = &inc == &a.phases[0] ? a.phases[1] : a.phases[0];
        EXPECT_EQ(inc.beta, 0.0);
        EXPECT_NEAR(feed.beta, 1.0, 1e-12);
        EXPECT_NEAR(m_judge->Density(a.T, a.P, inc.x), c.rhoNew, 1e-3);
        EXPECT_NEAR(m_judge->Density(a.T, a.P, feed.x), c.rhoFeed, 1e-3);
        EXPECT_NEAR(inc.x[c.i], c.xi, 1e-6 * std::max(1.0, c.xi) + 1e-9);
        EXPECT_NEAR(inc.x[c.j], c.xj, 1e-6);
    }
}

// The P-x-y diagram of CO2/n-undecane (Peng-Robinson, limit 3) at
// 197.121257 K: from x(CO2) 0.3709 to 0.99985 one liquid splits into two,
// and each feed of that range has as its bubble point the three-phase
// pressure, where a vapour of nearly pure CO2 joins the two liquids. The
// judge places that pressure on its own, where the Gibbs energy of the
// vapour-liquid split of feed 0.5 meets that of the two liquids, and finds
// the feed's one liquid unstable there (tm -0.216): the point stands for
// the three phases, not for a bubble point of the liquid 0.5.
TEST_F(PackageSweep, DiagramBubblePointInsideLiquidGapIsThreePhasePressure) {
    Mixture m;
    m.ids = {14, 31};
    m.names = {"CO2", "nC11"};
    m.z = {0.5, 0.5};
    m.model = "Peng-Robinson";
    m.limit = 3;
    ASSERT_TRUE(Build(m));
    const double T = 197.121257;
    const std::vector<double> z{0.5, 0.5};
    // The judge's three-phase pressure: G of the vapour-liquid split less
    // G of the two liquids changes sign there.
    auto split = [&](double P, double xLight) {
        gibbsjudge::Phase a{0.5, {xLight, 1.0 - xLight}, '?', -1.0}, b{0.5, {0.3709, 0.6291}, '?', -1.0};
        return m_judge->Split(T, P, z, {a, b});
    };
    auto gap = [&](double P) { return split(P, 1.0 - 1e-8).g - split(P, 0.99985).g; };
    // (Near it only: by 203.8 kPa the vapour start falls to the CO2-rich
    // liquid.)
    double lo = 203.6, hi = 203.76;
    ASSERT_LT(gap(lo), 0.0);
    ASSERT_GT(gap(hi), 0.0);
    for (int i = 0; i < 60; ++i) (gap(0.5 * (lo + hi)) < 0.0 ? lo : hi) = 0.5 * (lo + hi);
    const double P3 = 0.5 * (lo + hi);
    EXPECT_NEAR(P3, 203.7515458, 1e-7);
    const gibbsjudge::State ll = split(P3, 0.99985);
    ASSERT_EQ(ll.phases.size(), 2u);
    EXPECT_NEAR(std::min(ll.phases[0].x[0], ll.phases[1].x[0]), 0.3708667, 2e-6);
    EXPECT_NEAR(std::max(ll.phases[0].x[0], ll.phases[1].x[0]), 0.9998496, 2e-6);

    const std::vector<DiagramPoint> points = Diagram(T);
    ASSERT_EQ(points.size(), 51u);
    int onLine = 0;
    for (const DiagramPoint& d : points) {
        if (d.x == kEmpty || d.Pbubble == kEmpty || d.x < 1e-4 || d.x > 1.0 - 1e-4) continue;
        const std::vector<double> x{d.x, 1.0 - d.x};
        const double tm = m_judge->LeastTm(T, d.Pbubble, x);
        if (d.x > 0.3708667 + 1e-6 && d.x < 0.9998496 - 1e-6) {
            // Inside the gap: the three-phase pressure, the liquid unstable.
            ++onLine;
            EXPECT_NEAR(d.Pbubble, P3, 1e-9 * P3) << "x " << d.x;
            EXPECT_LT(tm, -1e-3) << "x " << d.x;
        } else {
            // Outside it: the liquid's own bubble point, the liquid stable.
            EXPECT_GT(tm, -1e-8) << "x " << d.x << " P " << d.Pbubble;
            EXPECT_LE(d.Pbubble, P3 * (1.0 + 1e-6)) << "x " << d.x;
        }
        EXPECT_EQ(EdgeVerdict(T, d.Pbubble, x, true), "") << "x " << d.x << " P " << d.Pbubble;
    }
    EXPECT_EQ(onLine, 29);  // x 0.40 to 0.96
    EXPECT_NEAR(m_judge->LeastTm(T, points[25].Pbubble, z), -0.216, 1e-3);
}

// A bubble temperature through the flash repeater where the feed is two
// liquids (CO2/benzene/ethane, Peng-Robinson by Tc, Pc and omega, limit 3,
// seed 33): at 17784.476214 kPa the judge's edge along T is 106.318464 K,
// where an ethane-rich phase (CO2 0.0302332, benzene 0.1014450, 754.14
// kg/m3) stands beside a CO2 liquid (0.609407, 1525.37 kg/m3) and a
// benzene-rich one (0.390593, 939.65 kg/m3). The three phases lie below it
// and two above: heated, the lighter phase vanishes there, so that edge is
// no bubble temperature (it was answered as one). Whatever the repeater and
// the engine answer faces the request and is sound.
TEST_F(PackageSweep, RepeaterBubblePointOfTwoLiquidsKeepsBothAndTheIncipientPhase) {
    Mixture m;
    m.ids = {14, 17, 2};
    m.names = {"CO2", "benzene", "C2"};
    m.z = {0.63973986111689729, 0.20208851695957028, 0.15817162192353232};
    m.model = "Peng-Robinson";
    m.noVc = true;
    m.limit = 3;
    ASSERT_TRUE(Build(m));
    const double P = 17784.476214;
    EXPECT_EQ(m_judge->Stable(106.31, P, m.z, 3).phases.size(), 3u);
    EXPECT_EQ(m_judge->Stable(106.33, P, m.z, 3).phases.size(), 2u);
    const std::vector<gibbsjudge::Boundary> edges = m_judge->Boundaries(true, P, m.z, 3, 80.0, 1000.0, 32);
    const Spec s = BubbleTemperatureAt(P, edges);
    for (int path : {0, 2}) {
        SCOPED_TRACE(path == 0 ? "engine" : "repeater");
        gibbsjudge::State a;
        if (!(path == 0 ? ThroughEngine(s, m.z, a) : ThroughRepeater(s, m.z, a))) continue;
        EXPECT_GT(std::fabs(a.T - 106.318464), 1e-3);
        EXPECT_EQ(Verdict(s, a, m.z), "");
    }
}

// The P-x-y diagram of nitrogen/n-octane (PRSV, limit 3) at 178.168536 K:
// the dew point of the vapour 0.99925018 nitrogen is 16866.79 kPa, beside
// the liquid 0.9 (733.05 kg/m3 against the vapour's 420.88; ln f of both
// components equal to 1e-10). Below it the liquid lies under the vapour's
// tangent plane (tm -0.0888 at 15180 kPa, liquid 0.8519717), which the
// judge's trials (pure components, equal parts) all ran past: it called
// the point "no phase on the feed's tangent plane" and the vapour stable
// below it. With a trial mostly of the gas it finds the edge itself.
TEST_F(PackageSweep, DiagramDewPointOfNitrogenBesideItsDenseLiquid) {
    Mixture m;
    m.ids = {13, 10};
    m.names = {"N2", "nC8"};
    m.z = {0.5, 0.5};
    m.model = "PRSV";
    m.limit = 3;
    ASSERT_TRUE(Build(m));
    const double T = 178.168536;
    const std::vector<double> y{0.99925018, 1.0 - 0.99925018};
    bool found = false;
    for (const gibbsjudge::Boundary& b : m_judge->Boundaries(false, T, y, 3, 1000.0, 40000.0, 80)) {
        if (b.kind != gibbsjudge::Boundary::Denser || std::fabs(b.at - 16866.79) > 1.0) continue;
        found = true;
        EXPECT_NEAR(b.at, 16866.79, 0.02);
        ASSERT_EQ(b.incipient.size(), 2u);
        EXPECT_NEAR(b.incipient[0], 0.9, 2e-6);
        EXPECT_NEAR(b.rhoNew, 733.05, 0.01);
    }
    EXPECT_TRUE(found);
    std::vector<double> trial;
    EXPECT_NEAR(m_judge->LeastTm(T, 15180.113, y, {}, &trial), -0.0888093, 1e-6);
    ASSERT_EQ(trial.size(), 2u);
    EXPECT_NEAR(trial[0], 0.8519717, 1e-6);
    EXPECT_EQ(m_judge->Stable(T, 15180.113, y, 3).phases.size(), 2u);

    const std::vector<DiagramPoint> points = Diagram(T);
    ASSERT_EQ(points.size(), 51u);
    const DiagramPoint& d = points[45];
    EXPECT_NEAR(d.x, 0.9, 1e-9);
    EXPECT_NEAR(d.y, 0.99925018, 2e-8);
    EXPECT_NEAR(d.Pdew, 16866.79, 0.02);
    EXPECT_NEAR(d.Pbubble, d.Pdew, 1e-6 * d.Pdew);
    const std::vector<double> dy{d.y, 1.0 - d.y};
    EXPECT_EQ(EdgeVerdict(T, d.Pdew, dy, false), "");
}

// A PH flash of a Zudkevitch-Joffe mixture (propane/n-hexadecane/n-nonane,
// limit 3, seed 30) far below its components' vapour-pressure ranges: at
// 1201.299611 kPa H of the stable state falls with T from 40 K to 215 K,
// and the model's H steps by 857 kJ/kmol between 294.0 and 294.04 K (an
// alpha leaving its vapour-pressure range). The judge's split at
// 102.234359 K has H -228627.905 kJ/kmol; Newton from 423 K closed its
// bracket on the step at 294.046 K, where H is -228486.07, took that as
// the answer, and the certificate then failed the flash. The value is met
// by the split at 102.234359 K only.
TEST_F(PackageSweep, PHPastAModelStepToTheSplitBesideAnEdge) {
    Mixture m;
    m.ids = {3, 36, 11};
    m.names = {"C3", "nC16", "nC9"};
    m.z = {0.51430214189782719, 0.1739287640023385, 0.31176909409983433};
    m.model = "Zudkevitch-Joffe";
    m.noVc = true;
    m.limit = 3;
    ASSERT_TRUE(Build(m));
    const double P = 1201.299611;
    // The judge's values: the state asked for, and the model's step.
    const gibbsjudge::State js = m_judge->Stable(102.234359, P, m.z, 3);
    ASSERT_EQ(js.phases.size(), 2u);
    double H = 0.0, S = 0.0;
    ASSERT_TRUE(JudgeHS(js, H, S));
    EXPECT_NEAR(H, -228627.905, 1e-3);
    double below = 0.0, above = 0.0;
    ASSERT_TRUE(JudgeHS(m_judge->Stable(294.0, P, m.z, 3), below, S));
    ASSERT_TRUE(JudgeHS(m_judge->Stable(294.04, P, m.z, 3), above, S));
    EXPECT_NEAR(below, -229344.2432, 1e-3);
    EXPECT_NEAR(above, -228487.5496, 1e-3);
    Spec s;
    s.kind = Kind::PH;
    s.P = P;
    s.Hj = -228627.905;
    gibbsjudge::State a;
    ASSERT_TRUE(ThroughEngine(s, m.z, a));
    EXPECT_EQ(Verdict(s, a, m.z), "");
    EXPECT_NEAR(a.T, 102.234359, 1e-5);
    EXPECT_EQ(a.phases.size(), 2u);
}

// A PH flash of a Zudkevitch-Joffe mixture (methane/n-hexadecane/toluene/
// CO2/ethane/n-octadecane by Tc, Pc and omega, limit 2, seed 23) at
// 1038.32651 kPa: H of the stable state falls with T from below 100 K to
// the edge at 166.35 K (one liquid from 145 K), and the value the judge
// gives the liquid at 166.184213 K, -235949.0998 kJ/kmol, is met only by
// the split near 115 K, and beside the edge: by the liquid at 166.184213 K
// and by the split at 166.364096 K, where its H rises past the value. The
// walk from 423 K in steps of 70 K and more (353, 241, 61.8, 10 K) saw the
// value exceeded at every point and failed; at an eighth of the step it
// finds the dip beside the edge.
TEST_F(PackageSweep, PHWhereTheValueIsMetOnlyBetweenTheWalksSteps) {
    Mixture m;
    m.ids = {1, 36, 16, 14, 2, 38};
    m.names = {"C1", "nC16", "toluene", "CO2", "C2", "nC18"};
    m.z = {0.48910500699654702, 0.11861123918639126, 0.027831545406310571,
           0.13297457539108345, 0.065199484583378681, 0.16627814843628905};
    m.model = "Zudkevitch-Joffe";
    m.noVc = true;
    m.limit = 2;
    ASSERT_TRUE(Build(m));
    const double P = 1038.32651;
    const gibbsjudge::State js = m_judge->Stable(166.184213, P, m.z, 2);
    ASSERT_EQ(js.phases.size(), 1u);
    double H = 0.0, S = 0.0;
    ASSERT_TRUE(JudgeHS(js, H, S));
    EXPECT_NEAR(H, -235949.0998, 1e-3);
    Spec s;
    s.kind = Kind::PH;
    s.P = P;
    s.Hj = -235949.0998;
    gibbsjudge::State a;
    ASSERT_TRUE(ThroughEngine(s, m.z, a));
    EXPECT_EQ(Verdict(s, a, m.z), "");
    EXPECT_NEAR(a.T, 166.364096, 1e-5);
    const gibbsjudge::State there = m_judge->Stable(166.364096, P, m.z, 2);
    EXPECT_EQ(there.phases.size(), 2u);
    EXPECT_EQ(a.phases.size(), 2u);
    ASSERT_TRUE(JudgeHS(there, H, S));
    EXPECT_NEAR(H, -235949.0998, 0.05);
}

// A vapour forming over two liquids of a near binary (ethane with n-C16 and
// 1.2 % n-C18, PRSV, limit 3) at 204.969148 kPa, heated: two liquids (0.9896
// and 0.7261 ethane) below 198.951196 K, an almost pure ethane vapour over
// the leaner liquid above it; the three phases stand together over less than
// 1e-6 of T. 1e-6 below the line the judge's own trials once ended on the
// vapour + liquid split, 2e-6 above the two liquids in G/RT (its start of
// 0.95 of the gas finds them now): the states either side of the answer are
// sought from its phases as well, and the engine's bubble temperature there
// is the edge the request means.
TEST_F(PackageSweep, BubbleTemperatureOnANearBinarysThreePhaseLine) {
    Mixture m;
    m.ids = {2, 36, 38};
    m.names = {"C2", "nC16", "nC18"};
    m.z = {0.78277562589207506, 0.20533059655540062, 0.011893777552524337};
    m.model = "PRSV";
    m.limit = 3;
    ASSERT_TRUE(Build(m));
    const double P = 204.969148, T3 = 198.951196;
    // The two liquids below the line, from rounded compositions: lower in G
    // than the split the judge's own trials give.
    const std::vector<gibbsjudge::Phase> liquids{{0.215, {0.9896, 0.0101, 0.0003}, 'L', -1.0},
                                                {0.785, {0.7261, 0.2588, 0.0151}, 'L', -1.0}};
    const double below = T3 * (1.0 - 1e-6);
    const gibbsjudge::State own = m_judge->Stable(below, P, m.z, 3, 1e-13);
    const gibbsjudge::State split = m_judge->Split(below, P, m.z, liquids);
    ASSERT_TRUE(split.converged);
    ASSERT_EQ(split.phases.size(), 2u);
    EXPECT_LE(own.g, split.g + 1e-9);
    for (const gibbsjudge::Phase& q : split.phases) EXPECT_GT(q.rho, 500.0);
    // Judged with the answer's phases as starts, and by the judge's own
    // trials alike, the bubble temperature on the line is the edge heated
    // from the cold end.
    const std::vector<gibbsjudge::Boundary> edges = m_judge->Boundaries(true, P, m.z, 3, 80.0, 1000.0, 32);
    const Spec s = BubbleTemperatureAt(P, edges);
    gibbsjudge::State a;
    ASSERT_TRUE(ThroughEngine(s, m.z, a));
    EXPECT_NEAR(a.T, T3, 1e-5);
    EXPECT_EQ(Verdict(s, a, m.z), "");
    EXPECT_EQ(m_judge->EdgeOfRequest(true, P, 0.0, a.T, m.z, 3, edges), "");
}


// PT flashes where the split from a trial clearly below the plane settled on
// the trivial solution (the trial fallen onto a phase present, or every
// phase but one emptied) or would not settle, and the flash failed: beside
// a vapour and a liquid, a third liquid of 1-13 % of the feed; beside the
// feed, a nitrogen liquid of 1 %. Each split is started again with the
// trial at a finite amount. And a cold N2 mixture (28 % N2 at 0.78 of its
// critical temperature) said solved as N2 vapour beside one liquid, with a
// liquid of N2 and n-octane 4.46 below its plane that no trial reached: the
// light gas with each heavy partner is tried there too. The judge's least-Gibbs values are written in:
// its G/RT per mole of feed and the phase fractions (largest first), each
// checked against the judge here as well. The engine's answer passes the
// judge's check (equal fugacities, the feed's balance, no trial below its
// plane) and lies no higher than the judge's state. (For the PRSV ethane
// mixture the judge's split, once converged to equal ln f, holds a third
// liquid of 0.01335, 8.5e-6 RT below where its substitution alone stops.)
TEST_F(PackageSweep, PTSplitRestartedFromTheTrialAtAFiniteAmount) {
    struct Case {
        const char* what;
        std::vector<long> ids;
        std::vector<double> z;
        const char* model;
        bool noVc;
        double T, P;                  // K, kPa
        double g;                     // the judge's G/RT
        std::vector<double> fractions;  // the judge's, largest first
        double fractionTol;
    };
    const Case cases[] = {
        {"N2/nC8/benzene/C3/C1, Peng-Robinson by Tc, Pc and omega (seed 44)",
         {13, 10, 17, 3, 1},
         {0.3089174266663785, 0.076270336826135765, 0.38319682411405737, 0.18513646807760667,
          0.046478944315821676},
         "Peng-Robinson", true, 140.176325, 640.627281, -11.9500358665, {0.659187608, 0.322739185, 0.01807320694},
         1e-6},
        {"N2/nC10/nC8, PRSV (seed 166)",
         {13, 12, 10},
         {0.61608340050574706, 0.33102098163999993, 0.052895617854252973},
         "PRSV", false, 137.638714, 1401.736811, -13.4377258401, {0.492920178, 0.3784785681, 0.128601254}, 1e-6},
        {"C2/benzene/N2/nC8, PRSV (seed 48)",
         {2, 17, 13, 10},
         {0.50993859273385278, 0.17231323568733226, 0.27958647293706207, 0.038161698641752818},
         "PRSV", false, 147.754586, 1732.621591, -7.57298803006, {0.7607055433, 0.2259401673, 0.01335428939}, 1e-6},
        {"N2/nC20/nC16/nC8/o-xylene, Peng-Robinson by Tc, Pc and omega (seed 87)",
         {13, 40, 36, 10, 323},
         {0.2804699200387426, 0.4398827028576604, 0.15231304981800206, 0.082148624678280741,
          0.045185702607314263},
         "Peng-Robinson", true, 98.739220, 573.532616, -69.1867698614, {0.661386565, 0.3384343744, 0.0001790605552},
         1e-6},
        {"N2/nC20/nC16/nC8/o-xylene, Peng-Robinson (seed 87's mixture from the databank)",
         {13, 40, 36, 10, 323},
         {0.2804699200387426, 0.4398827028576604, 0.15231304981800206, 0.082148624678280741,
          0.045185702607314263},
         "Peng-Robinson", false, 98.739220, 573.532616, -69.147851007, {0.622257994, 0.342040182, 0.0357018232},
         1e-6},
        {"N2/water, Peng-Robinson (flash sweep seed 172)",
         {13, 19},
         {0.8027, 0.1973},
         "Peng-Robinson", false, 106.348974, 2219.124924, -11.3815214199, {0.9883332917, 0.01166670835}, 1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixture m;
        m.ids = c.ids;
        m.names.assign(c.ids.size(), "");
        m.z = c.z;
        m.model = c.model;
        m.noVc = c.noVc;
        m.limit = 3;
        ASSERT_TRUE(Build(m));
        auto fractions = [](const gibbsjudge::State& s) {
            std::vector<double> f;
            for (const gibbsjudge::Phase& q : s.phases) f.push_back(q.beta);
            std::sort(f.rbegin(), f.rend());
            return f;
        };
        const gibbsjudge::State js = m_judge->Stable(c.T, c.P, m.z, 3);
        EXPECT_NEAR(js.g, c.g, 1e-9);
        const std::vector<double> fj = fractions(js);
        ASSERT_EQ(fj.size(), c.fractions.size());
        for (size_t k = 0; k < fj.size(); ++k) EXPECT_NEAR(fj[k], c.fractions[k], 1e-8);
        Spec s;
        s.T = c.T;
        s.P = c.P;
        gibbsjudge::State a;
        ASSERT_TRUE(ThroughEngine(s, m.z, a));
        EXPECT_EQ(m_judge->Check(a, m.z, 3), "");
        EXPECT_LE(m_judge->Gibbs(c.T, c.P, a.phases), c.g + 1e-9);
        const std::vector<double> f = fractions(a);
        ASSERT_EQ(f.size(), c.fractions.size());
        for (size_t k = 0; k < f.size(); ++k) EXPECT_NEAR(f[k], c.fractions[k], c.fractionTol);
    }
}

// Nitrogen 28 % with n-C20, n-C16, n-C8 and o-xylene (Peng-Robinson by Tc,
// Pc and omega, limit 3, seed 87) at 198.922981 K, 1.58 times nitrogen's
// critical temperature: from 1 kPa to 200 MPa the feed splits, into a
// vapour of nearly pure nitrogen and a liquid below about 10 MPa, and above
// into two liquids, the one of nitrogen and n-C8 (0.79-0.81 nitrogen,
// 730-835 kg/m3) beside the heavy one. Along P there is no edge of the
// one-phase region, so no bubble pressure. The engine answered 16201.28
// kPa with a vapour of 0.9991 nitrogen on the feed's plane, where that
// liquid lies 0.0631 below it: its trials of the gas with a heavy partner
// stopped at 1.5 times the gas's critical temperature. And the judge took
// the feed for stable at 50-193 MPa, its substitution thrown from the
// liquid's bowl (tm -0.048 at 50 MPa) onto the feed in one step, and called
// the engine's two liquids there wrong. The judge's values are written in:
// G/RT of its split, and the nitrogen liquid's fraction, nitrogen and n-C8
// and density. A bubble pressure, if any, is where a vapour joins the two
// liquids (judged where it stands, as the judge's scan finds no edge).
TEST_F(PackageSweep, DenseNitrogenLiquidAboveTheGasCriticalTemperature) {
    Mixture m;
    m.ids = {13, 40, 36, 10, 323};
    m.names = {"N2", "nC20", "nC16", "nC8", "o-xylene"};
    m.z = {0.2804699200387426, 0.4398827028576604, 0.15231304981800206, 0.082148624678280741,
           0.045185702607314263};
    m.model = "Peng-Robinson";
    m.noVc = true;
    m.limit = 3;
    ASSERT_TRUE(Build(m));
    const double T = 198.922981;
    struct Row {
        double P, g, beta, xN2, xC8, rho;  // the nitrogen liquid's
    };
    const Row rows[] = {
        {16201.279473, -24.8617623413, 0.041363956, 0.81048695, 0.18825042, 728.492730},
        {50000.0, -20.4128792888, 0.03353733, 0.78935368, 0.20878552, 775.567074},
        {67347.757111, -17.8640260546, 0.033245697, 0.78432979, 0.2136347, 789.007456},
        {193036.874212, 1.5362591168, 0.041580966, 0.77048324, 0.2268795, 835.468296},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.P);
        const gibbsjudge::State js = m_judge->Stable(T, r.P, m.z, 3);
        ASSERT_EQ(js.phases.size(), 2u);
        const gibbsjudge::Phase& n2 = js.phases[0].x[0] > js.phases[1].x[0] ? js.phases[0] : js.phases[1];
        EXPECT_NEAR(js.g, r.g, 1e-9);
        EXPECT_NEAR(n2.beta, r.beta, 1e-7);
        EXPECT_NEAR(n2.x[0], r.xN2, 1e-7);
        EXPECT_NEAR(n2.x[3], r.xC8, 1e-7);
        EXPECT_NEAR(m_judge->Density(T, r.P, n2.x), r.rho, 1e-3);
        // Below the feed's one phase in G, and the liquid below its plane.
        EXPECT_LT(js.g, m_judge->Gibbs(T, r.P, {{1.0, m.z, '?', -1.0}}) - 1e-4);
        EXPECT_LT(m_judge->LeastTm(T, r.P, m.z), -0.04);
        Spec s;
        s.T = T;
        s.P = r.P;
        gibbsjudge::State a;
        ASSERT_TRUE(ThroughEngine(s, m.z, a));
        EXPECT_EQ(m_judge->Check(a, m.z, 3), "");
        EXPECT_LE(m_judge->Gibbs(T, r.P, a.phases), r.g + 1e-9);
    }
    const std::vector<gibbsjudge::Boundary> edges = m_judge->Boundaries(false, T, m.z, 3, 1.0, 2e5, 28);
    // No edge of the one-phase region along P: a bubble pressure is only
    // where a vapour joins the two liquids, let down from above. The judge
    // places it by its phase count (three below, two above), in a region
    // of three phases about 600 kPa wide that its scan steps over.
    EXPECT_TRUE(edges.empty());
    double lo = 13900.0, hi = 14000.0;
    ASSERT_EQ(m_judge->Stable(T, lo, m.z, 3).phases.size(), 3u);
    ASSERT_EQ(m_judge->Stable(T, hi, m.z, 3).phases.size(), 2u);
    for (int i = 0; i < 40; ++i) (m_judge->Stable(T, 0.5 * (lo + hi), m.z, 3).phases.size() == 3u ? lo : hi) = 0.5 * (lo + hi);
    EXPECT_NEAR(0.5 * (lo + hi), 13953.66905, 1e-4);
    Spec s;
    s.kind = Kind::BubbleT;
    s.T = T;
    s.lineFixed = T;
    s.lineEdges = &edges;
    gibbsjudge::State a;
    ASSERT_TRUE(ThroughEngine(s, m.z, a));
    EXPECT_EQ(Verdict(s, a, m.z), "");
    EXPECT_NEAR(a.P, 13953.66905, 1e-3);
}

// Saturation requests on Zudkevitch-Joffe mixtures (limit 2) whose liquid
// root steps where an alpha leaves its vapour-pressure range: a region of
// two phases that the feed enters heated ends at the step, and the feed is
// one phase beyond it. Seed 98 at 1581.020626 kPa: the liquid forms a
// vapour at 207.721907 K, loses it at the step near 214.3 K and forms one
// again at 223.72 K, where the solver settled; the bubble temperature is the
// first edge. Seed 159 at 19145.405405 kPa: the window from 209.8 K to the
// step lies inside one step of the scan, and the fraction 0.000160474 is met
// at 209.942508 K only (beyond, one phase up to 641.7 K, where the fraction
// jumps from 0 to 1 as the liquid is renamed). The judge's edges along T are
// the line's; each answer is the state the judge finds sound, at its values.
TEST_F(PackageSweep, SaturationBeforeAModelStep) {
    struct Case {
        const char* what;
        std::vector<long> ids;
        std::vector<double> z;
        double P, beta, T;  // kPa, the fraction asked for, K (the judge's)
    };
    const Case cases[] = {
        {"C2/nC10/C1/toluene, bubble temperature (seed 98)",
         {2, 12, 1, 16},
         {0.32571807962134597, 0.43434823810668005, 0.1342793048870945, 0.10565437738487955},
         1581.020626, 0.0, 207.721907},
        {"N2/nC8/nC9/nC16/nC11, vapour fraction (seed 159)",
         {13, 10, 11, 36, 31},
         {0.22198058624255648, 0.12380668590294808, 0.40882428051362674, 0.20007121813847684,
          0.045317229202391791},
         19145.405405, 0.000160474, 209.942508},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixture m;
        m.ids = c.ids;
        m.names.assign(c.ids.size(), "");
        m.z = c.z;
        m.model = "Zudkevitch-Joffe";
        m.limit = 2;
        ASSERT_TRUE(Build(m));
        const std::vector<gibbsjudge::Boundary> edges = m_judge->Boundaries(true, c.P, m.z, 2, 80.0, 1000.0, 32);
        Spec s = BubbleTemperatureAt(c.P, edges);
        if (c.beta != 0.0) {
            s.kind = Kind::PV;
            s.beta = c.beta;
            // The judge's split there: its lighter phase of the fraction
            // asked for.
            const gibbsjudge::State js = m_judge->Stable(c.T, c.P, m.z, 2);
            ASSERT_EQ(js.phases.size(), 2u);
            const double rho0 = m_judge->Density(c.T, c.P, js.phases[0].x);
            const size_t light = rho0 < m_judge->Density(c.T, c.P, js.phases[1].x) ? 0 : 1;
            EXPECT_NEAR(js.phases[light].beta, c.beta, 1e-8);
        }
        gibbsjudge::State a;
        ASSERT_TRUE(ThroughEngine(s, m.z, a));
        EXPECT_EQ(Verdict(s, a, m.z), "");
        EXPECT_NEAR(a.T, c.T, 1e-5);
    }
}

// A P-x-y point on a binary's three-phase line, judged: CO2/n-C8 0.5/0.5 on
// SRK (Tc, Pc and omega only) at 198.896622 K, whose liquid splits in two
// at the diagram's 217.239699 kPa (a trial 0.0466 below its plane). 1e-5
// and 1e-3 above the line the judge's own trials once ended on the vapour beside
// the CO2-poor liquid, 3.4e-6 above the split of the two liquids in G/RT at
// 217.25 kPa; from 1e-2 above they find the liquids, and the states either
// side of the point, sought from those as well, show the vapour forming
// below the line: the point is the edge.
TEST_F(PackageSweep, DiagramPointOnAThreePhaseLineJudgedFromTheLiquidsAbove) {
    Mixture m;
    m.ids = {14, 10, 13};
    m.names = {"CO2", "nC8", "N2"};
    m.z = {0.83273503100677482, 0.0082236657438978338, 0.15904130324932733};
    m.model = "SRK";
    m.noVc = true;
    m.limit = 3;
    ASSERT_TRUE(Build(m));
    const double T = 198.896622, P = 217.239699;
    const std::vector<double> z2{0.5, 0.5, 0.0};
    EXPECT_LT(m_judge->LeastTm(T, P, z2), -0.04);
    const gibbsjudge::State own = m_judge->Stable(T, 217.25, z2, 3);
    const gibbsjudge::State liquids = m_judge->Split(T, 217.25, z2, m_judge->Stable(T, 219.4, z2, 3).phases);
    ASSERT_TRUE(liquids.converged);
    // (Its start of 0.95 of the gas finds the two liquids itself now.)
    EXPECT_NEAR(own.g, liquids.g, 1e-9);
    EXPECT_EQ(EdgeVerdict(T, P, z2, true), "");
}

// A liquid of nearly the pure gas a hair from the gas's vapour pressure,
// whose start rich in the gas takes the vapour root and stays there, on the
// catalogue's Peng-Robinson: CO2/n-decane 0.78/0.22 at 3500 kPa and
// 273.55-274.35 K, a dense feed of one root with a second liquid of about
// 0.97 CO2 below its plane (once called one liquid: the trials held on the
// liquid root ran only beside a feed of two roots); methane/n-hexane 0.7/0.3
// at 4500-4600 kPa and 190-191.1 K, where a dense phase of about 0.995
// methane lies below the plane of a vapour of 0.9997 methane and the liquid
// (once returned: the certificate's trial rich in methane stopped in the
// vapour's bowl short of its retry, or above the critical temperature of
// methane was not retried). Each PT answer is the judge's stable state.
TEST_F(PackageSweep, LiquidOfNearlyThePureGasBesideItsVapourPressure) {
    struct Case {
        Mixture m;
        std::vector<std::pair<double, double>> states;  // T K, P kPa
    };
    Case co2;
    co2.m.ids = {14, 12};
    co2.m.names = {"CO2", "nC10"};
    co2.m.z = {0.78, 0.22};
    co2.m.model = "Peng-Robinson";
    co2.states = {{273.55, 3500.0}, {273.95, 3500.0}, {274.35, 3500.0}};
    Case c1;
    c1.m.ids = {1, 8};
    c1.m.names = {"C1", "nC6"};
    c1.m.z = {0.7, 0.3};
    c1.m.model = "Peng-Robinson";
    c1.states = {{190.05, 4500.0}, {190.25, 4500.0}, {190.95, 4600.0}, {191.05, 4600.0}};
    for (const Case& c : {co2, c1}) {
        SCOPED_TRACE(c.m.Text());
        ASSERT_TRUE(Build(c.m));
        for (const auto& [T, P] : c.states) {
            SCOPED_TRACE(T);
            const gibbsjudge::State js = m_judge->Stable(T, P, c.m.z, 3);
            ASSERT_EQ(js.phases.size(), 2u);
            Spec s;
            s.T = T;
            s.P = P;
            gibbsjudge::State a;
            ASSERT_TRUE(ThroughEngine(s, c.m.z, a));
            EXPECT_EQ(m_judge->Check(a, c.m.z, 3), "");
            EXPECT_NEAR(m_judge->Gibbs(T, P, a.phases), js.g, 1e-9);
        }
    }
}
