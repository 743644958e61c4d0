// The property framework's stand-in objects on their own: property ids,
// real arrays, phases, and the property manager's evaluation through the
// matrix cells of the library's property packages.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "HostTest.h"
#include "calvex/Phase.h"
#include "calvex/PropertyIds.h"
#include "calvex/PropertyManager.h"
#include "calvex/RealArray.h"
#include "calvex_api/CalvexApi.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "framework/PropertyPackageCatalogue.h"
#include "framework/RegProp.h"
#include "oswin/Bstr.h"
#include "oswin/ComRegistry.h"
#include "oswin/Variant.h"

using namespace FenwixEnums;

namespace {

// Z is 100 + the phase row it was asked for; the vector is x_i + 10 i, so a
// test sees which cell answered and what state it was given.
class RowProperty : public Property {
public:
    explicit RowProperty(RegProp* r) : Property(r) {}
    // Records the state it was given before answering, and returns 100 plus the phase row, so the
    // result itself tells which row was asked for: the vapour row, which is 0, gives 100.0.
    double Calc(PropertyInfo* info) override {
        lastT = info->GetTemperature();
        lastP = info->GetPressure();
        return 100.0 + info->GetPhaseType();
    }
    // The result goes into the property's own vector, sized here to the number of compounds, and
    // the pointer returned is to that buffer. The 10 i term ties each value to its position:
    // fractions 0.4 and 0.6 come out as 0.4 and 10.6, so swapped or shifted values would show.
    double* VectorCalc(PropertyInfo* info) override {
        AllocateVector(info->GetNC());
        for (int i = 0; i < info->GetNC(); ++i) GetVector()[i] = info->GetComposition()[i] + 10.0 * i;
        return GetVector();
    }
    // Static, because the tests reach the property only through a package and never hold a
    // RowProperty of their own. The two are shared by its instances and keep the state of the last
    // Calc; VectorCalc leaves them alone.
    static double lastT, lastP;
};
double RowProperty::lastT = 0;
double RowProperty::lastP = 0;

// Overrides neither Calc nor VectorCalc, so what the base class does is the answer for a scalar
// and for a vector id alike.
class FailingProperty : public Property {
public:
    explicit FailingProperty(RegProp* r) : Property(r) {}
};

// Built, but marked not ready from its constructor on; a package that names it is expected not to
// load.
class UnreadyProperty : public Property {
public:
    explicit UnreadyProperty(RegProp* r) : Property(r) { SetReady(false); }
};

// A failed creation is only recorded here and does not stop the test, so callers check the pointer
// for null before using it. The caller owns the reference returned and has to release it.
template <class I>
I* Create(REFCLSID clsid) {
    I* p = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, 23, I::iid, reinterpret_cast<void**>(&p)), S_OK);
    return p;
}

// Asks the table directly, without creating a registry object, so the phase and manager tests do
// not depend on one.
LONG Id(const char* name) {
    return calvex::FindPropertyId(name);
}

class StandInTest : public HostTest {
protected:
    // The fixture is constructed anew for each test, so these names are registered before a test
    // body runs. BuildProperty and the catalogue text further down find the classes by these
    // strings, which must match exactly.
    RegisterProperty<RowProperty> r_Row{"T_CvRow"};
    RegisterProperty<FailingProperty> r_Fail{"T_CvFail"};
    RegisterProperty<UnreadyProperty> r_Unready{"T_CvUnready"};
};

TEST_F(StandInTest, PropertyIdsAreOneFixedTableFrom100) {
    auto* registry = Create<IPropertyEnumerationRegistry>(CLSID_PropertyEnumerationRegistry);
    ASSERT_NE(registry, nullptr);
    const char* const names[] = {"MolecularWeight",
                                 "MassFraction",
                                 "MolarVolume",
                                 "ZFactor",
                                 "MolarDensity",
                                 "Enthalpy",
                                 "Entropy",
                                 "Cp",
                                 "Cv",
                                 "Gibbs",
                                 "Helmholtz",
                                 "InternalEnergy",
                                 "LnFugacity",
                                 "Viscosity",
                                 "ThermalConductivity",
                                 "SurfaceTension",
                                 "LnFugacityCoeff",
                                 "LnActivityCoeff",
                                 "LnStdFugacity",
                                 "ExcessEnthalpy",
                                 "ExcessGibbs",
                                 "Pressure",
                                 "Temperature",
                                 "PhaseFraction",
                                 "StablePhaseCriterion",
                                 "Volume",
                                 "Density",
                                 "MoleWeight",
                                 "StdLiqVolume",
                                 "KValue"};
    // The order of the names above is what is checked: the first must have id 100 and each next
    // one more, so ZFactor is 103 and KValue, the thirtieth, is 129. A name inserted in the middle
    // would shift the ids after it.
    LONG expected = 100;
    for (const char* name : names) {
        BSTR b = plat::ToBstr(name);
        // Starts at a value that is no id, so a lookup that reports success without writing one is
        // caught.
        LONG id = -1;
        EXPECT_EQ(registry->LookupId(b, &id), S_OK) << name;
        SysFreeString(b);
        EXPECT_EQ(id, expected++) << name;
        BSTR back = nullptr;
        ASSERT_EQ(registry->GetName(id, &back), S_OK);
        EXPECT_EQ(plat::FromBstr(back).str(), name);
        SysFreeString(back);
    }
    BSTR unknown = plat::ToBstr("zfactor");  // names are spelt exactly
    LONG id = -1;
    EXPECT_EQ(registry->LookupId(unknown, &id), E_INVALIDARG);
    SysFreeString(unknown);
    BSTR none = nullptr;
    // The ids just outside the table: 99 lies below the first, and 100 + 30 = 130 is one past the
    // last. The string pointer must stay null after both.
    EXPECT_EQ(registry->GetName(99, &none), E_INVALIDARG);
    EXPECT_EQ(registry->GetName(100 + static_cast<LONG>(std::size(names)), &none), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
    registry->Release();
    // Strings handed out by GetName belong to the caller, so the count returns to zero only if the
    // ones made here and the ones received were freed.
    EXPECT_EQ(plat::BstrLiveCount(), 0);

    // Starts at a major property other than the one expected, so the check below proves that the
    // call wrote it.
    MajorProperty mp = Volume;
    EXPECT_TRUE(calvex::PropertyIdMajor(Id("StdLiqVolume"), mp));
    EXPECT_EQ(mp, StdLiqVolume);
    // Pressure is in the id table yet has no major property. Evaluate relies on the same
    // distinction when it refuses this id further down.
    EXPECT_FALSE(calvex::PropertyIdMajor(Id("Pressure"), mp));
    for (const char* vector :
         {"MassFraction", "LnFugacity", "LnFugacityCoeff", "LnActivityCoeff", "LnStdFugacity"})
        EXPECT_TRUE(calvex::IsVectorPropertyId(Id(vector))) << vector;
    EXPECT_FALSE(calvex::IsVectorPropertyId(Id("ZFactor")));
}

TEST_F(StandInTest, RealArrayKeepsItsBounds) {
    auto* a = Create<IRealArray>(CLSID_RealArray);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->put_Size(-1), E_INVALIDARG);
    ASSERT_EQ(a->put_Size(3), S_OK);
    const double in[] = {1.0, 2.0, 3.0, 4.0};
    // A count larger than the size is refused, when writing and when reading, rather than cut to
    // fit; four values do not go into an array of three.
    EXPECT_EQ(a->SetValues(4, in), E_INVALIDARG);
    ASSERT_EQ(a->SetValues(3, in), S_OK);
    double out[3] = {};
    EXPECT_EQ(a->GetValues(4, out), E_INVALIDARG);
    ASSERT_EQ(a->GetValues(3, out), S_OK);
    EXPECT_EQ(out[2], 3.0);
    double v = 0;
    // Indices count from 0, so with a size of 3 the last valid one is 2, and 3 is the first to be
    // refused.
    EXPECT_EQ(a->get_IthValue(3, &v), DISP_E_BADINDEX);
    EXPECT_EQ(a->get_IthValue(-1, &v), DISP_E_BADINDEX);
    EXPECT_EQ(a->put_IthValue(1, 9.5), S_OK);
    EXPECT_EQ(a->get_IthValue(1, &v), S_OK);
    EXPECT_EQ(v, 9.5);
    a->Release();
}

// A compound collection that only counts its references.
class Compounds : public plat::ComObject<Compounds, ICompoundCollection> {
public:
    HRESULT GetNumberOfCompounds(LONG* n) override {
        *n = 2;
        return S_OK;
    }
};

TEST_F(StandInTest, PhaseHoldsItsStateValuesAndReferences) {
    auto* phase = Create<ICalvexPhase>(CLSID_CalvexPhase);
    ASSERT_NE(phase, nullptr);
    IPhasePropertyAccess* access = nullptr;
    // A second face of the same object with a reference of its own, which is why both access and
    // phase are released at the end.
    ASSERT_EQ(phase->QueryInterface(IPhasePropertyAccess::iid, reinterpret_cast<void**>(&access)), S_OK);

    double T = 0;
    EXPECT_EQ(phase->get_Temperature(&T), E_FAIL) << "nothing put yet";
    phase->put_Temperature(310.0);
    phase->put_Pressure(250.0);
    phase->put_PhaseType(CalvexPhaseType::Liquid2);
    EXPECT_EQ(phase->get_Temperature(&T), S_OK);
    EXPECT_EQ(T, 310.0);
    LONG code = 0;
    EXPECT_EQ(phase->get_PhaseType(&code), S_OK);
    EXPECT_EQ(code, CalvexPhaseType::Liquid2);

    // The reference from new is kept after SetComposition, because the same array is put into a
    // variant later and its reference is given up there.
    auto* x = new calvex::RealArray({0.2, 0.8});
    EXPECT_EQ(phase->SetComposition(x), S_OK);
    auto* back = new calvex::RealArray;
    EXPECT_EQ(phase->GetComposition(back), S_OK);
    EXPECT_EQ(back->Values(), (std::vector<double>{0.2, 0.8}));
    back->Release();

    VARIANT v;
    VariantInit(&v);
    // What the typed setters put can be read by property id as well: the 250.0 given to
    // put_Pressure comes back as a VT_R8 variant.
    EXPECT_EQ(access->GetValue(Id("Pressure"), &v), S_OK);
    EXPECT_EQ(v.vt, VT_R8);
    EXPECT_EQ(v.dblVal, 250.0);
    // Two kinds of failure are told apart: a known id with no value held gives E_FAIL, while an id
    // outside the table gives E_INVALIDARG.
    EXPECT_EQ(access->GetValue(Id("PhaseFraction"), &v), E_FAIL);
    EXPECT_EQ(access->GetValue(Id("MolecularWeight"), &v), E_FAIL);
    EXPECT_EQ(access->GetValue(12345, &v), E_INVALIDARG);
    phase->put_Enthalpy(-1234.5);
    EXPECT_EQ(access->GetValue(Id("Enthalpy"), &v), S_OK);
    EXPECT_EQ(v.dblVal, -1234.5);

    // A value that is an array is held with a reference of its own.
    VARIANT arr;
    VariantInit(&arr);
    arr.vt = VT_DISPATCH;
    arr.pdispVal = x;  // the variant takes the test's reference
    EXPECT_EQ(access->PutValue(Id("LnFugacityCoeff"), &arr), S_OK);
    // Clearing the variant releases the reference that x was created with, so x must not be used
    // from here on. The array read back below is alive only because the phase holds on to it.
    VariantClear(&arr);
    EXPECT_EQ(access->GetValue(Id("LnFugacityCoeff"), &v), S_OK);
    ASSERT_EQ(v.vt, VT_DISPATCH);
    IRealArray* held = nullptr;
    ASSERT_EQ(v.pdispVal->QueryInterface(IRealArray::iid, reinterpret_cast<void**>(&held)), S_OK);
    double first = 0;
    EXPECT_EQ(held->get_IthValue(0, &first), S_OK);
    EXPECT_EQ(first, 0.2);
    held->Release();
    // The variant received carries a reference to the array, apart from the one the query gave, so
    // it has to be cleared too.
    VariantClear(&v);

    auto* cc = new Compounds;
    EXPECT_EQ(phase->Finalize(cc), S_OK);
    EXPECT_EQ(phase->Finalize(cc), S_OK);
    // One reference from new, one held by the phase and one added here make 3. If the second
    // Finalize had added another without dropping the first, the count would be 4. The two
    // releases that follow leave only the phase's.
    EXPECT_EQ(cc->AddRef(), 3u) << "the phase holds one reference";
    cc->Release();
    cc->Release();
    access->Release();
    phase->Release();  // releases the collection and the array it held
}

TEST_F(StandInTest, EvaluationTakesTheCellOfThePhaseTypeFromTheVapourOrLiquidPackage) {
    PropertyPackage vapour("v");
    PropertyPackage liquid("l");
    vapour.SetMajorProp(Vapour, Zfactor, BuildProperty(&vapour, "T_CvRow", nullptr));
    Property* row = BuildProperty(&liquid, "T_CvRow", nullptr);
    // The vapour row is left empty in the liquid package, and the vapour package has no other row
    // filled. A phase type sent to the wrong package therefore finds no cell and fails, instead of
    // getting a plausible number.
    for (int ph = 0; ph < PropertyPackage::kPhaseRows; ++ph)
        if (ph != Vapour) liquid.SetMajorProp(static_cast<Phases>(ph), Zfactor, row);
    // Only the first liquid row gets this vector property; the check for a missing cell below
    // needs the vapour package to be without it.
    liquid.SetMajorProp(Liquid1, LnFugCoeff, row);

    auto* manager = new calvex::PropertyManager;
    // The manager is given the addresses of packages that live on the test's stack, so it is
    // released before they go out of scope.
    manager->SetPackage(calvex::PropertyManager::VapourModel, &vapour);
    manager->SetPackage(calvex::PropertyManager::LiquidModel, &liquid);
    auto* phase = new calvex::Phase;
    phase->put_Temperature(280.0);
    phase->put_Pressure(500.0);
    auto* x = new calvex::RealArray({0.4, 0.6});
    phase->SetComposition(x);
    x->Release();

    // Pairs each phase type code with the matrix row expected to answer. They are separate
    // numberings: Liquid must reach the row Liquid1, and Unknown the row Stable.
    const struct {
        LONG code;
        int row;
    } rows[] = {{CalvexPhaseType::Vapour, Vapour},   {CalvexPhaseType::Liquid, Liquid1},
                {CalvexPhaseType::Liquid2, Liquid2}, {CalvexPhaseType::Aqueous, Aqueous},
                {CalvexPhaseType::Solid, Solid},     {CalvexPhaseType::Dense, Dense},
                {CalvexPhaseType::Hydrate, Hydrate}, {CalvexPhaseType::Wax, Wax},
                {CalvexPhaseType::Bulk, 10},         {CalvexPhaseType::Unknown, Stable}};
    for (const auto& r : rows) {
        // Only the phase type changes between rounds, and each result replaces the last one in the
        // phase. An evaluation that stored nothing would leave the previous row's number and fail
        // the comparison.
        phase->put_PhaseType(r.code);
        ASSERT_EQ(manager->Evaluate(Id("ZFactor"), static_cast<ICalvexPhase*>(phase)), S_OK) << r.code;
        VARIANT v;
        VariantInit(&v);
        ASSERT_EQ(phase->GetValue(Id("ZFactor"), &v), S_OK);
        EXPECT_EQ(v.dblVal, 100.0 + r.row) << r.code;
    }
    EXPECT_EQ(RowProperty::lastT, 280.0);
    EXPECT_EQ(RowProperty::lastP, 500.0);

    // A vector id leaves a real array of one value per compound.
    phase->put_PhaseType(CalvexPhaseType::Liquid);
    ASSERT_EQ(manager->Evaluate(Id("LnFugacityCoeff"), static_cast<ICalvexPhase*>(phase)), S_OK);
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(phase->GetValue(Id("LnFugacityCoeff"), &v), S_OK);
    ASSERT_EQ(v.vt, VT_DISPATCH);
    IRealArray* values = nullptr;
    ASSERT_EQ(v.pdispVal->QueryInterface(IRealArray::iid, reinterpret_cast<void**>(&values)), S_OK);
    double got[2] = {};
    EXPECT_EQ(values->GetValues(2, got), S_OK);
    EXPECT_EQ(got[0], 0.4);
    EXPECT_EQ(got[1], 10.6);
    values->Release();
    VariantClear(&v);

    // No cell, a state the phase does not hold, ids that are no property.
    phase->put_PhaseType(CalvexPhaseType::Vapour);
    // Four refusals with three different codes: a property without a cell for this phase, an id
    // that has no major property, an id outside the table, and no phase at all.
    EXPECT_EQ(manager->Evaluate(Id("LnFugacityCoeff"), static_cast<ICalvexPhase*>(phase)),
              CALVEX_E_PROPERTYNOTREGISTERED);
    EXPECT_EQ(manager->Evaluate(Id("Pressure"), static_cast<ICalvexPhase*>(phase)), E_INVALIDARG);
    EXPECT_EQ(manager->Evaluate(7, static_cast<ICalvexPhase*>(phase)), E_INVALIDARG);
    EXPECT_EQ(manager->Evaluate(Id("ZFactor"), nullptr), E_POINTER);
    // Null takes the package away. The vapour ZFactor that was answered before now fails with the
    // same code as a missing cell.
    manager->SetPackage(calvex::PropertyManager::VapourModel, nullptr);
    EXPECT_EQ(manager->Evaluate(Id("ZFactor"), static_cast<ICalvexPhase*>(phase)),
              CALVEX_E_PROPERTYNOTREGISTERED);

    phase->Release();
    manager->Release();
}

TEST_F(StandInTest, AModelThatCannotCalculateFailsTheEvaluation) {
    PropertyPackage package("f");
    package.SetMajorProp(Vapour, Cp, BuildProperty(&package, "T_CvFail", nullptr));
    package.SetMajorProp(Vapour, LnFugacity, package.GetMajorProp(Vapour, Cp));
    auto* manager = new calvex::PropertyManager;
    manager->SetPackage(calvex::PropertyManager::VapourModel, &package);
    auto* phase = new calvex::Phase;
    phase->put_Temperature(300.0);
    phase->put_Pressure(100.0);
    phase->put_PhaseType(CalvexPhaseType::Vapour);
    // The same failing property sits in a scalar and in a vector cell, so both ways of evaluating
    // are covered. The cells exist, hence the code for a failed calculation and not the one for an
    // unregistered property.
    EXPECT_EQ(manager->Evaluate(Id("Cp"), static_cast<ICalvexPhase*>(phase)), CALVEX_E_PROPERTYFAILED);
    EXPECT_EQ(manager->Evaluate(Id("LnFugacity"), static_cast<ICalvexPhase*>(phase)),
              CALVEX_E_PROPERTYFAILED);
    VARIANT v;
    VariantInit(&v);
    // The failed evaluation must look to a reader of the phase like a value that was never put, so
    // it cannot be taken for a result.
    EXPECT_EQ(phase->GetValue(Id("Cp"), &v), E_FAIL) << "no value left behind";
    phase->Release();
    manager->Release();
}

TEST_F(StandInTest, ManagerBuildsItsPackagesFromTheCatalogue) {
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before anything reads the catalogue. Each entry is later asked for by the key
    // after the tilde, not by its Name.
    std::ofstream(host.ExeDir() + "prp.db", std::ios::binary | std::ios::trunc)
        << "~.calvextest\nName \".stand-in test\"\nphase: vapour majorprop: Zfactor use: T_CvRow\n"
           "~.unready\nName \".unready\"\nT_CvUnready ;\n";
    // Comes after the write and before the first LoadPackage, so that entries already in memory do
    // not stand in for the file just written.
    ThePropertyPackageCatalogue().Unload();

    auto* manager = new calvex::PropertyManager;
    ASSERT_TRUE(manager->LoadPackage(calvex::PropertyManager::VapourModel, ".calvextest"));
    PropertyPackage* built = manager->GetPackage(calvex::PropertyManager::VapourModel);
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(built->IsUsable());
    // Keeps anything the failing load prints out of the test's output; the captured text is
    // dropped unread.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(manager->LoadPackage(calvex::PropertyManager::VapourModel, ".unready"));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(manager->LoadPackage(calvex::PropertyManager::VapourModel, "nosuchkey"));
    // Neither an entry that cannot be made usable nor an unknown key replaces the package loaded
    // first, so the evaluation below still runs on it.
    EXPECT_EQ(manager->GetPackage(calvex::PropertyManager::VapourModel), built) << "kept on failure";
    EXPECT_EQ(manager->Finish(), S_OK);

    auto* phase = new calvex::Phase;
    phase->put_Temperature(300.0);
    phase->put_Pressure(100.0);
    phase->put_PhaseType(CalvexPhaseType::Vapour);
    EXPECT_EQ(manager->Evaluate(Id("ZFactor"), static_cast<ICalvexPhase*>(phase)), S_OK);
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(phase->GetValue(Id("ZFactor"), &v), S_OK);
    // The vapour row is 0, so 100.0 shows that the cell described in the catalogue text was
    // reached.
    EXPECT_EQ(v.dblVal, 100.0);
    phase->Release();
    manager->Release();
    // Drops the entries read from this test's file, so that a later test in the same process does
    // not find them still loaded.
    ThePropertyPackageCatalogue().Unload();
}

}  // namespace
