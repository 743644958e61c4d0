#include "components/ComponentInfo.h"

#include <algorithm>
#include <cstdint>

#include "calvex_api/BasicCompound.h"
#include "components/CompName.h"
#include "components/ComponentCOM.h"
#include "nexum/Plots.h"
#include "nexum/Variables.h"
#include "oswin/Unknown.h"

using namespace FenwixEnums;

namespace {

class QnPureCompObjectInfoT : public ObjectTypeInfo {
public:
    QnPureCompObjectInfoT()
        : ObjectTypeInfo("QnPureCompObject", ViewableObject, "ComponentInfo", 0, 1, "QnPureC") {
        version = 6;
    }
    // A component lives in a fluid package's list (which stores it) or in
    // a databank: a case holds no component of its own (its record carries
    // nothing and is not stored again), so the host makes none alone.
    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override {
        if (info.objectId == 0)
            return plat::RefuseHostCreate(info, "adding it to a fluid package by its id (send PACKAGE \"AddId N\")");
        return new ComponentInfo(info);
    }
    bool StoreClassData(BinaryFile& file, Viewable* obj) override {
        return static_cast<ComponentInfo*>(obj)->StoreClassData(file);
    }
    bool RecallClassData(BinaryFile& file, Viewable* obj) override {
        return static_cast<ComponentInfo*>(obj)->RecallClassData(file);
    }
    bool RecallFixUp(Viewable* obj) override { return static_cast<ComponentInfo*>(obj)->RecallFixUp(); }
    // A user component (an edited copy, a hypothetical) exists nowhere but in
    // this process: a case that does not hold it loses it at the next load.
    void NotStored(Viewable* obj) override {
        auto* c = static_cast<ComponentInfo*>(obj);
        if (c->IsHypo()) ErrorMsg("CompNotStoredInCase", c->GetName());
    }
};
QnPureCompObjectInfoT theQnPureCompObjectInfoT;

plat::ComponentNameRegistry*& Registry() {
    static plat::ComponentNameRegistry* registry = nullptr;
    return registry;
}

}  // namespace

const ObjectTypeInfo* const QnPureCompObject = &theQnPureCompObjectInfoT;

namespace plat {

ComponentNameRegistry* SetComponentNameRegistry(ComponentNameRegistry* registry) {
    ComponentNameRegistry* old = Registry();
    Registry() = registry;
    return old;
}

ComponentNameRegistry* GetComponentNameRegistry() {
    return Registry();
}

}  // namespace plat

// ---------------------------------------------------------------------------
// Construction, copy, destruction

ComponentInfo::ComponentInfo(ObjectInstanceInfo& info) : Viewable(info) {
    InitFields();
    // The case record replaces every equation; until then each slot holds
    // the defaults of its kind, so no accessor meets an empty slot.
    MakeDefaultEquations();
}

ComponentInfo::ComponentInfo(Viewable* owner, const Text& databaseName)
    : Viewable(owner, QnPureCompObject), m_databaseName(databaseName) {
    InitFields();
    MakeDefaultEquations();
    SetShouldStore(false);
}

ComponentInfo::ComponentInfo(ComponentInfo& source) : ComponentInfo(source, source.OwnerViewable()) {}

ComponentInfo::ComponentInfo(ComponentInfo& source, Viewable* owner)
    : Viewable(owner, QnPureCompObject),
      NotificationSender(),
      m_flag1(source.m_flag1),
      m_flag2(source.m_flag2),
      m_id(source.m_id),
      m_constants(source.m_constants),
      m_formula(source.m_formula),
      m_casn(source.m_casn),
      m_dipprNumber(source.m_dipprNumber),
      m_ddbNumber(source.m_ddbNumber),
      m_ppdsNumber(source.m_ppdsNumber),
      m_tagNumber(source.m_tagNumber),
      m_globalModified(1),
      m_tmpModified(1),
      m_status(source.m_status),
      m_family(source.m_family),
      m_subFamily(source.m_subFamily),
      m_databaseName(source.m_databaseName),
      m_groups(source.m_groups),
      m_henry(source.m_henry),
      m_availability(source.m_availability),
      m_menuPosition(source.m_menuPosition),
      m_notes(source.m_notes),
      m_finished(source.m_finished),
      m_double1(source.m_double1),
      m_fixCoeff(source.m_fixCoeff),
      m_double2(source.m_double2),
      m_selectedTDep(source.m_selectedTDep),
      m_setting2(source.m_setting2),
      m_setting3(source.m_setting3),
      m_COMMode(source.m_COMMode),
      m_myPPExt(source.m_myPPExt),
      m_lastSetting(source.m_lastSetting) {
    for (int i = 0; i < source.m_names.Count(); ++i) {
        const Text* name = source.m_names[i];
        m_names += new Text(name ? *name : Text());
    }
    // The sub-components are copied with their values: a copy of a mixture
    // is the same mixture.
    CreateSubComponent(source.m_nSub);
    m_subIds = source.m_subIds;
    m_subComposition = source.m_subComposition;
    m_subThird = source.m_subThird;
    // A compound holds the groups of a record in COM mode.
    if (source.Compound()) {
        m_groups.assign(static_cast<size_t>(std::max(source.GetNumberOfGroups(), 0)), UnifacGroup{});
        for (int i = 0; i < static_cast<int>(m_groups.size()); ++i) {
            m_groups[static_cast<size_t>(i)].numberGroup = source.GetNumberGroup(i);
            m_groups[static_cast<size_t>(i)].atomicGroup = source.GetAtomicGroup(i);
        }
    }
    m_modified.fill(0xFF);
    for (int t = 0; t < TDepCount; ++t) {
        const EquationProperty* from = source.GetEqObject(static_cast<TDep>(t));
        m_equations[static_cast<size_t>(t)] =
            std::make_unique<EquationProperty>(this, from, static_cast<TDep>(t));
        m_status[static_cast<size_t>(PropertyIdOf(static_cast<TDep>(t)))] = StatusEmpty;
    }
    m_COMCompound = source.m_COMCompound;
    if (m_COMCompound) m_COMCompound->AddRef();
    SetShouldStore(false);
}

ComponentInfo::~ComponentInfo() {
    DeletePlots();
    if (m_enumCache) m_enumCache->Release();
    m_enumCache = nullptr;
    ReleaseCompound();
    // Names (an owning list), equations, groups and sub-components go with
    // their members.
}

void ComponentInfo::InitFields() {
    m_constants.fill(kEmpty);
    m_status.fill(StatusEmpty);
    m_modified.fill(0);
}

void ComponentInfo::MakeDefaultEquations() {
    for (int t = 0; t < TDepCount; ++t) {
        m_equations[static_cast<size_t>(t)] =
            std::make_unique<EquationProperty>(this, nullptr, static_cast<TDep>(t));
        m_status[static_cast<size_t>(PropertyIdOf(static_cast<TDep>(t)))] = StatusEmpty;
    }
}

void ComponentInfo::DeletePlots() {
    for (int i = 0; i < kPlotCount; ++i) {
        // The slot is cleared first: the dying plot calls DisconnectDeadObject.
        Viewable* plot = m_plots[static_cast<size_t>(i)];
        m_plots[static_cast<size_t>(i)] = nullptr;
        if (plot) {
            plot->RemoveDeathPostee(this);
            delete plot;
        }
        Viewable::DeletePlotParameters(m_plotSettings[static_cast<size_t>(i)]);
        m_plotSettings[static_cast<size_t>(i)] = nullptr;
    }
}

void ComponentInfo::ReleaseCompound() {
    IUnknown* c = m_COMCompound;
    m_COMCompound = nullptr;
    if (c) c->Release();
}

ComponentInfo* ComponentInfo::Clone() {
    return Clone(OwnerViewable());
}

ComponentInfo* ComponentInfo::Clone(Viewable* owner) {
    auto* copy = new ComponentInfo(*this, owner);
    if (copy->m_COMMode) {
        // A clone is a local record: it takes the compound's present data
        // over (the record's own fields may be older), then lets it go.
        if (IUnknown* c = copy->m_COMCompound) {
            c->AddRef();
            copy->CopyFromCompound(c);
            c->Release();
        }
        copy->ReleaseCompound();
        copy->m_COMMode = 0;
    }
    return copy;
}

void ComponentInfo::SetToEmpty() {
    if (m_COMMode) return;
    m_finished = 0;
    m_id = 0;
    m_constants.fill(kEmpty);
    m_formula = Text();
    m_casn = Text();
    m_tagNumber = kEmptyInt;
    m_ppdsNumber = kEmptyInt;
    m_ddbNumber = kEmptyInt;
    m_dipprNumber = kEmptyInt;
    m_globalModified = 1;
    m_tmpModified = 1;
    m_status.fill(StatusEmpty);
    m_modified.fill(0xFF);
    m_subFamily = 0;
    m_availability = 0;
    m_menuPosition = 0;
}

// ---------------------------------------------------------------------------
// Host object

Text ComponentInfo::GetName() const {
    if (!m_COMMode) {
        const Text* name = m_names[0];
        return name ? *name : Text();
    }
    // The compound's name, read as NameGet(0) reads it, but a failed read is
    // not reported: the name labels this record's own messages, that report
    // among them, so reporting here would come back here.
    return plat::RunOnMainThread(Text(), [this] {
        plat::ComRef<ICompoundIdentity> identity;
        plat::BstrOut name;
        if (FAILED(plat::Query(Compound(), identity)) || identity->get_Name(name.Put()) != S_OK)
            return Text();
        return name.Value().Trim();
    });
}

void ComponentInfo::SetName(const Text& name) {
    NamePut(0, name);
}

void ComponentInfo::Error(Errors code) const {
    ErrorMsg("CompIntErr", static_cast<int>(code));
}

void ComponentInfo::DisconnectDeadObject(Viewable* dead) {
    for (Viewable*& plot : m_plots)
        if (plot == dead) plot = nullptr;
    Viewable::DisconnectDeadObject(dead);
}

bool ComponentInfo::RecallFixUp() {
    DeletePlots();
    SetShouldStore(false);
    return true;
}

// ---------------------------------------------------------------------------
// Change record

void ComponentInfo::SetModified(PropertyId id, ChangeWhat what) {
    NoteDataChange();
    if (IsValidPropertyId(id))
        m_modified[static_cast<size_t>(id / 8)] |= static_cast<uint8_t>(1u << (id % 8));
    m_globalModified = 1;
    m_tmpModified = 1;
    BroadcastChange(what);
}

void ComponentInfo::BroadcastChange(ChangeWhat) {
    if (m_hold) return;
    SendChange();
}

void ComponentInfo::SendChange() {
    // Receivers read the id through the data pointer as a 32-bit integer.
    int32_t id = static_cast<int32_t>(IdGet());
    SendAMessage(kChangeMessage, nullptr, &id);
}

void ComponentInfo::ClearModified() {
    m_modified.fill(0);
    m_tmpModified = 0;
}

unsigned char ComponentInfo::GetModified(PropertyId id) const {
    if (!IsValidPropertyId(id)) return 0;
    return (m_modified[static_cast<size_t>(id / 8)] >> (id % 8)) & 1u;
}

PropertyStatus ComponentInfo::GetPropertyStatus(PropertyId id) const {
    if (!IsValidPropertyId(id)) return static_cast<PropertyStatus>(StatusEmpty);
    return static_cast<PropertyStatus>(m_status[static_cast<size_t>(id)]);
}

void ComponentInfo::SetPropertyStatus(PropertyId id, PropertyStatus status) {
    if (IsValidPropertyId(id)) m_status[static_cast<size_t>(id)] = static_cast<uint8_t>(status);
}

void ComponentInfo::IdentityChanged(PropertyId id) {
    SetModified(id, kChangeMessage);
    SetPropertyStatus(id, static_cast<PropertyStatus>(StatusUser));
}

// ---------------------------------------------------------------------------
// Names

Text ComponentInfo::HypoName(const Text& name) {
    const bool hypo = m_COMMode ? IdGet() > 9999 : IsHypo() != 0;
    if (!hypo || (name.Length() > 0 && name[name.Length() - 1] == '*')) return name;
    return name + "*";
}

plat::ComponentNameRegistry* ComponentInfo::NameRegistry() const {
    return m_private ? nullptr : plat::GetComponentNameRegistry();
}

// ---------------------------------------------------------------------------
// Equations and fit flags

EquationProperty* ComponentInfo::EqSlot(TDep t) const {
    if (t < 0 || t >= TDepCount) return nullptr;
    return m_equations[static_cast<size_t>(t)].get();
}

void ComponentInfo::ClearFixCoeffFlag() {
    m_fixCoeff.fill(0);
}

unsigned char ComponentInfo::GetFixCoeffFlag(int i) const {
    return i >= 0 && i < kFixCoeffCount ? m_fixCoeff[static_cast<size_t>(i)] : 0;
}

void ComponentInfo::SetFixCoeffFlag(int i, unsigned char v) {
    if (i >= 0 && i < kFixCoeffCount) m_fixCoeff[static_cast<size_t>(i)] = v;
}

// ---------------------------------------------------------------------------
// Plots

Viewable* ComponentInfo::GetPlotObject(int i) const {
    return i >= 0 && i < kPlotCount ? m_plots[static_cast<size_t>(i)] : nullptr;
}

Dim2GraphControl* ComponentInfo::GetPlotSettings(int i) const {
    return i >= 0 && i < kPlotCount ? m_plotSettings[static_cast<size_t>(i)] : nullptr;
}

void ComponentInfo::SetPlotObject(int i, Viewable* plot, Dim2GraphControl* settings) {
    if (i < 0 || i >= kPlotCount) return;
    const size_t k = static_cast<size_t>(i);
    if (m_plots[k] != plot) {
        Viewable* old = m_plots[k];
        m_plots[k] = nullptr;
        if (old) {
            old->RemoveDeathPostee(this);
            delete old;
        }
        m_plots[k] = plot;
        if (plot) plot->AddDeathPostee(this);
    }
    if (m_plotSettings[k] != settings) {
        Viewable::DeletePlotParameters(m_plotSettings[k]);
        m_plotSettings[k] = settings;
    }
}
