#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nexum/BinaryFile.h"
#include "nexum/Config.h"
#include "nexum/FileName.h"
#include "nexum/FilePath.h"
#include "nexum/FilePicker.h"
#include "nexum/Messages.h"
#include "nexum/TextFile.h"
#include "oswin/Paths.h"
#include "support/FileBytes.h"

namespace {

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/nexfilesXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = std::string(tmpl) + "/";
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }

    std::string Slurp(const std::string& name) const { return testsupport::ReadBytes(m_dir + name); }
    void Spit(const std::string& name, const std::string& bytes) const {
        testsupport::WriteBytes(m_dir + name, bytes);
    }

    std::string m_dir;
};

std::string Hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        out += buf;
    }
    return out;
}

using Files = TempDir;

// ---- Raw encoding ------------------------------------------------------------

TEST_F(Files, RawRoundTripOfEveryWidthWithExactLayout) {
    BinaryFile out(Text(m_dir), "data.bin");
    ASSERT_TRUE(out.Create());
    const double arr[2] = {1.0, -0.5};
    const int32_t ints[2] = {7, -7};
    const uint8_t bytes[3] = {1, 2, 255};
    EXPECT_TRUE(out.WriteByte(0xAB));
    EXPECT_TRUE(out.WriteShort(-2));
    EXPECT_TRUE(out.WriteUShort(0xBEEF));
    EXPECT_TRUE(out.WriteInt(-123456789));
    EXPECT_TRUE(out.WriteUInt(0xDEADBEEFu));
    EXPECT_TRUE(out.WriteFloat(1.5f));
    EXPECT_TRUE(out.WriteDouble(-2.25));
    EXPECT_TRUE(out.WriteText("abc"));
    EXPECT_TRUE(out.Write(arr, 2));
    EXPECT_TRUE(out.Write(ints, 2));
    EXPECT_TRUE(out.Write(bytes, 3));
    EXPECT_TRUE(out.WriteBytes("xy", 2));
    EXPECT_TRUE(out.Close());

    EXPECT_EQ(Hex(Slurp("data.bin")),
              "ab"                                // u8
              "feff"                              // i16 -2
              "efbe"                              // u16
              "eb32a4f8"                          // i32 -123456789
              "efbeadde"                          // u32
              "0000c03f"                          // f32 1.5
              "00000000000002c0"                  // f64 -2.25
              "03000000616263"                    // text: u32 count + bytes
              "000000000000f03f000000000000e0bf"  // doubles back to back
              "07000000f9ffffff"                  // int32s
              "0102ff"                            // bytes
              "7879");                            // raw bytes

    BinaryFile in(Text(m_dir), "data.bin");
    ASSERT_TRUE(in.Open(0));
    uint8_t b = 0;
    int16_t s = 0;
    uint16_t us = 0;
    int32_t i = 0;
    uint32_t u = 0;
    float f = 0;
    double d = 0;
    Text t;
    double arrIn[2] = {};
    int32_t intsIn[2] = {};
    uint8_t bytesIn[3] = {};
    char xy[2] = {};
    EXPECT_TRUE(in.ReadByte(b));
    EXPECT_TRUE(in.ReadShort(s));
    EXPECT_TRUE(in.ReadUShort(us));
    EXPECT_TRUE(in.ReadInt(i));
    EXPECT_TRUE(in.ReadUInt(u));
    EXPECT_TRUE(in.ReadFloat(f));
    EXPECT_TRUE(in.ReadDouble(d));
    EXPECT_TRUE(in.ReadText(t));
    EXPECT_TRUE(in.Read(arrIn, 2));
    EXPECT_TRUE(in.Read(intsIn, 2));
    EXPECT_TRUE(in.Read(bytesIn, 3));
    EXPECT_TRUE(in.ReadBytes(xy, 2));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(us, 0xBEEF);
    EXPECT_EQ(i, -123456789);
    EXPECT_EQ(u, 0xDEADBEEFu);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -2.25);
    EXPECT_EQ(t, "abc");
    EXPECT_EQ(arrIn[1], -0.5);
    EXPECT_EQ(intsIn[1], -7);
    EXPECT_EQ(bytesIn[2], 255);
    EXPECT_EQ(std::string(xy, 2), "xy");
    // Raw reads are exact: nothing is left, so any further read fails.
    EXPECT_FALSE(in.ReadByte(b));
}

TEST_F(Files, ReadWriteModeSeesItsOwnWritesAcrossBlocks) {
    // More than one I/O block, so reads and writes cross block edges.
    std::vector<double> v(20000);
    for (size_t k = 0; k < v.size(); ++k) v[k] = 0.5 * static_cast<double>(k);
    BinaryFile w(Text(m_dir), "big.bin");
    ASSERT_TRUE(w.Create());
    ASSERT_TRUE(w.Write(v.data(), static_cast<uint32_t>(v.size())));
    ASSERT_TRUE(w.Close());

    BinaryFile f(Text(m_dir), "big.bin");
    ASSERT_TRUE(f.Open(1));
    double d = 0;
    ASSERT_TRUE(f.SeekTo(8 * 9000));
    ASSERT_TRUE(f.ReadDouble(d));
    EXPECT_EQ(d, 4500.0);
    ASSERT_TRUE(f.WriteDouble(-1.0));  // overwrites entry 9001 in place
    ASSERT_TRUE(f.SeekTo(8 * 9001));
    ASSERT_TRUE(f.ReadDouble(d));
    EXPECT_EQ(d, -1.0);
    ASSERT_TRUE(f.SeekTo(8 * 19999));
    ASSERT_TRUE(f.ReadDouble(d));
    ASSERT_TRUE(f.WriteInt(7));  // extends the file
    EXPECT_EQ(f.Size(), 8 * 20000 + 4);
    ASSERT_TRUE(f.Close());

    BinaryFile r(Text(m_dir), "big.bin");
    ASSERT_TRUE(r.Open(0));
    std::vector<double> back(v.size());
    ASSERT_TRUE(r.Read(back.data(), static_cast<uint32_t>(back.size())));
    v[9001] = -1.0;
    EXPECT_EQ(back, v);
    int32_t i = 0;
    ASSERT_TRUE(r.ReadInt(i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(r.WriteInt(1));  // mode 0 only reads
}

TEST_F(Files, IntegerWritesRefuseValuesOutsideTheirWidth) {
    BinaryFile f("", "mem");
    ASSERT_TRUE(f.OpenInMemory());
    const long long int32Max = 2147483647LL;
    EXPECT_FALSE(f.WriteInt(int32Max + 1));  // a 64-bit long never lands silently cut
    EXPECT_FALSE(f.WriteInt(-int32Max - 2));
    EXPECT_FALSE(f.WriteUInt(-1));
    EXPECT_FALSE(f.WriteUInt(4294967296LL));
    EXPECT_FALSE(f.WriteShort(32768));
    EXPECT_FALSE(f.WriteUShort(-1));
    EXPECT_FALSE(f.WriteByte(256));
    EXPECT_EQ(f.Size(), 0);  // nothing written by a refused value
    EXPECT_TRUE(f.WriteInt(-int32Max - 1));
    EXPECT_TRUE(f.WriteUInt(4294967295LL));
    EXPECT_TRUE(f.WriteByte(-1));  // a signed char lands as 0xFF
    EXPECT_EQ(Hex(f.MemoryContents()), "00000080ffffffffff");
}

TEST_F(Files, RawDamageIsDetectedNotAllocated) {
    // A text count far beyond the file, and a truncated double.
    BinaryFile f("", "mem");
    ASSERT_TRUE(
        f.OpenInMemory(std::string("\xff\xff\xff\x7f"
                                   "ab",
                                   6)));
    Text t("kept");
    EXPECT_FALSE(f.ReadText(t));
    EXPECT_EQ(t, "kept");
    EXPECT_EQ(f.CurOffset(), 0);
    double d[1] = {5.0};
    ASSERT_TRUE(f.SeekTo(2));
    EXPECT_FALSE(f.Read(d, 1));
    EXPECT_EQ(d[0], 5.0);
    EXPECT_EQ(f.CurOffset(), 2);
}

// ---- Tagged encoding ---------------------------------------------------------

TEST_F(Files, TaggedIntegerReadsAtAnyWidthAndAsDouble) {
    BinaryFile f("", "mem", BinaryFile::Tagged);
    ASSERT_TRUE(f.OpenInMemory());
    ASSERT_TRUE(f.WriteInt(300));
    ASSERT_TRUE(f.WriteShort(-5));
    ASSERT_TRUE(f.WriteUInt(0xFFFFFFFFu));
    ASSERT_TRUE(f.WriteFloat(0.25f));
    EXPECT_EQ(Hex(f.MemoryContents()),
              "032c010000"
              "02fbff"
              "04ffffffff"
              "060000803e");

    uint8_t b = 0;
    double d = 0;
    int32_t i = 0;
    ASSERT_TRUE(f.SeekTo(0));
    EXPECT_TRUE(f.ReadByte(b));
    EXPECT_EQ(b, static_cast<uint8_t>(300));  // converted as C++ converts
    ASSERT_TRUE(f.SeekTo(0));
    EXPECT_TRUE(f.ReadDouble(d));
    EXPECT_EQ(d, 300.0);
    EXPECT_TRUE(f.ReadInt(i));  // a short read as an int
    EXPECT_EQ(i, -5);
    EXPECT_TRUE(f.ReadInt(i));  // a u32 read as an i32
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(f.ReadDouble(d));  // f32 read as a double
    EXPECT_EQ(d, 0.25);
    EXPECT_TRUE(f.AtEnd());
}

TEST_F(Files, TaggedMismatchOrEndFailsAndRestoresThePosition) {
    BinaryFile f("", "mem", BinaryFile::Tagged);
    ASSERT_TRUE(f.OpenInMemory());
    ASSERT_TRUE(f.WriteDouble(2.5));
    ASSERT_TRUE(f.WriteText("name"));
    ASSERT_TRUE(f.WriteShort(9));
    ASSERT_TRUE(f.SeekTo(0));

    int32_t i = 42;
    Text t("x");
    EXPECT_FALSE(f.ReadInt(i));  // a double is not an integer
    EXPECT_EQ(i, 42);
    EXPECT_FALSE(f.ReadText(t));
    EXPECT_EQ(f.CurOffset(), 0);
    double d = 0;
    ASSERT_TRUE(f.ReadDouble(d));
    EXPECT_FALSE(f.ReadDouble(d));  // a text is not a number
    ASSERT_TRUE(f.ReadText(t));
    EXPECT_EQ(t, "name");
    const int32_t beforeLast = f.CurOffset();
    ASSERT_TRUE(f.ReadInt(i));
    EXPECT_EQ(i, 9);
    const int32_t end = f.CurOffset();
    EXPECT_FALSE(f.ReadInt(i));  // past the end
    EXPECT_EQ(f.CurOffset(), end);

    // An item cut short: the tag is there, the payload is not.
    BinaryFile cut("", "mem", BinaryFile::Tagged);
    ASSERT_TRUE(cut.OpenInMemory(f.MemoryContents().substr(0, static_cast<size_t>(beforeLast) + 2)));
    ASSERT_TRUE(cut.SeekTo(beforeLast));
    EXPECT_FALSE(cut.ReadInt(i));
    EXPECT_EQ(cut.CurOffset(), beforeLast);
}

TEST_F(Files, TaggedArraysAreSeparateItems) {
    BinaryFile f("", "mem", BinaryFile::Tagged);
    ASSERT_TRUE(f.OpenInMemory());
    const double v[3] = {1, 2, 3};
    ASSERT_TRUE(f.Write(v, 3));
    ASSERT_TRUE(f.WriteText("stop"));
    ASSERT_TRUE(f.SeekTo(0));
    double one = 0;
    ASSERT_TRUE(f.ReadDouble(one));
    EXPECT_EQ(one, 1.0);
    // Two more doubles then a text: asking for three leaves buffer and position alone.
    double rest[3] = {-1, -1, -1};
    const int32_t at = f.CurOffset();
    EXPECT_FALSE(f.Read(rest, 3));
    EXPECT_EQ(rest[0], -1);
    EXPECT_EQ(f.CurOffset(), at);
    EXPECT_TRUE(f.Read(rest, 2));
    EXPECT_EQ(rest[1], 3.0);
}

TEST_F(Files, ChunkCloseSkipsUnreadAndReadsStopAtItsEnd) {
    for (BinaryFile::Encoding enc : {BinaryFile::Tagged, BinaryFile::Raw}) {
        SCOPED_TRACE(enc == BinaryFile::Tagged ? "tagged" : "raw");
        BinaryFile f(Text(m_dir), "chunks.bin", enc);
        ASSERT_TRUE(f.Create());
        ChunkHeader outer;
        ASSERT_TRUE(outer.Create(f, 3));
        ASSERT_TRUE(f.WriteInt(11));
        ChunkHeader inner;
        ASSERT_TRUE(inner.Create(f, -2));
        ASSERT_TRUE(f.WriteDouble(1.25));
        ASSERT_TRUE(inner.Close(f));
        ASSERT_TRUE(f.WriteText("unread tail"));
        ASSERT_TRUE(outer.Close(f));
        ASSERT_TRUE(f.WriteInt(77));
        ASSERT_TRUE(f.Close());

        BinaryFile r(Text(m_dir), "chunks.bin", enc);
        ASSERT_TRUE(r.Open(0));
        ChunkHeader a, b;
        int16_t version = 0;
        int32_t i = 0;
        ASSERT_TRUE(a.Open(r, version));
        EXPECT_EQ(version, 3);
        ASSERT_TRUE(r.ReadInt(i));
        EXPECT_EQ(i, 11);
        ASSERT_TRUE(b.Open(r, version));
        EXPECT_EQ(version, -2);
        double d = 0;
        ASSERT_TRUE(r.ReadDouble(d));
        EXPECT_EQ(d, 1.25);
        EXPECT_FALSE(r.ReadDouble(d));  // the inner chunk has ended
        ASSERT_TRUE(b.Close(r));
        ASSERT_TRUE(a.Close(r));  // skips the unread text
        ASSERT_TRUE(r.ReadInt(i));
        EXPECT_EQ(i, 77);
    }
}

TEST_F(Files, ChunkOpenRefusesWhatIsNotAChunk) {
    BinaryFile f("", "mem", BinaryFile::Tagged);
    ASSERT_TRUE(f.OpenInMemory());
    ASSERT_TRUE(f.WriteInt(5));
    ASSERT_TRUE(f.SeekTo(0));
    ChunkHeader c;
    int16_t v = 99;
    EXPECT_FALSE(c.Open(f, v));
    EXPECT_EQ(v, 99);
    EXPECT_EQ(f.CurOffset(), 0);
    // A chunk whose length runs past the end of the file is damage.
    BinaryFile g("", "mem", BinaryFile::Tagged);
    ASSERT_TRUE(g.OpenInMemory(std::string("\x0a\x01\x00\x10\x00\x00\x00\x01\x02", 9)));
    EXPECT_FALSE(c.Open(g, v));
    EXPECT_EQ(g.CurOffset(), 0);
}

// ---- names, paths and text files ---------------------------------------------

TEST_F(Files, PathIsDirNameAndTypeOnlyWithoutAnExtension) {
    EXPECT_EQ(GenericFile("d/", "NPM.XML", "xml").FullPath(), "d/NPM.XML");
    EXPECT_EQ(GenericFile("d/", "import", "set").FullPath(), "d/import.set");
    EXPECT_EQ(GenericFile("d\\sub\\", "a", ".txt").FullPath(), "d/sub/a.txt");
    EXPECT_EQ(GenericFile("d.x/", "plain", "idx").FullPath(),
              "d.x/plain.idx");  // a dot in the directory is no extension
    EXPECT_EQ(FileName("c\\x\\y.dat").Directory(), "c/x/");
    EXPECT_EQ(FileName("c\\x\\y.dat").Name(), "y.dat");
}

TEST_F(Files, ExistingFilesOpenWhateverTheCaseNewFilesKeepTheirSpelling) {
    ASSERT_EQ(mkdir((m_dir + "Sub").c_str(), 0755), 0);
    Spit("Sub/NPM.xml", "<x/>");
    // Backslashes and another spelling of both the directory and the name.
    TextFile t(Text(m_dir) + "sub\\", "npm.XML");
    ASSERT_TRUE(t.Open(0));
    EXPECT_EQ(t.ReadAll(), "<x/>");
    EXPECT_TRUE(FileName(Text(m_dir) + "SUB/Npm.Xml").ExistsOnDisk());

    // Creating under another spelling rewrites the same file ...
    TextFile again(Text(m_dir) + "SUB/", "NPM.XML");
    ASSERT_TRUE(again.Create());
    ASSERT_TRUE(again.PutText("<y/>", false));
    ASSERT_TRUE(again.Close());
    EXPECT_EQ(plat::ScanDir(m_dir + "Sub", "*"), std::vector<std::string>{"NPM.xml"});
    EXPECT_EQ(Slurp("Sub/NPM.xml"), "<y/>");
    // ... and a new file keeps the name it was given, in the matched directory.
    TextFile fresh(Text(m_dir) + "sub/", "PureUser.IDX");
    ASSERT_TRUE(fresh.Create());
    fresh.Close();
    EXPECT_EQ(plat::ScanDir(m_dir + "Sub", "*.idx"), std::vector<std::string>{"PureUser.IDX"});

    EXPECT_TRUE(FileName(Text(m_dir) + "sub/pureuser.idx").DeleteOnDisk());
    EXPECT_FALSE(FileName(Text(m_dir) + "Sub/PureUser.IDX").ExistsOnDisk());
    EXPECT_FALSE(FileName(Text(m_dir) + "Sub/missing").DeleteOnDisk());
    EXPECT_FALSE(TextFile(Text(m_dir), "nothere.txt").Open(0));
}

TEST_F(Files, ScanDirIsInCaseInsensitiveNameOrder) {
    for (const char* n : {"b.dat", "A.DAT", "c.txt", "a2.dat", "B.dat"}) Spit(n, "");
    ASSERT_EQ(mkdir((m_dir + "dir.dat").c_str(), 0755), 0);  // directories are not listed
    EXPECT_EQ(plat::ScanDir(m_dir, "*.DAT"), (std::vector<std::string>{"A.DAT", "a2.dat", "B.dat", "b.dat"}));
    EXPECT_EQ(plat::ScanDir(m_dir, "?.txt"), std::vector<std::string>{"c.txt"});
    EXPECT_TRUE(plat::ScanDir(m_dir + "none", "*").empty());
}

TEST_F(Files, ModificationTimeIsSettableAndMissingFilesGiveTheLatest) {
    Spit("prp.db", "x");
    ASSERT_TRUE(plat::SetFileTime(m_dir + "PRP.DB", 1000000000));
    EXPECT_EQ(GenericFile(Text(m_dir), "prp.db").LastTimeModified(), 1000000000);
    EXPECT_EQ(GenericFile(Text(m_dir), "gone.db").LastTimeModified(), 0x7FFFFFFF);
    plat::SetNow(1234);
    EXPECT_EQ(plat::Now(), 1234);
    plat::ClearNow();
    EXPECT_GT(plat::Now(), 1600000000);
}

TEST_F(Files, TextFileKeepsBytesAndAppendsInReadWriteMode) {
    TextFile w(Text(m_dir), "log", "txt");
    EXPECT_FALSE(w.Open(1));  // mode 1 needs an existing file
    ASSERT_TRUE(w.Create());
    EXPECT_TRUE(w.PutText("one\r", true));
    EXPECT_TRUE(w.PutText("two", true));
    EXPECT_TRUE(w.PutChar('\x81'));  // code-page bytes stay as they are
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(Slurp("log.txt"), "one\r\ntwo\n\x81");

    ASSERT_TRUE(w.Open(1));
    ASSERT_TRUE(w.SeekTo(0));
    EXPECT_TRUE(w.PutText("three", true));  // appends whatever the position
    ASSERT_TRUE(w.Close());

    TextFile r(Text(m_dir), "LOG.TXT");
    ASSERT_TRUE(r.Open(0));
    EXPECT_FALSE(r.PutChar('x'));  // mode 0 only reads
    Text line;
    std::vector<std::string> lines;
    while (r.GetLine(line)) lines.push_back(line.str());
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "\x81three"}));
    EXPECT_EQ(r.GetChar(), -1);
    ASSERT_TRUE(r.SeekTo(0));
    EXPECT_EQ(r.GetChar(), 'o');
    EXPECT_EQ(r.ReadAll(), "ne\r\ntwo\n\x81three\n");
}

TEST_F(Files, BuildFilePathAndScriptedFilePicks) {
    plat::ResetConfig();
    const std::string savedExe = BuildFilePath("Executable").str();
    plat::SetExecutableDir("/data\\exe");
    EXPECT_EQ(BuildFilePath("Executable"), "/data/exe/");
    SetConfigString("Path.Executable", "/other/", 0, 0, 0);
    EXPECT_EQ(BuildFilePath("Executable"), "/other/");
    EXPECT_EQ(BuildFilePath("Reports"), "");
    plat::SetConfigValue("Path.Reports", "out");
    EXPECT_EQ(BuildFilePath("Reports"), "out/");
    plat::ResetConfig();
    plat::SetExecutableDir(savedExe);

    plat::HostLog().Clear();
    plat::ClearFilePicks();
    plat::QueueFilePick("C:\\data\\set1.set");
    FNPromptStruct prompt{"Choose", ".set", {{"Ostrel Files", "set"}}};
    EXPECT_EQ(FilePicker::ChooseFileName(prompt).FullPath(), "C:/data/set1.set");
    EXPECT_TRUE(FilePicker::ChooseFileName(prompt).IsEmpty());  // nothing queued: nothing chosen
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::FilePick, "Choose"), 2);
}

}  // namespace
