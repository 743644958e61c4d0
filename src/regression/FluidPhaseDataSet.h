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
class FluidPhaseDataSet;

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
    // Takes the set out of the owner's list and deletes it once the host
    // call that asked for it has returned.
    virtual void DeleteDataSet(FluidPhaseDataSet*) {}
    // The set's data kind changed (what the owner shows of it is rebuilt).
    virtual void DataSetTypeChanged(FluidPhaseDataSet*) {}
    // The set was calculated on the host's request (what the owner shows of
    // its calculated values is renewed).
    virtual void DataSetWasCalculated(FluidPhaseDataSet*) {}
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
    void ClearData() {
        m_rows.clear();
        m_componentsMissing = Text();
    }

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
    // One fraction of a point's phase as the user gives it; false when it is
    // refused (no such entry, below 0, or the phase's fractions would add
    // up to more than 1), the composition kept as it was.
    bool SetDisplayComposition(double value, int point, int component, int phase);
    double GetDisplayComposition(int point, int component, int phase) const;
    int GetNotSpecifiedIndex(int point, int phase) const;
    void SetDisplayExcessEnthalpy(double value, int point);
    void SetBasisForComposition(BasisForComposition basis);
    // One display entry (see the source); true when it was taken and the
    // array is to be loaded into the stored one, false when it was refused.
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
    // The ids of the list's components in its order (-1 for an entry without
    // a component); empty without a list.
    static std::vector<long> ComponentIds(const ComponentList* list);
    void NewCalculationRequired(bool alsoExperiment);

    // ---- Model curves ----
    ModelCurves& GetModelCurves() { return m_curves; }
    uint8_t GetAutoUpdateCurves() const { return m_autoUpdateCurves; }
    void SetAutoUpdateCurves(uint8_t on) { m_autoUpdateCurves = on; }
    // Recalculates the curves, unless onlyIfShown and automatic updating is off.
    void PlotGraph(bool onlyIfShown);

    // ---- Calculations with the package's current parameters ----
    // Recalculates the set when it is ready (experimental activity
    // coefficients, objective function, point flashes); the model curves
    // always. Traces why nothing could be calculated.
    void Calculate();
    void CalculatePropertiesBeforeOptimization();
    // The point flashes and derived values of the set's kind; "CalculatedOK".
    void CalculatePropertiesAfterOptimization();
    void PerformBubblePressureFlash();
    void PerformBubbleTemperatureFlash();
    void PerformDewPressureFlash();
    void PerformDewTemperatureFlash();
    void PerformTxxyBubbleTemperatureFlash();
    // gamma_i = exp(ln phiV_i - ln f0L_i) P y_i / x_i at the point's T and P.
    void CalculateExperimentalActivityCoeff();
    void CalculateCalculatedActivityCoeff();
    void CalculateCalculatedKFactor();
    void CalculateCalculatedRelativeVolatility();
    // y_i/x_i, x'_i/x''_i and (y_i x_last)/(y_last x_i); the empty value out
    // of range or where the divisor is not positive.
    double GetExperimentalKFactor(int point, int component) const;
    double GetExperimentalSeparationFactor(int point, int component) const;
    double GetExperimentalRelativeVolatility(int point, int component) const;

private:
    // The calculated-pressure and -temperature passes: x or y fed at the
    // point's T (fixedIsTemperature) or P, at vapour fraction vf.
    void SaturationPass(bool fixedIsTemperature, double vf);

    std::vector<double>& DisplayArray(FluidPhaseDataSetRow& r, int phase) const;
    std::vector<double>& StoredArray(FluidPhaseDataSetRow& r, int phase) const;
    // Sum of MW x light-liquid fraction of the point (0 when not known).
    double MeanMolecularWeight(const FluidPhaseDataSetRow& r) const;
    void LoadInternalExcessEnthalpy(FluidPhaseDataSetRow& r) const;
    void LoadDisplayExcessEnthalpy(FluidPhaseDataSetRow& r) const;
    // A molar excess enthalpy of the point in the display basis: per unit
    // mass (by the point's mean molecular weight; empty when that is 0) in
    // the mass basis, else unchanged.
    double DisplayExcessEnthalpyOf(const FluidPhaseDataSetRow& r, double perMole) const;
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
    // The names of the components the kept points were measured on that the
    // package no longer has (empty when every one is there): such points
    // take no part in a fit.
    Text m_componentsMissing;
    ErrorStatus m_errorStatus = NotCalculated;
    Text m_statusText;
    Text m_notes;
    int m_failedPoints = 0;
    ModelCurves m_curves{this};
    uint8_t m_autoUpdateCurves = 0;

    // ---- Herrington consistency test and error propagation ----
public:
    // Deletes the results below where their classes are complete (they are
    // named here by elaborated names, so this header needs no include).
    struct QualityDeleter {
        void operator()(class Herrington* h) const;
        void operator()(class ErrorPropagation* e) const;
    };
    // Runs a new Herrington test on the points (the old result is deleted);
    // none without a fluid package or points.
    void CalculateHerrington();
    Herrington* GetHerrington() const { return m_herrington.get(); }
    // Takes over a result (a recalled one); null deletes it.
    void SetHerrington(Herrington* h) { m_herrington.reset(h); }
    // Bubble points of the points on the work stream, their derivatives,
    // expected deviations and quantiles; "NoFluidPackage" without a package.
    void CalculateErrorPropagation();
    ErrorPropagation& GetErrorPropagation() { return *m_errorPropagation; }
    const ErrorPropagation& GetErrorPropagation() const { return *m_errorPropagation; }
    // Quantile q (below the number of quantiles): the mean pressure error,
    // the mean vapour error of component i, the number of points used; the
    // empty value otherwise or while the error propagation is not calculated.
    double GetQuantilePressureError(int q) const;
    double GetQuantileVapourError(int q, int i) const;
    double GetQuantileNumberOfPoints(int q) const;

private:
    static ErrorPropagation* NewErrorPropagation();
    // Quantile q of the error propagation; null out of range or while it is
    // not calculated.
    const struct ErrorQuantile* CalculatedQuantile(int q) const;
    std::unique_ptr<Herrington, QualityDeleter> m_herrington;
    std::unique_ptr<ErrorPropagation, QualityDeleter> m_errorPropagation{NewErrorPropagation()};

    // ---- host face: variables, texts, commands and plots ----
public:
    // The plot kinds, by the names the host asks for them with ("TX", "PX",
    // "TPX", "PXY", "TXY", "TXX", "TPXY", "Gamma", "Solubility", "Enthalpy",
    // "Gibb", "TXXY", "PXY2", "TXY2"); -1 after a name that is not known.
    enum PlotTypeEnum : int32_t {
        NoPlot = -1, TXPlot = 0, PXPlot = 1, TPXPlot = 2, PXYPlot = 3, TXYPlot = 4, TXXPlot = 5, TPXYPlot = 6,
        GammaPlot = 7, SolubilityPlot = 8, EnthalpyPlot = 9, GibbPlot = 10, TXXYPlot = 11, PXY2Plot = 12,
        TXY2Plot = 13
    };
    static constexpr int kPlotKinds = 14;

    // How well the set is fitted after a calculation: mean and largest
    // percentage error and deviation of its main quantity, and the same per
    // component for the composition-like quantity of its kind.
    struct CompositionErrorStatistics {
        double AverageError = kEmpty, MaxError = kEmpty, AverageDeviation = kEmpty, MaxDeviation = kEmpty;
        int32_t MaxErrorPoint = kEmptyInt;  // 1-based
        std::vector<double> AverageCompositionError, MaxCompositionError, AverageCompositionDev,
            MaxCompositionDev;
    };

    double Value(const VarDescription& vd) override;
    void Specify(const VarDescription& vd, double value) override;
    Text TextValue(const VarDescription& vd) override;
    void SpecifyText(const VarDescription& vd, const Text& text) override;
    void Dimensions(const VarDescription& vd, DimInfo& dims) override;
    void VariableStatus(const VarDescription& vd, ModifyState& state, int& flag) override;
    int GetEDVarType(const VarDescription& vd) override;
    VarEnumInfo* GetEnumInfo(VariableNameInfo& info) override;
    Viewable* AttachedObject(const VarDescription& vd) override;
    bool Message(const Text& text) override;
    bool GenMessage(MessageInfo& info) override;
    void DisconnectDeadObject(Viewable* dead) override;

    // Calculated minus experimental; empty when either is.
    static double Difference(double calculated, double experimental);
    // (calculated - experimental) / experimental x 100; 0 when both are
    // below 1e-14 in magnitude; empty when either is empty or the
    // experimental value is 0.
    static double PercentageError(double calculated, double experimental);
    // Mean magnitude and the value of largest magnitude (with its sign and
    // 1-based position) of the values that are not empty; with none, the
    // mean and the extreme are empty and the position -32767.
    static void AverageAndMaximum(const std::vector<double>& values, double& mean, double& extreme,
                                  int32_t& point);
    void CalculateErrorStatistics();
    // The per-component arrays anew, empty, for the set's component count.
    void InitializeCompositionErrorStatistics();
    const CompositionErrorStatistics& GetCompositionErrorStatistics() const { return m_errorStatistics; }
    double GetAverageCompositionError(int c) const;
    double GetMaxCompositionError(int c) const;
    double GetAverageCompositionDev(int c) const;
    double GetMaxCompositionDev(int c) const;
    // The set's name, a blank and the name of its composition-like quantity.
    Text GetCompositionString() const;

    int32_t GetCurvePlotSelection() const { return m_curvePlotSelection; }
    void SetCurvePlotSelection(int32_t s) { m_curvePlotSelection = s; }
    int32_t GetViewPage() const { return m_viewPage; }
    void SetViewPage(int32_t p) { m_viewPage = p; }
    int32_t GetErrorPropagationQuantity() const { return m_errorPropagationQuantity; }
    void SetErrorPropagationQuantity(int32_t q) { m_errorPropagationQuantity = q; }
    uint8_t GetTernaryRotated() const { return m_ternaryRotated; }
    uint8_t GetEquilateralTriangle() const { return m_equilateralTriangle; }
    int32_t GetPlotType() const { return m_plotType; }

    // The plots (null until asked for) and their settings records.
    class TwoDimPlot* GetPlot(int kind) const;
    class EquTriDimPlot* GetTernaryPlot() const;
    class Dim2GraphControl* GetPlotParameters(int kind) const;
    // Recalled plots and settings records: the set owns them from now on
    // (a plot already held for the kind is deleted).
    void AdoptPlot(int kind, class TwoDimPlot* plot, class Dim2GraphControl* parameters);
    void AdoptTernaryPlot(class EquTriDimPlot* plot);
    int GetNumberOfPlots(PlotTypeEnum kind) const;
    // The curve view (CurvePlotSelection: 0 y-x, 1 pressure, 2 temperature)
    // in which the plot kind reads its own quantities from a set of this
    // data type, or -1 when the set has none of them to draw.
    int PlotSelectionFor(PlotTypeEnum kind) const;
    Text GetXMoniker(PlotTypeEnum kind, int curve) const;
    Text GetYMoniker(PlotTypeEnum kind, int curve) const;
    Text GetXLabel(PlotTypeEnum kind);
    Text GetYLabel(PlotTypeEnum kind);
    Text GetZLabel(PlotTypeEnum kind);
    Text GetLegend(PlotTypeEnum kind, int curve);
    // How many points a curve reads through the variable path.
    int GetDataSetPoints(const Text& moniker);
    bool ConstructPlot(class TwoDimPlot* plot);
    bool ConstructEquPlot(class EquTriDimPlot* plot);
    void SetLabels(class TwoDimPlot* plot);
    void SetLabels(class EquTriDimPlot* plot);
    // Relabels the axes of every two-dimensional plot.
    void ResetPlotLabels();

private:
    struct PlotObjects;
    static void DeletePlotObjects(PlotObjects* objects);
    PlotObjects& Plots();
    // Makes the curves of a kind (build) or renews their legends and
    // visibility from the points they now read.
    void ConstructCurves(class TwoDimDataPlotArea& area, class PlotLegend& legend, PlotTypeEnum kind, bool build);
    double HostValue(const VarDescription& vd, bool& handled);
    double TableValue(const VarDescription& vd, bool& handled);
    bool SpecifyTable(const VarDescription& vd, double value);
    bool TakesWrite(const VarDescription& vd) const;
    // Why the host's value v (kelvin in column 3) cannot go into column c
    // of point table `table`: the range the column takes, or null when it can.
    const char* PointValueRange(int table, int c, double v) const;
    void ChangeDataSetType(int type);
    Text ColumnTitle(int table, int column);
    Text LegendText(int number);
    Text CurveXLabel() const;
    Text CurveYLabel() const;
    Text ComponentName(int c) const;
    Text SlotComponentName(int slot) const;
    // The display (light liquid, heavy liquid, vapour) phase of block b of a point table; -1 for none.
    int BlockPhase(int table, int block) const;
    int PlotKindCode() const;
    // The quantities whose errors the statistics summarise and the host names:
    // the main one of a point and the one per component. NoKind for a set
    // without a data kind; None for a kind without such a quantity.
    enum class ErrorQuantity {
        NoKind,
        None,
        Temperature,
        Pressure,
        ExcessEnthalpy,
        Vapour,
        SeparationFactor,
        ActivityCoefficient,
        Solubility
    };
    ErrorQuantity MainQuantity() const;
    ErrorQuantity ComponentQuantity() const;

    // The error propagation's settings and results and the consistency test
    // as the host face shows them.
    // Settings 0 dt, 1 dx, 2 errorT, 3 errorX.
    double ErrorPropagationSetting(int which) const;
    bool SetErrorPropagationSetting(int which, double value);
    // Quantity 1-6: column 0 the point value, 1.. the component values.
    double ErrorPropagationResult(int quantity, int point, int column) const;
    int NumberOfQuantiles() const;
    double QuantileValue(int quantile, int column) const;
    bool SetQuantile(double q, int row);
    // 0 the J value, 1 the D value.
    double HerringtonValue(int which) const;
    Text HerringtonText() const;

    std::unique_ptr<PlotObjects, void (*)(PlotObjects*)> m_plotObjects{nullptr, &DeletePlotObjects};
    int32_t m_plotType = NoPlot;
    int32_t m_curvePlotSelection = 0;
    int32_t m_viewPage = 0;
    int32_t m_errorPropagationQuantity = 0;
    uint8_t m_ternaryRotated = 0;
    uint8_t m_equilateralTriangle = 0;
    CompositionErrorStatistics m_errorStatistics;

    // ---- store and recall: the case record (versions 1 to 5) ----
public:
    static constexpr int kStoreVersion = 5;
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
private:
    bool StoreRow(BinaryFile& file, FluidPhaseDataSetRow& r) const;
    bool RecallRow(BinaryFile& file, FluidPhaseDataSetRow& r) const;
};

namespace plat {
struct HostTypeBody;
}
// Store, recall and fix-up of "FluidPhaseDataSetObject" records.
const plat::HostTypeBody& FluidPhaseDataSetTypeBody();
