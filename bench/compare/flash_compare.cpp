// Dumps the answers of the flash engine over fixed sweeps, or checks them
// against an earlier dump, so that a change meant to make the engine faster
// can be shown to leave its answers alone:
//   - the 40 x 40 PT grid of a 10-component natural gas (150-350 K,
//     0.1-15 MPa, catalogue Peng-Robinson), with a PH and a PS flash back
//     from every fifth point;
//   - the gas's bubble pressures (150-260 K) and dew temperatures
//     (0.5-8 MPa), a 40-component gas on a coarse PT grid;
//   - methane/propane bubble pressures and dew temperatures up to the
//     critical region and water/n-hexane/methane three-phase PT sweeps on
//     the Peng-Robinson written out for the tests (tests/flash/PlainPR.h);
//   - n-hexane/water bubble and dew points at one atmosphere (catalogue);
//   - TH and TS flashes back from points of the gas grid, HV flashes back
//     from its bubble and dew points.
// Every line: the case, the result code, T, P, then per phase its label,
// fraction and composition.
//
//   flash_compare dump FILE    writes the answers
//   flash_compare check FILE   compares: the same codes and phase counts,
//                              every number within 1e-9 (relative for T and
//                              P; PH and PS temperatures within 1e-6 K)
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../tests/flash/PlainPR.h"
#include "TestHost.h"
#include "calvex/FlashEngine.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyPackage.h"

using namespace calvex;

namespace {

constexpr double kNone = -32767.0;

struct Catalogue {
    std::unique_ptr<ComponentManager> cm;
    std::unique_ptr<PackageThermo> thermo;
    std::unique_ptr<FlashEngine> engine;
    std::vector<double> z;
    explicit Catalogue(const std::vector<int>& ids, const std::vector<double>& feed) {
        cm = std::make_unique<ComponentManager>(nullptr);
        for (int id : ids) cm->AddComponent(id, 0);
        PropertyPackage* pr = cm->GetPP(Text("pr"));
        thermo = std::make_unique<PackageThermo>(pr, pr, cm->GetCompList());
        engine = std::make_unique<FlashEngine>(*thermo);
        double sum = 0.0;
        for (double v : feed) sum += v;
        for (double v : feed) z.push_back(v / sum);
    }
};

FlashSpec Spec(double T, double P, double beta = kNone) {
    FlashSpec s;
    s.T = T;
    s.P = P;
    s.vapourFraction = beta;
    return s;
}

void Write(std::ostream& out, const std::string& name, const FlashResult& r) {
    char buf[64];
    out << name << ' ' << std::hex << static_cast<unsigned long>(r.hr) << std::dec;
    std::snprintf(buf, sizeof buf, " %.17g %.17g %zu", r.T, r.P, r.phases.size());
    out << buf;
    for (const FlashPhase& p : r.phases) {
        std::snprintf(buf, sizeof buf, " L%d %.17g", static_cast<int>(p.label), p.fraction);
        out << buf;
        for (double x : p.x) {
            std::snprintf(buf, sizeof buf, " %.17g", x);
            out << buf;
        }
    }
    out << (r.furtherPhase ? " further" : "") << '\n';
}

void Dump(std::ostream& out) {
    EngineSettings settings;
    ComponentDBManager::SetHierarchy(Text());
    FluidPackageManager fpm(nullptr, QnFluidPackageManagerObject);
    {
        Catalogue gas({13, 14, 1, 2, 3, 4, 5, 6, 7, 8},
                      {0.0343, 0.0034, 0.6251, 0.1565, 0.1322, 0.0161, 0.0248, 0.0035, 0.0029, 0.0012});
        for (int a = 0; a < 40; ++a)
            for (int b = 0; b < 40; ++b) {
                const double T = 150.0 + 200.0 * a / 39, P = 100.0 + 14900.0 * b / 39;
                const FlashResult r = gas.engine->Flash(Spec(T, P), gas.z, settings);
                Write(out, "gas-pt", r);
                if ((a * 40 + b) % 5 != 0 || FAILED(r.hr)) continue;
                double H = 0.0, S = 0.0;
                if (!gas.engine->ResultEnthalpy(r, H) || !gas.engine->ResultEntropy(r, S)) continue;
                FlashSpec ph;
                ph.P = P;
                ph.H = H;
                ph.TGuess = 300.0;
                Write(out, "gas-ph", gas.engine->Flash(ph, gas.z, settings));
                FlashSpec ps;
                ps.P = P;
                ps.S = S;
                ps.TGuess = 300.0;
                Write(out, "gas-ps", gas.engine->Flash(ps, gas.z, settings));
            }
        for (double T = 150.0; T <= 260.0; T += 5.0) Write(out, "gas-bubble", gas.engine->Flash(Spec(T, kNone, 0.0), gas.z, settings));
        for (double P = 500.0; P <= 8000.0; P += 500.0) Write(out, "gas-dew", gas.engine->Flash(Spec(kNone, P, 1.0), gas.z, settings));
    }
    {
        std::vector<int> ids{13, 14, 15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 24, 22,
                             31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 55, 56, 57, 58, 59, 60, 61, 62, 63, 80};
        std::vector<double> feed;
        for (size_t i = 0; i < ids.size(); ++i) feed.push_back(ids[i] == 1 ? 30.0 : 1.0 / (1.0 + 0.1 * i));
        Catalogue big(ids, feed);
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b)
                Write(out, "c40-pt", big.engine->Flash(Spec(200.0 + 40.0 * a, 200.0 + 1400.0 * b), big.z, settings));
    }
    {
        Catalogue hw({8, 19}, {0.5, 0.5});
        FlashSpec s;
        s.P = 101.325;
        s.vapourFraction = 0.0;
        const FlashResult bubble = hw.engine->Flash(s, hw.z, settings);
        Write(out, "hexane-water-bubble", bubble);
        if (SUCCEEDED(bubble.hr)) {
            s.vapourFraction = 1.0;
            Write(out, "hexane-water-dew", hw.engine->Flash(s, bubble.phases[0].x, settings));
        }
        for (double T = 300.0; T <= 360.0; T += 10.0) Write(out, "hexane-water-pt", hw.engine->Flash(Spec(T, 101.325), hw.z, settings));
    }
    ComponentDBManager::SetHierarchy(Text());
    {
        plainpr::Thermo pr({{190.564, 4599.2, 0.01142, 0.0986}, {369.89, 4251.2, 0.1521, 0.2}});
        FlashEngine engine(pr);
        const std::vector<double> z{0.5, 0.5};
        for (double T = 200.0; T <= 315.0; T += 5.0) Write(out, "c1c3-bubble", engine.Flash(Spec(T, kNone, 0.0), z, settings));
        for (double P = 1000.0; P <= 8500.0; P += 500.0) Write(out, "c1c3-dew", engine.Flash(Spec(kNone, P, 1.0), z, settings));
        for (double T = 200.0; T <= 320.0; T += 10.0)
            for (double P = 1000.0; P <= 9000.0; P += 1000.0) Write(out, "c1c3-pt", engine.Flash(Spec(T, P), z, settings));
    }
    {
        plainpr::Thermo pr({{647.096, 22064.0, 0.3443, 0.0559}, {507.82, 3044.1, 0.300, 0.368}, {190.564, 4599.2, 0.01142, 0.0986}},
                           {{0.0, 0.5, 0.5}, {0.5, 0.0, 0.0422}, {0.5, 0.0422, 0.0}}, 0);
        FlashEngine engine(pr);
        const std::vector<double> z{0.5, 0.3, 0.2};
        Write(out, "whm-pt", engine.Flash(Spec(280.0, 1000.0), z, settings));
        for (double T = 285.0; T <= 315.0; T += 1.0) Write(out, "whm-pt", engine.Flash(Spec(T, 1000.0), z, settings));
        for (int k = 2; k <= 30; ++k) Write(out, "whm-pt", engine.Flash(Spec(300.0, 100.0 * k), z, settings));
        EngineSettings two = settings;
        two.maxPhases = 2;
        for (double T = 285.0; T <= 315.0; T += 5.0) Write(out, "whm-pt2", engine.Flash(Spec(T, 1000.0), z, two));
        for (double T = 300.0; T <= 480.0; T += 20.0) Write(out, "whm-bubble", engine.Flash(Spec(T, kNone, 0.0), z, settings));
        for (double P = 200.0; P <= 3000.0; P += 400.0) Write(out, "whm-dew", engine.Flash(Spec(kNone, P, 1.0), z, settings));
    }
    // The outer loops at fixed T and along the saturation line (after the
    // rest, so that an earlier dump still checks): a TH and a TS flash back
    // from every 25th point of the gas grid, an HV flash back from its
    // bubble points and dew points.
    ComponentDBManager::SetHierarchy(Text());
    {
        Catalogue gas({13, 14, 1, 2, 3, 4, 5, 6, 7, 8},
                      {0.0343, 0.0034, 0.6251, 0.1565, 0.1322, 0.0161, 0.0248, 0.0035, 0.0029, 0.0012});
        for (int a = 0; a < 40; ++a)
            for (int b = 0; b < 40; ++b) {
                if ((a * 40 + b) % 25 != 0) continue;
                const double T = 150.0 + 200.0 * a / 39, P = 100.0 + 14900.0 * b / 39;
                const FlashResult r = gas.engine->Flash(Spec(T, P), gas.z, settings);
                double H = 0.0, S = 0.0;
                if (FAILED(r.hr) || !gas.engine->ResultEnthalpy(r, H) || !gas.engine->ResultEntropy(r, S)) continue;
                FlashSpec th;
                th.T = T;
                th.H = H;
                Write(out, "gas-th", gas.engine->Flash(th, gas.z, settings));
                FlashSpec ts;
                ts.T = T;
                ts.S = S;
                Write(out, "gas-ts", gas.engine->Flash(ts, gas.z, settings));
            }
        // The HV flash back from a saturation point, where it has one.
        auto hvBack = [&](const FlashSpec& saturation) {
            const FlashResult r = gas.engine->Flash(saturation, gas.z, settings);
            double H = 0.0;
            if (FAILED(r.hr) || !gas.engine->ResultEnthalpy(r, H)) return;
            FlashSpec hv;
            hv.H = H;
            hv.vapourFraction = saturation.vapourFraction;
            Write(out, "gas-hv", gas.engine->Flash(hv, gas.z, settings));
        };
        for (double T = 150.0; T <= 260.0; T += 10.0) hvBack(Spec(T, kNone, 0.0));
        for (double P = 500.0; P <= 8000.0; P += 1500.0) hvBack(Spec(kNone, P, 1.0));
    }
}

std::vector<std::string> Tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> t;
    std::string s;
    while (in >> s) t.push_back(s);
    return t;
}

int Check(std::istream& ref, std::istream& now) {
    std::string a, b;
    int lines = 0, differ = 0;
    double worst = 0.0;
    while (std::getline(ref, a)) {
        ++lines;
        if (!std::getline(now, b)) {
            std::cout << "fewer lines than the reference\n";
            return 1;
        }
        const std::vector<std::string> x = Tokens(a), y = Tokens(b);
        bool same = x.size() == y.size() && x[0] == y[0] && x[1] == y[1];
        const bool outer = x[0] == "gas-ph" || x[0] == "gas-ps";
        double gap = 0.0;
        for (size_t k = 2; same && k < x.size(); ++k) {
            if (x[k] == y[k]) continue;
            char* ea = nullptr;
            char* eb = nullptr;
            const double u = std::strtod(x[k].c_str(), &ea), v = std::strtod(y[k].c_str(), &eb);
            if (*ea || *eb) {
                same = false;
                break;
            }
            double d = std::fabs(u - v);
            if (k == 2 || k == 3) d /= std::max(1.0, std::fabs(u));  // T and P relative
            if (outer && k == 2) d = std::fabs(u - v) * 1e-3;           // 1e-6 K on T
            gap = std::max(gap, d);
        }
        if (same && gap > 1e-9) same = false;
        worst = std::max(worst, same ? gap : worst);
        if (!same) {
            ++differ;
            if (differ <= 20) std::cout << "line " << lines << "\n  was " << a.substr(0, 300) << "\n  now " << b.substr(0, 300) << "\n";
        }
    }
    std::cout << lines << " answers, " << differ << " differ; largest difference of the rest " << worst << "\n";
    return differ == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "dump") != 0 && std::strcmp(argv[1], "check") != 0)) {
        std::cerr << "usage: flash_compare dump|check FILE\n";
        return 2;
    }
    plat::TestHost host;
    if (!host.Start()) {
        std::cerr << "the host did not start\n";
        return 2;
    }
    std::ostringstream now;
    Dump(now);
    host.Stop();
    if (std::strcmp(argv[1], "dump") == 0) {
        std::ofstream out(argv[2]);
        out << now.str();
        return out ? 0 : 2;
    }
    std::ifstream ref(argv[2]);
    if (!ref) {
        std::cerr << "no " << argv[2] << "\n";
        return 2;
    }
    std::istringstream in(now.str());
    return Check(ref, in);
}
