// Dumps the rows of P-T envelopes traced by new tracers, or checks them
// against an earlier dump, so that a change meant to make the tracer faster
// can be shown to leave its rows alone:
//   - the traces of bench/envelope.cpp (methane/n-butane with a tabulated
//     pressure, the 10-component natural gas with the bench's and with a
//     stream's settings);
//   - water/toluene/methane, water/acetone/methane and ethane/CO2;
//   - drawn feeds of 2 to 5 components from the envelope sweep's families,
//     with the bench's settings and with a stream's (catalogue
//     Peng-Robinson).
// Every row: the case, the row number, the point type, T, P and the ln K
// of every component.
//
//   envelope_compare dump FILE [CASES]   writes the rows (CASES drawn feeds,
//                                        30 unless given)
//   envelope_compare check FILE [CASES]  compares: the same rows and types,
//                                        T and P within 1e-8 relative, ln K
//                                        within 1e-8; lists every row off
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../EnvelopeFeed.h"
#include "TestHost.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "flash/EnvelopeControl.h"
#include "flash/EnvelopeInfo.h"
#include "flash/PhaseInfo.h"
#include "flash/TPEnvelope.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"

namespace {

struct Feed {
    std::string name;
    std::vector<int> ids;
    std::vector<double> z;
    bool zeroKij = false;
    bool tabulated = false;
};

EnvelopeControl BenchSettings() {
    return EnvelopeControl(nullptr, 0, 0, -32767.0, 0.25, 4, 1e-16, 1e-18, 400, 0.05);
}
EnvelopeControl StreamSettings() {
    EnvelopeControl c(nullptr, 0, 0, 250.0, 0.5, 3, 1e-14, 1e-14, 60, 0.1);
    c.m_startFromPhases = 0;
    return c;
}

// The rows of one trace, each as text; empty when the trace failed.
std::vector<std::string> Trace(const Feed& f, EnvelopeControl control) {
    std::vector<std::string> out;
    EnvelopeFeed ef(f.ids, f.z, f.zeroKij, f.tabulated);
    if (!ef.Ok()) return out;
    EnvelopeInfo& env = ef.Env();
    const int nc = static_cast<int>(f.ids.size());
    control.m_package = ef.Package();
    TPEnvelope tracer;
    const bool ok = tracer.Execute(&env, &control);
    char buf[64];
    for (int r = 0; r < env.NumbPoint(); ++r) {
        const double* row = env.DataPoint(r);
        std::string line;
        for (int c = 0; c < 3 + nc; ++c) {
            std::snprintf(buf, sizeof buf, "%s%.17g", c ? " " : "", row[c]);
            line += buf;
        }
        out.push_back(line);
    }
    out.push_back(ok ? "ok" : "failed");
    return out;
}

std::vector<Feed> Feeds(int cases) {
    std::vector<Feed> f{
        {"C1/nC4", {1, 5}, {0.5, 0.5}, true, true},
        {"natural gas",
         {13, 14, 1, 2, 3, 4, 5, 6, 7, 8},
         {0.0343, 0.0034, 0.6251, 0.1565, 0.1322, 0.0161, 0.0248, 0.0035, 0.0029, 0.0012}},
        {"water/toluene/C1", {19, 16, 1}, {0.5, 0.3, 0.2}},
        {"water/acetone/C1", {19, 600, 1}, {0.5, 0.3, 0.2}},
        {"C2/CO2", {2, 14}, {0.5267, 0.4733}},
    };
    const std::vector<std::vector<int>> families{
        {13, 14, 15, 1, 2, 3}, {5, 7, 8, 9, 10, 12}, {32, 36, 40, 17, 16, 325}, {19, 29, 451, 600}};
    std::mt19937_64 rng(20261215);
    const auto uniform = [&]() { return static_cast<double>(rng() >> 11) * (1.0 / 9007199254740992.0); };
    const auto index = [&](size_t n) { return static_cast<size_t>(uniform() * static_cast<double>(n)) % n; };
    for (int c = 0; c < cases; ++c) {
        Feed d;
        const size_t n = 2 + index(4);
        while (d.ids.size() < n) {
            const auto& fam = families[d.ids.empty() ? 0 : index(families.size())];
            const int id = fam[index(fam.size())];
            bool have = false;
            for (int e : d.ids) have = have || e == id;
            if (!have) d.ids.push_back(id);
        }
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i) {
            d.z.push_back(0.05 - std::log(std::max(uniform(), 1e-12)));
            sum += d.z.back();
        }
        d.name = "drawn " + std::to_string(c) + " ids";
        for (size_t i = 0; i < n; ++i) {
            d.z[i] /= sum;
            d.name += " " + std::to_string(d.ids[i]);
        }
        f.push_back(d);
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "dump") != 0 && std::strcmp(argv[1], "check") != 0)) {
        std::cerr << "usage: envelope_compare dump|check FILE [CASES]\n";
        return 2;
    }
    const bool dump = std::strcmp(argv[1], "dump") == 0;
    const int cases = argc > 3 ? std::atoi(argv[3]) : 30;
    plat::TestHost host;
    if (!host.Start()) {
        std::cerr << "the host did not start\n";
        return 2;
    }
    std::vector<std::string> lines;
    for (const Feed& f : Feeds(cases)) {
        const std::vector<std::pair<std::string, EnvelopeControl>> settings{{"bench", BenchSettings()},
                                                                             {"stream", StreamSettings()}};
        for (const auto& s : settings) {
            const std::vector<std::string> rows = Trace(f, s.second);
            const std::string head = f.name + " | " + s.first + " | ";
            for (size_t r = 0; r < rows.size(); ++r) lines.push_back(head + std::to_string(r) + " | " + rows[r]);
        }
    }
    ComponentDBManager::SetHierarchy(Text());
    host.Stop();
    if (dump) {
        std::ofstream out(argv[2]);
        for (const std::string& l : lines) out << l << '\n';
        std::cout << lines.size() << " rows written\n";
        return out ? 0 : 1;
    }
    std::ifstream in(argv[2]);
    std::vector<std::string> old;
    for (std::string l; std::getline(in, l);) old.push_back(l);
    // Rows by case and row number.
    const auto key = [](const std::string& l) { return l.substr(0, l.rfind(" | ")); };
    const auto cells = [](const std::string& l) {
        std::vector<double> v;
        std::istringstream s(l.substr(l.rfind(" | ") + 3));
        for (std::string w; s >> w;) v.push_back(w == "ok" ? 1.0 : w == "failed" ? -1.0 : std::strtod(w.c_str(), nullptr));
        return v;
    };
    std::map<std::string, std::string> before;
    for (const std::string& l : old) before[key(l)] = l;
    int off = 0;
    double worstT = 0.0, worstK = 0.0;
    for (const std::string& l : lines) {
        const auto it = before.find(key(l));
        if (it == before.end()) {
            std::cout << "new row: " << l << '\n';
            ++off;
            continue;
        }
        const std::vector<double> a = cells(it->second), b = cells(l);
        bool same = a.size() == b.size() && (a.empty() || a[0] == b[0]);
        for (size_t c = 1; same && c < a.size(); ++c) {
            const double d = c < 3 ? std::fabs(a[c] - b[c]) / std::max(std::fabs(a[c]), 1e-300)
                                   : std::fabs(a[c] - b[c]);
            if (!std::isfinite(d) && a[c] == b[c]) continue;
            (c < 3 ? worstT : worstK) = std::max(c < 3 ? worstT : worstK, d);
            same = d <= 1e-8;
        }
        if (!same) {
            std::cout << "was: " << it->second << "\nnow: " << l << '\n';
            ++off;
        }
        before.erase(it);
    }
    for (const auto& kv : before) {
        std::cout << "row gone: " << kv.second << '\n';
        ++off;
    }
    std::printf("%zu rows, %d off; largest relative T/P difference %.3g, largest ln K difference %.3g\n",
                lines.size(), off, worstT, worstK);
    return off ? 1 : 0;
}
