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

class PropViewerTable : public FluidPackageDependent {
public:
    // The builder of the feature "PropertyTable".
    static Viewable* BuildPropViewerTable(Viewable* owner, const char* name);

    PropViewerTable(Viewable* owner, const Text& name);
    ~PropViewerTable() override;
    PropViewerTable(const PropViewerTable&) = delete;
    PropViewerTable& operator=(const PropViewerTable&) = delete;

    void FluidPackageChanged(const ChangeMessage& message) override;
    double Value(const VarDescription& vd) override;
    void Specify(const VarDescription& vd, double value) override;
    Text TextValue(const VarDescription& vd) override;
    void Dimensions(const VarDescription& vd, DimInfo& dims) override;
    bool Message(const Text& text) override;

    int Status() const { return m_status; }
    int XVariable() const { return m_x; }
    int YVariable() const { return m_y; }
    int Slice() const { return m_slice; }
    PropViewGrid& Grid() { return *m_grid; }
    const PropertyTableValueList& Columns() const { return m_columns; }
    const std::vector<const PropTableRow*>& Displayed() const { return m_displayed; }
    const MajorPropertyList& Selected() const { return m_selected; }
    static const char* StatusKey(int status);

private:
    void Recalculate();
    void Refilter();
    void ResetLayout();
    void ChooseX(int number);
    void ChooseY(int number);
    void SetSteps(PropViewVariable* first, PropViewVariable* second, int steps);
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
    std::vector<const PropTableRow*> m_displayed;
    std::vector<std::unique_ptr<PropTableRow>> m_keyCopies;
    int m_status = PropViewGrid::NoFluidPackage;
    int m_basis = 0;
};
