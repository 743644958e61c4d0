#include "framework/COMPropertyMaps.h"

#include <utility>

#include "calvex_api/PropertyManager.h"
#include "flash/FlashManagerRelease.h"
#include "nexum/MainThread.h"
#include "oswin/Bstr.h"
#include "oswin/ComRegistry.h"

using namespace FenwixEnums;

namespace {

// In-process server, in-process handler, local server and remote server.
constexpr DWORD kClassContextAll = 23;

struct CreateFrame {
    CLSID clsid;
    IDispatch** object;
    HRESULT result;
};

void CreateRoutine(long long frameAddress) {
    auto* frame = reinterpret_cast<CreateFrame*>(frameAddress);
    IDispatch* made = nullptr;
    const HRESULT hr = CoCreateInstance(frame->clsid, nullptr, kClassContextAll, IID_IDispatch,
                                        reinterpret_cast<void**>(&made));
    if (hr == S_OK && made) {
        *frame->object = made;
        frame->result = S_OK;
    } else {
        frame->result = E_FAIL;
    }
}

IPropertyEnumerationRegistry*& RegistrySlot() {
    static IPropertyEnumerationRegistry* registry = nullptr;
    return registry;
}

}  // namespace

HRESULT CreateCOMObjectOnMainThread(REFCLSID clsid, IDispatch** object) {
    if (!object) return E_FAIL;
    *object = nullptr;
    CreateFrame frame{clsid, object, E_FAIL};
    SystemRoutine(&CreateRoutine, reinterpret_cast<long long>(&frame));
    return frame.result;
}

void SetCOMPropertyEnumerationRegistry(IPropertyEnumerationRegistry* registry) {
    IPropertyEnumerationRegistry*& held = RegistrySlot();
    if (registry == held) return;
    if (registry) registry->AddRef();
    IPropertyEnumerationRegistry* old = held;
    held = registry;
    if (old) FlashManagerRelease::ReleaseObject(old);
}

IPropertyEnumerationRegistry* GetCOMPropertyEnumerationRegistry() {
    return RegistrySlot();
}

const Text& GetMajorPropertyCOMName(MajorProperty property) {
    static const Text names[] = {"MolecularWeight",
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
    constexpr int n = static_cast<int>(sizeof names / sizeof names[0]);
    const int i = static_cast<int>(property);
    if (i < 0 || i >= n) return TheEmptyText;
    return names[i];
}

int GetMajorPropertyId(MajorProperty property) {
    return GetCOMPropertyId(GetMajorPropertyCOMName(property));
}

int GetCOMPropertyId(const Text& name) {
    if (name.IsEmpty()) return -32767;
    IPropertyEnumerationRegistry* registry = RegistrySlot();
    if (!registry) return -32767;
    BSTR bname = plat::ToBstr(name);
    LONG id = 0;
    const HRESULT hr = registry->LookupId(bname, &id);
    SysFreeString(bname);
    return hr == S_OK ? static_cast<int>(id) : -32767;
}

namespace {

template <class From, class To, size_t N>
To Lookup(const std::pair<From, To> (&table)[N], From key, To otherwise) {
    for (const auto& row : table)
        if (row.first == key) return row.second;
    return otherwise;
}

constexpr std::pair<XYShape, int> kXYShapeOut[] = {
    {Xr, 2},      {XrM, 3},      {LogX, 4},     {LogXr, 5},    {LogXr1, 6},  {LnX, 7},     {LnXr, 8},
    {LnXr1, 9},   {ExpX, 10},    {LnXPr, 8},    {XPpdsRho, 2}, {ExpXr, 11},  {ExpXr1, 12}, {SinX, 13},
    {CosX, 14},   {TanX, 15},    {SinXr, 16},   {CosXr, 17},   {TanXr, 18},  {SinXr1, 19}, {CosXr1, 20},
    {TanXr1, 21}, {X1, 22},      {Xr1, 24},     {ScaleX, 28},  {XPpds, 26},  {XdQ, 35},    {XxQ, 34},
    {LnXQ, 27},   {RootQdX, 30}, {ScaleYX, 31}, {YdX, 32},     {RootXdY, 33}};

constexpr std::pair<int, XYShape> kXYShapeIn[] = {
    {2, Xr},       {3, XrM},    {4, LogX},   {5, LogXr},   {6, LogXr1},   {7, LnX},      {8, LnXr},
    {9, LnXr1},    {10, ExpX},  {11, ExpXr}, {12, ExpXr1}, {13, SinX},    {14, CosX},    {15, TanX},
    {16, SinXr},   {17, CosXr}, {18, TanXr}, {19, SinXr1}, {20, CosXr1},  {21, TanXr1},  {22, X1},
    {24, Xr1},     {26, XPpds}, {27, LnXQ},  {28, ScaleX}, {30, RootQdX}, {31, ScaleYX}, {32, YdX},
    {33, RootXdY}, {34, XxQ},   {35, XdQ}};

constexpr std::pair<EQType, int> kEQTypeOut[] = {
    {Poly1, 0},   {Poly2, 19},  {Poly3, 20},  {Poly4, 2},  {Anto1, 21},  {Anto2, 22},    {Quot1, 23},
    {Quot2, 6},   {Expo1, 24},  {Expo2, 25},  {Wtsn1, 26}, {DiCp1, 8},   {Kfac2, 27},    {Kfac4, 28},
    {DiSV1, 14},  {Ppds1, 29},  {Ppds8, 30},  {Ppds9, 31}, {Ppds10, 32}, {DIPPR116, 32}, {Ppds12, 33},
    {Ppds14, 34}, {Ppds15, 35}, {Ppds16, 36}, {Ppds17, 4}, {Anto3, 4}};

constexpr std::pair<int, EQType> kEQTypeIn[] = {
    {0, Poly1},   {2, Poly4},   {4, Anto3},   {6, Quot2},   {8, DiCp1},  {12, Quot2}, {14, DiSV1},
    {19, Poly2},  {20, Poly3},  {21, Anto1},  {22, Anto2},  {23, Quot1}, {24, Expo1}, {25, Expo2},
    {26, Wtsn1},  {27, Kfac2},  {28, Kfac4},  {29, Ppds1},  {30, Ppds8}, {31, Ppds9}, {32, Ppds10},
    {33, Ppds12}, {34, Ppds14}, {35, Ppds15}, {36, Ppds16}, {37, Ppds17}};

}  // namespace

int XYShapeToCOM(XYShape shape) {
    return Lookup(kXYShapeOut, shape, 1);
}

XYShape COMToXYShape(int code) {
    return Lookup(kXYShapeIn, code, Xvar);
}

int EQTypeToCOM(EQType type) {
    return Lookup(kEQTypeOut, type, 1000);
}

EQType COMToEQType(int code) {
    return Lookup(kEQTypeIn, code, Void);
}
