// The commands of the component view: UNIFAC groups, names, the user
// database, the refit to another shape, the page command, and the refit of
// an item with the model constants that go with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HostTest.h"
#include "bramcore/QuarnSimpleTable.h"
#include "components/ComponentInfo.h"
#include "components/Estimators.h"
#include "components/IndexedComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "databases/QnTokenFile.h"
#include "nexum/Messages.h"

using namespace FenwixEnums;

namespace {

// An empty constant reads back as this value. The tests also pass it to EquationGet in the place
// after the temperature.
constexpr double kEmpty = -32767.0;

// Turns a plain number into the status type so the cases can use raw numbers. The cast has no
// range check, so a wrong number would go through unnoticed.
PropertyStatus Status(int s) {
    return static_cast<PropertyStatus>(s);
}

// Needed because a sum such as 59 + LiquidDensity is an int, which C++ does not convert to an enum
// by itself.
PropertyId Item(int id) {
    return static_cast<PropertyId>(id);
}

// Counts the entries the log holds at the moment of the call. A test that checks a later step
// under a key already used has to clear the log first.
int Errors(const char* key) {
    return plat::HostLog().Count(plat::LogKind::Error, key);
}

// The order matters. SetToEmpty resets the id to 0, so the id must follow it. The name goes in
// before the id because names added under an id of 10000 or more gain a star; this way "MyOil"
// stays "MyOil" even with id 12345.
std::unique_ptr<ComponentInfo> Component(long id, const char* name) {
    auto c = std::make_unique<ComponentInfo>(nullptr, Text());
    c->SetToEmpty();
    c->NamePut(0, name);
    c->IdPut(id);
    return c;
}

// Slot i gets subgroup i + 1, so the subgroup number shows where a group stood before a deletion.
// The count of 2 sets these groups apart from one added by command, which has a count of 1.
void GiveGroups(ComponentInfo& c, int n) {
    c.CreateUnifacGroups(static_cast<unsigned>(n));
    for (int i = 0; i < n; ++i) {
        c.SetAtomicGroup(i, i + 1);
        c.SetNumberGroup(i, 2);
    }
}

// Counts record headers: rfind with position 0 matches at the start of the line alone. A file that
// does not open yields no lines and so gives 0.
int RecordsIn(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.rfind("COMPONENT_7dj28sz", 0) == 0 ? 1 : 0;
    return n;
}

class ComponentCommandsTest : public HostTest {};

// The word after the command is a position counted from zero, and the subgroup stored is one
// higher. A full component still returns true, since the command was taken; the log tells of the
// refusal.
TEST_F(ComponentCommandsTest, AddUnifacSubgroupTakesTheListNumberAndStopsAtNineGroups) {
    struct Case {
        int groupsBefore;
        const char* command;
        int groupsAfter;
        // In the full case nothing is added, so this is the ninth group that GiveGroups made.
        int lastSubgroup;  // of the group added
        int full;          // "UNIFACisFull" reported
    };
    // Traced: "4" gives subgroup 5 and "0" gives 1, while a missing word or "CH3" gives 0. The row
    // with nine groups must stay last, because the check after the loop reads the log it leaves.
    const Case cases[] = {
        {2, "AddUNIFAC_SubGroup 4", 3, 5, 0},   {2, "AddUNIFAC_SubGroup", 3, 0, 0},
        {0, "AddUNIFAC_SubGroup CH3", 1, 0, 0}, {8, "AddUNIFAC_SubGroup 0", 9, 1, 0},
        {9, "AddUNIFAC_SubGroup 4", 9, 9, 1},
    };
    for (const Case& k : cases) {
        // Without this the error count of one case would run on into the next.
        plat::HostLog().Clear();
        auto c = Component(12345, "MyOil");
        GiveGroups(*c, k.groupsBefore);
        EXPECT_TRUE(c->Message(k.command)) << k.command;
        // Stops the test on a wrong count, as the lines below use it to index the last group.
        ASSERT_EQ(c->GetNumberOfGroups(), k.groupsAfter) << k.command;
        EXPECT_EQ(c->GetAtomicGroup(k.groupsAfter - 1), k.lastSubgroup) << k.command;
        // In the full case the last group comes from GiveGroups with a count of 2, so a check for
        // 1 would not hold.
        if (!k.full) {
            EXPECT_EQ(c->GetNumberGroup(k.groupsAfter - 1), 1) << k.command;
        }
        EXPECT_EQ(Errors("UNIFACisFull"), k.full) << k.command;
    }
    const plat::LogEntry* full = plat::HostLog().Last(plat::LogKind::Error, "UNIFACisFull");
    ASSERT_TRUE(full);
    // The number reported is 10, the group that would have come after the nine held. std::get
    // needs the exact type stored, here int64_t.
    EXPECT_EQ(std::get<int64_t>(full->args[0]), 10);
}

// Id 5 lies below 10000, which makes this a library component. Refused commands still return true,
// so a caller cannot tell a refusal from success by the result.
TEST_F(ComponentCommandsTest, EditingCommandsAreRefusedOnALibraryComponent) {
    auto c = Component(5, "Propane");
    GiveGroups(*c, 2);
    // A second name, so that the DeleteName command below has a real match it could remove.
    c->NameAdd(new Text("Dimethylmethane"));
    for (const char* command : {"AddUNIFAC_SubGroup 4", "DeleteUNIFAC_SubGroup",
                                "DeleteName a b Dimethylmethane", "AddToUserDB", "Estimate"})
        EXPECT_TRUE(c->Message(command)) << command;
    // One entry for each of the five commands in the loop.
    EXPECT_EQ(Errors("CantEditComp"), 5);
    EXPECT_EQ(c->GetNumberOfGroups(), 2);
    EXPECT_EQ(c->NameGetNumber(), 2);
    // The refusal comes before the user file is created, not after.
    EXPECT_FALSE(std::filesystem::exists(host.WorkDir() + "compuser.txt"));
}

TEST_F(ComponentCommandsTest, DeleteCommandsRemoveTheFirstGroupAndTheNameInTheFourthWord) {
    auto c = Component(12345, "MyOil");
    GiveGroups(*c, 3);
    // The id is 12345 by now, so this name is stored as "Oil two*".
    c->NameAdd(new Text("Oil two"));
    EXPECT_TRUE(c->Message("DeleteUNIFAC_SubGroup"));
    ASSERT_EQ(c->GetNumberOfGroups(), 2);
    // The groups were 1, 2 and 3. With the first one gone, subgroup 2 has moved down to slot 0.
    EXPECT_EQ(c->GetAtomicGroup(0), 2);
    // The name must match as a whole: "Oil" is part of "MyOil" and of "Oil two*", yet neither is
    // removed.
    EXPECT_TRUE(c->Message("DeleteName x y Oil"));
    EXPECT_EQ(c->NameGetNumber(), 2);
    EXPECT_TRUE(c->Message("DeleteName x y MyOil"));
    ASSERT_EQ(c->NameGetNumber(), 1);
    // The name left over moves down to index 0.
    EXPECT_EQ(c->NameGet(0), Text("Oil two*"));
}

TEST_F(ComponentCommandsTest, AddToUserDBAppendsARecordThatReadsBack) {
    auto c = Component(12345, "MyOil");
    c->FormulaPut("C10H22");
    c->BasicPut(CriticalTemperature, 617.7, Status(2));
    c->EquationPutCoef(VapourPressure, 1, -6000.5, Status(2));
    c->CreateUnifacGroups(1);
    c->SetAtomicGroup(0, 2);
    c->SetNumberGroup(0, 10);
    const std::string path = host.WorkDir() + "compuser.txt";

    EXPECT_TRUE(c->Message("AddToUserDB"));
    ASSERT_EQ(Errors("UserCompSaved"), 1);
    EXPECT_EQ(RecordsIn(path), 1);
    // Saving the same component again appends a second record and does not replace the first.
    c->Message("AddToUserDB");
    EXPECT_EQ(RecordsIn(path), 2);

    // The braces matter: with round brackets this line would declare a function and not a file
    // object.
    QnTokenFile file{Text(path)};
    ASSERT_TRUE(file.Open(false));
    ComponentInfo back(nullptr, Text());
    ASSERT_TRUE(back.ReadAscii(file, 1));
    file.Close();
    // No star here, although the id is 12345: the name was put before the id, and reading it back
    // adds none.
    EXPECT_EQ(back.NameGet(0), Text("MyOil"));
    EXPECT_EQ(back.IdGet(), 12345);
    EXPECT_EQ(back.FormulaGet(), Text("C10H22"));
    // Compared exactly, so the text form must carry enough digits to give the same double again.
    EXPECT_EQ(back.BasicGet(CriticalTemperature), 617.7);
    EXPECT_EQ(back.EquationGetCoef(VapourPressure, 1), -6000.5);
    ASSERT_EQ(back.GetNumberOfGroups(), 1);
    EXPECT_EQ(back.GetNumberGroup(0), 10);

    // "ReadFromUserDB" reads the one record of the file "test".
    std::filesystem::copy_file(path, host.WorkDir() + "test");
    // Name and id differ from those in the file, so the name found afterwards must have come from
    // the record read.
    auto other = Component(23456, "Other");
    EXPECT_TRUE(other->Message("ReadFromUserDB"));
    EXPECT_EQ(other->NameGet(0), Text("MyOil"));
    EXPECT_EQ(other->BasicGet(CriticalTemperature), 617.7);
    std::filesystem::remove(host.WorkDir() + "test");
    plat::HostLog().Clear();
    // With the file gone the read fails, and the command still returns true. The log was cleared
    // above, so the one CompIntErr belongs to this call.
    EXPECT_TRUE(other->Message("ReadFromUserDB"));
    EXPECT_EQ(Errors("CompIntErr"), 1);
}

// A library component is shared by every fluid package that holds it: a
// record read for it lands in a new user component of the component database
// manager, named and numbered uniquely, and the library component stays.
TEST_F(ComponentCommandsTest, ReadFromUserDBOnALibraryComponentFillsAnEditableCopy) {
    ComponentDBManager::SetHierarchy(Text());
    ComponentDBManager manager(nullptr);
    // The manager keeps this component, as GetInternalComponent(19) returns the same pointer
    // further down, so the test does not delete it.
    ComponentInfo* water = manager.GetAndFinish(19);
    ASSERT_TRUE(water);
    // Taken before the command, to show that the library value does not change.
    const double waterTc = water->BasicGet(CriticalTemperature);
    {
        // The block ends the life of the writing component and its file object before the command
        // reads the file.
        auto oil = Component(12345, "MyOil");
        oil->BasicPut(CriticalTemperature, 617.7, Status(2));
        QnTokenFile out{Text(host.WorkDir() + "test")};
        ASSERT_TRUE(out.Create());
        ASSERT_TRUE(oil->WriteAscii(out));
        ASSERT_TRUE(out.Close());
    }
    plat::HostLog().Clear();
    EXPECT_TRUE(water->Message("ReadFromUserDB"));
    // Unlike the editing commands, reading is not refused here, because the values go into a copy.
    EXPECT_EQ(Errors("CantEditComp"), 0);
    EXPECT_EQ(water->NameGet(0), Text("Water"));
    EXPECT_EQ(water->IdGet(), 19);
    EXPECT_EQ(water->BasicGet(CriticalTemperature), waterTc);
    EXPECT_EQ(manager.GetInternalComponent(19), water);
    ASSERT_EQ(manager.UserComponents().Count(), 1);
    ComponentInfo* copy = manager.UserComponents()[0];
    // The record says "MyOil", and the copy gets a suffix that makes the name unique.
    EXPECT_EQ(copy->NameGet(0), Text("MyOil.1+"));
    EXPECT_EQ(copy->BasicGet(CriticalTemperature), 617.7);
    // The copy is numbered past the database ids and does not take over 12345 from the record.
    EXPECT_GT(copy->IdGet(), ComponentDBManager::kLastDatabaseId);
    EXPECT_NE(copy->IdGet(), 12345);
    EXPECT_EQ(copy->OwnerViewable(), &manager);
    // The manager lists the copy under its own name only.
    EXPECT_FALSE(manager.NameIsUnique("MyOil.1+"));
    EXPECT_TRUE(manager.NameIsUnique("MyOil"));

    // A record that does not read leaves no copy.
    {
        std::ofstream bad(host.WorkDir() + "test");
        // Header and name are well formed, so the failure comes at the unknown key, when part of
        // the record has been read.
        bad << "COMPONENT_7dj28sz 1\nName 2 1 \"Bad\"\nNoSuchKey 2 3\nEND\n";
    }
    plat::HostLog().Clear();
    EXPECT_TRUE(water->Message("ReadFromUserDB"));
    EXPECT_EQ(Errors("QnUserDBReadError"), 1);
    // The one copy counted is that of the first read.
    EXPECT_EQ(manager.UserComponents().Count(), 1);
    EXPECT_EQ(water->NameGet(0), Text("Water"));
    std::filesystem::remove(host.WorkDir() + "test");
}

TEST_F(ComponentCommandsTest, UserDatabaseThatCannotBeOpenedIsReported) {
    // A directory under the file's name makes the open fail.
    std::filesystem::create_directory(host.WorkDir() + "compuser.txt");
    auto c = Component(12345, "MyOil");
    EXPECT_TRUE(c->Message("AddToUserDB"));
    EXPECT_EQ(Errors("UserCompSaved"), 0);
    // Which of the two keys is logged may depend on how the open fails, so the sum accepts either
    // one but not both.
    EXPECT_EQ(Errors("qncannotopencompuser") + Errors("qncannotcreatecompuser"), 1);
}

TEST_F(ComponentCommandsTest, ChangeRefitsTheSelectedEquationAndPassesTheTextOn) {
    auto c = Component(12345, "MyOil");
    c->BasicPut(CriticalTemperature, 500.0, Status(2));
    c->BasicPut(NormalBoilingPoint, 350.0, Status(2));
    // ln P = 15 - 4000 / T as the vapour-pressure equation.
    const double coef[6] = {15.0, -4000.0, 0.0, 0.0, 0.0, 0.0};
    c->CreateEqObject(VapourPressure, Anto1, Xvar, LnX, ExtrapMethodNone, ExtrapMethodNone, 6, 1.0, 1.0,
                      350.0, 500.0, coef);
    // Taken first, because the refit replaces the equation. At 420 K, ln P = 15 - 9.524 = 5.476,
    // so P is about 239 and the 5 % allowed below is about 12.
    const double before = c->EquationGet(VapourPressure, 420.0, kEmpty);
    EXPECT_FALSE(c->Message("Change"));  // the base does not take "Change"
    // The refit has happened although Message returned false. Nothing here selects an equation or
    // a shape, so vapour pressure and Poly2 are what a new record starts from.
    EXPECT_EQ(c->EquationGetEQType(VapourPressure), Poly2);
    EXPECT_EQ(c->GetPropertyStatus(PropertyIdOf(VapourPressure)), StatusEstimated);
    // The refit follows the old curve.
    EXPECT_NEAR(c->EquationGet(VapourPressure, 420.0, kEmpty), before, 0.05 * before);
}

TEST_F(ComponentCommandsTest, OpenPageAsksForTheDefaultViewAndOthersGoToTheBase) {
    auto c = Component(12345, "MyOil");
    // The number set here comes back in the text of the logged view request, "DefaultView 3".
    c->SetDefaultView(3);
    EXPECT_TRUE(c->Message("OpenPage"));
    const plat::LogEntry* view = plat::HostLog().Last(plat::LogKind::View, "ViewCompact");
    ASSERT_TRUE(view);
    EXPECT_EQ(std::get<std::string>(view->args[0]), "DefaultView 3");
    EXPECT_FALSE(c->Message("NoSuchCommand"));
}

// ---------------------------------------------------------------------------
// RegressClearCoeff

class RegressClearCoeffTest : public ComponentCommandsTest {
protected:
    // Replaces the host's fit functions with fakes that note their name in fits and give fixed
    // results. The tests then see which fits an item calls for and where the results go, with no
    // numerical fitting involved.
    void SetUp() override {
        ComponentCommandsTest::SetUp();
        // Kept so that TearDown can put it back. The fakes hold this fixture's address and must
        // not stay installed once it is gone.
        m_saved = plat::RegressionFits();
        plat::ComponentFits& f = plat::RegressionFits();
        // Builds a fake for a fit with one result. The inner lambda copies name and value, because
        // the parameters of the outer one end with its call.
        auto single = [this](const char* name, double value) {
            return [this, name, value](QuarnSimpleTable*, IndexedComponentInfo* c) {
                EXPECT_EQ(c->GetComponent(), component.get());
                fits.push_back(name);
                return value;
            };
        };
        // The values differ from one another, so a result stored under the wrong constant shows
        // up.
        f.vchar = single("vchar", 0.3);
        f.peneloux = single("peneloux", -0.004);
        f.cavett = single("cavett", 0.62);
        f.kappa1 = single("kappa1", 0.035);
        // This fit gives two results through out; the second, 0.8, is looked for later as
        // DROMIThetaB.
        f.thetaAB = [this](QuarnSimpleTable*, IndexedComponentInfo*, double* out) {
            fits.push_back("theta");
            out[0] = 1.5;
            out[1] = 0.8;
            return true;
        };
        // Three results, which become the coefficients 0 to 2 of the Mathias-Copeman equation.
        f.mathias3 = [this](QuarnSimpleTable*, IndexedComponentInfo*, double* out) {
            fits.push_back("mathias");
            out[0] = 0.7;
            out[1] = -0.2;
            out[2] = 0.4;
            return true;
        };
        component = Component(12345, "MyOil");
        component->BasicPut(CriticalTemperature, 500.0, Status(2));
        component->BasicPut(CriticalPressure, 3000.0, Status(2));
        component->BasicPut(MolecularWeight, 100.0, Status(2));
    }
    void TearDown() override {
        plat::RegressionFits() = m_saved;
        component.reset();
        ComponentCommandsTest::TearDown();
    }
    // Points of y(T), weight 1, at 1 atm.
    void Points(std::initializer_list<double> T, double (*y)(double)) {
        // Drops earlier points, as a shorter list would otherwise leave old rows at the end.
        table.Clear();
        int i = 0;
        for (double t : T) {
            table.SetX(i, t);
            table.SetY(i, y(t));
            table.SetWeight(i, 1.0);
            table.SetQ(i, 101.325);
            ++i;
        }
    }

    std::unique_ptr<ComponentInfo> component;
    QuarnSimpleTable table;
    // Names of the fits in the order they were called; the tests compare that order too.
    std::vector<std::string> fits;

private:
    plat::ComponentFits m_saved;
};

using Fits = std::vector<std::string>;

TEST_F(RegressClearCoeffTest, EachItemBringsItsModelConstants) {
    // The fakes ignore the y values, but the temperatures count: 300 and 450 become the range
    // checked at the end.
    Points({300.0, 350.0, 400.0, 450.0}, [](double T) { return 10.0 - 0.01 * T; });
    struct Case {
        int id;
        Fits fits;
    };
    // An equation's item number is 59 plus its TDep. For vapour pressure, kappa1 has to be fitted
    // before mathias.
    const Case cases[] = {
        {59 + LiquidDensity, {"vchar", "peneloux"}},
        {59 + VapourPressure, {"kappa1", "mathias"}},
        {59 + EnthalpyOfVapourization, {"cavett"}},
        {59 + LiquidViscosity, {"theta"}},
    };
    for (const Case& k : cases) {
        fits.clear();
        // Set anew before each call, so the 0 found afterwards shows that the call itself cleared
        // the flag.
        component->SetFixCoeffFlag(0, 1);
        component->RegressClearCoeff(Item(k.id), &table, nullptr);
        EXPECT_EQ(fits, k.fits) << k.id;
        EXPECT_EQ(component->GetFixCoeffFlag(0), 0) << k.id;
    }
    // Checked after the loop: the four passes share one component, so a later pass must not
    // disturb the constants of an earlier one.
    EXPECT_EQ(component->BasicGet(COSTALDCharacteristicVolume), 0.3);
    EXPECT_EQ(component->BasicGet(PenelouxVolumeTranslation), -0.004);
    EXPECT_EQ(component->BasicGet(PRSVKappa1), 0.035);
    EXPECT_EQ(component->GetPropertyStatus(PropertyIdOf(PRSVKappa1)), StatusRegressed);
    EXPECT_EQ(component->BasicGet(CavettParameter), 0.62);
    EXPECT_EQ(component->BasicGet(DROMIThetaB), 0.8);
    // The Mathias-Copeman constants take the table's range.
    EXPECT_EQ(component->EquationGetCoef(PRMathiasCopeman, 2), 0.4);
    EXPECT_EQ(component->EquationGetTmin(PRMathiasCopeman), 300.0);
    EXPECT_EQ(component->EquationGetTmax(PRMathiasCopeman), 450.0);
}

TEST_F(RegressClearCoeffTest, HeatOfVaporisationWithoutPointsFitsNothing) {
    // Points was not called, so the table is empty; the Cavett fit is skipped and its constant
    // stays empty.
    component->RegressClearCoeff(Item(59 + EnthalpyOfVapourization), &table, nullptr);
    EXPECT_TRUE(fits.empty());
    EXPECT_EQ(component->BasicGet(CavettParameter), kEmpty);
}

// Any other item is fitted under the number the caller gives, which for an
// equation already is TDep + 59.
TEST_F(RegressClearCoeffTest, OtherItemsAreFittedUnderTheirOwnNumber) {
    // A liquid heat capacity Cp = 100 + 0.5 T (kJ/kmol K) on the default polynomial.
    Points({300.0, 320.0, 340.0, 360.0, 380.0, 400.0}, [](double T) { return 100.0 + 0.5 * T; });
    // The item number already holds the 59, so adding it again inside would miss the equation. The
    // result is 1 when the fit succeeds.
    EXPECT_EQ(component->RegressClearCoeff(Item(59 + LiquidHeatCapacity), &table, nullptr), 1);
    EXPECT_EQ(component->GetPropertyStatus(PropertyIdOf(LiquidHeatCapacity)), StatusRegressed);
    // Both temperatures lie between table points. The values wanted are 255 and 295, and a
    // straight line fits a polynomial exactly, hence the narrow tolerance.
    for (double T : {310.0, 390.0})
        EXPECT_NEAR(component->EquationGet(LiquidHeatCapacity, T, kEmpty), 100.0 + 0.5 * T, 1e-6) << T;
    EXPECT_EQ(component->EquationGetTmin(LiquidHeatCapacity), 300.0);
    EXPECT_EQ(component->EquationGetTmax(LiquidHeatCapacity), 400.0);
    // No model constants go with the liquid heat capacity, so none of the fakes ran.
    EXPECT_TRUE(fits.empty());
}

}  // namespace
