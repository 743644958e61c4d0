#include "framework/RequestComponent.h"

#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "framework/PropertyInfo.h"

namespace plat {

bool RequestComponents(PropertyInfo* info, int maxCaseIndex, std::vector<RequestComponent>& out) {
    ComponentList* list = info->Get_pCL();
    const int n = info->GetNC();
    if (!list || n < 0 || static_cast<int>(list->NC()) < n) return false;
    out.resize(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p) {
        IndexedComponentInfo* e = (*list)[p];
        if (!e || !e->GetComponent()) return false;
        // A list made outside a case carries no index: its positions are the case's.
        const int ci = e->GetIndex() == IndexedComponentInfo::kNoIndex ? p : e->GetIndex();
        if (ci < 0 || ci >= maxCaseIndex) return false;
        out[static_cast<size_t>(p)] = {ci, e->GetComponent()};
    }
    return true;
}

}  // namespace plat
