// A small case of two fluid packages, each with a solved stream, damaged one
// level record at a time (one byte changed in the middle of the record, its
// checksum left as it was, as a damaged disk leaves it). Whatever the record
// was, each stream and package of the case either shows after the load what
// it showed when it was stored, or is named in what the load says: nothing a
// user entered goes without a word.
//
// The records of the case's managers (the engineering manager that holds the
// diagrams' engines, the fluid-package and stream managers, the stream list,
// the feature manager, the component database manager) and the level names
// of the managers and the packages are damaged byte by byte: a few seeded
// bytes of each level and the middle of its name and of its record in CI,
// every byte with PHASELIB_SWEEP_CASES=0 (PHASELIB_SWEEP_SEED picks others).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "HostTest.h"
#include "components/ComponentList.h"
#include "fluidpackage/FluidPackage.h"
#include "host/Module.h"
#include "nexum/Document.h"
#include "nexum/ObjectManager.h"
#include "nexum/Variables.h"
#include "streams/QuarnStream.h"
#include "support/FileBytes.h"

extern const ObjectTypeInfo* const QuarnStreamObject;

namespace {

// The level records of a format-2 case file: where each one's payload
// starts and ends, with the type and name of its object.
struct LevelRecord {
    std::string type, object, level;
    size_t start = 0;  // the level's name item (tag, length, bytes)
    size_t payload = 0, end = 0;
};

class CaseBytes {
public:
    explicit CaseBytes(const std::string& b) : m_b(b) {}

    std::vector<LevelRecord> Levels() {
        std::vector<LevelRecord> out;
        m_p = 0;
        (void)Text();  // magic
        if (Integer() != 2) return out;
        (void)Integer();  // build
        struct Entry {
            uint32_t id;
            std::string type, name;
        };
        std::vector<Entry> table;
        const uint32_t n = static_cast<uint32_t>(Integer());
        for (uint32_t i = 0; i < n && Ok(); ++i) {
            Entry e;
            e.id = static_cast<uint32_t>(Integer());
            e.type = Text();
            (void)Integer();
            e.name = Text();
            table.push_back(e);
        }
        (void)Integer();  // table checksum
        for (size_t k = 0; k < table.size() && Ok(); ++k) {
            const uint32_t id = static_cast<uint32_t>(Integer());
            const Entry* owner = nullptr;
            for (const Entry& e : table)
                if (e.id == id) owner = &e;
            const int64_t levels = Integer();
            for (int64_t l = 0; l < levels && Ok(); ++l) {
                LevelRecord r;
                r.start = m_p;
                r.level = Text();
                m_p += 1;  // chunk tag
                uint32_t length = 0;
                if (m_p + 6 > m_b.size()) return out;
                std::memcpy(&length, &m_b[m_p + 2], 4);
                m_p += 6;
                r.payload = m_p;
                m_p += length;
                r.end = m_p;
                r.type = owner ? owner->type : "";
                r.object = owner ? owner->name : "";
                out.push_back(r);
                (void)Integer();  // level checksum
            }
        }
        return out;
    }

private:
    bool Ok() const { return m_p < m_b.size(); }
    // An integer item of any width (tags 1 u8, 2 i16, 3 i32, 4 u32, 5 u16).
    int64_t Integer() {
        if (m_p >= m_b.size()) return 0;
        const unsigned char tag = static_cast<unsigned char>(m_b[m_p++]);
        const size_t width = tag == 1 ? 1 : (tag == 2 || tag == 5) ? 2 : (tag == 3 || tag == 4) ? 4 : 0;
        if (width == 0 || m_p + width > m_b.size()) return 0;
        uint32_t u = 0;
        std::memcpy(&u, &m_b[m_p], width);
        m_p += width;
        if (tag == 2) return static_cast<int16_t>(u);
        if (tag == 3) return static_cast<int32_t>(u);
        return u;
    }
    std::string Text() {
        m_p += 1;  // tag
        uint32_t n = 0;
        if (m_p + 4 > m_b.size()) return {};
        std::memcpy(&n, &m_b[m_p], 4);
        m_p += 4;
        if (m_p + n > m_b.size()) return {};
        std::string s(m_b, m_p, n);
        m_p += n;
        return s;
    }
    const std::string& m_b;
    size_t m_p = 0;
};

// What a stream shows of what the user gave it and of its state.
struct StreamShows {
    double flow = 0.0, x0 = 0.0, T = 0.0, P = 0.0;
    std::string state;
    bool operator==(const StreamShows& o) const {
        return flow == o.flow && x0 == o.x0 && T == o.T && P == o.P && state == o.state;
    }
};

// The case both tests damage: two packages (Peng-Robinson with two
// hydrocarbons, Ideal Gas/NRTL with ethanol and water) and a solved stream on
// each.
constexpr const char* kTwoPackagesTwoStreams = R"(
build FluidPackageManager fpm
send fpm "add"
obj fa = fpm QnFluidPackage.200.0
send fa "AddId 3"
send fa "AddId 5"
obj sa = fa COMFPackSetup.100
settext sa Name.204 "Peng-Robinson"
settext sa Name.205 "Peng-Robinson"
send fpm "add"
obj fb = fpm QnFluidPackage.200.1
send fb "AddId 451"
send fb "AddId 19"
obj sb = fb COMFPackSetup.100
settext sb Name.204 "Ideal Gas"
settext sb Name.205 "NRTL"
build StreamManager sm
attachnew sm QuarnStream.200 "OnFirst" s1
attach s1 QnFluidPackage.200 fa
set s1 :ExtraData.301.0 0.4
set s1 :ExtraData.301.1 0.6
send s1 "AcceptComp"
set s1 :Temperature.300.0 26.85
set s1 :Pressure.300.0 500
set s1 :MolarFlow.300.0 10
attachnew sm QuarnStream.200 "OnSecond" s2
attach s2 QnFluidPackage.200 fb
set s2 :ExtraData.301.0 0.3
set s2 :ExtraData.301.1 0.7
send s2 "AcceptComp"
set s2 :Temperature.300.0 60
set s2 :Pressure.300.0 101.325
set s2 :MolarFlow.300.0 7
)";

class CaseDamageSweepTest : public HostTest {
protected:
    // A stream called solved has the feed and flow it was solved for.
    static void ExpectSolvedOnlyWithItsFeed(const std::string& name, const StreamShows& shows) {
        if (shows.state != "The stream is solved") return;
        EXPECT_TRUE(shows.flow > 0.0 && std::isfinite(shows.flow) && shows.x0 >= 0.0 && shows.x0 <= 1.0)
            << "stream " << name << " is solved without its feed (flow " << shows.flow << ", x0 " << shows.x0
            << ")";
    }
    Viewable* Find(const ObjectTypeInfo* type, const std::string& name) {
        for (Viewable* v : Doc()->GetObjectManager()->Objects())
            if (v->IsA(type) && v->GetName().str() == name && !v->ToBeDeleted()) return v;
        return nullptr;
    }
    StreamShows Shows(Viewable* s) {
        StreamShows r;
        r.flow = s->Value(VarDescription(::Text(":MolarFlow.300.0")));
        r.x0 = s->Value(VarDescription(::Text(":ExtraData.301.0")));
        r.T = s->Value(VarDescription(::Text(":Temperature.300.0")));
        r.P = s->Value(VarDescription(::Text(":Pressure.300.0")));
        r.state = s->TextValue(VarDescription(::Text("ErrorText.300"))).str();
        return r;
    }
    std::string PackageShows(Viewable* p) {
        auto* fp = dynamic_cast<FluidPackage*>(p);
        const char* model = fp ? fp->GetModelName() : nullptr;
        return std::to_string(fp && fp->CompList() ? fp->CompList()->NC() : 0) + " " + (model ? model : "");
    }
};

TEST_F(CaseDamageSweepTest, EachObjectShowsWhatItStoredOrIsNamed) {
    ASSERT_TRUE(Run(std::string(kTwoPackagesTwoStreams) + R"(expect text s1 ErrorText.300 "The stream is solved"
expect text s2 ErrorText.300 "The stream is solved"
case save sweep.cas
)")) << host.Output();
    const std::vector<std::string> streams = {"OnFirst", "OnSecond"}, packages = {"Fluid1", "Fluid2"};
    std::vector<StreamShows> stored;
    for (const std::string& name : streams) stored.push_back(Shows(Find(QuarnStreamObject, name)));
    std::vector<std::string> storedPackages;
    for (const std::string& name : packages)
        storedPackages.push_back(PackageShows(Find(QnFluidPackageObject, name)));

    const std::string bytes = testsupport::ReadBytes("sweep.cas");
    ASSERT_FALSE(bytes.empty());
    CaseBytes reader(bytes);
    const std::vector<LevelRecord> levels = reader.Levels();
    ASSERT_GT(levels.size(), 10u);

    for (const LevelRecord& r : levels) {
        if (r.end <= r.payload) continue;
        SCOPED_TRACE(r.type + " \"" + r.object + "\", level " + r.level);
        std::string damaged = bytes;
        damaged[(r.payload + r.end) / 2] ^= static_cast<char>(0xF6);
        testsupport::WriteBytes("damaged.cas", damaged);
        host.CloseDocument();
        ASSERT_TRUE(Run("case new\n"));
        const size_t mark = host.Output().size();
        (void)Run("case load damaged.cas\n");
        const std::string said = host.Output().substr(mark);
        for (size_t k = 0; k < streams.size(); ++k) {
            Viewable* s = Find(QuarnStreamObject, streams[k]);
            const bool same = s && Shows(s) == stored[k];
            EXPECT_TRUE(same || said.find(streams[k]) != std::string::npos)
                << "stream " << streams[k] << " changed without a word:\n"
                << said;
            if (s) ExpectSolvedOnlyWithItsFeed(streams[k], Shows(s));
        }
        for (size_t k = 0; k < packages.size(); ++k) {
            Viewable* p = Find(QnFluidPackageObject, packages[k]);
            const bool same = p && PackageShows(p) == storedPackages[k];
            EXPECT_TRUE(same || said.find(packages[k]) != std::string::npos)
                << "package " << packages[k] << " changed without a word:\n"
                << said;
        }
    }
    host.CloseDocument();
    ASSERT_TRUE(Run("case new\n"));
}

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// What a phase-equilibrium view shows: its package, first component and status.
std::string ViewShows(Viewable* v) {
    return std::to_string(v->Value(VarDescription(::Text(":Choice.277")))) + " " +
           v->TextValue(VarDescription(::Text("CompName.200"))).str() + " " +
           v->TextValue(VarDescription(::Text("TernaryStatus.300"))).str();
}

TEST_F(CaseDamageSweepTest, EachByteOfAManagerRecordOrLevelNameNamesWhatItEmpties) {
    ASSERT_TRUE(Run(std::string(kTwoPackagesTwoStreams) + R"(feature PhaseEquilibrium pe "Diagram"
set pe :Choice.277 0
set pe :Switch.201.0 1
set pe :Switch.201.1 1
set pe :Choice.250 1
set pe :Pressure.290.0 1000
expect text s1 ErrorText.300 "The stream is solved"
expect text s2 ErrorText.300 "The stream is solved"
expect text pe TernaryStatus.300 "Calculated OK"
case save managers.cas
)")) << host.Output();
    const std::vector<std::string> streams = {"OnFirst", "OnSecond"}, packages = {"Fluid1", "Fluid2"};
    std::vector<StreamShows> stored;
    for (const std::string& name : streams) stored.push_back(Shows(Find(QuarnStreamObject, name)));
    std::vector<std::string> storedPackages;
    for (const std::string& name : packages)
        storedPackages.push_back(PackageShows(Find(QnFluidPackageObject, name)));
    const std::string storedView = ViewShows(Find(FFPropViewObject, "Diagram"));

    const std::string bytes = testsupport::ReadBytes("managers.cas");
    ASSERT_FALSE(bytes.empty());
    CaseBytes reader(bytes);
    const std::set<std::string> managers = {"EngineeringManagerObject", "QnFluidPackageManagerObject",
                                            "StreamManagerObject",      "QuarnStreamListObject",
                                            "ExpMgrViewObject",         "ComponentDBManagerObject"};
    // The bytes to damage: of a manager's level, its name and its record; of
    // a package's levels, their names.
    struct Target {
        LevelRecord level;
        size_t from, to;
    };
    std::vector<Target> targets;
    std::set<std::string> seen;
    for (const LevelRecord& r : reader.Levels()) {
        if (managers.count(r.type)) {
            targets.push_back({r, r.start, r.end});
            seen.insert(r.type);
        } else if (r.type == "QnFluidPackageObject") {
            targets.push_back({r, r.start, r.payload});
        }
    }
    for (const char* m : {"EngineeringManagerObject", "QnFluidPackageManagerObject", "StreamManagerObject",
                                 "QuarnStreamListObject"})
        EXPECT_TRUE(seen.count(m)) << m << " is not in the case";

    const int cases = EnvInt("PHASELIB_SWEEP_CASES", 3);
    std::mt19937_64 draws(static_cast<unsigned long long>(EnvInt("PHASELIB_SWEEP_SEED", 20261214)));
    int loads = 0;
    for (const Target& t : targets) {
        std::vector<size_t> at;
        if (cases <= 0) {
            for (size_t k = t.from; k < t.to; ++k) at.push_back(k);
        } else {
            // The middle of the name and of the record, and seeded bytes of the level.
            at.push_back(t.level.start + 5 + t.level.level.size() / 2);
            if (t.to == t.level.end && t.level.end > t.level.payload) at.push_back((t.level.payload + t.level.end) / 2);
            for (int k = 0; k < cases; ++k) at.push_back(t.from + static_cast<size_t>(draws() % (t.to - t.from)));
        }
        for (size_t offset : at) {
            SCOPED_TRACE(t.level.type + " \"" + t.level.object + "\", level " + t.level.level + ", byte " +
                         std::to_string(offset));
            std::string damaged = bytes;
            damaged[offset] ^= static_cast<char>(1 + draws() % 255);
            testsupport::WriteBytes("damaged.cas", damaged);
            host.CloseDocument();
            ASSERT_TRUE(Run("case new\n"));
            const size_t mark = host.Output().size();
            const bool loaded = Run("case load damaged.cas\n");
            const std::string said = host.Output().substr(mark);
            ++loads;
            // A file refused whole says so, and the open case is kept.
            if (said.find("failed; the open case is kept") != std::string::npos) continue;
            ASSERT_TRUE(loaded) << said;
            for (size_t k = 0; k < streams.size(); ++k) {
                Viewable* s = Find(QuarnStreamObject, streams[k]);
                const bool same = s && Shows(s) == stored[k];
                EXPECT_TRUE(same || said.find(streams[k]) != std::string::npos)
                    << "stream " << streams[k] << " changed without a word:\n"
                    << said;
                if (s) ExpectSolvedOnlyWithItsFeed(streams[k], Shows(s));
            }
            for (size_t k = 0; k < packages.size(); ++k) {
                Viewable* p = Find(QnFluidPackageObject, packages[k]);
                const bool same = p && PackageShows(p) == storedPackages[k];
                EXPECT_TRUE(same || said.find(packages[k]) != std::string::npos)
                    << "package " << packages[k] << " changed without a word:\n"
                    << said;
            }
            Viewable* view = Find(FFPropViewObject, "Diagram");
            EXPECT_TRUE((view && ViewShows(view) == storedView) || said.find("Diagram") != std::string::npos)
                << "view Diagram changed without a word (" << (view ? ViewShows(view) : "gone") << "):\n"
                << said;
            // Whatever the load made of the copy goes with the case.
            const int leaks = plat::HostLog().Count(plat::LogKind::Error, "Leak");
            host.CloseDocument();
            EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "Leak"), leaks) << "objects leaked by the case";
        }
    }
    EXPECT_GT(loads, 20);
    host.CloseDocument();
    ASSERT_TRUE(Run("case new\n"));
}

}  // namespace
