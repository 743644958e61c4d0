// The input state and result table of one phase-envelope trace. The caller
// gives the components and feed (a PropertyInfo), the phase records a start
// from phases reads, and for a composition envelope the second feed; the
// tracer writes one row per point:
//   [point type, state values..., ln K per component]            (no tie lines)
//   [point type, state values..., y per component, x per component] (tie lines)
// with -32767 as the point type of a separator row that ends a branch.
#pragma once
#include <memory>
#include <vector>

#include "bramcore/XYTableClass.h"

class PhaseInfo;
class PropertyInfo;

class EnvelopeInfo {
public:
    // stateColumns 2 (T, P) or 3 (T, P and a third value); the table is
    // nc + 3 wide for two state columns, else 2 nc + 4, nc more with tie lines.
    EnvelopeInfo(PropertyInfo* info, PhaseInfo** phases, int callerValue, int stateColumns,
                 unsigned char storeTieLines);
    // The fields and the derived tabulated values; a new empty table of the
    // same width.
    EnvelopeInfo(const EnvelopeInfo& o);
    EnvelopeInfo& operator=(const EnvelopeInfo&) = delete;
    ~EnvelopeInfo();

    // Appends [type, a, b] and the variables, or (tie lines) x1 then x2; with
    // tie lines a call without both compositions adds nothing.
    void AddDataPoint(double type, double a, double b, double* vars, double* x1, double* x2);
    // The same with three state values: 2 nc variables, or the three vectors.
    void AddDataPoint(double type, double a, double b, double c, double* vars, double* x1, double* x2,
                      double* x3);

    int NumbPoint() const { return m_table->rows; }
    // The cells of a row (Cols() of them); null outside the table.
    const double* DataPoint(int row) const;
    void ClearData() { m_table->ClearTable(); }
    unsigned char StoreTieLines() const { return m_storeTieLines; }
    XYTableClass* Table() { return m_table.get(); }
    const XYTableClass* Table() const { return m_table.get(); }

    // The other record's rows after the last row (atEnd 1) or before row 0,
    // in their order (flag 0) or reversed (any other flag).
    void MergeData(const EnvelopeInfo& other, unsigned char atEnd, unsigned char flag);

    // Phase compositions of a row at vapour fraction beta: the stored
    // vectors with tie lines, else x = z / ((K - 1) beta + 1), y = K x with
    // K = exp(ln K) held to [1e-30, 1e30] beyond ln K = -70 and 70. False for
    // a row outside the table.
    bool Composition(int row, double beta, double* z, double* y, double* x) const;
    // Three phases with fractions a and b of phases 1 and 3 (ratios K1 and K2
    // to phase 2): w2 = z / ((K1 - 1) a + 1 + (K2 - 1) b), w1 = K1 w2, w3 = K2 w2.
    bool Composition(int row, double a, double b, double* z, double* w1, double* w2, double* w3) const;

    // Keeps the caller's values and makes a derived array of n entries for
    // the tracer to fill.
    void SetTabValues(int n, double* values);
    double GetTabValue(int i) const;
    int NumbTab() const { return m_nTab; }
    double* DerivedTab() { return m_derivedTab.data(); }

    // With tie lines: a new table (owned by the caller) with the composition
    // values of every row; null without tie lines.
    XYTableClass* ExportTieLineTable() const;

    int NC() const;

    int m_kind = 0;        // 1 P-T envelope, 4 composition envelope
    int m_stateColumns;    // 2 or 3
    PropertyInfo* m_info;  // components and feed state (not owned)
    PhaseInfo** m_phases;  // feed, then two start phases (not owned)
    int m_callerValue;
    double* m_secondFeed = nullptr;  // feed B of a composition envelope (not owned)

private:
    int m_nTab = 0;
    std::vector<double> m_derivedTab;
    double* m_tabValues = nullptr;
    std::unique_ptr<XYTableClass> m_table;
    unsigned char m_storeTieLines;
};
