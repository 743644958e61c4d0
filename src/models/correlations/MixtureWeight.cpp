#include "models/correlations/MixtureWeight.h"

#include <limits>
#include <vector>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/eos/CubicFamily.h"
#include "nexum/Variables.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;

namespace {

// x_i MW_i by request position; false when the request cannot be read or an
// empty value takes part.
bool MassWeights(const Property& self, PropertyInfo* info, std::vector<double>& xm) {
    const int n = info->GetNC();
    const double* x = info->GetComposition();
    std::vector<plat::RequestComponent>& rc = self.RequestWork();
    if (n < 0 || !x || !plat::RequestComponents(info, std::numeric_limits<int>::max(), rc)) return false;
    xm.assign(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        const double mw = rc[static_cast<size_t>(i)].component->BasicGet(FenwixEnums::MolecularWeight);
        if (IsEmptyValue(x[i]) || IsEmptyValue(mw)) return false;
        xm[static_cast<size_t>(i)] = x[i] * mw;
    }
    return true;
}

}  // namespace

double MolWeight::Calc(PropertyInfo* info) {
    if (info->GetNC() == 0) return 0.0;
    std::vector<double>& xm = ValueWork();
    if (!MassWeights(*this, info, xm)) return kEmptyValue;
    double sum = 0.0;
    for (double v : xm) sum += v;
    return sum;
}

MassFraction::MassFraction(RegProp* reg) : Property(reg) {
    SetReady(false);
}

void MassFraction::FinalizeProperty() {
    if (IsReady()) return;
    m_size = std::max(plat::CaseComponentCount(GetComponentManager()), 0);
    AllocateVector(m_size > 0 ? m_size : 1);
    SetReady(true);
}

void MassFraction::ReinitializeProperty() {
    SetReady(false);
    FinalizeProperty();
}

double* MassFraction::VectorCalc(PropertyInfo* info) {
    const int n = info->GetNC();
    std::vector<double>& xm = ValueWork();
    if (n > m_size || !MassWeights(*this, info, xm)) return nullptr;
    double sum = 0.0;
    for (double v : xm) sum += v;
    if (!(sum > 0.0)) return nullptr;
    double* out = GetVector();
    for (int i = 0; i < n; ++i) out[i] = xm[static_cast<size_t>(i)] / sum;
    SetVariable(info);
    return out;
}

// Registered in this order, ahead of the cubic families.
RegisterProperty<MassFraction> r_MassFraction("MassFraction");
RegisterProperty<MolWeight> r_MolWeight("MolWeight");
