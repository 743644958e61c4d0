// PureComponentExperiment: fits the coefficients of one temperature-dependent
// equation of one component of its fluid package to measured points held by
// its data sets. The fit is the component record's own (it changes the
// component of the fluid package in place); the experiment chooses the
// component, the property and the equation's shape, transforms, exponents,
// coefficient flags and range, reports the deviations of the fit and plots
// the points against the fitted equation and, for the vapour pressure,
// liquid density, heat of vaporisation and liquid viscosity, against the
// equation-of-state and correlation models of the same property.
#pragma once
#include <cstdint>

#include "components/EquationEnums.h"
#include "regression/Experiment.h"
#include "regression/PureComponentDataSet.h"

class BinaryFile;
class ComponentInfo;
class NamedPlot;
class QuarnSimpleTable;

class PureComponentExperiment : public Experiment {
public:
    // Points of the model curves.
    static constexpr int kCurvePoints = 20;
    // The builder of the feature "PureComponentRegression".
    static Viewable* BuildPureComponentExperiment(Viewable* owner, const char* name);
    // " A " to " L ", or null for i outside 0..11.
    static const char* CoefficientName(int i);

    explicit PureComponentExperiment(Viewable* owner);
    explicit PureComponentExperiment(ObjectInstanceInfo& info);
    // Destroys the data sets, then the plot.
    ~PureComponentExperiment() override;
    PureComponentExperiment(const PureComponentExperiment&) = delete;
    PureComponentExperiment& operator=(const PureComponentExperiment&) = delete;

    // ---- Data sets ----
    // A new data set "<DataSet><n>" with the smallest free n, made current,
    // on the experiment's component and property.
    PureComponentDataSet* AddDataSet();
    // Takes the set out of the list; the set itself goes once the current
    // host call has returned. The current set moves to the one that
    // followed, else the last.
    void DeleteDataSet(PureComponentDataSet* set);
    int GetNumberOfDataSets() const { return m_dataSets.Count(); }
    int GetNumberOfDataSets(ComponentInfo* component, FenwixEnums::TDep property) const;
    PureComponentDataSet* GetDataSet(int i) const { return m_dataSets[i]; }
    PureComponentDataSet* GetDataSet(const Text& name) const;
    PureComponentDataSet* GetDataSet(ComponentInfo* component, FenwixEnums::TDep property, int k) const;
    PureComponentDataSet* CurrentDataSet() const { return m_current; }
    // Appends the points of every set that takes part in the fit; false when none does.
    bool ConstructTableForRegression(QuarnSimpleTable& table) const;
    // The number of different temperatures among the table's points with a
    // weight above 0.
    static int DistinctWeightedPoints(const QuarnSimpleTable& table);

    // ---- Component and equation ----
    ComponentInfo* GetComponent(int i) const;
    ComponentInfo* GetComponent() const { return m_component; }
    FenwixEnums::TDep GetProperty() const { return m_property; }
    double GetEquationType(ComponentInfo* component, FenwixEnums::TDep property) const;
    void SetEquationType(ComponentInfo* component, FenwixEnums::TDep property, FenwixEnums::EQType shape);
    uint8_t MassBasis() const { return m_massBasis; }
    double GetAveragePercentDeviation() const { return m_avgPercent; }
    double GetAverageDeviation() const { return m_avg; }
    NamedPlot* Plot() const { return m_plot; }

    // ---- State ----
    void NewOptimizationRequired();
    void SetErrorStatus();
    void SetBasisOfDataSets();

    // ---- Experiment ----
    bool Execute() override;
    bool CheckData() override;
    void FluidPackageChanged(const ChangeMessage& message) override;

    // ---- Model curves (K and molar or mass units as shown) ----
    // T_i of the 20-point curve over the equation's range.
    double CurveTemperature(int i) const;
    // The fitted equation, the first and the second comparison model at T.
    double RegressedValue(double T) const;
    double FirstComparison(double T) const;
    double SecondComparison(double T) const;

    // ---- Host face ----
    double Value(const VarDescription& vd) override;
    void Specify(const VarDescription& vd, double value) override;
    Text TextValue(const VarDescription& vd) override;
    void SpecifyText(const VarDescription& vd, const Text& text) override;
    void Dimensions(const VarDescription& vd, DimInfo& dims) override;
    void VariableStatus(const VarDescription& vd, ModifyState& state, int& flag) override;
    int GetEDVarType(const VarDescription& vd) override;
    VarEnumInfo* GetEnumInfo(VariableNameInfo& info) override;
    bool Message(const Text& text) override;
    bool GenMessage(MessageInfo& info) override;
    Viewable* AttachedObject(const VarDescription& vd) override;
    bool AttachObject(Viewable* obj, const VarDescription& vd) override;
    Text AttachedName(Viewable* obj) override;
    void GetAttachableObjects(const VarDescription& vd, AttachableObjects& list) override;
    void DisconnectDeadObject(Viewable* dead) override;

    // ---- Case record (version 4) ----
    bool StoreClassData(BinaryFile& file);
    bool RecallClassData(BinaryFile& file, int version);
    bool RecallFixUp(int version);

private:
    void InitializeFields();
    double MolecularWeight() const;
    bool MassShown() const { return m_massBasis == 1; }
    void ChangeProperty(FenwixEnums::TDep property);
    void UpdatePlot();
    double EquationValue(const VarDescription& vd, bool& handled);
    bool SpecifyEquation(const VarDescription& vd, double value);
    double TableValue(const VarDescription& vd, bool& handled);

    PureComponentDataSetList m_dataSets{true};
    PureComponentDataSet* m_current = nullptr;
    ComponentInfo* m_component = nullptr;
    int32_t m_componentId = 0;
    FenwixEnums::TDep m_property = FenwixEnums::VapourPressure;
    int32_t m_powerSelector = 0;
    NamedPlot* m_plot = nullptr;
    int32_t m_plotOutOfDate = 1;
    uint8_t m_massBasis = 0;
    uint8_t m_propertyHasBasis = 0;
    uint8_t m_logAxis = 0;
    double m_avgPercent = -32767.0;
    double m_avg = -32767.0;
};

namespace plat {
struct HostTypeBody;
}
const plat::HostTypeBody& PureComponentExperimentTypeBody();
