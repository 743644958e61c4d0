// Which binary interaction parameters of one parameter set of the fluid
// package are regressed. A status code per (pane k, row r, column c) says how
// the parameter the framework addresses (k, c, r) takes part: 0 fixed,
// 1 glued symmetric (one variable below the diagonal, its mirror (k, r, c)
// takes the same value), 2 free (every off-diagonal entry its own variable),
// 3 glued antisymmetric (the mirror takes minus the value). The variables
// are built from the codes and the values the set holds, and the minimiser
// changes their values in place.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "calvex_api/ModelSet.h"
#include "nexum/Text.h"

struct OptimizationVariable {
    // The number the minimiser changes, and the mirror tied to it (null when
    // none); negate: the mirror is minus the value.
    std::unique_ptr<double> value;
    std::unique_ptr<double> glued;
    uint8_t negate = 0;
    uint8_t owns = 1;
    // The framework's address of the value: pane, first and second index.
    int32_t k = -32767, first = -32767, second = -32767;
};

class IPOptimizationInfo {
public:
    enum Code : int32_t { Fixed = 0, GluedSymmetric = 1, Free = 2, GluedAntisymmetric = 3 };

    // An empty set (for recall): no counts, no interface, no codes.
    IPOptimizationInfo() = default;
    // Holds a reference to the set's interface and reads its name (empty when
    // that fails). Pane 0 starts free; the other panes start free for the
    // heat-of-mixing set "hmix" and fixed for every other set.
    IPOptimizationInfo(int nc, int panes, IExtractInteractionParameters* extractor);
    ~IPOptimizationInfo();
    IPOptimizationInfo(const IPOptimizationInfo&) = delete;
    IPOptimizationInfo& operator=(const IPOptimizationInfo&) = delete;

    int NC() const { return m_nc; }
    int Panes() const { return m_panes; }
    const Text& Name() const { return m_name; }
    // The package's heat-of-mixing set, whose Redlich-Kister coefficients are
    // fitted to the excess enthalpies directly.
    static constexpr char kHeatOfMixing[] = "hmix";
    bool IsHeatOfMixing() const { return m_name == kHeatOfMixing; }
    bool IsBuilt() const { return m_built == 1; }
    // Code of (k, r, c); the empty value outside the matrix.
    int GetStatus(int k, int r, int c) const;
    // A code outside 0..3 or an entry outside the matrix is ignored; any
    // accepted change asks for the variables to be built again.
    void SetStatus(int k, int r, int c, int code);

    // Makes the variables from the codes and the values the set holds now;
    // an entry whose parameter cannot be read makes none (for the
    // Chien-Null set also an entry whose pair type, pane 0, cannot be read).
    void BuildVariables();
    int NumberOfVariables() const { return static_cast<int>(m_variables.size()); }
    const OptimizationVariable& Variable(int i) const { return *m_variables[static_cast<size_t>(i)]; }
    // The value addresses in list order.
    void AppendAddresses(std::vector<double*>& out);
    // Every mirror follows its value.
    void UpdateGluedVariables();
    // Mirrors follow their values, then every value (and mirror) is written
    // into the framework; the first failed write ends the pass.
    void WriteToPropertyPackage();

    // Parameter (k, i, j) of the framework; the empty value, with
    // "COMCalvex-get_ValueFailed", when it cannot be read.
    double GetValue(int i, int j, int k);
    // Writes v as parameter (k, i, j); nothing for an empty index.
    void SetValue(int i, int j, int k, double v);

    // ---- store and recall ----
    // The marker 1, NC, panes, name and the NC x NC x panes codes.
    bool StoreCodes(class BinaryFile& file) const;
    // Into an empty set; a matrix that does not fit the record is dropped.
    bool RecallCodes(class BinaryFile& file);
    // Holds the interface (releasing one held before) and takes the name it
    // reports; the variables are built anew.
    void Reconnect(IExtractInteractionParameters* extractor);

private:
    // The set's name as the extractor gives it; the name stays as it is when
    // the extractor cannot tell.
    void ReadName();
    bool Read(int k, int first, int second, double& v) const;
    size_t At(int k, int r, int c) const {
        return (static_cast<size_t>(m_nc) * static_cast<size_t>(k) + static_cast<size_t>(r)) *
                   static_cast<size_t>(m_nc) +
               static_cast<size_t>(c);
    }

    int32_t m_nc = 0;
    int32_t m_panes = 0;
    Text m_name;
    std::vector<int32_t> m_status;
    std::vector<std::unique_ptr<OptimizationVariable>> m_variables;
    uint8_t m_built = 0;
    IExtractInteractionParameters* m_extractor = nullptr;  // one reference held
};
