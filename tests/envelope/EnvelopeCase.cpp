#include "EnvelopeCase.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

#include "bramcore/QnDebugOut.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/ComponentDBManager.h"

namespace envtest {

namespace {
constexpr double R = 8.31432;
constexpr double kOmegaA = 0.457235, kOmegaB = 0.077796;

// Real roots of Z^3 + a2 Z^2 + a1 Z + a0 = 0, ascending.
std::vector<double> CubicRoots(double a2, double a1, double a0) {
    const double q = (3.0 * a1 - a2 * a2) / 9.0;
    const double r = (9.0 * a2 * a1 - 27.0 * a0 - 2.0 * a2 * a2 * a2) / 54.0;
    const double d = q * q * q + r * r;
    std::vector<double> z;
    if (d > 0.0) {
        const double s = std::cbrt(r + std::sqrt(d)), t = std::cbrt(r - std::sqrt(d));
        z.push_back(s + t - a2 / 3.0);
    } else {
        const double th = std::acos(std::clamp(r / std::sqrt(-q * q * q), -1.0, 1.0));
        for (int k = 0; k < 3; ++k)
            z.push_back(2.0 * std::sqrt(-q) * std::cos((th + 2.0 * M_PI * k) / 3.0) - a2 / 3.0);
        std::sort(z.begin(), z.end());
    }
    // Newton polish of each root (the closed form loses digits on a small
    // liquid root).
    for (double& x : z) {
        for (int it = 0; it < 20; ++it) {
            const double f = ((x + a2) * x + a1) * x + a0, df = (3.0 * x + 2.0 * a2) * x + a1;
            if (df == 0.0) break;
            const double dx = f / df;
            x -= dx;
            if (std::fabs(dx) <= 1e-16 * std::fabs(x)) break;
        }
    }
    return z;
}
}  // namespace

std::vector<double> PRLnPhi(const std::vector<Critical>& c, double T, double P, const std::vector<double>& x,
                            bool vapour) {
    const size_t n = c.size();
    std::vector<double> ai(n), bi(n);
    for (size_t i = 0; i < n; ++i) {
        const double m = 0.37464 + 1.54226 * c[i].w - 0.26992 * c[i].w * c[i].w;
        const double sa = 1.0 + m * (1.0 - std::sqrt(T / c[i].Tc));
        ai[i] = kOmegaA * R * R * c[i].Tc * c[i].Tc / c[i].Pc * sa * sa;
        bi[i] = kOmegaB * R * c[i].Tc / c[i].Pc;
    }
    double sum = 0.0;
    for (double v : x) sum += v;
    double a = 0.0, b = 0.0;
    std::vector<double> S(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        b += x[i] / sum * bi[i];
        for (size_t j = 0; j < n; ++j) S[i] += x[j] / sum * std::sqrt(ai[i] * ai[j]);
        a += x[i] / sum * S[i];
    }
    const double A = a * P / (R * R * T * T), B = b * P / (R * T);
    const std::vector<double> roots =
        CubicRoots(-(1.0 - B), A - 3.0 * B * B - 2.0 * B, -(A * B - B * B - B * B * B));
    double Z = vapour ? roots.back() : roots.front();
    if (!vapour) {
        for (double r : roots) {
            if (r > B) {
                Z = r;
                break;
            }
        }
    }
    const double s2 = std::sqrt(2.0);
    const double L = std::log((Z + (1.0 + s2) * B) / (Z + (1.0 - s2) * B));
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] =
            bi[i] / b * (Z - 1.0) - std::log(Z - B) - A / (2.0 * s2 * B) * (2.0 * S[i] / a - bi[i] / b) * L;
    return out;
}

double PRSaturationPressure(const Critical& c, double T) {
    double P = c.Pc * std::exp(5.3727 * (1.0 + c.w) * (1.0 - c.Tc / T));
    for (int it = 0; it < 2000; ++it) {
        const double l = PRLnPhi({c}, T, P, {1.0}, false)[0], v = PRLnPhi({c}, T, P, {1.0}, true)[0];
        const double next = P * std::exp(l - v);
        if (std::fabs(next / P - 1.0) < 1e-14) return next;
        P = next;
    }
    return P;
}

double PRSaturationTemperature(const std::vector<Critical>& c, const std::vector<double>& z, double P,
                               double beta, double T, std::vector<double>* wOut, const std::vector<double>* wStart) {
    const size_t n = c.size();
    // The incipient phase starts from wStart where given, else from
    // Wilson's K values.
    std::vector<double> w(n);
    double sw = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double K = c[i].Pc / P * std::exp(5.3727 * (1.0 + c[i].w) * (1.0 - c[i].Tc / T));
        w[i] = wStart && wStart->size() == n ? (*wStart)[i] : beta < 0.5 ? z[i] * K : z[i] / K;
        sw += w[i];
    }
    for (double& v : w) v /= sw;
    // g(T) = ln sum z K (bubble) or ln sum z/K (dew) with the incipient
    // phase converged by substitution at each T.
    auto g = [&](double t) {
        double s = 1.0;
        for (int it = 0; it < 500; ++it) {
            const bool bubble = beta < 0.5;
            const std::vector<double> lz = PRLnPhi(c, t, P, z, !bubble);
            const std::vector<double> lw = PRLnPhi(c, t, P, w, bubble);
            std::vector<double> next(n);
            s = 0.0;
            for (size_t i = 0; i < n; ++i) {
                // K = phi_L / phi_V
                const double K = bubble ? std::exp(lz[i] - lw[i]) : std::exp(lw[i] - lz[i]);
                next[i] = bubble ? z[i] * K : z[i] / K;
                s += next[i];
            }
            double change = 0.0;
            for (size_t i = 0; i < n; ++i) {
                change = std::max(change, std::fabs(next[i] / s - w[i]));
                w[i] = next[i] / s;
            }
            if (change < 1e-14) break;
        }
        return std::log(s);
    };
    double t0 = T, g0 = g(t0), t1 = T + 0.5, g1 = g(t1);
    for (int it = 0; it < 100 && std::fabs(t1 - t0) > 1e-10; ++it) {
        const double t2 = t1 - g1 * (t1 - t0) / (g1 - g0);
        t0 = t1;
        g0 = g1;
        t1 = t2;
        g1 = g(t1);
    }
    if (wOut) *wOut = w;
    return t1;
}

void EnvelopeCase::Build(std::vector<long> ids, const char* key) {
    ComponentDBManager::SetHierarchy(Text());
    m_fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
    m_cm = std::make_unique<ComponentManager>(nullptr);
    m_ids = ids;
    for (long id : ids) ASSERT_TRUE(m_cm->AddComponent(static_cast<int>(id), 0)) << id;
    m_package = m_cm->GetPP(Text(key));
    ASSERT_NE(m_package, nullptr) << key;
    if (std::string(key) == "pr")
        for (int i = 0; i < NC(); ++i)
            for (int j = 0; j < NC(); ++j)
                if (i != j) {
                    ASSERT_TRUE(m_cm->ModifyInteractionParameterMatrixElement(i, j, 0, 0.0, Text("pr")));
                }
    m_state = std::make_unique<PropertyInfo>(m_cm->GetCompList());
}

Critical EnvelopeCase::Constants(int i) const {
    ComponentInfo* c = (*m_cm->GetCompList())[i]->GetComponent();
    return Critical{c->BasicGet(FenwixEnums::CriticalTemperature), c->BasicGet(FenwixEnums::CriticalPressure),
                    c->BasicGet(FenwixEnums::AcentricFactor)};
}

void EnvelopeCase::TearDown() {
    m_state.reset();
    m_phaseStore.clear();
    m_cm.reset();
    m_fpm.reset();
    ComponentDBManager::SetHierarchy(Text());
    HostTest::TearDown();
}

void EnvelopeCase::Feed(const std::vector<double>& z) {
    m_phaseStore.clear();
    for (int k = 0; k < 3; ++k) {
        m_phaseStore.push_back(std::make_unique<PhaseInfo>(static_cast<unsigned>(NC()), 0));
        m_phases[k] = m_phaseStore.back().get();
    }
    for (int i = 0; i < NC(); ++i) {
        m_phases[0]->GetComposition()[i] = z[i];
        m_state->GetFirstArray()[i] = z[i];
    }
    m_phases[1]->SetState(PhaseInfo::kInactive);
    m_phases[2]->SetState(PhaseInfo::kInactive);
}

void EnvelopeCase::GivePhases(double T, double P, double beta, const std::vector<double>& y,
                              const std::vector<double>& x) {
    m_phases[0]->SetTemperature(T);
    m_phases[0]->SetPressure(P);
    m_phases[1]->MakeActive(FenwixEnums::Vapour);
    m_phases[2]->MakeActive(FenwixEnums::Liquid1);
    m_phases[1]->SetState(PhaseInfo::kCalculated);
    m_phases[2]->SetState(PhaseInfo::kCalculated);
    m_phases[1]->SetPhaseFraction(beta);
    m_phases[2]->SetPhaseFraction(1.0 - beta);
    for (int i = 0; i < NC(); ++i) {
        m_phases[1]->GetComposition()[i] = y[i];
        m_phases[2]->GetComposition()[i] = x[i];
    }
}

std::vector<EnvelopeCase::Row> EnvelopeCase::Rows(const EnvelopeInfo& info) {
    std::vector<Row> out;
    const int cols = info.Table()->Cols();
    for (int r = 0; r < info.NumbPoint(); ++r) {
        const double* d = info.DataPoint(r);
        out.push_back(Row{d[0], d[1], d[2], std::vector<double>(d + 3, d + cols)});
    }
    return out;
}

std::string EnvelopeCase::WritePicture(Envelope& env, const std::string& name) {
    {
        QnDebugOut out(Text(name), true);
        env.OutPut(&out);
    }
    const std::string svg = plat::DebugOutput(name + ".svg").str();
    std::ofstream f(OutputFolder() + "/" + name + ".svg", std::ios::binary | std::ios::trunc);
    f << svg;
    EXPECT_TRUE(static_cast<bool>(f)) << name;
    return svg;
}

std::string OutputFolder() {
    char buf[PATH_MAX] = {0};
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    std::filesystem::path dir =
        n > 0 ? std::filesystem::path(std::string(buf, static_cast<size_t>(n))).parent_path()
              : std::filesystem::temp_directory_path();
    dir /= "envelope_pictures";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir.string();
}

}  // namespace envtest
