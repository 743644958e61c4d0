#include "bramcore/CaseManager.h"

#include "bramcore/BuilderRegistry.h"
#include "bramcore/ExpMgrView.h"
#include "nexum/Document.h"
#include "nexum/Messages.h"

namespace {

// Document::BuildManager builds through the registry of the common services.
Viewable* BuildFromRegistry(Document* doc, const Text& builder) {
    ViewableBuilderFnc fn = plat::FindBuilder(builder.str());
    if (!fn) {
        ErrorMsg("BuilderNotRegistered", builder);
        return nullptr;
    }
    return fn(doc, builder.c_str());
}

const bool r_BuildManagerHook = (plat::SetBuildManagerHook(&BuildFromRegistry), true);

}  // namespace

Viewable* CaseManager(Document* doc, const Text& name) {
    return doc ? doc->GetManager(name) : nullptr;
}

void CaseAddManager(Document* doc, Viewable* obj, const Text& name) {
    if (doc && obj) doc->AddManager(obj, name);
}

Viewable* CaseBuildManager(Document* doc, const Text& builder) {
    (void)r_BuildManagerHook;
    if (!doc) return nullptr;
    if (Viewable* existing = doc->GetManager(builder)) return existing;
    Viewable* built = BuildFromRegistry(doc, builder);
    if (built && !doc->GetManager(builder)) doc->AddManager(built, builder);
    return built;
}

ExpMgrView* CaseFeatureManager(Document* doc) {
    Viewable* v = CaseBuildManager(doc, ExpMgrView::kBuilderName);
    return v && v->IsA(ExpMgrViewObject) ? static_cast<ExpMgrView*>(v) : nullptr;
}

Viewable* CaseFluidPackageManager(Document* doc) {
    return CaseManager(doc, "FluidPackageManager");
}
