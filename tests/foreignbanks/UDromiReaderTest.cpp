// The older simulator's user bank: records written by the library's own
// converter are read back with their constants, vapour pressure, ideal-gas
// enthalpy and groups; family flags, deleted and synonym names; damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "BankFiles.h"
#include "HostTest.h"
#include "components/ComponentInfo.h"
#include "components/EquationProperty.h"
#include "databases/ComponentIndex.h"
#include "databases/UDromiComponentInfo.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"

using namespace FenwixEnums;

namespace {

const auto kUser = static_cast<PropertyStatus>(2);

// Water with the constants of the ChemSep 8.32 databank (DIPPR values):
// MW 18.01528, Tb 373.15 K, Tc 647.14 K, Pc 22064 kPa, Vc 0.05595 m3/kmol,
// omega 0.344, liquid density 997.004 kg/m3, dipole 1.8497 D, Rg 0.615 A,
// Hf(ig, 298 K) -241814 kJ/kmol; vapour pressure DIPPR 101 (Pa) A 74.55502,
// B -7295.586, C -7.442448, D 4.2881e-6, E 2 on 263.15-647.29 K; ideal-gas
// heat capacity (Reid-Prausnitz-Poling polynomial, J/kmol/K) 33444.62,
// -5.799206, 0.0251681, -1.43103e-5, 2.76249e-9. UNIFAC: one H2O (17).
void MakeWater(ComponentInfo& c) {
    c.SetToEmpty();
    c.IdPut(19);
    c.NamePut(0, Text("WATER"));
    c.FormulaPut(Text("H2O"));
    c.FamilyPut(static_cast<ChemicalFamily>(2));
    c.BasicPut(MolecularWeight, 18.01528, kUser);
    c.BasicPut(NormalBoilingPoint, 373.15, kUser);
    c.BasicPut(CriticalTemperature, 647.14, kUser);
    c.BasicPut(CriticalPressure, 22064.0, kUser);
    c.BasicPut(CriticalVolume, 0.05595, kUser);
    c.BasicPut(AcentricFactor, 0.344, kUser);
    c.BasicPut(StdLiquidDensity, 997.004, kUser);
    c.BasicPut(DipoleMoment, 1.8497, kUser);
    c.BasicPut(RadiusOfGyration, 0.615, kUser);
    c.BasicPut(IdealGasEnthalpyFormation25, -241814.0, kUser);
    // ln P[kPa] = A - ln 1000 + B/T + C ln T + D T^E.
    const double vp[6] = {74.55502 - std::log(1000.0), -7295.586, 0.0, -7.442448, 4.2881e-6, 2.0};
    c.CreateEqObject(VapourPressure, Anto3, Xvar, LnX, ExtrapMethodAntoine, ExtrapMethodAntoine, 6, 1, 1,
                     263.15, 647.29, vp);
    // H = integral of Cp dT in kJ/kmol.
    const double cp[5] = {33444.62e-3, -5.799206e-3, 0.0251681e-3, -1.43103e-8, 2.76249e-12};
    const double h[6] = {0.0, cp[0], cp[1] / 2, cp[2] / 3, cp[3] / 4, cp[4] / 5};
    c.CreateEqObject(IdealGasEnthalpy, Poly1, Xvar, Xvar, ExtrapMethodLinear, ExtrapMethodLinear, 6, 1, 1,
                     50.0, 1000.0, h);
    c.CreateUnifacGroups(1);
    c.SetNumberGroup(0, 1);
    c.SetAtomicGroup(0, 17);
}

// n-Heptane (ChemSep 8.32): MW 100.202, Tb 371.57 K, Tc 540.2 K, Pc 2740 kPa,
// Vc 0.428 m3/kmol, omega 0.35; UNIFAC 2 CH3 (1) and 5 CH2 (2). Its long
// name is set for the synonym cases.
void MakeHeptane(ComponentInfo& c, const char* longName, const char* shortName) {
    c.SetToEmpty();
    c.IdPut(10);
    c.NamePut(0, Text(longName));
    c.NamePut(1, Text(shortName));
    c.FormulaPut(Text("C7H16"));
    c.FamilyPut(static_cast<ChemicalFamily>(0));
    c.BasicPut(MolecularWeight, 100.202, kUser);
    c.BasicPut(NormalBoilingPoint, 371.57, kUser);
    c.BasicPut(CriticalTemperature, 540.2, kUser);
    c.BasicPut(CriticalPressure, 2740.0, kUser);
    c.BasicPut(CriticalVolume, 0.428, kUser);
    c.BasicPut(AcentricFactor, 0.35, kUser);
    c.CreateUnifacGroups(2);
    c.SetNumberGroup(0, 2);
    c.SetAtomicGroup(0, 1);
    c.SetNumberGroup(1, 5);
    c.SetAtomicGroup(1, 2);
}

double Single(double v) {
    return static_cast<double>(static_cast<float>(v));
}

class UDromiReaderTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        m_dataPath = host.ExeDir() + "pureuser.dat";
        m_extraPath = host.ExeDir() + "pureuser.idx";
        plat::HostLog().Clear();
    }
    void WriteBank(const banks::UDromiBankWriter& w) {
        banks::WriteBytes(m_dataPath, w.data);
        banks::WriteBytes(m_extraPath, w.index);
    }
    std::string m_dataPath, m_extraPath;
    banks::RecordingManager manager;
};

TEST_F(UDromiReaderTest, ComponentWrittenByTheConverterReadsBackWithItsData) {
    ComponentInfo water(nullptr, Text());
    MakeWater(water);
    ComponentInfo heptane(nullptr, Text());
    MakeHeptane(heptane, "N-HEPTANE", "HEPTANE");
    banks::UDromiBankWriter w;
    w.Add(water, 19);
    w.Add(heptane, 3501);
    WriteBank(w);

    UDromiIndex index;
    ASSERT_TRUE(index.ReadOrBuild()) << host.Output();
    // WATER (its short name is the same), N-HEPTANE and its synonym HEPTANE.
    ASSERT_EQ(index.Count(), 3);
    EXPECT_EQ(index.Item(0)->key, "WATER");
    EXPECT_EQ(index.Item(0)->recordNumber, "19");
    EXPECT_EQ(index.Item(0)->secondKey, "H2O");
    EXPECT_EQ(index.Item(0)->position, 4);
    EXPECT_EQ(index.Item(1)->key, "N-HEPTANE");
    EXPECT_EQ(index.Item(2)->key, "HEPTANE");
    EXPECT_EQ(index.Item(2)->recordNumber, "3501");
    EXPECT_EQ(index.Item(2)->position, 244);

    std::unique_ptr<ComponentInfo> c(index.MakeForeignComponent(Text("WATER")));
    ASSERT_TRUE(c) << host.Output();
    EXPECT_EQ(manager.baseNames.back(), "WATER.Dromi");
    EXPECT_EQ(manager.finished.back(), 59);
    EXPECT_EQ(c->FormulaGet(), "H2O");
    EXPECT_EQ(static_cast<int>(c->FamilyGet()), 2);
    // The bank holds single precision.
    const struct {
        TInd t;
        double value;
    } constants[] = {{MolecularWeight, 18.01528},
                     {NormalBoilingPoint, 373.15},
                     {CriticalTemperature, 647.14},
                     {AlternateCriticaltemperature, 647.14},
                     {CriticalPressure, 22064.0},
                     {AlternateCriticalPressure, 22064.0},
                     {CriticalVolume, 0.05595},
                     {AcentricFactor, 0.344},
                     {ChaoSeaderAcentricFactor, 0.344},
                     {StdLiquidDensity, 997.004},
                     {DipoleMoment, 1.8497},
                     {RadiusOfGyration, 0.615},
                     {IdealGasEnthalpyFormation25, -241814.0}};
    for (const auto& k : constants) {
        EXPECT_EQ(c->BasicGet(k.t), Single(k.value)) << TIndName(k.t);
        EXPECT_EQ(static_cast<int>(c->GetPropertyStatus(PropertyIdOf(k.t))), 10) << TIndName(k.t);
    }
    EXPECT_EQ(c->BasicGet(BasicNotUsed0), 1.0);

    // Vapour pressure as written, and the normal boiling point on it
    // (IAPWS: 101.325 kPa at 373.124 K; the DIPPR fit within 0.3 %).
    EquationProperty* vp = c->GetEqObject(VapourPressure);
    ASSERT_TRUE(vp);
    EXPECT_EQ(vp->NumberCoef(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(vp->GetCoefficient(i), water.GetEqObject(VapourPressure)->GetCoefficient(i));
    EXPECT_EQ(vp->GetTmin(), Single(263.15));
    EXPECT_EQ(vp->GetTmax(), Single(647.29));
    EXPECT_NEAR(c->EquationGet(VapourPressure, 373.15, 101.325), 101.325, 0.003 * 101.325);
    for (double T : {300.0, 450.0, 600.0})
        EXPECT_NEAR(c->EquationGet(VapourPressure, T, 100.0), water.EquationGet(VapourPressure, T, 100.0),
                    1e-9 * water.EquationGet(VapourPressure, T, 100.0))
            << T;

    // The ideal-gas enthalpy comes back on a molar basis: every coefficient
    // stored per unit mass is multiplied by the molecular weight.
    EquationProperty* h = c->GetEqObject(IdealGasEnthalpy);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->NumberCoef(), 6);
    const double mw = Single(18.01528);
    for (int i = 1; i < 6; ++i)
        EXPECT_NEAR(h->GetCoefficient(i), water.GetEqObject(IdealGasEnthalpy)->GetCoefficient(i),
                    1e-12 * std::fabs(water.GetEqObject(IdealGasEnthalpy)->GetCoefficient(i)) * mw)
            << i;
    // Water's ideal-gas enthalpy from 298.15 to 500 K is 6925 kJ/kmol (JANAF
    // tables); the polynomial as read gives it within 40 kJ/kmol.
    auto H = [&](double T) {
        double y = 0.0;
        for (int i = 5; i >= 0; --i) y = y * T + h->GetCoefficient(i);
        return y;
    };
    EXPECT_NEAR(H(500.0) - H(298.15), 6925.0, 40.0);

    ASSERT_EQ(c->GetNumberOfGroups(), 1);
    EXPECT_EQ(c->GetNumberGroup(0), 1);
    EXPECT_EQ(c->GetAtomicGroup(0), 17);

    std::unique_ptr<ComponentInfo> h7(index.MakeForeignComponent(Text("HEPTANE")));
    ASSERT_TRUE(h7);
    EXPECT_EQ(manager.baseNames.back(), "N-HEPTANE.Dromi");
    EXPECT_EQ(static_cast<int>(h7->FamilyGet()), 0);
    EXPECT_EQ(h7->BasicGet(CriticalTemperature), Single(540.2));
    ASSERT_EQ(h7->GetNumberOfGroups(), 2);
    EXPECT_EQ(h7->GetNumberGroup(1), 5);
    EXPECT_EQ(h7->GetAtomicGroup(1), 2);
    // Without an equation in the source there is none in the bank.
    EXPECT_EQ(h7->GetEqObject(VapourPressure), nullptr);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

TEST_F(UDromiReaderTest, FamilyFlagsDeletedNamesAndSynonyms) {
    // Family: the lowest of bits 0 to 12 that is set.
    const struct {
        uint16_t flags;
        int family;
    } families[] = {{0x0028, 3}, {0x0001, 0}, {0x1000, 12}, {0x0000, 0}, {0x2000, 0}, {0x6004, 2}};
    for (const auto& f : families)
        EXPECT_EQ(UDromiComponentInfo::FamilyOfFlags(f.flags), f.family) << f.flags;

    ComponentInfo a(nullptr, Text()), b(nullptr, Text()), d(nullptr, Text());
    MakeHeptane(a, ".OLD HEPTANE", "OLDHEP");
    MakeHeptane(b, "n-Heptane", "N-HEPTANE");
    MakeHeptane(d, "HEPTANE FLAGGED", "HEPFLAG");
    banks::UDromiBankWriter w;
    w.Add(a, 3501);
    w.Add(b, 3502);
    w.Add(d, 3503);
    // The third record's flags: bits 3 and 5.
    const uint16_t flags = (1u << 3) | (1u << 5);
    std::memcpy(&w.data[4 + 2 * 240 + 16], &flags, 2);
    WriteBank(w);

    UDromiIndex index;
    ASSERT_TRUE(index.ReadOrBuild()) << host.Output();
    // A deleted name, a short name that differs only in case (no synonym),
    // and a long name with its synonym.
    ASSERT_EQ(index.Count(), 5);
    EXPECT_EQ(index.Item(0)->key, "deleted.OLD HEPTANE");
    EXPECT_EQ(index.Item(1)->key, "OLDHEP");
    EXPECT_EQ(index.Item(2)->key, "n-Heptane");
    EXPECT_EQ(index.Item(3)->key, "HEPTANE FLAGGED");
    EXPECT_EQ(index.Item(4)->key, "HEPFLAG");
    for (int i = 0; i < index.Count(); ++i) EXPECT_EQ(index.Item(i)->family, 2);

    std::unique_ptr<ComponentInfo> c(index.MakeForeignComponent(Text("HEPFLAG")));
    ASSERT_TRUE(c);
    EXPECT_EQ(static_cast<int>(c->FamilyGet()), 3);
    std::unique_ptr<ComponentInfo> gone(index.MakeForeignComponent(Text("deleted.OLD HEPTANE")));
    ASSERT_TRUE(gone);
    EXPECT_EQ(manager.baseNames.back(), "deleted.OLD HEPTANE.Dromi");
}

TEST_F(UDromiReaderTest, DamagedFilesGiveTheRecordErrorAndNoComponent) {
    ComponentInfo water(nullptr, Text()), heptane(nullptr, Text());
    MakeWater(water);
    MakeHeptane(heptane, "N-HEPTANE", "HEPTANE");
    banks::UDromiBankWriter w;
    w.Add(water, 19);
    w.Add(heptane, 3501);

    // A second record cut short is reported, not taken for the end.
    std::string data = w.data.substr(0, w.data.size() - 100);
    banks::WriteBytes(m_dataPath, data);
    banks::WriteBytes(m_extraPath, w.index);
    {
        UDromiIndex index;
        EXPECT_FALSE(index.ReadOrBuild());
        EXPECT_TRUE(plat::HostLog().ExpectErrors({"ForeignDBRecordError"}));
    }

    // A name file without the second record's entry.
    plat::HostLog().Clear();
    WriteBank(w);
    banks::WriteBytes(m_extraPath, w.index.substr(0, w.index.size() - 10));
    {
        UDromiIndex index;
        EXPECT_FALSE(index.ReadOrBuild());
        EXPECT_TRUE(plat::HostLog().ExpectErrors({"ForeignDBRecordError"}));
    }

    // An entry whose position is not a record boundary gives no component.
    plat::HostLog().Clear();
    WriteBank(w);
    UDromiIndex index;
    ASSERT_TRUE(index.ReadOrBuild());
    ComponentIndexItem bad = *index.Item(0);
    bad.position = 100;
    EXPECT_EQ(index.MakeForeignComponent(bad), nullptr);
    bad.position = 4 + 2 * 240;
    EXPECT_EQ(index.MakeForeignComponent(bad), nullptr);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"ForeignDBRecordError", "ForeignDBRecordError"}));
}

TEST_F(UDromiReaderTest, EmptyValuesAndBrokenGroupPairsAreLeftOut) {
    ComponentInfo heptane(nullptr, Text());
    MakeHeptane(heptane, "N-HEPTANE", "HEPTANE");
    banks::UDromiBankWriter w;
    w.Add(heptane, 3501);
    // Second pair (5, 0): the groups stop after the first; the ten pairs are
    // followed by Gibbs coefficient 2, whose bytes never count as a pair.
    w.data[4 + 194 + 3] = 0;
    for (int k = 4; k < 20; ++k) w.data[4 + 194 + k] = 7;
    w.data[4 + 194 + 4] = 0;
    WriteBank(w);
    UDromiIndex index;
    ASSERT_TRUE(index.ReadOrBuild());
    std::unique_ptr<ComponentInfo> c(index.MakeForeignComponent(Text("N-HEPTANE")));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetNumberOfGroups(), 1);
    // Empty constants of the source stay empty.
    EXPECT_EQ(c->BasicGet(DipoleMoment), -32767.0);
    EXPECT_EQ(c->BasicGet(CavettParameter), -32767.0);
    EXPECT_EQ(c->GetEqObject(IdealGasEnthalpy), nullptr);
    EXPECT_EQ(c->GetEqObject(IdealGasGibbsFreeEnergy), nullptr);
}

}  // namespace
