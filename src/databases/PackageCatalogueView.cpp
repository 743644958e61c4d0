/*
 * Turns the host's variable reads, writes and messages into calls on the package catalogue and on
 * a component manager. Writing a class filter runs the selection again, and its result lives in
 * the catalogue, from which names, keys and counts are read back. The component manager comes into
 * being with the first message that needs it; reads do not create it and report zero until then.
 * Components and built packages gather in that manager and go with the view.
 */
#include "databases/PackageCatalogueView.h"

#include <algorithm>

#include "components/ComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "framework/PropertyPackage.h"
#include "framework/PropertyPackageCatalogue.h"
#include "framework/PropertyPackageInfo.h"
#include "nexum/Messages.h"

namespace {

class PackageCatalogueViewObjectInfoT : public ObjectTypeInfo {
public:
    PackageCatalogueViewObjectInfoT()
        : ObjectTypeInfo("PackageCatalogueViewObject", ViewableObject, "PackageCatalogueView", 0, 1,
                         "ppview") {}
    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override {
        return new PackageCatalogueView(info);
    }
};
PackageCatalogueViewObjectInfoT thePackageCatalogueViewObjectInfoT;

// The number and the name must both match, so the same name under another number falls through to
// Viewable.
bool Is(const VarDescription& vd, const char* name) {
    return vd.Number() == 100 && vd.VariableIs(name);
}

// The packages a component manager holds before the ones built here: the
// three estimation packages.
constexpr int kEstimationPackages = 3;

}  // namespace

const ObjectTypeInfo* const PackageCatalogueViewObject = &thePackageCatalogueViewObjectInfoT;

PackageCatalogueView::PackageCatalogueView(ObjectInstanceInfo& info)
    : Viewable(info), m_liquid(AnyText()), m_vapour(AnyText()) {
    SetShouldStore(false);
    // Selecting here lets the names and keys be read before a filter has been written.
    Select();
}

// The component manager goes first because it was made over the database manager. A shared
// database manager is not deleted: m_ownDBManager is set only when the view made its own.
PackageCatalogueView::~PackageCatalogueView() {
    delete m_manager;
    delete m_ownDBManager;
}

ComponentManager* PackageCatalogueView::Manager() {
    if (m_manager) return m_manager;
    // The cast gives null both when there is no registry and when it is of another type; either
    // way the view makes its own manager.
    ComponentDBManager* db = dynamic_cast<ComponentDBManager*>(plat::GetComponentNameRegistry());
    if (!db) {
        // A manager of the view's own lives and dies with it, outside the case.
        m_ownDBManager = new ComponentDBManager(this);
        m_ownDBManager->SetShouldStore(false);
        db = m_ownDBManager;
    }
    // Owned by the database manager's side: its components come from there.
    m_manager = new ComponentManager(db);
    return m_manager;
}

void PackageCatalogueView::Select() {
    ThePropertyPackageCatalogue().SelectPackages(m_liquid, m_vapour);
}

double PackageCatalogueView::Value(const VarDescription& vd) {
    if (Is(vd, "Count")) return ThePropertyPackageCatalogue().SelectedNames().Count();
    if (Is(vd, "NComponents")) return m_manager ? m_manager->ActualNC() : 0;
    // The estimation packages are not counted: a manager with five packages reports 2. The lower
    // bound of 0 covers one that holds fewer than three.
    if (Is(vd, "Built")) return m_manager ? std::max(m_manager->NPackage() - kEstimationPackages, 0) : 0;
    if (Is(vd, "Usable")) {
        const int k = vd.Offset(1);
        // Package k of the host is k + 3 in the manager, so 0 reads the fourth. A negative offset
        // is refused, as it would reach the estimation packages.
        PropertyPackage* pp = m_manager && k >= 0 ? m_manager->GetPP(kEstimationPackages + k) : nullptr;
        return pp && pp->IsUsable() ? 1.0 : 0.0;
    }
    return Viewable::Value(vd);
}

Text PackageCatalogueView::TextValue(const VarDescription& vd) {
    if (Is(vd, "LiquidClass")) return m_liquid;
    if (Is(vd, "VapourClass")) return m_vapour;
    if (Is(vd, "Names") || Is(vd, "Keys")) {
        PropertyPackageCatalogue& catalogue = ThePropertyPackageCatalogue();
        const Text& name = catalogue.SelectedNames()[vd.Offset(1)];
        if (Is(vd, "Names")) return name;
        const PropertyPackageInfo* record = name.IsEmpty() ? nullptr : catalogue.FindPackage(name);
        return record ? record->GetKey() : Text();
    }
    return Viewable::TextValue(vd);
}

void PackageCatalogueView::SpecifyText(const VarDescription& vd, const Text& text) {
    if (Is(vd, "LiquidClass"))
        m_liquid = text;
    else if (Is(vd, "VapourClass"))
        m_vapour = text;
    else
        return Viewable::SpecifyText(vd, text);
    Select();
}

void PackageCatalogueView::Dimensions(const VarDescription& vd, DimInfo& dims) {
    if (Is(vd, "Names") || Is(vd, "Keys"))
        return dims.AddDim(ThePropertyPackageCatalogue().SelectedNames().Count());
    if (Is(vd, "Usable"))
        return dims.AddDim(m_manager ? std::max(m_manager->NPackage() - kEstimationPackages, 0) : 0);
    Viewable::Dimensions(vd, dims);
}

bool PackageCatalogueView::Message(const Text& text) {
    Text rest = text;
    const Text command = rest.Token();
    const Text argument = rest.Token();
    if (command == "AddComponent") {
        // Text that is no number becomes 0 and is refused before Manager() is called, so a bad id
        // creates no manager. True means that the command was recognised; a failure shows through
        // the error message.
        const long id = argument.IsNumber() ? argument.MakeLong() : 0;
        if (id <= 0 || !Manager()->AddComponent(static_cast<int>(id), 0)) ErrorMsg("CompNotAdded", id);
        return true;
    }
    if (command == "Build") {
        // GetPP finds a package already built, else reads it from the catalogue.
        if (argument.IsEmpty() || !Manager()->GetPP(argument)) ErrorMsg("NoPP", argument);
        return true;
    }
    return Viewable::Message(text);
}
