#include "flash/Envelope.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "flash/EnvelopeControl.h"
#include "flash/EnvelopeInfo.h"
#include "flash/FlashUtility.h"
#include "flash/PhaseInfo.h"
#include "flash/TangentPlaneMinimiser.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "framework/RealMemoryPool.h"
#include "models/eos/CubicFamily.h"
#include "nexum/MainThread.h"

using namespace FenwixEnums;

namespace {
constexpr double kEmpty = -32767.0;
constexpr double kTrace = 1e-30;
// ln K beyond which a component is treated as fully partitioned.
constexpr double kLnKActive = 20.0;
// The range an ln K is held to: only so that K and its powers stay finite.
// Within it every component keeps the ln K its fugacity coefficients give,
// however little of it one phase holds (a paraffin in a water-rich liquid
// stands at ln K 90 and more).
constexpr double kLnKClip = 300.0;
constexpr int kMaxSpecialPoints = 100;
// Largest Newton correction of an unknown while a critical point is solved for.
constexpr double kCriticalCorrection = 0.02;
// A trial phase this far below the feed's tangent plane has a lower Gibbs
// energy: the feed is no longer one stable phase.
constexpr double kPlaneTolerance = 1e-10;
// The highest pressure an envelope is traced to (kPa).
constexpr double kHighestPressure = 100000.0;
// The short set of a tangent-plane test (see FeedTangentPlane): within
// kShortLnT in ln T and kShortLnP in ln P of the last test that ran the full
// set, at most kMostShortTests tests after it. It follows only a full test
// that no trial of took more than kQuietEvaluations evaluations (crawling
// towards a shallow stationary point) and none ended apart from the feed and
// the incipient phase within kQuietMargin of the plane. The bounds are
// tight: 0.06 in ln T, or 0.3 in ln P, already lets a phase apart (such as a
// second liquid) go unseen at the point where it forms. kShortLnP takes in
// one step of a trace at its largest step in ln P (0.25), so that a trace
// climbing in P runs the full set every other point rather than at each.
constexpr double kShortLnT = 0.04;
constexpr double kShortLnP = 0.26;
constexpr int kMostShortTests = 4;
constexpr int kQuietEvaluations = 10;
constexpr double kQuietMargin = 1e-3;

double BoundedExp(double v) {
    return std::exp(std::clamp(v, -kLnKClip, kLnKClip));
}
}  // namespace

double Envelope::NumericalShift = 1e-6;

Envelope::Envelope() : m_util(std::make_unique<FlashUtility>()) {}

Envelope::~Envelope() {
    MemoryDelete();
}

void Envelope::SetDimension(int nc, int& nK, int& nEq, int& nVar) {
    nK = nc;
    nEq = nc + 1;
    nVar = nc + 2;
}

void Envelope::MemoryDelete() {
    m_pool.reset();
    m_rowStore.clear();
    m_pivotStore.clear();
    m_x = m_y = m_z = m_K = m_X = m_F = m_dXdS = nullptr;
    m_Xhist = m_dXhist = m_c2 = m_c3 = m_rhs = nullptr;
    m_dN = m_J = nullptr;
    m_pivot = nullptr;
    m_allocSize = 0;
}

void Envelope::MemoryAllocation(int nc) {
    if (nc <= 0) {
        MemoryDelete();
        return;
    }
    int nK = 0, nEq = 0, nVar = 0;
    SetDimension(nc, nK, nEq, nVar);
    // Fixed storage: dN (nc^2), x, y, z, K (4 nc), J (nVar^2), X, F, dXdS,
    // four history vectors and the derivative right-hand side (8 nVar);
    // scratch for Jacob, Cubgen and Revid follows.
    const int fixed = nc * nc + 4 * nc + nVar * nVar + 8 * nVar;
    const int need = fixed + 8 * nVar + 2 * nK + 4 * nc + kMaxSpecialPoints;
    if (m_pool && m_pool->MyTotalSize() >= need && m_nK == nK && m_nVar == nVar && m_nEq == nEq) {
        m_pool->FreeMemory(-1);
        (void)m_pool->TempMemory(fixed);
        return;
    }
    MemoryDelete();
    m_nK = nK;
    m_nEq = nEq;
    m_nVar = nVar;
    m_pool = std::make_unique<RealMemoryPool>(need);
    m_allocSize = need;
    double* p = m_pool->TempMemory(fixed);
    std::fill(p, p + fixed, 0.0);
    m_rowStore.assign(static_cast<size_t>(nc + nVar), nullptr);
    m_dN = m_rowStore.data();
    m_J = m_rowStore.data() + nc;
    // Hands out the next n values of the fixed storage.
    const auto take = [&p](int n) {
        double* slice = p;
        p += n;
        return slice;
    };
    for (int i = 0; i < nc; ++i) m_dN[i] = take(nc);
    m_x = take(nc);
    m_y = take(nc);
    m_z = take(nc);
    m_K = take(nc);
    for (int i = 0; i < nVar; ++i) m_J[i] = take(nVar);
    m_X = take(nVar);
    m_F = take(nVar);
    m_dXdS = take(nVar);
    m_Xhist = take(nVar);
    m_dXhist = take(nVar);
    m_c2 = take(nVar);
    m_c3 = take(nVar);
    m_rhs = take(nVar);
    m_pivotStore.assign(static_cast<size_t>(nVar), 0);
    m_pivot = m_pivotStore.data();
}

bool Envelope::ResetEnvelope(EnvelopeInfo* info, EnvelopeControl* control) {
    if (control) m_control = control;
    if (info) {
        m_info = info;
        MemoryAllocation(info->NC());
        info->ClearData();
    }
    m_P = m_T = m_beta = kEmpty;
    m_nc = -32767;
    m_status = Normal;
    m_specHistory.clear();
    m_backup.valid = false;
    // Nothing of a previous trace carries over: the phases of both slots,
    // the critical-point flags and the tangent-plane test's warm starts.
    m_phaseX = Liquid1;
    m_phaseY = Vapour;
    m_critFound = 0;
    m_critPassed = 0;
    m_critKnown = false;
    m_closeToCritical = false;
    m_centralSlopes = false;
    m_stopAfterCrit = 0;
    m_warmTrials.clear();
    m_warmHolds.clear();
    m_tpFull = FullTest();
    // The package's parameters are read again at the trace's first state.
    m_pairT = m_pairP = 0.0;
    m_pairUnusable = false;
    m_keptRootsCount = 0;
    if (m_pair) m_pair->Bind(nullptr, nullptr, nullptr);
    m_castPackage = nullptr;
    m_wilson.clear();
    return m_info && m_control && m_pool;
}

PropertyPackage* Envelope::Package() const {
    return m_control ? m_control->m_package : nullptr;
}

ComponentInfo* Envelope::Component(int i) const {
    if (!m_info || !m_info->m_info) return nullptr;
    ComponentList* list = m_info->m_info->Get_pCL();
    if (!list || i < 0 || i >= static_cast<int>(list->NC())) return nullptr;
    IndexedComponentInfo* c = (*list)[i];
    return c ? c->GetComponent() : nullptr;
}

void Envelope::WilsonK(double T, double P, double* K) {
    // The constants are read once a trace: every tangent-plane test starts
    // from these K.
    const size_t nc = static_cast<size_t>(std::max(m_nc, 0));
    if (m_wilson.size() != nc) {
        m_wilson.assign(nc, WilsonConstants());
        for (size_t i = 0; i < nc; ++i) {
            ComponentInfo* c = Component(static_cast<int>(i));
            if (!c) continue;
            const double Tc = c->BasicGet(CriticalTemperature), Pc = c->BasicGet(CriticalPressure);
            const double w = c->BasicGet(AcentricFactor);
            if (Tc <= 0.0 || Pc <= 0.0 || w == kEmpty) continue;
            m_wilson[i] = {true, Tc, Pc, 5.3727 * (1.0 + w)};
        }
    }
    for (size_t i = 0; i < nc; ++i) {
        K[i] = 1.0;
        const WilsonConstants& c = m_wilson[i];
        if (!c.usable || T <= 0.0 || P <= 0.0) continue;
        K[i] = c.Pc / P * std::exp(std::max(c.slope * (1.0 - c.Tc / T), -80.0));
    }
}

int Envelope::InitEnvelope() {
    PropertyInfo* state = m_info->m_info;
    const int nTab = m_info->NumbTab();
    for (int i = 0; i < nTab; ++i) m_info->DerivedTab()[i] = TabularValue(m_info->GetTabValue(i));

    m_nc = m_info->NC();
    SetDimension(m_nc, m_nK, m_nEq, m_nVar);
    m_critFound = 0;
    m_P = m_T = m_beta = kEmpty;

    PhaseInfo** ph = m_info->m_phases;
    bool kFromPhases = false;
    unsigned char given = 0;
    if (ph && ph[0] && ph[1] && ph[2] && m_control->m_startFromPhases == 1 &&
        ph[1]->GetState() != PhaseInfo::kInactive && ph[2]->GetState() != PhaseInfo::kInactive &&
        ph[1]->GetPhaseType() != NoPhaseType && ph[2]->GetPhaseType() != NoPhaseType) {
        m_P = ph[0]->GetPressure();
        m_T = ph[0]->GetTemperature();
        const double f1 = ph[1]->GetPhaseFraction(), f2 = ph[2]->GetPhaseFraction();
        const int t1 = ph[1]->GetPhaseType(), t2 = ph[2]->GetPhaseType();
        const bool vl = (t1 == Vapour && IsLiquidPhaseType(t2)) || (IsLiquidPhaseType(t1) && t2 == Vapour);
        if (f1 != kEmpty && f2 != kEmpty && std::fabs(f1 + f2 - 1.0) <= 0.001 && vl &&
            ph[1]->GetComposition() && ph[2]->GetComposition()) {
            PhaseInfo* vap = t1 == Vapour ? ph[1] : ph[2];
            PhaseInfo* liq = t1 == Vapour ? ph[2] : ph[1];
            m_beta = vap->GetPhaseFraction();
            for (int i = 0; i < m_nc; ++i)
                m_K[i] =
                    std::max(vap->GetComposition()[i], 1e-32) / std::max(liq->GetComposition()[i], 1e-32);
            kFromPhases = true;
            if (m_T != kEmpty && m_P != kEmpty) given = 1;
        }
    }

    // The feed: traces dropped, water left out on request, normalised.
    const double* feed =
        ph && ph[0] && ph[0]->GetComposition() ? ph[0]->GetComposition() : state->GetComposition();
    double sum = 0.0;
    for (int i = 0; i < m_nc; ++i) {
        m_z[i] = feed ? feed[i] : 0.0;
        if (!(m_z[i] > 1e-10)) m_z[i] = m_x[i] = m_y[i] = 0.0;
        if (m_control->m_exclude19) {
            ComponentInfo* c = Component(i);
            if (c && c->IdGet() == plat::kWaterId) m_z[i] = 0.0;
        }
        sum += m_z[i];
    }
    int pure = -32767;
    for (int i = 0; i < m_nc; ++i) {
        if (sum > 0.0) m_z[i] /= sum;
        state->GetFirstArray()[i] = m_z[i];
        if (m_z[i] > 0.999999) pure = i;
    }
    state->ResetComposition();

    if (m_beta == kEmpty) m_beta = DefaultFry();
    if (m_P == kEmpty) m_P = EnvelopeControl::myDefaultPkpa;
    if (m_T == kEmpty) m_T = EnvelopeControl::myDefaultTdegk;
    if (pure != -32767) {
        ComponentInfo* c = Component(pure);
        const double Pc = c ? c->BasicGet(CriticalPressure) : kEmpty;
        const double Tc = c ? c->BasicGet(CriticalTemperature) : kEmpty;
        if (Pc > 0.0 && m_P > Pc) m_P = 0.4 * Pc;
        if (Tc > 0.0 && m_T > Tc) m_T = 0.4 * Tc;
    }

    m_phaseX = Liquid1;
    m_phaseY = Vapour;
    state->SetTemperature(m_T);
    state->SetPressure(101.325);
    if (!kFromPhases) {
        // ln K of the package; a package without a K-value answer starts
        // from Wilson's correlation at the envelope's T and P instead.
        PropertyPackage* pp = Package();
        if (pp && pp->VectorCalcProperty(Liquid1, KValue, state, m_K)) {
            for (int i = 0; i < m_nc; ++i) m_K[i] = BoundedExp(m_K[i]);
        } else {
            WilsonK(m_T, m_P, m_K);
        }
    }
    InitEnvelopeData();
    m_startGiven = given;
    return pure;
}

void Envelope::InitEnvelopeData() {
    m_startGiven = 0;
    m_backupPoint = -32767;
    m_stepDirection = 1.0;
    m_critPassed = 0;
    m_label = m_beta < 0.5 ? Liq : Vap;
    for (int i = 0; i < m_nVar; ++i) {
        for (int j = 0; j < m_nVar; ++j) m_J[i][j] = i == j ? 1.0 : 0.0;
        m_F[i] = m_dXdS[i] = m_Xhist[i] = m_dXhist[i] = m_c2[i] = m_c3[i] = 0.0;
    }
}

void Envelope::Vest() {
    UpdateVar(m_X);
    for (int i = 0; i < m_nc; ++i) {
        if (TraceComponent(i)) {
            m_X[i] = 0.0;
            m_K[i] = 1.0;
            m_x[i] = m_y[i] = 0.0;
            continue;
        }
        m_K[i] = BoundedExp(m_X[i]);
        if (m_beta == 1.0) {
            m_x[i] = m_z[i] / m_K[i];
            m_y[i] = m_z[i];
        } else if (m_beta == 0.0) {
            m_x[i] = m_z[i];
            m_y[i] = m_K[i] * m_x[i];
        } else {
            m_x[i] = m_z[i] / ((m_K[i] - 1.0) * m_beta + 1.0);
            m_y[i] = m_K[i] * m_x[i];
        }
    }
}

bool Envelope::ActiveEquation(int i) const {
    return i >= m_nc || std::fabs(m_X[i]) <= kLnKActive;
}

double Envelope::TemperatureShift(Phases phase, double) {
    return phase == Vapour ? -NumericalShift : NumericalShift;
}

double Envelope::PressureShift(double) {
    return std::max(1e-4, NumericalShift);
}

double Envelope::MoleNumberShift(double n) {
    return std::max(n * NumericalShift, 1e-8);
}

unsigned char Envelope::TdegKWithinBounds() {
    return m_T >= EnvelopeControl::myTdegkMin && m_T <= EnvelopeControl::myTdegkMax && m_P >= 0.01 &&
           m_P <= 1e6;
}

bool Envelope::Cubgen(unsigned int n, Phases phase, double T, double P, double* comp, double* lnphi,
                      double* dT, double* dP, double** dN) {
    PropertyPackage* pp = Package();
    PropertyInfo* state = m_info ? m_info->m_info : nullptr;
    if (!pp || !state) return false;
    const int nc = static_cast<int>(n);
    double* w = m_pool->TempMemory(2 * nc);
    if (!w) return false;
    double* shifted = w + nc;
    const double T0 = state->GetTemperature(), P0 = state->GetPressure();

    double sum = 0.0;
    for (int i = 0; i < nc; ++i) sum += comp[i] > kTrace ? comp[i] : 0.0;
    for (int i = 0; i < nc; ++i) w[i] = comp[i] > kTrace && sum > 0.0 ? comp[i] / sum : 0.0;
    state->SetComposition(w);
    state->SetTemperature(T);
    state->SetPressure(P);
    // A cubic of the quadratic mixing rule gives ln phi with its derivatives
    // by the mole numbers and by P in one evaluation; by T they are taken by
    // differences as for any other package.
    CubicLnPhi* analytic = dN ? AnalyticLnPhi(phase) : nullptr;
    double* dPanalytic = analytic ? m_pool->TempMemory(nc) : nullptr;
    bool ok = false;
    if (dPanalytic && analytic->Derivatives(state, lnphi, dPanalytic, dN)) {
        ok = true;
        if (dP) std::copy(dPanalytic, dPanalytic + nc, dP);
        dP = nullptr;
        dN = nullptr;
    } else {
        ok = pp->VectorCalcProperty(phase, LnFugCoeff, state, lnphi);
    }
    if (dPanalytic) m_pool->FreeMemory(nc);

    // Close to a critical point the equations hardly depend on T and P
    // along one direction, and the truncation error of a one-sided
    // difference outweighs what is left of that dependence: there both
    // sides are taken.
    double* other = m_closeToCritical || m_centralSlopes ? m_pool->TempMemory(nc) : nullptr;
    // The package's ln phi at the state; where it is the analytic one (the
    // package's own quantity for this phase), called directly.
    const auto lnPhiAt = [&](double* into) {
        if (!analytic) return pp->VectorCalcProperty(phase, LnFugCoeff, state, into);
        const int count = state->GetNC();
        const double* v = count >= 0 ? analytic->VectorCalc(state) : nullptr;
        if (!v) return false;
        std::copy(v, v + count, into);
        return true;
    };
    // d ln phi / d v of the state variable v (set by set) at v0, shifted by h.
    auto slope = [&](auto set, double v0, double h, double* out) {
        set(v0 + h);
        ok = lnPhiAt(shifted);
        if (ok && other) {
            set(v0 - h);
            ok = lnPhiAt(other);
            for (int i = 0; ok && i < nc; ++i) out[i] = (shifted[i] - other[i]) / (2.0 * h);
        } else {
            for (int i = 0; ok && i < nc; ++i) out[i] = (shifted[i] - lnphi[i]) / h;
        }
        set(v0);
    };
    if (ok && dT) slope([&](double v) { state->SetTemperature(v); }, T, TemperatureShift(phase, T) * T, dT);
    if (ok && dP) {
        double h = PressureShift(P);
        if (P > h) h = -h;
        slope([&](double v) { state->SetPressure(v); }, P, h, dP);
    }
    if (other) m_pool->FreeMemory(nc);
    if (ok && dN) {
        for (int j = 0; ok && j < nc; ++j) {
            const double xj = w[j];
            if (!(xj > kTrace)) {
                for (int i = 0; i < nc; ++i) dN[i][j] = i == j ? 1.0 : 0.0;
                continue;
            }
            double h = MoleNumberShift(xj);
            if (xj > 0.5) h = -h;
            // Amount of j moved by h on one mole in all, then renormalised.
            // Close to a critical point both sides, as for T and P.
            const bool central = m_closeToCritical && xj > 2.0 * std::fabs(h);
            const int width = central ? 2 * nc : nc;
            double* moved = m_pool->TempMemory(width);
            if (!moved) {
                ok = false;
                break;
            }
            double* back = central ? moved + nc : nullptr;
            for (int i = 0; i < nc; ++i) moved[i] = (w[i] + (i == j ? h : 0.0)) / (1.0 + h);
            state->SetComposition(moved);
            ok = pp->VectorCalcProperty(phase, LnFugCoeff, state, shifted);
            if (ok && central) {
                for (int i = 0; i < nc; ++i) moved[i] = (w[i] - (i == j ? h : 0.0)) / (1.0 - h);
                state->SetComposition(moved);
                ok = pp->VectorCalcProperty(phase, LnFugCoeff, state, back);
                for (int i = 0; ok && i < nc; ++i) dN[i][j] = (shifted[i] - back[i]) / (2.0 * h);
            } else {
                for (int i = 0; ok && i < nc; ++i) dN[i][j] = (shifted[i] - lnphi[i]) / h;
            }
            m_pool->FreeMemory(width);
            state->SetComposition(w);
        }
    }
    state->ResetComposition();
    state->SetTemperature(T0);
    state->SetPressure(P0);
    m_pool->FreeMemory(2 * nc);
    return ok;
}

CubicLnPhi* Envelope::AnalyticLnPhi(Phases phase) const {
    PropertyPackage* pp = Package();
    if (!pp || pp->GetCOMPropertyManager() || !pp->IsUsable() || !OnMainThread()) return nullptr;
    Property* p = pp->GetMajorProp(phase, LnFugCoeff);
    if (!p) return nullptr;
    if (pp != m_castPackage) {
        m_castPackage = pp;
        m_castFrom[0] = m_castFrom[1] = nullptr;
    }
    for (int k = 0; k < 2; ++k)
        if (m_castFrom[k] == p) return m_castTo[k];
    CubicLnPhi* analytic = dynamic_cast<CubicLnPhi*>(p);
    m_castFrom[m_castNext] = p;
    m_castTo[m_castNext] = analytic;
    m_castNext ^= 1;
    return analytic;
}

bool Envelope::BothRoots(double T, double P, const double* comp, double* vapour, double* liquid) {
    if (m_pairUnusable) return false;
    const int nc = m_nc;
    double sum = 0.0;
    for (int i = 0; i < nc; ++i) sum += comp[i] > kTrace ? comp[i] : 0.0;
    if (!(sum > 0.0)) return false;
    m_pairX.resize(static_cast<size_t>(nc));
    double* w = m_pairX.data();
    for (int i = 0; i < nc; ++i) w[i] = comp[i] > kTrace ? comp[i] / sum : 0.0;
    if (!m_pair || !m_pair->Bound() || T != m_pairT || P != m_pairP) {
        PropertyPackage* pp = Package();
        PropertyInfo* state = m_info ? m_info->m_info : nullptr;
        if (!pp || !state || !AnalyticLnPhi(Vapour) || state->GetNC() != nc) {
            m_pairUnusable = true;
            return false;
        }
        if (!m_pair) m_pair = std::make_unique<CubicLnPhiPair>();
        const double T0 = state->GetTemperature(), P0 = state->GetPressure();
        state->SetComposition(w);
        state->SetTemperature(T);
        state->SetPressure(P);
        const bool bound =
            m_pair->Bind(pp->GetMajorProp(Vapour, LnFugCoeff), pp->GetMajorProp(Liquid1, LnFugCoeff), state);
        state->ResetComposition();
        state->SetTemperature(T0);
        state->SetPressure(P0);
        if (!bound) {
            m_pairUnusable = true;
            return false;
        }
        m_pairT = T;
        m_pairP = P;
        m_keptRootsCount = 0;
    }
    // A composition kept at this state (the feed and the incipient phase,
    // asked for by the boundary check and again by the tangent-plane test)
    // is given the values it had.
    for (size_t k = 0; k < m_keptRootsCount; ++k) {
        const KeptRoots& e = m_keptRoots[k];
        if (!std::equal(w, w + nc, e.w.begin())) continue;
        std::copy(e.vapour.begin(), e.vapour.end(), vapour);
        std::copy(e.liquid.begin(), e.liquid.end(), liquid);
        return true;
    }
    if (!m_pair->Evaluate(w, vapour, liquid)) return false;
    if (m_keepRoots && m_keptRootsCount < m_keptRoots.size()) {
        KeptRoots& e = m_keptRoots[m_keptRootsCount++];
        e.w.assign(w, w + nc);
        e.vapour.assign(vapour, vapour + nc);
        e.liquid.assign(liquid, liquid + nc);
    }
    return true;
}

bool Envelope::StableLnPhi(double T, double P, const double* comp, double* lnphi, int* phase) {
    const int nc = m_nc;
    std::vector<double>& other = m_otherRoot;
    other.resize(static_cast<size_t>(nc));
    bool okV = true, okL = true;
    const bool paired = BothRoots(T, P, comp, lnphi, other.data());
    if (!paired) {
        okV = Cubgen(static_cast<unsigned>(nc), Vapour, T, P, const_cast<double*>(comp), lnphi, nullptr, nullptr,
                     nullptr);
        okL = Cubgen(static_cast<unsigned>(nc), Liquid1, T, P, const_cast<double*>(comp), other.data(), nullptr,
                     nullptr, nullptr);
    }
    m_otherRootValid = okV && okL;
    if (!okV && !okL) return false;
    double gV = 0.0, gL = 0.0;
    if (paired) {
        // BothRoots has the normalised fractions already, each as comp[i] / sum.
        const double* x = m_pairX.data();
        for (int i = 0; i < nc; ++i) {
            if (!(comp[i] > kTrace)) continue;
            gV += x[i] * lnphi[i];
            gL += x[i] * other[i];
        }
    } else {
        double sum = 0.0;
        for (int i = 0; i < nc; ++i) sum += comp[i] > kTrace ? comp[i] : 0.0;
        for (int i = 0; i < nc; ++i) {
            if (!(comp[i] > kTrace) || !(sum > 0.0)) continue;
            gV += comp[i] / sum * lnphi[i];
            gL += comp[i] / sum * other[i];
        }
    }
    // The residual Gibbs energies of the two roots of one composition: the
    // lower is the phase that composition forms.
    const bool liquid = okL && (!okV || gL < gV);
    // The root not given stays in m_otherRoot.
    if (liquid) std::swap_ranges(other.begin(), other.end(), lnphi);
    if (phase) *phase = liquid ? Liquid1 : Vapour;
    return true;
}

namespace {

// The plane rotation of two rows p and q (p <- c p - s q, q <- s p + c q),
// each element by the same operations however many lanes the loop runs in.
__attribute__((target_clones("avx2", "default"))) void RotateRows(size_t m, double* __restrict p, double* __restrict q,
                                                                  double c, double s) {
    for (size_t k = 0; k < m; ++k) {
        const double pk = p[k], qk = q[k];
        p[k] = c * pk - s * qk;
        q[k] = s * pk + c * qk;
    }
}

}  // namespace

bool Envelope::CriticalPointOfFeed(double& T, double& P) {
    std::vector<int> act;
    for (int i = 0; i < m_nc; ++i)
        if (m_z[i] > kTrace) act.push_back(i);
    const size_t m = act.size(), nc = static_cast<size_t>(m_nc);
    if (m < 2) return false;
    std::vector<double> n(nc), lnphi(nc), lo(m), hi(m), mid(m), v(m), u(m);
    // B by rows (B[a * m + b]), its eigenvectors by rows of ET (ET[b * m + a]
    // is component a of eigenvector b).
    std::vector<double> B(m * m), ET(m * m);
    // ln f_i / P of the mole numbers n (ln n_i + ln phi_i on the root of
    // lower Gibbs energy), of the components present; its derivatives by n
    // have no zero eigenvalue along n itself, unlike those of ln x_i.
    const auto lnF = [&](double t, double p, std::vector<double>& out) {
        if (!StableLnPhi(t, p, n.data(), lnphi.data(), nullptr)) return false;
        for (size_t a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[a]);
            if (!(n[i] > 0.0)) return false;
            out[a] = std::log(n[i]) + lnphi[i];
        }
        return true;
    };
    // The smallest eigenvalue of B_ij = sqrt(z_i z_j) d ln f_i / d n_j and
    // the cubic form of the Gibbs energy along its eigenvector (signed as
    // the previous one), by central differences.
    std::vector<double> vPrev;
    const auto conditions = [&](double t, double p, double& lambda, double& cubic) {
        const double eps = 1e-5;
        for (size_t b = 0; b < m; ++b) {
            const size_t j = static_cast<size_t>(act[b]);
            std::copy(m_z, m_z + m_nc, n.begin());
            n[j] = m_z[j] * (1.0 + eps);
            if (!lnF(t, p, hi)) return false;
            n[j] = m_z[j] * (1.0 - eps);
            if (!lnF(t, p, lo)) return false;
            for (size_t a = 0; a < m; ++a)
                B[a * m + b] = std::sqrt(m_z[act[a]] * m_z[j]) * (hi[a] - lo[a]) / (2.0 * eps * m_z[j]);
        }
        for (size_t a = 0; a < m; ++a)
            for (size_t b = 0; b < a; ++b) B[a * m + b] = B[b * m + a] = 0.5 * (B[a * m + b] + B[b * m + a]);
        // Cyclic Jacobi rotations; ET collects the eigenvectors.
        for (size_t a = 0; a < m; ++a)
            for (size_t b = 0; b < m; ++b) ET[a * m + b] = a == b ? 1.0 : 0.0;
        double* const __restrict Bd = B.data();
        double* const __restrict Ed = ET.data();
        for (int rotation = 0; rotation < 60; ++rotation) {
            double off = 0.0;
            for (size_t a = 0; a < m; ++a)
                for (size_t b = a + 1; b < m; ++b) off += Bd[a * m + b] * Bd[a * m + b];
            if (off < 1e-30) break;
            for (size_t a = 0; a < m; ++a)
                for (size_t b = a + 1; b < m; ++b) {
                    const double bab = Bd[a * m + b];
                    if (bab == 0.0) continue;
                    const double theta = (Bd[b * m + b] - Bd[a * m + a]) / (2.0 * bab);
                    const double tn = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::hypot(theta, 1.0));
                    const double c = 1.0 / std::hypot(tn, 1.0), sn = tn * c;
                    for (size_t k = 0; k < m; ++k) {
                        double* __restrict Bk = Bd + k * m;
                        const double bka = Bk[a], bkb = Bk[b];
                        Bk[a] = c * bka - sn * bkb;
                        Bk[b] = sn * bka + c * bkb;
                    }
                    RotateRows(m, Bd + a * m, Bd + b * m, c, sn);
                    RotateRows(m, Ed + a * m, Ed + b * m, c, sn);
                }
        }
        size_t low = 0;
        for (size_t a = 1; a < m; ++a)
            if (B[a * m + a] < B[low * m + low]) low = a;
        lambda = B[low * m + low];
        double dot = 0.0;
        for (size_t a = 0; a < m; ++a) {
            v[a] = ET[low * m + a];
            dot += vPrev.empty() ? (a == 0 ? v[a] : 0.0) : v[a] * vPrev[a];
        }
        if (dot < 0.0)
            for (double& e : v) e = -e;
        double s = 1e-3;
        for (size_t a = 0; a < m; ++a) {
            u[a] = std::sqrt(m_z[act[a]]) * v[a];
            if (u[a] != 0.0) s = std::min(s, 0.1 * m_z[act[a]] / std::fabs(u[a]));
        }
        std::copy(m_z, m_z + m_nc, n.begin());
        if (!lnF(t, p, mid)) return false;
        for (size_t a = 0; a < m; ++a) n[static_cast<size_t>(act[a])] = m_z[act[a]] + s * u[a];
        if (!lnF(t, p, hi)) return false;
        for (size_t a = 0; a < m; ++a) n[static_cast<size_t>(act[a])] = m_z[act[a]] - s * u[a];
        if (!lnF(t, p, lo)) return false;
        cubic = 0.0;
        for (size_t a = 0; a < m; ++a) cubic += u[a] * (hi[a] - 2.0 * mid[a] + lo[a]) / (s * s);
        return std::isfinite(lambda) && std::isfinite(cubic);
    };
    double lnT = std::log(T), lnP = std::log(P);
    const double lnT0 = lnT, lnP0 = lnP;
    for (int it = 0; it < 30; ++it) {
        double l = 0, c = 0, l1 = 0, c1 = 0, l2 = 0, c2 = 0, l3 = 0, c3 = 0, l4 = 0, c4 = 0;
        const double h = 1e-5;
        vPrev.clear();
        if (!conditions(std::exp(lnT), std::exp(lnP), l, c)) return false;
        vPrev = v;
        if (!conditions(std::exp(lnT + h), std::exp(lnP), l1, c1) ||
            !conditions(std::exp(lnT - h), std::exp(lnP), l2, c2) ||
            !conditions(std::exp(lnT), std::exp(lnP + h), l3, c3) ||
            !conditions(std::exp(lnT), std::exp(lnP - h), l4, c4))
            return false;
        const double a11 = (l1 - l2) / (2 * h), a12 = (l3 - l4) / (2 * h);
        const double a21 = (c1 - c2) / (2 * h), a22 = (c3 - c4) / (2 * h);
        const double det = a11 * a22 - a12 * a21;
        if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return false;
        double dT = (l * a22 - a12 * c) / det, dP = (a11 * c - a21 * l) / det;
        // Steps of at most 0.3 % in T and 2 % in P.
        const double shrink = std::min({1.0, 0.003 / std::max(std::fabs(dT), 1e-300), 0.02 / std::max(std::fabs(dP), 1e-300)});
        lnT -= shrink * dT;
        lnP -= shrink * dP;
        if (std::fabs(lnT - lnT0) > 0.01 || std::fabs(lnP - lnP0) > 0.05) return false;
        if (std::fabs(dT) < 1e-9 && std::fabs(dP) < 1e-8) {
            T = std::exp(lnT);
            P = std::exp(lnP);
            return true;
        }
    }
    return false;
}

std::vector<double> Envelope::SpareCopy(const double* from, const double* to) {
    std::vector<double> v;
    if (!m_tpSpare.empty()) {
        v = std::move(m_tpSpare.back());
        m_tpSpare.pop_back();
    }
    v.assign(from, to);
    return v;
}

bool Envelope::LightPairTrials(double T, double P, const bool* present, std::vector<std::vector<double>>& trials) {
    const int nc = m_nc;
    int light = -1;
    double tcLight = std::numeric_limits<double>::infinity(), pcLight = 0.0;
    for (int i = 0; i < nc; ++i) {
        if (!present[i]) continue;
        ComponentInfo* c = Component(i);
        const double Tc = c ? c->BasicGet(CriticalTemperature) : 0.0;
        if (Tc > 0.0 && Tc < tcLight) {
            tcLight = Tc;
            pcLight = c->BasicGet(CriticalPressure);
            light = i;
        }
    }
    if (light < 0 || m_z[light] < 0.1) return false;
    if (!(T < 1.1 * tcLight) && !(pcLight > 0.0 && P > 0.9 * pcLight)) return false;
    const size_t before = trials.size();
    for (int j = 0; j < nc; ++j) {
        if (!present[j] || j == light) continue;
        for (const double share : {0.5, 0.8, 0.95}) {
            std::vector<double> h = SpareCopy(m_z, m_z + nc);  // nc values, each set below
            double apart = 0.0;
            for (int i = 0; i < nc; ++i) {
                h[i] = present[i] ? (i == light ? share : i == j ? 1.0 - share : 1e-6) : 0.0;
                apart = std::max(apart, std::fabs(h[i] - m_z[i]));
            }
            // A start on the feed (a binary of equal parts) ends there.
            if (apart > 1e-3)
                trials.push_back(std::move(h));
            else
                m_tpSpare.push_back(std::move(h));
        }
    }
    return trials.size() > before;
}

double Envelope::FeedTangentPlane(double T, double P, const double* incipient, int incipientPhase, double* w,
                                  int* phase, bool* unsettled) {
    const int nc = m_nc;
    if (unsettled) *unsettled = false;
    const size_t n = static_cast<size_t>(nc);
    std::vector<double>& lnphi = m_tpLnPhi;
    std::vector<double>& d = m_tpD;
    lnphi.resize(n);
    d.resize(n);
    int feedRoot = Vapour;
    if (!StableLnPhi(T, P, m_z, lnphi.data(), &feedRoot)) return -std::numeric_limits<double>::infinity();
    if (m_tpPresentSize != n) {
        m_tpPresent.reset(new bool[n]);
        m_tpPresentSize = n;
    }
    bool* const present = m_tpPresent.get();
    for (int i = 0; i < nc; ++i) {
        present[i] = m_z[i] > kTrace;
        d[i] = present[i] ? std::log(m_z[i]) + lnphi[i] : 0.0;
    }
    // The full set of trials, or the short one close to the last full set
    // (see the header and kShortLnT).
    const double lnT = std::log(T), lnP = std::log(P);
    const int incipientRoot = incipient ? incipientPhase : -1;
    const bool full =
        !(m_tpFull.valid && m_tpFull.quiet && m_tpFull.cleanRun >= 2 && m_tpFull.feedRoot == feedRoot &&
          m_tpFull.incipientPhase == incipientRoot && m_tpFull.since < kMostShortTests &&
          std::fabs(lnT - m_tpFull.lnT) < kShortLnT && std::fabs(lnP - m_tpFull.lnP) < kShortLnP);
    if (full) {
        m_tpFull.valid = true;
        m_tpFull.lnT = lnT;
        m_tpFull.lnP = lnP;
        m_tpFull.feedRoot = feedRoot;
        m_tpFull.incipientPhase = incipientRoot;
        m_tpFull.since = 0;
        m_tpFull.quiet = true;
    } else {
        ++m_tpFull.since;
    }

    // The trials' vectors come from the spare ones of the last test.
    std::vector<std::vector<double>>& trials = m_tpTrials;
    for (std::vector<double>& v : trials) m_tpSpare.push_back(std::move(v));
    trials.clear();
    const auto addTrial = [&](const double* from) { trials.push_back(SpareCopy(from, from + nc)); };
    std::vector<double>& K = m_tpK;
    K.resize(n);
    WilsonK(T, P, K.data());
    std::vector<double>& wv = m_tpWv;
    std::vector<double>& wl = m_tpWl;
    wv.resize(n);
    wl.resize(n);
    for (int i = 0; i < nc; ++i) {
        wv[i] = present[i] ? m_z[i] * K[i] : 0.0;
        wl[i] = present[i] ? m_z[i] / K[i] : 0.0;
    }
    addTrial(wv.data());
    addTrial(wl.data());
    for (int j = 0; full && j < nc; ++j) {
        if (!present[j]) continue;
        std::vector<double>& t = m_tpOther;
        t.resize(n);
        for (int i = 0; i < nc; ++i) t[i] = present[i] ? (i == j ? 1.0 : 1e-8) : 0.0;
        addTrial(t.data());
    }
    // How far apart two compositions are: the largest difference of a
    // mole fraction.
    const auto apart = [&](const double* a, const double* b) {
        double far = 0.0;
        for (int i = 0; i < nc; ++i)
            if (present[i]) far = std::max(far, std::fabs(a[i] - b[i]));
        return far;
    };
    // Whether they are further apart than limit (the first fraction beyond
    // it decides; asked after every step of a trial).
    const auto beyond = [&](const double* a, const double* b, double limit) {
        for (int i = 0; i < nc; ++i)
            if (present[i] && std::fabs(a[i] - b[i]) > limit) return true;
        return false;
    };
    // The same trials held on the liquid root, and the incipient phase's
    // composition on its other root: a liquid close in composition to a
    // vapour (CO2 rich beside nearly pure CO2 vapour at a bubble point)
    // forms from trials that the root of lower Gibbs energy keeps on the
    // vapour. A distance on a root held is never below the distance of that
    // composition on its stable root, so a trial below the plane there is
    // below it on the stable root too. A trial whose free run stayed on the
    // liquid root all the way is that trial held already: it is not run
    // again.
    std::vector<int>& held = m_tpHeld;
    held.assign(trials.size(), -1);
    const size_t free = trials.size();
    for (size_t t = 0; t < free; ++t) {
        addTrial(trials[t].data());
        held.push_back(Liquid1);
    }
    if (incipient) {
        addTrial(incipient);
        held.push_back(incipientPhase == Vapour ? Liquid1 : Vapour);
    }
    // Last, the trials that ended apart at the previous point of the
    // trace, on their roots: a phase found there is looked for here too
    // (in the short set also on the root such a trial was held on).
    const size_t standard = trials.size();
    for (size_t k = 0; k < m_warmTrials.size(); ++k)
        if (m_warmTrials[k].size() == n) {
            addTrial(m_warmTrials[k].data());
            held.push_back(-1);
            const int h = k < m_warmHolds.size() ? m_warmHolds[k] : -1;
            if (!full && h >= 0) {
                addTrial(m_warmTrials[k].data());
                held.push_back(h);
            }
        }
    // The trials that end apart, the warm starts of the next test.
    std::vector<std::vector<double>>& settledApart = m_tpSettled;
    std::vector<int>& settledHolds = m_tpSettledHolds;
    for (std::vector<double>& v : settledApart) m_tpSpare.push_back(std::move(v));
    settledApart.clear();
    settledHolds.clear();
    std::vector<char>& liquidAllTheWay = m_tpLiquidAllTheWay;
    liquidAllTheWay.assign(free, 0);

    TangentPlaneMinimiser::Settings settings;
    settings.planeTolerance = kPlaneTolerance;
    TangentPlaneMinimiser& minimiser = m_tpMinimiser;
    minimiser.Reset(nc, d.data(), present, settings);
    // The feed and the incipient phase on their roots: a trial converging
    // onto either ends there.
    minimiser.AddStationaryPoint(m_z, feedRoot);
    if (incipient) {
        minimiser.AddStationaryPoint(incipient, incipientPhase);
        // Where the incipient composition has one real root, a trial
        // reaching it under the other root's name is the same phase.
        std::vector<double>& v = m_tpV;
        std::vector<double>& l = m_tpL;
        v.resize(n);
        l.resize(n);
        if (BothRoots(T, P, incipient, v.data(), l.data())) {
            double differ = 0.0;
            for (size_t i = 0; i < n; ++i)
                if (present[i]) differ = std::max(differ, std::fabs(v[i] - l[i]));
            if (differ < 1e-8)
                minimiser.AddStationaryPoint(incipient, incipientPhase == Vapour ? Liquid1 : Vapour);
        }
    }
    std::vector<double>& other = m_tpOther;
    other.resize(n);
    int hold = -1;
    // A free trial's first evaluation is of its start on both roots; the
    // same trial held on the liquid root starts at the same composition and
    // takes those roots as they are rather than working them out again.
    // Per free trial: the start, its vapour and its liquid ln phi.
    std::vector<double>& startRoots = m_tpStartRoots;
    startRoots.resize(3 * free * n);
    std::vector<char>& haveStartRoots = m_tpHaveStartRoots;
    haveStartRoots.assign(free, 0);
    size_t current = 0;
    int evaluation = 0;
    const auto lnPhiOf = [&](const double* x, double* out, int* root) {
        const bool first = evaluation++ == 0;
        if (hold < 0) {
            const bool ok = StableLnPhi(T, P, x, out, root);
            if (ok && first && current < free && m_otherRootValid) {
                double* keep = startRoots.data() + 3 * current * n;
                std::copy(x, x + nc, keep);
                const bool liquid = *root == Liquid1;
                std::copy(out, out + nc, keep + (liquid ? 2 : 1) * n);
                std::copy(m_otherRoot.begin(), m_otherRoot.end(), keep + (liquid ? 1 : 2) * n);
                haveStartRoots[current] = 1;
            }
            return ok;
        }
        const int away = hold == Vapour ? Liquid1 : Vapour;
        double* comp = const_cast<double*>(x);
        const size_t of = current - free;
        const double* kept =
            first && current >= free && of < free && haveStartRoots[of] ? startRoots.data() + 3 * of * n : nullptr;
        bool both = false;
        if (kept && std::equal(x, x + nc, kept)) {
            std::copy(kept + (hold == Vapour ? 1 : 2) * n, kept + (hold == Vapour ? 2 : 3) * n, out);
            std::copy(kept + (hold == Vapour ? 2 : 1) * n, kept + (hold == Vapour ? 3 : 2) * n, other.begin());
            both = true;
        } else {
            both = hold == Vapour ? BothRoots(T, P, comp, out, other.data())
                                  : BothRoots(T, P, comp, other.data(), out);
        }
        if (!both && (!Cubgen(static_cast<unsigned>(nc), static_cast<Phases>(hold), T, P, comp, out, nullptr,
                              nullptr, nullptr) ||
                      !Cubgen(static_cast<unsigned>(nc), static_cast<Phases>(away), T, P, comp, other.data(),
                              nullptr, nullptr, nullptr)))
            return false;
        // One real root: the trial is the one on the stable root.
        double differ = 0.0;
        for (int i = 0; i < nc; ++i)
            if (present[i]) differ = std::max(differ, std::fabs(out[i] - other[i]));
        *root = hold;
        return differ >= 1e-8;
    };
    // The minimiser's functions hold references to the lambdas: a function
    // object keeps a reference in place, where a lambda of this many
    // captures would be allocated anew at each test.
    const TangentPlaneMinimiser::LnPhi lnPhi = std::ref(lnPhiOf);
    // Another phase: away from the feed, and from the incipient phase on
    // its root. The incipient composition on the other root is another
    // phase unless it lies on the plane as the incipient phase does (within
    // the plane tolerance): there the roots are one (a single real root
    // near a critical point) and the trial is the incipient phase itself.
    const auto distinctOf = [&](const double* x, int root, double tm) {
        const bool nearIncipient = incipient && !beyond(x, incipient, 1e-3);
        const bool offIncipient =
            !nearIncipient || (root != incipientPhase && !(std::fabs(tm) <= kPlaneTolerance));
        return offIncipient && beyond(x, m_z, 1e-4);
    };
    const TangentPlaneMinimiser::Distinct distinct = std::ref(distinctOf);
    double lowest = std::numeric_limits<double>::infinity();
    bool cutAbove = false;
    const size_t warmEnd = trials.size();
    for (size_t t = 0;; ++t) {
        // No phase below the plane from the trials above: a second liquid
        // rich in the most volatile component present (least Tc) and one
        // other component lies between the nearly pure trials and the
        // Wilson ones and is reached by none of them (ethane with a little
        // methanol past its three-phase point, nitrogen with n-octane near
        // its mixture critical pressure, a liquid beside a liquid of nearly
        // the feed's composition near their critical point, a liquid of 0.9
        // and more CO2 beside CO2/n-eicosane a hair below the vapour pressure
        // of CO2 at 298 K). Trials of the lightest with each other
        // component, in equal parts, four parts to one and 19 to one, on
        // their stable roots, where such a liquid can form: the
        // lightest a tenth of the feed or more, and condensed (below 1.1
        // times its critical temperature or above 0.9 times its critical
        // pressure).
        if (t == trials.size()) {
            if (t > warmEnd || !LightPairTrials(T, P, present, trials)) break;
            held.resize(trials.size(), -1);
        }
        hold = held[t];
        current = t;
        evaluation = 0;
        if (t >= free && t < 2 * free) {
            const size_t of = t - free;
            if (liquidAllTheWay[of]) continue;
            // A start with one real root: the trial held ends at its first
            // evaluation without a point (see lnPhi), so it is not run.
            if (haveStartRoots[of]) {
                const double* kept = startRoots.data() + 3 * of * n;
                double differ = 0.0;
                for (int i = 0; i < nc; ++i)
                    if (present[i]) differ = std::max(differ, std::fabs(kept[n + i] - kept[2 * n + i]));
                if (differ < 1e-8) continue;
            }
        }
        TangentPlaneMinimiser::Result& r = m_tpResult;
        minimiser.Minimise(trials[t].data(), lnPhi, distinct, r);
        if (full && (r.evaluations > kQuietEvaluations || r.cut)) m_tpFull.quiet = false;
        if (t < free) liquidAllTheWay[t] = r.evaluations > 0 && r.sameRoot && r.root == Liquid1;
        if (!r.settled && !std::isfinite(r.tm)) continue;
        // Converging onto the feed or the incipient phase: no other phase.
        if (r.onPoint >= 0) continue;
        // A trial that ends on the feed or on the incipient phase is no
        // other phase (one still crawling is taken where it got to).
        if (!distinct(r.x.data(), r.root, r.tm)) continue;
        // A trial cut off by its step limit above the plane is no minimum:
        // where it would have ended is not known.
        // (A trial of the full set that ends apart close to the plane keeps
        // the next tests on the full set; the short set carries the ends of
        // its warm starts on as well, once each.)
        if (r.cut && !(r.tm < -kPlaneTolerance)) {
            cutAbove = true;
            if (unsettled) *unsettled = true;
        }
        if (full && r.tm < kQuietMargin) m_tpFull.quiet = false;
        if (r.settled && (t < standard || t >= warmEnd || !full)) {
            bool again = false;
            for (size_t k = 0; !full && k < settledApart.size() && !again; ++k)
                again = settledHolds[k] == hold && apart(settledApart[k].data(), r.x.data()) < 1e-6;
            if (!again) {
                settledApart.push_back(SpareCopy(r.x.data(), r.x.data() + r.x.size()));
                settledHolds.push_back(hold);
            }
        }
        if (r.tm < lowest) {
            lowest = r.tm;
            if (w) std::copy(r.x.begin(), r.x.end(), w);
            if (phase) *phase = r.root;
        }
        if (lowest < -kPlaneTolerance) break;
    }
    if (!full && (lowest < -kPlaneTolerance || cutAbove)) {
        m_tpFull.valid = false;
        return FeedTangentPlane(T, P, incipient, incipientPhase, w, phase, unsettled);
    }
    m_warmTrials.swap(settledApart);
    m_warmHolds.swap(settledHolds);
    m_tpFull.cleanRun = !(lowest < -kPlaneTolerance) && !cutAbove ? m_tpFull.cleanRun + 1 : 0;
    return lowest;
}

int Envelope::CheckJMatrix() {
    const int nc = m_nc;
    int result = 0;
    int flatRows = 0;
    double sumT = 0.0, sumP = 0.0;
    for (int i = 0; i < nc; ++i) {
        if (TraceComponent(i)) {
            // The component drops out: an identity row and an empty column.
            for (int j = 0; j < m_nVar; ++j) m_J[i][j] = i == j ? 1.0 : 0.0;
            for (int r = 0; r < m_nEq; ++r)
                if (r != i) m_J[r][i] = 0.0;
            m_F[i] = 0.0;
            continue;
        }
        const double t = std::fabs(m_J[i][nc]), p = std::fabs(m_J[i][nc + 1]);
        sumT += t;
        sumP += p;
        if (t + p < 1e-6) ++flatRows;
        if (m_x[i] < -1e-4 || m_y[i] < -1e-4) {
            m_status = NegativeFraction;
            result = -7;
        }
    }
    if (flatRows > 1) {
        m_status = Singular;
        result = -3;
    }
    if (m_J[nc][nc] + sumT == 0.0 || m_J[nc][nc + 1] + sumP == 0.0) {
        m_status = ZeroColumn;
        result = -4;
    }
    return result;
}

unsigned char Envelope::Solve(int spec, double* corrSquares) {
    const int nc = m_nc, nEq = nc + 1, last = nc + 1;
    // Column spec holds the unknown nc+1 from here on; the negated column of
    // the fixed variable is the right-hand side of dX/dS.
    for (int r = 0; r < nEq; ++r) {
        const bool trace = r < nc && TraceComponent(r);
        m_rhs[r] = trace ? 0.0 : -m_J[r][spec];
        if (spec != last) m_J[r][spec] = m_J[r][last];
    }
    if (m_util->LUFactor(nEq, m_J, m_pivot) != 0) {
        // A singular Jacobian gives no usable correction.
        m_status = Singular;
        *corrSquares = 0.0;
        return 0;
    }
    (void)m_util->LUSolve(nEq, m_J, m_F, m_pivot);
    if (spec != last) {
        m_F[last] = m_F[spec];
        m_F[spec] = 0.0;
    }
    const double b = maxdelAlp();
    // Close to a critical point a full correction can leave the small region
    // the solution lies in: the correction is shortened, its direction kept.
    double scale = 1.0;
    if (m_closeToCritical) {
        double largest = 0.0;
        for (int i = 0; i < m_nVar; ++i)
            if (!TraceComponent(i) && std::isfinite(m_F[i])) largest = std::max(largest, std::fabs(m_F[i]));
        if (largest > kCriticalCorrection) scale = kCriticalCorrection / largest;
    }
    double e = 0.0;
    for (int i = 0; i < m_nVar; ++i) {
        if (TraceComponent(i)) {
            m_F[i] = 0.0;
            continue;
        }
        double d = m_F[i] * scale;
        if (!std::isfinite(d)) {
            m_status = Singular;
            *corrSquares = 0.0;
            return 0;
        }
        if (i >= nc || std::fabs(m_X[i]) <= kLnKActive) e += d * d;
        d = std::clamp(d, -b, b);
        m_F[i] = d;
        m_X[i] -= d;
        if (i < nc) m_X[i] = std::clamp(m_X[i], -kLnKClip, kLnKClip);
    }
    *corrSquares = e;
    return 1;
}

void Envelope::BackTrackVect() {
    for (int i = 0; i < m_nVar; ++i) {
        m_F[i] *= 0.5;
        m_X[i] += m_F[i];
    }
}

int Envelope::CalculateOnePoint(unsigned int spec) {
    m_status = Normal;
    const bool previous = HasPreviousPoint(spec);
    // Close to a critical point Newton converges slowly along the direction
    // the equations barely fix.
    const int limit = m_closeToCritical ? 50 : previous ? 8 : 30;
    double fPrev = 0.0;
    for (int it = 1; it <= limit; ++it) {
        if (!TdegKWithinBounds()) {
            m_status = OutOfBounds;
            return -2;
        }
        const double f = Jacob();
        if (!(f >= 0.0) || !std::isfinite(f)) {
            // The package gave no fugacity coefficients at this state.
            m_status = NotConverged;
            return -1;
        }
        const int check = CheckJMatrix();
        if (check < 0) return check;
        const bool balanced = std::fabs(m_F[m_nc]) < 1e-10;
        double e = 0.0;
        if (!Solve(static_cast<int>(spec), &e)) return -3;
        if (previous && it >= 3 && f >= 0.01 && f > fPrev) {
            m_status = Diverged;
            return -5;
        }
        fPrev = f;
        const bool small = e < m_control->m_stepTol || (!m_closeToCritical && f < m_control->m_residualTol);
        if (balanced && small) {
            (void)m_util->LUSolve(m_nEq, m_J, m_rhs, m_pivot);
            const int last = m_nc + 1;
            for (int i = 0; i < m_nVar; ++i) m_dXdS[i] = i < m_nEq ? m_rhs[i] : 0.0;
            if (static_cast<int>(spec) != last) m_dXdS[last] = m_rhs[spec];
            m_dXdS[spec] = 1.0;
            for (int i = 0; i < m_nc; ++i)
                if (TraceComponent(i)) m_dXdS[i] = 0.0;
            Vest();
            return it;
        }
        for (int tries = 0; tries < 3; ++tries) {
            Vest();
            if (CheckUpdate()) break;
            BackTrackVect();
        }
    }
    m_status = NotConverged;
    return -1;
}

void Envelope::BackupResults() {
    m_backup.valid = true;
    m_backup.P = m_P;
    m_backup.T = m_T;
    m_backup.beta = m_beta;
    m_backup.phaseX = m_phaseX;
    m_backup.phaseY = m_phaseY;
    m_backup.z.assign(m_z, m_z + m_nc);
    m_backup.K.assign(m_K, m_K + m_nc);
    m_backup.X.assign(m_X, m_X + m_nVar);
}

unsigned char Envelope::RestoreCondition() {
    if (!m_backup.valid) return 0;
    m_P = m_backup.P;
    m_T = m_backup.T;
    m_beta = m_backup.beta;
    m_phaseX = m_backup.phaseX;
    m_phaseY = m_backup.phaseY;
    std::copy(m_backup.z.begin(), m_backup.z.end(), m_z);
    std::copy(m_backup.K.begin(), m_backup.K.end(), m_K);
    std::copy(m_backup.X.begin(), m_backup.X.end(), m_X);
    PropertyInfo* state = m_info->m_info;
    for (int i = 0; i < m_nc; ++i) state->GetFirstArray()[i] = m_z[i];
    m_X[m_nc] = std::log(m_T);
    m_X[m_nc + 1] = std::log(m_P);
    InitEnvelopeData();
    Vest();
    return 1;
}

bool Envelope::SolveCriticalPoint(unsigned int k, double h, double* vars) {
    const int nc = m_nc, nVar = m_nVar;
    // ln K_k of the solutions the critical point is taken from: +-d and
    // +-2d, close enough to 0 for the cubic through the four to hold to well
    // below 1e-3 K, far enough from it for the two phases to stay apart.
    constexpr double d = 0.01;
    double slopeK = 0.0;
    const double before = Intrapolate(k, -h, &slopeK), now = Intrapolate(k, 0.0, nullptr);
    if (!(before * now < 0.0) || slopeK == 0.0) return false;
    const double side = before > 0.0 ? 1.0 : -1.0;
    const std::vector<double> keptX(m_X, m_X + nVar), keptD(m_dXdS, m_dXdS + nVar);
    const int keptStatus = m_status;

    // The previous point and its tangent by ln K_k; away from the critical
    // point its derivatives are sound.
    std::vector<double> A(static_cast<size_t>(nVar)), dA(static_cast<size_t>(nVar));
    for (int i = 0; i < nVar; ++i) {
        double slope = 0.0;
        A[i] = TraceComponent(i) ? 0.0 : Intrapolate(static_cast<unsigned>(i), -h, &slope);
        dA[i] = TraceComponent(i) ? 0.0 : slope / slopeK;
    }
    // Solutions by ln K_k, in the order found: from the previous point
    // towards the critical point on its own side (ln K_k halved while it is
    // far from d), then past it. Each starts on the straight line through the
    // last two (the first on the previous point's tangent).
    std::vector<double> targets;
    for (double t = before; std::fabs(t) * 0.5 > 2.0 * d;) targets.push_back(t *= 0.5);
    for (double t : {2.0 * d, d, -d, -2.0 * d}) targets.push_back(side * t);
    std::vector<std::vector<double>> X;
    std::vector<double> start(static_cast<size_t>(nVar));
    m_closeToCritical = true;
    bool ok = true;
    for (size_t j = 0; j < targets.size() && ok; ++j) {
        const double target = targets[j];
        for (int i = 0; i < nVar; ++i) {
            if (X.empty()) {
                start[i] = A[i] + (target - before) * dA[i];
            } else {
                const std::vector<double>& p = X.size() > 1 ? X[X.size() - 2] : A;
                const std::vector<double>& q = X.back();
                start[i] = q[i] + (target - q[k]) / (q[k] - p[k]) * (q[i] - p[i]);
            }
        }
        std::copy(start.begin(), start.end(), m_X);
        m_X[k] = target;
        // Past the critical point the phases have changed roles.
        const bool past = target * side < 0.0;
        if (past) std::swap(m_phaseX, m_phaseY);
        Vest();
        const int it = CalculateOnePoint(k);
        if (past) std::swap(m_phaseX, m_phaseY);
        // Close to the start: not a jump to another part of the curve.
        ok = it > 0 && std::fabs(m_X[nc] - start[nc]) < 0.02 && std::fabs(m_X[nc + 1] - start[nc + 1]) < 0.1;
        X.emplace_back(m_X, m_X + nVar);
    }
    m_closeToCritical = false;
    std::copy(keptX.begin(), keptX.end(), m_X);
    std::copy(keptD.begin(), keptD.end(), m_dXdS);
    m_status = keptStatus;
    Vest();
    if (!ok) return false;
    // The unknowns at ln K_k = 0: the cubic through the four solutions,
    // which lie symmetric about 0.
    const size_t n = X.size();
    const std::vector<double>&out2 = X[n - 4], &out1 = X[n - 3], &in1 = X[n - 2], &in2 = X[n - 1];
    for (int i = 0; i < nVar; ++i)
        vars[i] = TraceComponent(i) ? 0.0 : (4.0 * (out1[i] + in1[i]) - (out2[i] + in2[i])) / 6.0;
    vars[k] = 0.0;
    return true;
}

bool Envelope::SolveExtremum(unsigned int v, double t, double* vars) {
    const int nc = m_nc, nVar = m_nVar;
    const unsigned int fixed = static_cast<unsigned>(v == static_cast<unsigned>(nc) ? nc + 1 : nc);
    // The curvature d2 X_v / d X_fixed2 of the step's cubic at the extremum.
    double dv = 0.0, df = 0.0;
    (void)Intrapolate(v, t, &dv);
    (void)Intrapolate(fixed, t, &df);
    const double curvature = (2.0 * m_c2[v] + 6.0 * m_c3[v] * t) / (df * df);
    if (!(std::fabs(df) > 1e-12) || !std::isfinite(curvature) || curvature == 0.0) return false;
    const std::vector<double> keptX(m_X, m_X + nVar), keptD(m_dXdS, m_dXdS + nVar);
    const int keptStatus = m_status;
    std::vector<double> start(vars, vars + nVar), solved;
    // The point on the edge at X_fixed = a, and the slope dX_v/dX_fixed there.
    const auto solveAt = [&](double a, double& slope) {
        std::copy(start.begin(), start.end(), m_X);
        m_X[fixed] = a;
        Vest();
        if (CalculateOnePoint(fixed) <= 0 || CalculateOnePoint(fixed) <= 0) return false;
        slope = m_dXdS[v];
        solved.assign(m_X, m_X + nVar);
        return std::isfinite(slope);
    };
    // Newton on the slope, with the cubic's curvature first and the secant
    // of the slopes found after. The slopes by central differences hold to
    // about 1e-10; the extremum is taken where the next correction of
    // X_fixed is below 1e-9 (a few 1e-7 K), not where X_v merely stops
    // changing (which leaves X_fixed off by the square root of that).
    m_centralSlopes = true;
    double a0 = vars[fixed], g0 = 0.0;
    bool ok = solveAt(a0, g0);
    double slopeOfSlope = curvature;
    for (int it = 0; ok && it < 8; ++it) {
        if (std::fabs(g0 / slopeOfSlope) < 1e-9) break;
        const double a1 = a0 - g0 / slopeOfSlope;
        if (std::fabs(a1 - vars[fixed]) > 0.05) {
            ok = false;
            break;
        }
        start = solved;
        double g1 = 0.0;
        ok = solveAt(a1, g1);
        if (ok && a1 != a0 && g1 != g0) slopeOfSlope = (g1 - g0) / (a1 - a0);
        a0 = a1;
        g0 = g1;
    }
    m_centralSlopes = false;
    std::copy(keptX.begin(), keptX.end(), m_X);
    std::copy(keptD.begin(), keptD.end(), m_dXdS);
    m_status = keptStatus;
    Vest();
    if (!ok) return false;
    std::copy(solved.begin(), solved.end(), vars);
    return true;
}

void Envelope::AddRow(double type, double a, double b) {
    m_info->AddDataPoint(type, a, b, m_X, m_y, m_x);
}

// ---------------------------------------------------------------------------
// Step prediction and special points.

double Envelope::Intrapolate(unsigned int var, double t, double* slope) {
    const double X = m_Xhist[var], d = m_dXhist[var], c2 = m_c2[var], c3 = m_c3[var];
    if (slope) *slope = d + 2.0 * c2 * t + 3.0 * c3 * t * t;
    return X + t * (d + t * (c2 + t * c3));
}

void Envelope::Extrapolate(double* vars, double t) {
    for (int i = 0; i < m_nVar; ++i) {
        if (TraceComponent(i)) {
            vars[i] = 0.0;
            continue;
        }
        vars[i] = Intrapolate(static_cast<unsigned>(i), t, nullptr);
    }
}

double Envelope::SolveStepSize(unsigned int var, double t1, double f1, double t2, double f2, double target) {
    const double g1 = f1 - target, g2 = f2 - target;
    double t = g2 - g1 != 0.0 ? (g2 * t1 - g1 * t2) / (g2 - g1) : 0.5 * (t1 + t2);
    const double span = std::fabs(t1 - t2);
    for (int k = 0; k < 6; ++k) {
        double slope = 0.0;
        const double r = Intrapolate(var, t, &slope) - target;
        if (std::fabs(r) < 1e-6 || slope == 0.0) break;
        double dt = r / slope;
        if (std::fabs(dt) >= span) dt *= 0.5;
        t -= dt;
    }
    return t;
}

void Envelope::Sort(unsigned int n, double* t, TypeOfPoint* types) {
    if (n < 2) return;
    for (unsigned int i = 0; i + 1 < n; ++i) {
        unsigned int best = i;
        for (unsigned int j = i + 1; j < n; ++j)
            if (std::fabs(t[j]) > std::fabs(t[best])) best = j;
        if (best != i) {
            std::swap(t[i], t[best]);
            std::swap(types[i], types[best]);
        }
    }
}

unsigned char Envelope::CheckPhaseIdx() {
    const unsigned char old = m_critPassed;
    if (old == 1) {
        std::swap(m_phaseX, m_phaseY);
        if (m_label == Vap || m_label == Liq) m_label = 1 - m_label;
    }
    m_critPassed = 0;
    return old;
}

void Envelope::AddInterpolatedData(TypeOfPoint type, double* vars) {
    const int nc = m_nc;
    const double T = EnvelopeVarValue(1, vars[nc]);
    const double P = EnvelopeVarValue(2, vars[nc + 1]);
    // A point the cubic places outside the search bounds is no point of
    // this envelope (the step's cubic reaches beyond where the trace went).
    const double Tsaved = m_T, Psaved = m_P;
    m_T = T;
    m_P = P;
    const bool within = TdegKWithinBounds() && P <= kHighestPressure;
    m_T = Tsaved;
    m_P = Psaved;
    if (!within || (type == Crit && m_critKnown)) return;
    const bool crit = type == Crit && !m_stopAfterCrit;
    const int otherLabel = m_label == Vap ? Liq : m_label == Liq ? Vap : m_label;
    // At the critical point the branch ends on an edge row there and the
    // other edge begins after the break with the critical row itself; where
    // the result keeps tie lines (the critical row has none and is left out)
    // it begins with an edge row of its own there instead. (Both would list
    // the critical point twice at the start of the other edge.)
    if (crit) {
        m_info->AddDataPoint(m_label, T, P, vars, m_z, m_z);
        m_info->AddDataPoint(kEmpty, T, P, vars, m_z, m_z);
    }
    m_info->AddDataPoint(type, T, P, vars, nullptr, nullptr);
    if (crit && m_info->StoreTieLines()) m_info->AddDataPoint(otherLabel, T, P, vars, m_z, m_z);
}

unsigned char Envelope::Revid(unsigned int* spec, double* step) {
    const int nc = m_nc, nVar = m_nVar;
    const unsigned int old = *spec;

    // 1. The unknown that changes fastest becomes the fixed variable.
    int lower = m_specMode == 1 ? nc : 0;
    unsigned int s = old;
    if (m_specMode != 2) {
        double best = -1.0;
        for (int i = lower; i < nVar; ++i) {
            if (i < nc && (TraceComponent(i) || std::fabs(m_X[i]) > kLnKActive)) continue;
            if (std::fabs(m_dXdS[i]) > best) {
                best = std::fabs(m_dXdS[i]);
                s = static_cast<unsigned>(i);
            }
        }
    }

    // 2. Derivatives by the new fixed variable, at both points.
    const bool previous = m_Xhist[s] != 0.0;
    const double dNew = m_dXdS[s];
    if (dNew != 0.0)
        for (int i = 0; i < nVar; ++i) m_dXdS[i] /= dNew;
    const double dOld = m_dXhist[s];
    if (previous && dOld != 0.0)
        for (int i = 0; i < nVar; ++i) m_dXhist[i] /= dOld;

    double h = 0.0;
    double* ts = m_pool->TempMemory(kMaxSpecialPoints);
    double* vars = m_pool->TempMemory(nVar);
    double* prev = m_pool->TempMemory(2 * nVar);
    if (!ts || !vars || !prev) {
        if (prev) m_pool->FreeMemory(2 * nVar);
        if (vars) m_pool->FreeMemory(nVar);
        if (ts) m_pool->FreeMemory(kMaxSpecialPoints);
        return 0;
    }
    double* dPrev = prev + nVar;
    std::copy(m_Xhist, m_Xhist + nVar, prev);
    std::copy(m_dXhist, m_dXhist + nVar, dPrev);
    TypeOfPoint types[kMaxSpecialPoints];
    unsigned int nSpecial = 0;
    // The unknowns at a solved critical point (empty when read off the cubic).
    std::vector<double> critVars;

    // 3. The Hermite cubic through the new and the previous point.
    if (!previous) {
        if (s != old && m_dXdS[old] != 0.0) *step /= m_dXdS[old];
        for (int i = 0; i < nVar; ++i) m_c2[i] = m_c3[i] = 0.0;
    } else {
        h = m_X[s] - prev[s];
        *step = h;
        for (int i = 0; i < nVar; ++i) {
            m_c2[i] = m_c3[i] = 0.0;
            if (TraceComponent(i) || (i < nc && std::fabs(m_X[i]) > kLnKActive) || h == 0.0) continue;
            const double a = (prev[i] - m_X[i] + m_dXdS[i] * h) / (h * h);
            const double b = (dPrev[i] - m_dXdS[i]) / h;
            m_c2[i] = 3.0 * a + b;
            m_c3[i] = (2.0 * a + b) / h;
        }
    }
    std::copy(m_X, m_X + nVar, m_Xhist);
    std::copy(m_dXdS, m_dXdS + nVar, m_dXhist);

    PropertyPackage* pp = Package();
    if (previous && h != 0.0) {
        // 4. Critical point: every ln K changes sign between the points.
        if (!m_critFound && m_specMode != 1 && !(pp && pp->GetLVSameFormulation() == 1)) {
            int candidate = -1;
            double best = -1.0;
            bool none = false;
            for (int i = 0; i < nc && !none; ++i) {
                if (TraceComponent(i) || std::fabs(m_X[i]) < 0.001) continue;
                if (m_X[i] * prev[i] < 0.0) {
                    if (std::fabs(m_dXdS[i]) > best) {
                        best = std::fabs(m_dXdS[i]);
                        candidate = i;
                    }
                } else if (m_dXdS[i] * dPrev[i] > 0.0) {
                    none = true;
                }
            }
            if (!none && candidate >= 0) {
                m_critFound = 1;
                m_critPassed = 1;
                types[nSpecial] = Crit;
                const unsigned int k = static_cast<unsigned>(candidate);
                double t = k == s ? -m_X[s] : SolveStepSize(k, 0.0, m_X[k], -h, prev[k], 0.0);
                if (SolvesCriticalPoint()) {
                    critVars.assign(static_cast<size_t>(nVar), 0.0);
                    if (SolveCriticalPoint(k, h, critVars.data()))
                        t = critVars[s] - m_X[s];
                    else
                        critVars.clear();
                }
                ts[nSpecial++] = t;
            }
        }
        // 5. Extrema of ln T and ln P within a short step.
        double tPext = 1.0;
        bool pExt = false;
        if (std::fabs(h) < 1.01) {
            for (int v = nc; v < nc + 2; ++v) {
                if (!(m_dXdS[v] * dPrev[v] < 0.0) || m_c2[v] == 0.0) continue;
                const double c2 = m_c2[v], c3 = m_c3[v], d = m_dXdS[v];
                double t = 0.0;
                if (c3 == 0.0) {
                    // A parabola: its vertex.
                    t = -d / (2.0 * c2);
                } else {
                    const double disc = 1.0 - 3.0 * d * c3 / (c2 * c2);
                    if (disc < 0.0) continue;
                    const double q = -c2 / (3.0 * c3);
                    t = (std::sqrt(disc) + 1.0) * q;
                    if ((t + h) * t > 0.0 && t != 0.0) t = d / (3.0 * c3 * t);
                }
                if (nSpecial >= kMaxSpecialPoints) break;
                const bool minimum = c2 + 3.0 * c3 * t > 0.0;
                types[nSpecial] = v == nc ? (minimum ? Tmin : Tmax) : (minimum ? Pmin : Pmax);
                ts[nSpecial++] = t;
                if (v == nc + 1) {
                    pExt = true;
                    tPext = t;
                }
            }
        }
        // 6. Crossings of the tabulated values of the second state unknown.
        const int nTab = m_info->NumbTab();
        if (nTab > 0) {
            const unsigned int vp = static_cast<unsigned>(nc + 1);
            double cuts[3] = {0.0, tPext, -h};
            const int nCuts = pExt ? 3 : 2;
            if (!pExt) cuts[1] = -h;
            for (int k = 0; k + 1 < nCuts; ++k) {
                const double ta = cuts[k], tb = cuts[k + 1];
                const double fa = Intrapolate(vp, ta, nullptr), fb = Intrapolate(vp, tb, nullptr);
                for (int j = 0; j < nTab; ++j) {
                    const double target = m_info->DerivedTab()[j];
                    if (!((target - fa) * (target - fb) < 0.0)) continue;
                    if (nSpecial >= kMaxSpecialPoints) break;
                    types[nSpecial] = Tab;
                    ts[nSpecial++] = SolveStepSize(vp, ta, fa, tb, fb, target);
                }
            }
        }
        // 7. In trace order into the result.
        Sort(nSpecial, ts, types);
        for (unsigned int k = 0; k < nSpecial; ++k) {
            if (types[k] == Crit && !critVars.empty())
                std::copy(critVars.begin(), critVars.end(), vars);
            else
                Extrapolate(vars, ts[k]);
            // The critical point read off the solutions on either side lies
            // as far off as Newton leaves those solutions along the
            // direction their equations barely fix (a few tenths of a kelvin
            // at the highest pressures): it is settled on the criticality
            // conditions of the feed themselves.
            // Where no critical point of the feed lies close by (the ln K
            // changed sign where the trace stepped from one edge onto
            // another), the row would name a critical point the feed does
            // not have: none is written.
            if (types[k] == Crit && SolvesCriticalPoint()) {
                double Tc = EnvelopeVarValue(1, vars[nc]), Pc = EnvelopeVarValue(2, vars[nc + 1]);
                if (!CriticalPointOfFeed(Tc, Pc)) continue;
                vars[nc] = std::log(Tc);
                vars[nc + 1] = std::log(Pc);
            }
            // An extremum read off the cubic lies off the curve by the
            // cubic's error (hundredths of a kelvin on a long step): it is
            // solved on the edge itself.
            if (types[k] >= Tmax && types[k] <= Pmin && SolvesCriticalPoint())
                (void)SolveExtremum(types[k] == Tmax || types[k] == Tmin ? nc : nc + 1, ts[k], vars);
            AddInterpolatedData(types[k], vars);
        }
    }
    m_pool->FreeMemory(kMaxSpecialPoints + 3 * nVar);
    *spec = s;
    m_specHistory.push_back(static_cast<int>(s));
    return 1;
}
