// COMFPackSetup: what the host sees of the set-up. The model lists and the
// chosen models, their options, the interaction-parameter models and panes,
// the parameter matrices, the setup files of an extended package, the
// commands, and the model choice with the questions it asks first.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "calvex_api/ModelSet.h"
#include "components/ComponentInfo.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/COMSetupCalls.h"
#include "nexum/Config.h"
#include "nexum/FileName.h"
#include "nexum/FilePicker.h"
#include "nexum/HostRange.h"
#include "nexum/Messages.h"

using namespace comsetup;

namespace {

constexpr const char* kNone = "<none>";
// Largest magnitude of an interaction parameter the host writes: far beyond
// any model's parameters, it keeps out numbers whose exponentials and
// products overflow.
constexpr double kMaxIPMagnitude = 1e10;

// A text variable "Name" of that number.
bool IsText(const VarDescription& vd, int number) {
    return vd.VariableIs("Name") && vd.Number() == number;
}

// The Chien-Null type switch is named, and its type is none of the set-up's own.
bool IsChienMatrixType(const VarDescription& vd) {
    const int t = vd.Type();
    return vd.VariableIs("ChienMatrixType") && vd.Number() == 0 && t != 100 && t != 101 && t != 104 &&
           t != 105 && t != 106 && t != 107;
}

// Entry k of an ordered model map: 0 "<none>", k >= 1 the k-th model.
Text ModelListEntry(const COMFPackSetup::ModelMap& map, int k) {
    if (k == 0) return Text(kNone);
    int at = 1;
    for (const XMLPropPkgInfo& model : map) {
        if (at == k) return model.name;
        ++at;
    }
    return Text();
}

// Option k of a model, null when the model is missing or k is not below its
// option count.
PhaseModelOptions* OptionAt(XMLPropPkgInfo* model, int k) {
    if (!model || k < 0 || k >= static_cast<int>(model->options.size())) return nullptr;
    return &model->options[static_cast<size_t>(k)];
}

int Truncated(double x) {
    if (!std::isfinite(x)) return 0;
    return static_cast<int>(std::max(-2147483647.0, std::min(2147483647.0, std::trunc(x))));
}

}  // namespace

XMLPropPkgInfo* COMFPackSetup::SelectedModel(bool vapour) {
    return vapour ? m_vapourModels.Find(m_vapourModelName) : m_liquidModels.Find(m_liquidModelName);
}

// ---------------------------------------------------------------------------
// Texts

Text COMFPackSetup::TextValue(const VarDescription& vd) {
    if (!vd.VariableIs("Name")) return Viewable::TextValue(vd);
    const int k = vd.Offset(1);
    switch (vd.Number()) {
        case 200:
            return ModelListEntry(m_vapourModels, k);
        case 201:
            return ModelListEntry(m_liquidModels, k);
        case 203:
            return GetName();
        case 204:
            return m_vapourModelName;
        case 205:
            return m_liquidModelName;
        case 206:
            return m_flashFamilyName;
        case 211:
        case 212: {
            XMLPropPkgInfo* model = SelectedModel(vd.Number() == 211);
            return model ? model->description : Text();
        }
        case 213:
        case 214: {
            PhaseModelOptions* option = OptionAt(SelectedModel(vd.Number() == 213), k);
            return option ? option->name : Text();
        }
        case 215:
            return Text("Vapor: ") + m_vapourModelName + "     Liquid: " + m_liquidModelName;
        case 216:
            return m_missingIPs;
        case 221:
        case 222: {
            const std::vector<Text>& files = vd.Number() == 221 ? m_extPkgNames : m_extFlashNames;
            return k >= 0 && k < static_cast<int>(files.size()) ? files[static_cast<size_t>(k)] : Text();
        }
        case 223:
            return m_extPkgDescription;
        case 224:
            return m_extFlashDescription;
        case 225:
            return m_extPkgSetupDescription;
        case 226:
            return m_extFlashSetupDescription;
        case 227:
            return m_extPkgName;
        case 228:
            return m_extFlashName;
        default:
            return Viewable::TextValue(vd);
    }
}

void COMFPackSetup::SpecifyText(const VarDescription& vd, const Text& text) {
    if (IsText(vd, 203)) {
        SetName(text);
    } else if (IsText(vd, 204) || IsText(vd, 205)) {
        // A model that is chosen already, or a package that could not be
        // rebuilt, leaves the set-up as it is: the base's "Name" would take
        // the model's name as the set-up's own.
        if (vd.Number() == 204)
            (void)SelectVapourModel(text, false);
        else
            (void)SelectLiquidModel(text, false);
    } else if (IsText(vd, 206)) {
        m_flashFamilyName = text;
    } else if (vd.VariableIs("Name")) {
        // The lists, descriptions, options and the missing pairs are shown,
        // not taken (nor is the set-up renamed through them).
        plat::WriteNotTaken();
    } else {
        Viewable::SpecifyText(vd, text);
    }
}

// ---------------------------------------------------------------------------
// Numbers

double COMFPackSetup::Value(const VarDescription& vd) {
    const int i = vd.Offset(1), j = vd.Offset(2);
    if (vd.Is(100, 201)) return m_maxExtPkgs != 0 ? 1.0 : 0.0;
    if (vd.Is(100, 202)) return m_maxExtFlashes != 0 ? 1.0 : 0.0;
    if (vd.Is(101, 201)) return m_hostInteger;
    if (vd.Is(104, 210)) return GetSelectedIPModelName() == "HENRY" ? 1.0 : 0.0;
    if (vd.Is(104, 301)) return m_packageExternal ? 1.0 : 0.0;
    if (vd.Is(104, 399)) {
        int setUp = 1;
        (void)ExtHandlerIsPkgSetup(&setUp);
        return setUp != 0 ? 0.0 : 1.0;
    }
    if (vd.Is(104, 1003)) return GetNumIPModels() == 0 ? 0.0 : 1.0;
    if (vd.Is(105, 200) || vd.Is(105, 201)) {
        // An option index beyond the model's options reads 0.
        PhaseModelOptions* option = OptionAt(SelectedModel(vd.Number() == 200), i);
        return option ? option->selected : 0.0;
    }
    if (vd.Is(105, 233)) return m_selectedIPPane;
    if (vd.Is(105, 240)) return m_selectedIPModel;
    if (vd.Is(105, 330)) return plat::HostIndexesHeld(*this, vd) ? GetChienNullIPs(i, j) : plat::kEmptyValue;
    if (vd.Is(106, 230)) return GetNormalIPs(i, j);
    if (IsChienMatrixType(vd)) return GetSelectedIPModelName() == "CN" && m_selectedIPPane == 3 ? 2.0 : 1.0;
    return Viewable::Value(vd);
}

void COMFPackSetup::Specify(const VarDescription& vd, double value) {
    const int i = vd.Offset(1), j = vd.Offset(2);
    // An option or a component pair the set-up does not have takes nothing.
    if (!plat::AcceptHostIndexes(*this, vd)) return;
    if (vd.Is(101, 200) || vd.Is(104, 1002)) return;
    if (vd.Is(101, 201)) {
        // A whole number the host keeps with the view.
        int n = 0;
        if (!plat::AcceptHostInt(*this, vd, value, plat::HostRange::Whole(-2147483647.0, 2147483647.0), n)) return;
        m_hostInteger = n;
    } else if (vd.Is(105, 200) || vd.Is(105, 201)) {
        const bool vapour = vd.Number() == 200;
        XMLPropPkgInfo* model = SelectedModel(vapour);
        // An option index beyond the model's options writes nothing.
        PhaseModelOptions* option = OptionAt(model, i);
        if (!option) return;
        // An entry of the option's list; any other number (a fraction
        // included) is refused and the entry chosen stays.
        const int n = option->NumberOfChoices();
        if (n > 0 && !plat::AcceptHostValue(*this, vd, value, plat::HostRange::Whole(0.0, n - 1.0))) return;
        if (n <= 0 && !plat::AcceptHostValue(*this, vd, value, plat::HostRange::Whole(-2147483647.0, 2147483647.0)))
            return;
        const int selectedBefore = option->selected, statusBefore = option->status;
        option->selected = Truncated(value);
        option->status = 1;
        if (!UpdateOption(vapour ? 3 : 4, 0, i)) {
            // The package could not take it: the option keeps its entry.
            option->selected = selectedBefore;
            option->status = statusBefore;
            ErrorMsg("COMCalvex-FailedToSetUp");
        }
    } else if (vd.Is(105, 233) || vd.Is(105, 240)) {
        // A model or a parameter ("pane") of the lists the set-up shows;
        // any other number is refused and the one shown stays.
        VariableNameInfo info(vd, TypeInfo());
        int n = 0;
        if (!plat::AcceptHostChoice(*this, vd, value, GetEnumInfo(info), n)) return;
        if (vd.Number() == 233) {
            m_selectedIPPane = n;
        } else {
            m_selectedIPModel = n;
            m_selectedIPPane = 0;
        }
    } else if (vd.Is(105, 330) || vd.Is(106, 230) || vd.Is(107, 330)) {
        // A parameter is a finite number of a size a model can take, or
        // the empty value (no parameter); anything else leaves it as it was.
        if (!plat::AcceptHostValue(*this, vd, value,
                                   plat::HostRange::Between(-kMaxIPMagnitude, kMaxIPMagnitude).OrEmpty()))
            return;
        // A component has no parameter with itself: the diagonal shows a
        // marker and takes nothing.
        if (vd.Is(105, 330) || vd.Is(106, 230)) {
            if (i == j) {
                plat::RefuseHostValue(*this, vd, value, Text("nothing on the diagonal: a pair of two components"));
                return;
            }
        }
        if (vd.Is(105, 330)) {
            // The Chien-Null matrix exists only while the Chien-Null set is shown.
            if (GetNumIPModels() < 1 || GetSelectedIPModelName() != "CN") {
                plat::RefuseHostValue(*this, vd, value,
                                      Text("nothing: the package shows no Chien-Null parameter set (:Choice.240)"));
                return;
            }
            SetChienNullIPs(i, j, value);
            return;
        }
        if (vd.Is(106, 230)) {
            SetNormalIPs(i, j, value);
            return;
        }
        // The direct write of the Chien-Null matrix: both directions of the pair.
        if (i == j || value == -2.0 || value == -1.0 || value == -3.0) return;
        if (IsCompNonCondensable(i) || IsCompNonCondensable(j)) return;
        if (!ValidPair(i, j) || GetNumIPModels() < 1 || GetSelectedIPModelName() != "CN") return;
        OnMain<bool>(
            [&] {
                return WriteParameter(Text("CN"), 0, i, j, value, true, "COMCalvex-QIFailed",
                                      "COMCalvex-put_ValueFailed");
            },
            false);
    } else {
        Viewable::Specify(vd, value);
    }
}

void COMFPackSetup::Dimensions(const VarDescription& vd, DimInfo& dims) {
    if (IsText(vd, 200)) {
        dims.AddDim(m_vapourModels.Count() + 1);
    } else if (IsText(vd, 201)) {
        dims.AddDim(m_liquidModels.Count() + 1);
    } else if (IsText(vd, 207)) {
        // No dimension at all.
    } else if (IsText(vd, 213) || IsText(vd, 214) || vd.Is(105, 200) || vd.Is(105, 201)) {
        const bool vapour = vd.Number() == 213 || vd.Number() == 200;
        XMLPropPkgInfo* model = SelectedModel(vapour);
        dims.AddDim(model ? static_cast<int>(model->options.size()) : 0);
    } else if (IsText(vd, 221)) {
        dims.AddDim(static_cast<int>(m_extPkgNames.size()));
    } else if (IsText(vd, 222)) {
        dims.AddDim(static_cast<int>(m_extFlashNames.size()));
    } else if (vd.Is(100, 300) || vd.Is(105, 330) || vd.Is(106, 230)) {
        const int n = NumbComp();
        dims.AddDim(n);
        dims.AddDim(n);
    } else if (vd.Is(106, 235) || vd.Is(106, 236)) {
        dims.AddDim(0, 4);
    } else {
        Viewable::Dimensions(vd, dims);
    }
}

void COMFPackSetup::VariableStatus(const VarDescription& vd, ModifyState& state, int& flag) {
    if (vd.Is(105, 200) || vd.Is(105, 201)) {
        PhaseModelOptions* option = OptionAt(SelectedModel(vd.Number() == 200), vd.Offset(1));
        state = static_cast<ModifyState>(option ? option->status : 0);
        return;
    }
    if (vd.Is(106, 230)) {
        if (GetNumIPModels() < 1) return;
        const int i = vd.Offset(1), j = vd.Offset(2);
        if (!ValidPair(i, j)) {
            state = ModifyCalculated;
        } else if (GetSelectedIPModelName() == "HENRY") {
            state =
                IsCompNonCondensable(i) != IsCompNonCondensable(j) ? ModifyNotSpecified : ModifyCalculated;
        } else {
            state = ModifyNotSpecified;
        }
        return;
    }
    Viewable::VariableStatus(vd, state, flag);
}

// ---------------------------------------------------------------------------
// Choice lists

bool COMFPackSetup::GenMessage(MessageInfo& info) {
    const VarDescription& vd = info.var;
    if (info.kind == 4 && (vd.Is(105, 200) || vd.Is(105, 201))) {
        PhaseModelOptions* option = OptionAt(SelectedModel(vd.Number() == 200), vd.Offset(1));
        info.enumResult = option ? option->Choices() : nullptr;
        return true;
    }
    return Viewable::GenMessage(info);
}

namespace {

// The parameters of an interaction-parameter model in the framework's pane
// order, each with its unit; a model not listed shows "aij", "bij", ...
std::vector<const char*> PaneNames(const Text& model) {
    if (model == "PR" || model == "SRK" || model == "PRSV") return {"kij (-)"};
    if (model == "NRTL") return {"aij (cal/mol)", "bij (cal/mol/K)", "alpha (-)"};
    if (model == "UNIQUAC" || model == "WILSON") return {"aij (cal/mol)", "bij (cal/mol/K)"};
    if (model == "MARGULES" || model == "VANLAAR") return {"aij (-)", "bij (1/K)"};
    if (model == "GNRTL")
        return {"Aij (-)", "Bij (K)", "Eij (-)", "Fij (1/K)", "Gij (K2)", "alpha Cij (-)", "alpha Dij (1/K)"};
    if (model == "RKHMIX")
        return {"a0 (kJ/kmol)", "a1 (kJ/kmol)", "a2 (kJ/kmol)", "a3 (kJ/kmol)", "a4 (kJ/kmol)",
                "a5 (kJ/kmol)", "a6 (kJ/kmol)", "a7 (kJ/kmol)", "a8 (kJ/kmol)", "a9 (kJ/kmol)"};
    return {};
}

}  // namespace

VarEnumInfo* COMFPackSetup::GetEnumInfo(VariableNameInfo& info) {
    // The models a phase may be given, as the choice lists Name.200 and
    // Name.201 number them: 0 "<none>", then each model by name.
    if (IsText(info, 204) || IsText(info, 205)) {
        const bool vapour = info.Number() == 204;
        auto* list = new VarEnumInfo;
        list->AddEntry(0, Text(kNone));
        int k = 1;
        for (const XMLPropPkgInfo& model : vapour ? m_vapourModels : m_liquidModels)
            list->AddEntry(k++, model.name);
        (vapour ? m_vapourModelEnum : m_liquidModelEnum).Reset(list);
        return list;
    }
    if (info.Is(105, 240)) {
        auto* list = new VarEnumInfo;
        for (int m = 0; m < GetNumIPModels(); ++m) list->AddEntry(m, GetIPModelName(m));
        m_ipModelEnum.Reset(list);
        return list;
    }
    if (info.Is(105, 233)) {
        auto* list = new VarEnumInfo;
        if (GetNumIPModels() > 0) {
            if (GetSelectedIPModelName() == "CN") {
                list->AddEntry(0, Text("aij"));
                list->AddEntry(1, Text("bij"));
                list->AddEntry(2, Text("cij"));
                list->AddEntry(3, Text("Option"));
            } else {
                const int panes = GetIPModelParamCount(m_selectedIPModel);
                const std::vector<const char*> names = PaneNames(GetSelectedIPModelName());
                for (int p = 0; p < panes && p < 26; ++p)
                    list->AddEntry(p, p < static_cast<int>(names.size())
                                          ? Text(names[static_cast<size_t>(p)])
                                          : Text(std::string(1, static_cast<char>('a' + p)) + "ij"));
            }
        }
        m_ipParamEnum.Reset(list);
        return list;
    }
    return Viewable::GetEnumInfo(info);
}

// ---------------------------------------------------------------------------
// Commands

bool COMFPackSetup::Message(const Text& text) {
    Text rest = text;
    const Text command = rest.Token();
    rest.Trim();

    if (command == "ResetCOMIPs") {
        if (std::atoi(GetConfigString(Text("AskDelete")).c_str()) != 0 &&
            ResponseMsg("FP-ConfirmReset", 2, GetName().str()) != 1)
            return Viewable::Message(text);
        return ReloadCOMIP() ? true : Viewable::Message(text);
    }
    if (command == "AddPropSetupFile" || command == "AddFlashSetupFile") {
        const bool property = command == "AddPropSetupFile";
        std::vector<Text>& files = property ? m_extPkgNames : m_extFlashNames;
        const int limit = property ? m_maxExtPkgs : m_maxExtFlashes;
        if (static_cast<int>(files.size()) >= limit) {
            ErrorMsg(property ? "NoMorePropFilesCanBeAdded" : "NoMoreFlashFilesCanBeAdded");
            return true;
        }
        FNPromptStruct prompt;
        prompt.title = "Open DFile";
        prompt.filters.push_back({Text("All Files"), Text("*")});
        const FileName chosen = FilePicker::ChooseFileName(prompt);
        if (chosen.IsEmpty())
            Trace(Text("A File Has Not Been Selected"));
        else
            files.push_back(chosen.FullPath());
        return true;
    }
    if (command == "RemovePropFile" || command == "RemoveFlashFile") {
        std::vector<Text>& files = command == "RemovePropFile" ? m_extPkgNames : m_extFlashNames;
        const Text name = rest.Token();
        files.erase(std::remove(files.begin(), files.end(), name), files.end());
        return true;
    }
    if (command == "SetupExtendedPkg") {
        (void)SetupExtendedPkg();
        return true;
    }
    if (command == "ExportXML") {
        // The user names the package file.
        SignalBusy(true);
        (void)ExportAsXML(GetFPFileName(false));
        SignalBusy(false);
        return true;
    }
    if (command == "CloseExtView") {
        (void)Viewable::Message(Text("CloseView"));
        return true;
    }
    if (command == "SetupExtPropPkg") {
        (void)View(Text("ExtendPackSetupView"));
        return Viewable::Message(text);
    }
    if (command == "OnView" && m_packageExternal) {
        wchar_t* shown = nullptr;
        short flag = 0;
        const long hr = ExtHandlerPkgOnView(&shown, &flag);
        if (shown) SysFreeString(reinterpret_cast<BSTR>(shown));
        if (hr == S_OK) return true;
        ErrorMsg("COMCalvex-PkgOnViewFailed", hr);
        return Viewable::Message(text);
    }
    return Viewable::Message(text);
}

// ---------------------------------------------------------------------------
// The model choice

namespace {
// The model of the steam tables: water's properties alone.
const Text kWaterOnlyModel("Steam");
}  // namespace

bool COMFPackSetup::TakesWaterOnly() const {
    return m_vapourModelName == kWaterOnlyModel || m_liquidModelName == kWaterOnlyModel;
}

bool COMFPackSetup::SelectVapourModel(const Text& name, bool recalling) {
    return SelectModel(true, name, recalling);
}

bool COMFPackSetup::SelectLiquidModel(const Text& name, bool recalling) {
    return SelectModel(false, name, recalling);
}

bool COMFPackSetup::SelectModel(bool vapour, const Text& given, bool recalling) {
    Text& mine = vapour ? m_vapourModelName : m_liquidModelName;
    Text& other = vapour ? m_liquidModelName : m_vapourModelName;
    ModelMap& myMap = vapour ? m_vapourModels : m_liquidModels;
    ModelMap& otherMap = vapour ? m_liquidModels : m_vapourModels;
    // The model a name stands for: its own name, the catalogue's name of
    // its family, or a catalogue package (whose liquid options come along).
    // A recalled case keeps the name it stored.
    Text name = given;
    const CataloguePackage* package = nullptr;
    if (given != kNone && !recalling && !ResolveModelName(vapour, given, name, &package)) {
        // A name the framework has no model file for is refused with the
        // names it has; the models chosen so far stay.
        ErrorMsg("NoSuchPhaseModel", given, vapour ? "vapour" : "liquid", ModelNameList(vapour));
        return false;
    }
    if (name == mine) {
        // A package of the model chosen already: its options, nothing else.
        if (!package || vapour) return false;
        XMLPropPkgInfo* model = myMap.Find(name);
        TakePackageOptions(model, *package);
        bool ok = true;
        for (int k = 0; model && k < static_cast<int>(model->options.size()); ++k)
            if (model->options[static_cast<size_t>(k)].status == 1) ok = UpdateOption(4, 0, k) && ok;
        if (!ok) ErrorMsg("COMCalvex-FailedToSetUp");
        return ok;
    }
    const XMLPropPkgInfo* chosen = myMap.Find(name);
    const XMLPropPkgInfo* otherModel = otherMap.Find(other);
    const Text newType = chosen ? chosen->typeText : Text();
    const Text otherType = otherModel ? otherModel->typeText : Text();
    const Text extended("ExtendedPkg");
    // Only the answer 1 is yes.
    const auto yes = [this](const char* key) { return ResponseMsg(Text(key), 2) == 1; };

    if (newType == extended) {
        if (other == kNone) {
            if (NumbComp() >= 1) {
                if (!yes("MustRemoveComponentsWithPPExtension")) return true;
                RemoveAllSelectedComponents();
            }
        } else if (mine == kNone && otherType == extended) {
            // The other phase has this extension already.
        } else if (otherType == extended) {
            if (!yes("SwitchingExtPkgWarning")) return true;
            ClearExtendedSetupInfo();
            RemoveAllSelectedComponents();
            other = kNone;
        } else {
            if (!yes("ChangingToExtPkgWarning")) return true;
            RemoveAllSelectedComponents();
            other = kNone;
        }
    } else if (!m_packageExternal) {
        if (otherType == extended) {
            if (!yes("MixingPackagesWarning")) return true;
            RemoveAllSelectedComponents();
            ClearExtendedSetupInfo();
            other = kNone;
        }
    } else {
        if (!yes("ChangingFromExtPkgWarning")) return true;
        ClearExtendedSetupInfo();
        RemoveAllSelectedComponents();
        other = kNone;
    }

    // The steam tables describe water alone: with another component in the
    // package they would give water's values for it. The model is refused.
    if (name == kWaterOnlyModel && !recalling) {
        for (int k = 0; k < NumbComp(); ++k) {
            ComponentInfo* c = GetSelectedComponentInfoAt(k);
            if (c && c->IdGet() != plat::kWaterId) {
                ErrorMsg("ModelDescribesWaterOnly", name, c->GetName());
                return false;
            }
        }
    }
    if (package && !vapour) TakePackageOptions(myMap.Find(name), *package);
    m_firstModelFile = true;
    const Text previous = mine;
    mine = name;
    if (!UpdateCOMCalvex(recalling)) {
        ErrorMsg("COMCalvex-FailedToSetUp");
        // The package is set up again with the model that worked before.
        if (previous != name && !recalling) {
            mine = previous;
            m_firstModelFile = true;
            (void)UpdateCOMCalvex(recalling);
        }
        return false;
    }
    return true;
}
