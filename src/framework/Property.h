// Base class of every calculable property object. A property package is a
// network of these: each instance is made by its class's registration, reads
// the properties it depends on, and answers through the virtual calculation
// operations below. The base also gives finite-difference derivatives and a
// temperature integral built on Calc.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/PropertyEnums.h"
#include "framework/PropertyInfo.h"
#include "nexum/SafeFormat.h"

class RegProp;
class PropertyInfo;
class PropertyPackage;
class ComponentManager;
class IPInfo;

class Property {
public:
    explicit Property(RegProp* registration);
    // A property belongs to one package's list and is never copied.
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    virtual ~Property();
    // Records the package and component manager; empties the last state, the
    // value and the phase, and drops the container.
    virtual void InitializeProperty(ComponentManager* cm, PropertyPackage* package);
    // Drops the vector and the matrix. Overrides allocate their working
    // storage and set ready.
    virtual void FinalizeProperty();
    // Called when the component list changes; the base does nothing.
    virtual void ReinitializeProperty();
    // With eps = 1e-15: relative test |b/a - 1| < eps when a > eps, else |b - a| < eps.
    virtual bool CheckTolerance(double a, double b);
    virtual double CalcT(double T);
    virtual double CalcTPi(double T, double P, int i);
    // The scalar value at the state; the base gives the empty value -32767.0.
    virtual double Calc(PropertyInfo* info);
    // One value per component (the property's own vector), or null.
    virtual double* VectorCalc(PropertyInfo* info);
    virtual double** MatrixCalc(PropertyInfo* info);
    virtual bool InitializeIPMatrix();
    // (f(T + hT) - f(T)) / hT; f(T) becomes the value and is written to *value when given.
    virtual double FirstTDerivative(PropertyInfo* info, double* value);
    // (f(T + hT) - 2 f(T) + f(T - hT)) / hT^2.
    virtual double SecondTDerivative(PropertyInfo* info);
    // (f(P + hP) - f(P)) / hP.
    virtual double FirstPDerivative(PropertyInfo* info);
    // (f(P + hP) - 2 f(P) + f(P - hP)) / hP^2.
    virtual double SecondPDerivative(PropertyInfo* info);
    // Integral of f over T from T1 to T2 by the midpoint rule on 20 equal steps.
    virtual double FirstTIntegral(PropertyInfo* info, double T1, double T2);
    virtual int NumberOfAijforRegression();
    virtual int NumberOfAijforEstimator();
    // Estimate i; the empty value when no estimates are allocated or i is outside them.
    virtual double GetAijEstimate(int i);
    virtual double GetOptimizerStep();
    virtual double** GetBinaryAijArray(int i, int j);

    // The finite-difference operations change the state in place and leave it
    // exactly as they found it. None of them tests for the empty value: a
    // caller tests the model's own value first.

    // Numerical derivative of f with respect to the mole number of each
    // component: component i is moved by d = +-1e-6 mol on the total N and the
    // composition renormalised; out[i] = (f' - f) N / d. One component gives
    // out[0] = 0. Returns f at the state.
    double FirstMoleNumberDerivative(PropertyInfo* info, double* out);

    // The registration's class name ("" without a registration).
    const char* GetName() const;
    RegProp* GetRegistration() const { return m_registration; }

    // Takes the dependency array: one entry per reference of the registration
    // followed by a null. Entries of late references stay null until the
    // package's fix-ups fill them in place.
    void RegisterReferences(std::vector<Property*> dependencies);
    // The null-terminated dependency array, or null when the property has none.
    Property** GetDependencies();
    int NumberOfDependencies() const {
        return m_dependencies.empty() ? 0 : static_cast<int>(m_dependencies.size()) - 1;
    }
    // Dependency i, or null (not built, not yet fixed up, or beyond the array).
    // Inline: every calculation reads its dependencies on every call.
    Property* GetDependency(int i) const {
        return i >= 0 && i < NumberOfDependencies() ? m_dependencies[static_cast<size_t>(i)] : nullptr;
    }

    void SetIPName(const char* name);
    const char* GetIPName() const;
    void SetRefName(const char* name);
    const char* GetRefName() const;

    double GetValue() const { return m_value; }
    void SetValue(double v) { m_value = v; }

    // The owned result vector of n doubles (zeroed), replacing any earlier one.
    void AllocateVector(int n);
    double* GetVector() const { return m_vector.get(); }
    // The owned n x n work matrix (zeroed), replacing any earlier one.
    void AllocateMatrix(int n);
    void DeallocateMatrix(int n);
    double** GetMatrix() const { return m_matrixRows.get(); }

    int GetPhase() const { return m_phase; }
    void SetPhase(int phase) { m_phase = phase; }
    bool IsReady() const { return m_ready; }
    void SetReady(bool ready) { m_ready = ready; }

    double GetTemperature() const { return m_temperature; }
    void SetTemperature(double T) { m_temperature = T; }
    double GetPressure() const { return m_pressure; }
    double GetStateWord() const { return m_stateWord; }
    // Copies the state's temperature and pressure; the state word becomes 0.
    void SetVariable(PropertyInfo* info) {
        m_temperature = info->GetTemperature();
        m_pressure = info->GetPressure();
        m_stateWord = 0.0;
    }
    // True when the stored temperature differs from T by more than tol; stores T either way.
    bool CheckTemperature(double T, double tol);

    PropertyPackage* GetPropPackage() const { return m_package; }
    ComponentManager* GetComponentManager() const { return m_componentManager; }

    // The container: n doubles (zeroed), replacing any earlier one.
    void AllocContainer(int n);
    void DeallocContainer();
    // Container entry i; the empty value outside the container.
    double GetContainerI(int i) const {
        if (!m_container || i < 0 || i >= m_containerSize) return -32767.0;
        return m_container[static_cast<size_t>(i)];
    }
    // Sets container entry i; ignored outside the container.
    void SetContainerI(int i, double v) {
        if (!m_container || i < 0 || i >= m_containerSize) return;
        m_container[static_cast<size_t>(i)] = v;
    }
    int GetContainerSize() const { return m_containerSize; }
    // The container's GetContainerSize() entries; null without a container.
    const double* GetContainer() const { return m_container.get(); }

    void SetIPInfo(IPInfo* ip) { m_ipInfo = ip; }
    IPInfo* GetIPInfo() const { return m_ipInfo; }

    void SetTStep(double h) { m_tStep = h; }
    double GetTStep() const { return m_tStep; }
    void SetPStep(double h) { m_pStep = h; }
    double GetPStep() const { return m_pStep; }

    void SetPhaseType(FenwixEnums::Phases type) { m_phaseType = type; }
    FenwixEnums::Phases IThinkIamOfPhaseType() const { return m_phaseType; }

    // Allocates n estimates (empty) and n pair-parameter pointers (null); the
    // regression count becomes n.
    void AllocateAijForEstimator(int n);
    void DeallocateAijForEstimator();
    void SetNumberAijForEstimator(int n) { m_aijForEstimator = n; }
    // Ignored when i is outside the allocated estimates.
    void SetAijEstimate(int i, double v);
    void SetOptimizerStep(double step) { m_optimizerStep = step; }
    // Points pair-parameter entry i at an array the property does not own;
    // ignored when i is outside the allocated entries.
    void SetBinaryAijArrayPointer(int i, double* p);
    double** GetBinaryAijPointer() const { return m_binaryAij.get(); }

    // Appends this property, its set and reference names and its dependencies
    // to the debug file "log".
    void Print(int indent);

private:
    std::vector<Property*> m_dependencies;  // empty, or one entry per reference and a null
    std::optional<std::string> m_ipName;
    std::optional<std::string> m_refName;
    double m_value = -32767.0;
    std::unique_ptr<double[]> m_vector;
    std::unique_ptr<double[]> m_matrixBlock;
    std::unique_ptr<double*[]> m_matrixRows;
    int m_phase = -32767;
    bool m_ready = true;
    RegProp* m_registration;
    double m_temperature = -32767.0;
    double m_pressure = -32767.0;
    double m_stateWord = -32767.0;
    PropertyPackage* m_package = nullptr;
    ComponentManager* m_componentManager = nullptr;
    std::unique_ptr<double[]> m_container;
    int m_containerSize = 0;
    IPInfo* m_ipInfo = nullptr;
    double m_tStep = 0.001;  // K
    double m_pStep = 0.01;   // kPa
    FenwixEnums::Phases m_phaseType = FenwixEnums::NoPhaseType;
    int m_aijForRegression = -32767;
    int m_aijForEstimator = -32767;
    std::unique_ptr<double[]> m_aijEstimates;
    // Set only by a model before use; empty until then.
    double m_optimizerStep = -32767.0;
    std::unique_ptr<double*[]> m_binaryAij;
    int m_aijAllocated = 0;
};

namespace plat {

// Appends text to the debug file "log" in the current directory; writes
// nothing when the file cannot be opened.
void AppendToLogFile(const std::string& text);

// printf-style form of AppendToLogFile, with typed arguments.
template <class... A>
void LogFilePrintf(const char* fmt, A&&... args) {
    AppendToLogFile(SafeFormat(fmt, MakeArgs(std::forward<A>(args)...)));
}

}  // namespace plat
