// The flash settings: library defaults and statuses without a framework flash
// control, reading and writing through a scripted one (failures included),
// references held by copies, the reset to defaults and the stored versions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "HostTest.h"
#include "ScriptedFlashControl.h"
#include "calvex/PropertyIds.h"
#include "calvex_api/CalvexApi.h"
#include "flash/FlashControl.h"
#include "framework/COMPropertyMaps.h"
#include "nexum/BinaryFile.h"

using flashtest::ScriptedFlashControl;
using FC = FlashControl;

namespace {

constexpr double kEmpty = -32767.0;
constexpr HRESULT kRefused = static_cast<HRESULT>(0x80041234u);

int Id(const char* name) {
    return calvex::FindPropertyId(name);
}

// The library defaults as the settings table gives them, by code.
struct DefaultRow {
    FC::QnFlashControl code;
    double value;
};
const DefaultRow kDefaults[] = {
    {FC::StabTest, 1.0},         {FC::MaxIter, 100},
    {FC::MaxPhases, 3},          {FC::MaxLiqPhases, kEmpty},
    {FC::ErrorTolerance, 1e-12}, {FC::RelativeTolerance, 0.0},
    {FC::PInit, 100.0},          {FC::PMin, 1e-4},
    {FC::PMax, 320000.0},        {FC::PDelta, 1.2},
    {FC::TInit, 423.0},          {FC::TMin, 2.0},
    {FC::TMax, 3000.0},          {FC::TDelta, 70.0},
    {FC::TTolerance, 1e-7},      {FC::PTolerance, 1e-4},
    {FC::HTolerance, 1e-4},      {FC::VTolerance, 1e-4},
    {FC::TrivialXTol, 5e-5},     {FC::TrivialKTol, 5e-4},
    {FC::StableTolerance, 1e-5},
};

// The codes a reset sets from its argument.
const std::vector<int> kResetCodes = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 25};

class FlashControlTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_EQ(CoCreateInstance(CLSID_PropertyEnumerationRegistry, nullptr, 23,
                                   IPropertyEnumerationRegistry::iid, reinterpret_cast<void**>(&m_registry)),
                  S_OK);
        SetCOMPropertyEnumerationRegistry(m_registry);
        com = new ScriptedFlashControl;
        com->maxIterations = 250;
        com->absoluteTolerance = 1e-9;
        com->relativeTolerance = 1e-6;
        com->trivialTolerance = 1e-3;
        com->maxPhases = 2;
        com->stabilityMethod = 3;
        com->records[Id("Pressure")] = {50.0, 1.0, 9000.0, 2.0, 1e-3};
        com->records[Id("Temperature")] = {300.0, 100.0, 900.0, 20.0, 1e-6};
        com->records[Id("Enthalpy")] = {1.0, 2.0, 3.0, 4.0, 5e-3};
        com->records[Id("StablePhaseCriterion")] = {kEmpty, kEmpty, kEmpty, kEmpty, 1e-4};
        plat::HostLog().Clear();
    }
    void TearDown() override {
        com->Release();
        SetCOMPropertyEnumerationRegistry(nullptr);
        m_registry->Release();
        HostTest::TearDown();
    }

    static bool Logged(const std::string& key, HRESULT hr) {
        const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, key);
        return e && e->args.size() == 1 && std::holds_alternative<int64_t>(e->args[0]) &&
               std::get<int64_t>(e->args[0]) == hr;
    }

    ScriptedFlashControl* com = nullptr;

private:
    IPropertyEnumerationRegistry* m_registry = nullptr;
};

TEST_F(FlashControlTest, WithoutAFlashControlTheDefaultsAnswerAndSettersOnlyMarkTheStatus) {
    FC fc;
    for (const DefaultRow& r : kDefaults) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(fc.GetControlVariable(r.code, 0), r.value);
        EXPECT_EQ(fc.GetControlVariable(r.code, 1), r.value);
    }
    EXPECT_EQ(fc.getStabTest(0), FC::Minimal);
    EXPECT_EQ(fc.getFlashMethod(0), FC::AcceleratedSuccessiveSubstitution);
    EXPECT_EQ(fc.getMaxLiqPhases(), 3) << "no liquid count set: the phase count";

    fc.setPInit(500.0);
    EXPECT_EQ(fc.getPInit(0), 100.0);
    EXPECT_EQ(fc.GetPInitStatus(), FC::Specified);
    fc.setMaxIter(7);
    fc.setHTolerance(0.5);
    EXPECT_EQ(fc.getMaxIter(0), 100);
    EXPECT_EQ(fc.getHTolerance(0), 1e-4);
    EXPECT_EQ(fc.GetMaxIterStatus(), FC::Specified);
    EXPECT_EQ(fc.GetHToleranceStatus(), FC::Specified);
    // Variables that live nowhere cannot even be marked.
    fc.setVTolerance(1.0);
    fc.setTrivialKTol(1.0);
    fc.setEnvMaxPt(1.0);
    fc.setEnvMaxDz(1.0);
    EXPECT_EQ(fc.GetVToleranceStatus(), FC::LibraryDefault);
    EXPECT_EQ(fc.GetTrivialKTolStatus(), FC::LibraryDefault);
    EXPECT_EQ(fc.GetEnvMaxPtIndexStatus(), 0);
    EXPECT_EQ(fc.GetEnvMaxDzIndexStatus(), 0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

TEST_F(FlashControlTest, CodesWithoutAValueGiveTheEmptyValue) {
    FC fc;
    fc.SetCOMFlashControl(com);
    for (int code : {1, 21, 22, 23, 24, 26, -1}) {
        for (unsigned char useDefaults : {0, 1}) {
            EXPECT_EQ(fc.GetControlVariable(static_cast<FC::QnFlashControl>(code), useDefaults), kEmpty)
                << code << ' ' << int(useDefaults);
        }
    }
    // With the flash control: no liquid count, no V tolerance, a zero K tolerance.
    EXPECT_EQ(fc.GetControlVariable(FC::MaxLiqPhases, 0), 0.0);
    EXPECT_EQ(fc.getMaxLiqPhases(), 0);
    EXPECT_EQ(fc.GetControlVariable(FC::VTolerance, 0), kEmpty);
    EXPECT_EQ(fc.GetControlVariable(FC::TrivialKTol, 0), 0.0);
}

TEST_F(FlashControlTest, ResetSetsTheStatusesFromItsArgument) {
    FC fc;
    // Envelope statuses come only from old records; a reset leaves them.
    BinaryFile f{"", "case", BinaryFile::Tagged};
    ASSERT_TRUE(f.OpenInMemory());
    f.WriteUInt(3);
    for (int i = 0; i < 4; ++i) f.WriteInt(1), f.WriteInt(0);
    for (int i = 0; i < 16; ++i) f.WriteDouble(1e-3), f.WriteInt(0);
    f.WriteInt(10), f.WriteInt(1), f.WriteInt(3), f.WriteInt(1);
    f.WriteDouble(0.5), f.WriteInt(1), f.WriteDouble(0.1), f.WriteInt(1);
    ASSERT_TRUE(f.SeekTo(0));
    ASSERT_TRUE(fc.RecallClassData(f));

    for (bool withCom : {false, true}) {
        SCOPED_TRACE(withCom ? "with a flash control" : "without");
        if (withCom) fc.SetCOMFlashControl(com);
        fc.setFlashMethod(FC::SuccessiveSubstitution);
        fc.Reset(1);
        for (int code : kResetCodes) EXPECT_EQ(fc.GetStatus(code), FC::LibraryDefault) << code;
        fc.setFlashMethod(FC::SuccessiveSubstitution);
        fc.Reset(0);
        for (int code : kResetCodes) EXPECT_EQ(fc.GetStatus(code), FC::Specified) << code;
        EXPECT_EQ(fc.GetStatus(FC::FlashMethod), FC::LibraryDefault);
        for (int code : {21, 22, 23, 24}) EXPECT_EQ(fc.GetStatus(code), FC::Specified) << code;
        EXPECT_EQ(fc.GetEnvMaxPtIndexStatus(), 1);
    }
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

TEST_F(FlashControlTest, ResetToDefaultsWritesTheLibraryDefaultsIntoTheFlashControl) {
    FC fc;
    fc.SetCOMFlashControl(com);
    fc.Reset(1);
    EXPECT_EQ(com->maxIterations, 100);
    EXPECT_EQ(com->maxPhases, 3);
    EXPECT_EQ(com->absoluteTolerance, 1e-12);
    EXPECT_EQ(com->relativeTolerance, 0.0);
    EXPECT_EQ(com->trivialTolerance, 5e-5);
    EXPECT_EQ(com->stabilityMethod, 1);
    using R = ScriptedFlashControl::Record;
    EXPECT_EQ(com->records[Id("Pressure")], (R{100.0, 1e-4, 320000.0, 1.2, 1e-4}));
    EXPECT_EQ(com->records[Id("Temperature")], (R{423.0, 2.0, 3000.0, 70.0, 1e-7}));
    EXPECT_EQ(com->records[Id("Enthalpy")], (R{1.0, 2.0, 3.0, 4.0, 1e-4}))
        << "only the tolerance is the library's";
    EXPECT_EQ(com->records[Id("StablePhaseCriterion")], (R{kEmpty, kEmpty, kEmpty, kEmpty, 1e-5}));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

// Reset(false) asserts what the flash control holds: no value may change,
// the enthalpy tolerance of its "Enthalpy" record included.
TEST_F(FlashControlTest, ResetToCurrentValuesKeepsEveryValueOfTheFlashControl) {
    FC fc;
    fc.SetCOMFlashControl(com);
    const auto before = com->records;
    const int iterations = com->maxIterations;
    const double trivial = com->trivialTolerance;
    fc.Reset(0);
    EXPECT_EQ(com->records, before);
    EXPECT_EQ(com->maxIterations, iterations);
    EXPECT_EQ(com->trivialTolerance, trivial);
    EXPECT_EQ(com->stabilityMethod, 3);
    EXPECT_EQ(fc.getHTolerance(0), 5e-3);
    EXPECT_EQ(fc.getHTolerance(1), 1e-4);
}

TEST_F(FlashControlTest, GettersReadTheFlashControlUnlessDefaultsAreAsked) {
    FC fc;
    fc.SetCOMFlashControl(com);
    struct Row {
        FC::QnFlashControl code;
        double fromCom;
    };
    const Row rows[] = {
        {FC::StabTest, 3},
        {FC::MaxIter, 250},
        {FC::MaxPhases, 2},
        {FC::ErrorTolerance, 1e-9},
        {FC::RelativeTolerance, 1e-6},
        {FC::PInit, 50.0},
        {FC::PMin, 1.0},
        {FC::PMax, 9000.0},
        {FC::PDelta, 2.0},
        {FC::PTolerance, 1e-3},
        {FC::TInit, 300.0},
        {FC::TMin, 100.0},
        {FC::TMax, 900.0},
        {FC::TDelta, 20.0},
        {FC::TTolerance, 1e-6},
        {FC::HTolerance, 5e-3},
        {FC::TrivialXTol, 1e-3},
        {FC::StableTolerance, 1e-4},
    };
    for (const Row& r : rows) EXPECT_EQ(fc.GetControlVariable(r.code, 0), r.fromCom) << r.code;
    for (const DefaultRow& r : kDefaults) EXPECT_EQ(fc.GetControlVariable(r.code, 1), r.value) << r.code;
    EXPECT_EQ(fc.getStabTest(0), FC::Extensive);
    EXPECT_EQ(fc.getMaxIter(0), 250);
    EXPECT_EQ(fc.getPMax(0), 9000.0);

    // A failed get leaves the library default; a record without an id is not read.
    com->failures["get_MaximumNumberOfIterations"] = kRefused;
    com->failures["GetVariable"] = kRefused;
    EXPECT_EQ(fc.getMaxIter(0), 100);
    EXPECT_EQ(fc.getTMax(0), 3000.0);
}

TEST_F(FlashControlTest, AStabilityMethodOutsideTheFourIsNone) {
    FC fc;
    com->stabilityMethod = 7;
    fc.SetCOMFlashControl(com);
    EXPECT_EQ(fc.getStabTest(0), FC::None);
    EXPECT_EQ(fc.GetControlVariable(FC::StabTest, 0), kEmpty);
    EXPECT_EQ(fc.getStabTest(1), FC::Minimal);
    EXPECT_EQ(fc.GetControlVariable(FC::StabTest, 1), 1.0);
}

TEST_F(FlashControlTest, SettersWriteThroughAndSearchRecordsKeepTheirOtherFields) {
    FC fc;
    fc.SetCOMFlashControl(com);
    fc.setMaxIter(40);
    fc.setMaxPhases(1);
    fc.setErrorTolerance(1e-11);
    fc.setRelativeTolerance(1e-7);
    fc.setTrivialXTol(2e-4);
    fc.setStabTest(FC::Medium);
    EXPECT_EQ(com->maxIterations, 40);
    EXPECT_EQ(com->maxPhases, 1);
    EXPECT_EQ(com->absoluteTolerance, 1e-11);
    EXPECT_EQ(com->relativeTolerance, 1e-7);
    EXPECT_EQ(com->trivialTolerance, 2e-4);
    EXPECT_EQ(com->stabilityMethod, 2);

    using R = ScriptedFlashControl::Record;
    fc.setPMax(5000.0);
    fc.setPTolerance(1e-5);
    EXPECT_EQ(com->records[Id("Pressure")], (R{50.0, 1.0, 5000.0, 2.0, 1e-5}));
    fc.setTInit(350.0);
    fc.setTDelta(5.0);
    EXPECT_EQ(com->records[Id("Temperature")], (R{350.0, 100.0, 900.0, 5.0, 1e-6}));
    fc.setHTolerance(0.01);
    EXPECT_EQ(com->records[Id("Enthalpy")], (R{1.0, 2.0, 3.0, 4.0, 0.01}));
    fc.setStableTolerance(1e-8);
    EXPECT_EQ(com->records[Id("StablePhaseCriterion")], (R{kEmpty, kEmpty, kEmpty, kEmpty, 1e-8}));
    for (int code : {2, 3, 5, 6, 9, 16, 11, 14, 17, 19, 25, 0})
        EXPECT_EQ(fc.GetStatus(code), FC::Specified) << code;
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

TEST_F(FlashControlTest, AFailedWriteIsReportedWithItsKeyAndRestoresTheStatus) {
    struct Case {
        const char* failing;  // the flash control's operation that refuses
        FC::QnFlashControl code;
        std::function<void(FC&)> set;
        const char* key;
    };
    const Case cases[] = {
        {"put_StabilityTestMethod", FC::StabTest, [](FC& f) { f.setStabTest(FC::None); },
         "FlashControl-put_StatbilityTestMethodFailed"},
        {"put_MaximumNumberOfIterations", FC::MaxIter, [](FC& f) { f.setMaxIter(5); },
         "FlashControl-put_MaximumNumberOfIterationsFailed"},
        {"put_MaximumNumberOfEquilibriumPhases", FC::MaxPhases, [](FC& f) { f.setMaxPhases(2); },
         "FlashControl-put_MaximumNumberOfEquilibriumPhasesFailed"},
        {"put_AbsoluteTolerance", FC::ErrorTolerance, [](FC& f) { f.setErrorTolerance(1e-3); },
         "FlashControl-put_AbsoluteToleranceFailed"},
        {"put_RelativeTolerance", FC::RelativeTolerance, [](FC& f) { f.setRelativeTolerance(1e-3); },
         "FlashControl-put_RelativeToleranceFailed"},
        {"put_TrivialSolutionTolerance", FC::TrivialXTol, [](FC& f) { f.setTrivialXTol(1e-3); },
         "FlashControl-PutVariableFailed"},
        {"PutVariable", FC::PMin, [](FC& f) { f.setPMin(2.0); }, "FlashControl-PutVariableFailed"},
        {"PutVariable", FC::TTolerance, [](FC& f) { f.setTTolerance(1e-3); },
         "FlashControl-PutVariableFailed"},
        {"PutVariable", FC::StableTolerance, [](FC& f) { f.setStableTolerance(1e-3); },
         "FlashControl-PutVariableFailed"},
        {"PutVariable", FC::HTolerance, [](FC& f) { f.setHTolerance(1e-3); },
         "FlashControl-PutVariableFailed"},
        {"GetVariable", FC::HTolerance, [](FC& f) { f.setHTolerance(1e-3); },
         "FlashControl-PutVariableFailed"},
        // A record that cannot be read is not rewritten with made-up fields.
        {"GetVariable", FC::PMax, [](FC& f) { f.setPMax(1.0); }, "FlashControl-PutVariableFailed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + " " + c.key);
        FC fc;  // every status 0
        fc.SetCOMFlashControl(com);
        const auto records = com->records;
        com->failures = {{c.failing, kRefused}};
        plat::HostLog().Clear();
        c.set(fc);
        EXPECT_TRUE(plat::HostLog().ExpectErrors({c.key}));
        EXPECT_TRUE(Logged(c.key, kRefused));
        EXPECT_EQ(fc.GetStatus(c.code), FC::LibraryDefault);
        EXPECT_EQ(com->records, records);
        com->failures.clear();
    }
}

TEST_F(FlashControlTest, ARecordNameWithoutAnIdWritesNothing) {
    SetCOMPropertyEnumerationRegistry(nullptr);  // every id lookup fails
    FC fc;
    fc.SetCOMFlashControl(com);
    const auto records = com->records;
    fc.setPMax(1.0);
    fc.setHTolerance(1.0);
    fc.setStableTolerance(1.0);
    EXPECT_EQ(com->records, records);
    EXPECT_EQ(com->calls["PutVariable"], 0);
    EXPECT_EQ(fc.GetPMaxStatus(), FC::Specified);
    EXPECT_EQ(fc.getPMax(0), 320000.0) << "no record to read: the default";
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

TEST_F(FlashControlTest, CopiesHoldTheirOwnReferences) {
    const ULONG base = com->Refs();
    {
        FC fc;
        fc.SetCOMFlashControl(com);
        fc.SetCOMFlashControl(com);
        fc.SetCOMFlashControl(nullptr);
        EXPECT_EQ(com->Refs(), base + 1) << "the same pointer twice takes one reference";
        EXPECT_EQ(fc.GetCOMFlashControl(), com);

        fc.setMaxIter(9);
        FC copy(fc);
        EXPECT_EQ(com->Refs(), base + 2);
        EXPECT_EQ(copy.GetMaxIterStatus(), FC::Specified);
        FC assigned;
        assigned = copy;
        FC& same = assigned;
        assigned = same;  // self-assignment
        EXPECT_EQ(com->Refs(), base + 3);

        FC child(&fc);
        EXPECT_EQ(child.GetCOMFlashControl(), nullptr);
        EXPECT_EQ(child.getDefaultControl(), &fc);
        EXPECT_EQ(child.GetMaxIterStatus(), FC::Specified);
        EXPECT_EQ(com->Refs(), base + 3);

        // Another control replaces the one held and releases it.
        auto* other = new ScriptedFlashControl;
        assigned.SetCOMFlashControl(other);
        EXPECT_EQ(com->Refs(), base + 2);
        EXPECT_EQ(other->Refs(), 2u);
        other->Release();
        copy = FC();
        EXPECT_EQ(com->Refs(), base + 1);
    }
    EXPECT_EQ(com->Refs(), base) << "every copy released its reference";
}

// --- store and recall --------------------------------------------------------

class FlashControlRecords : public FlashControlTest {
protected:
    void SetUp() override {
        FlashControlTest::SetUp();
        ASSERT_TRUE(file.OpenInMemory());
    }
    void Rewind() { ASSERT_TRUE(file.SeekTo(0)); }

    // A record of versions 3 to 5 as those versions wrote it: each variable
    // in code order, a value and its status; ints for the integer settings.
    void WriteStoredVariables(unsigned version) {
        file.WriteUInt(version);
        file.WriteInt(2), file.WriteInt(1);                   // StabTest
        file.WriteInt(0), file.WriteInt(0);                   // FlashMethod
        file.WriteInt(60), file.WriteInt(1);                  // MaxIter
        file.WriteInt(1), file.WriteInt(0);                   // MaxPhases
        if (version > 3) file.WriteInt(1), file.WriteInt(1);  // MaxLiqPhases
        const double values[] = {1e-10, 1e-5, 80.0, 0.5,  7000.0, 1.5,  310.0, 150.0,
                                 700.0, 30.0, 1e-8, 1e-2, 3e-4,   1e-3, 7e-5,  8e-4};
        int status = 0;
        for (double v : values) file.WriteDouble(v), file.WriteInt(status ^= 1);
        file.WriteInt(40), file.WriteInt(1);                         // EnvMaxPt
        file.WriteInt(5), file.WriteInt(0);                          // EnvAvgIter
        file.WriteDouble(0.2), file.WriteInt(0);                     // EnvMaxStep
        file.WriteDouble(0.05), file.WriteInt(1);                    // EnvMaxDz
        if (version >= 5) file.WriteDouble(2e-6), file.WriteInt(1);  // StableTolerance
    }

    BinaryFile file{"", "case", BinaryFile::Tagged};
};

TEST_F(FlashControlRecords, VersionSixIsAllThatIsStoredAndRestoresNoValue) {
    FC fc;
    fc.SetCOMFlashControl(com);
    ASSERT_TRUE(fc.StoreClassData(file));
    const int64_t size = file.Size();
    file.WriteDouble(1.0);  // whatever follows belongs to someone else
    Rewind();
    const auto records = com->records;
    FC back;
    back.SetCOMFlashControl(com);
    ASSERT_TRUE(back.RecallClassData(file));
    EXPECT_EQ(file.CurOffset(), size);
    EXPECT_EQ(com->records, records);
    EXPECT_EQ(com->maxIterations, 250);
    EXPECT_EQ(back.GetMaxIterStatus(), FC::Specified) << "the flash control's values are asserted";
}

TEST_F(FlashControlRecords, VersionsThreeToFiveApplyEachValueAndTakeItsStatus) {
    using R = ScriptedFlashControl::Record;
    for (unsigned version : {3u, 4u, 5u}) {
        SCOPED_TRACE(version);
        file.OpenInMemory();
        WriteStoredVariables(version);
        Rewind();
        FC fc;
        fc.SetCOMFlashControl(com);
        ASSERT_TRUE(fc.RecallClassData(file));
        EXPECT_TRUE(file.AtEnd()) << "the layout of the version is read exactly";
        EXPECT_EQ(com->stabilityMethod, 2);
        EXPECT_EQ(com->maxIterations, 60);
        EXPECT_EQ(com->maxPhases, 1);
        EXPECT_EQ(com->absoluteTolerance, 1e-10);
        EXPECT_EQ(com->relativeTolerance, 1e-5);
        EXPECT_EQ(com->records[Id("Pressure")], (R{80.0, 0.5, 7000.0, 1.5, 1e-2}));
        EXPECT_EQ(com->records[Id("Temperature")], (R{310.0, 150.0, 700.0, 30.0, 1e-8}));
        EXPECT_EQ(com->records[Id("Enthalpy")][4], 3e-4);
        EXPECT_EQ(com->trivialTolerance, 7e-5);
        EXPECT_EQ(com->records[Id("StablePhaseCriterion")][4], version >= 5 ? 2e-6 : 1e-4)
            << "untouched before version 5";

        // The stored statuses win over the setters'.
        EXPECT_EQ(fc.GetStatus(FC::StabTest), FC::Specified);
        EXPECT_EQ(fc.GetMaxPhasesStatus(), FC::LibraryDefault);
        EXPECT_EQ(fc.GetMaxLiqPhasesStatus(), version > 3 ? FC::Specified : FC::LibraryDefault);
        EXPECT_EQ(fc.GetErrorTolStatus(), FC::Specified);
        EXPECT_EQ(fc.GetRelativeTolStatus(), FC::LibraryDefault);
        EXPECT_EQ(fc.GetVToleranceStatus(), FC::LibraryDefault);
        EXPECT_EQ(fc.GetTrivialKTolStatus(), FC::LibraryDefault);
        EXPECT_EQ(fc.GetTrivialXTolStatus(), FC::Specified);
        EXPECT_EQ(fc.GetEnvMaxPtIndexStatus(), 1);
        EXPECT_EQ(fc.GetEnvAvgIterStatus(), FC::LibraryDefault);
        EXPECT_EQ(fc.GetEnvMaxDzIndexStatus(), 1);
        EXPECT_EQ(fc.GetStableToleranceStatus(), version >= 5 ? FC::Specified : FC::LibraryDefault);
        EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
    }
}

TEST_F(FlashControlRecords, VersionsOneAndTwoMarkEveryValueReadAsSpecified) {
    // Version 1: construction flag, MaxIter and MaxPhases as doubles, the method.
    file.WriteUInt(1);
    file.WriteByte(1);
    file.WriteDouble(30.0);
    file.WriteDouble(2.0);
    file.WriteInt(0);
    file.WriteShort(7);
    file.WriteByte(0);
    Rewind();
    FC one(1);
    one.SetCOMFlashControl(com);
    ASSERT_TRUE(one.RecallClassData(file));
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(one.GetConstructionFlag(), 0);
    EXPECT_EQ(com->maxIterations, 30);
    EXPECT_EQ(com->maxPhases, 2);
    EXPECT_EQ(com->stabilityMethod, 0);
    for (int code : {0, 2, 3}) EXPECT_EQ(one.GetStatus(code), FC::Specified) << code;
    EXPECT_EQ(one.GetErrorTolStatus(), FC::LibraryDefault);

    // Version 2 adds the tolerances and the search settings.
    file.OpenInMemory();
    file.WriteUInt(2);
    file.WriteByte(1);
    file.WriteDouble(45.0);
    file.WriteDouble(3.0);
    file.WriteInt(3);
    for (double v : {1e-8, 1e-4, 90.0, 0.1, 8000.0, 1.1, 330.0, 120.0, 800.0, 25.0, 1e-5, 2e-3, 4e-4, 9e-4})
        file.WriteDouble(v);
    Rewind();
    FC two(1);
    two.SetCOMFlashControl(com);
    ASSERT_TRUE(two.RecallClassData(file));
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(two.GetConstructionFlag(), 0);
    EXPECT_EQ(com->maxIterations, 45);
    EXPECT_EQ(com->stabilityMethod, 3);
    EXPECT_EQ(com->absoluteTolerance, 1e-8);
    using R = ScriptedFlashControl::Record;
    EXPECT_EQ(com->records[Id("Pressure")], (R{90.0, 0.1, 8000.0, 1.1, 2e-3}));
    EXPECT_EQ(com->records[Id("Temperature")], (R{330.0, 120.0, 800.0, 25.0, 1e-5}));
    EXPECT_EQ(com->records[Id("Enthalpy")][4], 4e-4);
    for (int code : {0, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})
        EXPECT_EQ(two.GetStatus(code), FC::Specified) << code;
    EXPECT_EQ(two.GetTrivialXTolStatus(), FC::LibraryDefault);
}

TEST_F(FlashControlRecords, CountsAndStepsBeyondTheirBoundsAreDamage) {
    // Version 1: the flag, MaxIter and MaxPhases; a flash of 2^31 iterations
    // would not come back.
    struct Row {
        const char* what;
        double maxIter, maxPhases;
    };
    const Row rows[] = {{"iterations", 2147483647.0, 2.0},
                        {"iterations not a number", std::nan(""), 2.0},
                        {"phases", 30.0, 1e9}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        file.OpenInMemory();
        file.WriteUInt(1);
        file.WriteByte(1);
        file.WriteDouble(r.maxIter);
        file.WriteDouble(r.maxPhases);
        file.WriteInt(0);
        file.WriteShort(7);
        file.WriteByte(0);
        Rewind();
        plat::HostLog().Clear();
        FC fc(1);
        fc.SetCOMFlashControl(com);
        const int before = com->maxIterations;
        EXPECT_FALSE(fc.RecallClassData(file));
        EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "CaseFileDamaged"));
        EXPECT_EQ(com->maxIterations, r.maxIter == 30.0 ? 30 : before);
    }
    plat::HostLog().Clear();
}

TEST_F(FlashControlRecords, AReadThatFailsStopsTheRecallAndKeepsWhatWasApplied) {
    WriteStoredVariables(5);
    const std::string whole = file.MemoryContents();
    // Cut the record inside the MaxPhases pair: the version, three pairs and
    // one value, five bytes each.
    BinaryFile cut{"", "case", BinaryFile::Tagged};
    std::string bytes = whole.substr(0, 5 + 7 * 5);
    ASSERT_TRUE(cut.OpenInMemory(bytes));
    FC fc;
    fc.SetCOMFlashControl(com);
    EXPECT_FALSE(fc.RecallClassData(cut));
    EXPECT_EQ(com->maxIterations, 60) << "applied before the failure";
    EXPECT_EQ(com->maxPhases, 2) << "the setting the record did not reach stays as the flash control had it";
    EXPECT_EQ(fc.GetMaxPhasesStatus(), FC::LibraryDefault);

    // A value of the wrong kind is a failed read too, and so is a version never written.
    for (unsigned version : {0u, 7u, 1000u}) {
        BinaryFile f{"", "case", BinaryFile::Tagged};
        ASSERT_TRUE(f.OpenInMemory());
        f.WriteUInt(version);
        f.WriteInt(1);
        ASSERT_TRUE(f.SeekTo(0));
        FC other;
        EXPECT_FALSE(other.RecallClassData(f)) << version;
    }
    BinaryFile wrong{"", "case", BinaryFile::Tagged};
    ASSERT_TRUE(wrong.OpenInMemory());
    wrong.WriteUInt(3);
    wrong.WriteText(Text("StabTest"));
    ASSERT_TRUE(wrong.SeekTo(0));
    FC other;
    EXPECT_FALSE(other.RecallClassData(wrong));
}

TEST_F(FlashControlRecords, FixUpSetsTheDefaultControl) {
    FC parent;
    FC fc;
    EXPECT_TRUE(fc.RecallFixup(&parent));
    EXPECT_EQ(fc.getDefaultControl(), &parent);
}

}  // namespace
