// Phase records: the property cache and its slots, mixing phases into a bulk
// phase, the stored versions, and the calculations through the Peng-Robinson
// package answered by the property framework's stand-in.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "HostTest.h"
#include "calvex/FlashEngine.h"
#include "calvex/PropertyManager.h"
#include "calvex_api/CalvexApi.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "flash/PhaseInfo.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/COMPropertyMaps.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "nexum/BinaryFile.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = -32767.0;

PhaseInfo Phase(double fraction, std::vector<double> x, int type = Liquid1) {
    PhaseInfo p(static_cast<unsigned>(x.size()), 1);
    p.SetPhaseFraction(fraction);
    p.SetPhaseType(type);
    for (size_t i = 0; i < x.size(); ++i) p.GetComposition()[i] = x[i];
    return p;
}

TEST(PhaseInfoSlots, EighteenPropertiesHaveACacheSlot) {
    const std::pair<MajorProperty, int> slots[] = {
        {Enthalpy, 0},
        {Entropy, 1},
        {Volume, 2},
        {MoleWeight, 3},
        {Density, 4},
        {Cp, 5},
        {Cv, 6},
        {Gibbs, 7},
        {Helmholtz, 8},
        {Internal, 9},
        {Viscosity, 10},
        {Conductivity, 11},
        {SurfaceTension, 12},
        {ExcessEnthalpy, 13},
        {ExcessGibbs, 14},
        {SpeedOfSound, 15},
        {JouleThomson, 16},
        {StdLiqVolume, 17},
    };
    for (auto [mp, slot] : slots) EXPECT_EQ(PhaseInfo::PropIdx(mp), slot) << mp;
    for (MajorProperty mp : {MassFrac, Zfactor, LnFugacity, LnFugCoeff, KValue, BaseEnthalpy, UserProperty7})
        EXPECT_EQ(PhaseInfo::PropIdx(mp), -32767) << mp;

    PhaseInfo p(2, 1);
    EXPECT_EQ(p.PhaseProperty(LnFugacity), kEmpty);
    EXPECT_FALSE(p.PhaseProperty(LnFugacity, 1.0));
    EXPECT_TRUE(p.PhaseProperty(StdLiqVolume, 0.087));
    EXPECT_EQ(p.PhaseProperty(StdLiqVolume), 0.087);
    EXPECT_EQ(p.GetOtherProps()[17], 0.087);

    PhaseInfo bare(2, 0);
    EXPECT_FALSE(bare.HasOtherProps());
    EXPECT_EQ(bare.PhaseProperty(Enthalpy), kEmpty);
    EXPECT_FALSE(bare.PhaseProperty(Enthalpy, 1.0));
    EXPECT_EQ(bare.GetPhaseType(), NoPhaseType);
    EXPECT_EQ(bare.GetComposition()[1], kEmpty);
    EXPECT_FALSE(bare.IsActivePhase());

    PhaseInfo none;
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_EQ(none.GetComposition(), nullptr);
    EXPECT_TRUE(none.HasOtherProps());
    none.ResetPhaseInfo(-32767);  // no composition to touch
    bare.ResetPhaseInfo(50);      // never beyond the phase's own two entries
}

TEST(PhaseInfoMixing, TransportPropertiesMixAsFourthRootsAndSomeAreNotMixed) {
    PhaseInfo a = Phase(0.25, {0.5, 0.5});
    PhaseInfo b = Phase(0.75, {0.1, 0.9});
    a.PhaseProperty(Viscosity, 1.0);
    b.PhaseProperty(Viscosity, 16.0);
    a.PhaseProperty(Enthalpy, -100.0);
    b.PhaseProperty(Enthalpy, 300.0);
    a.PhaseProperty(StdLiqVolume, 0.08);
    b.PhaseProperty(StdLiqVolume, 0.12);
    a.PhaseProperty(SurfaceTension, 0.02);  // only one phase has it
    a.PhaseProperty(SpeedOfSound, 300.0);
    b.PhaseProperty(SpeedOfSound, 1200.0);
    PhaseInfo* both[] = {&a, &b};
    PhaseInfo bulk(2, 1);
    bulk.CombineProperties(2, both, -32767);
    // ((0.25 * 1^0.25 + 0.75 * 16^0.25) / 1)^4
    EXPECT_EQ(bulk.PhaseProperty(Viscosity), 9.37890625);
    EXPECT_DOUBLE_EQ(bulk.PhaseProperty(Enthalpy), 0.25 * -100.0 + 0.75 * 300.0);
    EXPECT_DOUBLE_EQ(bulk.PhaseProperty(StdLiqVolume), 0.25 * 0.08 + 0.75 * 0.12);
    EXPECT_EQ(bulk.PhaseProperty(SurfaceTension), kEmpty);
    EXPECT_EQ(bulk.PhaseProperty(SpeedOfSound), kEmpty) << "not mixed even when both have it";
    EXPECT_EQ(bulk.PhaseProperty(Cp), kEmpty) << "neither phase has it";

    // One slot only; the others stay.
    b.PhaseProperty(Enthalpy, 500.0);
    bulk.CombineProperties(2, both, PhaseInfo::PropIdx(Enthalpy));
    EXPECT_DOUBLE_EQ(bulk.PhaseProperty(Enthalpy), 0.25 * -100.0 + 0.75 * 500.0);
    EXPECT_EQ(bulk.PhaseProperty(Viscosity), 9.37890625);

    // No phases: zero; phases without a fraction to weight them: empty.
    bulk.CombineProperties(0, both, -32767);
    EXPECT_EQ(bulk.PhaseProperty(Enthalpy), 0.0);
    a.SetPhaseFraction(0.0);
    b.SetPhaseFraction(kEmpty);
    bulk.CombineProperties(2, both, -32767);
    EXPECT_EQ(bulk.PhaseProperty(Enthalpy), kEmpty);
}

TEST(PhaseInfoMixing, AddingAPhaseWeightsCompositionsAndAddsFractions) {
    PhaseInfo a = Phase(0.25, {0.4, 0.6});
    PhaseInfo b = Phase(0.75, {0.8, 0.2});
    a.PhaseProperty(Viscosity, 1.0);
    b.PhaseProperty(Viscosity, 16.0);
    a += b;
    EXPECT_DOUBLE_EQ(a.GetComposition()[0], 0.25 * 0.4 + 0.75 * 0.8);
    EXPECT_DOUBLE_EQ(a.GetComposition()[1], 0.25 * 0.6 + 0.75 * 0.2);
    EXPECT_EQ(a.GetPhaseFraction(), 1.0);
    EXPECT_EQ(a.PhaseProperty(Viscosity), 9.37890625);

    PhaseInfo three = Phase(0.5, {0.2, 0.3, 0.5});
    a += three;
    EXPECT_EQ(a.GetPhaseFraction(), 1.0) << "other components: nothing changes";
    PhaseInfo unset = Phase(kEmpty, {0.5, 0.5});
    a += unset;
    EXPECT_EQ(a.GetPhaseFraction(), 1.0) << "no fraction to weight by: nothing changes";
    EXPECT_DOUBLE_EQ(a.GetComposition()[0], 0.7);
}

TEST(PhaseInfoCopies, CopiesOwnTheirArrays) {
    PhaseInfo a = Phase(0.3, {0.1, 0.9}, Vapour);
    a.SetTemperature(300.0);
    a.PhaseProperty(Enthalpy, 5.0);
    PhaseInfo copy(a);
    copy.GetComposition()[0] = 0.7;
    copy.PhaseProperty(Enthalpy, 6.0);
    EXPECT_EQ(a.GetComposition()[0], 0.1);
    EXPECT_EQ(a.PhaseProperty(Enthalpy), 5.0);
    EXPECT_EQ(copy.GetTemperature(), 300.0);
    EXPECT_EQ(copy.GetPhaseType(), Vapour);

    PhaseInfo three(3, 0);
    three = a;  // reallocates the composition, creates the cache
    EXPECT_EQ(three.GetCount(), 2u);
    EXPECT_EQ(three.PhaseProperty(Enthalpy), 5.0);
    PhaseInfo bare(2, 0);
    three = bare;  // the source has no cache: neither has the copy
    EXPECT_FALSE(three.HasOtherProps());
    PhaseInfo& same = three;
    three = same;  // self-assignment
    EXPECT_EQ(three.GetCount(), 2u);
}

TEST(PhaseInfoStates, ActiveAndInactive) {
    PhaseInfo p = Phase(0.0, {1.0});
    p.MakeNonActive(1);
    EXPECT_EQ(p.GetState(), PhaseInfo::kInactive) << "no positive fraction";
    p.MakeActive(Vapour);
    EXPECT_EQ(p.GetState(), PhaseInfo::kGiven);
    EXPECT_EQ(p.GetPhaseType(), Liquid1) << "a type it has stays";
    p.SetPhaseFraction(0.2);
    p.MakeNonActive(1);
    EXPECT_EQ(p.GetState(), PhaseInfo::kGiven);
    p.MakeNonActive(0);
    EXPECT_FALSE(p.IsActivePhase());
    PhaseInfo q(1, 1);
    q.MakeActive(Aqueous);
    EXPECT_EQ(q.GetPhaseType(), Aqueous);
    EXPECT_EQ(q.GetPhaseFraction(), 0.0);
}

// --- stored records ------------------------------------------------------------

class PhaseRecords : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(file.OpenInMemory()); }
    void Rewind() { ASSERT_TRUE(file.SeekTo(0)); }
    BinaryFile file{"", "case", BinaryFile::Tagged};
};

TEST_F(PhaseRecords, StoreAndRecallKeepEveryFieldAndTheStandardLiquidVolume) {
    PhaseInfo p = Phase(0.4, {0.25, 0.75}, Aqueous);
    p.SetTemperature(310.0);
    p.SetPressure(150.0);
    p.SetState(PhaseInfo::kCalculated);
    p.SetDecidedBy(PhaseInfo::kByFugacities);
    p.PhaseProperty(Enthalpy, -1234.5);
    p.PhaseProperty(StdLiqVolume, 0.0876);
    ASSERT_TRUE(p.StoreClassData(file));
    PhaseInfo bare(3, 0);
    ASSERT_TRUE(bare.StoreClassData(file));
    Rewind();

    PhaseInfo back(5, 0);
    ASSERT_TRUE(back.RecallClassData(file));
    EXPECT_EQ(back.GetCount(), 2u);
    EXPECT_EQ(back.GetComposition()[1], 0.75);
    EXPECT_EQ(back.GetPhaseType(), Aqueous);
    EXPECT_EQ(back.GetState(), PhaseInfo::kCalculated);
    EXPECT_EQ(back.GetDecidedBy(), PhaseInfo::kByFugacities);
    EXPECT_EQ(back.GetPhaseFraction(), 0.4);
    EXPECT_EQ(back.GetTemperature(), 310.0);
    EXPECT_EQ(back.GetPressure(), 150.0);
    EXPECT_EQ(back.PhaseProperty(Enthalpy), -1234.5);
    EXPECT_EQ(back.PhaseProperty(StdLiqVolume), 0.0876);
    ASSERT_TRUE(back.RecallClassData(file));
    EXPECT_EQ(back.GetCount(), 3u);
    EXPECT_FALSE(back.HasOtherProps()) << "a phase stored without a cache comes back without one";
    EXPECT_TRUE(file.AtEnd());
}

TEST_F(PhaseRecords, OlderVersionsHoldSeventeenProperties) {
    // Version 1: the three small ints as 16-bit values; version 2 as ints.
    for (unsigned version : {1u, 2u}) {
        SCOPED_TRACE(version);
        file.OpenInMemory();
        file.WriteUInt(version);
        file.WriteInt(2);
        if (version == 1) {
            file.WriteShort(Vapour), file.WriteShort(4), file.WriteShort(1);
        } else {
            file.WriteInt(Vapour), file.WriteInt(4), file.WriteInt(1);
        }
        file.WriteDouble(0.6), file.WriteDouble(280.0), file.WriteDouble(90.0);
        file.WriteDouble(0.3), file.WriteDouble(0.7);
        file.WriteInt(1);
        for (int s = 0; s < 17; ++s) file.WriteDouble(100.0 + s);
        file.WriteInt(77);  // the next record
        Rewind();
        PhaseInfo p(2, 1);
        ASSERT_TRUE(p.RecallClassData(file));
        EXPECT_EQ(p.GetPhaseType(), Vapour);
        EXPECT_EQ(p.GetDecidedBy(), PhaseInfo::kByPureVolume);
        EXPECT_EQ(p.GetState(), PhaseInfo::kCalculated);
        EXPECT_EQ(p.GetComposition()[1], 0.7);
        EXPECT_EQ(p.PhaseProperty(Enthalpy), 100.0);
        EXPECT_EQ(p.PhaseProperty(JouleThomson), 116.0);
        EXPECT_EQ(p.PhaseProperty(StdLiqVolume), kEmpty) << "not stored before version 3";
        int32_t next = 0;
        ASSERT_TRUE(file.ReadInt(next));
        EXPECT_EQ(next, 77) << "exactly 17 slots were read";
    }
}

TEST_F(PhaseRecords, ADamagedRecordLeavesThePhaseAsItWas) {
    PhaseInfo stored = Phase(0.5, {0.5, 0.5}, Vapour);
    ASSERT_TRUE(stored.StoreClassData(file));
    const std::string whole = file.MemoryContents();
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string hugeCount;
    {
        BinaryFile f{"", "x", BinaryFile::Tagged};
        f.OpenInMemory();
        f.WriteUInt(3), f.WriteInt(2000000000), f.WriteInt(0), f.WriteInt(0), f.WriteInt(0);
        f.WriteDouble(0), f.WriteDouble(0), f.WriteDouble(0);
        hugeCount = f.MemoryContents();
    }
    std::string future = whole;
    future[1] = 9;  // version 9 (little-endian u32 after the tag)
    const Case cases[] = {
        {"cut in the cache", whole.substr(0, whole.size() - 20)},
        {"cut in the composition", whole.substr(0, 5 + 4 * 5 + 3 * 9 + 9)},
        {"count beyond the file", hugeCount},
        {"unknown version", future},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BinaryFile f{"", "case", BinaryFile::Tagged};
        ASSERT_TRUE(f.OpenInMemory(c.bytes));
        PhaseInfo p = Phase(0.1, {0.9, 0.1, 0.0}, Aqueous);
        p.PhaseProperty(Cp, 75.0);
        EXPECT_FALSE(p.RecallClassData(f));
        EXPECT_EQ(p.GetCount(), 3u);
        EXPECT_EQ(p.GetPhaseType(), Aqueous);
        EXPECT_EQ(p.GetComposition()[0], 0.9);
        EXPECT_EQ(p.PhaseProperty(Cp), 75.0);
    }
}

// --- through the Peng-Robinson package ------------------------------------------

// Databank ids (component_ids.csv): methane 1, propane 3.
class PengRobinsonPhases : public HostTest {
protected:
    void Build(std::vector<long> ids) {
        ComponentDBManager::SetHierarchy(Text());
        m_fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
        m_cm = std::make_unique<ComponentManager>(nullptr);
        for (long id : ids) ASSERT_TRUE(m_cm->AddComponent(static_cast<int>(id), 0)) << id;
        package = m_cm->GetPP(Text("pr"));
        ASSERT_NE(package, nullptr);
        info = std::make_unique<PropertyInfo>(m_cm->GetCompList());

        // Scalars are answered through the property framework.
        ASSERT_EQ(CoCreateInstance(CLSID_PropertyEnumerationRegistry, nullptr, 23,
                                   IPropertyEnumerationRegistry::iid, reinterpret_cast<void**>(&m_registry)),
                  S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_CalvexPropertyManager, nullptr, 23, ICalvexPropertyManager::iid,
                                   reinterpret_cast<void**>(&m_manager)),
                  S_OK);
        SetCOMPropertyEnumerationRegistry(m_registry);
        auto* standin = static_cast<calvex::PropertyManager*>(m_manager);
        standin->SetPackage(calvex::PropertyManager::VapourModel, package);
        standin->SetPackage(calvex::PropertyManager::LiquidModel, package);
        standin->SetComponentManager(m_cm.get());
        package->SetCOMPropertyManager(m_manager);
        package->SetCOMCalvexEnum(m_registry);
    }
    void TearDown() override {
        info.reset();
        if (m_manager) m_manager->Release();
        SetCOMPropertyEnumerationRegistry(nullptr);
        if (m_registry) m_registry->Release();
        m_cm.reset();
        m_fpm.reset();
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }
    // A property straight from the package's matrix, for comparison.
    double Direct(Phases phase, MajorProperty mp, double T, double P, const std::vector<double>& x) {
        info->SetTemperature(T);
        info->SetPressure(P);
        info->SetPhaseType(phase);
        for (size_t i = 0; i < x.size(); ++i) info->GetComposition()[i] = x[i];
        return package->GetMajorProp(phase, mp)->Calc(info.get());
    }
    PhaseInfo State(int type, double T, double P, std::vector<double> x, double fraction = 1.0) {
        PhaseInfo p = Phase(fraction, std::move(x), type);
        p.SetTemperature(T);
        p.SetPressure(P);
        return p;
    }

    PropertyPackage* package = nullptr;  // held by the component manager
    std::unique_ptr<PropertyInfo> info;

private:
    std::unique_ptr<FluidPackageManager> m_fpm;
    std::unique_ptr<ComponentManager> m_cm;
    IPropertyEnumerationRegistry* m_registry = nullptr;
    ICalvexPropertyManager* m_manager = nullptr;
};

// Propane's vapour pressure at 300 K is 997.6 kPa (NIST Chemistry WebBook,
// propane saturation table); Peng-Robinson gives it within a few percent, so
// 500 kPa lies on the vapour side and 1500 kPa on the liquid side.
TEST_F(PengRobinsonPhases, PurePropaneIsTypedByTheFugacitiesOfItsTwoRoots) {
    Build({3});
    struct Case {
        double P;
        int start;
        Phases expected;
    };
    for (const Case& c : {Case{500.0, Liquid1, Vapour}, Case{1500.0, Vapour, Liquid1}}) {
        SCOPED_TRACE(c.P);
        PhaseInfo p = State(c.start, 300.0, c.P, {1.0});
        EXPECT_EQ(p.CheckPhaseType(package, info.get(), 0), c.expected);
        EXPECT_EQ(p.GetDecidedBy(), PhaseInfo::kByFugacities);
        EXPECT_EQ(p.GetPhaseType(), c.start) << "the phase's own type is put back";
        EXPECT_EQ(info->GetComposition(), info->GetFirstArray()) << "the state's composition is put back";
    }
    // A package that calculates the phases with different formulations decides nothing.
    package->SetLVSameFormulation(1);
    PhaseInfo p = State(Liquid1, 300.0, 500.0, {1.0});
    p.SetDecidedBy(PhaseInfo::kByFugacities);
    EXPECT_EQ(p.CheckPhaseType(package, info.get(), 0), Liquid1);
    EXPECT_EQ(p.GetDecidedBy(), PhaseInfo::kNotDecided);
    package->SetLVSameFormulation(0);
    // Nor does a phase without its state.
    PhaseInfo unset = State(Vapour, kEmpty, 500.0, {1.0});
    EXPECT_EQ(unset.CheckPhaseType(package, info.get(), 0), Vapour);
    EXPECT_EQ(unset.GetDecidedBy(), PhaseInfo::kNotDecided);
}

// One rule names a single phase, whether the flash engine names it or a
// phase record checks its type. A lean natural gas (methane 0.85, ethane
// 0.07, propane 0.03, n-butane 0.01, CO2 0.02, N2 0.02; critical point near
// -53 C) at -100 C is one liquid from its bubble pressure (near 2.46 MPa) up
// to 20 MPa, and at -80 C / 5 MPa too; well above its cricondentherm it is
// vapour.
TEST_F(PengRobinsonPhases, TheFlashAndThePhaseRecordNameALeanGasAlike) {
    Build({1, 2, 3, 5, 14, 13});
    const std::vector<double> z = {0.85, 0.07, 0.03, 0.01, 0.02, 0.02};
    calvex::PackageThermo thermo(package, package, info->Get_pCL());
    ASSERT_TRUE(thermo.Usable());
    calvex::FlashEngine engine(thermo);
    calvex::EngineSettings settings;

    calvex::FlashSpec bubble;
    bubble.T = 173.15;
    bubble.vapourFraction = 0.0;
    const calvex::FlashResult b = engine.Flash(bubble, z, settings);
    ASSERT_EQ(b.hr, S_OK);
    const double Pb = b.P;
    EXPECT_NEAR(Pb, 2460.0, 60.0);

    struct Case {
        double T, P;  // K, kPa
        Phases expected;
    };
    const Case cases[] = {
        {173.15, 1.0005 * Pb, Liquid1}, {173.15, Pb + 100.0, Liquid1}, {173.15, 3000.0, Liquid1},
        {173.15, 4000.0, Liquid1},      {173.15, 5000.0, Liquid1},     {173.15, 7500.0, Liquid1},
        {173.15, 10000.0, Liquid1},     {173.15, 15000.0, Liquid1},    {173.15, 20000.0, Liquid1},
        {193.15, 5000.0, Liquid1},      {300.0, 5000.0, Vapour},       {300.0, 20000.0, Vapour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.T << " K, " << c.P << " kPa");
        const calvex::FlashResult r = engine.FlashPT(c.T, c.P, z);
        ASSERT_EQ(r.hr, S_OK);
        ASSERT_EQ(r.phases.size(), 1u);
        EXPECT_EQ(r.phases[0].label, c.expected == Vapour ? calvex::PhaseLabel::Vapour : calvex::PhaseLabel::Liquid);
        // The record's check agrees whatever type it starts from.
        for (int start : {Vapour, Liquid1}) {
            PhaseInfo p = State(start, c.T, c.P, z);
            EXPECT_EQ(p.CheckPhaseType(package, info.get(), 0), c.expected) << "from " << start;
            EXPECT_NE(p.GetDecidedBy(), PhaseInfo::kNotDecided);
        }
    }
    // A second liquid stays a second liquid.
    PhaseInfo second = State(Liquid2, 173.15, 5000.0, z);
    EXPECT_EQ(second.CheckPhaseType(package, info.get(), 0), Liquid2);
}

TEST_F(PengRobinsonPhases, TheBulkEnthalpyIsTheFractionWeightedSumOfThePhases) {
    Build({1, 3});
    const std::vector<double> y = {0.85, 0.15}, x = {0.12, 0.88};
    PhaseInfo bulk(2, 1);
    PhaseInfo vapour = State(Vapour, 260.0, 1500.0, y, 0.4);
    PhaseInfo liquid = State(Liquid1, 260.0, 1500.0, x, 0.6);
    PhaseInfo* phases[] = {&bulk, &vapour, &liquid};
    const double H = PhaseProperties(2, phases, package, info.get(), Enthalpy);

    const double Hv = Direct(Vapour, Enthalpy, 260.0, 1500.0, y);
    const double Hl = Direct(Liquid1, Enthalpy, 260.0, 1500.0, x);
    ASSERT_NE(Hv, kEmpty);
    ASSERT_NE(Hl, kEmpty);
    EXPECT_NE(Hv, Hl);
    EXPECT_EQ(vapour.PhaseProperty(Enthalpy), Hv);
    EXPECT_EQ(liquid.PhaseProperty(Enthalpy), Hl);
    EXPECT_NEAR(H, 0.4 * Hv + 0.6 * Hl, 1e-12 * std::fabs(0.4 * Hv + 0.6 * Hl));
    EXPECT_EQ(bulk.PhaseProperty(Enthalpy), H);
    EXPECT_EQ(info->GetComposition(), info->GetFirstArray());

    // All properties: the missing ones are filled, the cached ones kept.
    vapour.PhaseProperty(Entropy, 12.0);
    EXPECT_EQ(PhaseProperties(2, phases, package, info.get(), NumberOfMajorProperties), kEmpty);
    EXPECT_EQ(vapour.PhaseProperty(Entropy), 12.0);
    EXPECT_EQ(vapour.PhaseProperty(Volume), Direct(Vapour, Volume, 260.0, 1500.0, y));
    EXPECT_NEAR(bulk.PhaseProperty(Volume),
                0.4 * vapour.PhaseProperty(Volume) + 0.6 * liquid.PhaseProperty(Volume), 1e-12);
    // A property without a slot, a bulk phase without a cache.
    EXPECT_EQ(PhaseProperties(2, phases, package, info.get(), LnFugacity), kEmpty);
    PhaseInfo noCache(2, 0);
    phases[0] = &noCache;
    EXPECT_EQ(PhaseProperties(2, phases, package, info.get(), Enthalpy), kEmpty);
}

TEST_F(PengRobinsonPhases, CachedValuesAreUsedOnlyWhenAsked) {
    Build({1, 3});
    PhaseInfo p = State(Vapour, 300.0, 2000.0, {0.7, 0.3});
    p.PhaseProperty(Enthalpy, 12.5);
    EXPECT_EQ(p.CalcPhaseProperty(package, info.get(), Enthalpy, 1), 12.5);
    const double H = Direct(Vapour, Enthalpy, 300.0, 2000.0, {0.7, 0.3});
    EXPECT_EQ(p.CalcPhaseProperty(package, info.get(), Enthalpy, 0), H);
    EXPECT_EQ(p.PhaseProperty(Enthalpy), H);
    EXPECT_EQ(p.CalcPhaseProperty(package, info.get(), LnFugacity, 0), kEmpty);

    PhaseInfo bare(2, 0);
    bare.SetPhaseType(Liquid1);
    bare.SetTemperature(250.0);
    bare.SetPressure(3000.0);
    bare.GetComposition()[0] = 0.2, bare.GetComposition()[1] = 0.8;
    EXPECT_EQ(bare.CalcPhaseProperty(package, info.get(), Volume, 1),
              Direct(Liquid1, Volume, 250.0, 3000.0, {0.2, 0.8}));
    EXPECT_TRUE(bare.HasOtherProps());

    // A phase over other components than the state's is not calculated.
    PhaseInfo three = State(Vapour, 300.0, 100.0, {0.2, 0.3, 0.5});
    EXPECT_EQ(three.CalcMajorProperty(package, info.get(), Enthalpy), kEmpty);
    std::vector<double> out(3);
    EXPECT_FALSE(three.VectorCalcMajorProperty(package, info.get(), LnFugacity, out.data()));
}

}  // namespace
