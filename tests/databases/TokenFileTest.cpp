// ASCII token file: bit-exact reals, wrapping outside quotes, the error latch.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "databases/QnTokenFile.h"
#include "support/FileBytes.h"

namespace {

class TokenFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dirTemplate[] = "/tmp/qntokenfileXXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate), nullptr);
        m_dir = dirTemplate;
        m_path = m_dir + "/data.txt";
    }
    void TearDown() override {
        std::remove(m_path.c_str());
        rmdir(m_dir.c_str());
    }
    std::string Contents() const { return testsupport::ReadBytes(m_path); }
    void WriteFile(const std::string& text) const { testsupport::WriteBytes(m_path, text); }
    std::string m_dir, m_path;
};

uint64_t Bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

TEST_F(TokenFileTest, ExactRealOne) {
    {
        QnTokenFile file(m_path.c_str());
        ASSERT_TRUE(file.Create());
        file.SetExactReals(true);
        EXPECT_TRUE(file.PutReal(1.0));
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(Contents(), "   1.0000000000000e+00 _000000003ff00000 ");
    QnTokenFile file(m_path.c_str());
    ASSERT_TRUE(file.Open(false));
    file.SetExactReals(true);
    double v = 0;
    ASSERT_TRUE(file.ReadReal(v));
    EXPECT_EQ(v, 1.0);
}

// 10,000 doubles written in exact mode read back bit for bit: random bit
// patterns (finite), subnormals, and the extremes of the format.
TEST_F(TokenFileTest, RandomDoublesRoundTripBitExact) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  DBL_MAX,
                                  -DBL_MAX,
                                  DBL_MIN,
                                  -DBL_MIN,
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  DBL_MIN - std::numeric_limits<double>::denorm_min(),
                                  DBL_EPSILON,
                                  1.0 + DBL_EPSILON,
                                  0.1,
                                  -32767.0};
    std::mt19937_64 rng(20240611);
    while (values.size() < 10000) {
        uint64_t bits = rng();
        if (values.size() % 4 == 0) bits &= 0x800FFFFFFFFFFFFFull;  // subnormal
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) values.push_back(d);
    }
    {
        QnTokenFile file(m_path.c_str());
        ASSERT_TRUE(file.Create());
        file.SetExactReals(true);
        for (size_t i = 0; i < values.size(); ++i) {
            ASSERT_TRUE(file.PutReal(values[i]));
            if (i % 3 == 2) {
                ASSERT_TRUE(file.PutNewLine());
            }
        }
        EXPECT_FALSE(file.ErrorLatched());
    }
    QnTokenFile file(m_path.c_str());
    ASSERT_TRUE(file.Open(false));
    file.SetExactReals(true);
    size_t mismatches = 0;
    for (double expected : values) {
        double v = 0;
        ASSERT_TRUE(file.ReadReal(v));
        if (Bits(v) != Bits(expected)) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(file.Tokens().Next().kind, Token::EndOfFile);
}

// The suffix after a real: "_0" keeps the decimal value, a pattern of other
// than 16 hex digits or a missing suffix fails; without exact mode only the
// number is read.
TEST_F(TokenFileTest, ExactSuffixForms) {
    struct Case {
        const char* text;
        bool exact;
        bool ok;
        uint64_t bits;
    } cases[] = {
        {"1.5 _0", true, true, Bits(1.5)},
        {"1.0 _000000003ff00000", true, true, Bits(1.0)},
        {"1.0 _000000003FF00000", true, true, Bits(1.0)},
        {"1.0 _00000000400000000", true, false, 0},
        {"1.0 _0000003ff00000", true, false, 0},
        {"1.0 _00000000zff00000", true, false, 0},
        {"1.0 2.0", true, false, 0},
        {"1.0", true, false, 0},
        {"abc", true, false, 0},
        {"-2.5e-3 _000000003ff00000", false, true, Bits(-2.5e-3)},
        {"# comment line\n  7", false, true, Bits(7.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(c.text);
        QnTokenFile file(m_path.c_str());
        ASSERT_TRUE(file.Open(false));
        file.SetExactReals(c.exact);
        double v = -1;
        EXPECT_EQ(file.ReadReal(v), c.ok);
        if (c.ok) {
            EXPECT_EQ(Bits(v), c.bits);
        }
    }
}

// Wrapping: a blank outside quotes past column 60 becomes a newline and three
// blanks; quoted text is never broken; columns count on across calls.
TEST_F(TokenFileTest, WrappingOutsideQuotesOnly) {
    const std::string words58(58, 'a');
    const std::string quoted = "\"" + std::string(50, 'q') + " inside quotes " + std::string(20, 'r') + "\"";
    {
        QnTokenFile file(m_path.c_str());
        ASSERT_TRUE(file.Create());
        // Columns 1..58 then blanks at 59, 60 (kept) and 61 (broken).
        EXPECT_TRUE(file.PutFormatted("%s   x", words58.c_str()));
        EXPECT_EQ(file.Column(), 2u);
        EXPECT_TRUE(file.PutNewLine());
        // A quoted text crossing column 60 keeps its blanks; the first blank
        // after the closing quote breaks.
        EXPECT_TRUE(file.PutFormatted("NAME %s end", quoted.c_str()));
        EXPECT_TRUE(file.PutNewLine());
        // The column carries over from one call to the next.
        EXPECT_TRUE(file.PutFormatted("%s", std::string(55, 'b').c_str()));
        EXPECT_TRUE(file.PutFormatted("%d %d %d", 12, 34, 56));
        // A newline inside the text restarts the count at 0, PutNewLine at 1:
        // the blank after 59 characters stands at column 60 in the first case
        // and at 61 in the second.
        EXPECT_TRUE(file.PutFormatted("\n%s y", std::string(59, 'c').c_str()));
        EXPECT_TRUE(file.PutNewLine());
        EXPECT_TRUE(file.PutFormatted("%s z", std::string(59, 'e').c_str()));
        // No blank past column 60: never broken.
        EXPECT_TRUE(file.PutFormatted("\n%s", std::string(80, 'd').c_str()));
    }
    const std::string expected = words58 + "  \n   x" + "\n" + "NAME " + quoted + "\n   end" + "\n" +
                                 std::string(55, 'b') + "12 34\n   56" + "\n" + std::string(59, 'c') + " y" +
                                 "\n" + std::string(59, 'e') + "\n   z" + "\n" + std::string(80, 'd');
    EXPECT_EQ(Contents(), expected);

    // The tokens read back unchanged by the wrapping.
    QnTokenFile file(m_path.c_str());
    ASSERT_TRUE(file.Open(false));
    Tokenizer& tok = file.Tokens();
    EXPECT_EQ(tok.Next().text, Text(words58.c_str()));
    EXPECT_EQ(tok.Next().text, "x");
    EXPECT_EQ(tok.Next().text, "NAME");
    const Token s = tok.Next();
    EXPECT_EQ(s.kind, Token::String);
    EXPECT_EQ(s.text, Text(quoted.substr(1, quoted.size() - 2)));
}

// A failed write latches: every later put returns false without touching the
// file, until a successful Create clears the latch.
TEST_F(TokenFileTest, ErrorLatch) {
    WriteFile("kept\n");
    QnTokenFile file(m_path.c_str());
    ASSERT_TRUE(file.Open(false));  // read only: writes fail
    EXPECT_FALSE(file.ErrorLatched());
    EXPECT_FALSE(file.PutFormatted("%d ", 1));
    EXPECT_TRUE(file.ErrorLatched());
    EXPECT_FALSE(file.PutText("more", true));
    EXPECT_FALSE(file.PutChar('x'));
    EXPECT_FALSE(file.PutNewLine());
    EXPECT_FALSE(file.PutReal(2.0));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(Contents(), "kept\n");

    QnTokenFile missing((m_dir + "/no/such/dir/file.txt").c_str());
    EXPECT_FALSE(missing.Open(false));
    EXPECT_TRUE(missing.ErrorLatched());

    ASSERT_TRUE(file.Create());
    EXPECT_FALSE(file.ErrorLatched());
    EXPECT_TRUE(file.PutText("new", false));
    file.Close();
    EXPECT_EQ(Contents(), "new");
}

// Open with mode 1 appends to what is there.
TEST_F(TokenFileTest, OpenForAppend) {
    WriteFile("IP_76z5d\n");
    {
        QnTokenFile file(m_path.c_str());
        ASSERT_TRUE(file.Open(true));
        EXPECT_TRUE(file.PutFormatted("%d %d", 2, 0));
        EXPECT_TRUE(file.PutNewLine());
    }
    EXPECT_EQ(Contents(), "IP_76z5d\n2 0\n");
}

}  // namespace
