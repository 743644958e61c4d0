#include <cmath>
#include <gtest/gtest.h>

#include "nexum/Messages.h"
#include "nexum/Text.h"

TEST(Text, TokenNumberAndSubText) {
    Text t("  alpha  12.5 rest ");
    EXPECT_EQ(t.Token(), "alpha");
    Text n = t.Token();
    EXPECT_TRUE(n.IsNumber());
    EXPECT_DOUBLE_EQ(n.MakeDouble(), 12.5);
    EXPECT_EQ(t, "rest ");
    EXPECT_FALSE(Text("12x").IsNumber());
    EXPECT_FALSE(Text("").IsNumber());
    EXPECT_EQ(Text("42abc").MakeLong(), 42);
    EXPECT_EQ(Text("abcdef").SubText(2, 100), "cdef");
    EXPECT_EQ(Text("abcdef").SubText(10), "");
    EXPECT_EQ(Text("abc").SubText(-3, 2), "ab");
    EXPECT_TRUE(Text("PR_AMIX").EqualsNoCase("pr_amix"));
    EXPECT_LT(Text("abc").CompareNoCase("ABD"), 0);
}

TEST(SafeFormat, TypedConversions) {
    EXPECT_EQ(Text::Format("%d-%s-%.2f", 7, Text("x"), 1.0 / 3), "7-x-0.33");
    EXPECT_EQ(Text::Format("%08x", static_cast<int32_t>(0x80004005)), "80004005");
    EXPECT_EQ(Text::Format("%d %d", 3), "3 <?>");
    EXPECT_EQ(Text::Format("%f", 2), "2.000000");          // integer to a floating conversion
    EXPECT_EQ(Text::Format("%*s|", 4, "ab"), "  ab|");
    EXPECT_EQ(Text::Format("100%%"), "100%");
    // A double through an integer conversion: truncated, clamped, NaN as 0
    // (a damaged file's version number once reached the conversion as 1.1e42).
    EXPECT_EQ(Text::Format("%d", 2.9), "2");
    EXPECT_EQ(Text::Format("%lld", 1.11111e42), "9223372036854775807");
    EXPECT_EQ(Text::Format("%lld", -1e300), "-9223372036854775808");
    EXPECT_EQ(Text::Format("%d", std::nan("")), "0");
}

TEST(HostLog, ErrorKeysAndAnswers) {
    plat::HostLog().Clear();
    plat::Host().Reset();
    ErrorMsg("PropertyNotRegistered", "Foo");
    const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, "PropertyNotRegistered");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->args.size(), 1u);
    EXPECT_EQ(std::get<std::string>(e->args[0]), "Foo");
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"PropertyNotRegistered"}));

    plat::Host().Answer("AskMe", 2);
    plat::Host().Answer(0);
    EXPECT_EQ(ResponseMsg("AskMe", 3), 2);
    EXPECT_EQ(ResponseMsg("AskMe", 3), 0);
    // A question nobody scripted an answer for is answered no.
    EXPECT_EQ(ResponseMsg("Other", 3), 0);

    plat::Host().BreakAfter(2);
    EXPECT_EQ(chkbrk(), 0);
    EXPECT_EQ(chkbrk(), -3);
    plat::Host().Reset();
    EXPECT_EQ(FindString("NoSuchKey"), "NoSuchKey");
}
