// Writes the six files of the outside experimental data bases ("bcdxy",
// "bcdxx" and "bcdhe", each an index ".the" and a data file ".thd") from
// published sets, and damaged variants of them, into a directory (a test's
// "Executable"). Raw little-endian: int16, int32, IEEE doubles. Nothing here
// is measured by the project; every point is copied from the source its
// set's notes name.
//
// The sets (component ids of the project's own databank):
//  VLE 5001, code 5 (PXY at constant T): methyl ethyl ketone (601) /
//    toluene (16) at 50 C; Smith, Van Ness and Abbott, Introduction to
//    Chemical Engineering Thermodynamics, 7th ed., Table 12.1 (data of Diaz
//    Pena, Crespo Colin and Compostizo, J. Chem. Thermodyn. 10 (1978) 337).
//  VLE 5002, code 6 (TXY at constant P): ethanol (451) / water (19) at
//    101.325 kPa; Geankoplis, Transport Processes and Separation Process
//    Principles, 4th ed., Table A.3-23 (from Perry's Chemical Engineers'
//    Handbook).
//  VLE 5003, code 7 (TPXY): the 50 C set of 5001 in the TPXY layout.
//  LLE 116, code 116 (mutual solubility): 1-butanol (455) / water (19) at
//    25 C, the binary ends of Letcher, Siswana, van der Watt and Radloff,
//    J. Chem. Thermodyn. 21 (1989) 1053, as compiled in the IUPAC-NIST
//    Solubility Database (NIST SRD 106); no pressure is given (stored 0).
//  HE 200, code 200: cyclohexane (18) / n-hexane (8) at 25 C, the maximum
//    enthalpy of mixing 222.14 J/mol at cyclohexane mole fraction 0.586
//    ("New calorimeter for measurement of the enthalpy of mixing of liquids.
//    The enthalpy of mixing of benzene with carbon tetrachloride and of
//    n-hexane with cyclohexane"); no pressure is given (stored empty).
//  HE 202 and 203: the same point under the two codes no search lists.
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace ruzgen {

constexpr int kMEK = 601, kToluene = 16, kEthanol = 451, kWater = 19, kButanol = 455, kCyclohexane = 18,
              kHexane = 8;
constexpr int kEmptyId = -32767;

struct Bytes {
    std::string s;
    template <class T>
    Bytes& Put(T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        s.append(b, sizeof(T));
        return *this;
    }
    Bytes& I16(int v) { return Put(static_cast<int16_t>(v)); }
    Bytes& I32(int v) { return Put(static_cast<int32_t>(v)); }
    Bytes& F64(double v) { return Put(v); }
};

struct Set {
    int number, code;
    int ids[3];
    double constant;  // VLE: the set's T (K) or P (kPa)
    std::vector<std::string> notes;
    std::vector<std::vector<double>> points;  // VLE 4, LLE 6, HE 5 doubles
};

// Methyl ethyl ketone (1) / toluene (2) at 50 C: P/kPa, x1, y1, the nine
// inner points of the table.
inline const std::vector<std::vector<double>>& MEKToluene() {
    static const std::vector<std::vector<double>> v = {
        {15.51, 0.0895, 0.2716}, {18.61, 0.1981, 0.4565}, {21.63, 0.3193, 0.5934},
        {24.01, 0.4232, 0.6815}, {25.92, 0.5119, 0.7440}, {27.96, 0.6096, 0.8050},
        {30.12, 0.7135, 0.8639}, {31.75, 0.7934, 0.9048}, {34.15, 0.9102, 0.9590}};
    return v;
}

// Ethanol (1) / water (2) at 101.325 kPa: t/C, x1, y1.
inline const std::vector<std::vector<double>>& EthanolWater() {
    static const std::vector<std::vector<double>> v = {
        {95.5, 0.0190, 0.1700},  {89.0, 0.0721, 0.3891}, {86.7, 0.0966, 0.4375}, {85.3, 0.1238, 0.4704},
        {84.1, 0.1661, 0.5089},  {82.7, 0.2337, 0.5445}, {82.3, 0.2608, 0.5580}, {81.5, 0.3273, 0.5826},
        {80.7, 0.3965, 0.6122},  {79.8, 0.5079, 0.6564}, {79.7, 0.5198, 0.6599}, {79.3, 0.5732, 0.6841},
        {78.74, 0.6763, 0.7385}, {78.15, 0.8943, 0.8943}};
    return v;
}

inline std::vector<Set> VLESets() {
    Set a{
        5001,
        5,
        {kMEK, kToluene, kEmptyId},
        323.15,
        {"Methyl ethyl ketone(1) / toluene(2) at 50 C",
         "Smith, Van Ness, Abbott, Introduction to Chemical Engineering Thermodynamics, 7th ed., Table 12.1",
         "Data of Diaz Pena, Crespo Colin, Compostizo, J. Chem. Thermodyn. 10 (1978) 337"},
        {}};
    for (const auto& p : MEKToluene()) a.points.push_back({323.15, p[0], p[1], p[2]});
    Set b{5002,
          6,
          {kEthanol, kWater, kEmptyId},
          101.325,
          {"Ethanol(1) / water(2) at 101.325 kPa",
           "Geankoplis, Transport Processes and Separation Process Principles, 4th ed., Table A.3-23"},
          {}};
    for (const auto& p : EthanolWater()) b.points.push_back({p[0] + 273.15, 101.325, p[1], p[2]});
    Set c{5003, 7, {kMEK, kToluene, kEmptyId}, 0.0, {"The set 5001 as TPXY points: x1, T, y1, P"}, {}};
    for (const auto& p : MEKToluene()) c.points.push_back({p[1], 323.15, p[2], p[0]});
    return {a, b, c};
}

inline std::vector<Set> LLESets() {
    // T, P, x1 of the first (organic) liquid, -, x1 of the second (aqueous) liquid, -.
    return {{116,
             116,
             {kButanol, kWater, kEmptyId},
             0.0,
             {"1-Butanol(1) / water(2) at 25 C, binary ends of the saturation curve",
              "Letcher, Siswana, van der Watt, Radloff, J. Chem. Thermodyn. 21 (1989) 1053",
              "as compiled in the IUPAC-NIST Solubility Database (NIST SRD 106)"},
             {{298.2, 0.0, 0.488, 0.0, 0.020, 0.0}}}};
}

inline std::vector<Set> HESets() {
    const std::vector<std::string> notes = {
        "Cyclohexane(1) / n-hexane(2) at 25 C: maximum enthalpy of mixing, J/mol",
        "New calorimeter for measurement of the enthalpy of mixing of liquids (n-hexane with cyclohexane)"};
    // T, P (not given), HE, x1, -.
    const std::vector<double> point = {298.15, -32767.0, 222.14, 0.586, 0.0};
    return {
        {200, 200, {kCyclohexane, kHexane, kEmptyId}, 0.0, notes, {point}},
        {202, 202, {kCyclohexane, kHexane, kEmptyId}, 0.0, {"The point of set 200 under code 202"}, {point}},
        {203, 203, {kCyclohexane, kHexane, kEmptyId}, 0.0, {"The point of set 200 under code 203"}, {point}}};
}

// What damage a written pair carries.
enum class Damage {
    None,
    MissingIndex,      // no "bcdxx.the"
    EmptyFiles,        // every file 0 bytes
    CountBeyondFile,   // each index promises 30000 records
    CutIndex,          // each index ends inside its last record
    OffsetPastEnd,     // the first set of each index starts beyond its data file
    NoteBeyondFile,    // the first note line of each data file is 32000 bytes long
    PointsBeyondFile,  // the first set of each index has 30000 points
    NegativeCounts     // the first set of each index has -5 note lines and -7 points
};

struct Pair {
    std::string index, data;
};

// The index and data file of a kind: vle selects the 32-byte record.
inline Pair Files(const std::vector<Set>& sets, bool vle) {
    Bytes index, data;
    index.I32(0).I16(static_cast<int>(sets.size()));
    for (const Set& s : sets) {
        const int offset = static_cast<int>(data.s.size());
        index.I16(s.number).I16(static_cast<int>(s.notes.size())).I16(static_cast<int>(s.points.size()));
        if (vle) {
            index.I16(s.code)
                .I32(1000 + s.ids[0])
                .I32(1000 + s.ids[1])
                .I16(s.ids[0])
                .I16(s.ids[1])
                .I32(offset);
            index.F64(s.constant);
        } else {
            for (int id : s.ids) index.I32(id == kEmptyId ? 0 : 1000 + id);
            index.I16(s.code);
            for (int id : s.ids) index.I16(id);
            index.I32(offset).F64(0.0);
        }
        for (const std::string& line : s.notes) {
            data.I16(static_cast<int>(line.size()));
            data.s += line;
        }
        for (const auto& p : s.points)
            for (double v : p) data.F64(v);
    }
    return {index.s, data.s};
}

inline void Damaged(Pair& f, bool vle, Damage d) {
    const size_t header = 6, record = vle ? 32 : 38;
    auto put16 = [](std::string& s, size_t at, int v) {
        const int16_t w = static_cast<int16_t>(v);
        if (at + 2 <= s.size()) std::memcpy(&s[at], &w, 2);
    };
    auto put32 = [](std::string& s, size_t at, int v) {
        const int32_t w = v;
        if (at + 4 <= s.size()) std::memcpy(&s[at], &w, 4);
    };
    switch (d) {
        case Damage::EmptyFiles:
            f.index.clear();
            f.data.clear();
            break;
        case Damage::CountBeyondFile:
            put16(f.index, 4, 30000);
            break;
        case Damage::CutIndex:
            f.index.resize(f.index.size() - record / 2);
            break;
        case Damage::OffsetPastEnd:
            put32(f.index, header + (vle ? 20 : 26), static_cast<int>(f.data.size()) + 64);
            break;
        case Damage::NoteBeyondFile:
            put16(f.data, 0, 32000);
            break;
        case Damage::PointsBeyondFile:
            put16(f.index, header + 4, 30000);
            break;
        case Damage::NegativeCounts:
            put16(f.index, header + 2, -5);
            put16(f.index, header + 4, -7);
            break;
        default:
            break;
    }
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes the six files into dir (with its trailing '/').
inline void WriteDataBases(const std::string& dir, Damage damage = Damage::None) {
    struct Kind {
        const char* stem;
        std::vector<Set> sets;
        bool vle;
    } kinds[] = {{"bcdxy", VLESets(), true}, {"bcdxx", LLESets(), false}, {"bcdhe", HESets(), false}};
    for (const Kind& k : kinds) {
        Pair f = Files(k.sets, k.vle);
        Damaged(f, k.vle, damage);
        if (!(damage == Damage::MissingIndex && std::string(k.stem) == "bcdxx"))
            WriteFile(dir + k.stem + ".the", f.index);
        WriteFile(dir + k.stem + ".thd", f.data);
    }
}

}  // namespace ruzgen
