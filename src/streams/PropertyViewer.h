// PropViewerTable: the host's property table (feature "PropertyTable"). A
// fluid-package dependent that tabulates phase properties over the grid of
// its variables, keeps the table's layout (columns, a key row of the values
// held fixed, a slice through the second axis) and answers the host's
// variables and commands.
#pragma once
#include <memory>
#include <vector>

#include "fluidpackage/FluidPackageDependent.h"
#include "streams/PropertyTable.h"

class Dim2GraphControl;
class Dim3GraphControl;
class ThreeDimPlot;
class TwoDimPlot;
class VarEnumInfo;
namespace plat {
struct HostTypeBody;
}

class PropViewerTable : public FluidPackageDependent {
public:
    // The builder of the feature "PropertyTable".
    static Viewable* BuildPropViewerTable(Viewable* owner, const char* name);

    PropViewerTable(Viewable* owner, const Text& name);
    // The recall instance; its grid is made while the record is read.
    explicit PropViewerTable(ObjectInstanceInfo& info);
    ~PropViewerTable() override;
    PropViewerTable(const PropViewerTable&) = delete;
    PropViewerTable& operator=(const PropViewerTable&) = delete;

    void FluidPackageChanged(const ChangeMessage& message) override;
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
    // Message type 6 "ThePlot": the 2-D plot, or the 3-D plot with the 3-D
    // flag set, rebuilt first when out of date; null when there is none.
    bool GenMessage(MessageInfo& info) override;

    // Case file: the table's own level of the record, every version (1-5).
    bool StoreClassData(BinaryFile& f);
    bool RecallClassData(BinaryFile& f, int version);
    bool RecallFixUp(int version);

    // The plots of the table; both always succeed.
    bool Build2DPlot();
    bool Build3DPlot();
    ThreeDimPlot* Plot3D() const { return m_plot3D; }
    // More than one displayed row, a value in the first displayed row, or a
    // chosen axis: a destructive change asks first.
    bool HasEnteredData() const;
    // The headers of the visible property columns that are empty in every
    // solved grid row holding their phase (no model of the package gives
    // them), joined by ", "; empty when there is none.
    Text EmptyColumns() const;
    // The label of a phase id in headers and legends ("[%s]").
    static Text PhaseLabel(int phase);

    int Status() const { return m_status; }
    int XVariable() const { return m_x; }
    int YVariable() const { return m_y; }
    int Slice() const { return m_slice; }
    PropViewGrid& Grid() { return *m_grid; }
    const PropertyTableValueList& Columns() const { return m_columns; }
    // The grid rows the table shows (PropViewGrid::kKeyRow: the key row).
    const std::vector<long>& Displayed() const { return m_displayed; }
    const MajorPropertyList& Selected() const { return m_selected; }
    static const char* StatusKey(int status);
    const PropertyTableValueList& DataSets() const { return m_dataSets; }
    const Text& Notes() const { return m_notes; }
    int PropertyChoice() const { return m_propertyChoice; }

private:
    void DeletePlots();
    void FreeAxis(int& axis);
    Text LegendOf(const PropertyTableValue& set) const;
    std::vector<const PropViewVariable*> PlottedVariables() const;
    // The 2-D plot's title: the properties, the X variable, the package and models.
    Text PlotTitle();
    void ReleaseChoices();
    // What ("ExtraData", n) shows: the X or Y variable (bulk), a visible
    // column or a plot data set; an empty item when that is missing. False
    // for the numbers that show no variable of the table.
    bool ExtraDataItem(const VarDescription& vd, PropertyTableValue& item) const;
    // The grid rows of the Y variable's value s, in grid order (none
    // without a Y variable or past its steps).
    const std::vector<size_t>& SliceRows(int s) const;
    // The value of an item in displayed row j.
    double DisplayedValue(size_t j, const PropertyTableValue& item) const;
    // The variable type of ("ExtraData", n) from its item; the base's type
    // for the numbers that show no variable.
    int EDVarType(const VarDescription& vd, bool shown, const PropertyTableValue& item);
    // ("ExtraData", 300-311) of item as the table keeps it (temperatures in
    // Celsius).
    double ExtraDataValue(const VarDescription& vd, const PropertyTableValue& item) const;
    // The case's streams on this table's fluid package, in list order.
    std::vector<QuarnStream*> PackageStreams() const;
    void Recalculate();
    // One calculation of the grid after changes that may leave its variables
    // unsettled.
    void CalculateSettled();
    void Refilter();
    void ResetLayout();
    void ChooseX(int number);
    void ChooseY(int number);
    void SetSteps(PropViewVariable* first, PropViewVariable* second, int steps);
    // Whether a step count entered for the axes may be taken: a whole number
    // from 2 up whose grid stays within the largest table; otherwise the
    // reason is reported (SpecRange or PropTableTooManyPoints).
    bool StepsAccepted(const VarDescription& vd, PropViewVariable* first, PropViewVariable* second, double steps);
    PropViewVariable* Var(int number) const { return m_grid->GetVariable(number); }
    // Column i among those not hidden, null past the end.
    const PropertyTableValue* VisibleColumn(int i) const;
    void MoveKeyToSlice();
    bool AddStream(const Text& name);
    bool DeleteStream(const Text& name);
    void RebindColumns();

    MajorPropertyList m_selected;  // owned entries
    int m_propertyChoice = 0;
    int m_currentPhase = proptable::kBulk;
    int m_currentColumn = 0;
    int m_currentDataSet = 0;
    std::unique_ptr<PropViewGrid> m_grid;
    Text m_notes;
    unsigned char m_threeD = 0;
    unsigned char m_plotOutOfDate = 1;
    int m_x = proptable::kEmptyInt;
    int m_y = proptable::kEmptyInt;
    int m_slice = 0;
    PropTableRow m_key;
    PropertyTableValueList m_columns;
    PropertyTableValueList m_dataSets;
    std::vector<long> m_displayed;
    // The grid rows of each slice of the Y variable, found in one pass over
    // the rows and kept while the rows and the Y variable stay as they were.
    struct SliceCache {
        int number = proptable::kEmptyInt, kind = 0, index = 0, mode = 0;
        int steps = 0;
        double lower = 0.0, upper = 0.0;
        size_t rows = 0;
        long generation = -1;
        std::vector<std::vector<size_t>> slices;
    };
    mutable SliceCache m_sliceCache;
    int m_status = PropViewGrid::NoFluidPackage;
    int m_basis = 0;
    TwoDimPlot* m_plot2D = nullptr;         // owned
    Dim2GraphControl* m_control2D = nullptr;  // owned
    ThreeDimPlot* m_plot3D = nullptr;        // owned
    Dim3GraphControl* m_control3D = nullptr;  // owned
    // The streams of the stream variables, between recall and fix-up.
    std::vector<QuarnStream*> m_recalledStreams;
    // Choice lists handed to the host: X, Y, variables, phases.
    VarEnumInfo* m_choices[4] = {nullptr, nullptr, nullptr, nullptr};
};

// The legacy container of property tables of old cases: read by recall
// only, then emptied and deleted; it is never stored.
class PropertyViewer : public Viewable {
public:
    explicit PropertyViewer(ObjectInstanceInfo& info);
    bool RecallClassData(BinaryFile& f);
    bool RecallFixUp();
    int Count() const { return m_count; }

private:
    int m_count = 0;
};

// The case-file operations of the two types.
const plat::HostTypeBody& PropViewTableTypeBody();
const plat::HostTypeBody& PropertyViewerTypeBody();
