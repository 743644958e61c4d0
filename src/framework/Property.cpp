#include "framework/Property.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"

namespace {
constexpr double kEmpty = -32767.0;
}  // namespace

Property::Property(RegProp* registration) : m_registration(registration) {}

Property::~Property() = default;

void Property::InitializeProperty(ComponentManager* cm, PropertyPackage* package) {
    m_package = package;
    m_componentManager = cm;
    m_temperature = kEmpty;
    m_pressure = kEmpty;
    m_stateWord = kEmpty;
    m_value = kEmpty;
    m_phase = -32767;
    DeallocContainer();
}

void Property::FinalizeProperty() {
    m_vector.reset();
    m_matrixRows.reset();
    m_matrixBlock.reset();
}

void Property::ReinitializeProperty() {}

bool Property::CheckTolerance(double a, double b) {
    constexpr double eps = 1e-15;
    if (a > eps) return std::fabs(b / a - 1.0) < eps;
    return std::fabs(b - a) < eps;
}

double Property::CalcT(double) {
    return kEmpty;
}
double Property::CalcTPi(double, double, int) {
    return kEmpty;
}
double Property::Calc(PropertyInfo*) {
    return kEmpty;
}
double* Property::VectorCalc(PropertyInfo*) {
    return nullptr;
}
double** Property::MatrixCalc(PropertyInfo*) {
    return nullptr;
}
bool Property::InitializeIPMatrix() {
    return true;
}

double Property::FirstTDerivative(PropertyInfo* info, double* value) {
    const double T0 = info->GetTemperature();
    info->SetTemperature(T0 + m_tStep);
    const double f1 = Calc(info);
    info->SetTemperature(T0);
    const double f0 = Calc(info);
    m_value = f0;
    if (value) *value = f0;
    return (f1 - f0) / m_tStep;
}

double Property::SecondTDerivative(PropertyInfo* info) {
    const double T0 = info->GetTemperature();
    info->SetTemperature(T0 + m_tStep);
    const double fPlus = Calc(info);
    info->SetTemperature(T0 - m_tStep);
    const double fMinus = Calc(info);
    info->SetTemperature(T0);
    const double f0 = Calc(info);
    return (fPlus - 2.0 * f0 + fMinus) / (m_tStep * m_tStep);
}

double Property::FirstPDerivative(PropertyInfo* info) {
    // The base point is evaluated at P0 itself, not at (P0 + h) - h, which
    // differs from P0 in the last bits and would leave the state changed.
    const double P0 = info->GetPressure();
    info->SetPressure(P0 + m_pStep);
    const double f1 = Calc(info);
    info->SetPressure(P0);
    const double f0 = Calc(info);
    return (f1 - f0) / m_pStep;
}

double Property::SecondPDerivative(PropertyInfo* info) {
    const double P0 = info->GetPressure();
    info->SetPressure(P0 + m_pStep);
    const double fPlus = Calc(info);
    info->SetPressure(P0 - m_pStep);
    const double fMinus = Calc(info);
    info->SetPressure(P0);
    const double f0 = Calc(info);
    return (fPlus - 2.0 * f0 + fMinus) / (m_pStep * m_pStep);
}

double Property::FirstTIntegral(PropertyInfo* info, double T1, double T2) {
    constexpr int kSteps = 20;
    const double T0 = info->GetTemperature();
    const double h = (T2 - T1) / kSteps;
    double sum = 0.0;
    for (int k = 0; k < kSteps; ++k) {
        info->SetTemperature(T1 + (k + 0.5) * h);
        sum += Calc(info) * h;
    }
    info->SetTemperature(T0);
    return sum;
}

int Property::NumberOfAijforRegression() {
    return m_aijForRegression;
}
int Property::NumberOfAijforEstimator() {
    return m_aijForEstimator;
}

double Property::GetAijEstimate(int i) {
    if (!m_aijEstimates || i < 0 || i >= m_aijAllocated) return kEmpty;
    return m_aijEstimates[static_cast<size_t>(i)];
}

double Property::GetOptimizerStep() {
    return m_optimizerStep;
}
double** Property::GetBinaryAijArray(int, int) {
    return nullptr;
}

double Property::FirstMoleNumberDerivative(PropertyInfo* info, double* out) {
    const double f0 = Calc(info);
    const int n = info->GetNC();
    double* x = info->GetComposition();
    if (n < 2 || !x) {
        if (out) out[0] = 0.0;
        return f0;
    }
    const std::vector<double> saved(x, x + n);
    double N = 0.0;
    for (double xi : saved) N += xi;
    for (int i = 0; i < n; ++i) {
        // Step down from a dominant component so its fraction stays below 1.
        const double d = saved[static_cast<size_t>(i)] > 0.5 ? -1e-6 : 1e-6;
        for (int j = 0; j < n; ++j) x[j] = saved[static_cast<size_t>(j)] / (N + d);
        x[i] = (saved[static_cast<size_t>(i)] + d) / (N + d);
        const double f = Calc(info);
        if (out) out[i] = (f - f0) * N / d;
    }
    std::copy(saved.begin(), saved.end(), x);
    return f0;
}

const char* Property::GetName() const {
    return m_registration ? m_registration->GetName() : "";
}

void Property::RegisterReferences(std::vector<Property*> dependencies) {
    // Moving keeps the entries where they are, so fix-up records that point
    // into the array stay valid. Such an array already ends in its null.
    m_dependencies = std::move(dependencies);
    if (!m_dependencies.empty() && m_dependencies.back() != nullptr) m_dependencies.push_back(nullptr);
}

Property** Property::GetDependencies() {
    return m_dependencies.empty() ? nullptr : m_dependencies.data();
}

void Property::SetIPName(const char* name) {
    if (name)
        m_ipName = name;
    else
        m_ipName.reset();
}

const char* Property::GetIPName() const {
    return m_ipName ? m_ipName->c_str() : nullptr;
}

void Property::SetRefName(const char* name) {
    if (name)
        m_refName = name;
    else
        m_refName.reset();
}

const char* Property::GetRefName() const {
    return m_refName ? m_refName->c_str() : nullptr;
}

void Property::AllocateVector(int n) {
    m_vector.reset(n > 0 ? new double[static_cast<size_t>(n)]() : nullptr);
}

void Property::AllocateMatrix(int n) {
    DeallocateMatrix(n);
    if (n <= 0) return;
    const size_t rows = static_cast<size_t>(n);
    m_matrixBlock.reset(new double[rows * rows]());
    m_matrixRows.reset(new double*[rows]);
    for (size_t r = 0; r < rows; ++r) m_matrixRows[r] = m_matrixBlock.get() + r * rows;
}

void Property::DeallocateMatrix(int) {
    m_matrixRows.reset();
    m_matrixBlock.reset();
}

bool Property::CheckTemperature(double T, double tol) {
    const bool changed = std::fabs(m_temperature - T) > tol;
    m_temperature = T;
    return changed;
}

void Property::AllocContainer(int n) {
    DeallocContainer();
    if (n <= 0) return;
    m_container.reset(new double[static_cast<size_t>(n)]());
    m_containerSize = n;
}

void Property::DeallocContainer() {
    m_container.reset();
    m_containerSize = 0;
}

void Property::AllocateAijForEstimator(int n) {
    DeallocateAijForEstimator();
    m_aijForRegression = n;
    if (n <= 0) return;
    const size_t count = static_cast<size_t>(n);
    m_aijEstimates.reset(new double[count]);
    for (size_t i = 0; i < count; ++i) m_aijEstimates[i] = kEmpty;
    m_binaryAij.reset(new double*[count]());
    m_aijAllocated = n;
}

void Property::DeallocateAijForEstimator() {
    m_aijEstimates.reset();
    m_binaryAij.reset();
    m_aijAllocated = 0;
}

void Property::SetAijEstimate(int i, double v) {
    if (!m_aijEstimates || i < 0 || i >= m_aijAllocated) return;
    m_aijEstimates[static_cast<size_t>(i)] = v;
}

void Property::SetBinaryAijArrayPointer(int i, double* p) {
    if (!m_binaryAij || i < 0 || i >= m_aijAllocated) return;
    m_binaryAij[static_cast<size_t>(i)] = p;
}

void Property::Print(int indent) {
    plat::LogFilePrintf("%*sProperty: %s,\tIP = %s,\tRef = %s\n", indent, "", GetName(), GetIPName(),
                        GetRefName());
    if (m_dependencies.empty()) return;
    std::string line = plat::SafeFormat("%*sDependencies: ", plat::MakeArgs(indent + 2, ""));
    for (int i = 0; i < NumberOfDependencies(); ++i) {
        if (i > 0) line += ", ";
        const Property* dep = m_dependencies[static_cast<size_t>(i)];
        if (!dep) {
            // A late reference not fixed up, or a dependency that could not be built.
            line += "<unresolved>";
            continue;
        }
        line += dep->GetName();
        if (dep->GetIPName()) line += plat::SafeFormat("(%s)", plat::MakeArgs(dep->GetIPName()));
    }
    line += "\n";
    plat::AppendToLogFile(line);
}

namespace plat {

void AppendToLogFile(const std::string& text) {
    std::FILE* f = std::fopen("log", "ab");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

}  // namespace plat
