// Cases put together from other cases' records: every record whole, with its
// own checksum, as a case mailed from elsewhere or edited by a tool may be.
// From the two rich cases of the end-to-end scripts (case-rich.nxs writes
// rich.cas, case-newest-records.nxs extras.cas) the sweep forges
//   swaps     two records of one level name, of two objects of one case;
//   replaced  a record by the record of that level name in the other case;
//   levels    a record by a record of another level of the other case;
//   items     an ownership item (the ViewableObject record's "stored" and
//             "owned by the case" bytes) set to its other value, and a count
//             (an integer followed by that many items of one kind) set to
//             each value from 0 to one past it, the record's CRC written
//             again.
// Each load is refused, or partial naming every object that does not come
// back as its records say (stored again, each object's records are those of
// the forged case or of the case it was forged from), or complete with every
// object so; nothing crashes, and under the sanitizers nothing leaks.
//
// CI loads a seeded sample of each kind (PHASELIB_SWEEP_FORGED, 6 of each;
// PHASELIB_SWEEP_SEED picks another sample); PHASELIB_SWEEP_FORGED=0 loads
// every forgery (some thousands of loads: a Release build).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "HostTest.h"
#include "nexum/Messages.h"
#include "support/FileBytes.h"

namespace {

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// One item of a level record: where its payload starts, its tag and, for
// an integer, its value.
struct Item {
    size_t at = 0;
    unsigned char tag = 0;
    int64_t value = 0;
};

// One level record: the object's key (type, name, owner's type and name, and
// its place among objects of that same description), the level, and its
// bytes from the level's name to the end of its checksum.
struct Record {
    std::string key, level;
    size_t start = 0, payload = 0, end = 0, crcEnd = 0;
    std::vector<Item> items;
};

size_t Width(unsigned char tag) {
    switch (tag) {
        case 1: return 1;
        case 2: case 5: return 2;
        case 3: case 4: case 6: return 4;
        case 7: return 8;
        case 11: return 4;
        case 10: return 6;
        default: return 0;
    }
}

// The level records of a format-2 case, or none when it is not one.
std::vector<Record> Records(const std::string& b, std::map<uint32_t, std::string>* ids = nullptr) {
    std::vector<Record> out;
    size_t p = 0;
    bool ok = true;
    auto integer = [&]() -> int64_t {
        if (p >= b.size()) return ok = false, 0;
        const unsigned char tag = static_cast<unsigned char>(b[p++]);
        const size_t w = tag >= 1 && tag <= 5 ? Width(tag) : 0;
        if (w == 0 || p + w > b.size()) return ok = false, 0;
        uint32_t u = 0;
        std::memcpy(&u, &b[p], w);
        p += w;
        if (tag == 2) return static_cast<int16_t>(u);
        if (tag == 3) return static_cast<int32_t>(u);
        return u;
    };
    auto text = [&]() -> std::string {
        uint32_t n = 0;
        if (p + 5 > b.size()) return ok = false, std::string();
        std::memcpy(&n, &b[p + 1], 4);
        p += 5;
        if (p + n > b.size()) return ok = false, std::string();
        std::string s(b, p, n);
        p += n;
        return s;
    };
    (void)text();
    if (integer() != 2) return out;
    (void)integer();
    struct Entry {
        uint32_t id, owner;
        std::string type, name, key;
    };
    std::vector<Entry> table;
    const int64_t n = integer();
    std::map<std::string, int> seen;
    for (int64_t i = 0; i < n && ok; ++i) {
        Entry e;
        e.id = static_cast<uint32_t>(integer());
        e.type = text();
        e.owner = static_cast<uint32_t>(integer());
        e.name = text();
        std::string owner = "-";
        for (const Entry& o : table)
            if (o.id == e.owner) owner = o.type + " \"" + o.name + "\"";
        const std::string base = e.type + " \"" + e.name + "\" under " + owner;
        e.key = base + " #" + std::to_string(seen[base]++);
        if (ids) (*ids)[e.id] = e.key;
        table.push_back(e);
    }
    (void)integer();
    for (size_t k = 0; k < table.size() && ok; ++k) {
        (void)integer();
        const int64_t levels = integer();
        for (int64_t l = 0; l < levels && ok; ++l) {
            Record r;
            r.key = table[k].key;
            r.start = p;
            r.level = text();
            if (p + 7 > b.size()) return out;
            uint32_t length = 0;
            std::memcpy(&length, &b[p + 3], 4);
            r.payload = p + 7;
            r.end = r.payload + length;
            for (size_t q = r.payload; q < r.end;) {
                Item it;
                it.tag = static_cast<unsigned char>(b[q]);
                it.at = q + 1;
                size_t w = Width(it.tag);
                if (it.tag == 8 || it.tag == 9) {
                    uint32_t m = 0;
                    if (q + 5 > r.end) break;
                    std::memcpy(&m, &b[q + 1], 4);
                    w = 4 + m;
                } else if (w == 0) {
                    break;
                }
                if (it.tag >= 1 && it.tag <= 5) {
                    uint32_t u = 0;
                    std::memcpy(&u, &b[q + 1], Width(it.tag));
                    it.value = it.tag == 2 ? static_cast<int16_t>(u) : it.tag == 3 ? static_cast<int32_t>(u) : u;
                }
                r.items.push_back(it);
                q += 1 + w;
            }
            p = r.end;
            (void)integer();
            r.crcEnd = p;
            out.push_back(r);
        }
    }
    return out;
}

// The CRC-32 a level's checksum is (the zlib polynomial).
uint32_t Crc32(const std::string& s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : s) {
        c ^= ch;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

std::string Bytes(const std::string& b, const Record& r) {
    return b.substr(r.start, r.crcEnd - r.start);
}

// Each object's records, by its key, a reference given as the key of the
// object it names (ids follow the order objects are stored in).
std::map<std::string, std::string> Objects(const std::string& b) {
    std::map<std::string, std::string> out;
    std::map<uint32_t, std::string> ids;
    for (const Record& r : Records(b, &ids)) {
        std::string& o = out[r.key];
        o += r.level + "{";
        size_t p = r.payload;
        for (const Item& it : r.items) {
            if (it.tag == 11) {
                uint32_t id = 0;
                std::memcpy(&id, &b[it.at], 4);
                o += b.substr(p, it.at - p) + "<" + (id == 0 ? "null" : ids.count(id) ? ids[id] : "?") + ">";
                p = it.at + 4;
            }
        }
        o += b.substr(p, r.end - p) + "}";
    }
    return out;
}

// The name an object's key gives it: its own quoted name, or where that is
// empty (a manager's) the quoted name that follows.
std::string ObjectName(const std::string& key) {
    const size_t q = key.find('"'), q2 = key.find('"', q + 1);
    std::string name = key.substr(q + 1, q2 - q - 1);
    if (name.empty()) {
        const size_t o = key.find('"', q2 + 1), o2 = key.find('"', o + 1);
        if (o != std::string::npos) name = key.substr(o + 1, o2 - o - 1);
    }
    return name;
}

// A copy of b with the record r's item set to v (in the item's own width)
// and the record's checksum written again.
std::string SetItem(const std::string& b, const Record& r, const Item& it, int64_t v) {
    std::string out = b;
    const uint32_t u = static_cast<uint32_t>(v);
    std::memcpy(&out[it.at], &u, Width(it.tag));
    const uint32_t crc = Crc32(out.substr(r.start, r.end - r.start));
    std::memcpy(&out[r.end + 1], &crc, 4);
    return out;
}

struct Forgery {
    std::string what, bytes, from;
};

// What the loads made of the forgeries: refused, partial, complete and
// storing again as their records say, and faults (a check failed).
struct Tally {
    int loads = 0, refused = 0, partial = 0, complete = 0, faults = 0;
};

// Counts the failed checks of the running test, so each forgery that
// fails one is counted once.
class FailureCount : public ::testing::EmptyTestEventListener {
public:
    void OnTestPartResult(const ::testing::TestPartResult& r) override { m_failed += r.failed() ? 1 : 0; }
    int Failed() const { return m_failed; }

private:
    int m_failed = 0;
};

class CaseForgingSweepTest : public HostTest {
protected:
    std::string Write(const char* script, const char* file) {
        host.CloseDocument();
        EXPECT_TRUE(Run("case new\n"));
        EXPECT_TRUE(host.RunScript(std::string(PHASELIB_TEST_DATA) + "/../../e2e/" + script)) << host.Output();
        return testsupport::ReadBytes(file);
    }

    // Loads a forged case and judges what the load made of it.
    void Judge(const Forgery& f) {
        SCOPED_TRACE(f.what);
        const int failuresBefore = m_failures.Failed();
        JudgeLoad(f);
        ++m_tally.loads;
        if (m_failures.Failed() != failuresBefore) {
            ++m_tally.faults;
            // PHASELIB_SWEEP_KEEP=DIR keeps each faulty forgery there.
            if (const char* keep = std::getenv("PHASELIB_SWEEP_KEEP"); keep && *keep) {
                const std::string stem = std::string(keep) + "/forged-" + std::to_string(m_tally.loads);
                testsupport::WriteBytes(stem + ".cas", f.bytes);
                testsupport::WriteBytes(stem + ".txt", f.what + "\n");
            }
        }
    }

    void JudgeLoad(const Forgery& f) {
        testsupport::WriteBytes("forged.cas", f.bytes);
        host.CloseDocument();
        ASSERT_TRUE(Run("case new\n"));
        const size_t mark = host.Output().size();
        const bool loaded = Run("case load forged.cas\n");
        const std::string said = host.Output().substr(mark);
        if (said.find("failed; the open case is kept") != std::string::npos) {
            ++m_tally.refused;
            return;
        }
        ASSERT_TRUE(loaded) << said;
        ASSERT_TRUE(Run("case save again.cas\n")) << host.Output().substr(mark);
        const std::map<std::string, std::string> again = Objects(testsupport::ReadBytes("again.cas"));
        const std::map<std::string, std::string> forged = Objects(f.bytes), from = Objects(f.from);
        // What the load said: the objects it names as partial, and those its
        // messages name.
        const std::string named = said.find(": partial: ") == std::string::npos ? "" : said;
        ++(named.empty() ? m_tally.complete : m_tally.partial);
        for (const auto& [key, records] : again) {
            auto a = forged.find(key), b = from.find(key);
            if ((a != forged.end() && a->second == records) || (b != from.end() && b->second == records)) continue;
            // The object, or the owner that names an object without a name.
            const std::string name = ObjectName(key);
            EXPECT_TRUE(!named.empty() && named.find(name) != std::string::npos)
                << key << " came back other than its records say, unnamed:\n" << said;
        }
        // An object of the forged case that is not stored again is lost:
        // the load names it too.
        for (const auto& [key, records] : forged) {
            if (again.count(key)) continue;
            const std::string name = ObjectName(key);
            EXPECT_TRUE(!named.empty() && named.find(name) != std::string::npos)
                << key << " was lost, unnamed:\n" << said;
        }
        const int leaks = plat::HostLog().Count(plat::LogKind::Error, "Leak");
        host.CloseDocument();
        EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "Leak"), leaks) << "objects left undeleted";
        ASSERT_TRUE(Run("case new\n"));
    }

    void SetUp() override {
        HostTest::SetUp();
        ::testing::UnitTest::GetInstance()->listeners().Append(&m_failures);
    }
    void TearDown() override {
        ::testing::UnitTest::GetInstance()->listeners().Release(&m_failures);
        HostTest::TearDown();
    }

    Tally m_tally;
    FailureCount m_failures;
};

TEST_F(CaseForgingSweepTest, ForgedCasesAreRefusedNamedOrWhole) {
    const std::string rich = Write("case-rich.nxs", "rich.cas");
    const std::string extras = Write("case-newest-records.nxs", "extras.cas");
    const std::vector<Record> richRecords = Records(rich), extrasRecords = Records(extras);
    ASSERT_GT(richRecords.size(), 40u);
    ASSERT_GT(extrasRecords.size(), 15u);

    // The cases as written load whole and store again as they were.
    for (const std::string* c : {&rich, &extras}) Judge({"the case as written", *c, *c});
    if (HasFailure()) return;

    std::vector<std::vector<Forgery>> kinds(4);
    const std::string* cases[2] = {&rich, &extras};
    const std::vector<Record>* records[2] = {&richRecords, &extrasRecords};
    for (int c = 0; c < 2; ++c) {
        const std::string& b = *cases[c];
        const std::string& other = *cases[1 - c];
        const std::vector<Record>& rs = *records[c];
        const std::vector<Record>& os = *records[1 - c];
        const std::string name = c == 0 ? "rich.cas" : "extras.cas";
        for (size_t i = 0; i < rs.size(); ++i) {
            const Record& r = rs[i];
            for (size_t j = i + 1; j < rs.size(); ++j) {
                const Record& s = rs[j];
                if (s.level != r.level || s.key == r.key) continue;
                const std::string swapped = b.substr(0, r.start) + Bytes(b, s) + b.substr(r.crcEnd, s.start - r.crcEnd) +
                                            Bytes(b, r) + b.substr(s.crcEnd);
                kinds[0].push_back({name + ": " + r.key + " and " + s.key + ", " + r.level + " swapped", swapped, b});
            }
            bool otherLevel = false;
            for (const Record& s : os) {
                const std::string forged = b.substr(0, r.start) + Bytes(other, s) + b.substr(r.crcEnd);
                const std::string what = name + ": " + r.key + ", " + r.level + " replaced by " + s.key + "'s " + s.level;
                if (s.level == r.level)
                    kinds[1].push_back({what, forged, b});
                else if (!otherLevel)
                    kinds[2].push_back({what, forged, b}), otherLevel = true;
            }
            // Ownership items, and counts of what follows them.
            for (size_t k = 0; k < r.items.size(); ++k) {
                const Item& it = r.items[k];
                if (it.tag < 1 || it.tag > 5) continue;
                std::vector<int64_t> values;
                if (r.level == "ViewableObject" && (k == 2 || k == 3)) {
                    values.push_back(it.value == 0 ? 1 : 0);
                } else if (it.value >= 1 && k + static_cast<size_t>(it.value) < r.items.size()) {
                    bool run = true;
                    for (int64_t m = 1; m <= it.value && run; ++m) run = r.items[k + m].tag == r.items[k + 1].tag;
                    if (!run) continue;
                    for (int64_t v = 0; v <= it.value + 1; ++v)
                        if (v != it.value) values.push_back(v);
                }
                for (int64_t v : values)
                    kinds[3].push_back({name + ": " + r.key + ", " + r.level + " item " + std::to_string(k) + " " +
                                            std::to_string(it.value) + " -> " + std::to_string(v),
                                        SetItem(b, r, it, v), b});
            }
        }
    }
    for (const auto& kind : kinds) ASSERT_FALSE(kind.empty());

    const int sample = EnvInt("PHASELIB_SWEEP_FORGED", 6);
    // PHASELIB_SWEEP_SHARD=K/N loads every N-th forgery from the K-th (0..N-1),
    // so that the whole sweep runs in N processes.
    int shard = 0, shards = 1;
    if (const char* v = std::getenv("PHASELIB_SWEEP_SHARD"); v && std::sscanf(v, "%d/%d", &shard, &shards) == 2) {
        ASSERT_TRUE(shards >= 1 && shard >= 0 && shard < shards) << v;
    }
    std::mt19937_64 draws(static_cast<unsigned long long>(EnvInt("PHASELIB_SWEEP_SEED", 20261215)));
    const char* names[] = {"swaps", "replaced", "levels", "items"};
    size_t at = 0;
    for (size_t k = 0; k < kinds.size(); ++k) {
        std::vector<Forgery>& kind = kinds[k];
        const size_t made = kind.size();
        if (sample > 0 && kind.size() > static_cast<size_t>(sample)) {
            std::shuffle(kind.begin(), kind.end(), draws);
            kind.resize(static_cast<size_t>(sample));
        }
        const Tally before = m_tally;
        for (const Forgery& f : kind)
            if (at++ % static_cast<size_t>(shards) == static_cast<size_t>(shard)) Judge(f);
        std::printf("%-8s %zu forged, %d loaded: %d refused, %d partial, %d complete, %d faults\n", names[k], made,
                    m_tally.loads - before.loads, m_tally.refused - before.refused, m_tally.partial - before.partial,
                    m_tally.complete - before.complete, m_tally.faults - before.faults);
    }
}

}  // namespace
