// The objective functions of fluid-phase data sets: each works out a
// residual per measured point from a model value (a saturation point on the
// work stream, a phase property of the package, or a three-phase flash) and
// sums the weighted residuals. A point whose model value cannot be obtained
// adds a fixed penalty of 1.0 (a 100 % miss), so that parameters making the
// model fail are never rewarded; the set counts such points.
#pragma once
#include <algorithm>
#include <memory>
#include <vector>

#include "regression/FPPropertyCalculator.h"
#include "regression/FluidPhaseDataSet.h"
#include "regression/SaturationPoint.h"

class PropertyInfo;

class DataSetOF {
public:
    static constexpr double kEps = 1e-15;
    static constexpr double kFailurePenalty = 1.0;

    explicit DataSetOF(FluidPhaseDataSet* set) : m_set(set) {}
    virtual ~DataSetOF() = default;
    DataSetOF(const DataSetOF&) = delete;
    DataSetOF& operator=(const DataSetOF&) = delete;

    virtual double EvaluatePoint(int point) = 0;
    // Sum over the points of weight x residual; stores each unweighted
    // residual (0 for a switched-off point) in the row.
    virtual double Evaluate();
    virtual bool IsReady() { return true; }
    virtual void Refresh() {}

    // The object of an objective-function kind for the set; null for 22.
    static std::unique_ptr<DataSetOF> Make(FluidPhaseDataSet* set, FluidPhaseDataSet::OFType t);

protected:
    // The penalty of a point without a model value.
    double Failed() {
        m_pointFailed = true;
        return kFailurePenalty;
    }
    int Nc() const { return m_set->GetNumberOfComponents(); }
    QuarnStream* Stream() const { return m_set->GetStream(); }
    FluidPackage* Package() const { return m_set->GetFluidPackage(); }

    FluidPhaseDataSet* m_set;
    bool m_pointFailed = false;
    friend class DataSetOFPair;
};

// Bubble or dew temperature (residual (1 - Tc/T)^2) or pressure ((1 - Pc/P)^2).
class DataSetOFSaturation : public DataSetOF {
public:
    DataSetOFSaturation(FluidPhaseDataSet* set, bool temperature, double vapourFraction);
    double EvaluatePoint(int point) override;

private:
    bool m_temperature;
    std::unique_ptr<SaturationPoint> m_calc;
};
class DataSetOFBubbleTemp : public DataSetOFSaturation {
public:
    explicit DataSetOFBubbleTemp(FluidPhaseDataSet* s) : DataSetOFSaturation(s, true, 0.0) {}
};
class DataSetOFBubblePres : public DataSetOFSaturation {
public:
    explicit DataSetOFBubblePres(FluidPhaseDataSet* s) : DataSetOFSaturation(s, false, 0.0) {}
};
class DataSetOFDewTemp : public DataSetOFSaturation {
public:
    explicit DataSetOFDewTemp(FluidPhaseDataSet* s) : DataSetOFSaturation(s, true, 1.0) {}
};
class DataSetOFDewPres : public DataSetOFSaturation {
public:
    explicit DataSetOFDewPres(FluidPhaseDataSet* s) : DataSetOFSaturation(s, false, 1.0) {}
};

// Composition of the other phase at the measured saturation point.
class DataSetOFComposition : public DataSetOF {
public:
    DataSetOFComposition(FluidPhaseDataSet* set, bool liquid);
    double EvaluatePoint(int point) override;

private:
    bool m_liquid;  // liquid: from y at a dew point; vapour: from x at a bubble point
    std::unique_ptr<SaturationPoint> m_calc;
};
class DataSetOFLiquidComp : public DataSetOFComposition {
public:
    explicit DataSetOFLiquidComp(FluidPhaseDataSet* s) : DataSetOFComposition(s, true) {}
};
class DataSetOFVapourComp : public DataSetOFComposition {
public:
    explicit DataSetOFVapourComp(FluidPhaseDataSet* s) : DataSetOFComposition(s, false) {}
};

class DataSetOFMaxLikelyhood : public DataSetOF {
public:
    explicit DataSetOFMaxLikelyhood(FluidPhaseDataSet* set);
    double EvaluatePoint(int point) override;

private:
    SaturationPressure m_dew;
    SaturationTemperature m_bubble;
};

// Two objectives on the same set, summed per point.
class DataSetOFPair : public DataSetOF {
public:
    DataSetOFPair(FluidPhaseDataSet* set, std::unique_ptr<DataSetOF> a, std::unique_ptr<DataSetOF> b)
        : DataSetOF(set), m_a(std::move(a)), m_b(std::move(b)) {}
    double EvaluatePoint(int point) override;

private:
    std::unique_ptr<DataSetOF> m_a, m_b;
};
class DataSetOFLiqVapComp : public DataSetOFPair {
public:
    explicit DataSetOFLiqVapComp(FluidPhaseDataSet* s);
};
class DataSetOFVolatilityKFactor : public DataSetOFPair {
public:
    explicit DataSetOFVolatilityKFactor(FluidPhaseDataSet* s);
};
class DataSetOFLogVolatilityLogKFactor : public DataSetOFPair {
public:
    explicit DataSetOFLogVolatilityLogKFactor(FluidPhaseDataSet* s);
};

class DataSetOFActivityCoeff : public DataSetOF {
public:
    explicit DataSetOFActivityCoeff(FluidPhaseDataSet* set);
    ~DataSetOFActivityCoeff() override;
    double EvaluatePoint(int point) override;
    // Ready only with its state and the package's property package.
    bool IsReady() override;
    void Refresh() override;

private:
    std::unique_ptr<PropertyInfo> m_info;
};

// Objectives on ln phi of the liquid (first) and of a second phase.
class DataSetOFFugacityBased : public DataSetOF {
public:
    DataSetOFFugacityBased(FluidPhaseDataSet* set, FenwixEnums::Phases second);

protected:
    // lnphiL at (T, P, x) and lnphiV at (T, P, y); false when either fails.
    bool LnPhi(int point, const double*& lnL, const double*& lnV);
    FPPropertyCalculator m_first, m_second;
};
class DataSetOFFugacity : public DataSetOFFugacityBased {
public:
    explicit DataSetOFFugacity(FluidPhaseDataSet* s) : DataSetOFFugacityBased(s, FenwixEnums::Vapour) {}
    double EvaluatePoint(int point) override;
};
class DataSetOFSepFactor : public DataSetOFFugacityBased {
public:
    explicit DataSetOFSepFactor(FluidPhaseDataSet* s) : DataSetOFFugacityBased(s, FenwixEnums::Liquid1) {}
    double EvaluatePoint(int point) override;
};
// K factors and relative volatilities; kind picks the residual.
class DataSetOFKBased : public DataSetOFFugacityBased {
public:
    enum Kind { K, LogK, KVapour, Volatility, LogVolatility };
    DataSetOFKBased(FluidPhaseDataSet* s, Kind kind) : DataSetOFFugacityBased(s, FenwixEnums::Vapour), m_kind(kind) {}
    double EvaluatePoint(int point) override;

private:
    Kind m_kind;
};
class DataSetOFKFactor : public DataSetOFKBased {
public:
    explicit DataSetOFKFactor(FluidPhaseDataSet* s) : DataSetOFKBased(s, K) {}
};
class DataSetOFLogKFactor : public DataSetOFKBased {
public:
    explicit DataSetOFLogKFactor(FluidPhaseDataSet* s) : DataSetOFKBased(s, LogK) {}
};
class DataSetOFKfactorVapourComp : public DataSetOFKBased {
public:
    explicit DataSetOFKfactorVapourComp(FluidPhaseDataSet* s) : DataSetOFKBased(s, KVapour) {}
};
class DataSetOFRelVolatility : public DataSetOFKBased {
public:
    explicit DataSetOFRelVolatility(FluidPhaseDataSet* s) : DataSetOFKBased(s, Volatility) {}
};
class DataSetOFLogRelVolatility : public DataSetOFKBased {
public:
    explicit DataSetOFLogRelVolatility(FluidPhaseDataSet* s) : DataSetOFKBased(s, LogVolatility) {}
};

class DataSetOFSolubility12 : public DataSetOFFugacityBased {
public:
    explicit DataSetOFSolubility12(FluidPhaseDataSet* s);
    // Solubility of component 1 in component 2: two components only (the
    // data set refuses others as not ready, and a point of any other count
    // is the penalty).
    double EvaluatePoint(int point) override;

private:
    std::vector<double> m_pure, m_mix;  // nc entries each
};

class DataSetOFExcessEnthalpy : public DataSetOF {
public:
    explicit DataSetOFExcessEnthalpy(FluidPhaseDataSet* s);
    double EvaluatePoint(int point) override;

private:
    FPPropertyCalculator m_calc;
};

class DataSetOFTxxy : public DataSetOF {
public:
    DataSetOFTxxy(FluidPhaseDataSet* s, bool atTemperature) : DataSetOF(s), m_atTemperature(atTemperature) {
        m_feed.assign(static_cast<size_t>(std::max(0, Nc())), 0.0);
    }
    double EvaluatePoint(int point) override;

private:
    std::vector<double> m_feed;
    bool m_atTemperature;
};
