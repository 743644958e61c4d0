// FluidPhaseDataSet: one table of measured fluid-phase points (VLE, LLE,
// solubility, activity coefficients, heat of mixing, three-phase points) of
// a fluid-phase experiment. Compositions are shown and entered in the set's
// basis (mole, mass or liquid-volume fractions) and always stored as mole
// fractions. Each set owns the objective function of its kind, whose value,
// times the set's weight, is its share of the experiment's objective.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "nexum/Text.h"
#include "nexum/Viewable.h"
#include "regression/ModelCurves.h"

class BinaryFile;
class ComponentList;
class DataSetOF;
class Dim2GraphControl;
class FluidPackage;
class QuarnStream;
class reg_info;

// What a data set needs of the experiment that owns it. The fluid-phase
// experiment implements it; tests give a small stand-in.
class FluidPhaseDataSetOwner {
public:
    virtual ~FluidPhaseDataSetOwner() = default;
    // The viewable the sets live under (the experiment itself).
    virtual Viewable* OwnerView() = 0;
    virtual FluidPackage* GetFluidPackage() const = 0;
    // The experiment's work stream, solved by the saturation calculators.
    virtual QuarnStream* GetStream() const = 0;
    // Status 1 with "NotOptimized".
    virtual void NewOptimizationRequired() = 0;
};

// One measured point; arrays hold one entry per component of the set.
struct FluidPhaseDataSetRow {
    explicit FluidPhaseDataSetRow(int n);
    int Count() const { return static_cast<int>(Vapour.size()); }

    double PointWeight = 1.0;
    double TemperatureStandardDeviation = 0.01;
    double PressureStandardDeviation = 1.0;
    double PointObjectiveFunction = -32767.0;
    std::vector<double> VapourStandardDeviation, LightLiquidStandardDeviation, HeavyLiquidStandardDeviation;
    double Temperature = 298.15;  // K
    double Pressure = 101.325;    // kPa
    double Solubility12 = -32767.0;
    double ExcessEnthalpy = -32767.0;  // per mole
    std::vector<double> Vapour, LightLiquid, HeavyLiquid;
    std::vector<double> ExperimentalActivityCoefficient;
    std::vector<double> DisplayVapour, DisplayLightLiquid, DisplayHeavyLiquid;
    int32_t NotSpecifiedIndex[3] = {-32767, -32767, -32767};  // vapour, light, heavy liquid
    double DisplayExcessEnthalpy = -32767.0;
    double CalculatedTemperature = -32767.0, CalculatedPressure = -32767.0, CalculatedExcessEnthalpy = -32767.0,
           CalculatedSolubility12 = -32767.0;
    std::vector<double> CalculatedVapour, CalculatedLightLiquid, CalculatedHeavyLiquid, CalculatedSeparationFactor,
        CalculatedActivityCoefficient, CalculatedKFactor, CalculatedRelativeVolatility;

    // Every array of the row, for resizing and remapping.
    std::vector<std::vector<double>*> Arrays();
};

class FluidPhaseDataSet : public Viewable {
public:
    static constexpr double kEmpty = -32767.0;
    static constexpr int32_t kEmptyInt = -32767;

    enum DataType : int32_t {
        TXConstantP = 0, TYConstantP = 1, PXConstantT = 2, PYConstantT = 3, TPX = 4, PXYConstantT = 5,
        TXYConstantP = 6, TXX = 7, TPXY = 8, Gamma = 9, SolubilityData = 10, ExcessEnthalpyData = 11,
        NoDataKind = 12, TXXY = 13
    };
    enum OFType : int32_t {
        BubbleTemp = 0, BubblePres = 1, LiquidComp = 2, VapourComp = 3, MaxLikelyhood = 4, LiqVapComp = 5,
        ActivityCoeff = 6, Fugacity = 7, SepFactor = 8, KFactor = 9, LogKFactor = 10, RelVolatility = 11,
        LogRelVolatility = 12, KfactorVapourComp = 13, VolatilityKFactor = 14, LogVolatilityLogKFactor = 15,
        Solubility12 = 16, ExcessEnthalpy = 17, DewTemp = 18, DewPres = 19, Txxy = 20, TxxyFlagOff = 21,
        NoObjectiveFunction = 22
    };
    enum BasisForComposition : int32_t { MoleBasis = 0, MassBasis = 1, LiquidVolumeBasis = 2 };
    enum PhaseType : int32_t { VapourPhase = 0, LightLiquidPhase = 1, HeavyLiquidPhase = 2 };
    enum CheckType : int32_t {
        CheckPressures = 0, CheckTemperatures = 1, CheckVapour = 2, CheckLightLiquid = 3, CheckHeavyLiquid = 4,
        CheckActivityCoefficients = 5, CheckSolubilities = 6, CheckExcessEnthalpies = 7,
        CheckStandardDeviations = 8
    };
    enum ErrorStatus : int32_t { NotCalculated = 1, Calculated = 2 };

    FluidPhaseDataSet(FluidPhaseDataSetOwner* experiment, const ObjectTypeInfo* type);
    ~FluidPhaseDataSet() override;
    FluidPhaseDataSet(const FluidPhaseDataSet&) = delete;
    FluidPhaseDataSet& operator=(const FluidPhaseDataSet&) = delete;

    void InitializeVariables();

    // ---- Simple members ----
    int GetNumberOfPoints() const { return static_cast<int>(m_rows.size()); }
    int GetNumberOfComponents() const { return m_nc; }
    DataType GetDataSetType() const { return m_dataType; }
    OFType GetObjFunType() const { return m_ofType; }
    DataSetOF* GetObjectiveFunction() const { return m_of.get(); }
    BasisForComposition GetBasisForComposition() const { return m_basis; }
    bool IsActiveInOptimization() const { return m_active == 1; }
    void SetActiveInOptimization(bool active) { m_active = active ? 1 : 0; }
    double GetWeight() const { return m_weight; }
    void SetWeight(double w) { m_weight = w; }
    int32_t GetDataSource() const { return m_dataSource; }
    const Text& GetNotes() const { return m_notes; }
    FluidPhaseDataSetOwner* GetExperiment() const { return m_experiment; }
    FluidPackage* GetFluidPackage() const;
    ComponentList* GetComponentList() const;
    QuarnStream* GetStream() const;
    ErrorStatus GetErrorStatus() const { return m_errorStatus; }
    void SetErrorStatus(ErrorStatus s);
    const Text& StatusKey() const { return m_statusText; }
    Text ErrorText() const;
    // Celsius for a temperature in kelvin; the empty value below 0 K.
    static double DisplayTemperature(double T) { return T >= 0.0 ? T - 273.15 : kEmpty; }
    // The objective function's value times the weight for an active set
    // that has one; 0 otherwise.
    double GetContributionToGlobalObjectiveFunction();
    // Failed points (no model value) of the last evaluation.
    int GetFailedPoints() const { return m_failedPoints; }
    void SetFailedPoints(int n) { m_failedPoints = n; }

    // ---- Rows ----
    FluidPhaseDataSetRow* Row(int point) const;
    void AddRow();
    void DeleteRow(int point);
    void ClearData() { m_rows.clear(); }

    // ---- Point values (the empty value for a point out of range) ----
#define FPDS_SCALAR(Name)                                          \
    double Get##Name(int point) const {                            \
        const FluidPhaseDataSetRow* r = Row(point);                \
        return r ? r->Name : kEmpty;                               \
    }                                                              \
    void Set##Name(double v, int point) {                          \
        if (FluidPhaseDataSetRow* r = Row(point)) r->Name = v;     \
    }
#define FPDS_ARRAY(Name)                                                                          \
    double Get##Name(int point, int c) const {                                                    \
        const FluidPhaseDataSetRow* r = Row(point);                                               \
        return r && c >= 0 && c < r->Count() ? r->Name[static_cast<size_t>(c)] : kEmpty;          \
    }                                                                                             \
    void Set##Name(double v, int point, int c) {                                                  \
        FluidPhaseDataSetRow* r = Row(point);                                                     \
        if (r && c >= 0 && c < r->Count()) r->Name[static_cast<size_t>(c)] = v;                   \
    }                                                                                             \
    const double* Get##Name(int point) const {                                                    \
        const FluidPhaseDataSetRow* r = Row(point);                                               \
        return r && r->Count() > 0 ? r->Name.data() : nullptr;                                    \
    }
    FPDS_SCALAR(PointWeight)
    FPDS_SCALAR(TemperatureStandardDeviation)
    FPDS_SCALAR(PressureStandardDeviation)
    FPDS_SCALAR(PointObjectiveFunction)
    FPDS_SCALAR(Temperature)
    FPDS_SCALAR(Solubility12)
    FPDS_SCALAR(ExcessEnthalpy)
    FPDS_SCALAR(CalculatedTemperature)
    FPDS_SCALAR(CalculatedPressure)
    FPDS_SCALAR(CalculatedExcessEnthalpy)
    FPDS_SCALAR(CalculatedSolubility12)
    FPDS_ARRAY(VapourStandardDeviation)
    FPDS_ARRAY(LightLiquidStandardDeviation)
    FPDS_ARRAY(HeavyLiquidStandardDeviation)
    FPDS_ARRAY(Vapour)
    FPDS_ARRAY(LightLiquid)
    FPDS_ARRAY(HeavyLiquid)
    FPDS_ARRAY(ExperimentalActivityCoefficient)
    FPDS_ARRAY(CalculatedVapour)
    FPDS_ARRAY(CalculatedLightLiquid)
    FPDS_ARRAY(CalculatedHeavyLiquid)
    FPDS_ARRAY(CalculatedSeparationFactor)
    FPDS_ARRAY(CalculatedActivityCoefficient)
    FPDS_ARRAY(CalculatedKFactor)
    FPDS_ARRAY(CalculatedRelativeVolatility)
#undef FPDS_SCALAR
#undef FPDS_ARRAY
    // The pressure; also the empty value for the point index -32767.
    double GetPressure(int point) const;
    void SetPressure(double v, int point) {
        if (FluidPhaseDataSetRow* r = Row(point)) r->Pressure = v;
    }
    double GetDisplayExcessEnthalpy(int point) const {
        const FluidPhaseDataSetRow* r = Row(point);
        return r ? r->DisplayExcessEnthalpy : kEmpty;
    }

    // ---- Compositions ----
    void SetDisplayComposition(double value, int point, int component, int phase);
    double GetDisplayComposition(int point, int component, int phase) const;
    int GetNotSpecifiedIndex(int point, int phase) const;
    void SetDisplayExcessEnthalpy(double value, int point);
    void SetBasisForComposition(BasisForComposition basis);
    // One display entry (see the source); true when the array is to be
    // loaded into the stored one.
    static bool SetComposition(double value, int component, double* array, int n, int32_t& notSpecified);
    void LoadInternalCompositions(const std::vector<double>& display, std::vector<double>& stored) const;
    void LoadDisplayCompositions(std::vector<double>& display, const std::vector<double>& stored) const;

    // ---- Kinds and objective functions ----
    static OFType GetDefaultOFType(DataType t);
    static bool IsObjectiveFunctionTypeAllowed(DataType d, OFType t);
    bool IsObjectiveFunctionTypeAllowed(OFType t) const { return IsObjectiveFunctionTypeAllowed(m_dataType, t); }
    void SetObjectiveFunction(OFType t);
    void SetDataSetType(DataType t, bool keepRows);
    bool OldDataCanBeUsedWhenDataSetTypeChanges(DataType newType) const;
    bool PressureIsConstant() const;
    bool TemperatureIsConstant() const;

    // ---- Filling and checking ----
    // Fills the set from an imported record; componentPresent has one byte
    // per component of the package, 1 when the record has a column for it.
    void Initialize(const reg_info* record, const unsigned char* componentPresent);
    bool CheckData(CheckType c);
    bool IsReadyForOptimization();
    // The components of the package changed (code 2) or the experiment was
    // attached to a package (code 0, rows kept on a "no"): every kept row is
    // mapped onto the new component list by component id.
    void ComponentsChanged(bool keepRows, const std::vector<long>& oldIds);
    void NewCalculationRequired(bool alsoExperiment);

    // ---- Model curves ----
    ModelCurves& GetModelCurves() { return m_curves; }
    uint8_t GetAutoUpdateCurves() const { return m_autoUpdateCurves; }
    void SetAutoUpdateCurves(uint8_t on) { m_autoUpdateCurves = on; }
    // Recalculates the curves, unless onlyIfShown and automatic updating is off.
    void PlotGraph(bool onlyIfShown);

private:
    std::vector<double>& DisplayArray(FluidPhaseDataSetRow& r, int phase) const;
    std::vector<double>& StoredArray(FluidPhaseDataSetRow& r, int phase) const;
    // Sum of MW x light-liquid fraction of the point (0 when not known).
    double MeanMolecularWeight(const FluidPhaseDataSetRow& r) const;
    void LoadInternalExcessEnthalpy(FluidPhaseDataSetRow& r) const;
    void LoadDisplayExcessEnthalpy(FluidPhaseDataSetRow& r) const;
    // MW (TInd 0) or liquid density (TInd 2) of component i; empty when unknown.
    double ComponentConstant(int i, int which) const;

    FluidPhaseDataSetOwner* m_experiment = nullptr;
    int32_t m_dataSource = 0;
    DataType m_dataType = TXConstantP;
    OFType m_ofType = NoObjectiveFunction;
    std::unique_ptr<DataSetOF> m_of;
    double m_weight = 1.0;
    uint8_t m_active = 1;
    std::vector<std::unique_ptr<FluidPhaseDataSetRow>> m_rows;
    BasisForComposition m_basis = MoleBasis;
    int32_t m_nc = 0;
    ErrorStatus m_errorStatus = NotCalculated;
    Text m_statusText;
    Text m_notes;
    int m_failedPoints = 0;
    ModelCurves m_curves{this};
    uint8_t m_autoUpdateCurves = 0;

    // ---- store and recall: the case record (versions 1 to 5) ----
public:
    static constexpr int kStoreVersion = 5;
    static constexpr int kPlotKinds = 14;
    // The recall constructor: the defaults of a new set, no experiment and
    // no objective function until the fix-up.
    explicit FluidPhaseDataSet(ObjectInstanceInfo& info);
    bool StoreClassData(BinaryFile& file);
    // version: the stored class version (1 to 5).
    bool RecallClassData(BinaryFile& file, int version);
    // The objective function the kind allows (none for a stored type it
    // forbids), and a three-component set of a version below 5 loses its
    // two-dimensional plots.
    bool RecallFixUp(int version);
    // What the record carries of the parts of a set kept outside the members
    // above: the error-propagation settings and quantile values, the
    // composition-error summary, the host's page and curve selection, the
    // Herrington result, and the plots with their settings.
    struct PlotParametersDeleter {
        void operator()(Dim2GraphControl* p) const;
    };
    struct RecordParts {
        double errorPropagation[4] = {kEmpty, kEmpty, kEmpty, kEmpty};
        std::vector<double> quantiles;
        double compositionError[4] = {kEmpty, kEmpty, kEmpty, kEmpty};
        int32_t compositionErrorCount = kEmptyInt;
        std::vector<double> averageCompositionError, maxCompositionError, averageCompositionDev,
            maxCompositionDev;
        int32_t errorPropagationQuantity = 0;
        int32_t viewPage = 0, curvePlotSelection = 0;
        bool hasHerrington = false;
        double herrington[2] = {kEmpty, kEmpty};
        Text herringtonMessage;
        // By plot kind 0-13.
        std::unique_ptr<Dim2GraphControl, PlotParametersDeleter> plotParameters[kPlotKinds];
        Viewable* plots[kPlotKinds] = {};
        Viewable* ternaryPlot = nullptr;
    };
    RecordParts& Record() { return m_record; }

private:
    bool StoreRow(BinaryFile& file, FluidPhaseDataSetRow& r) const;
    bool RecallRow(BinaryFile& file, FluidPhaseDataSetRow& r) const;
    RecordParts m_record;
};
