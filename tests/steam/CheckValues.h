// The IFC-67 check values of data/ifc67_check_values.csv (T_K, p_kPa,
// region, quantity, value, unit, source), each row naming its source, and
// the relative tolerance each is held to.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace steamtest {

struct CheckValue {
    double T, P;
    std::string region, quantity;
    double value;
    std::string source;
};

inline std::vector<CheckValue> ReadCheckValues() {
    std::vector<CheckValue> rows;
    std::ifstream in(std::string(PHASELIB_TEST_DATA) + "/ifc67_check_values.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::string cell;
        std::stringstream ss(line);
        for (int k = 0; k < 6 && std::getline(ss, cell, ','); ++k) f.push_back(cell);
        std::getline(ss, cell);
        if (f.size() < 6) continue;
        rows.push_back(
            {std::stod(f[0]), f[1].empty() ? 0.0 : std::stod(f[1]), f[2], f[3], std::stod(f[4]), cell});
    }
    return rows;
}

// Relative tolerance of a check value: rounded table values to their last
// digit, the Waiwera values and the evaluations of the published equations
// to 1e-8; heat capacities, a second derivative of a function whose terms
// cancel to five digits, to 1e-7; in regions 3 and 4, where the volume is
// solved until the pressure is met to 1e-7, v, h and s to 1e-7 and the heat
// capacity to 5e-7.
inline double Tolerance(const CheckValue& c) {
    if (c.source.find("Smith, Van Ness") != std::string::npos) return 1.5e-4;
    if (c.region == "3" || c.region == "4") return c.quantity == "cp" ? 5e-7 : 1e-7;
    return c.quantity == "cp" ? 1e-7 : 1e-8;
}

}  // namespace steamtest
