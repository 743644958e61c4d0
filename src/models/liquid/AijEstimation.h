// Estimation of the binary interaction parameters of an activity-coefficient
// model for one component pair: fixed or correlated values, Henry-law fits,
// or a fit of the model's two energy parameters (value k of (i, j) and of
// (j, i)) to reference activity coefficients of the pair, which a predictive
// package gives (UNIFAC VLE "univest", UNIFAC LLE "unilest", regular solution
// "regest") along an isothermal or an isobaric (bubble-point) path, or which
// the vapour pressures give at an azeotrope.
//
// The method codes are those of the interaction-parameter status
// (IPEstimationMethods): 0 UNIFAC VLE, 1 UNIFAC LLE, 2 regular solution,
// 3 fixed values of the model, 4 Henry's law, 5 critical-volume correlation,
// 6 the value 0.48, 7 zeros, 10 infinite dilution, 11 UNIFAC VLE at infinite
// dilution, 12 azeotrope.
#pragma once
#include <memory>
#include <vector>

#include "framework/ObjectiveFunction.h"
#include "nexum/Text.h"

class ComponentList;
class ComponentManager;
class FlashInfo;
class IPInfo;
class Property;
class PropertyInfo;
class PropertyPackage;

// Reads value k of the ordered pair (i, j) of a model's parameters; 0 on
// success, anything else a failure.
class AijParameterReader {
public:
    virtual ~AijParameterReader() = default;
    virtual long GetParameter(int i, int j, int k, double* value) = 0;
};
// Stores value k of the ordered pair (i, j); 0 on success.
class AijParameterWriter {
public:
    virtual ~AijParameterWriter() = default;
    virtual long PutParameter(int i, int j, int k, double value) = 0;
};

// Reader and writer over a parameter set of the case: a value is stored with
// the status given at construction. An index outside the set's parameters
// (the Chien-Null non-randomness asked as -32767 among them) fails.
class IPInfoParameterAccess : public AijParameterReader, public AijParameterWriter {
public:
    IPInfoParameterAccess(IPInfo* ip, int status) : m_ip(ip), m_status(status) {}
    long GetParameter(int i, int j, int k, double* value) override;
    long PutParameter(int i, int j, int k, double value) override;

private:
    bool Valid(int i, int j, int k) const;
    IPInfo* m_ip;
    int m_status;
};

// The caller's request: the case, the package being fitted and its set, the
// model's name in the package ("NRTL", "CN", ...), the parameter reader and
// writer, the pair and parameter index (set by the driver), and the two
// optimisation variables.
struct AijEstimationRequest {
    ComponentManager* componentManager = nullptr;
    PropertyPackage* package = nullptr;
    IPInfo* ip = nullptr;
    Text modelName;
    AijParameterReader* reader = nullptr;
    AijParameterWriter* writer = nullptr;
    int i = -32767;
    int j = -32767;
    int k = -32767;
    int nVariables = 0;
    double storage[2] = {0.0, 0.0};
    double* variables[2] = {nullptr, nullptr};
};

// The data block of one estimation: N points, two components (i, j), the
// first component's start and end mole fraction, P (kPa), T (K), the method
// and the path mode (0 isobaric, 2 isothermal).
struct AijEstimationBlock {
    int nPoints = 0;
    int nComponents = 2;
    int i = -32767;
    int j = -32767;
    double x1Start = 0.0;
    double x1End = 1.0;
    double P = -32767.0;
    double T = -32767.0;
    int unused = 0;
    int method = -32767;
    int mode = 2;
};

// The points of one estimation: weight, T, P, liquid and vapour composition
// and reference activity coefficients, over the pair's own component list.
class AijEstimationData {
public:
    AijEstimationData(const AijEstimationBlock* block, ComponentManager* cm, PropertyPackage* package);
    ~AijEstimationData();
    AijEstimationData(const AijEstimationData&) = delete;
    AijEstimationData& operator=(const AijEstimationData&) = delete;

    // Fills the points for the method and mode; false when the method or
    // mode produces nothing or the reference package is missing.
    bool GenerateData();

    int NPoints() const { return m_n; }
    int Method() const { return m_block.method; }
    int Mode() const { return m_block.mode; }
    int I() const { return m_block.i; }
    int J() const { return m_block.j; }
    ComponentManager* GetComponentManager() const { return m_cm; }
    PropertyPackage* GetPackage() const { return m_package; }
    ComponentList* GetComponentList() const { return m_list.get(); }
    double& Weight(int p) { return m_weight[static_cast<size_t>(p)]; }
    double& T(int p) { return m_T[static_cast<size_t>(p)]; }
    double& P(int p) { return m_P[static_cast<size_t>(p)]; }
    double* X(int p) { return &m_x[2 * static_cast<size_t>(p)]; }
    double* Y(int p) { return &m_y[2 * static_cast<size_t>(p)]; }
    double* Gamma(int p) { return &m_gamma[2 * static_cast<size_t>(p)]; }

private:
    void Setup();
    bool MakeList();
    bool Isothermal(PropertyPackage* reference, int nPoints, double step);
    bool Isobaric(PropertyPackage* reference);
    bool ReferenceGamma(PropertyPackage* reference, PropertyInfo& info, int p);
    bool Azeotrope();

    AijEstimationBlock m_block;
    ComponentManager* m_cm = nullptr;
    PropertyPackage* m_package = nullptr;
    int m_n = 0;
    std::vector<double> m_weight, m_T, m_P, m_x, m_y, m_gamma;
    std::unique_ptr<ComponentList> m_list;
};

// Sum over the points of weight x sum_i (ln gamma_i,calc - ln gamma_i,ref)^2,
// ln gamma_calc from the fitted package's (liquid 1, LnActCoeff).
class ActivityCoefficientOF : public ObjectiveFunction {
public:
    ActivityCoefficientOF(PropertyPackage* package, AijEstimationData* data);
    ~ActivityCoefficientOF() override;

    double Evaluate() override;
    double GetOptimizerStep() override;
    double** GetBinaryAijArray(int i, int j) override;
    int NumberOfAijforEstimator() override;
    double GetAijEstimate(int index) override;

private:
    PropertyPackage* m_package;
    AijEstimationData* m_data;
    Property* m_activity = nullptr;
    std::unique_ptr<PropertyInfo> m_info;
};

// Bubble temperature of the FlashInfo's feed (phase 0) at its pressure:
// ln S linear in 1/T between T and T + 1 K, S = sum K_i x_i, steps held to
// 10 %. y goes to phase 1, x to phase 2.
class BubbleTemperatureCalculation {
public:
    BubbleTemperatureCalculation(FlashInfo* flash, PropertyPackage* package);
    // 1 when |1 - S| <= 1e-7 within 100 passes; otherwise T = -32767.0 and 0.
    int Execute();
    int Passes() const { return m_passes; }

private:
    bool LnK(double T, const double* x, const double* y, std::vector<double>& lnK);

    FlashInfo* m_flash;
    PropertyPackage* m_package;
    int m_passes = 0;
};

// Estimates the pair (i, j), value k, by the data's method; on the host's main
// thread (re-run there from any other). 1 when done or nothing needed, 0 on
// failure.
bool EstimateBinaryAij(AijEstimationRequest* request, int i, int j, int k, AijEstimationData* data);
