// FluidPhaseExperiment: fits the binary interaction parameters of its fluid
// package's property package to the experimental fluid-phase data sets it
// holds. Each interaction-parameter set of the package gets a description of
// which parameters are regressed (IPOptimizationInfo); a run first fits the
// Redlich-Kister heat-of-mixing coefficients to the excess-enthalpy sets
// directly, then lets the direction-set minimiser vary every free parameter,
// writing each trial into the package before the objective (the weighted sum
// of the sets' objective functions) is evaluated on the experiment's work
// stream, and finally recalculates the sets and tells the package's other
// dependents that the parameters changed.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/ObjectiveFunction.h"
#include "regression/Experiment.h"
#include "regression/FluidPhaseDataSet.h"
#include "regression/IPOptimizationInfo.h"
#include "regression/RUZDataBase.h"

class FluidPhaseExperiment;
class Dim2GraphControl;
class IPInfo;
class Optimizer;
class QuarnStream;
class RUZView;
class TwoDimPlot;
class reg_info;

// The objective the minimiser evaluates: the sum of the active sets'
// objective functions times their weights. Excess-enthalpy sets add nothing
// while a heat-of-mixing set exists: the heat-of-mixing pass fits them.
class FluidPhaseExperimentOF : public ObjectiveFunction {
public:
    explicit FluidPhaseExperimentOF(FluidPhaseExperiment* experiment) : m_experiment(experiment) {}
    double Evaluate() override;

private:
    FluidPhaseExperiment* m_experiment;
};

class FluidPhaseExperiment : public Experiment, public FluidPhaseDataSetOwner, public RUZDataSetReceiver {
public:
    // The builder of the feature "FluidPhaseRegression".
    static Viewable* BuildFluidPhaseExperiment(Viewable* parent, const char* name);

    // A new experiment with its work stream (internal, phase properties off).
    explicit FluidPhaseExperiment(Viewable* parent);
    // For recall: no work stream until the record brings one.
    explicit FluidPhaseExperiment(ObjectInstanceInfo& info);
    ~FluidPhaseExperiment() override;
    FluidPhaseExperiment(const FluidPhaseExperiment&) = delete;
    FluidPhaseExperiment& operator=(const FluidPhaseExperiment&) = delete;

    // ---- FluidPhaseDataSetOwner ----
    Viewable* OwnerView() override { return this; }
    FluidPackage* GetFluidPackage() const override { return FluidPackageDependent::GetFluidPackage(); }
    QuarnStream* GetStream() const override { return m_stream; }
    // Status 1 with "NotOptimized".
    void NewOptimizationRequired() override;

    // ---- Experiment ----
    bool CheckData() override;
    // The number of different measured points with a weight above 0 in the
    // active data sets (without the excess-enthalpy sets when asked).
    int DistinctWeightedPoints(bool withoutExcessEnthalpy) const;
    bool Execute() override;
    void FluidPackageChanged(const ChangeMessage& message) override;
    void DisconnectDeadObject(Viewable* dead) override;
    // The commands of the host face (HostMessage), then the imports
    // "RUZImport" and "OstrelImport"; anything else goes to the base.
    bool Message(const Text& text) override;

    // ---- Interaction-parameter sets ----
    // Reads the package's interaction-parameter sets from the framework into
    // the list (codes start at their defaults).
    void CreateIPOptimizationInfos();
    int GetNumberOfIPSets() const { return static_cast<int>(m_ipSets.size()); }
    IPOptimizationInfo* GetIPSet(int i) const;
    // The first set of that name; null when none.
    IPOptimizationInfo* GetIPSet(const Text& name) const;
    IPOptimizationInfo* CurrentIPSet() const { return m_currentIPSet; }
    void SetCurrentIPSet(IPOptimizationInfo* set) { m_currentIPSet = set; }
    int CurrentPane() const { return m_currentPane; }
    // Whether the package has the heat-of-mixing set "hmix".
    bool IsHMixIPpresent() const;
    // The value addresses of every set's variables, set by set.
    void BuildVariablesAddressList(std::vector<double*>& out);
    void SetEmptiesInIPMatriciesToZero();
    void UpdateGluedVariables();
    static void UpdateIPData(void* experiment);
    static void AddItemToOptimizerProgression(double objective, void* experiment);

    // ---- Settings and progression ----
    double Tolerance() const { return m_tolerance; }
    void Tolerance(double t) { m_tolerance = t; }
    int NumIteration() const { return m_numIteration; }
    void NumIteration(int n) { m_numIteration = n; }
    double Step() const { return m_step; }
    void Step(double s) { m_step = s; }
    int GetProgressionCount() const { return static_cast<int>(m_progression.size()); }
    double GetProgression(int i) const;

    // ---- Data sets ----
    int GetNumberOfDataSets() const { return static_cast<int>(m_dataSets.size()); }
    FluidPhaseDataSet* GetDataSet(int i) const;
    FluidPhaseDataSet* GetDataSet(const Text& name) const;
    FluidPhaseDataSet* CurrentDataSet() const { return m_currentDataSet; }
    // A new set under the experiment, made current: filled from the record
    // when there is one, else named "<DataSet><n>" with the first free n.
    FluidPhaseDataSet* AddDataSet(const reg_info* record = nullptr,
                                  const unsigned char* componentFlags = nullptr) override;
    // Takes the set out of the list; it goes once the current host call has
    // returned. The current set moves to the one that followed, else the last.
    void DeleteDataSet(FluidPhaseDataSet* set) override;
    // The Herrington test of every data set, in list order.
    void CalculateConsistency();

    Text ComponentName(int i) const;

private:
    void CommonInitialisation();
    void DeleteIPSets();
    // The first heat-of-mixing set; null when none.
    IPOptimizationInfo* HeatOfMixingSet() const;
    // The heat-of-mixing pass over the excess-enthalpy sets; false when a
    // fit failed.
    bool FitHeatOfMixing();
    // Says why a run of the minimiser ended without an optimum.
    void ReportStop(const Optimizer& optimizer) const;
    // The fluid package's component ids, to map kept rows on a change.
    std::vector<long> ComponentIds() const;
    // Takes the set out of the list (false when it is not there): the current
    // set moves to the one that followed, else the last, and the set's
    // error-plot entries go.
    bool RemoveFromList(const Viewable* set);
    // The extractor of the package's parameter set under key, holding one
    // reference for the caller; null, with the failure reported, when the
    // framework does not give it.
    IExtractInteractionParameters* ParameterSetExtractor(ICompoundIPAccess* access, BSTR key) const;

    QuarnStream* m_stream = nullptr;
    std::vector<std::unique_ptr<IPOptimizationInfo>> m_ipSets;
    std::unique_ptr<FluidPhaseExperimentOF> m_objective;
    double m_tolerance = 1e-5;
    int32_t m_numIteration = 100;
    double m_step = 0.01;
    // The objective after each completed iteration of the last run.
    std::vector<double> m_progression;
    std::vector<FluidPhaseDataSet*> m_dataSets;
    FluidPhaseDataSet* m_currentDataSet = nullptr;
    IPOptimizationInfo* m_currentIPSet = nullptr;
    int32_t m_currentPane = 0;
    std::vector<long> m_componentIds;

    // ---- store and recall: the case record (versions 1 to 5) ----
public:
    static constexpr int kStoreVersion = 5;
    bool StoreClassData(BinaryFile& file);
    // version: the stored class version (1 to 5). The experiment watches
    // every recalled data set, its work stream and its browser.
    bool RecallClassData(BinaryFile& file, int version);
    // Reconnects the interaction-parameter sets to the package's parameter
    // objects (the first failure is reported once) and fixes up the work
    // stream; true.
    bool RecallFixUp(int version);
    // Takes the stream and data sets the case made for this experiment that
    // its record did not claim (a record that failed part way), so that
    // they die with it.
    void ClaimRecalledParts();
    // The record carries the host face's selection and track numbers, the
    // displayed pane, the error-plot settings and the plots with their
    // settings records; besides them it holds the browser and one further
    // number that the face does not use (0 after construction). The
    // experiment forgets the browser when it dies.
    struct RecordParts {
        int32_t further = 0;
        RUZView* browser = nullptr;
    };
    RecordParts& Record() { return m_record; }
    // The browser the experiment imports through (watched; null forgets it).
    void SetBrowser(RUZView* browser);
    // "RUZImport": the case's browser attached to the experiment and opened.
    bool ImportFromDataBase();
    // "OstrelImport": the sets of a ".set" file the user picks.
    bool ImportFromSetFile();

private:
    RecordParts m_record;

    // ---- host face and error plots ----
public:
    // The experiment's plots: 0 the objective over the iterations, 1-12 the
    // error plots by the units of their axes.
    enum PlotTypeEnum : int32_t {
        NoPlot = -1, OptimizerPlot = 0, TempTempPlot, TempPressPlot, PressTempPlot, PressPressPlot,
        NounitTempPlot, NounitPressPlot, PressNounitPlot, TempNounitPlot, NounitNounitPlot, DeltaTempTempPlot,
        DeltaTempPressPlot, DeltaTempNounitPlot, kExperimentPlotKinds
    };
    // One curve of the error plot: the points of one data set (and, for a
    // per-component quantity, one component).
    struct ErrorPlotEntry {
        int32_t component = -32767;
        std::vector<double> x, y;
        int32_t count = -32767;
        FluidPhaseDataSet* set = nullptr;
        unsigned char shown = 1;
    };
    // What the error plot shows: the sets of one data type, a y quantity
    // (0 T, 1 P, 2 y, 3 the further composition, 4 K, 5 relative
    // volatility) as calculated value, deviation or percent deviation
    // (y mode 0-2) against an experimental x quantity (0 T, 1 P, 2 x, 3 y).
    struct ErrorPlotSettings {
        int32_t dataType = 6, yQuantity = 0, xQuantity = 0, component = 0;
        double xMin = -32767.0, xMax = -32767.0, yMin = -32767.0, yMax = -32767.0;
        int32_t yMode = 1;
        std::vector<ErrorPlotEntry> entries;
    };
    struct PlotObjects;

    double Value(const VarDescription& vd) override;
    void Specify(const VarDescription& vd, double value) override;
    Text TextValue(const VarDescription& vd) override;
    void Dimensions(const VarDescription& vd, DimInfo& dims) override;
    VarEnumInfo* GetEnumInfo(VariableNameInfo& info) override;
    Viewable* AttachedObject(const VarDescription& vd) override;
    bool AttachObject(Viewable* obj, const VarDescription& vd) override;
    Text AttachedName(Viewable* obj) override;
    void GetAttachableObjects(const VarDescription& vd, AttachableObjects& list) override;
    bool GenMessage(MessageInfo& info) override;
    void DataSetTypeChanged(FluidPhaseDataSet* set) override;
    // The commands of the host face; false when text is none of them.
    bool HostMessage(const Text& text);

    const ErrorPlotSettings& ErrorPlot() const { return m_errorPlot; }
    // The data type, y and x quantity, y mode and component by their rules:
    // a quantity the data type does not allow is replaced.
    void SetErrorPlotDataType(int t);
    void SetErrorPlotYQuantity(int q);
    void SetErrorPlotXQuantity(int q);
    void SetErrorPlotYMode(int m);
    void SetErrorPlotComponent(int c);
    void RebuildErrorPlotEntries();
    // Recalculates the entries of the set (all when null) and the ranges.
    void DataSetWasCalculated(FluidPhaseDataSet* set) override;
    // The y value of one point by the y mode; the empty value when missing.
    static double ErrorPlotYValue(int mode, double calculated, double experimental);
    // Whether the error plot has a reference line; its point (0, 1), x or y.
    bool HasReferenceLine() const;
    double ReferenceLine(bool y, int point) const;
    // The kind number 0-11 of the error plot from quantities and y mode.
    static int ErrorPlotKind(int yQuantity, int xQuantity, int yMode);
    Text ErrorPlotXTitle() const;
    Text ErrorPlotYTitle() const;
    Text ErrorPlotLegend(int e) const;
    int CurrentPlotType() const { return m_plotType; }
    TwoDimPlot* GetCurrentPlot(int type) const;
    Text GetXLabel(int type);
    Text GetYLabel(int type);
    Text GetLegend(int type, int e);
    // The variable paths a curve reads its points by: the axes' types follow
    // the error-plot settings.
    Text GetXMoniker(int type, int e) const;
    Text GetYMoniker(int type, int e) const;

private:
    static void DeletePlotObjects(PlotObjects* p);
    struct PlotObjectsDeleter {
        void operator()(PlotObjects* p) const { DeletePlotObjects(p); }
    };
    // Drops the entries whose data set is not in the list.
    void PruneErrorPlotEntries();
    void CalculateErrorPlotEntry(ErrorPlotEntry& entry);
    void CalculateErrorPlotRanges();
    void AddErrorPlotEntries(FluidPhaseDataSet* set);
    void ConstructPlot(TwoDimPlot* plot);
    void LabelPlot(TwoDimPlot* plot);
    // The plot's title: what it sets against what, of which package and models.
    Text PlotTitle(int type);
    void AddPlotDataset(TwoDimPlot* plot);
    const ErrorPlotEntry* Entry(int e) const;
    // Point `point` of the x or y column of entry e; the empty value when
    // either is missing.
    double EntryPoint(int e, bool y, int point) const;
    // The component count of the package (0 without one) and its
    // interaction-parameter set at a (null when missing).
    int PackageComponentCount() const;
    IPInfo* PackageIPInfo(int a) const;
    PlotObjects& Plots();
    // The shown flag of entry e onto its curve of the current plot.
    void ShowErrorPlotCurve(int e);

    ErrorPlotSettings m_errorPlot;
    std::unique_ptr<PlotObjects, PlotObjectsDeleter> m_plots;
    int32_t m_plotType = NoPlot;
    int32_t m_lastPlotType = 10;
    int32_t m_selection[2] = {0, 0};
    int32_t m_track[4] = {0, 0, 0, 0};
    int32_t m_displayPane = 0;
    // ---- end of host face and error plots ----
};

namespace plat {
struct HostTypeBody;
}
// Store, recall and fix-up of "FluidPhaseExperimentObject" records.
const plat::HostTypeBody& FluidPhaseExperimentTypeBody();
