#include "bramcore/ExpMgrView.h"

#include "bramcore/BuilderRegistry.h"
#include "nexum/BinaryFile.h"
#include "nexum/Document.h"

namespace {

class ExpMgrViewObjectInfoT : public ObjectTypeInfo {
public:
    ExpMgrViewObjectInfoT()
        : ObjectTypeInfo("ExpMgrViewObject", ViewableObject, "ExpMgrView", 0, 1, "expmgr") {}
    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override {
        if (plat::RefusesHostMadeManager(info, "build FeatureManager ALIAS")) return nullptr;
        return new ExpMgrView(info);
    }
    bool StoreClassData(BinaryFile& file, Viewable* obj) override {
        return static_cast<ExpMgrView*>(obj)->StoreClassData(file);
    }
    bool RecallClassData(BinaryFile& file, Viewable* obj) override {
        return static_cast<ExpMgrView*>(obj)->RecallClassData(file);
    }
};
ExpMgrViewObjectInfoT theExpMgrViewObjectInfoT;

const bool r_FeatureManager = _add_ViewableBuilderFnc(ExpMgrView::kBuilderName, &ExpMgrView::BuildExpMgrView);

}  // namespace

const ObjectTypeInfo* const ExpMgrViewObject = &theExpMgrViewObjectInfoT;

ExpMgrView::ExpMgrView(Viewable* owner) : Viewable(owner, ExpMgrViewObject) {
    (void)r_FeatureManager;
}

ExpMgrView::ExpMgrView(ObjectInstanceInfo& info) : Viewable(info) {
    // A recalled feature manager is the case's feature manager again.
    if (info.document) info.document->AddManager(this, kBuilderName);
}

// The postee base leaves every watched experiment.
ExpMgrView::~ExpMgrView() = default;

Viewable* ExpMgrView::BuildExpMgrView(Viewable* parent, const char* name) {
    auto* v = new ExpMgrView(parent);
    v->SetName(name ? name : kBuilderName);
    return v;
}

bool ExpMgrView::AddExperiment(const char* feature, Viewable* obj) {
    if (!obj || obj == this) return false;
    for (const Entry& e : m_entries)
        if (e.obj == obj) return false;
    m_entries.push_back(Entry{Text(feature), obj});
    obj->AddDeathPostee(this);
    if (Document* doc = OwnerDocument(); doc && obj->OwnerDocument() == doc) doc->Own(obj);
    return true;
}

Viewable* ExpMgrView::Experiment(int i) const {
    return i >= 0 && i < NumberOfExperiments() ? m_entries[static_cast<size_t>(i)].obj : nullptr;
}

Text ExpMgrView::FeatureName(int i) const {
    return i >= 0 && i < NumberOfExperiments() ? m_entries[static_cast<size_t>(i)].feature : Text();
}

void ExpMgrView::DisconnectDeadObject(Viewable* dead) {
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it->obj == dead ? m_entries.erase(it) : it + 1;
    Viewable::DisconnectDeadObject(dead);
}

bool ExpMgrView::StoreClassData(BinaryFile& file) {
    bool ok = file.WriteUInt(static_cast<uint32_t>(m_entries.size()));
    for (size_t i = 0; ok && i < m_entries.size(); ++i)
        ok = file.WriteText(m_entries[i].feature) && StorePointer(file, m_entries[i].obj);
    return ok;
}

bool ExpMgrView::RecallClassData(BinaryFile& file) {
    uint32_t n = 0;
    if (!file.ReadUInt(n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        Text feature;
        Viewable* obj = nullptr;
        if (!file.ReadText(feature) || !RecallPointerX(file, obj, ViewableObject)) return false;
        // A reference that did not come back (logged by the case file) is dropped.
        if (obj) AddExperiment(feature.c_str(), obj);
    }
    return true;
}
