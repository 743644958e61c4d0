// The fluid package's text commands: views, components from the available
// list or by id, the property package, the estimation of binary
// activity-model coefficients, the modified parameters, the flash settings
// and the export to the flowsheet host.
#include <cctype>
#include <cmath>
#include <memory>

#include "bramcore/CaseManager.h"
#include "calvex_api/ModelSet.h"
#include "components/CompName.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "databases/ComponentNameIndex.h"
#include "databases/IPInfo.h"
#include "databases/IPLists.h"
#include "flash/FlashControl.h"
#include "fluidpackage/AvailCompList.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FPExporter.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyPackageCatalogue.h"
#include "framework/PropertyPackageInfo.h"
#include "models/liquid/AijEstimation.h"
#include "nexum/Document.h"
#include "nexum/HostRange.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"

namespace {

constexpr int kNoMatchIndex = 9999;
constexpr double kCelsius = 273.15;

// The argument as a whole number, or false (a fraction, such as 1.5, is
// no whole number and is not cut to one).
bool NumberArg(Text& rest, long& value) {
    const Text token = rest.Token();
    const double v = plat::CommandNumber(token);
    if (!plat::HostRange::Whole(-2147483647.0, 2147483647.0).Holds(v)) return false;
    value = static_cast<long>(v);
    return true;
}

CompNameList* AllNames() {
    return FluidPackageManager::CompDBMan ? FluidPackageManager::CompDBMan->GetAllComponentNames() : nullptr;
}

// The component id of entry n of the list's current view; -1 when there is
// none or the entries are no component-name records.
long ViewEntryId(AvailCompList* list, long n) {
    if (!list || n < 1 || n > 0x7FFFFFFF || !list->HoldsNames()) return -1;
    const GenIndexItem* item = list->ViewEntry(static_cast<int>(n));
    if (!item || !item->entry) return -1;
    return static_cast<const CompName*>(item->entry)->GetId();
}

// Reads the parameters of the model being fitted through the framework's
// value-reading face; the pane is the parameter's index.
class FrameworkParameterReader : public AijParameterReader {
public:
    explicit FrameworkParameterReader(IIPValueRead* read) : m_read(read) {}
    long GetParameter(int i, int j, int k, double* value) override {
        if (!m_read || !value) return 1;
        return m_read->get_Value(k, i, j, value) == S_OK ? 0 : 1;
    }

private:
    IIPValueRead* m_read;
};

void Open(Viewable* obj) {
    if (obj) (void)obj->Message("View");
}

}  // namespace

bool FluidPackage::Message(const Text& text) {
    Text rest = text;
    const Text command = rest.Token();
    auto* manager = dynamic_cast<FluidPackageManager*>(CaseFluidPackageManager(OwnerDocument()));
    ComponentDBManager* db = FluidPackageManager::CompDBMan;

    if (command == "References") {
        RenewBibliography();
        (void)Message("View ReferencesView");
        return true;
    }
    if (command == "Delete") {
        // The package deletes itself: "Delete 1" is no way to remove a component.
        if (plat::RefusesCommandArguments(*this, command, rest)) return true;
        if (manager) (void)manager->Message(Text("Delete ") + GetName());
        return true;
    }
    if (command == "OpenPage") {
        (void)Viewable::Message(Text::Format("ViewCompact DefaultView %d", PageNumber()));
        return true;
    }
    if (command == "AddForeignComp") {
        const int kind = ForeignDatabankKind();
        if (kind > 0)
            Open(ComponentDBManager::MakeForeignComponent(static_cast<ForeignDBTypes>(kind), rest.Token()));
        return true;
    }
    if (command == "SaveModIP") {
        if (myIPInfo && ResponseMsg("ModIPSaved", 2) == 1) (void)myIPInfo->WriteModified();
        return true;
    }
    if (command == "Edit" || command == "Clone") {
        // The entry of the search to edit or copy; a word that names no
        // entry is refused as "Add" refuses it.
        Text given = rest;
        given.Trim();
        long n = 0;
        const long id = NumberArg(rest, n) ? ViewEntryId(myAvailCompList, n) : -1;
        if (id < 0 || !db) {
            ErrorMsg("NoSuchSearchEntry", myAvailCompList ? myAvailCompList->GetAbbrev() : Text(), given);
            return true;
        }
        if (command == "Edit") {
            if (manager) Open(db->GetForEdit(id));
        } else {
            Open(db->GetCloneOf(id));
        }
        return true;
    }
    if (command == "RemoveComp") {
        if (myRecalledWithCOM) return Viewable::Message(text);
        const Text name = rest.Token();
        bool found = false;
        for (int k = 0; k < mySelectedNames.Count(); ++k) {
            CompName* entry = mySelectedNames[k];
            if (!entry || entry->GetName() != name) continue;
            found = true;
            if (RemoveComponent(entry->GetId())) {
                mySelectedNames -= entry;
                delete entry;
            }
            break;
        }
        if (!found) ErrorMsg("NoSuchComponent", name);
        return true;
    }
    if (command == "ViewComp") {
        Open(FindSelected(rest.Token()));
        return true;
    }
    if (command == "Hypo") {
        if (db) Open(db->GetNewHypo());
        return true;
    }
    if (command == "SelectTop") {
        (void)Message("Add 1");
        if (myAvailCompList) myAvailCompList->ClearAbbrev();
        return true;
    }
    if (command == "Add") {
        // An entry of the search is a whole number from 1; any other word
        // names no entry and adds nothing.
        const Text token = rest.Token();
        const double n = token.IsNumber() ? token.MakeDouble() : 0.0;
        if (!(n >= 1.0 && n <= 2147483647.0) || n != std::floor(n)) {
            ErrorMsg("NoSuchSearchEntry", myAvailCompList ? myAvailCompList->GetAbbrev() : Text(), token);
            return true;
        }
        SignalBusy(true);
        (void)AddFromList(static_cast<int>(n));
        SignalBusy(false);
        return true;
    }
    if (command == "AddId") {
        Text given = rest;
        given.Trim();
        long id = 0;
        if (NumberArg(rest, id))
            (void)AddById(id);
        else
            ErrorMsg("NoSuchComponent", given);
        return true;
    }
    if (command == "SelectPP") {
        long index = 0;
        if (NumberArg(rest, index)) (void)SelectPP(static_cast<int>(index));
        return true;
    }
    if (command == "PreCalculate") {
        (void)PreCalculate();
        return true;
    }
    if (command == "Calculate") {
        (void)Calculate();
        return true;
    }
    if (command == "QuarnDataType" || command == "DromiTarvoDataType") return true;
    if (command == "ResetFlashControl") {
        if (myFlashControl) myFlashControl->Reset(true);
        BroadcastChange(FluidPackageDependent::FlashSettings, nullptr);
        return true;
    }
    if (command == "ExportFPToTARVO") {
        // The set-up writes the package files into the models directory,
        // where the flowsheet host's script imports them.
        SignalBusy(true);
        if (myCOMSetup) (void)myCOMSetup->AutoExportFP();
        FPExporter exporter;
        const bool exported = exporter.Run();
        SignalBusy(false);
        ErrorMsg(exported ? "ExportFluidPackageSuccess" : "ExportFluidPackageFailed");
        return true;
    }
    return Viewable::Message(text);
}

// ---- Components --------------------------------------------------------------------

bool FluidPackage::AddFromList(int n) {
    if (!myAvailCompList && pSession() && pSession()->PlayingBackScript()) (void)GetAvailCompList();
    AvailCompList* list = myAvailCompList;
    const GenIndexItem* item = list && n >= 1 ? list->ViewEntry(n) : nullptr;
    if (!item || !item->entry) {
        ErrorMsg("NoSuchSearchEntry", list ? list->GetAbbrev() : Text(), Text::Format("%d", n));
        return false;
    }
    long id = -1;
    if (list->HoldsNames()) {
        id = static_cast<const CompName*>(item->entry)->GetId();
    } else {
        auto* entry = const_cast<ComponentIndexItem*>(static_cast<const ComponentIndexItem*>(item->entry));
        ComponentInfo* made =
            ComponentDBManager::MakeForeignComponent(static_cast<ForeignDBTypes>(list->GetSource()), entry);
        if (!made) return false;
        id = made->IdGet();
    }
    if (FindInList(id, mySelectedNames)) return true;
    CompNameList* all = AllNames();
    CompName* source = all ? FindInList(id, *all) : nullptr;
    if (!source) return false;
    // Family 1 marks a solid, which the fluid phases of a package do not take.
    if (source->GetFamily() == 1) {
        ErrorMsg("QnNoSolidSupport");
        return false;
    }
    // A package on the steam tables describes water and nothing else.
    if (myCOMSetup && myCOMSetup->TakesWaterOnly() && id != plat::kWaterId) {
        ErrorMsg("ModelDescribesWaterOnly", Text("Steam"), source->GetName());
        return false;
    }
    if (!AddComponent(id)) return false;
    mySelectedNames += new CompName(*source);
    // Pairs of the new component that neither the database nor the user
    // filled take the cubic equation's correlated kij.
    if (myCOMSetup) myCOMSetup->ResetKijs();
    return true;
}

bool FluidPackage::AddById(long id) {
    CompNameList* all = AllNames();
    CompName* source = all ? FindInList(id, *all) : nullptr;
    if (!source) {
        ErrorMsg("NoSuchComponent", Text::Format("%ld", id));
        return false;
    }
    if (CompName* held = FindInList(id, mySelectedNames)) {
        ErrorMsg("ComponentAlreadyInPackage", held->GetName());
        return false;
    }
    if (source->GetFamily() == 1) {
        ErrorMsg("QnNoSolidSupport");
        return false;
    }
    // A package on the steam tables describes water and nothing else.
    if (myCOMSetup && myCOMSetup->TakesWaterOnly() && id != plat::kWaterId) {
        ErrorMsg("ModelDescribesWaterOnly", Text("Steam"), source->GetName());
        return false;
    }
    if (!AddComponent(id)) {
        ErrorMsg("NotEnoughCompInfo");
        return false;
    }
    mySelectedNames += new CompName(*source);
    return true;
}

// ---- Property package -------------------------------------------------------------

bool FluidPackage::SelectPP(int index) {
    myPPIndex = index;
    if (index == kNoMatchIndex) return true;
    bool made = true;
    PropertyPackageCatalogue& catalogue = ThePropertyPackageCatalogue();
    if (!catalogue.IsLoaded()) catalogue.Load();
    const TextVector& names = catalogue.SelectedNames();
    if (index >= 0 && index < names.Count()) {
        PropertyPackageInfo* info = catalogue.FindPackage(names[index]);
        made = SetPropertyPackage(info ? info->GetName() : names[index], false);
        if (!made) ErrorMsg("PPAddFail");
    }
    // The sets of the new package are offered afresh.
    if (myIPSetEnum) myIPSetEnum->Release();
    myIPSetEnum = nullptr;
    myIPInfo = nullptr;
    return made;
}

// ---- Estimation of binary coefficients ---------------------------------------

bool FluidPackage::PreCalculate() {
    switch (myEstimationSelect) {
        case 0:
        case 2:
            myEstMethodInUse = myEstMethodIndex[myEstimationSelect];
            myDialogueOpen = 0;
            return Message("Calculate");
        case 1: {
            myEstMethodInUse = myEstMethodIndex[1];
            const int code = MethodCodeOfItem(1, myEstMethodInUse);
            if (code < 10 || code > 12) {
                myDialogueOpen = 0;
                return Message("Calculate");
            }
            // The user's points first: a dialogue of the method's kind.
            const int kind = code - 9;
            delete myDialogue;
            myDialogue = new FPDialogue(this, kind, myIPSelectedX, myIPSelectedY);
            myDialogueOpen = 1;
            (void)myDialogue->Message(kind == FPDialogue::Azeotrope ? "PageNum 1" : "PageNum 0");
            (void)myDialogue->Message("View");
            return true;
        }
        default:
            return false;
    }
}

bool FluidPackage::Calculate() {
    const int scope = myEstimationSelect;
    if (myIPSelectedX == myIPSelectedY && scope == 1) {
        ErrorMsg("QnCanNotCalcXEQY");
        return false;
    }
    // The set being fitted: the one of the set-up's chosen
    // interaction-parameter model, else the set the package shows.
    Text model = myCOMSetup ? myCOMSetup->GetSelectedIPModelName() : Text();
    IPInfo* set = nullptr;
    IPInfoList* sets = GetIPInfoList();
    for (int k = 0; !model.IsEmpty() && sets && k < sets->Count() && !set; ++k)
        if ((*sets)[k] && MapPaneModelName((*sets)[k]->GetName()) == model) set = (*sets)[k];
    if (!set) set = myIPInfo;
    if (model.IsEmpty() && set) model = MapPaneModelName(set->GetName());

    const int scopeForMethod = scope == 0 || scope == 1 ? scope : 2;
    AijEstimationBlock spec;
    spec.nPoints = myPointNum;
    spec.nComponents = 2;
    spec.i = myIPSelectedX;
    spec.j = myIPSelectedY;
    spec.x1Start = myLowFraction;
    spec.x1End = myUpFraction;
    spec.P = myEstPressure;
    spec.T = myEstTemperature + kCelsius;
    spec.unused = 0;
    spec.method = MethodCodeOfItem(scopeForMethod, myEstMethodInUse);
    spec.mode = 2;

    // The framework's faces of the model's parameters: the estimation reads
    // through them; the fitted values are stored with the method's status.
    IIPValueWrite* comWrite = nullptr;
    IIPValueRead* comRead = nullptr;
    const bool faces = myCOMPropertyManager && GetCOMCalvexInteractionParameterPointers(comWrite, comRead) == S_OK;
    FrameworkParameterReader comReader(faces ? comRead : nullptr);
    IPInfoParameterAccess access(set, spec.method >= 0 ? spec.method : IPMethodNotSet);
    AijEstimationRequest request;
    request.componentManager = myComponentManager;
    request.package = GetPropertyPackage();
    request.ip = set;
    request.modelName = model;
    request.reader = faces ? static_cast<AijParameterReader*>(&comReader) : &access;
    request.writer = &access;

    const auto table = [&](int i, int j) {
        AijEstimationBlock block = spec;
        block.i = i;
        block.j = j;
        return std::make_unique<AijEstimationData>(&block, myComponentManager, GetPropertyPackage());
    };
    bool ok = true;
    const int n = NumberofComponents();
    switch (scope) {
        case 0: {
            const int pane = myCOMSetup ? myCOMSetup->GetSelectedIPPane() : 0;
            SignalBusy(true);
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j)
                    if (!EstimateBinaryAij(&request, i, j, pane, table(i, j).get())) ok = false;
            SignalBusy(false);
            break;
        }
        case 1:
            if (!myDialogueOpen) {
                delete myAijEstimation;
                myAijEstimation = new AijEstimationData(&spec, myComponentManager, GetPropertyPackage());
            }
            SignalBusy(true);
            ok = EstimateBinaryAij(&request, myIPSelectedX, myIPSelectedY, 0, myAijEstimation);
            SignalBusy(false);
            delete myAijEstimation;
            myAijEstimation = nullptr;
            myDialogueOpen = 0;
            break;
        case 2:
            // Every other component against X; the pair of X with itself
            // has nothing to fit and does not count against the outcome.
            SignalBusy(true);
            for (int j = 0; j < n; ++j)
                (void)EstimateBinaryAij(&request, myIPSelectedX, j, 0, table(myIPSelectedX, j).get());
            SignalBusy(false);
            break;
        default:
            ok = false;
            break;
    }
    Release(comRead);
    Release(comWrite);
    if (myComponentManager) (void)myComponentManager->BroadcastModifiedComponents();
    BroadcastChange(FluidPackageDependent::InteractionParameters, nullptr);
    if (!ok) ErrorMsg("QnAIJestError");
    return ok;
}
