// The package definition reader: every keyword step, its failures (message
// on the standard error stream, "NoPP", no package and nothing left alive),
// scrambled catalogues and input longer than any fixed buffer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "HostTest.h"
#include "framework/Property.h"
#include "framework/PropertyPackage.h"
#include "framework/PropertyPackageCatalogue.h"
#include "framework/ReadProp.h"
#include "framework/RegProp.h"
#include "support/FileBytes.h"
#include "support/ScrambledCatalogue.h"

using namespace FenwixEnums;

namespace {

class ReaderProperty : public Property {
public:
    explicit ReaderProperty(RegProp* r) : Property(r) { ++s_live; }
    ~ReaderProperty() override { --s_live; }
    static int s_live;
};
int ReaderProperty::s_live = 0;

const char* const kBRefs[] = {"T_RdA", nullptr};
const char* const kNeedsCpRefs[] = {"@Vapour,Cp", nullptr};

// The package as text: every property (class, set, reference, dependencies
// by list position) and every matrix entry, for comparisons.
std::string Describe(PropertyPackage& package) {
    std::ostringstream s;
    const PropertyList& list = package.GetPropertyList();
    auto position = [&](const Property* p) {
        for (int i = 0; i < list.Count(); ++i)
            if (list[i] == p) return i;
        return -1;
    };
    for (int i = 0; i < list.Count(); ++i) {
        Property* p = list[i];
        s << i << ' ' << p->GetName() << " ip=" << (p->GetIPName() ? p->GetIPName() : "-")
          << " ref=" << (p->GetRefName() ? p->GetRefName() : "-") << " deps=";
        for (int d = 0; d < p->NumberOfDependencies(); ++d) s << position(p->GetDependency(d)) << ',';
        s << '\n';
    }
    for (int ph = 0; ph < PropertyPackage::kPhaseRows; ++ph)
        for (int mp = 0; mp < PropertyPackage::kMajorColumns; ++mp)
            if (Property* p = package.GetMajorProp(static_cast<Phases>(ph), static_cast<MajorProperty>(mp)))
                s << "cell " << ph << ',' << mp << " = " << position(p) << '\n';
    return s.str();
}

const char* const kFull = R"(# a comment before the first record
~full
Name "Full test"
Description "first~second"
LiquidClass "LQ"
VapourClass "VQ"
Option "opt1"
Option "opt 2"
OneLiquidPhase
LVDiffFormulation
T_RdA ref: a1 ip: custom ;     # a set of its own
T_RdB ref: b1 dependent: a1 ;
T_RdNeedsCp ref: n1 ;
phase: vapour majorprop: Cp use: T_RdCp
phase: LIQUID1 majorprop: lnfugcoeff use: b1
majorprop: Volume use: T_RdA
~empty
~other
T_RdCp ;
)";

class ReaderTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        m_path = host.ExeDir() + "prp.db";
    }
    void TearDown() override {
        HostTest::TearDown();
        EXPECT_EQ(ReaderProperty::s_live, 0) << "properties left alive";
    }

    // Reads one definition from a catalogue holding text.
    std::unique_ptr<PropertyPackage> Read(const std::string& text, const char* key, bool scrambled = false) {
        testsupport::WriteBytes(m_path, scrambled ? testsupport::Scrambled(text) : text);
        PropertyPackageCatalogue catalogue;
        return std::unique_ptr<PropertyPackage>(ReadProp(&catalogue).ReadInProp(key));
    }

    std::string m_path;
    RegisterProperty<ReaderProperty> r_A{"T_RdA", nullptr, "seta"};
    RegisterProperty<ReaderProperty> r_B{"T_RdB", kBRefs};
    RegisterProperty<ReaderProperty> r_Cp{"T_RdCp"};
    RegisterProperty<ReaderProperty> r_NeedsCp{"T_RdNeedsCp", kNeedsCpRefs};
};

TEST_F(ReaderTest, DefinitionBuildsPropertiesMatrixAndPackageFields) {
    auto package = Read(kFull, "FULL");
    ASSERT_NE(package, nullptr);
    EXPECT_STREQ(package->GetPropertyPackageName(), "FULL");
    EXPECT_STREQ(package->GetLongName(), "Full test");
    EXPECT_STREQ(package->GetDescription(), "first\nsecond");
    EXPECT_EQ(package->GetLiquidClass(), "LQ");
    EXPECT_EQ(package->GetVapourClass(), "VQ");
    ASSERT_EQ(package->GetNOptions(), 2);
    EXPECT_EQ(package->GetOption(1), "opt 2");
    EXPECT_EQ(package->GetMultipleLiquidPhases(), 1);
    EXPECT_EQ(package->GetLVSameFormulation(), 1);

    // b1 depends on the a1 record's set; "use: T_RdA" looks for the class
    // under its default set "seta", which a1 ("custom") does not match.
    EXPECT_EQ(Describe(*package),
              "0 T_RdA ip=custom ref=a1 deps=\n"
              "1 T_RdB ip=- ref=b1 deps=0,\n"
              "2 T_RdNeedsCp ip=- ref=n1 deps=3,\n"
              "3 T_RdCp ip=- ref=- deps=\n"
              "4 T_RdA ip=seta ref=- deps=\n"
              "cell 0,7 = 3\n"
              "cell 1,2 = 4\n"
              "cell 1,20 = 1\n");
    EXPECT_TRUE(package->GetFixUps().empty());
}

TEST_F(ReaderTest, EmptyDefinitionGivesAnEmptyPackageAndUnknownKeysNone) {
    auto package = Read(kFull, "empty");
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(Describe(*package), "");
    EXPECT_EQ(package->GetLongName(), nullptr);
    EXPECT_EQ(package->GetMultipleLiquidPhases(), 2);

    EXPECT_EQ(Read(kFull, "nosuchkey"), nullptr);
    std::remove(m_path.c_str());
    PropertyPackageCatalogue noFile;
    EXPECT_EQ(ReadProp(&noFile).ReadInProp("full"), nullptr);
    // Only the catalogue's note that "empty" has no name: no definition failed.
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error),
              plat::HostLog().Count(plat::LogKind::Error, "UnnamedPRP"));
    EXPECT_FALSE(plat::HostLog().Has(plat::LogKind::Error, "NoPP"));
}

TEST_F(ReaderTest, ScrambledCatalogueReadsLikeItsPlainForm) {
    auto plain = Read(kFull, "full");
    auto scrambled = Read(kFull, "full", true);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(scrambled, nullptr);
    EXPECT_EQ(Describe(*scrambled), Describe(*plain));
    EXPECT_STREQ(scrambled->GetDescription(), plain->GetDescription());
    EXPECT_EQ(scrambled->GetNOptions(), 2);
    auto other = Read(kFull, "other", true);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Describe(*other), "0 T_RdCp ip=- ref=- deps=\n");
}

TEST_F(ReaderTest, QuotedTokensKeepTildesAndTheTildeOfALineEndsTheDefinition) {
    auto package = Read("~q\nDescription \"one ~two # not a comment\" T_RdCp ;\n~next\nT_RdA ;\n", "q");
    ASSERT_NE(package, nullptr);
    EXPECT_STREQ(package->GetDescription(), "one \ntwo # not a comment");
    EXPECT_EQ(Describe(*package), "0 T_RdCp ip=- ref=- deps=\n");
}

TEST_F(ReaderTest, FaultyDefinitionsFailWithTheirMessageAndNoPP) {
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"T_RdA ref: x ;\nT_RdB ref: x ;", "Reference name: x duplicated!!\n"},
        {"T_RdA ;\nuse: nothing", "Cannot find a ref or property named: nothing!\n"},
        {"T_RdA ref: a phase: vapour ;", "Not finished defining property!\n"},
        {"T_RdA T_RdB ;", "Not finished defining property!\n"},
        {"T_RdA ref: a", "Not finished defining property!\n"},
        {"T_Nope ;", "No property called: 'T_Nope'\n"},
        {"ip: set", "No property to add attributes to!\n"},
        {";", "No property to add attributes to!\n"},
        {"T_RdA ref:", "Token expected!\n"},
        {"phase: gas", "Phase expected got 'gas'!\n"},
        {"majorprop: Colour", "Major Property Name expected got 'Colour'!\n"},
        {"T_RdB dependent: nobody ;", "Undefined reference name: nobody\n"},
        {"T_RdNeedsCp ;", "Unset MajorProperty/Phase in property dependancy: @Vapour,Cp\n"},
    };
    for (const auto& c : cases) {
        plat::HostLog().Clear();
        testing::internal::CaptureStderr();
        auto package = Read(std::string("~bad\n") + c.body + "\n~after\n", "bad");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(package, nullptr) << c.body;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.body << "\nstderr: " << err;
        const plat::LogEntry* noPP = plat::HostLog().Last(plat::LogKind::Error, "NoPP");
        ASSERT_NE(noPP, nullptr) << c.body;
        EXPECT_EQ(std::get<std::string>(noPP->args.at(0)), "bad");
        EXPECT_EQ(ReaderProperty::s_live, 0) << c.body;
    }
}

TEST_F(ReaderTest, UseOfARedundantDefinitionTakesThePropertyThatMadeItRedundant) {
    auto package =
        Read("~r\nT_RdA ref: first ;\nT_RdA ref: second ;\nphase: wax majorprop: Cp use: second\n", "r");
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(Describe(*package), "0 T_RdA ip=seta ref=first deps=\ncell 8,7 = 0\n");
}

TEST_F(ReaderTest, OverlongTokensAreReadWhole) {
    const std::string longName = "T_" + std::string(5000, 'x');
    const std::string longText(3000, 'd');
    auto package =
        Read("~long\nDescription \"" + longText + "\"\nName " + std::string(400, 'n') + "\n", "long");
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(std::string(package->GetDescription()), longText);
    EXPECT_EQ(std::string(package->GetLongName()), std::string(400, 'n'));

    testing::internal::CaptureStderr();
    EXPECT_EQ(Read("~long\n" + longName + " ;\n", "long"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No property called: '" + longName + "'\n");
    const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, "PropertyNotRegistered");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::get<std::string>(e->args.at(0)), longName);
}

}  // namespace
