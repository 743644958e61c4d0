// The translation layer towards the COM property framework: object creation
// on the main thread, property ids of the major properties, and the four
// code maps of equation shapes and variable transforms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostTest.h"
#include "calvex_api/PropertyManager.h"
#include "framework/COMPropertyMaps.h"
#include "nexum/MainThread.h"
#include "oswin/Bstr.h"
#include "oswin/ComObject.h"

using namespace FenwixEnums;

namespace {

// A registry that answers a few names and remembers every lookup.
class RecordingRegistry : public plat::ComObject<RecordingRegistry, IPropertyEnumerationRegistry> {
public:
    // The name is recorded before it is judged, so a refused name shows up in asked as well. The
    // id test relies on this to tell a lookup that failed from a name that was never looked up.
    HRESULT LookupId(BSTR name, LONG* id) override {
        const std::string n = plat::FromBstr(name).str();
        asked.push_back(n);
        // Pressure gets 0 so that the test covers zero as a valid id, distinct from the -32767
        // that stands for no id. A refused name leaves *id unwritten.
        if (n == "ZFactor")
            *id = 7;
        else if (n == "Pressure")
            *id = 0;
        else
            return E_INVALIDARG;
        return S_OK;
    }
    HRESULT GetName(LONG, BSTR*) override { return E_NOTIMPL; }
    std::vector<std::string> asked;
};

// The class id ends in C3 and the interface id below in C4: the first is what creation asks for,
// the second what QueryInterface asks for.
constexpr CLSID kClsidMade = GuidFrom("6A0B1C2D-3E4F-4A5B-8C6D-7E8F90A1B2C3");
struct IMade : IDispatch {
    static constexpr IID iid = GuidFrom("6A0B1C2D-3E4F-4A5B-8C6D-7E8F90A1B2C4");
};
class Made : public plat::ComObject<Made, IMade> {};

class ComMapsTest : public HostTest {
protected:
    // The registry, the class registration and the injected faults are shared by the whole
    // process. They are cleared here so that the next test starts without them; the id test begins
    // by expecting that no registry is set.
    void TearDown() override {
        SetCOMPropertyEnumerationRegistry(nullptr);
        plat::ComRegistry::Unregister(kClsidMade);
        plat::ComRegistry::ClearFaults();
        HostTest::TearDown();
    }
};

TEST_F(ComMapsTest, PropertyIdsComeFromTheRegistryByFrameworkName) {
    EXPECT_EQ(GetCOMPropertyId("ZFactor"), -32767) << "no registry yet";
    auto* registry = new RecordingRegistry;
    SetCOMPropertyEnumerationRegistry(registry);
    SetCOMPropertyEnumerationRegistry(registry);  // the same one: no second reference
    // Gives up the reference from new. The object stays alive through the one the setter took,
    // which is why registry->asked can still be read through the raw pointer further down.
    registry->Release();

    EXPECT_EQ(GetMajorPropertyId(Zfactor), 7);
    EXPECT_EQ(GetCOMPropertyId("Pressure"), 0);
    // The registry answers E_INVALIDARG here, and the caller sees only -32767, the same value as
    // with no registry at all.
    EXPECT_EQ(GetCOMPropertyId("Colour"), -32767);
    // Names without a framework name never reach the registry.
    EXPECT_EQ(GetCOMPropertyId(""), -32767);
    EXPECT_EQ(GetMajorPropertyId(LnSimpleFugacity), -32767);
    EXPECT_EQ(GetMajorPropertyId(UserProperty7), -32767);
    EXPECT_EQ(GetMajorPropertyId(NumberOfMajorProperties), -32767);
    // Seven ids were requested after the registry was set, but only three names arrived, in this
    // order. The exact comparison also fails if a name is asked twice.
    EXPECT_EQ(registry->asked, (std::vector<std::string>{"ZFactor", "Pressure", "Colour"}));
    // The strings made for the lookups, including the one for the refused name, must all have been
    // freed by now.
    EXPECT_EQ(plat::BstrLiveCount(), 0);
}

TEST_F(ComMapsTest, FrameworkNamesOfTheMajorProperties) {
    // The position in this table is the numeric value of the enumerator, so index 3 is Zfactor. An
    // empty string marks a property without a framework name. An enumerator inserted in the middle
    // shifts all later rows.
    const char* const expected[] = {"MolecularWeight",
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
                                    "",
                                    "",
                                    "",
                                    "",
                                    "LnFugacityCoeff",
                                    "LnActivityCoeff",
                                    "LnStdFugacity",
                                    "",
                                    "ExcessEnthalpy",
                                    "ExcessGibbs",
                                    "KValue",
                                    "",
                                    "",
                                    "StdLiqVolume"};
    for (int mp = 0; mp < NumberOfMajorProperties; ++mp) {
        // The table has 30 entries while the enumeration goes on beyond them. The bound keeps the
        // read inside the array and expects an empty name for the rest, so it must change together
        // with the table.
        const std::string want = mp < 30 ? expected[mp] : "";
        EXPECT_EQ(GetMajorPropertyCOMName(static_cast<MajorProperty>(mp)).str(), want) << mp;
    }
}

TEST_F(ComMapsTest, EquationShapeCodes) {
    // Two pairs share a code: Ppds17 and Anto3 both go out as 4, Ppds10 and DIPPR116 both as 32.
    // Shapes without a counterpart go out as 1000.
    const struct {
        EQType type;
        int code;
    } out[] = {{Poly1, 0},       {Poly2, 19},    {Poly3, 20},  {Poly4, 2},    {Anto1, 21},   {Anto2, 22},
               {Quot1, 23},      {Quot2, 6},     {Expo1, 24},  {Expo2, 25},   {Wtsn1, 26},   {DiCp1, 8},
               {Kfac2, 27},      {Kfac4, 28},    {DiSV1, 14},  {Ppds1, 29},   {Ppds8, 30},   {Ppds9, 31},
               {Ppds10, 32},     {DIPPR116, 32}, {Ppds12, 33}, {Ppds14, 34},  {Ppds15, 35},  {Ppds16, 36},
               {Ppds17, 4},      {Anto3, 4},     {Void, 1000}, {Quot3, 1000}, {Wgnr1, 1000}, {Ppds18, 1000},
               {DIPPRIGH1, 1000}};
    for (const auto& row : out) EXPECT_EQ(EQTypeToCOM(row.type), row.code) << row.type;

    // Codes 6 and 12 both come in as Quot2, and 37 comes in as Ppds17 although that shape goes out
    // as 4. Unknown codes give Void, among them the gaps 1 and 3, the first code past the end, 38,
    // and the outgoing 1000.
    const struct {
        int code;
        EQType type;
    } in[] = {{0, Poly1},   {2, Poly4},   {4, Anto3},   {6, Quot2},   {8, DiCp1},   {12, Quot2}, {14, DiSV1},
              {19, Poly2},  {20, Poly3},  {21, Anto1},  {22, Anto2},  {23, Quot1},  {24, Expo1}, {25, Expo2},
              {26, Wtsn1},  {27, Kfac2},  {28, Kfac4},  {29, Ppds1},  {30, Ppds8},  {31, Ppds9}, {32, Ppds10},
              {33, Ppds12}, {34, Ppds14}, {35, Ppds15}, {36, Ppds16}, {37, Ppds17}, {1, Void},   {3, Void},
              {-1, Void},   {38, Void},   {1000, Void}};
    for (const auto& row : in) EXPECT_EQ(COMToEQType(row.code), row.type) << row.code;

    // Where the maps are not each other's inverse.
    EXPECT_EQ(COMToEQType(EQTypeToCOM(Ppds17)), Anto3);
    // 32 comes back as the other shape that shares it, so a trip out and back changes the stored
    // shape.
    EXPECT_EQ(COMToEQType(EQTypeToCOM(DIPPR116)), Ppds10);
    EXPECT_EQ(EQTypeToCOM(COMToEQType(12)), 6);
}

TEST_F(ComMapsTest, VariableTransformCodes) {
    // Xr and XPpdsRho share code 2, LnXr and LnXPr share 8, and Exponential goes out as 1 like
    // Xvar.
    const struct {
        XYShape shape;
        int code;
    } out[] = {{Xr, 2},       {XrM, 3},     {LogX, 4},     {LogXr, 5},   {LogXr1, 6},     {LnX, 7},
               {LnXr, 8},     {LnXr1, 9},   {ExpX, 10},    {LnXPr, 8},   {XPpdsRho, 2},   {ExpXr, 11},
               {ExpXr1, 12},  {SinX, 13},   {CosX, 14},    {TanX, 15},   {SinXr, 16},     {CosXr, 17},
               {TanXr, 18},   {SinXr1, 19}, {CosXr1, 20},  {TanXr1, 21}, {X1, 22},        {Xr1, 24},
               {ScaleX, 28},  {XPpds, 26},  {XdQ, 35},     {XxQ, 34},    {LnXQ, 27},      {RootQdX, 30},
               {ScaleYX, 31}, {YdX, 32},    {RootXdY, 33}, {Xvar, 1},    {Exponential, 1}};
    for (const auto& row : out) EXPECT_EQ(XYShapeToCOM(row.shape), row.code) << row.shape;

    // Xvar is the fallback as well as the meaning of code 1, so an unknown code cannot be told
    // from a plain variable afterwards.
    for (int code : {-5, 0, 1, 23, 25, 29, 36, 100}) EXPECT_EQ(COMToXYShape(code), Xvar) << code;
    // Every other code in 2..35 comes back to the one transform that goes out as it.
    for (int code = 2; code <= 35; ++code) {
        if (code == 23 || code == 25 || code == 29) continue;
        const XYShape shape = COMToXYShape(code);
        EXPECT_NE(shape, Xvar) << code;
        // For a shared code this holds whichever shape comes back: for 8, LnXr and LnXPr would
        // both pass.
        EXPECT_EQ(XYShapeToCOM(shape), code) << code;
    }
}

TEST_F(ComMapsTest, ObjectsAreCreatedOnTheMainThreadForIDispatch) {
    plat::ComRegistry::Register(kClsidMade, []() -> IUnknown* { return new Made; });
    for (bool offThread : {false, true}) {
        // Held by pointer so that the guard can be left out in the first pass and still last to
        // the end of the loop body in the second.
        std::unique_ptr<plat::ScopedOffMainThread> guard;
        if (offThread) guard = std::make_unique<plat::ScopedOffMainThread>();
        IDispatch* object = nullptr;
        ASSERT_EQ(CreateCOMObjectOnMainThread(kClsidMade, &object), S_OK);
        ASSERT_NE(object, nullptr);
        IMade* made = nullptr;
        // The caller asked for no interface by name and got IDispatch; reaching IMade from it
        // shows that the registered class was created. The extra reference is released at once.
        EXPECT_EQ(object->QueryInterface(IMade::iid, reinterpret_cast<void**>(&made)), S_OK);
        made->Release();
        // Zero means the caller held the sole reference, so neither the creation nor the switch of
        // thread kept one.
        EXPECT_EQ(object->Release(), 0u);
    }
    // Any failure of the creation is E_FAIL, with no object.
    plat::ComRegistry::FailNextCreate(kClsidMade, E_OUTOFMEMORY);
    // A non-null start value, never dereferenced, so that the null found afterwards proves the
    // failing call wrote the pointer.
    IDispatch* object = reinterpret_cast<IDispatch*>(&object);
    EXPECT_EQ(CreateCOMObjectOnMainThread(kClsidMade, &object), E_FAIL);
    EXPECT_EQ(object, nullptr);
    // No class is registered under this id, so the creation fails here without an injected fault.
    EXPECT_EQ(CreateCOMObjectOnMainThread(GuidFrom("00000000-1111-2222-3333-444444444444"), &object), E_FAIL);
    EXPECT_EQ(object, nullptr);
}

}  // namespace
