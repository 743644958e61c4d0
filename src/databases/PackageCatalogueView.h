// PackageCatalogueView: the host's way to the package catalogue (prp.db)
// while no fluid package offers its choice of packages. The host filters the
// catalogue by liquid and vapour class, reads the names and keys of the
// packages that pass, adds databank components and builds packages over them
// with a component manager of the view's own.
//
//   "LiquidClass"/100, "VapourClass"/100 (text) the class filters, "<ANY>"
//                          at first; writing one selects the packages again
//   "Names"/100[k]         (text) the name of selected package k
//   "Keys"/100[k]          (text) its key
//   "Count"/100            the number of selected packages
//   "NComponents"/100      the number of components added
//   "Built"/100            the number of packages built
//   "Usable"/100[k]        1 when built package k is usable, else 0
//   Message "AddComponent ID"  adds the databank component of that id
//                              ("CompNotAdded" with the id when it cannot)
//   Message "Build KEY"        builds the package of that key over the
//                              components ("NoPP" with the key when it cannot)
//
// The view uses the process's component database manager, or makes one of
// its own when there is none. It is not kept in the case.
#pragma once
#include "nexum/Text.h"
#include "nexum/Viewable.h"

class ComponentDBManager;
class ComponentManager;

class PackageCatalogueView : public Viewable {
public:
    explicit PackageCatalogueView(ObjectInstanceInfo& info);
    ~PackageCatalogueView() override;
    PackageCatalogueView(const PackageCatalogueView&) = delete;
    PackageCatalogueView& operator=(const PackageCatalogueView&) = delete;

    double Value(const VarDescription& vd) override;
    Text TextValue(const VarDescription& vd) override;
    void SpecifyText(const VarDescription& vd, const Text& text) override;
    void Dimensions(const VarDescription& vd, DimInfo& dims) override;
    bool Message(const Text& text) override;

private:
    // The component manager the packages are built by, made on first use.
    ComponentManager* Manager();
    // Selects the catalogue's packages with the present filters.
    void Select();

    Text m_liquid;
    Text m_vapour;
    ComponentDBManager* m_ownDBManager = nullptr;
    ComponentManager* m_manager = nullptr;
};

// The host type of the view: "PackageCatalogueViewObject".
extern const ObjectTypeInfo* const PackageCatalogueViewObject;
