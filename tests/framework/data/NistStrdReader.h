// Reader for the NIST StRD fixture files in this folder (layout: "key value..."
// lines, "#" comments, observation rows after the line "data").
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nisttest {

struct Param {
    std::string name;
    double start1 = 0, start2 = 0;  // nonlinear sets only
    double estimate = 0, sd = 0;
};

struct Set {
    std::string name;
    std::vector<std::string> terms;  // linear sets: design-matrix columns
    std::vector<Param> params;
    double residualSS = 0;
    std::vector<std::string> columns;
    std::vector<std::vector<double>> rows;  // y first, then the predictors
    bool ok = false;
};

inline double Num(const std::string& s) {
    return std::strtod(s.c_str(), nullptr);
}

inline Set Read(const std::string& path) {
    Set set;
    std::ifstream in(path);
    std::string line;
    bool data = false;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::vector<std::string> f;
        for (std::string w; ls >> w;) f.push_back(w);
        if (f.empty()) continue;
        if (data) {
            std::vector<double> row;
            for (const auto& w : f) row.push_back(Num(w));
            set.rows.push_back(row);
        } else if (f[0] == "data") {
            data = true;
        } else if (f[0] == "name" && f.size() > 1) {
            set.name = f[1];
        } else if (f[0] == "terms") {
            set.terms.assign(f.begin() + 1, f.end());
        } else if (f[0] == "columns") {
            set.columns.assign(f.begin() + 1, f.end());
        } else if (f[0] == "residual_ss" && f.size() > 1) {
            set.residualSS = Num(f[1]);
        } else if (f[0] == "certified" && f.size() >= 4) {
            set.params.push_back({f[1], 0, 0, Num(f[2]), Num(f[3])});
        } else if (f[0] == "param" && f.size() >= 6) {
            set.params.push_back({f[1], Num(f[2]), Num(f[3]), Num(f[4]), Num(f[5])});
        }
    }
    set.ok = data && !set.rows.empty() && !set.params.empty();
    return set;
}

// The fixtures lie beside this header; the test build names their folder, so
// the path does not depend on how the compiler spelled __FILE__.
inline std::string FixtureDir() {
    return PHASELIB_TEST_DATA;
}

inline Set ReadFixture(const std::string& file) {
    return Read(FixtureDir() + "/" + file);
}

// Value of one linear term ("1", a predictor name, or "x^k") for a data row.
inline double Term(const Set& set, const std::vector<double>& row, const std::string& term) {
    if (term == "1") return 1.0;
    std::string base = term;
    int power = 1;
    const size_t caret = term.find('^');
    if (caret != std::string::npos) {
        base = term.substr(0, caret);
        power = std::atoi(term.c_str() + caret + 1);
    }
    for (size_t c = 0; c < set.columns.size(); ++c) {
        if (set.columns[c] == base) {
            double v = 1.0;
            for (int k = 0; k < power; ++k) v *= row[c];
            return v;
        }
    }
    return 0.0;
}

}  // namespace nisttest
