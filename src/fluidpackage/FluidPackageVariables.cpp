// The fluid package's variables as the host reads and writes them: the
// estimation settings, the interaction-parameter matrices, the flash
// settings, texts, dimensions, choice lists and attached objects.
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/AvailCompList.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "host/Module.h"
#include "models/liquid/AijEstimation.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"

namespace {

bool IsObjectVar(const VarDescription& vd, const ObjectTypeInfo* type, int number) {
    return type && vd.objectType == type && vd.Number() == number;
}

}  // namespace

// ---- Attached objects --------------------------------------------------------

AvailCompList* FluidPackage::GetAvailCompList() {
    if (!myAvailCompList) myAvailCompList = new AvailCompList(this);
    return myAvailCompList;
}

void FluidPackage::ReleaseHostFace() {
    delete myDialogue;
    myDialogue = nullptr;
    delete myAvailCompList;
    myAvailCompList = nullptr;
    delete myAijEstimation;
    myAijEstimation = nullptr;
}

Viewable* FluidPackage::AttachedObject(const VarDescription& vd) {
    if (vd.IsSelf()) return this;
    Viewable* found = nullptr;
    if (IsObjectVar(vd, AvailCompListObject, 200)) {
        found = GetAvailCompList();
    } else if (IsObjectVar(vd, ComponentManagerObject, 200)) {
        found = myComponentManager;
    } else if ((IsObjectVar(vd, CompObject, 200) || IsObjectVar(vd, QnPureCompObject, 200)) &&
               vd.IndexCount() >= 1) {
        const int i = vd.Offset(1);
        found = (myComponentManager && i >= 0 && i < myComponentManager->ActualNC()) ? myComponentManager->Comp(i)
                                                                                      : nullptr;
    } else if (IsObjectVar(vd, COMFPackSetupObject, 100)) {
        found = myCOMSetup;
    } else {
        return Viewable::AttachedObject(vd);
    }
    if (found && vd.GetNextLink()) return found->AttachedObject(*vd.GetNextLink());
    return found;
}

Text FluidPackage::AttachedName(Viewable* obj) {
    if (!obj) return Viewable::AttachedName(obj);
    if (obj == myAvailCompList) return Text("AvailCompList.200");
    if (obj == myComponentManager) return Text("ComponentManager.200");
    if (obj == myCOMSetup) return Text("COMFPackSetup.100");
    for (int i = 0; myComponentManager && i < myComponentManager->ActualNC(); ++i)
        if (obj == myComponentManager->Comp(i))
            return Text::Format("Comp.200(%s)", myComponentManager->Comp(i)->GetName().c_str());
    return Viewable::AttachedName(obj);
}
