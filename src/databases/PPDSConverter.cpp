/*
 * Turns the fixed-column PPDS text bank into two binary files, an index and a data file, then
 * links its entries to component numbers through their CAS numbers. Run drives the passes in
 * order, and each pass hands its result on through files in the converter's directory or through
 * tables held in the object. The index table has to be loaded before the cross-reference and group
 * passes, because its order and size govern both. LoadRecord later joins an index entry with its
 * data record, reading the data file into memory once.
 */
#include "databases/PPDSConverter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "databases/ComponentIndex.h"
#include "nexum/Messages.h"
#include "oswin/Paths.h"

namespace plat {

// Leaves out untouched when the file cannot be opened. Binary mode passes carriage returns through
// unchanged; LineReader drops them.
bool ReadWholeFile(const std::string& path, std::string& out) {
    std::FILE* f = OpenExisting(path, "rb");
    if (!f) return false;
    out.clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    // An empty result from ResolveForCreate falls back to the path as given.
    const std::string target = ResolveForCreate(path);
    std::FILE* f = std::fopen(target.empty() ? path.c_str() : target.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write. Its
    // result counts too, since buffered bytes may reach the disk only at the close.
    return std::fclose(f) == 0 && ok;
}

namespace {

constexpr double kEmpty = -32767.0;
// Fits in 16 bits, so it survives the I16 fields of the files, and it differs from kEndMark, so an
// empty number is not mistaken for the end of the cross-reference.
constexpr int32_t kEmptyInt = -32767;
// Stored as the first four bytes of both ppds.idx and ppds.dat, which puts the first data record
// at offset 4.
constexpr int32_t kVersion = 1;
constexpr int kHeaderLines = 6;
constexpr int kLineWidth = 81;
// Must agree with what BuildBinaryBank writes ahead of the entries: the version, then the header
// lines at full width.
constexpr int32_t kIndexHeaderBytes = 4 + kHeaderLines * kLineWidth;  // 490
// The sum of the fields in WriteIndexEntry: 72 + 16 + 20 + 2 + 2 + 4. A change there has to be
// made here and in LoadIndexTable as well.
constexpr int32_t kIndexEntryBytes = 116;
// A data record is 1914 bytes.
constexpr int16_t kEndMark = -32747;

// ---------------------------------------------------------------------------
// Whole files

bool FileExists(const std::string& path) {
    return !ResolveExisting(path).empty();
}

// Little-endian writer of exact widths.
class Bytes {
public:
    // Keeps only the low 16 bits: -32767 is stored as the bytes 01 80, and a value outside the
    // 16-bit range comes back changed.
    void I16(int32_t v) { Raw(static_cast<uint32_t>(v), 2); }
    void I32(int32_t v) { Raw(static_cast<uint32_t>(v), 4); }
    void U32(uint32_t v) { Raw(v, 4); }
    void U8(uint8_t v) { m_s.push_back(static_cast<char>(v)); }
    void F64(double v) {
        uint64_t u;
        // The bit pattern is copied into an integer and sent out by shifts, so the byte order in
        // the file does not depend on the machine.
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) m_s.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
    }
    void F32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        Raw(u, 4);
    }
    // The text blank-padded (or cut) to n bytes.
    void Fixed(const std::string& s, size_t n, char pad = ' ') {
        for (size_t i = 0; i < n; ++i) m_s.push_back(i < s.size() ? s[i] : pad);
    }
    void Chars(const char* p, size_t n) { m_s.append(p, n); }
    const std::string& str() const { return m_s; }
    size_t size() const { return m_s.size(); }

private:
    void Raw(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) m_s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    std::string m_s;
};

// Little-endian reader over a byte string; every read is bounded by it.
class Reader {
public:
    // Keeps a reference, so the string must outlive the reader. pos is not checked here and must
    // not exceed the size: the reads compute size minus position unsigned, which would wrap
    // around. Seek keeps the same rule by refusing larger positions.
    explicit Reader(const std::string& s, size_t pos = 0) : m_s(s), m_pos(pos) {}
    bool Seek(size_t pos) {
        if (pos > m_s.size()) return false;
        m_pos = pos;
        return true;
    }
    bool I16(int32_t& v) {
        uint32_t u;
        if (!Raw(u, 2)) return false;
        // The cast through int16_t restores the sign: the bytes 01 80 give 0x8001, which is -32767
        // and not 32769.
        v = static_cast<int16_t>(u & 0xffff);
        return true;
    }
    bool I32(int32_t& v) {
        uint32_t u;
        if (!Raw(u, 4)) return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool F64(double& v) {
        if (m_s.size() - m_pos < 8) return false;
        uint64_t u = 0;
        for (int i = 0; i < 8; ++i)
            u |= static_cast<uint64_t>(static_cast<uint8_t>(m_s[m_pos + i])) << (8 * i);
        m_pos += 8;
        std::memcpy(&v, &u, 8);
        return true;
    }
    bool Fixed(std::string& out, size_t n) {
        if (m_s.size() - m_pos < n) return false;
        out.assign(m_s, m_pos, n);
        m_pos += n;
        return true;
    }

private:
    bool Raw(uint32_t& v, int n) {
        // A read that does not fit fails before anything moves, leaving both the position and the
        // caller's value as they were.
        if (m_s.size() - m_pos < static_cast<size_t>(n)) return false;
        v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(m_s[m_pos + i])) << (8 * i);
        m_pos += static_cast<size_t>(n);
        return true;
    }
    const std::string& m_s;
    size_t m_pos;
};

// Undoes the padding of Bytes::Fixed; zero bytes at the end are removed as well as blanks.
std::string TrimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// ---------------------------------------------------------------------------
// The converter's text lines: 81 columns, blank-filled, so any column up to
// 81 can be read; a longer line goes on as the next line, an empty line is
// passed over.

class LineReader {
public:
    // Holds a reference to the text, which must stay alive and unchanged while lines are read.
    explicit LineReader(const std::string& text) : m_text(text) {}
    bool Next() {
        for (;;) {
            if (m_pos >= m_text.size()) return false;
            // Blanking the whole line first means that columns past a short line's end read as
            // blanks and not as remains of the previous line.
            std::memset(m_line, ' ', kLineWidth);
            m_line[kLineWidth] = '\0';
            int n = 0;
            bool ended = false;
            while (m_pos < m_text.size() && n < kLineWidth) {
                const char c = m_text[m_pos++];
                // A zero byte ends a line just as a newline does.
                if (c == '\n' || c == '\0') {
                    ended = true;
                    break;
                }
                // Carriage returns take up no column, so files with either kind of line end give
                // the same columns.
                if (c == '\r') continue;
                m_line[n++] = c;
            }
            // A line of exactly 81 characters still has its line end to pass.
            if (!ended && n == kLineWidth && m_pos < m_text.size() &&
                (m_text[m_pos] == '\n' ||
                 (m_text[m_pos] == '\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n'))) {
                m_pos += m_text[m_pos] == '\r' ? 2 : 1;
            }
            // With no characters gathered the loop goes on, so callers that count lines count only
            // lines with content. A line of 100 characters counts as two, of 81 and 19.
            if (n > 0) return true;
        }
    }
    // Columns a to b (from 1) of the current line.
    std::string Field(int a, int b) const {
        // Columns outside the line are clipped, so the result can be shorter than asked for;
        // within 1 to 81 its length is exactly b - a + 1, blanks included.
        if (a < 1) a = 1;
        if (b > kLineWidth) b = kLineWidth;
        if (b < a) return std::string();
        return std::string(m_line + a - 1, static_cast<size_t>(b - a + 1));
    }
    // atof stops at the first character that is not part of a number, and a blank field gives 0,
    // not the empty value.
    double Number(int a, int b) const { return std::atof(Field(a, b).c_str()); }
    int32_t Integer(int a, int b) const {
        const double v = Number(a, b);
        // Written as a negated range test so that a NaN also ends up as kEmptyInt; the cast below
        // is undefined for such values. Fractions are cut off toward zero, so 12.7 gives 12.
        if (!(v > -2147483648.0 && v < 2147483647.0)) return kEmptyInt;
        return static_cast<int32_t>(v);
    }
    char Column(int a) const { return a >= 1 && a <= kLineWidth ? m_line[a - 1] : ' '; }
    std::string Line() const { return std::string(m_line, kLineWidth); }

private:
    const std::string& m_text;
    size_t m_pos = 0;
    char m_line[kLineWidth + 1] = {};
};

double NoValue(double v) {
    // A threshold is used instead of an equality test, so -1.0E20 is caught however it was rounded
    // when read. Such values become the library's empty value -32767.
    return v <= -0.99e20 ? kEmpty : v;
}
int32_t NoCode(int32_t v) {
    // The bank's own mark for a missing code fills the eight columns 36 to 43 exactly, the range
    // from which the scalar and block codes are read.
    return v == -1000000 ? kEmptyInt : v;
}

bool IsMarkerLine(const LineReader& r) {
    // Only column 2 is tested, so any line with a '#' there ends the record being read.
    return r.Column(2) == '#';
}

// Compared with columns 3 to 6 only, hence four characters each. The position in this list is the
// index into rec.scalars and so the order in the data file; reordering it changes the meaning of
// existing files. The list must fill the whole array, as a missing entry would be a null pointer
// in the comparison.
const char* const kScalarKeys[PPDSBankRecord::kScalarCount] = {
    "Mol-", "T-cr", "P-cr", "V-cr", "Rho-", "T-tr", "P-tr", "T-me", "T-bo", "Hf-l", "Hf-v", "T-fl", "T-au",
    "L-fl", "U-fl", "Solp", "Omeg", "Hom-", "Dipo", "Rad-", "Hv-2", "Sv-2", "Para", "H0-i", "S0-i"};
const char* const kBlockKeys[PPDSBankRecord::kBlockCount] = {"Cp-l", "Rhol", "Lam-", "Eta-", "Cp0-", "Lam0",
                                                             "Eta0", "P-sa", "Del-", "Surt", "H-li", "S-li"};

// Reads the property lines of one record after its marker line. True when
// it stopped at the next marker line, which stays the current line.
bool ReadPropertyLines(LineReader& r, PPDSBankRecord& rec) {
    // The next line; false at the end of the file or at a marker line.
    bool atMarker = false;
    // Each line of a record is fetched through this, so a marker is noticed even in the middle of
    // an equation block. Returning atMarker then tells the caller whether a marker or the end of
    // the file stopped the reading; fields not reached keep their earlier values.
    auto next = [&]() {
        if (!r.Next()) return false;
        if (IsMarkerLine(r)) {
            atMarker = true;
            return false;
        }
        return true;
    };
    if (!next()) return atMarker;
    for (;;) {
        std::string key = r.Field(3, 6);
        // The name stands on the line after its keyword and its codes on the line after that. That
        // code line is then tested as a keyword line itself, so key is taken again from it. The
        // CAS number and the formula below follow the same pattern, which is why these tests run
        // in this order without an else.
        if (key == "Name") {
            if (!next()) return atMarker;
            rec.name = TrimRight(r.Field(2, 73));
            if (!next()) return atMarker;
            rec.nameCode = r.Field(27, 34);
            rec.nameCodeNumber = r.Integer(36, 44);
            key = r.Field(3, 6);
        }
        if (key == "Carn") {
            rec.cas = r.Field(11, 26);
            if (!next()) return atMarker;
            rec.casCode = r.Field(27, 34);
            rec.casCodeNumber = r.Integer(36, 44);
            key = r.Field(3, 6);
        }
        if (key == "Form") {
            rec.formula = r.Field(11, 30);
            if (!next()) return atMarker;
            rec.formulaCode = r.Field(27, 34);
            rec.formulaCodeNumber = r.Integer(36, 44);
            key = r.Field(3, 6);
        }
        // A filler line is stepped over, and the line after it is handled in the same turn of the
        // loop.
        if (key == "DUMM") {
            if (!next()) return atMarker;
            key = r.Field(3, 6);
        }
        if (key == "Nel-" || key == "Clas" || key == "Pola") {
            // The three integer items share one layout, so references pick the target fields and a
            // single set of reads serves them all. A keyword that appears twice keeps its last
            // value.
            int32_t& v = key == "Nel-" ? rec.nelId : (key == "Clas" ? rec.classValue : rec.polarity);
            std::string& code =
                key == "Nel-" ? rec.nelIdCode : (key == "Clas" ? rec.classCode : rec.polarityCode);
            int32_t& number = key == "Nel-" ? rec.nelIdCodeNumber
                                            : (key == "Clas" ? rec.classCodeNumber : rec.polarityCodeNumber);
            v = r.Integer(22, 25);
            code = r.Field(27, 34);
            number = r.Integer(36, 44);
        }
        for (int s = 0; s < PPDSBankRecord::kScalarCount; ++s) {
            if (key != kScalarKeys[s]) continue;
            PPDSBankRecord::ScalarItem& item = rec.scalars[s];
            item.value = NoValue(r.Number(11, 25));
            item.code = r.Field(27, 34);
            item.codeNumber = NoCode(r.Integer(36, 43));
        }
        for (int b = 0; b < PPDSBankRecord::kBlockCount; ++b) {
            if (key != kBlockKeys[b]) continue;
            PPDSBankRecord::EquationItem& e = rec.blocks[b];
            // No code text is read for a block; the field is set to blanks at its full stored
            // width.
            e.code.assign(8, ' ');
            e.codeNumber = NoCode(r.Integer(36, 43));
            if (!next()) return atMarker;
            e.form = NoCode(r.Integer(3, 16));
            if (!next()) return atMarker;
            e.Tmin = NoValue(r.Number(2, 16));
            if (!next()) return atMarker;
            e.Tmax = NoValue(r.Number(2, 16));
            // First and last column of each coefficient, four to a line: c[5] is the second value
            // of the second line, columns 18 to 32.
            static const int cols[10][2] = {{2, 16},  {18, 32}, {34, 48}, {50, 64}, {2, 16},
                                            {18, 32}, {34, 48}, {50, 64}, {2, 16},  {18, 32}};
            for (int i = 0; i < PPDSBankRecord::kCoefficients; ++i) {
                // Coefficients 0, 4 and 8 begin a new line, so the ten values take three lines of
                // 4, 4 and 2.
                if ((i == 0 || i == 4 || i == 8) && !next()) return atMarker;
                e.c[i] = NoValue(r.Number(cols[i][0], cols[i][1]));
            }
        }
        // Lines whose keyword matches nothing are passed over here without an error.
        if (!next()) return atMarker;
    }
}

// The position is the record's byte offset in ppds.dat: 4 for the first record, 1918 for the
// second, as each record takes 1914 bytes.
void WriteIndexEntry(Bytes& idx, const PPDSBankRecord& rec, int32_t position) {
    idx.Fixed(rec.name, 72);
    idx.Fixed(rec.cas, 16);
    idx.Fixed(rec.formula, 20);
    idx.I16(rec.nelId);
    idx.I16(rec.recordNumber);
    idx.I32(position);
}

// Name, CAS number, formula and nel-id are left out because the index holds them; LoadRecord puts
// them back. Field order and widths must match ReadBankRecord exactly, since nothing in the file
// describes them.
void WriteBankRecord(Bytes& dat, const PPDSBankRecord& rec) {
    dat.Fixed(rec.nameCode, 8);
    dat.Fixed(rec.casCode, 8);
    dat.Fixed(rec.formulaCode, 8);
    dat.Fixed(rec.headerCode1, 8);
    dat.Fixed(rec.headerCode2, 8);
    dat.I16(rec.recordNumber);
    dat.I32(rec.nameCodeNumber);
    dat.I32(rec.casCodeNumber);
    dat.I32(rec.formulaCodeNumber);
    dat.Fixed(rec.nelIdCode, 8);
    dat.I32(rec.nelIdCodeNumber);
    dat.I16(rec.classValue);
    dat.Fixed(rec.classCode, 8);
    dat.I32(rec.classCodeNumber);
    dat.I16(rec.polarity);
    dat.Fixed(rec.polarityCode, 8);
    dat.I32(rec.polarityCodeNumber);
    for (const PPDSBankRecord::ScalarItem& s : rec.scalars) {
        dat.F64(s.value);
        dat.Fixed(s.code, 8);
        dat.I32(s.codeNumber);
    }
    for (const PPDSBankRecord::EquationItem& e : rec.blocks) {
        dat.Fixed(e.code, 8);
        dat.I32(e.codeNumber);
        dat.I16(e.form);
        dat.F64(e.Tmin);
        dat.F64(e.Tmax);
        for (double c : e.c) dat.F64(c);
    }
}

bool ReadBankRecord(Reader& in, PPDSBankRecord& rec) {
    // The chain stops at the first read that fails, and ok then blocks the reads after it. The
    // record may be partly filled by that time, so it is usable only when the result is true.
    bool ok = in.Fixed(rec.nameCode, 8) && in.Fixed(rec.casCode, 8) && in.Fixed(rec.formulaCode, 8) &&
              in.Fixed(rec.headerCode1, 8) && in.Fixed(rec.headerCode2, 8) && in.I16(rec.recordNumber) &&
              in.I32(rec.nameCodeNumber) && in.I32(rec.casCodeNumber) && in.I32(rec.formulaCodeNumber) &&
              in.Fixed(rec.nelIdCode, 8) && in.I32(rec.nelIdCodeNumber) && in.I16(rec.classValue) &&
              in.Fixed(rec.classCode, 8) && in.I32(rec.classCodeNumber) && in.I16(rec.polarity) &&
              in.Fixed(rec.polarityCode, 8) && in.I32(rec.polarityCodeNumber);
    for (PPDSBankRecord::ScalarItem& s : rec.scalars)
        ok = ok && in.F64(s.value) && in.Fixed(s.code, 8) && in.I32(s.codeNumber);
    for (PPDSBankRecord::EquationItem& e : rec.blocks) {
        ok = ok && in.Fixed(e.code, 8) && in.I32(e.codeNumber) && in.I16(e.form) && in.F64(e.Tmin) &&
             in.F64(e.Tmax);
        for (double& c : e.c) ok = ok && in.F64(c);
    }
    return ok;
}

// The CAS key of a "casn.cmp" line made comparable with a PPDS CAS number:
// bracketed, with the blanks of its characters 2 to 7 as zeros.
std::string NormalisedCasKey(std::string key) {
    // Thirteen characters hold the two brackets around an eleven-character number. A field with
    // 64-17-5 set against the right of those eleven becomes [000064-17-5].
    key.resize(13, ' ');
    key[0] = '[';
    key[12] = ']';
    for (size_t i = 1; i <= 6; ++i)
        if (key[i] == ' ') key[i] = '0';
    return key;
}

}  // namespace

// ---------------------------------------------------------------------------
// Passes

PPDSConverter::PPDSConverter(std::string dir) : m_dir(std::move(dir)) {
    // An empty directory stays empty, so that Path gives names relative to the current directory
    // and not names under the root.
    if (!m_dir.empty() && m_dir.back() != '/') m_dir += '/';
}

std::string PPDSConverter::Path(const std::string& name) const {
    return m_dir + name;
}

int PPDSConverter::BuildBinaryBank() {
    std::string text;
    if (!ReadWholeFile(Path("fpcbank.dat"), text)) return -3;
    // An existing index counts as a finished build and is not compared with the text, so a changed
    // text bank is converted again only after ppds.idx is gone. The text file has to be readable
    // even in that case.
    if (FileExists(Path("ppds.idx"))) return 0;

    // Both files are made in memory and written only when the header was
    // there, so that a failed pass leaves no index that would stop the next
    // run from building the bank.
    Bytes idx, dat;
    idx.I32(kVersion);
    dat.I32(kVersion);
    LineReader r(text);
    for (int i = 0; i < kHeaderLines; ++i) {
        if (!r.Next()) return -3;
        idx.Fixed(r.Line(), kLineWidth);
    }
    bool atMarker = false;
    // ReadPropertyLines has already consumed the next marker line when it returns true. Testing
    // atMarker first keeps that line current; calling Next there would lose every second record.
    while (atMarker || r.Next()) {
        atMarker = false;
        if (!IsMarkerLine(r)) continue;
        PPDSBankRecord rec;
        rec.recordNumber = r.Integer(31, 34);
        rec.headerCode1 = r.Field(36, 43);
        rec.headerCode2 = r.Field(45, 52);
        atMarker = ReadPropertyLines(r, rec);
        // The index entry has to be written before the data record, while dat.size() is still the
        // offset at which that record will start.
        WriteIndexEntry(idx, rec, static_cast<int32_t>(dat.size()));
        WriteBankRecord(dat, rec);
    }
    // Makes LoadRecord read the data file again instead of using bytes cached from an earlier one.
    m_bankRead = false;
    if (!WriteWholeFile(Path("ppds.idx"), idx.str()) || !WriteWholeFile(Path("ppds.dat"), dat.str()))
        return -3;
    return 0;
}

bool PPDSConverter::LoadIndexTable() {
    m_index.clear();
    m_bankRead = false;
    std::string bytes;
    if (!ReadWholeFile(Path("ppds.idx"), bytes)) return false;
    const int64_t size = static_cast<int64_t>(bytes.size());
    // A file too short for even one entry gives an empty table and still counts as loaded; false
    // means only that the file could not be read.
    if (size < kIndexHeaderBytes + kIndexEntryBytes) return true;
    // Division drops an incomplete entry at the end: 900 bytes give (900 - 490) / 116 = 3 entries.
    const int64_t count = (size - kIndexHeaderBytes) / kIndexEntryBytes;
    Reader in(bytes, static_cast<size_t>(kIndexHeaderBytes));
    for (int64_t i = 0; i < count; ++i) {
        PPDSIndexEntry e;
        if (!in.Fixed(e.name, 72) || !in.Fixed(e.cas, 16) || !in.Fixed(e.formula, 20) || !in.I16(e.nelId) ||
            !in.I16(e.recordNumber) || !in.I32(e.position))
            break;
        e.name = TrimRight(e.name);
        e.cas = TrimRight(e.cas);
        e.formula = TrimRight(e.formula);
        m_index.push_back(e);
    }
    return true;
}

bool PPDSConverter::BuildCrossReference() {
    std::string casn;
    if (!FileExists(Path("ppds.dat")) || !ReadWholeFile(Path("casn.cmp"), casn)) return false;
    // The result is ignored: without an index the table is empty and the file written below holds
    // just the end marks.
    LoadIndexTable();
    struct Key {
        int32_t number;
        std::string key;
    };
    std::vector<Key> keys;
    LineReader r(casn);
    while (r.Next()) keys.push_back({r.Integer(1, 4), NormalisedCasKey(r.Field(5, 17))});

    Bytes out;
    for (const PPDSIndexEntry& e : m_index) {
        std::string cas = e.cas;
        // Stored CAS fields are 16 wide and trimmed on loading; both sides are brought to 13
        // characters so that plain string equality works.
        cas.resize(13, ' ');
        int32_t number = kEmptyInt;
        // The first matching key wins. An entry without a match is still written, with the empty
        // number, because the pairs must stay in step with the index entries.
        for (const Key& k : keys)
            if (k.key == cas) {
                number = k.number;
                break;
            }
        out.I16(e.nelId);
        out.I16(number);
    }
    out.I16(kEndMark);
    out.I16(kEndMark);
    return WriteWholeFile(Path("ppdsx.dat"), out.str());
}

bool PPDSConverter::LoadCrossReference() {
    m_xref.clear();
    std::string bytes;
    if (!ReadWholeFile(Path("ppdsx.dat"), bytes)) return false;
    Reader in(bytes);
    // Reading stops at the end mark or where the bytes run out, whichever comes first. Pairs keep
    // the file's order, so that pair i belongs to index entry i.
    PPDSCrossReference x;
    while (in.I16(x.nelId) && x.nelId != kEndMark && in.I16(x.number)) m_xref.push_back(x);
    return true;
}

void PPDSConverter::LoadGroupTable() {
    m_groups.clear();
    // The count stays at the empty value when the group file cannot be read, which tells that case
    // apart from a file with no groups, where it is 0.
    m_groupCount = kEmptyInt;
    std::string text;
    if (!ReadWholeFile(Path("fmpbank.dat"), text)) return;
    m_groupCount = 0;
    LineReader r(text);
    // At most as many slots as there are index entries are read, so the index table must be loaded
    // first; with an empty one nothing is read.
    const size_t limit = m_index.size();
    while (m_groups.size() < limit && r.Next()) {
        if (r.Column(2) != '#' && r.Column(2) != '*') continue;
        PPDSGroupSlot slot;
        slot.recordNumber = r.Integer(29, 36);
        bool complete = true;
        // Lines are counted from the marker line, and only the fifth (r and q) and the seventh
        // (groups) are used. The others must still be present, or the slot is dropped and reading
        // ends.
        for (int k = 1; k <= 7 && complete; ++k) {
            if (!r.Next()) {
                complete = false;
                break;
            }
            if (k == 5) {
                const double rv = r.Number(20, 35), qv = r.Number(36, 51);
                // Blank or unreadable columns read as 0, so a value that is not positive is taken
                // as absent.
                slot.r = rv > 0.0 ? rv : kEmpty;
                slot.q = qv > 0.0 ? qv : kEmpty;
            } else if (k == 7) {
                for (int i = 0; i < 10; ++i) {
                    // Each group takes six columns, three for the id and three for the count: i =
                    // 0 uses columns 2 to 4 and 5 to 7, i = 9 uses 56 to 58 and 59 to 61.
                    const int col = 2 + 6 * i;
                    slot.ids[i] = r.Integer(col, col + 2);
                    slot.counts[i] = r.Integer(col + 3, col + 5);
                }
            }
        }
        if (!complete) break;
        m_groups.push_back(slot);
    }
    m_groupCount = static_cast<int>(m_groups.size());
}

bool PPDSConverter::LoadRecord(int entry, PPDSBankRecord& record) const {
    if (entry < 0 || entry >= static_cast<int>(m_index.size())) return false;
    // The first call reads the whole data file and later calls reuse it, until the index is loaded
    // again or the bank is rebuilt.
    if (!m_bankRead) {
        if (!ReadWholeFile(Path("ppds.dat"), m_bank)) return false;
        m_bankRead = true;
    }
    Reader in(m_bank);
    int32_t version = 0;
    const PPDSIndexEntry& e = m_index[static_cast<size_t>(entry)];
    // Offsets below 4 would point into the version number. Seek rejects those past the end, and a
    // record cut short fails in ReadBankRecord.
    if (!in.I32(version) || e.position < 4 || !in.Seek(static_cast<size_t>(e.position))) return false;
    PPDSBankRecord rec;
    if (!ReadBankRecord(in, rec)) return false;
    rec.name = e.name;
    rec.cas = e.cas;
    rec.formula = e.formula;
    rec.nelId = e.nelId;
    // Copied only after everything was read, so the caller's record is unchanged when false is
    // returned.
    record = rec;
    return true;
}

int PPDSConverter::CrossReferencedNumber(int entry) const {
    // Uses the same entry number as LoadRecord. The bounds come from the cross-reference table, so
    // before LoadCrossReference has run the answer is the empty number.
    if (entry < 0 || entry >= static_cast<int>(m_xref.size())) return kEmptyInt;
    return m_xref[static_cast<size_t>(entry)].number;
}

// Takes the record number, not the entry index, and returns the first match or null. The pointer
// refers into m_groups and is no longer valid once LoadGroupTable runs again.
const PPDSGroupSlot* PPDSConverter::GroupSlotOf(int32_t recordNumber) const {
    for (const PPDSGroupSlot& s : m_groups)
        if (s.recordNumber == recordNumber) return &s;
    return nullptr;
}

bool PPDSConverter::Run() {
    (void)BuildBinaryBank();
    // The build result above is ignored because an existing ppds.dat is enough to go on; this pass
    // stops the run when that file or casn.cmp is absent. It also loads the index table that
    // LoadGroupTable depends on.
    if (!BuildCrossReference()) return false;
    if (!LoadCrossReference()) return false;
    LoadGroupTable();
    // Each optional step runs only when its prompt returns 1, and its outcome does not affect the
    // result of Run.
    if (ResponseMsg("Merge", 2) == 1) (void)MergeUserBank();
    if (ResponseMsg("MergeTab", 2) == 1) (void)BuildTableBank();
    return true;
}

bool PPDSReadOrBuild(ComponentIndex&) {
    // The converter and its loaded tables last only for this call; what remains afterwards is the
    // files it wrote.
    PPDSConverter converter;
    return converter.Run();
}

}  // namespace plat
