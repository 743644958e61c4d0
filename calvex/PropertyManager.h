// The framework's property manager. It answers a property id on a phase with
// the library's own property packages: one package for vapour phases and one
// for every other phase, each giving the property object of its matrix cell
// (phase, major property of the id), whose Calc or VectorCalc it calls on the
// phase's temperature, pressure and composition.
//
// The manager is also the face of its extension handler: a query for
// ICOMExtensionHandler gives the manager itself, which hands every call to
// the handler it holds (by default one that knows no extension).
//
// Each manager has one flash control (the settings of its flashes), reached
// through the manager's flash interface.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "calvex_api/ExtensionHandler.h"
#include "calvex_api/FlashControl.h"
#include "calvex_api/ModelSet.h"
#include "calvex_api/PropertyManager.h"
#include "calvex_api/TextForms.h"
#include "framework/PropertyEnums.h"
#include "oswin/ComObject.h"

class ComponentManager;
class IPInfo;
class PropertyPackage;

namespace calvex {

class FlashControl;

class PropertyManager
    : public plat::ComObject<PropertyManager, ICalvexPropertyManager, ICalvexPropertyManagerAux,
                             ICOMExtensionHandler, ICalvexPropertyManagerFlash, ICalvexModelSet,
                             ICalvexCaseComponents, ICalvexTextForm, ICalvexStreamRead,
                             ICalvexExtensionText, ICalvexIPModels> {
public:
    // The two phase models: the vapour package answers phase code 3, the
    // liquid package every other phase.
    enum PhaseModel { VapourModel = 0, LiquidModel = 1 };

    PropertyManager();
    ~PropertyManager() override;

    // Has a package the caller keeps alive answer a phase model (null: none).
    void SetPackage(PhaseModel model, PropertyPackage* package);
    // Builds and finishes the package of a catalogue key for a phase model
    // and owns it. False, with the model's package unchanged, when the
    // definition cannot be read or the package is not usable.
    bool LoadPackage(PhaseModel model, const char* key);
    PropertyPackage* GetPackage(PhaseModel model) const { return m_packages[model]; }
    // The component manager the packages are finished over.
    void SetComponentManager(ComponentManager* cm) { m_componentManager = cm; }
    ComponentManager* GetComponentManager() const { return m_componentManager; }

    // ICalvexPropertyManager
    HRESULT Evaluate(LONG id, IDispatch* phase) override;
    HRESULT SetRegistry(IPropertyEnumerationRegistry* registry) override;
    HRESULT get_InteractionParameters(BSTR model, IDispatch** parameters) override;

    // ICalvexCaseComponents: the models are built again over the given
    // components (or, for null, over the manager's own at the next Complete).
    HRESULT SetCaseComponentManager(ComponentManager* components) override;

    // ICalvexPropertyManagerAux
    HRESULT SetCompoundCollection(ICompoundCollection* collection) override;
    HRESULT Finish() override;

    // The extension handler the manager answers for: any handler (a
    // TestExtension in tests), held with a reference; null puts back one
    // that knows no extension.
    void SetExtensionHandler(ICOMExtensionHandler* handler);
    ICOMExtensionHandler* Extension() const { return m_extension; }

    // ICOMExtensionHandler: each call goes to the held handler.
    HRESULT HasPropertyExtension(VARIANT_BOOL* has) override;
    HRESULT HasFlashExtension(VARIANT_BOOL* has) override;
    HRESULT GetPropertyExtensionInfo(BSTR* name, BSTR* description, LONG* nSetupFiles,
                                     BSTR* setupDescription) override;
    HRESULT GetFlashExtensionInfo(BSTR* name, BSTR* description, LONG* nSetupFiles,
                                  BSTR* setupDescription) override;
    HRESULT SetPropertySetupFiles(LONG n, VARIANT* files, LONG* failed) override;
    HRESULT SetFlashSetupFiles(LONG n, VARIANT* files, LONG* failed) override;
    HRESULT PreSetCmpInfo(LONG* count, VARIANT_BOOL* userPicks, VARIANT* ids, VARIANT* names) override;
    HRESULT AddPkgLastComp(IDispatch* compound) override;
    HRESULT GetPkgCompInfo(LONG position, IDispatch* compound, LONG* count, VARIANT* names) override;
    HRESULT PkgOnView(BSTR* text, SHORT* flag) override;
    HRESULT IsPkgSetup(LONG* isSetUp) override;

    // ICalvexPropertyManagerFlash: the manager's flash control.
    HRESULT get_FlashObject(IDispatch** flash) override;
    // The manager's flash control (made on first use, owned by the manager),
    // whose settings the flash engine reads directly.
    FlashControl* GetFlashControl();

    IPropertyEnumerationRegistry* Registry() const { return m_registry; }
    ICompoundCollection* Compounds() const { return m_compounds; }

    // ---- The model set (PropertyManagerModels.cpp) ----
    // ICalvexModelSet
    HRESULT LoadModelFile(BSTR path, VARIANT_BOOL first) override;
    HRESULT CreateOption(LONG propertyId, LONG phase, BSTR className, ICompoundCollection* compounds,
                         BSTR databasesPath, IDispatch* ipManager) override;
    HRESULT GetIPModels(LONG* n, VARIANT* names, VARIANT* paneCounts) override;
    HRESULT Complete(ICompoundCollection* compounds) override;
    HRESULT FinishModels() override;
    // ICalvexIPModels: Complete.
    HRESULT SetIPModelCompounds(ICompoundCollection* compounds) override { return Complete(compounds); }

    // The catalogue key a phase model was loaded from ("" when none).
    const std::string& ModelKey(PhaseModel model) const { return m_modelKeys[model]; }
    // The interaction-parameter set of an IP model name ("PR") or of a set
    // key ("pr", compared without regard to case) among the loaded
    // packages' sets; null when none of them is of that model.
    IPInfo* FindIPSet(const std::string& modelName) const;
    // The interaction-parameter sets of the loaded packages, each once: its
    // key as the set names itself and its number of panes.
    std::vector<std::pair<std::string, int>> IPSetsOfPackages() const;
    // Interaction parameters changed: every loaded package takes them up
    // before its next evaluation.
    void ParametersChanged();
    // Builds the packages of the loaded model files over the component
    // manager again and puts the created options back into them.
    HRESULT RebuildModels();

    // ---- Text forms (TextForms.cpp) ----
    // ICalvexTextForm: the model keys, the created options and the
    // interaction parameters the user specified.
    HRESULT GetText(BSTR* text) override;
    // ICalvexStreamRead: takes such a text back; the parameters are put into
    // the sets once the packages are built over enough components.
    HRESULT ReadStreamText(BSTR text) override;
    // ICalvexExtensionText
    HRESULT GetExtendedPkgText(BSTR* text) override;
    HRESULT GetExtendedFlashText(BSTR* text) override;
    HRESULT LoadExtendedPkgText(BSTR text) override;
    HRESULT LoadExtendedFlashText(BSTR text) override;
    // Puts the read parameters whose sets are built into them.
    void ApplyPendingParameters();

private:
    struct PendingParameter {
        std::string model;
        int pane, i, j;
        double value;
    };
    std::vector<PendingParameter> m_pendingParameters;
    std::string m_extendedPkgText;
    std::string m_extendedFlashText;

    struct CreatedOption {
        PhaseModel model;
        FenwixEnums::MajorProperty property;
        std::string libraryClass;
    };
    // Lets go of the model set: options, packages, then the own components.
    void ReleaseModelSet();
    HRESULT BuildModel(PhaseModel model);
    // ln K = ln phi(liquid) - ln phi(vapour) at the phase's state.
    HRESULT EvaluateLnK(IDispatch* phase, double T, double P, const std::vector<double>& x);
    // The standard liquid volume of the mixture, sum x_i MW_i / rho_i (m3/kmol).
    HRESULT EvaluateStdLiqVolume(IDispatch* phase, const std::vector<double>& x);

    std::string m_modelKeys[2];
    std::vector<CreatedOption> m_createdOptions;
    std::unique_ptr<ComponentManager> m_ownComponents;

private:
    PropertyPackage* m_packages[2] = {nullptr, nullptr};
    std::unique_ptr<PropertyPackage> m_owned[2];
    ComponentManager* m_componentManager = nullptr;
    // The case's component count when each model's package was last finished; -1 never.
    int m_finishedCount[2] = {-1, -1};
    int CaseCount() const;
    IPropertyEnumerationRegistry* m_registry = nullptr;
    ICompoundCollection* m_compounds = nullptr;
    ICOMExtensionHandler* m_extension = nullptr;  // one reference held, never null
    FlashControl* m_flashControl = nullptr;       // one reference held, made on first use
};

// The row of a package's matrix that answers a framework phase type code.
FenwixEnums::Phases PhaseOfTypeCode(LONG code);

}  // namespace calvex
