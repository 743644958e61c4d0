#include "regression/IPOptimizationInfo.h"

#include "fluidpackage/COMSetupCalls.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"
#include "oswin/Bstr.h"

using plat::kEmptyInt;
using plat::kEmptyValue;

IPOptimizationInfo::IPOptimizationInfo(int nc, int panes, IExtractInteractionParameters* extractor)
    : m_nc(nc > 0 ? nc : 0), m_panes(panes > 0 ? panes : 0), m_extractor(extractor) {
    if (m_extractor) {
        m_extractor->AddRef();
        ReadName();
    }
    const size_t n = static_cast<size_t>(m_nc) * static_cast<size_t>(m_nc) * static_cast<size_t>(m_panes);
    if (n == 0) return;
    m_status.assign(n, Fixed);
    const bool hmix = IsHeatOfMixing();
    for (int k = 0; k < m_panes; ++k)
        for (int r = 0; r < m_nc; ++r)
            for (int c = 0; c < m_nc; ++c) m_status[At(k, r, c)] = (k == 0 || hmix) ? Free : Fixed;
}

void IPOptimizationInfo::ReadName() {
    const comsetup::Queried<IIPSetName> named(m_extractor);
    if (!named) return;
    BSTR name = nullptr;
    if (named->get_Name(&name) == S_OK && name) m_name = plat::FromBstr(name);
    SysFreeString(name);
}

IPOptimizationInfo::~IPOptimizationInfo() {
    if (m_extractor) m_extractor->Release();
}

int IPOptimizationInfo::GetStatus(int k, int r, int c) const {
    if (k < 0 || k >= m_panes || r < 0 || r >= m_nc || c < 0 || c >= m_nc) return kEmptyInt;
    return m_status[At(k, r, c)];
}

void IPOptimizationInfo::SetStatus(int k, int r, int c, int code) {
    if (GetStatus(k, r, c) == kEmptyInt || code < Fixed || code > GluedAntisymmetric) return;
    m_status[At(k, r, c)] = code;
    m_built = 0;
}

bool IPOptimizationInfo::Read(int k, int first, int second, double& v) const {
    v = kEmptyValue;
    return m_extractor && m_extractor->get_Value(k, first, second, &v) == S_OK;
}

void IPOptimizationInfo::BuildVariables() {
    m_variables.clear();
    // The Chien-Null set keeps the pair's type in pane 0: a pair without one
    // has no parameters to regress.
    const bool chienNull = m_name.EqualsNoCase(Text("CN"));
    for (int k = 0; k < m_panes; ++k) {
        for (int r = 0; r < m_nc; ++r) {
            for (int c = 0; c < m_nc; ++c) {
                if (c == r) continue;
                const int code = m_status[At(k, r, c)];
                double a = kEmptyValue, b = kEmptyValue;
                if (chienNull && !Read(0, c, r, a)) continue;
                if (!Read(k, c, r, a) || !Read(k, r, c, b)) continue;
                auto v = std::make_unique<OptimizationVariable>();
                if (code == Free) {
                    v->value = std::make_unique<double>(a);
                } else if (code == GluedSymmetric && c < r) {
                    v->value = std::make_unique<double>(a);
                    v->glued = std::make_unique<double>(a);
                } else if (code == GluedAntisymmetric && c < r) {
                    v->value = std::make_unique<double>(a);
                    v->glued = std::make_unique<double>(-a);
                    v->negate = 1;
                } else {
                    continue;
                }
                v->k = k;
                v->first = c;
                v->second = r;
                m_variables.push_back(std::move(v));
            }
        }
    }
    m_built = 1;
}

void IPOptimizationInfo::AppendAddresses(std::vector<double*>& out) {
    for (auto& v : m_variables) out.push_back(v->value.get());
}

void IPOptimizationInfo::UpdateGluedVariables() {
    for (auto& v : m_variables)
        if (v->glued) *v->glued = v->negate == 1 ? -*v->value : *v->value;
}

void IPOptimizationInfo::WriteToPropertyPackage() {
    UpdateGluedVariables();
    const comsetup::Queried<ISetupInteractionParameters> setup(m_extractor);
    if (!setup) return;
    // A fitted parameter is the user's value: it is written as specified, so
    // that it is kept with the case and no automatic reset of the package
    // goes over it.
    const comsetup::Queried<IIPSpecifiedValue> specified(m_extractor);
    const auto put = [&](int k, int i, int j, double value) {
        return specified ? specified->PutSpecifiedValue(k, i, j, value) : setup->put_Value(k, i, j, value);
    };
    for (auto& v : m_variables) {
        if (v->k == kEmptyInt || v->first == kEmptyInt || v->second == kEmptyInt) continue;
        if (put(v->k, v->first, v->second, *v->value) != S_OK) break;
        if (v->glued && put(v->k, v->second, v->first, *v->glued) != S_OK) break;
    }
}

double IPOptimizationInfo::GetValue(int i, int j, int k) {
    double v = kEmptyValue;
    const HRESULT hr = m_extractor ? m_extractor->get_Value(k, i, j, &v) : E_POINTER;
    if (hr != S_OK) {
        ErrorMsg("COMCalvex-get_ValueFailed", static_cast<long>(hr));
        return kEmptyValue;
    }
    return v;
}

void IPOptimizationInfo::SetValue(int i, int j, int k, double v) {
    if (i == kEmptyInt || j == kEmptyInt || k == kEmptyInt) return;
    const comsetup::Queried<ISetupInteractionParameters> setup(m_extractor);
    if (setup) (void)setup->put_Value(k, i, j, v);
}
