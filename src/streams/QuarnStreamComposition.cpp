// The stream's compositions in six display bases (mole, mass and liquid
// volume fractions and flows), their conversion to and from the feed mole
// fractions, and the three overall flows.
//
// With x_i the mole fractions, MW_i the molecular weights (kg/kmol) and
// rho_i the liquid densities of the components:
//   mass fraction        w_i = x_i MW_i / sum_j x_j MW_j
//   liquid volume frac.  v_i = (x_i MW_i / rho_i) / sum_j (x_j MW_j / rho_j)
// and a flow basis scales the fraction by the phase's flow in that basis.
#include <cmath>
#include <vector>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "flash/FlashInfo.h"
#include "nexum/HostRange.h"
#include "nexum/Messages.h"
#include "flash/PhaseInfo.h"
#include "fluidpackage/FluidPackage.h"
#include "streams/QuarnStream.h"

using namespace FenwixEnums;
using streams::IsSet;
using streams::kEmpty;
using streams::Product;

namespace {
// Fractions adding up to one within this are taken as they are.
constexpr double kFractionSumTolerance = 1e-9;
// What an edited composition must hold to be taken.
constexpr const char* kPositiveAmounts = "amounts of which one at least is above 0";
bool IsFlowBasis(int basis) {
    return basis >= QuarnStream::MoleFlowBasis && basis <= QuarnStream::LiqVolFlowBasis;
}
// a / b, empty when either is empty or b is 0.
double Quotient(double a, double b) {
    return IsSet(a) && IsSet(b) && b != 0.0 ? a / b : kEmpty;
}
}  // namespace

void QuarnStream::ComponentConstants(std::vector<double>& mw, std::vector<double>& rho) const {
    const int n = std::max(NumberOfComponents(), 0);
    mw.assign(static_cast<size_t>(n), kEmpty);
    rho.assign(static_cast<size_t>(n), kEmpty);
    FluidPackage* fp = GetFluidPackage();
    ComponentList* list = fp ? fp->CompList() : nullptr;
    for (int i = 0; list && i < n && i < static_cast<int>(list->NC()); ++i) {
        IndexedComponentInfo* entry = (*list)[i];
        ComponentInfo* c = entry ? entry->GetComponent() : nullptr;
        if (!c) continue;
        mw[i] = c->BasicGet(MolecularWeight);
        rho[i] = c->BasicGet(StdLiquidDensity);
    }
}

double QuarnStream::DisplayComposition(int p, int i) const {
    if (p < 0 || p >= static_cast<int>(myDisplayComposition.size())) return kEmpty;
    const std::vector<double>& row = myDisplayComposition[p];
    return i >= 0 && i < static_cast<int>(row.size()) ? row[i] : kEmpty;
}

void QuarnStream::SetDisplayComposition(int p, int i, double v) {
    if (p < 0 || p >= static_cast<int>(myDisplayComposition.size())) return;
    std::vector<double>& row = myDisplayComposition[p];
    if (i >= 0 && i < static_cast<int>(row.size())) row[i] = v;
}

void QuarnStream::LoadDisplayComposition() {
    const int n = NumberOfComponents();
    if (n < 1 || myNumberOfPhases < 0 || !myFlashInfo) return;
    std::vector<double> mw, rho;
    ComponentConstants(mw, rho);
    for (int p = 0; p <= myNumberOfPhases && p < static_cast<int>(myDisplayComposition.size()); ++p) {
        std::vector<double>& row = myDisplayComposition[p];
        const PhaseInfo* ph = Phase(p);
        if (row.size() != static_cast<size_t>(n) || !ph || !ph->GetComposition() ||
            static_cast<int>(ph->GetCount()) < n)
            continue;
        const double* x = ph->GetComposition();
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            double v = x[i];
            if (IsSet(v)) {
                if (myBasis == MassFractionBasis || myBasis == MassFlowBasis)
                    v = Product(v, IsSet(mw[i]) && mw[i] != 0.0 ? mw[i] : kEmpty);
                else if (myBasis == LiqVolFractionBasis || myBasis == LiqVolFlowBasis)
                    v = Product(v, IsSet(mw[i]) && mw[i] != 0.0 ? Quotient(mw[i], rho[i]) : kEmpty);
            }
            row[i] = v;
            if (IsSet(v)) sum += v;
        }
        if (sum <= 1e-8) continue;
        double factor = 1.0;
        if (myBasis == MoleFlowBasis)
            factor = PhaseMoleFlow(p);
        else if (myBasis == MassFlowBasis)
            factor = Product(PhaseMoleFlow(p), PhaseMoleWeight(p));
        else if (myBasis == LiqVolFlowBasis)
            factor = Product(PhaseMoleFlow(p), CalcStdLiqVolume());
        for (int i = 0; i < n; ++i)
            if (IsSet(row[i])) row[i] = Product(row[i] / sum, factor);
    }
}

void QuarnStream::LoadFeedComposition() {
    const int n = NumberOfComponents();
    PhaseInfo* feed = Phase(0);
    if (n < 1 || !feed || !HasDisplayRows() || static_cast<int>(myDisplayComposition[0].size()) < n ||
        static_cast<int>(feed->GetCount()) < n)
        return;
    std::vector<double> mw, rho;
    ComponentConstants(mw, rho);
    // The overall factors of the flow bases; a constant factor cancels in the
    // normalisation, but an unknown one leaves the composition unknown.
    double F = kEmpty, massScale = kEmpty, volumeScale = kEmpty;
    if (IsFlowBasis(myBasis)) F = PhaseMoleFlow(0);
    if (myBasis == MassFlowBasis) massScale = Product(F, PhaseMoleWeight(0));
    if (myBasis == LiqVolFlowBasis) volumeScale = Product(CalcStdLiqVolume(), F);
    const std::vector<double>& row = myDisplayComposition[0];
    std::vector<double> x(static_cast<size_t>(n), kEmpty);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double e = row[i];
        double v = kEmpty;
        if (IsSet(e)) {
            switch (myBasis) {
                case MoleFractionBasis: v = e; break;
                case MassFractionBasis: v = Quotient(e, mw[i]); break;
                case LiqVolFractionBasis: v = Product(e, IsSet(rho[i]) && rho[i] != 0.0 ? Quotient(rho[i], mw[i]) : kEmpty); break;
                case MoleFlowBasis: v = Quotient(e, F); break;
                case MassFlowBasis: v = Quotient(e, Product(massScale, mw[i])); break;
                case LiqVolFlowBasis:
                    v = IsSet(rho[i]) && rho[i] != 0.0 ? Quotient(e * rho[i], Product(volumeScale, mw[i])) : kEmpty;
                    break;
                default: break;
            }
        }
        x[i] = v;
        if (IsSet(v)) sum += v;
    }
    double* z = feed->GetComposition();
    for (int i = 0; i < n; ++i) z[i] = (IsSet(x[i]) && sum > 1e-30) ? x[i] / sum : x[i];
}

void QuarnStream::NormalizeDisplayComposition(bool fillEqual) {
    const int n = NumberOfComponents();
    if (n < 1 || !HasDisplayRows()) return;
    std::vector<double>& row = myDisplayComposition[0];
    double S = 0.0;
    bool anySet = false;
    for (double v : row)
        if (IsSet(v)) {
            S += v;
            anySet = true;
        }
    double flow = kEmpty;
    if (S > 0.0) {
        // Fractions that do not add up to one are scaled; the user is told.
        if (!IsFlowBasis(myBasis) && std::fabs(S - 1.0) > kFractionSumTolerance)
            NoticeMsg("CompositionNormalized", S);
        for (double& v : row) {
            if (!IsSet(v)) v = 0.0;
            if (!IsFlowBasis(myBasis)) v /= S;
        }
        flow = S;
    } else if (fillEqual && anySet) {
        // Zeros typed in do not make a composition: nothing is invented.
        plat::RefuseHostValue(*this, VarDescription(Text(":ExtraData.301")), S, Text(kPositiveAmounts));
        return;
    } else if (fillEqual) {
        for (double& v : row) v = 1.0 / n;
        flow = 1.0;
    } else {
        return;
    }
    if (!IsFlowBasis(myBasis)) return;
    // Setting the flow reloads the displayed compositions from the feed; the
    // edited amounts are what the user asked for and are kept.
    const std::vector<double> edited = row;
    if (myBasis == MoleFlowBasis)
        SetFeedMoleFlow(flow);
    else if (myBasis == MassFlowBasis)
        SetFeedMassFlow(flow);
    else
        SetFeedLiquidVolumeFlow(flow);
    myDisplayComposition[0] = edited;
}

void QuarnStream::AcceptEditedComposition() {
    const int n = NumberOfComponents();
    bool refuse = myCompositionEditRefused;
    if (!refuse && n >= 1 && HasDisplayRows()) {
        // Entries given but none positive: no composition to take. An edit
        // with every entry empty clears the composition.
        bool anySet = false, anyPositive = false;
        for (double v : myDisplayComposition[0]) {
            anySet = anySet || IsSet(v);
            anyPositive = anyPositive || (IsSet(v) && v > 0.0);
        }
        refuse = anySet && !anyPositive;
    }
    myCompositionEditRefused = false;
    if (refuse) {
        plat::RefuseHostValue(*this, VarDescription(Text(":ExtraData.301")), 0.0, Text(kPositiveAmounts));
        LoadDisplayComposition();
        return;
    }
    NormalizeDisplayComposition(false);
    LoadFeedComposition();
    EraseCalculatedQuantities();
    Execute(DefaultFlash);
    NotifyAllObjects(QuarnStreamDependent::CompositionSet, false);
}

void QuarnStream::EraseComposition() {
    if (myDisplayComposition.empty()) return;
    for (double& v : myDisplayComposition[0]) v = kEmpty;
}

double QuarnStream::CalculateDisplayCompSum() const {
    if (NumberOfComponents() < 1 || !HasDisplayRows()) return 0.0;
    double sum = 0.0;
    for (double v : myDisplayComposition[0])
        if (IsSet(v)) sum += v;
    return sum;
}

void QuarnStream::SetFeedComposition(const double* x) {
    if (!x) return;
    if (x[0] < 0.0)
        EraseComposition();
    else
        StreamCalculation::SetFeedComposition(x);
    EraseCalculatedQuantities();
    Execute(DefaultFlash);
    NotifyAllObjects(QuarnStreamDependent::CompositionSet, false);
}

void QuarnStream::SetFeedComposition(const QuarnStream* a, const QuarnStream* b, double f) {
    if (!a || !b) return;
    StreamCalculation::SetFeedComposition(static_cast<const StreamCalculation*>(a),
                                          static_cast<const StreamCalculation*>(b), f);
    EraseCalculatedQuantities();
    Execute(DefaultFlash);
    NotifyAllObjects(QuarnStreamDependent::CompositionSet, false);
}

void QuarnStream::SetFeedComposition(const QuarnStream* s, const int& p1, const int& p2, double f) {
    if (NumberOfComponents() < 1 || !s) return;
    if (!s->IsPhaseInRange(p1) || !s->GetFlashInfo())
        EraseComposition();
    else
        StreamCalculation::SetFeedComposition(static_cast<const StreamCalculation*>(s), p1, p2, f);
    EraseCalculatedQuantities();
    Execute(DefaultFlash);
    NotifyAllObjects(QuarnStreamDependent::CompositionSet, false);
}

void QuarnStream::SetFeedCompositionWithMask(double* x) {
    const int n = NumberOfComponents();
    PhaseInfo* feed = Phase(0);
    if (!x || n < 1 || !feed) return;
    double* z = feed->GetComposition();
    std::vector<double> next(static_cast<size_t>(n));
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        next[i] = x[i] < 0.0 ? (z[i] < 0.0 ? 0.0 : z[i]) : x[i];
        sum += next[i];
    }
    if (sum != 0.0) {
        myBasis = MoleFractionBasis;
        for (int i = 0; i < n; ++i) {
            z[i] = next[i] / sum;
            SetDisplayComposition(0, i, z[i]);
        }
    } else {
        EraseComposition();
    }
    EraseCalculatedQuantities();
    Execute(DefaultFlash);
    NotifyAllObjects(QuarnStreamDependent::CompositionSet, false);
}

// own: 0 mole, 1 mass, 2 liquid volume flow.
void QuarnStream::SetFlow(int own, double F) {
    int* flags[3] = {&mySpecMoleFlow, &mySpecMassFlow, &mySpecLiqVolFlow};
    double* flows[3] = {&myFeedMoleFlow, &myFeedMassFlow, &myFeedLiqVolFlow};
    if (!*flags[own]) return;
    *flows[own] = F;
    *flags[own] = 1;
    // One flow is given at a time; the other two are derived from it.
    for (int k = 0; k < 3; ++k) {
        if (k == own) continue;
        *flags[k] = IsSet(F) ? 0 : 1;
        *flows[k] = kEmpty;
    }
    if (IsFlowBasis(myBasis)) LoadDisplayComposition();
    NotifyAllObjects(QuarnStreamDependent::FlowSet, false);
}

void QuarnStream::SetFeedMoleFlow(const double& F) {
    SetFlow(0, F);
}
void QuarnStream::SetFeedMassFlow(const double& F) {
    SetFlow(1, F);
}
void QuarnStream::SetFeedLiquidVolumeFlow(const double& F) {
    SetFlow(2, F);
}

void QuarnStream::ResetStream() {
    PhaseInfo* feed = Phase(0);
    if (!feed) return;
    const int n = std::max(NumberOfComponents(), 0);
    bool wasUnset = false;
    double* z = feed->GetComposition();
    for (int i = 0; i < n && i < static_cast<int>(feed->GetCount()); ++i) {
        if (z[i] < 0.0) wasUnset = true;
        z[i] = kEmpty;
    }
    EraseComposition();
    if (wasUnset) return;
    EraseCalculatedQuantities();
    NotifyAllObjects(QuarnStreamDependent::CompositionSet, false);
}
