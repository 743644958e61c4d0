#include "fluidpackage/FluidPackageManager.h"

#include <string>
#include <vector>

#include "bramcore/CaseManager.h"
#include "databases/ComponentDBManager.h"
#include "fluidpackage/FluidPackage.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Document.h"
#include "nexum/ObjectManager.h"
#include "nexum/HostRange.h"
#include "nexum/Messages.h"
#include "nexum/SafeFormat.h"
#include "nexum/Variables.h"

namespace {

class QnFluidPackageManagerObjectInfoT : public ObjectTypeInfo {
public:
    QnFluidPackageManagerObjectInfoT()
        : ObjectTypeInfo("QnFluidPackageManagerObject", ViewableObject, "FluidPackageManager", 0, 1,
                         "qnfpkjmn") {
        version = 4;
        id = 24608;
    }
    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override {
        if (plat::RefusesHostMadeManager(info, "build FluidPackageManager ALIAS")) return nullptr;
        return new FluidPackageManager(info);
    }
    bool StoreClassData(BinaryFile& file, Viewable* obj) override {
        return static_cast<FluidPackageManager*>(obj)->StoreClassData(file);
    }
    bool RecallClassData(BinaryFile& file, Viewable* obj) override {
        return static_cast<FluidPackageManager*>(obj)->RecallClassData(file, RecalledVersion());
    }
    bool CheckRecalledPointers(Viewable* obj) override {
        return static_cast<FluidPackageManager*>(obj)->CheckRecalledPointers();
    }
    bool RecallFixUp(Viewable* obj) override {
        auto* manager = static_cast<FluidPackageManager*>(obj);
        manager->CompleteRecall();
        manager->GiveRecalledPackagesIds();
        return true;
    }
};
QnFluidPackageManagerObjectInfoT theQnFluidPackageManagerObjectInfoT;

int& LiveCount() {
    static int live = 0;
    return live;
}

// The first blank-separated token of a text, and the rest after it (trimmed).
void SplitCommand(const Text& text, std::string& command, std::string& argument) {
    const std::string& s = text.str();
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) {
        command.clear();
        argument.clear();
        return;
    }
    const size_t e = s.find_first_of(" \t", b);
    command = s.substr(b, e == std::string::npos ? std::string::npos : e - b);
    argument.clear();
    if (e == std::string::npos) return;
    const size_t ab = s.find_first_not_of(" \t", e);
    if (ab == std::string::npos) return;
    const size_t ae = s.find_last_not_of(" \t\r\n");
    argument = s.substr(ab, ae - ab + 1);
}

// A fluid-package variable of this id: type QnFluidPackageObject exactly.
bool IsPackageVar(const VarDescription& vd, int id) {
    return vd.objectType == QnFluidPackageObject && vd.Number() == id;
}

}  // namespace

const ObjectTypeInfo* const QnFluidPackageManagerObject = &theQnFluidPackageManagerObjectInfoT;

ComponentDBManager* FluidPackageManager::CompDBMan = nullptr;

int FluidPackageManager::LiveManagers() {
    return LiveCount();
}

Viewable* FluidPackageManager::BuildFluidPackageManager(Viewable* parent, const char* name) {
    auto* manager = new FluidPackageManager(parent, QnFluidPackageManagerObject);
    manager->SetName(name ? Text(name) : Text());
    return manager;
}

FluidPackageManager::FluidPackageManager(Viewable* parent, const ObjectTypeInfo* type)
    : Viewable(parent, type) {
    if (++LiveCount() == 1 && !CompDBMan) CompDBMan = new ComponentDBManager(this);
}

FluidPackageManager::FluidPackageManager(ObjectInstanceInfo& info) : Viewable(info) {
    ++LiveCount();
    // A recalled manager is the case's manager from the start, so that its
    // packages stay reachable when its own record cannot be read.
    CaseAddManager(info.document, this, "FluidPackageManager");
}

FluidPackageManager::~FluidPackageManager() {
    m_current = nullptr;
    m_default = nullptr;
    m_packages.DeleteAll();
    if (--LiveCount() <= 0) {
        LiveCount() = 0;
        delete CompDBMan;
        CompDBMan = nullptr;
    } else if (CompDBMan && CompDBMan->OwnerViewable() == this) {
        // The managers own it together: one that stays takes it over.
        CompDBMan->SetOwnerViewable(nullptr);
    }
}

// ---- Packages --------------------------------------------------------------

FluidPackage* FluidPackageManager::CreateFluidPackage() {
    Text name;
    for (int n = 1;; ++n) {
        name = Text(plat::SafeFormat("Fluid%d", plat::MakeArgs(n)));
        if (!GetFluidPackage(name)) break;
    }
    int id = 1;
    while (GetFluidPackage(id)) ++id;
    auto* package = new FluidPackage(this, QnFluidPackageObject);
    if (!package->IsCOMCreationOK()) {
        delete package;
        return nullptr;
    }
    package->SetName(name);
    package->SetId(id);
    m_packages += package;
    if (!m_default) m_default = package;
    return package;
}

void FluidPackageManager::AddFluidPackage(FluidPackage* package) {
    if (package) m_packages += package;
}

void FluidPackageManager::DeleteFluidPackage(const Text& name) {
    FluidPackage* package = GetFluidPackage(name);
    if (!package) return;
    m_packages -= package;
    if (package == m_default) m_default = m_packages[0];
    if (package == m_current) m_current = nullptr;
    delete package;
}

void FluidPackageManager::ReleaseFluidPackage(FluidPackage* package) {
    if (!package || m_packages.IndexOf(package) < 0) return;
    m_packages -= package;
    if (package == m_default) m_default = m_packages[0];
    if (package == m_current) m_current = nullptr;
}

void FluidPackageManager::CompleteRecall() {
    if (!CompDBMan) {
        // One recalled under this manager stands in, as its record would
        // have named it; else a new one.
        for (Viewable* v : OwnerDocument() ? OwnerDocument()->GetObjectManager()->OwnedBy(this, ComponentDBManagerObject)
                                           : std::vector<Viewable*>())
            if (auto* db = dynamic_cast<ComponentDBManager*>(v); db && !CompDBMan && plat::CaseFile::Held(this, db))
                CompDBMan = db;
        if (!CompDBMan) CompDBMan = new ComponentDBManager(this);
    }
    if (!m_default && m_packages.Count() > 0) m_default = m_packages[0];
}

void FluidPackageManager::GiveRecalledPackagesIds() {
    // The stored record holds no id: recalled packages come with 0, and two
    // packages must never share one.
    for (int i = 0; i < m_packages.Count(); ++i) {
        FluidPackage* package = m_packages[i];
        bool taken = package->GetId() <= 0;
        for (int k = 0; k < i && !taken; ++k) taken = m_packages[k]->GetId() == package->GetId();
        if (!taken) continue;
        int id = 1;
        for (;; ++id) {
            bool used = false;
            for (int k = 0; k < m_packages.Count() && !used; ++k) used = k != i && m_packages[k]->GetId() == id;
            if (!used) break;
        }
        package->SetId(id);
    }
}

bool FluidPackageManager::RefusesName(const Viewable& who, const Text& name) {
    return plat::RefusesName(who, name);
}

FluidPackage* FluidPackageManager::GetFluidPackage(const Text& name) const {
    for (int i = 0; i < m_packages.Count(); ++i)
        if (m_packages[i]->GetName() == name) return m_packages[i];
    return nullptr;
}

FluidPackage* FluidPackageManager::GetFluidPackage(int id) const {
    for (int i = 0; i < m_packages.Count(); ++i)
        if (m_packages[i]->GetId() == id) return m_packages[i];
    return nullptr;
}

int FluidPackageManager::GetFluidPackageID(const Text& name) const {
    for (int i = 0; i < m_packages.Count(); ++i)
        if (m_packages[i]->GetName() == name) return i;
    return -1;
}

const char* FluidPackageManager::GetFluidPackageName(int position) const {
    static thread_local Text name;
    FluidPackage* package = m_packages[position];
    if (!package) return nullptr;
    name = package->GetName();
    return name.c_str();
}

FluidPackage* FluidPackageManager::GetDefaultFluidPackage() {
    if (!m_default) m_default = m_packages[0];
    return m_default;
}

int FluidPackageManager::GetDefaultFluidPackageID() {
    FluidPackage* package = GetDefaultFluidPackage();
    if (!package || package->GetName().IsEmpty()) return -1;
    return GetFluidPackageID(package->GetName());
}

Text FluidPackageManager::Summary(FluidPackage* package) const {
    if (!package) return Text();
    const char* model = package->GetModelName();
    return Text(plat::SafeFormat(
        "%s   NC: %d   PP: %s",
        plat::MakeArgs(package->GetName(), package->GetNumberOfComponents(), model ? model : "")));
}

// ---- Changes ---------------------------------------------------------------

void FluidPackageManager::AvailComponentsChanged() {
    for (int k = 0; k < m_packages.Count(); ++k) m_packages[k]->AvailComponentsChanged();
}

void FluidPackageManager::NotifyChange(ChangeWhat what, const char*, void* data) {
    if (what != FluidPackage::kComponentChanged || !data) return;
    const long id = *static_cast<const int32_t*>(data);
    for (int k = 0; k < m_packages.Count(); ++k)
        m_packages[k]->ComponentChanged(id, FluidPackage::kComponentChanged);
}

// ---- Host view -------------------------------------------------------------

FluidPackage* FluidPackageManager::KnownPackage(const Text& name) const {
    if (FluidPackage* package = GetFluidPackage(name)) return package;
    // A name no package has is refused with the names there are; the
    // current package stays.
    std::string names;
    for (int k = 0; k < m_packages.Count(); ++k)
        names += (names.empty() ? "" : ", ") + std::string("\"") + m_packages[k]->GetName().str() + "\"";
    ErrorMsg("NoSuchPackageName", name.str(), names.empty() ? std::string("none") : names);
    return nullptr;
}

Text FluidPackageManager::TextValue(const VarDescription& vd) {
    const bool current = vd.VariableIs("Current") || (IsPackageVar(vd, 200) && vd.IndexCount() == 0);
    if (current) {
        if (!m_current) m_current = m_packages[0];
        if (m_current) return Summary(m_current);
        // No package at all: the text says so.
        return FindString(Text("NoCurrentPackage"));
    }
    if (IsPackageVar(vd, 200) && vd.IndexCount() >= 1)
        return plat::HostIndexesHeld(*this, vd) ? Summary(m_packages[vd.Offset(1)]) : Text();
    return Viewable::TextValue(vd);
}

void FluidPackageManager::SpecifyText(const VarDescription& vd, const Text& text) {
    if (vd.VariableIs("Current") || (IsPackageVar(vd, 200) && vd.IndexCount() == 0)) {
        std::string command, rest;
        SplitCommand(text, command, rest);
        if (FluidPackage* package = KnownPackage(Text(command))) m_current = package;
        return;
    }
    // The summaries of the packages are shown, not taken.
    if (IsPackageVar(vd, 200)) {
        plat::WriteNotTaken();
        return;
    }
    Viewable::SpecifyText(vd, text);
}

void FluidPackageManager::Dimensions(const VarDescription& vd, DimInfo& dims) {
    if (IsPackageVar(vd, 200)) {
        dims.Clear();
        dims.AddDim(GetNumberOfFluidPackages());
        return;
    }
    Viewable::Dimensions(vd, dims);
}

Viewable* FluidPackageManager::AttachedObject(const VarDescription& vd) {
    if (vd.IsSelf()) return this;
    Viewable* found = nullptr;
    bool mine = true;
    if (IsPackageVar(vd, 200) && vd.IndexCount() >= 1) {
        found = m_packages[vd.Offset(1)];
    } else if (IsPackageVar(vd, 201)) {
        found = m_default;
    } else if (IsPackageVar(vd, 202)) {
        found = m_current;
    } else if (vd.VariableIs("Current") && vd.Number() == 200) {
        // The package "Current.200" names, the one new streams, tables and
        // diagrams take: the current one, else the first.
        if (!m_current) m_current = m_packages[0];
        found = m_current;
    } else if (vd.objectType && vd.objectType == ComponentDBManagerObject && vd.Number() == 200) {
        found = CompDBMan;
    } else {
        mine = false;
    }
    if (!mine) return Viewable::AttachedObject(vd);
    if (found && vd.GetNextLink()) return found->AttachedObject(*vd.GetNextLink());
    return found;
}

bool FluidPackageManager::AttachObject(Viewable* obj, const VarDescription& vd) {
    if (IsPackageVar(vd, 201) || IsPackageVar(vd, 202)) {
        if (obj && !obj->IsA(QnFluidPackageObject)) return false;
        (IsPackageVar(vd, 201) ? m_default : m_current) = static_cast<FluidPackage*>(obj);
        return true;
    }
    return Viewable::AttachObject(obj, vd);
}

Text FluidPackageManager::AttachedName(Viewable* obj) {
    if (obj && obj->IsA(QnFluidPackageObject)) {
        const int at = m_packages.IndexOf(obj);
        return at >= 0 ? Text(plat::SafeFormat("QnFluidPackage.200.%d", plat::MakeArgs(at))) : Text();
    }
    if (obj && obj == CompDBMan) return Text("ComponentDBManager.200");
    return Viewable::AttachedName(obj);
}

void FluidPackageManager::GetAttachableObjects(const VarDescription& vd, AttachableObjects& list) {
    if (IsPackageVar(vd, 200) || IsPackageVar(vd, 201)) {
        for (int i = 0; i < m_packages.Count(); ++i) list.list += m_packages[i];
        list.flag = 1;
        return;
    }
    Viewable::GetAttachableObjects(vd, list);
}

Viewable* FluidPackageManager::AttachNewObject(const VarDescription& vd, const Text& name) {
    if (IsPackageVar(vd, 200) || IsPackageVar(vd, 201)) {
        Viewable* made = CreateObject(vd.objectType, name);
        if (made) AttachObject(made, vd);
        return made;
    }
    return Viewable::AttachNewObject(vd, name);
}

Viewable* FluidPackageManager::CreateObject(const ObjectTypeInfo* type, const Text& name) {
    if (type != QnFluidPackageObject) return nullptr;
    FluidPackage* package = CreateFluidPackage();
    if (!package) return nullptr;
    // The name the host gives goes through the package's own check: one that
    // is refused (empty, too long, another package's) leaves "Fluid<n>".
    package->SpecifyText(VarDescription(Text("Name.0")), name);
    package->Message("view");
    return package;
}

bool FluidPackageManager::Message(const Text& text) {
    std::string command, argument;
    SplitCommand(text, command, argument);
    const Text name(argument);
    if (command == "add") {
        if (FluidPackage* package = CreateFluidPackage()) {
            m_current = package;
            package->Message("View");
        } else {
            ErrorMsg("FluidPackageCreationFailed");
        }
        return true;
    }
    if (command == "Delete") {
        // A name no package has is refused before the user is asked; a
        // package in use stays, and so does the current package.
        FluidPackage* package = KnownPackage(name);
        if (!package) return true;
        if (ResponseMsg("ConfirmDeleteFluidPkg", 2) != 1) return true;
        if (package->IsUsed()) {
            ErrorMsg("QnFPinUse");
            return true;
        }
        m_current = m_packages[m_packages.IndexOf(package) - 1];
        DeleteFluidPackage(name);
        return true;
    }
    if (command == "edit") {
        FluidPackage* package = KnownPackage(name);
        if (!package) return true;
        m_current = package;
        m_current->Message("View");
        return true;
    }
    if (command == "WriteDromi") {
        if (FluidPackage* package = GetFluidPackage(name)) (void)package->WriteDromiDataBase();
        return true;
    }
    if (command == "ImportXML") {
        // A new package read from a package file; one that recalled
        // nothing from it (ImportXML true) is not kept.
        SignalBusy(true);
        if (FluidPackage* package = CreateFluidPackage()) {
            if (package->ImportXML(name)) {
                DeleteFluidPackage(package->GetName());
            } else {
                m_current = package;
                package->Message("View");
            }
        }
        SignalBusy(false);
        return true;
    }
    return Viewable::Message(text);
}

// ---- Case record -----------------------------------------------------------

bool FluidPackageManager::StoreClassData(BinaryFile& file) {
    return Viewable::StorePointer(file, m_current) && Viewable::StorePointer(file, CompDBMan) &&
           Viewable::StorePointer(file, m_default);
}

bool FluidPackageManager::RecallClassData(BinaryFile& file, int version) {
    bool ok = true;
    if (version > 1) {
        Viewable* current = nullptr;
        ok = Viewable::RecallPointerX(file, current, ViewableObject);
        m_current =
            (current && current->IsA(QnFluidPackageObject)) ? static_cast<FluidPackage*>(current) : nullptr;
    }
    if (ok && version > 2) {
        ComponentDBManager* recalled = nullptr;
        ok = Viewable::RecallPointerX(file, recalled, ComponentDBManagerObject);
        // One database manager per process: a recalled one stands in only
        // when none lives; one already held is kept.
        if (recalled && !CompDBMan && plat::CaseFile::Held(this, recalled)) CompDBMan = recalled;
    }
    if (ok && version > 3) ok = Viewable::RecallPointerX(file, m_default, QnFluidPackageObject);
    // A case stored before the manager kept the database manager gets one.
    if (!CompDBMan) CompDBMan = new ComponentDBManager(this);
    CaseAddManager(OwnerDocument(), this, "FluidPackageManager");
    return ok;
}
