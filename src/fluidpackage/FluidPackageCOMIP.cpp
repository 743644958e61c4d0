// FluidPackage: the package's own interaction-parameter sets carried into
// the framework's matrices, the framework's parameter faces handed out, the
// components of an extended package, and the set-up as an attached object.
#include <memory>
#include <vector>

#include "calvex_api/ExtensionHandler.h"
#include "calvex_api/ModelSet.h"
#include "calvex_api/PropertyManager.h"
#include "components/ComponentCOM.h"
#include "components/ComponentList.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "databases/ComponentNameIndex.h"
#include "databases/IPInfo.h"
#include "databases/IPLists.h"
#include "databases/IPManager.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/COMSetupCalls.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "nexum/Messages.h"
#include "oswin/SafeArray.h"

namespace {

// The place (from 0) of id among the extension's components; 0 when the
// extension does not list it or gives no list.
int ExtensionPlaceOf(ICOMExtensionHandler* handler, long id) {
    if (!handler) return 0;
    LONG count = 0;
    VARIANT_BOOL picks = VARIANT_FALSE;
    VARIANT ids, names;
    VariantInit(&ids);
    VariantInit(&names);
    int place = 0;
    LONG lower = 0, upper = -1;
    if (handler->PreSetCmpInfo(&count, &picks, &ids, &names) == S_OK && (ids.vt & VT_ARRAY) && ids.parray &&
        SafeArrayGetLBound(ids.parray, 1, &lower) == S_OK &&
        SafeArrayGetUBound(ids.parray, 1, &upper) == S_OK) {
        for (LONG i = lower; i <= upper; ++i) {
            LONG value = 0;
            if (SafeArrayGetElement(ids.parray, &i, &value) == S_OK && value == id) {
                place = static_cast<int>(i - lower);
                break;
            }
        }
    }
    VariantClear(&ids);
    VariantClear(&names);
    return place;
}

}  // namespace

Text FluidPackage::MapPaneModelName(const Text& key) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"pr", "PR"},       {"srk", "SRK"},       {"kd", "SRK"},        {"zj", "SRK"},
        {"rk", "SRK"},      {"prsv", "PRSV"},     {"marg", "MARGULES"}, {"vanl", "VANLAAR"},
        {"wl", "WILSON"},   {"nrtl", "NRTL"},     {"uq", "UNIQUAC"},    {"cn", "CN"},
        {"gnrtl", "GNRTL"}, {"virial", "VIRIAL"}, {"hmix", "RKHMIX"},
    };
    for (const auto& row : kNames)
        if (key == row.first) return Text(row.second);
    return key;
}

int FluidPackage::COMPaneOf(const Text& model, int pane) {
    if (model == "VIRIAL") return -1;
    if (model == "PRSV") return pane == 0 ? 0 : -1;
    if (model == "NRTL") {
        // The framework orders the two NRTL energy parameters the other way.
        if (pane == 1) return 2;
        if (pane == 2) return 1;
    }
    if (model == "GNRTL") {
        static const int kMap[] = {0, 1, 5, 6, 2, 3, 4};
        if (pane >= 0 && pane < 7) return kMap[pane];
    }
    return pane;
}

double FluidPackage::COMValueOf(const Text& model, int comPane, double value) {
    // The framework's Chien-Null option takes no 5 and no value above it:
    // an option near 5 becomes 0, anything above 5.5 the option 5.
    if (model == "CN" && comPane == 3) {
        if (value > 4.5 && value < 5.5) return 0.0;
        if (value > 5.5) return 5.0;
    }
    return value;
}

void FluidPackage::SetOldIPsInCOMCalvex() {
    if (!myComponentManager || !myCOMSetup || !myComponentManager->GetIPManager()) return;
    const int n = myComponentManager->ActualNC();
    IPInfoList& sets = myComponentManager->GetIPManager()->GetIPInfoList();
    for (int s = 0; s < sets.Count(); ++s) {
        IPInfo* set = sets[s];
        if (!set) continue;
        const Text model = MapPaneModelName(set->GetName());
        myIPInfo = set;
        myIPInfoKey = set->GetName();
        // The old values are read whole before any write: the framework may
        // keep its parameters in this very set, and the panes it orders
        // differently would otherwise be read after being overwritten.
        const int panes = set->GetVectorLength();
        std::vector<double> old(static_cast<size_t>(panes) * n * n);
        // GetKij reads a symmetric parameter from its stored pair.
        for (int p = 0; p < panes; ++p)
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) old[(static_cast<size_t>(p) * n + i) * n + j] = set->GetKij(i, j, p);
        plat::RunOnMainThread([&] {
            for (int p = 0; p < panes; ++p) {
                const int q = COMPaneOf(model, p);
                if (q < 0) continue;
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) {
                        // An empty value is no parameter: writing it would
                        // mark the pair as the user's, and a reset of the
                        // parameters would then pass it by.
                        const double v = old[(static_cast<size_t>(p) * n + i) * n + j];
                        if (plat::IsEmptyValue(v)) continue;
                        myCOMSetup->SetSpecificIPsByPane(i, j, q, COMValueOf(model, q, v), model);
                    }
            }
        });
    }
}

long FluidPackage::GetCOMCalvexInteractionParameterPointers(IIPValueWrite*& setup, IIPValueRead*& extract) {
    return plat::RunOnMainThread<long>(static_cast<long>(E_FAIL), [&]() -> long {
        HRESULT hr = E_FAIL;
        IDispatch* parameters = nullptr;
        if (myCOMPropertyManager) {
            comsetup::Wide model(myCOMSetup ? myCOMSetup->GetSelectedIPModelName() : Text());
            hr = myCOMPropertyManager->get_InteractionParameters(model.s, &parameters);
        }
        if (hr != S_OK || !parameters) {
            ErrorMsg("COMCalvex-get_InteractionParametersFailed",
                     static_cast<long>(hr == S_OK ? E_FAIL : hr));
            if (parameters) parameters->Release();
            return static_cast<long>(hr == S_OK ? E_FAIL : hr);
        }
        hr = parameters->QueryInterface(IIPValueRead::iid, reinterpret_cast<void**>(&extract));
        if (hr == S_OK) hr = parameters->QueryInterface(IIPValueWrite::iid, reinterpret_cast<void**>(&setup));
        if (hr != S_OK) ErrorMsg("COMCalvex-QIFailed", static_cast<long>(hr));
        parameters->Release();
        return static_cast<long>(hr);
    });
}

unsigned char FluidPackage::AddExtPkgComponent(long position, ICOMExtensionHandler* handler) {
    if (position < 1) return 0;
    // The available list shows the set-up's search index: the name entry at
    // that place of its current list (the matches while a search is active)
    // names the component. Without the index, or for a databank's entries,
    // nothing is found.
    GenIndex* index = myCOMSetup ? myCOMSetup->GetGenIndex() : nullptr;
    if (!index || !index->HoldsNames()) return 0;
    const bool searching = !index->GetPattern().IsEmpty();
    const int count = searching ? index->MatchCount() : index->Count();
    if (position > count) return 0;
    const GenIndexItem* item = searching ? index->Match(static_cast<int>(position - 1))
                                         : index->Item(static_cast<int>(position - 1));
    const auto* entry = item ? static_cast<const CompName*>(item->entry) : nullptr;
    if (!entry) return 0;
    return AddExtPkgComponentById(entry->GetId(), handler);
}

unsigned char FluidPackage::AddExtPkgComponentById(long id, ICOMExtensionHandler* handler) {
    if (FindInList(id, mySelectedNames)) {
        SignalBusy(false);
        return 1;
    }
    CompNameList* all =
        FluidPackageManager::CompDBMan ? FluidPackageManager::CompDBMan->GetAllComponentNames() : nullptr;
    CompName* source = all ? FindInList(id, *all) : nullptr;
    if (!source) return 0;

    FreePropInfo();
    const bool comOK = myCOMSetup ? myCOMSetup->COMAddComponent(id) : true;
    NewFlashManager();
    if (comOK && myComponentManager &&
        myComponentManager->AddExtPkgComponent(id, ExtensionPlaceOf(handler, id), handler)) {
        NewPropInfo();
        BroadcastChange(FluidPackageDependent::ComponentsChanged, nullptr);
        mySelectedNames += new CompName(*source);
        return 1;
    }
    ErrorMsg("NotEnoughCompInfo");
    NewPropInfo();
    return 0;
}

void FluidPackage::SetCOMIPsByPane(int i, int j, int pane, double value) {
    if (myCOMSetup) myCOMSetup->SetNormalIPsByPane(i, j, pane, value);
}

