// The host variables of a component: identity, point constants, UNIFAC
// structure with its group-contribution estimates, the temperature-dependent
// equations (coefficients, range, shape, transforms), the data table of the
// selected equation and the curves the plots draw, with the estimates of the
// equation-of-state and correlation models beside them.
//
// Temperatures are kelvin here: the host shows every variable whose type is
// a temperature in degrees Celsius and converts at its own boundary. The
// melting, flash and auto-ignition points are stored in kelvin like every
// other temperature. The flammability limits are volume percentages that
// the host asks for under a temperature type, so their values are handed to
// the host raised by the offset it takes off again.
#include <cmath>
#include <cstdint>
#include <memory>

#include "components/ComponentInfo.h"
#include "components/Estimators.h"
#include "components/GroupContribution.h"
#include "components/IndexedComponentInfo.h"
#include "components/UnifacObject.h"
#include "components/UnifacStructure.h"
#include "components/UnifacTable.h"
#include "databases/ComponentDBManager.h"
#include "nexum/HostRange.h"
#include "nexum/Plots.h"
#include "nexum/Variables.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = ComponentInfo::kEmpty;
constexpr double kCelsiusOffset = 273.15;
// A range end below this is refused (K).
constexpr double kLowestTemperature = 2.0;
constexpr double kAtmosphere = 101.325;  // kPa
constexpr int kCurvePoints = 20;
constexpr int kMaxGroups = plat::kUNIFACStructureSlots;
constexpr int kAvailabilityFirst = 210;
constexpr int kAvailabilityBits = 32;
constexpr int kMathiasConstants = 3;
constexpr int kDataSheetRows = 21;
constexpr int kShapeCount = 39;

// Host type codes of the component view.
enum HostType : int {
    TypeTemperature = 1,
    TypePressure = 2,
    TypeMolarEnergy = 7,
    TypeMolarEntropy = 8,
    TypeNumber = 100,
    TypeWeight = 101,
    TypeFlag = 104,
    TypeFamily = 105,
    TypeGroup = 106,
    TypeFlagInverse = 107,
    TypeMolarCp = 1000,
    TypeMolarDensity = 1001,
    TypeMolecularWeight = 1002,
    TypeThermalConductivity = 1007,
    TypeViscosity = 1008,
    TypeSurfaceTension = 1010,
    TypeMassCp = 1011,
    TypeMassDensity = 1012,
    TypeMolarVolume = 1013,
    TypeMassEnergy = 1018,
    TypeMassEntropy = 1019,
    TypeDiameter = 1507,
    TypeArea = 1508,
    TypeProperty = 1519
};

bool IsEmpty(double v) {
    return v == kEmpty;
}

bool Named(const VarDescription& vd, const char* name, int number) {
    return vd.Number() == number && vd.VariableIs(name);
}

bool ValidTDep(int t) {
    return t >= 0 && t < TDepCount;
}

// ---------------------------------------------------------------------------
// Point constants

enum ConstantFlags : int {
    Guarded = 0,           // written only on an editable component
    AlwaysWritable = 1,    // model constants that fits and the user may set on any component
    ShownAsStored = 2,     // a value under a temperature type shown as stored (no unit change)
    EmptyReestimates = 4,  // writing the empty value estimates the constant again
};

// What a constant takes besides the empty value, which clears it: the
// physics of the quantity (a mass, a pressure, a volume is above 0; a
// temperature is above 0 K).
enum ConstantRange : int {
    RangeAnyFinite,    // a finite number (an acentric factor, an energy of formation)
    RangePositive,     // above 0
    RangeNotNegative,  // 0 or above
    RangeFraction,     // above 0 and at most 1 (a compressibility factor)
    RangeTemperature,  // above 0 K, within the host's temperatures
    RangePressure,     // above 0, within the host's pressures
};

struct ConstantRow {
    const char* name;  // matched by name and number when set, else by type and number
    int type;
    int number;
    TInd constant;
    int flags;
    const char* statusName;  // the name its status is asked under, when it differs
    ConstantRange range;
};

const ConstantRow kConstants[] = {
    {"MWeight", 0, 201, MolecularWeight, Guarded, nullptr, RangePositive},
    {nullptr, TypeTemperature, 201, CriticalTemperature, Guarded, nullptr, RangeTemperature},
    {nullptr, TypeTemperature, 202, NormalBoilingPoint, Guarded, nullptr, RangeTemperature},
    {nullptr, TypeMassDensity, 201, StdLiquidDensity, Guarded, nullptr, RangePositive},
    {nullptr, TypePressure, 201, CriticalPressure, Guarded, nullptr, RangePressure},
    {nullptr, TypeMolarVolume, 201, CriticalVolume, Guarded, nullptr, RangePositive},
    {nullptr, TypeMolarVolume, 205, PenelouxVolumeTranslation, EmptyReestimates, nullptr, RangeAnyFinite},
    {"ExtraData", 0, 201, CriticalCompressibility, Guarded, "Compressibility", RangeFraction},
    {"AFactor", 0, 201, AcentricFactor, Guarded, nullptr, RangeAnyFinite},
    {"Dipole", 0, 201, DipoleMoment, Guarded, nullptr, RangeNotNegative},
    {"Gyration", 0, 201, RadiusOfGyration, Guarded, nullptr, RangePositive},
    {nullptr, TypeMolarEnergy, 201, IdealGasGibbsFreeEnergy25, Guarded, nullptr, RangeAnyFinite},
    {nullptr, TypeMolarEnergy, 202, IdealGasEnthalpyFormation25, Guarded, nullptr, RangeAnyFinite},
    {nullptr, TypeMolarEntropy, 201, IdealGasEntropyFormation25, Guarded, nullptr, RangeAnyFinite},
    {nullptr, TypeMolarEnergy, 206, IdealGasCombustion25, Guarded, nullptr, RangeAnyFinite},
    {nullptr, TypeMolarEntropy, 202, EntropyGConstant, Guarded, nullptr, RangeAnyFinite},
    {nullptr, TypeMolarVolume, 202, ChaoSeaderMolarVolume, Guarded, nullptr, RangePositive},
    {"ChaoW", 0, 201, ChaoSeaderAcentricFactor, Guarded, nullptr, RangeAnyFinite},
    {"ChaoS", 0, 201, SolubilityParameter, Guarded, nullptr, RangeNotNegative},
    {nullptr, TypeMolarVolume, 203, WilsonMolarVolume, Guarded, nullptr, RangePositive},
    {"UNIVol", 0, 201, UNIQUACVolume, Guarded, nullptr, RangePositive},
    {"UNIArea", 0, 201, UNIQUACArea, Guarded, nullptr, RangePositive},
    {"ChienNullVol", 0, 201, ChienNullVolume, Guarded, nullptr, RangePositive},
    {"ChienNullSol", 0, 201, ChienNullSolPar, Guarded, nullptr, RangeNotNegative},
    {nullptr, TypeMolarEnergy, 207, EnthalpyOfFusion, Guarded, nullptr, RangeAnyFinite},
    {nullptr, TypeTemperature, 203, MeltingPoint, Guarded, nullptr, RangeTemperature},
    {nullptr, TypeTemperature, 204, FlashPoint, Guarded, nullptr, RangeTemperature},
    {nullptr, TypeTemperature, 205, LowerFlamabilityLimit, ShownAsStored, nullptr, RangeTemperature},
    {nullptr, TypeTemperature, 206, UpperFlamabilityLimit, ShownAsStored, nullptr, RangeTemperature},
    {nullptr, TypeTemperature, 207, AutoIgnitionTemperature, Guarded, nullptr, RangeTemperature},
    {"Refractive", 0, 201, RefractiveIndex25, Guarded, nullptr, RangePositive},
    {nullptr, TypeDiameter, 201, SolidAverageDiameter, Guarded, nullptr, RangePositive},
    {"Spher", 0, 201, SolidSphericity, Guarded, nullptr, RangeFraction},
    {nullptr, TypeArea, 201, SolidSurfaceArea, Guarded, nullptr, RangePositive},
    {"Carbon", 0, 201, SolidCarbon, Guarded, nullptr, RangeNotNegative},
    {"Hydrogen", 0, 201, SolidHydrogen, Guarded, nullptr, RangeNotNegative},
    {"Nitrogen", 0, 201, SolidNitrogen, Guarded, nullptr, RangeNotNegative},
    {"Oxygen", 0, 201, SolidOxygen, Guarded, nullptr, RangeNotNegative},
    {"Sulphur", 0, 201, SolidSulphur, Guarded, nullptr, RangeNotNegative},
    {"Chlorine", 0, 201, SolidChlorine, Guarded, nullptr, RangeNotNegative},
    {"Other", 0, 201, SolidOther, Guarded, nullptr, RangeNotNegative},
    {"Kappa1", 0, 200, PRSVKappa1, AlwaysWritable, nullptr, RangeAnyFinite},
    {"Cavett", 0, 200, CavettParameter, AlwaysWritable, nullptr, RangeAnyFinite},
    {"Vchar", 0, 200, COSTALDCharacteristicVolume, AlwaysWritable, nullptr, RangePositive},
    {"ThetaA", 0, 200, DROMIThetaA, AlwaysWritable, nullptr, RangeAnyFinite},
    {"ThetaB", 0, 200, DROMIThetaB, AlwaysWritable, nullptr, RangeAnyFinite},
};

const ConstantRow* FindConstant(const VarDescription& vd, bool asStatus) {
    for (const ConstantRow& row : kConstants) {
        const char* name = asStatus && row.statusName ? row.statusName : row.name;
        if (name ? Named(vd, name, row.number) : vd.Is(row.type, row.number)) return &row;
    }
    return nullptr;
}

// Largest magnitude of a constant that is no temperature or pressure: far
// beyond any component's (a molar mass, an energy of formation), small
// enough that no arithmetic on it overflows.
constexpr double kMaxConstantMagnitude = 1e10;
// The chemical families a component may be of: the bits of the search's family mask.
constexpr int kFamilyCount = 32;

plat::HostRange HostRangeOf(const ConstantRow& row) {
    using plat::HostRange;
    switch (row.range) {
        case RangePositive:
            return HostRange::Above(0.0, kMaxConstantMagnitude).OrEmpty();
        case RangeNotNegative:
            return HostRange::Between(0.0, kMaxConstantMagnitude).OrEmpty();
        case RangeFraction:
            return HostRange::Above(0.0, 1.0).OrEmpty();
        case RangeTemperature:
            return HostRange::Above(0.0, plat::kMaxTemperatureK).OrEmpty().InCelsius();
        case RangePressure:
            return HostRange::Above(0.0, plat::kMaxPressureKPa).OrEmpty();
        case RangeAnyFinite:
        default:
            return HostRange::Between(-kMaxConstantMagnitude, kMaxConstantMagnitude).OrEmpty();
    }
}

// The Mathias-Copeman constants are the coefficients of their equation.
bool IsMathiasConstant(const VarDescription& vd) {
    return Named(vd, "MC", 200);
}

// ---------------------------------------------------------------------------
// Equations shown by name: coefficient i as NAME/200[i], the range as
// NAMETmin/200 and NAMETmax/200.

enum EquationPart : int { PartCoefficient, PartTmin, PartTmax };

struct NamedEquation {
    const char* name;
    TDep tdep;
};

const NamedEquation kNamedEquations[] = {
    {"VP", VapourPressure},
    {"2VCoeff", SecondVirialCoefficient},
    {"GIdeal", IdealGasGibbsFreeEnergy},
    {"LD", LiquidDensity},
    {"GD", GasDensity},
    {"Sliq", LiquidEntropy},
    {"Sgas", GasEntropy},
    {"HIdeal", IdealGasEnthalpy},
    {"Hvap", EnthalpyOfVapourization},
    {"Hliq", LiquidEnthalpy},
    {"Hgas", GasEnthalpy},
    {"LCP", LiquidHeatCapacity},
    {"GCP", GasHeatCapacity},
    {"SepF", SeparationFactor},
    {"LV", LiquidViscosity},
    {"GV", GasViscosity},
    {"LTC", LiquidThermalConductivity},
    {"GTC", GasThermalConductivity},
    {"GLST", GasLiquidSurfaceTension},
    {"KVal1", Kvalue1},
    {"KVal2", Kvalue2},
};

const NamedEquation* FindNamedEquation(const VarDescription& vd, EquationPart& part) {
    if (vd.Number() != 200) return nullptr;
    const std::string& name = vd.name.str();
    for (const NamedEquation& e : kNamedEquations) {
        const std::string base = e.name;
        if (name == base) {
            part = PartCoefficient;
            return &e;
        }
        if (name == base + "Tmin") {
            part = PartTmin;
            return &e;
        }
        if (name == base + "Tmax") {
            part = PartTmax;
            return &e;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The data-sheet list: the equation of each row and its label.

struct DataSheetRow {
    TDep tdep;
    const char* label;
};

const DataSheetRow kDataSheet[kDataSheetRows] = {
    {VapourPressure, "Vapour Pressure"},
    {LiquidDensity, "Liquid Density"},
    {GasDensity, "Gas Density"},
    {LiquidViscosity, "Liquid Viscosity"},
    {GasViscosity, "Gas Viscosity"},
    {EnthalpyOfVapourization, "Enthalpy of Vapourization"},
    {IdealGasEnthalpy, "Ideal Gas Enthalpy"},
    {LiquidEnthalpy, "Liquid Enthalpy"},
    {GasEnthalpy, "Gas Enthalpy"},
    {LiquidEntropy, "Liquid Entropy"},
    {GasEntropy, "Gas Entropy"},
    {IdealGasGibbsFreeEnergy, "Ideal Gas Gibbs Free Energy"},
    {LiquidHeatCapacity, "Liquid Heat Capacity"},
    {GasHeatCapacity, "Gas Heat Capacity"},
    {LiquidThermalConductivity, "Liquid Thermal Conductivity"},
    {GasThermalConductivity, "Gas Thermal Conductivity"},
    {Kvalue1, "K-Value 1"},
    {Kvalue2, "K-Value 2"},
    {SecondVirialCoefficient, "Second Virial Coefficient"},
    {GasLiquidSurfaceTension, "Gas Liquid Surface Tension"},
    {SeparationFactor, "Separation Factor"},
};
// Rows from this one on rebuild the plots when they are read.
constexpr int kFirstRowThatPlots = 3;

// The choice list of equation shapes: the names in code order.
const char* const kShapeNames[kShapeCount] = {"Poly1",   "Poly2",  "Poly3",
                                              "Poly4",   "Anto1",  "Anto2",
                                              "Quot1",   "Quot2",  "Quot3",
                                              "Expo1",   "Expo2",  "Wtsn1",
                                              "DiCp1",   "Kfac2",  "Kfac4",
                                              "Wgnr1",   "Mllr1",  "DiSV1",
                                              "Ppds1",   "Ppds2",  "Ppds3",
                                              "Ppds5",   "Ppds6",  "Ppds8",
                                              "Ppds9",   "Ppds10", "Ppds11",
                                              "Ppds12",  "Ppds14", "Ppds15",
                                              "Ppds16",  "Ppds17", "Anto3",
                                              "VoidQrn", "Ppds4",  "Di114",
                                              "DiIgh1",  "Di116",  "Ppds18,EndEqtShape"};
// Shapes the user is not offered: those without a fit or a formula.
const int kHiddenShapes[] = {16, 19, 20, 21, 22, 26, 33, 34, 35, 36, 37, 38};

// ---------------------------------------------------------------------------
// Molar and mass basis. An equation gives molar values; on the mass basis a
// density is multiplied by the molar mass and an energy, heat capacity or
// entropy divided by it. The same rule serves the curve, the data table and
// the value type the host is told.

// +1 multiplied by the molar mass, -1 divided, 0 unchanged.
int MassBasisPower(int t) {
    switch (t) {
        case SolidDensity:
        case LiquidDensity:
        case GasDensity:
            return 1;
        case EnthalpyOfVapourization:
        case SolidHeatCapacity:
        case LiquidHeatCapacity:
        case IdealGasEnthalpy:
        case IdealGasGibbsFreeEnergy:
            return -1;
        default:
            return t >= SolidEnthalpy && t <= GasHeatCapacity ? -1 : 0;
    }
}

double ToBasis(double v, int t, bool mass, double molarMass) {
    const int power = MassBasisPower(t);
    if (!mass || power == 0 || IsEmpty(v)) return v;
    if (IsEmpty(molarMass) || molarMass <= 0.0) return kEmpty;
    return power > 0 ? v * molarMass : v / molarMass;
}

double FromBasis(double v, int t, bool mass, double molarMass) {
    const int power = MassBasisPower(t);
    if (!mass || power == 0 || IsEmpty(v)) return v;
    if (IsEmpty(molarMass) || molarMass <= 0.0) return kEmpty;
    return power > 0 ? v / molarMass : v * molarMass;
}

// The host type of a value of equation t.
int ValueType(int t, bool mass) {
    switch (t) {
        case SolidDensity:
        case LiquidDensity:
        case GasDensity:
            return mass ? TypeMassDensity : TypeMolarDensity;
        case VapourPressure:
        case SublimationPressure:
            return TypePressure;
        case EnthalpyOfVapourization:
        case IdealGasEnthalpy:
        case IdealGasGibbsFreeEnergy:
        case SolidEnthalpy:
        case LiquidEnthalpy:
        case GasEnthalpy:
            return mass ? TypeMassEnergy : TypeMolarEnergy;
        case SolidHeatCapacity:
        case LiquidHeatCapacity:
        case GasHeatCapacity:
            return mass ? TypeMassCp : TypeMolarCp;
        case LiquidViscosity:
        case GasViscosity:
            return TypeViscosity;
        case LiquidThermalConductivity:
        case GasThermalConductivity:
        case SolidThermalConductivity:
            return TypeThermalConductivity;
        case GasLiquidSurfaceTension:
            return TypeSurfaceTension;
        case SolidEntropy:
        case LiquidEntropy:
        case GasEntropy:
            return mass ? TypeMassEntropy : TypeMolarEntropy;
        default:
            return ComponentInfo::kEmptyInt;
    }
}

// ---------------------------------------------------------------------------
// UNIFAC groups

GroupContribution GroupsOf(ComponentInfo& c) {
    int groups[kMaxGroups] = {};
    int counts[kMaxGroups] = {};
    const int n = std::min(c.GetNumberOfGroups(), kMaxGroups);
    for (int i = 0; i < n; ++i) {
        groups[i] = c.GetAtomicGroup(i);
        counts[i] = c.GetNumberGroup(i);
    }
    return GroupContribution(groups, counts);
}

// The group-contribution estimates shown beside the stored constants;
// false for a variable that is not one of them.
bool GroupEstimate(ComponentInfo& c, const VarDescription& vd, double& v) {
    enum Estimate { None, Bonds, R, Q, MW, Tb, Tc, Pc, Vc, Hf, Gf, Cp };
    Estimate which = None;
    if (vd.Is(TypeGroup, 211))
        which = Bonds;
    else if (vd.Is(TypeGroup, 212))
        which = R;
    else if (vd.Is(TypeGroup, 213))
        which = Q;
    else if (Named(vd, "MWUNIFAC", 200) || vd.Is(TypeMolecularWeight, 201))
        which = MW;
    else if (vd.Is(TypeTemperature, 208))
        which = Tb;
    else if (vd.Is(TypeTemperature, 209))
        which = Tc;
    else if (vd.Is(TypePressure, 250))
        which = Pc;
    else if (vd.Is(TypeMolarVolume, 204))
        which = Vc;
    else if (vd.Is(TypeMolarEnergy, 203))
        which = Hf;
    else if (vd.Is(TypeMolarEnergy, 204))
        which = Gf;
    else if (vd.Type() == TypeMassCp && vd.Number() >= 200 && vd.Number() <= 203)
        which = Cp;
    if (which == None) return false;

    v = kEmpty;
    const GroupContribution g = GroupsOf(c);
    if (g.Size() == 0) return true;
    // The correlations give degrees Celsius and kJ/mol; the component keeps
    // kelvin and kJ/kmol.
    auto kelvin = [](double t) { return IsEmpty(t) ? t : t + kCelsiusOffset; };
    auto perKmol = [](double e) { return IsEmpty(e) ? e : e * 1000.0; };
    switch (which) {
        case Bonds: {
            const int bonds = g.CountFreeBonds();
            v = bonds >= 0 ? bonds : kEmpty;
            break;
        }
        case R:
            v = g.UNIQUACr();
            break;
        case Q:
            v = g.UNIQUACq();
            break;
        case MW:
            v = g.MolecularWeight();
            break;
        case Tb:
            v = kelvin(g.NormalBoilingPoint());
            break;
        case Tc:
            v = kelvin(g.CriticalTemperature(c.BasicGet(NormalBoilingPoint)));
            break;
        case Pc:
            v = g.CriticalPressure();
            break;
        case Vc:
            v = g.CriticalVolume();
            break;
        case Hf:
            v = perKmol(g.FormationEnthalpy());
            break;
        case Gf:
            v = perKmol(g.FormationGibbsEnergy());
            break;
        case Cp:
            v = g.HeatCapacityTerm();
            break;
        case None:
            break;
    }
    return true;
}

// The structure as text: "CH3 " for one group, "(CH2)4 " for several.
Text StructureText(ComponentInfo& c) {
    const int n = std::min(c.GetNumberOfGroups(), kMaxGroups);
    Text out;
    for (int i = 0; i < n; ++i) {
        const UNIFACSubGroup* row = plat::UNIFACSubGroupRow(c.GetAtomicGroup(i));
        const Text name = row ? Text(row->name) : Text::Format("%d", c.GetAtomicGroup(i));
        const int count = c.GetNumberGroup(i);
        out += count == 1 ? Text::Format("%s ", name) : Text::Format("(%s)%d ", name, count);
    }
    return n > 0 ? out : Text(" <<< No Structure Available >>>");
}

// ---------------------------------------------------------------------------
// Model curves

plat::ComponentCurveModels& Models() {
    return plat::CurveModels();
}

double CallCurve(const plat::ComponentCurveModels::Curve& curve, ComponentInfo& c, double T) {
    if (!curve) return kEmpty;
    IndexedComponentInfo self(&c, IndexedComponentInfo::kNoIndex);
    return curve(&self, T);
}

}  // namespace

namespace plat {

ComponentCurveModels& CurveModels() {
    static ComponentCurveModels models;
    return models;
}

}  // namespace plat

// ---------------------------------------------------------------------------
// Editability and the view's helpers

unsigned char ComponentInfo::AllowModify(long id, unsigned char report, unsigned char tag) {
    if (tag) {
        // A library component opened for editing carries "." + its name + "*"
        // at the head of its notes.
        const Text mark = "." + NameGet(0) + "*";
        if (m_notes.Length() >= mark.Length() && m_notes.SubText(0, mark.Length()) == mark) return 1;
    }
    if (id > ComponentDBManager::kLastDatabaseId) return 1;
    if (report) ErrorMsg("CantEditComp");
    return 0;
}

ModifyState ComponentInfo::ToModifyState(PropertyId id) const {
    return GetPropertyStatus(id) == StatusUser ? ModifySpecified : ModifyNotSpecified;
}

void ComponentInfo::MarkEdited() {
    if (auto* manager = dynamic_cast<ComponentDBManager*>(NameRegistry())) manager->MarkEdited(this);
}

bool ComponentInfo::Reestimate(TInd what) {
    auto* manager = dynamic_cast<ComponentDBManager*>(NameRegistry());
    return manager && manager->FinishComponent(this, what);
}

int ComponentInfo::SelectedTDep() const {
    return ValidTDep(m_selectedTDep) ? m_selectedTDep : VapourPressure;
}

int ComponentInfo::DataSheetTDep() const {
    return ValidTDep(m_lastSetting) ? m_lastSetting : VapourPressure;
}

int ComponentInfo::PlotIndexOf(int tdep) {
    switch (tdep) {
        case VapourPressure:
            return kVapourPressurePlot;
        case EnthalpyOfVapourization:
            return kHeatOfVaporisationPlot;
        case LiquidDensity:
            return kLiquidDensityPlot;
        case LiquidViscosity:
            return kLiquidViscosityPlot;
        default:
            return kGeneralPlot;
    }
}

double ComponentInfo::GetValueFromTable(unsigned char mass, int i) {
    if (i < 0 || i >= m_dataTable.Count()) return kEmpty;
    const double y = m_dataTable.y[static_cast<size_t>(i)];
    return ToBasis(y, SelectedTDep(), mass != 0, BasicGet(MolecularWeight));
}

Text ComponentInfo::GetPlotDisplayLabel(unsigned char cut) {
    Text label = FindString(Text::Format("EqnProp%d", SelectedTDep()));
    if (!cut) return label;
    const int bracket = label.Find('[');
    if (bracket < 0) return label;
    // The blank before the bracketed unit goes with it.
    return bracket == 0 ? Text() : label.SubText(0, bracket - 1);
}

Text ComponentInfo::GetXYAxisLabel(unsigned char x) {
    auto* plot = dynamic_cast<TwoDimPlot*>(GetPlotObject(PlotIndexOf(SelectedTDep())));
    if (!plot) return Text();
    return x ? plot->XAxis().DisplayLabel() : plot->YAxis().DisplayLabel();
}

int ComponentInfo::SetDataSheetInfo(double tdep) {
    int t = 0;
    if (plat::HostIntOf(tdep, t) && ValidTDep(t)) m_lastSetting = t;
    ClearFixCoeffFlag();
    return 1;
}

void ComponentInfo::NameRemove(const Text& name) {
    for (int i = 0; i < m_names.Count(); ++i)
        if (m_names[i] && *m_names[i] == name) return NameRemove(i);
}

void ComponentInfo::NameRemove(int i) {
    Text* name = m_names.Remove(i);
    if (!name) return;
    // The manager's entry of the name goes with it, so that the name is free again.
    plat::ComponentNameRegistry* registry = NameRegistry();
    if (CompNameList* all = registry ? registry->GetAllComponentNames() : nullptr) {
        for (int k = all->Count() - 1; k >= 0; --k) {
            CompName* entry = (*all)[k];
            if (!entry || entry->GetId() != m_id || entry->GetName() != *name) continue;
            all->Remove(k);
            if (all->OwnsEntries()) delete entry;
        }
    }
    delete name;
    SetModified(NameItem, kChangeMessage);
    SetPropertyStatus(NameItem, static_cast<PropertyStatus>(StatusUser));
}

// ---------------------------------------------------------------------------
// Numbers

double ComponentInfo::Value(const VarDescription& vd) {
    const int i = vd.Offset(1);
    const int j = vd.Offset(2);
    const bool mass = m_setting3 != 0;
    const int selected = SelectedTDep();
    // An index beyond the coefficients, groups, flags or points has no value.
    if (!plat::HostIndexesHeld(*this, vd)) return kEmpty;

    // Point constants.
    if (const ConstantRow* row = FindConstant(vd, false)) {
        const double v = BasicGet(row->constant);
        return (row->flags & ShownAsStored) && !IsEmpty(v) ? v + kCelsiusOffset : v;
    }
    if (IsMathiasConstant(vd))
        return i >= 0 && i < kMathiasConstants ? EquationGetCoef(PRMathiasCopeman, i) : kEmpty;

    // Identity and flags.
    if (Named(vd, "IsHypo", 200)) return AllowModify(IdGet(), 0, 1);
    if (vd.Is(TypeNumber, 190)) return IdGet() > ComponentDBManager::kLastDatabaseId ? 1 : 0;
    if (vd.Is(TypeFlagInverse, 190)) return IdGet() > ComponentDBManager::kLastDatabaseId ? 0 : 1;
    if (Named(vd, "IDNum", 200)) return static_cast<double>(IdGet());
    if (vd.Is(TypeFamily, 200)) return FamilyGet();
    if (vd.Is(TypeFamily, 201)) return SubFamilyGet();
    if (Named(vd, "DIPPR", 200)) return DIPPRGet();
    if (Named(vd, "DDB", 200)) return DDBGet();
    if (Named(vd, "PPDS", 200)) return PPDSGet();
    if (Named(vd, "TagNum", 200)) return static_cast<double>(TagNumberGet());
    if (Named(vd, "IsHenry", 200)) return IsHenry();
    if (vd.Type() == TypeFlag && vd.Number() >= kAvailabilityFirst &&
        vd.Number() < kAvailabilityFirst + kAvailabilityBits) {
        const uint32_t word = static_cast<uint32_t>(AvailabilityGet());
        return (word >> (vd.Number() - kAvailabilityFirst)) & 1u;
    }

    // UNIFAC groups; the row after the last is the empty row of a new group.
    if (vd.Is(TypeGroup, 202)) {
        if (i < 0 || i >= GetNumberOfGroups()) return kEmpty;
        if (j == 0) return GetAtomicGroup(i);
        if (j == 1) return GetNumberGroup(i);
        return kEmpty;
    }
    double estimate = kEmpty;
    if (GroupEstimate(*this, vd, estimate)) return estimate;

    // The selected and the data-sheet equation.
    if (Named(vd, "PropertyEnum", 200)) return m_myPPExt ? kEmpty : selected;
    if (Named(vd, "PropertyEnum", 201))
        return m_myPPExt ? kEmpty : static_cast<double>(EquationGetEQType(static_cast<TDep>(selected)));
    if (Named(vd, "PropertyEnum", 202)) return EquationGetXYShape(static_cast<TDep>(selected), 1);
    if (Named(vd, "PropertyEnum", 203)) return EquationGetXYShape(static_cast<TDep>(selected), 0);
    if (vd.Is(TypeNumber, 200)) return EquationGetCoef(static_cast<TDep>(selected), i);
    if (vd.Is(TypeNumber, 300)) return EquationGetCoef(static_cast<TDep>(DataSheetTDep()), i);
    if (vd.Is(TypeTemperature, 211) || vd.Is(TypeTemperature, 212)) {
        if (m_myPPExt) return kEmpty;
        const TDep t = static_cast<TDep>(selected);
        return vd.Number() == 211 ? EquationGetTmin(t) : EquationGetTmax(t);
    }
    if (vd.Is(TypeTemperature, 311)) return EquationGetTmin(static_cast<TDep>(DataSheetTDep()));
    if (vd.Is(TypeTemperature, 312)) return EquationGetTmax(static_cast<TDep>(DataSheetTDep()));
    if (Named(vd, "MoleMass", 200)) return m_setting3;
    if (Named(vd, "TablePlot", 200)) return m_setting2;
    if (vd.Is(TypeFlag, 200)) return MassBasisPower(selected) != 0 ? 1 : 0;
    if (vd.Is(TypeFlagInverse, 200))
        return (selected >= EnthalpyOfVapourization && selected <= IdealGasEnthalpy) ||
                       (selected >= SolidEnthalpy && selected <= GasEnthalpy)
                   ? 1
                   : 0;
    if (vd.Is(TypeFlag, 201)) return i >= 0 && i < kFixCoeffCount ? GetFixCoeffFlag(i) : kEmpty;
    EquationPart part = PartCoefficient;
    if (const NamedEquation* e = FindNamedEquation(vd, part)) {
        if (part == PartTmin) return EquationGetTmin(e->tdep);
        if (part == PartTmax) return EquationGetTmax(e->tdep);
        return EquationGetCoef(e->tdep, i);
    }

    // The data table of the selected equation.
    const int points = m_dataTable.Count();
    auto column = [&](const std::vector<double>& c) {
        return i >= 0 && i < points && i < static_cast<int>(c.size()) ? c[static_cast<size_t>(i)] : kEmpty;
    };
    if (vd.Is(TypeWeight, 210)) return column(m_dataTable.weight);
    if (vd.Is(TypeTemperature, 210) || vd.Is(TypeTemperature, 222)) return column(m_dataTable.x);
    if (vd.Is(TypeProperty, 210) || vd.Is(TypeProperty, 222)) return GetValueFromTable(mass, i);
    // The stored points of equation i, read through the second table.
    if (vd.Is(TypeWeight, 295)) {
        if (EquationProperty* eq = ValidTDep(i) ? GetEqObject(static_cast<TDep>(i)) : nullptr)
            eq->GetDataTable(m_dataTable);
        return j >= 0 && j < m_workTable.Count() ? m_workTable.weight[static_cast<size_t>(j)] : kEmpty;
    }
    if (vd.Is(TypeTemperature, 295))
        return j >= 0 && j < m_workTable.Count() ? m_workTable.x[static_cast<size_t>(j)] : kEmpty;
    if (vd.Is(TypeProperty, 295)) return GetValueFromTable(mass, j);

    // Curves of the selected equation between its bounds.
    const TDep shown = static_cast<TDep>(selected);
    const double Tmin = m_myPPExt ? kEmpty : EquationGetTmin(shown);
    const double Tmax = m_myPPExt ? kEmpty : EquationGetTmax(shown);
    const bool ranged = !IsEmpty(Tmin) && !IsEmpty(Tmax);
    auto gridT = [&](int divisions) { return Tmin + (Tmax - Tmin) * i / divisions; };
    const bool onGrid = i >= 0 && i < kCurvePoints;
    if (vd.Is(TypeTemperature, 223)) return ranged && onGrid ? gridT(kCurvePoints) : kEmpty;
    if (vd.Is(TypeProperty, 223)) {
        if (selected == LiquidDensity && IsEmpty(BasicGet(COSTALDCharacteristicVolume)) &&
            IsEmpty(BasicGet(COSTALDAcentricFactor)) && IsEmpty(BasicGet(CriticalTemperature))) {
            if (!m_flag1) ErrorMsg("LiquidDensity");
            m_flag1 = 1;
            return kEmpty;
        }
        if (selected == LiquidViscosity && IsEmpty(BasicGet(PenelouxVolumeTranslation)) &&
            IsEmpty(BasicGet(CriticalTemperature))) {
            if (!m_flag2) ErrorMsg("LiquidViscosity");
            m_flag2 = 1;
            return kEmpty;
        }
        if (!ranged || !onGrid || Tmin < 0.0 || Tmax < 0.0) return kEmpty;
        const double T = gridT(kCurvePoints);
        if (T < 1.0) return kEmpty;
        return ToBasis(EquationGet(shown, T, kEmpty), selected, mass, BasicGet(MolecularWeight));
    }

    // Model estimates beside the curve, at positive temperatures only.
    const bool estimate20 = vd.Is(TypePressure, 202) || vd.Is(TypePressure, 203);
    const bool estimateFine = vd.Is(TypeMolarEnergy, 205) || vd.Is(TypeMassDensity, 202) ||
                              vd.Is(TypeMassDensity, 203) || vd.Is(TypeViscosity, 201);
    if (estimate20 || estimateFine) {
        if (!ranged || !onGrid || Tmin <= 0.0 || Tmax <= 0.0) return kEmpty;
        const double T = estimate20 ? gridT(kCurvePoints) : gridT((points + 4) * 5);
        if (T <= 0.0) return kEmpty;
        const double mw = BasicGet(MolecularWeight);
        auto set = [this](TInd k) { return !IsEmpty(BasicGet(k)); };
        if (vd.Is(TypePressure, 202))
            return set(PRSVKappa1) ? CallCurve(Models().prsvVapourPressure, *this, T) : kEmpty;
        if (vd.Is(TypePressure, 203))
            return m_COMMode || EquationCanCalculate(PRMathiasCopeman)
                       ? CallCurve(Models().mathiasVapourPressure, *this, T)
                       : kEmpty;
        if (vd.Is(TypeMolarEnergy, 205))
            return ToBasis(CallCurve(Models().cavettHeatOfVaporisation, *this, T), EnthalpyOfVapourization,
                           mass, mw);
        if (vd.Is(TypeMassDensity, 202)) {
            if (!set(COSTALDCharacteristicVolume) && !set(COSTALDAcentricFactor) && !set(CriticalTemperature))
                return kEmpty;
            return ToBasis(CallCurve(Models().costaldDensity, *this, T), LiquidDensity, mass, mw);
        }
        if (vd.Is(TypeMassDensity, 203)) {
            if (!set(PenelouxVolumeTranslation) && !set(CriticalTemperature)) return kEmpty;
            double P = EquationGet(VapourPressure, T, kEmpty);
            if (IsEmpty(P) || P < kAtmosphere) P = kAtmosphere;
            IndexedComponentInfo self(this, IndexedComponentInfo::kNoIndex);
            const double volume = CalculatePRPeneloux().CalcVolume(&self, T, P);
            if (IsEmpty(volume) || volume == 0.0) return kEmpty;
            if (!mass) return 1.0 / volume;
            return IsEmpty(mw) ? kEmpty : mw / volume;
        }
        if (!set(DROMIThetaA) && !set(DROMIThetaB) && !set(CriticalTemperature)) return kEmpty;
        return CallCurve(Models().thetaViscosity, *this, T);
    }
    return Viewable::Value(vd);
}

// The equation's settings and coefficients are handed to the base as well;
// they are variables of the component all the same.
void ComponentInfo::AlsoToBase(const VarDescription& vd, double value) {
    plat::KnownVariableScope known;
    Viewable::Specify(vd, value);
}

void ComponentInfo::Specify(const VarDescription& vd, double value) {
    const int i = vd.Offset(1);
    const int j = vd.Offset(2);
    const long id = IdGet();

    if (Named(vd, "PageNumber", 0)) return Viewable::Specify(vd, value);
    // An index beyond the coefficients, groups, flags or data points takes nothing.
    if (!plat::AcceptHostIndexes(*this, vd)) return;

    // Point constants, stored as the user's values.
    const PropertyStatus user = static_cast<PropertyStatus>(StatusUser);
    if (const ConstantRow* row = FindConstant(vd, false)) {
        if (!(row->flags & AlwaysWritable) && !AllowModify(id, 1, 1)) return;
        // A constant takes what its quantity can be (or the empty value,
        // which clears it); anything else is refused and the stored value kept.
        if (!plat::AcceptHostValue(*this, vd, value, HostRangeOf(*row))) return;
        const double v = (row->flags & ShownAsStored) && !IsEmpty(value) ? value - kCelsiusOffset : value;
        BasicPut(row->constant, v, user);
        if ((row->flags & EmptyReestimates) && IsEmpty(v)) Reestimate(row->constant);
        MarkEdited();
        return;
    }
    if (IsMathiasConstant(vd)) {
        if (i < 0 || i >= kMathiasConstants) return plat::RefuseHostValue(*this, vd, i, Text("an index from 0 to 2"));
        plat::HostRange constant = plat::HostRange::Between(-kMaxConstantMagnitude, kMaxConstantMagnitude);
        if (!plat::AcceptHostValue(*this, vd, value, constant.OrEmpty())) return;
        EquationPutCoef(PRMathiasCopeman, i, value, user);
        MarkEdited();
        return;
    }

    // Identity and flags: whole numbers, a fraction or a non-finite number refused.
    int n = 0;
    const plat::HostRange wholeNumber = plat::HostRange::Whole(-2147483647.0, 2147483647.0);
    auto whole = [&](const plat::HostRange& range) { return plat::AcceptHostInt(*this, vd, value, range, n); };
    auto guarded = [&](auto put) {
        if (!AllowModify(id, 1, 1)) return;
        put();
        MarkEdited();
    };
    if (Named(vd, "IDNum", 200)) {
        // The id is the component's identity: one the component may change
        // keeps an id above the databank's that no other component has, so
        // that a copy never stands in for a library component.
        if (value == static_cast<double>(id)) return;
        // A component taken into a fluid package is known there by this id
        // (the package's list, its interaction parameters, the framework's
        // compound): the id stays (a write was dropped without a word).
        if (IsCOMCalvex())
            return plat::RefuseHostValue(*this, vd, value,
                                         Text("no other id: the component has been taken into a fluid package, "
                                              "which knows it by this one"));
        plat::ComponentNameRegistry* registry = NameRegistry();
        CompNameList* names = registry ? registry->GetAllComponentNames() : nullptr;
        bool free = plat::HostRange::Whole(ComponentDBManager::kLastDatabaseId + 1.0, 2147483647.0).Holds(value);
        for (int k = 0; free && names && k < names->Count(); ++k)
            free = (*names)[k]->GetId() != static_cast<long>(value);
        if (!free)
            return plat::RefuseHostValue(*this, vd, value,
                                         Text("a whole number from 10000 to 2147483647 that no other component has"));
        guarded([&] {
            IdPut(static_cast<long>(value));
            // The names offered for the component follow it to its new id.
            for (int k = 0; names && k < names->Count(); ++k)
                if ((*names)[k]->GetId() == id) (*names)[k]->SetId(static_cast<long>(value));
        });
        return;
    }
    // The family is one of the 32 the component search filters by; the
    // sub-family a number of the records that keep it in 16 bits.
    if (vd.Is(TypeFamily, 200)) {
        if (whole(plat::HostRange::Whole(0.0, kFamilyCount - 1.0)))
            guarded([&] { FamilyPut(static_cast<ChemicalFamily>(n)); });
        return;
    }
    if (vd.Is(TypeFamily, 201)) {
        if (whole(plat::HostRange::Whole(0.0, 32767.0))) guarded([&] { SubFamilyPut(n); });
        return;
    }
    if (Named(vd, "DIPPR", 200) || Named(vd, "DDB", 200) || Named(vd, "PPDS", 200)) {
        if (!whole(wholeNumber)) return;
        if (vd.VariableIs("DIPPR")) guarded([&] { DIPPRPut(n); });
        if (vd.VariableIs("DDB")) guarded([&] { DDBPut(n); });
        if (vd.VariableIs("PPDS")) guarded([&] { PPDSPut(n); });
        return;
    }
    if (Named(vd, "TagNum", 200)) {
        if (whole(wholeNumber)) guarded([&] { TagNumberPut(n); });
        return;
    }
    if (Named(vd, "IsHenry", 200)) {
        if (!whole(wholeNumber)) return;
        guarded([&] {
            SetHenry(n & 0xFF);
            BroadcastChange(kChangeMessage);
        });
        return;
    }
    if (vd.Type() == TypeFlag && vd.Number() >= kAvailabilityFirst &&
        vd.Number() < kAvailabilityFirst + kAvailabilityBits) {
        guarded([&] {
            const uint32_t bit = 1u << (vd.Number() - kAvailabilityFirst);
            AvailabilityPut(static_cast<int>(static_cast<uint32_t>(AvailabilityGet()) ^ bit));
        });
        return;
    }

    // UNIFAC groups: the row after the last adds a group.
    if (vd.Is(TypeGroup, 202)) {
        if (i < 0 || (j != 0 && j != 1))
            return plat::RefuseHostValue(*this, vd, i < 0 ? i : j, Text("a group i and 0 subgroup or 1 count"));
        if (!whole(plat::HostRange::Whole(1.0, 2147483647.0))) return;
        if (!AllowModify(id, 1, 1)) return;
        if (j == 0 && n > kUNIFACSubGroupCount) {
            ErrorMsg("MaxUNIFACAtomicGroup", kUNIFACSubGroupCount);
            return;
        }
        const int groups = GetNumberOfGroups();
        if (i == groups) {
            if (groups >= kMaxGroups) {
                ErrorMsg("UNIFACisFull", kMaxGroups);
                return;
            }
            SetNumberOfGroups(static_cast<unsigned>(groups + 1));
        }
        if (j == 0) {
            SetAtomicGroup(i, n);
        } else {
            SetNumberGroup(i, n);
        }
        MarkEdited();
        return;
    }

    // Equations, written on every component.
    const TDep selected = static_cast<TDep>(SelectedTDep());
    if (Named(vd, "PropertyEnum", 200)) {
        if (!whole(plat::HostRange::Whole(0.0, TDepCount - 1.0))) return;
        m_selectedTDep = n;
        ClearFixCoeffFlag();
        if (auto* plot = dynamic_cast<TwoDimPlot*>(GetPlotObject(PlotIndexOf(n))))
            plot->SetTitle(GetPlotDisplayLabel(1));
        return;
    }
    if (Named(vd, "PropertyEnum", 201)) {
        if (!whole(plat::HostRange::Whole(0.0, EQTypeCount - 1.0))) return;
        ClearFixCoeffFlag();
        ChangeEquation(selected, static_cast<EQType>(n));
        return AlsoToBase(vd, value);
    }
    if (Named(vd, "PropertyEnum", 202) || Named(vd, "PropertyEnum", 203)) {
        if (!whole(plat::HostRange::Whole(0.0, XYShapeCount - 1.0))) return;
        EquationPutXYShape(selected, vd.Number() == 202 ? 1 : 0, static_cast<XYShape>(n));
        return AlsoToBase(vd, value);
    }
    if (vd.Is(TypeNumber, 200)) {
        if (i < 0 || i >= EquationGetNumberCoef(selected))
            return plat::RefuseHostValue(*this, vd, i, Text("a coefficient of the selected equation"));
        if (!plat::AcceptHostValue(*this, vd, value, plat::HostRange::Finite().OrEmpty())) return;
        EquationPutCoef(selected, i, value, user);
        return AlsoToBase(vd, value);
    }
    if (vd.Is(TypeTemperature, 211) || vd.Is(TypeTemperature, 212)) {
        // A bound of the selected equation's range: from 2 K, within the
        // host's temperatures; anything else is refused and the bound kept.
        const plat::HostRange bound = plat::HostRange::Between(kLowestTemperature, plat::kMaxTemperatureK).InCelsius();
        if (!plat::AcceptHostValue(*this, vd, value, bound)) return;
        if (vd.Number() == 211) {
            EquationPutTmin(selected, value);
        } else {
            EquationPutTmax(selected, value);
        }
        return;
    }
    if (Named(vd, "MoleMass", 200)) {
        if (whole(wholeNumber)) m_setting3 = n;  // 0 molar, any other mass
        return;
    }
    if (Named(vd, "TablePlot", 200)) {
        // 2 logarithmic, 1 linear; another mode is kept and leaves the axes.
        if (!whole(wholeNumber)) return;
        m_setting2 = n;
        bool all = true;
        for (int k = 0; k < kPlotCount; ++k) all = all && dynamic_cast<TwoDimPlot*>(GetPlotObject(k));
        if (all && (n == 1 || n == 2))
            for (int k = 0; k < kPlotCount; ++k)
                static_cast<TwoDimPlot*>(GetPlotObject(k))->YAxis().SetLog(n == 2);
        return;
    }
    if (vd.Is(TypeFlag, 201)) {
        if (i < 0 || i >= kFixCoeffCount)
            return plat::RefuseHostValue(*this, vd, i, Text("an index from 0 to 8"));
        if (!whole(plat::HostRange::Flag())) return;
        SetFixCoeffFlag(i, static_cast<unsigned char>(n != 0));
        return AlsoToBase(vd, value);
    }

    // The data table: the row after the last takes a new point, and the
    // selected equation takes the table as its data points.
    const bool weight = vd.Is(TypeWeight, 210);
    const bool temperature = vd.Is(TypeTemperature, 210);
    const bool property = vd.Is(TypeProperty, 210);
    if (weight || temperature || property) {
        if (i < 0 || i > m_dataTable.Count())
            return plat::RefuseHostValue(*this, vd, i, Text("a point of the table or the row after the last"));
        // A weight is not negative (0 leaves the point out of a fit).
        const plat::HostRange range = weight ? plat::HostRange::Between(0.0, kMaxConstantMagnitude).OrEmpty()
                                             : plat::HostRange::Finite().OrEmpty();
        if (!plat::AcceptHostValue(*this, vd, value, range)) return;
        if (weight) m_dataTable.SetWeight(i, value);
        if (temperature) m_dataTable.SetX(i, value);
        if (property)
            m_dataTable.SetY(i, FromBasis(value, selected, m_setting3 != 0, BasicGet(MolecularWeight)));
        if (EquationProperty* eq = GetEqObject(selected)) eq->SetDataTable(m_dataTable);
        return;
    }
    Viewable::Specify(vd, value);
}

// ---------------------------------------------------------------------------
// Texts

// The name a "Name" variable's number selects: 0 (or no number) the main
// name, then the synonyms. A number outside the names is refused with
// "CompNameIndex", so that it never reads or renames the main name.
static bool NameIndexOf(ComponentInfo& c, const VarDescription& vd, int& n) {
    n = vd.Number() == -32767 ? 0 : vd.Number();
    if (n == 0 || (n > 0 && n < c.NameGetNumber())) return true;
    ErrorMsg("CompNameIndex", n, c.NameGetNumber());
    return false;
}

Text ComponentInfo::TextValue(const VarDescription& vd) {
    const int i = vd.Offset(1);
    if (vd.VariableIs("Name")) {
        int n = 0;
        return NameIndexOf(*this, vd, n) ? NameGet(n) : Text();
    }
    if (Named(vd, "Names", 200)) return NameGet(i);
    if (Named(vd, "Description", 200)) return m_notes;
    if (Named(vd, "Description", 201)) return GetPlotDisplayLabel(1);
    if (Named(vd, "Formula", 200)) return FormulaGet();
    if (Named(vd, "CASN", 200)) return CASNGet();
    if (vd.Is(TypeNumber, 201) || vd.Is(TypeNumber, 301)) {
        const char letter = i >= 0 && i <= 10 ? static_cast<char>('A' + i) : 'L';
        return Text::Format("Coefficient %c", letter);
    }
    if (Named(vd, "UNIFAC_struct", 200)) return StructureText(*this);

    // The shape and transforms of the selected (2xx) or data-sheet (3xx) equation.
    if (vd.VariableIs("Shape")) {
        const int number = vd.Number();
        const TDep t = static_cast<TDep>(number >= 300 ? DataSheetTDep() : SelectedTDep());
        switch (number) {
            case 200:
            case 300: {
                const EquationProperty* eq = GetEqObject(t);
                return eq && eq->Shape() ? eq->Shape()->FormulaText() : Text();
            }
            case 201:
            case 301:
                if (m_myPPExt) return FindString("ExtPackageCompoent2");
                // The equations take the temperature in kelvin.
                return "X = " + GetXYEquationShapeDescription(EquationGetXYShape(t, 1), 1) + "  [K]";
            case 202:
            case 302:
                if (m_myPPExt) return FindString("ExtPackageCompoent");
                return "Y = " + GetXYEquationShapeDescription(EquationGetXYShape(t, 0), 0) +
                       "; where y = " + GetXYAxisLabel(0);
            case 203:
                return "Where y = " + GetXYAxisLabel(0);
            default:
                break;
        }
    }

    // The data-sheet list: reading a row selects its equation.
    if (Named(vd, "ExtraData", 300)) {
        if (i < 0 || i >= kDataSheetRows) return "Error";
        const DataSheetRow& row = kDataSheet[i];
        m_lastSetting = row.tdep;
        ClearFixCoeffFlag();
        if (i >= kFirstRowThatPlots) UpdatePlot();
        return row.label;
    }
    return Viewable::TextValue(vd);
}

void ComponentInfo::SpecifyText(const VarDescription& vd, const Text& text) {
    if (Named(vd, "Description", 200)) {
        m_notes = text;
        return;
    }
    // The other texts shown (the list of names, labels, the data sheet, the
    // equations' shapes) are results: they take no write on any component.
    if (!vd.VariableIs("Name") && !Named(vd, "AddName", 200) && !Named(vd, "Formula", 200) &&
        !Named(vd, "CASN", 200) && !Named(vd, "UNIFAC_struct", 200))
        return Viewable::SpecifyText(vd, text);
    if (!AllowModify(IdGet(), 1, 1)) return;
    // A component is found by its names: an empty one is refused.
    if ((vd.VariableIs("Name") || Named(vd, "AddName", 200)) && text.IsEmpty()) {
        ErrorMsg("EmptyCompName");
        return;
    }
    // A name is what lists and streams show: as a package's or a stream's,
    // it holds a character other than a blank and at most 80 in all.
    if ((vd.VariableIs("Name") || Named(vd, "AddName", 200)) && plat::RefusesName(*this, text)) return;
    if (vd.VariableIs("Name")) {
        int n = 0;
        if (!NameIndexOf(*this, vd, n)) return;
        NamePut(n, text);
    } else if (Named(vd, "AddName", 200)) {
        NameAdd(new Text(text));
    } else if (Named(vd, "Formula", 200)) {
        FormulaPut(text);
    } else if (Named(vd, "CASN", 200)) {
        CASNPut(text);
    } else if (Named(vd, "UNIFAC_struct", 200)) {
        int groups[kMaxGroups] = {};
        int counts[kMaxGroups] = {};
        // A text that names no group is no structure either: the groups stay.
        int n = 0;
        const bool parsed = ParseUNIFACStructure(text, groups, counts);
        while (parsed && n < kMaxGroups && counts[n] > 0) ++n;
        if (n == 0) {
            ErrorMsg("BadUNIFACStructure", text);
            return;
        }
        SetNumberOfGroups(static_cast<unsigned>(n));
        for (int k = 0; k < n; ++k) {
            SetAtomicGroup(k, groups[k]);
            SetNumberGroup(k, counts[k]);
        }
    }
    MarkEdited();
}

// ---------------------------------------------------------------------------
// What the host may change, sizes, value types, choices, attached objects

void ComponentInfo::VariableStatus(const VarDescription& vd, ModifyState& state, int& flag) {
    if (Named(vd, "PropertyEnum", 200) || Named(vd, "Description", 200) || vd.Is(TypeNumber, 200) ||
        vd.Is(TypeTemperature, 211) || vd.Is(TypeTemperature, 212)) {
        state = m_myPPExt ? ModifyCalculated : ModifySpecified;
        flag = 0;
        return;
    }
    if (!AllowModify(IdGet(), 0, 1) || Named(vd, "PropertyEnum", 201)) {
        state = ModifyCalculated;
        flag = 0;
        return;
    }
    struct ItemRow {
        const char* name;
        int type;
        int number;
        PropertyId item;
    };
    static const ItemRow kItems[] = {
        {"Formula", 0, 200, FormulaItem},
        {"CASN", 0, 200, CASNItem},
        {"DIPPR", 0, 200, DIPPRItem},
        {"DDB", 0, 200, DDBItem},
        {"PPDS", 0, 200, PPDSItem},
        {"TagNum", 0, 200, TagNoItem},
        {nullptr, TypeFamily, 200, FamilyItem},
        {nullptr, TypeFamily, 201, SubFamilyItem},
    };
    bool answered = true;
    if (vd.Type() == TypeGroup) {
        if (vd.Offset(1) <= kMaxGroups - 1 && vd.Offset(2) < 2) {
            state = ModifySpecified;
        } else {
            answered = false;
        }
    } else if (vd.VariableIs("Name")) {
        state = ToModifyState(NameItem);
    } else if (IsMathiasConstant(vd)) {
        state = ToModifyState(PropertyIdOf(PRMathiasCopeman));
    } else if (const ConstantRow* row = FindConstant(vd, true)) {
        state = ToModifyState(PropertyIdOf(row->constant));
    } else {
        answered = false;
        for (const ItemRow& row : kItems) {
            if (row.name ? Named(vd, row.name, row.number) : vd.Is(row.type, row.number)) {
                state = ToModifyState(row.item);
                answered = true;
                break;
            }
        }
    }
    if (!answered) return Viewable::VariableStatus(vd, state, flag);
    flag = 0;
}

void ComponentInfo::Dimensions(const VarDescription& vd, DimInfo& dims) {
    const int points = m_dataTable.Count();
    const int secondPoints = m_workTable.Count();
    const int type = vd.Type();
    const int number = vd.Number();
    auto any = [&](std::initializer_list<std::pair<int, int>> keys) {
        for (const auto& k : keys)
            if (vd.Is(k.first, k.second)) return true;
        return false;
    };
    if (Named(vd, "Names", 200)) return dims.AddDim(NameGetNumber());
    if (any({{TypeTemperature, 222}, {TypeProperty, 222}}))
        return dims.AddDim(m_myPPExt ? kEmptyInt : points);
    if (any({{TypeTemperature, 223},
             {TypeProperty, 223},
             {TypePressure, 202},
             {TypePressure, 203},
             {TypeMolarEnergy, 205},
             {TypeMassDensity, 202},
             {TypeMassDensity, 203},
             {TypeViscosity, 201}}))
        return dims.AddDim(m_myPPExt ? kEmptyInt : kCurvePoints);
    if (any({{TypeWeight, 210},
             {TypeTemperature, 210},
             {TypeProperty, 210},
             {TypePressure, 210},
             {TypeMolarEnergy, 210},
             {TypeViscosity, 210},
             {TypeMolarDensity, 210},
             {TypeProperty, 211},
             {TypeProperty, 212}}))
        return dims.AddDim(points + 1);
    if (any({{TypeWeight, 295},
             {TypeTemperature, 295},
             {TypeProperty, 295},
             {TypePressure, 295},
             {TypeMolarEnergy, 295}}))
        return dims.AddDim(secondPoints);
    if ((type == TypeTemperature && number >= 213 && number <= 217) ||
        (type == TypeProperty && number >= 213 && number <= 216) || vd.Is(TypeViscosity, 217))
        return dims.AddDim((points + 4) * 5);
    if (vd.Is(TypeGroup, 202)) {
        dims.AddDim(0, GetNumberOfGroups());
        return dims.AddDim(2);
    }
    if (IsMathiasConstant(vd)) return dims.AddDim(kMathiasConstants);
    if (vd.Is(TypeFlag, 201)) return dims.AddDim(kFixCoeffCount);
    if (any({{TypeNumber, 200}, {TypeNumber, 201}}))
        return dims.AddDim(m_myPPExt ? 0 : EquationGetNumberCoef(static_cast<TDep>(SelectedTDep())));
    if (any({{TypeNumber, 300}, {TypeNumber, 301}}))
        return dims.AddDim(m_myPPExt ? 0 : EquationGetNumberCoef(static_cast<TDep>(DataSheetTDep())));
    if (vd.Is(TypeProperty, 300)) return dims.AddDim(kDataSheetRows);
    Viewable::Dimensions(vd, dims);
}

int ComponentInfo::GetEDVarType(const VarDescription& vd) {
    const bool mass = m_setting3 != 0;
    if (vd.Is(TypeProperty, 210) || vd.Is(TypeProperty, 222) || vd.Is(TypeProperty, 223))
        return ValueType(SelectedTDep(), mass);
    if (vd.Is(TypeProperty, 211) || (vd.Type() == TypeProperty && vd.Number() >= 213 && vd.Number() <= 215))
        return mass ? TypeMassEnergy : TypeMolarEnergy;
    if (vd.Is(TypeProperty, 212)) return mass ? TypeMassDensity : TypeMolarDensity;
    if (vd.Is(TypeProperty, 295)) {
        const int i = vd.Offset(1);
        if (i == 0) return TypePressure;
        if (i >= 1 && i <= 3) return mass ? TypeMassEnergy : TypeMolarEnergy;
        if (i == 4) return mass ? TypeMassDensity : TypeMolarDensity;
        if (i == 5) return TypeViscosity;
        if (i == 6) return mass ? 4103 : 4109;
    }
    // The molar mass is asked for by name; it is shown in kg/kmol.
    if (Named(vd, "MWeight", 201)) return TypeMolecularWeight;
    // The ranges of the equations shown by name are temperatures.
    EquationPart part = PartCoefficient;
    if (FindNamedEquation(vd, part) && part != PartCoefficient) return TypeTemperature;
    return Viewable::GetEDVarType(vd);
}

VarEnumInfo* ComponentInfo::GetEnumInfo(VariableNameInfo& info) {
    if (!Named(info, "PropertyEnum", 201)) return Viewable::GetEnumInfo(info);
    if (m_enumCache) m_enumCache->Release();
    m_enumCache = new VarEnumInfo();
    AddEquationShapeChoices(m_enumCache, this);
    return m_enumCache;
}

void ComponentInfo::AddEquationShapeChoices(VarEnumInfo* list, const ComponentInfo* component) {
    for (int shape = 0; shape < kShapeCount; ++shape) {
        Text label = Text(kShapeNames[shape]) + ": ";
        if (component) label += component->GetEquationShapeDescription(static_cast<EQType>(shape));
        list->AddEntry(shape, label);
    }
    for (int hidden : kHiddenShapes) list->SetHidden(hidden);
}

Viewable* ComponentInfo::AttachedObject(const VarDescription& vd) {
    if (vd.objectType == UNIFACObject && vd.Number() == 100) {
        UNIFAC* unifac = plat::SharedUNIFACObject();
        if (const VarDescription* next = vd.GetNextLink()) return unifac->AttachedObject(*next);
        return unifac;
    }
    return Viewable::AttachedObject(vd);
}
