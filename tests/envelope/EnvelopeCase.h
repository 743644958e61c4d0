// Fixture of the envelope tests: catalogue packages on the case's database
// components (Peng-Robinson "pr", NRTL "nrtl"), the trace's state and phase
// records, an independent Peng-Robinson with the family's constants for
// reference values, and the folder in the build tree that the traces' SVG
// pictures are written to.
#pragma once
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HostTest.h"
#include "databases/ComponentManager.h"
#include "flash/EnvelopeControl.h"
#include "flash/EnvelopeInfo.h"
#include "flash/PhaseInfo.h"
#include "flash/TPEnvelope.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"

namespace envtest {

// Databank ids (component_ids.csv).
constexpr long kMethane = 1, kPropane = 3, kButane = 5, kHexane = 8, kBenzene = 17, kMethanol = 29;

// Critical constants and acentric factors of components.csv (ChemSep 8.32),
// as the database holds them: Tc K, Pc kPa, omega.
struct Critical {
    double Tc, Pc, w;
};
constexpr Critical kMethaneC{190.56, 4599.0, 0.011};
constexpr Critical kButaneC{425.12, 3796.0, 0.200};
constexpr Critical kPropaneC{369.83, 4248.0, 0.1523};

// Peng-Robinson written out with the family's constants (Omega_a 0.457235,
// Omega_b 0.077796, R 8.31432 kJ/(kmol K); slope 0.37464 + 1.54226 w -
// 0.26992 w^2), k_ij = 0: ln phi_i of a phase (vapour: largest root, liquid:
// smallest root) at T K, P kPa.
std::vector<double> PRLnPhi(const std::vector<Critical>& c, double T, double P, const std::vector<double>& x,
                            bool vapour);
// Saturation pressure (kPa) of a pure component by equal fugacities.
double PRSaturationPressure(const Critical& c, double T);
// Bubble (beta 0) or dew (beta 1) temperature of feed z at P by Newton on
// T and successive substitution on K, the incipient phase started from
// wStart where given (else Wilson's K values); the incipient phase into w.
double PRSaturationTemperature(const std::vector<Critical>& c, const std::vector<double>& z, double P,
                               double beta, double Tstart, std::vector<double>* w = nullptr,
                               const std::vector<double>* wStart = nullptr);

// An engine with its protected steps reachable from the tests.
class Probe : public TPEnvelope {
public:
    using Envelope::AddInterpolatedData;
    using Envelope::CheckJMatrix;
    using Envelope::InitEnvelope;
    using Envelope::MemoryAllocation;
    using Envelope::ResetEnvelope;
    using Envelope::Revid;
    using Envelope::SolveStepSize;
    using TPEnvelope::CheckTemperature;
    using TPEnvelope::InitAlpha;
    using TPEnvelope::InitTemperature;
    void SetPressure(double P) { m_P = P; }
    void SetBeta(double b) { m_beta = b; }
    void SetCount(int nc) {
        m_nc = nc;
        SetDimension(nc, m_nK, m_nEq, m_nVar);
    }
    double* Hist() { return m_Xhist; }
    double* HistDerivative() { return m_dXhist; }
    double* C2() { return m_c2; }
    double* C3() { return m_c3; }
    double* Derivative() { return m_dXdS; }
    double* Feed() { return m_z; }
    int Status() const { return m_status; }
    int CriticalPassed() const { return m_critFound; }
    int Label() const { return m_label; }
};

class EnvelopeCase : public HostTest {
protected:
    // The case's components and the package of the key; k_ij of "pr" set to 0.
    void Build(std::vector<long> ids, const char* key);
    void TearDown() override;

    // The trace's state and phases for feed z (feed record only, or with a
    // vapour and a liquid phase given).
    void Feed(const std::vector<double>& z);
    void GivePhases(double T, double P, double beta, const std::vector<double>& y,
                    const std::vector<double>& x);

    EnvelopeControl Control(double maxStep = 0.25) const {
        return EnvelopeControl(m_package, 0, 0, -32767.0, maxStep, 4, 1e-16, 1e-18, 400, 0.05);
    }
    int NC() const { return static_cast<int>(m_ids.size()); }
    // Tc, Pc and omega of component i as the case's database holds them.
    Critical Constants(int i) const;

    // The rows as (type, T, P, vector) for checks.
    struct Row {
        double type, T, P;
        std::vector<double> v;
    };
    static std::vector<Row> Rows(const EnvelopeInfo& info);

    // Prints the trace with OutPut under the name and writes its picture to
    // <build tree>/tests/envelope_pictures/<name>.svg; the picture's text.
    std::string WritePicture(Envelope& env, const std::string& name);

    std::unique_ptr<FluidPackageManager> m_fpm;
    std::unique_ptr<ComponentManager> m_cm;
    PropertyPackage* m_package = nullptr;
    std::vector<long> m_ids;
    std::unique_ptr<PropertyInfo> m_state;
    std::vector<std::unique_ptr<PhaseInfo>> m_phaseStore;
    PhaseInfo* m_phases[3] = {nullptr, nullptr, nullptr};
};

// The folder next to the test executable that the pictures go to.
std::string OutputFolder();

}  // namespace envtest
