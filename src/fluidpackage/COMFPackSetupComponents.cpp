// COMFPackSetup: the compounds of the framework's collection, the package
// rebuilt after a model choice, single model options, and the search index
// filled from the framework's database.
#include <memory>

#include "calvex_api/BasicCompound.h"
#include "calvex_api/CalvexGuids.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "calvex_api/ExtensionHandler.h"
#include "calvex_api/PropertyManager.h"
#include "components/ComponentList.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "databases/ComponentNameIndex.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/COMSetupCalls.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/COMPropertyMaps.h"
#include "nexum/Messages.h"
#include "oswin/SafeArray.h"

using namespace comsetup;

namespace {

// Marks a phase without a model. It is compared with both the model names and the display names,
// and UpdateCOMCalvex writes it back into the display name of the phase it clears.
constexpr const char* kNone = "<none>";

// The owning fluid package of a set-up, null when it has none.
FluidPackage* OwnerPackage(const COMFPackSetup* setup) {
    // The cast gives null both for a set-up without an owner and for an owner of another type, so
    // callers test the one result for both cases.
    return dynamic_cast<FluidPackage*>(setup->OwnerViewable());
}

// The index of the first entry equal to id in an integer array VARIANT;
// one past the upper bound when none is (and when the array is unreadable).
LONG PositionOf(const VARIANT& ids, long id, bool& found) {
    // Callers must go by found, not by the returned number: an unreadable array returns 0, which
    // is also a valid position. With the bounds 0 to 2 and the values 5, 9, 12, id 9 gives 1 with
    // found true, and id 7 gives 3 with found false.
    found = false;
    if (!(ids.vt & VT_ARRAY) || !ids.parray) return 0;
    LONG lower = 0, upper = -1;
    if (SafeArrayGetLBound(ids.parray, 1, &lower) != S_OK || SafeArrayGetUBound(ids.parray, 1, &upper) != S_OK)
        return 0;
    for (LONG i = lower; i <= upper; ++i) {
        LONG value = 0;
        if (SafeArrayGetElement(ids.parray, &i, &value) == S_OK && value == id) {
            found = true;
            return i;
        }
    }
    return upper + 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Compounds

bool COMFPackSetup::COMAddComponent(long id) {
    // Works in three steps: look for the id among the present compounds, create and append a new
    // one, then tell the extension. The local hr carries the first failure forward, and later
    // steps run only while it is still S_OK.
    return OnMain<bool>(
        [&] {
            if (!m_compoundCollection) return false;
            bool reported = false;
            HRESULT hr = S_OK;
            // Turns whatever went wrong into a failing hr. Callers also come here with codes that
            // do not count as failures, such as S_OK with a null pointer or S_FALSE (1); these
            // become E_FAIL, so the tests of hr against S_OK still stop the work.
            const auto fail = [&](const char* key, HRESULT code) {
                ReportOnce(reported, key, code);
                hr = FAILED(code) ? code : E_FAIL;
            };

            // A compound of that id in the collection already: nothing to add.
            LONG n = 0;
            HRESULT call = m_compoundCollection->GetNumberOfCompounds(&n);
            if (call != S_OK) fail("COMCalvex-GetNumberOfCompoundsFailed", call);
            for (LONG i = 0; hr == S_OK && i < n; ++i) {
                IBasicCompound* compound = nullptr;
                call = m_compoundCollection->GetBasicCompound(i, &compound);
                if (call != S_OK || !compound) {
                    fail("COMCalvex-GetBasicCompoundFailed", call);
                    break;
                }
                LONG present = 0;
                call = compound->get_MerovanceID(&present);
                // The reference is given back before the result is tested, so the failure exit,
                // the early return and the next round all leave nothing held.
                compound->Release();
                if (call != S_OK) {
                    fail("COMCalvex-get_MerovanceIDFailed", call);
                    break;
                }
                // A duplicate counts as success: the caller gets true and the collection is
                // unchanged.
                if (present == id) return true;
            }
            if (hr != S_OK) return false;

            // A new compound of the database component, appended last.
            IDispatch* made = nullptr;
            call = CreateCOMObjectOnMainThread(CLSID_BasicCompound, &made);
            if (call != S_OK || !made) {
                fail("COMCalvex-CompoundCreateFailedInAddComponent", call == S_OK ? E_FAIL : call);
                return false;
            }
            {
                Queried<ICompoundInit> init(made);
                Wide db(m_databasesPath);
                if (!init) {
                    fail("COMCalvex-QIFailed", init.hr);
                } else if ((call = init->InitMethod(db.s, static_cast<LONG>(id))) != S_OK && call != 1) {
                    fail("COMCalvex-InitMethodFailedInAddComponent", call);
                }
                if (hr == S_OK) {
                    Queried<ICompoundCollectionEdit> edit(m_compoundCollection);
                    // When the edit interface is not available, the code of the failed query takes
                    // the place of the call's result, so one test covers both cases.
                    call = edit ? edit->AddLastCompound(made, db.s) : edit.hr;
                    if (call != S_OK) fail("COMCalvex-AddLastCompoundFailedInAddComponent", call);
                }
            }

            // An extended package whose components the user picks learns of it.
            if (hr == S_OK && m_compSelectionStatus == 1 && m_propertyManager) {
                Queried<ICOMExtensionHandler> handler(m_propertyManager);
                if (!handler) {
                    fail("COMCalvex-QIFailed", handler.hr);
                } else {
                    LONG count = 0;
                    VARIANT_BOOL picks = VARIANT_FALSE;
                    VARIANT ids, names;
                    // Both variants are initialised before the call, so that VariantClear further
                    // down is valid whether or not the extension filled them.
                    VariantInit(&ids);
                    VariantInit(&names);
                    call = handler->PreSetCmpInfo(&count, &picks, &ids, &names);
                    if (call != S_OK) {
                        fail("COMCalvex-PreSetCmpInfoFailed", call);
                    } else {
                        bool found = false;
                        // The position comes from the list read before the compound is handed
                        // over, and GetPkgCompInfo is later asked for that same position.
                        const LONG p = PositionOf(ids, id, found);
                        call = handler->AddPkgLastComp(made);
                        if (call != S_OK) {
                            fail("COMCalvex-AddPkgLastCompFailed", call);
                        } else if (found) {
                            // A component the extension does not list has no
                            // values of its own to take.
                            LONG taken = 0;
                            VARIANT props;
                            VariantInit(&props);
                            call = handler->GetPkgCompInfo(p, made, &taken, &props);
                            VariantClear(&props);
                            if (call != S_OK) fail("COMCalvex-GetPkgCompInfoFailed", call);
                        }
                    }
                    VariantClear(&ids);
                    VariantClear(&names);
                }
            }
            // Every path after a successful creation comes through here, so the reference from the
            // creation is released once, whether the later steps worked or not.
            made->Release();
            return hr == S_OK;
        },
        false);
}

// Only the last compound can be taken out through the edit interface used here, so removal at an
// index is a move to the end followed by COMRemoveLastComponent. With 4 compounds and index 1, the
// call is MoveCompound(1, 4).
bool COMFPackSetup::COMRemoveComponent(int index) {
    return OnMain<bool>(
        [&] {
            if (!m_compoundCollection) return false;
            LONG n = 0;
            HRESULT hr = m_compoundCollection->GetNumberOfCompounds(&n);
            if (hr != S_OK) {
                ErrorMsg("COMCalvex-get_NumberOfCompoundsFailed", static_cast<long>(hr));
                return false;
            }
            // The selected pair model and pane are reset before the move, so they are cleared even
            // when the move fails.
            m_selectedIPModel = 0;
            m_selectedIPPane = 0;
            // The collection moves a compound to the place of the count itself
            // to put it behind the last.
            Queried<ICompoundCollectionEdit> edit(m_compoundCollection);
            hr = edit ? edit->MoveCompound(index, n) : edit.hr;
            if (hr != S_OK) {
                ErrorMsg("COMCalvex-MoveCompoundFailed", static_cast<long>(hr));
                return false;
            }
            // Reached only after the move succeeded; otherwise a compound other than the requested
            // one would be removed.
            return COMRemoveLastComponent();
        },
        false);
}

bool COMFPackSetup::COMRemoveLastComponent() {
    return OnMain<bool>(
        [&] {
            if (!m_compoundCollection) return false;
            m_selectedIPModel = 0;
            m_selectedIPPane = 0;
            Queried<ICompoundCollectionEdit> edit(m_compoundCollection);
            if (!edit) {
                ErrorMsg("COMCalvex-MoveCompoundFailed", static_cast<long>(edit.hr));
                return false;
            }
            const HRESULT hr = edit->RemoveLastCompound();
            if (hr != S_OK) {
                ErrorMsg("COMCalvex-RemoveLastCompoundFailed", static_cast<long>(hr));
                return false;
            }
            return true;
        },
        false);
}

// On S_OK the caller owns a reference in out and must release it, as IsCompNonCondensable does. On
// failure out is null. E_POINTER stands for a null out or a null item, E_NOINTERFACE for a set-up
// without a collection.
long COMFPackSetup::Component(int index, IBasicCompound** out) {
    return OnMain<long>(
        [&]() -> long {
            if (out) *out = nullptr;
            if (!out) return static_cast<long>(E_POINTER);
            if (!m_compoundCollection) return static_cast<long>(E_NOINTERFACE);
            IDispatch* item = nullptr;
            HRESULT hr = m_compoundCollection->Item(index, &item);
            if (hr != S_OK || !item) return static_cast<long>(hr == S_OK ? E_POINTER : hr);
            hr = item->QueryInterface(IBasicCompound::iid, reinterpret_cast<void**>(out));
            // The query took its own reference for out, so the one that came with the item is no
            // longer needed, whatever the result.
            item->Release();
            if (hr != S_OK) *out = nullptr;
            return static_cast<long>(hr);
        },
        static_cast<long>(E_FAIL));
}

bool COMFPackSetup::IsCompNonCondensable(int index) {
    return OnMain<bool>(
        [&] {
            IBasicCompound* compound = nullptr;
            if (Component(index, &compound) != S_OK || !compound) return false;
            Queried<ICompoundFlags> flags(compound);
            // Released here, before the flag is tested, so both return paths below have already
            // given back the reference from Component.
            compound->Release();
            VARIANT_BOOL flag = VARIANT_FALSE;
            if (!flags || flags->get_NonCondensable(&flag) != S_OK) return false;
            // Only the framework's own true counts; any other non-zero value
            // is not its answer.
            return static_cast<uint16_t>(flag) == 0xFFFFu;
        },
        false);
}

ComponentInfo* COMFPackSetup::GetSelectedComponentInfoAt(int index) const {
    FluidPackage* owner = OwnerPackage(this);
    ComponentManager* cm = owner ? owner->GetComponentManager() : nullptr;
    // Valid indexes run from 0 to ActualNC() - 1. Anything else, or a set-up without a package or
    // component manager, gives null, which callers must test.
    if (!cm || index < 0 || index >= cm->ActualNC()) return nullptr;
    return cm->Comp(index);
}

void COMFPackSetup::RemoveAllSelectedComponents() {
    FluidPackage* owner = OwnerPackage(this);
    if (!owner) return;
    CompNameList* names = owner->CompNames();
    // The first entry is taken each round, so no index needs adjusting as the list shrinks. The
    // result of the package's removal is ignored, and the entry leaves the list either way.
    while (names->Count() > 0) {
        CompName* entry = (*names)[0];
        if (entry) (void)owner->RemoveComponent(entry->GetId());
        names->Remove(0);
        delete entry;
    }
}

void COMFPackSetup::RebuildIndexFromCOMCalvex(GenIndex* index) {
    if (!m_compoundCollection || !index) return;
    // The names are gathered in a separate list and handed over only when the whole pass
    // succeeded, so a failure leaves the index with the names it had. After the move the index
    // owns the list.
    auto names = std::make_unique<CompNameList>(true);
    if (!ProcessByCOMCalvex(m_compoundCollection, *names, true)) return;
    index->TakeNames(std::move(names));
}

// ---------------------------------------------------------------------------
// Model names

const char* COMFPackSetup::GetModelName() const {
    // The stored name appears only after SetModelName has run once; a later SetSelectedModels
    // alone does not change it.
    return m_modelNameSet ? m_modelName.c_str() : "<none>-<none>";
}

void COMFPackSetup::SetModelName() {
    m_modelNameSet = true;
    // The liquid model comes first, the reverse of the argument order of SetSelectedModels. A
    // vapour model A with a liquid model B gives "B-A".
    m_modelName = m_liquidModelName + "-" + m_vapourModelName;
}

void COMFPackSetup::SetSelectedModels(const Text& vapour, const Text& liquid) {
    m_vapourModelName = vapour;
    m_liquidModelName = liquid;
    m_firstModelFile = true;
}

bool COMFPackSetup::DoesPropPackExist() const {
    // Tests the display names, which UpdateCOMCalvex sets, so models that were chosen but not yet
    // applied do not count here.
    if (m_vapourModelDisplayName == kNone || m_liquidModelDisplayName == kNone) return false;
    FluidPackage* owner = OwnerPackage(this);
    return owner && owner->GetPropertyPackage() != nullptr;
}

void COMFPackSetup::AcknowledgePPStatus(bool extended) {
    if (FluidPackage* owner = OwnerPackage(this)) owner->SetMyPPExt(extended ? 1 : 0);
}

// ---------------------------------------------------------------------------
// The package after a model choice

bool COMFPackSetup::UpdateCOMCalvex(bool recalling) {
    // Applies the names stored by SetSelectedModels. The order matters: the old extension state is
    // read first, then names, package, files, options and extension state follow, and the
    // interaction parameters come last. With recalling set, the dependents are not told of the
    // change.
    return OnMain<bool>(
        [&] {
            if (!m_propertyManager) return false;
            FluidPackage* owner = OwnerPackage(this);
            Queried<ICOMExtensionHandler> handler(m_propertyManager);
            // Read before anything changes, because the comparison further down needs the state of
            // the old models. Without a handler both states stay false and the extension steps are
            // skipped.
            VARIANT_BOOL hadExtension = VARIANT_FALSE;
            if (handler) (void)handler->HasPropertyExtension(&hadExtension);
            // The pairs without parameters were those of the models before
            // the change; the new models name theirs once they are set up.
            m_missingIPs = Text();

            // A phase without a model: no package.
            if (m_vapourModelName == kNone || m_liquidModelName == kNone) {
                SetModelName();
                if (owner) owner->DeletePropertyPackage();
                if (m_vapourModelName == kNone) {
                    SetVaporXMLFile(Text());
                    m_vapourModelDisplayName = kNone;
                } else {
                    SetLiquidXMLFile(Text());
                    m_liquidModelDisplayName = kNone;
                }
                m_packageExternal = false;
                if (owner) owner->SetMyPPExt(0);
                // Any value other than 1 keeps COMAddComponent from passing new compounds to an
                // extension.
                m_compSelectionStatus = 2;
                return true;
            }

            // From here on every exit must switch the busy signal off again; the early ones do so
            // through failed.
            SignalBusy(true);
            SetModelName();
            // The display names and the liquid model's type are those of the
            // new models before the package is made, so that it is told
            // whether both phases share one equation of state.
            XMLPropPkgInfo* vapour = m_vapourModels.Find(m_vapourModelName);
            XMLPropPkgInfo* liquid = m_liquidModels.Find(m_liquidModelName);
            m_vapourModelDisplayName = m_vapourModelName;
            m_liquidModelDisplayName = m_liquidModelName;
            m_liquidModelType = liquid ? liquid->typeText : Text();
            // The package is made from GetModelName, so SetModelName has to come first or it would
            // get the previous pair of models.
            if (owner) (void)owner->SetPropertyPackage(Text(GetModelName()), recalling);
            SetLiquidXMLFile(liquid ? liquid->file : Text());
            SetVaporXMLFile(vapour ? vapour->file : Text());

            const auto failed = [&] {
                SignalBusy(false);
                return false;
            };
            if (!ParseOneXMLFile(0) || !ParseOneXMLFile(1)) return failed();
            // Only options the user specified go to the framework.
            for (auto [model, kind] : {std::pair<XMLPropPkgInfo*, int>{vapour, 3}, {liquid, 4}}) {
                if (!model) continue;
                for (const PhaseModelOptions& o : model->options) {
                    if (o.status != 1) continue;
                    if (!SetOptionCreateObject(kind, o.name, ChosenClass(o))) return failed();
                }
            }

            // The extension state after the change.
            VARIANT_BOOL hasExtension = VARIANT_FALSE, hasFlashExtension = VARIANT_FALSE;
            if (handler) {
                (void)handler->HasPropertyExtension(&hasExtension);
                (void)handler->HasFlashExtension(&hasFlashExtension);
            }
            // Only the change from an extension to none gets here: the index goes back to the
            // names of the component database and the external marks are cleared.
            if (hadExtension != VARIANT_FALSE && hasExtension == VARIANT_FALSE) {
                if (m_genIndex && FluidPackageManager::CompDBMan)
                    m_genIndex->SetNames(FluidPackageManager::CompDBMan->GetAllComponentNames());
                m_packageExternal = false;
                if (owner) owner->SetMyPPExt(0);
            }
            // A true value can only have come through the handler, so the handler is not null in
            // this block. If the information call fails, the earlier name and descriptions stay.
            if (hasExtension != VARIANT_FALSE) {
                m_packageExternal = true;
                if (owner) owner->SetMyPPExt(1);
                BSTR name = nullptr, description = nullptr, setup = nullptr;
                LONG files = 0;
                if (handler->GetPropertyExtensionInfo(&name, &description, &files, &setup) == S_OK) {
                    m_extPkgName = TakeBstr(name);
                    m_extPkgDescription = TakeBstr(description);
                    m_extPkgSetupDescription = TakeBstr(setup);
                    m_maxExtPkgs = static_cast<int>(files);
                }
            }
            if (hasFlashExtension != VARIANT_FALSE) {
                BSTR name = nullptr, description = nullptr, setup = nullptr;
                LONG files = 0;
                if (handler->GetFlashExtensionInfo(&name, &description, &files, &setup) == S_OK) {
                    m_maxExtFlashes = static_cast<int>(files);
                    m_extFlashName = TakeBstr(name);
                    m_extFlashDescription = TakeBstr(description);
                    m_extFlashSetupDescription = TakeBstr(setup);
                }
            }

            const bool loaded = LoadIPs();
            // The pair models are set only after the parameters were loaded, and the broadcast
            // follows only when both worked, so dependents are not notified of a half-finished
            // update.
            const bool modelsSet = loaded && SetIPModelsInfo();
            if (modelsSet && !recalling && owner)
                owner->BroadcastChange(FluidPackageDependent::PropertyPackageChanged, nullptr);
            SignalBusy(false);
            return modelsSet;
        },
        false);
}

Text COMFPackSetup::ChosenClass(const PhaseModelOptions& option) {
    const int k = option.selected;
    // The class name is used only when the selection is in range and its class name is not empty;
    // otherwise the choice's text is sent. With class names "X" and "", selection 0 gives "X" and
    // selection 1 gives ChoiceText(1).
    if (k >= 0 && k < option.NumberOfChoices() && !option.classNames[static_cast<size_t>(k)].IsEmpty())
        return option.classNames[static_cast<size_t>(k)];
    return option.ChoiceText(k);
}

// True also means there was nothing to do: a phase without a model, another kind, an unknown model
// or an index out of range. False comes only from a failed SetOptionCreateObject.
bool COMFPackSetup::UpdateOption(int kind, int, int option) {
    if (m_vapourModelName == kNone || m_liquidModelName == kNone) return true;
    XMLPropPkgInfo* model = nullptr;
    if (kind == 3)
        model = m_vapourModels.Find(m_vapourModelName);
    else if (kind == 4)
        model = m_liquidModels.Find(m_liquidModelName);
    else
        return true;
    if (!model) return true;
    if (option < 0 || option >= static_cast<int>(model->options.size())) return true;
    const PhaseModelOptions& o = model->options[static_cast<size_t>(option)];
    return SetOptionCreateObject(kind, o.name, ChosenClass(o));
}

void COMFPackSetup::ChangeOption(const Text& option, const Text& choice, int phase) {
    // Phase 0 is liquid and 1 is vapour, which become kinds 4 and 3 in the call to UpdateOption.
    if (phase != 0 && phase != 1) return;
    XMLPropPkgInfo* model =
        phase == 0 ? m_liquidModels.Find(m_liquidModelName) : m_vapourModels.Find(m_vapourModelName);
    if (!model) return;
    for (size_t i = 0; i < model->options.size(); ++i) {
        PhaseModelOptions& o = model->options[i];
        if (o.name != option) continue;
        const int k = o.FindChoice(choice);
        // An unknown choice leaves the option's status and selection as they were.
        if (k < 0) return;
        // Both fields must be set before UpdateOption, which reads the selection through
        // ChosenClass. Status 1 also makes UpdateCOMCalvex send this option again at the next
        // model change.
        o.status = 1;
        o.selected = k;
        if (!UpdateOption(phase == 0 ? 4 : 3, 0, static_cast<int>(i))) ErrorMsg("COMCalvex-FailedToSetUp");
        return;
    }
}
