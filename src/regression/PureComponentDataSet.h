// PureComponentDataSet: one table of measured points (temperature, value,
// weight) of one temperature-dependent property of one component, owned by
// a pure-component experiment. Values are held per mole in the units of the
// component record and shown per mole or per mass. After a fit the
// experiment stores the deviations of the points from the fitted equation.
#pragma once
#include <cstdint>

#include "bramcore/QuarnSimpleTable.h"
#include "components/EquationEnums.h"
#include "nexum/Lists.h"
#include "nexum/Viewable.h"
#include "regression/Experiment.h"

class BinaryFile;
class ComponentInfo;
class ComponentList;
class FluidPackage;
class PureComponentExperiment;

class PureComponentDataSet : public Viewable {
public:
    PureComponentDataSet(PureComponentExperiment* experiment, const ObjectTypeInfo* type);
    explicit PureComponentDataSet(ObjectInstanceInfo& info);
    ~PureComponentDataSet() override;
    PureComponentDataSet(const PureComponentDataSet&) = delete;
    PureComponentDataSet& operator=(const PureComponentDataSet&) = delete;

    // ---- State ----
    uint8_t GetBasis() const { return m_basis; }
    // 0 shows values per mass, 1 per mole; only for a property with a basis.
    // Per mass needs the molecular weight, estimated when it is missing;
    // without one "CannotChangeBasisToMassBasis" and the basis stays.
    void SetBasis(uint8_t basis);
    uint8_t IsActiveInOptimization() const { return m_active; }
    ComponentList* GetComponentList() const;
    FluidPackage* GetFluidPackage() const;
    Experiment::ErrorStatus GetErrorStatus() const { return m_errorStatus; }
    void SetErrorStatus(Experiment::ErrorStatus status) { m_errorStatus = status; }
    const Text& StatusKey() const { return m_statusText; }
    ComponentInfo* GetComponent(int i) const;
    ComponentInfo* GetComponent() const { return m_component; }
    FenwixEnums::TDep GetProperty() const { return m_property; }
    PureComponentExperiment* GetExperiment() const { return m_experiment; }
    int NOofPointsInTable() const { return m_table.Count(); }
    const QuarnSimpleTable& Table() const { return m_table; }
    double GetWeight() const { return m_weight; }
    const Text& Notes() const { return m_notes; }

    // ---- Changes ----
    // The component, then the points are cleared.
    void SetComponent(ComponentInfo* component);
    // A new property clears the points; a mass basis goes to the molar one
    // when the new property has no basis.
    void SetProperty(FenwixEnums::TDep property);
    // Clears the points, marks the set not calculated and the experiment
    // not optimised.
    void ResetTableData();
    // Marks the set not calculated; with flag 1 also the experiment.
    void NewCalculationRequired(uint8_t flag);
    // The experiment is going (deferred deletion of this set): forget it.
    void ForgetExperiment() { m_experiment = nullptr; }

    // ---- Regression ----
    // True for an inactive set; otherwise traces what is missing and false
    // when no point has a weight above 0, or a temperature or value is empty.
    bool IsReadyForOptimization();
    bool IsActiveForSelectedProperty(ComponentInfo* component, FenwixEnums::TDep property) const;
    // Appends every point (weight times the set's weight, T, value).
    void AddDataToTable(QuarnSimpleTable& table) const;
    // The four deviations of the points from the component's equation.
    void CalculateErrors();
    double GetAveragePercentDeviation() const { return m_avgPercent; }
    double GetAverageDeviation() const { return m_avg; }
    double GetMaximumPercentDeviation() const { return m_maxPercent; }
    double GetMaximumDeviation() const { return m_max; }

    // ---- Host face ----
    double Value(const VarDescription& vd) override;
    void Specify(const VarDescription& vd, double value) override;
    Text TextValue(const VarDescription& vd) override;
    void SpecifyText(const VarDescription& vd, const Text& text) override;
    void Dimensions(const VarDescription& vd, DimInfo& dims) override;
    int GetEDVarType(const VarDescription& vd) override;
    bool Message(const Text& text) override;

    // ---- Case record (version 3) ----
    bool StoreClassData(BinaryFile& file);
    bool RecallClassData(BinaryFile& file, int version);
    bool RecallFixUp(int version);

private:
    void InitializeVariables();
    double MolecularWeight() const;
    bool MassShown() const;
    // Deviations by the rule of the fit; the empty value unless optimised.
    void Deviations(double& avgPercent, double& avg, double& maxPercent, double& max) const;

    PureComponentExperiment* m_experiment = nullptr;
    ComponentInfo* m_component = nullptr;
    FenwixEnums::TDep m_property = FenwixEnums::VapourPressure;
    double m_weight = 1.0;
    uint8_t m_active = 1;
    QuarnSimpleTable m_table;
    Experiment::ErrorStatus m_errorStatus = Experiment::NotOptimized;
    Text m_statusText;
    Text m_notes;
    double m_avgPercent = -32767.0;
    double m_avg = -32767.0;
    double m_maxPercent = -32767.0;
    double m_max = -32767.0;
    uint8_t m_basis = 1;
    int32_t m_componentId = 0;
};

// The data sets of an experiment; destroying an owning list destroys them.
class PureComponentDataSetList : public TPointerList<PureComponentDataSet> {
public:
    explicit PureComponentDataSetList(bool owns = true) : TPointerList<PureComponentDataSet>(owns) {}
};

namespace plat {
struct HostTypeBody;
}
const plat::HostTypeBody& PureComponentDataSetTypeBody();
