#include "components/ComponentStore.h"

#include <cstring>
#include <limits>
#include <string>

#include "components/CompName.h"
#include "components/CompNameList.h"
#include "components/ComponentInfo.h"
#include "components/EquationProperty.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"
#include "nexum/Plots.h"
#include "nexum/Viewable.h"

using namespace FenwixEnums;

namespace plat {

ComponentRecord::ComponentRecord() {
    constants.fill(-32767.0);
    status.fill(StatusEmpty);
}

ComponentRecord::~ComponentRecord() {
    if (!ownsPlots) return;
    for (int i = 0; i < kPlots; ++i) {
        delete plots[static_cast<size_t>(i)];
        Viewable::DeletePlotParameters(plotSettings[static_cast<size_t>(i)]);
    }
}

QuietApply::QuietApply(ComponentInfo& c) : m_c(c), m_hold(c.m_hold) {
    m_registry = SetComponentNameRegistry(nullptr);
    m_c.DoIgnoreMe(1);
    for (int id = NameItem; id < PropertyIdCount; ++id)
        m_identity[static_cast<size_t>(id - NameItem)] = m_c.GetPropertyStatus(static_cast<PropertyId>(id));
}

QuietApply::~QuietApply() {
    m_c.DoIgnoreMe(m_hold);
    SetComponentNameRegistry(m_registry);
}

void QuietApply::RestoreIdentityStatuses() {
    for (int id = NameItem; id < PropertyIdCount; ++id)
        m_c.SetPropertyStatus(static_cast<PropertyId>(id), m_identity[static_cast<size_t>(id - NameItem)]);
}

void PutComponentNames(ComponentInfo& c, const std::vector<Text>& names, int first) {
    // A hypothetical's names are put while the id is 0, so they stay as recorded.
    const long id = c.IdGet();
    c.IdPut(0);
    for (size_t k = 0; k < names.size(); ++k) c.NamePut(first + static_cast<int>(k), names[k]);
    c.IdPut(id);
}

}  // namespace plat

namespace {

using plat::ComponentRecord;

constexpr double kEmpty = -32767.0;
constexpr int kNameStatusEvery = 16;
// The databank holds the Wilson volume in a unit 1000 times the library's.
constexpr double kWilsonBankFactor = 1000.0;

bool IsEmptyValue(double v) {
    return v == kEmpty;
}

size_t Sz(int i) {
    return static_cast<size_t>(i);
}

int ConstantStatusId(int i) {
    return i;
}

int EquationStatusId(int t) {
    return FirstEquationItem + t;
}

// A status as the case record holds it: an int that must fit its byte.
bool ReadStatus(BinaryFile& f, uint8_t& status) {
    int32_t v = 0;
    if (!f.ReadInt(v) || v < 0 || v > 255) return false;
    status = static_cast<uint8_t>(v);
    return true;
}

// Bytes left in the file from the current position.
int64_t Left(const BinaryFile& f) {
    return f.Size() - f.CurOffset();
}

// A counted text of the databank: int32 length, then the characters.
bool ReadBankText(BinaryFile& f, std::string& s) {
    int32_t n = 0;
    if (!f.ReadInt(n) || n < 0 || n > Left(f)) return false;
    s.assign(static_cast<size_t>(n), '\0');
    return n == 0 || f.ReadBytes(&s[0], static_cast<uint32_t>(n));
}

bool WriteBankText(BinaryFile& f, const Text& t) {
    return f.WriteInt(t.Length()) && (t.Length() == 0 || f.WriteBytes(t.c_str(), t.Length()));
}

// The CAS number of a databank: digits and '-' up to the first other
// character; "-32767" stands for none.
Text BankCASN(const std::string& raw) {
    std::string s;
    for (char c : raw) {
        if (c != '-' && (c < '0' || c > '9')) break;
        s += c;
    }
    return s == "-32767" ? Text() : Text(s);
}

Text UpToBlank(const std::string& raw) {
    return Text(raw.substr(0, raw.find(' ')));
}

Text WithoutTrailingBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return Text(s);
}

bool ReadShortInto(BinaryFile& f, int32_t& v) {
    int16_t s = 0;
    if (!f.ReadShort(s)) return false;
    v = s;
    return true;
}

bool ReadIntInto(BinaryFile& f, int32_t& v) {
    return f.ReadInt(v);
}

}  // namespace

namespace plat {

// ---------------------------------------------------------------------------
// Case record

bool WriteComponentCaseRecord(const ComponentRecord& r, BinaryFile& f) {
    bool ok = f.WriteUInt(static_cast<long long>(r.names.size()));
    for (size_t k = 0; ok && k < r.names.size(); ++k) ok = f.WriteText(r.names[k]);
    ok = ok && f.WriteInt(r.id);
    for (int i = 0; ok && i < TIndCount; ++i)
        ok = f.WriteDouble(r.constants[Sz(i)]) && f.WriteInt(r.status[Sz(ConstantStatusId(i))]);
    for (int t = 0; ok && t < TDepCount; ++t) {
        EquationProperty* eq = r.equations[Sz(t)];
        ok = eq && eq->Store(f) && f.WriteInt(r.status[Sz(EquationStatusId(t))]);
    }
    ok = ok && f.WriteText(r.formula) && f.WriteText(r.casn);
    ok = ok && f.WriteInt(r.dippr) && f.WriteInt(r.ddb) && f.WriteInt(r.ppds) && f.WriteInt(r.tag);
    for (int k = 0; ok && k < ComponentRecord::kModifiedBytes; ++k) ok = f.WriteByte(r.modified[Sz(k)]);
    ok = ok && f.WriteByte(r.globalModified) && f.WriteByte(r.tmpModified);
    const uint32_t nSub = static_cast<uint32_t>(r.subIds.size());
    ok = ok && r.subFractions.size() == nSub && f.WriteInt(nSub);
    if (nSub > 0) ok = ok && f.Write(r.subIds.data(), nSub) && f.Write(r.subFractions.data(), nSub);
    ok = ok && f.WriteInt(r.family) && f.WriteInt(r.subFamily);
    ok = ok && f.WriteText(r.databaseName);
    ok = ok && f.WriteInt(static_cast<long long>(r.groups.size()));
    for (size_t k = 0; ok && k < r.groups.size(); ++k)
        ok = f.WriteInt(r.groups[k][0]) && f.WriteInt(r.groups[k][1]);
    ok = ok && f.WriteInt(r.henry) && f.WriteInt(r.availability) && f.WriteInt(r.menuPosition);
    ok = ok && f.WriteText(r.notes) && f.WriteByte(r.finished);
    ok = ok && r.dataTable.StoreClassData(f);
    for (int k = 0; ok && k < 3; ++k) ok = f.WriteInt(r.settings[Sz(k)]);
    for (int k = 0; ok && k < ComponentRecord::kFixCoeff; ++k) ok = f.WriteByte(r.fixCoeff[Sz(k)]);
    for (int k = 0; ok && k < ComponentRecord::kPlots; ++k) ok = Viewable::StorePointer(f, r.plots[Sz(k)]);
    for (int k = 0; ok && k < ComponentRecord::kPlots; ++k)
        ok = Viewable::StorePlotParameters(f, r.plotSettings[Sz(k)]);
    return ok;
}

bool ReadComponentCaseRecord(BinaryFile& f, int version, EquationOwner* owner, ComponentRecord& r) {
    // A record newer than this library is left unread.
    if (version > kComponentCaseVersion) return true;
    if (version < 1) return false;

    uint32_t nNames = 0;
    if (!f.ReadUInt(nNames)) return false;
    for (uint32_t k = 0; k < nNames; ++k) {
        Text name;
        if (!f.ReadText(name)) return false;
        r.names.push_back(name);
    }
    if (!f.ReadInt(r.id)) return false;
    for (int i = 0; i < TIndCount; ++i)
        if (!f.ReadDouble(r.constants[Sz(i)]) || !ReadStatus(f, r.status[Sz(ConstantStatusId(i))]))
            return false;
    for (int t = 0; t < TDepCount; ++t) {
        auto eq = std::make_unique<EquationProperty>(owner, nullptr, static_cast<TDep>(t));
        if (!eq->Recall(f) || !ReadStatus(f, r.status[Sz(EquationStatusId(t))])) return false;
        r.equations[Sz(t)] = eq.get();
        r.ownedEquations[Sz(t)] = std::move(eq);
    }
    if (!f.ReadText(r.formula) || !f.ReadText(r.casn)) return false;
    if (!f.ReadInt(r.dippr) || !f.ReadInt(r.ddb) || !f.ReadInt(r.ppds) || !f.ReadInt(r.tag)) return false;
    for (int k = 0; k < ComponentRecord::kModifiedBytes; ++k)
        if (!f.ReadByte(r.modified[Sz(k)])) return false;
    if (!f.ReadByte(r.globalModified) || !f.ReadByte(r.tmpModified)) return false;
    int32_t nSub = 0;
    if (!f.ReadInt(nSub) || nSub < 0) return false;
    // Element by element: a damaged count fails at the end of the record
    // instead of asking for its memory.
    for (int32_t k = 0; k < nSub; ++k) {
        int32_t id = 0;
        if (!f.ReadInt(id)) return false;
        r.subIds.push_back(id);
    }
    for (int32_t k = 0; k < nSub; ++k) {
        double x = 0.0;
        if (!f.ReadDouble(x)) return false;
        r.subFractions.push_back(x);
    }
    if (!f.ReadInt(r.family) || !f.ReadInt(r.subFamily) || !f.ReadText(r.databaseName)) return false;
    int32_t nGroups = 0;
    if (!f.ReadInt(nGroups) || nGroups < 0) return false;
    for (int32_t k = 0; k < nGroups; ++k) {
        std::array<int32_t, 2> g{};
        if (!f.ReadInt(g[0]) || !f.ReadInt(g[1])) return false;
        r.groups.push_back(g);
    }
    if (!f.ReadInt(r.henry) || !f.ReadInt(r.availability) || !f.ReadInt(r.menuPosition)) return false;
    if (!f.ReadText(r.notes) || !f.ReadByte(r.finished)) return false;
    if (!r.dataTable.RecallClassData(f)) return false;
    if (!f.ReadInt(r.settings[0]) || !f.ReadInt(r.settings[1])) return false;
    if (version != 1) {
        if (!f.ReadInt(r.settings[2])) return false;
        for (int k = 0; k < ComponentRecord::kFixCoeff; ++k)
            if (!f.ReadByte(r.fixCoeff[Sz(k)])) return false;
    } else {
        // Eleven values of the first layout that nothing uses any more.
        int32_t skipI = 0;
        double skipD = 0.0;
        for (int k = 0; k < 3; ++k)
            if (!f.ReadInt(skipI)) return false;
        if (!f.ReadDouble(skipD)) return false;
        for (int k = 0; k < 7; ++k)
            if (!f.ReadInt(skipI)) return false;
    }
    if (r.family != 1 && r.settings[0] == 0) r.settings[0] = VapourPressure;
    if (version >= 3) {
        r.ownsPlots = true;
        for (int k = 0; k < ComponentRecord::kPlots; ++k)
            if (!Viewable::RecallPointerX(f, r.plots[Sz(k)], TwoDimPlotNTWObject)) return false;
        for (int k = 0; k < ComponentRecord::kPlots; ++k)
            if (!Viewable::RecallPlotParameters(f, r.plotSettings[Sz(k)])) return false;
    }
    if (version == 5) {
        if (!f.ReadByte(r.myPPExt)) return false;
        r.hasMyPPExt = true;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Databank record

bool WriteComponentBankRecord(const ComponentRecord& r, BinaryFile& f) {
    bool ok = f.WriteShort(static_cast<long long>(r.names.size()));
    for (size_t k = 0; ok && k < r.names.size(); ++k) ok = WriteBankText(f, r.names[k]);
    ok = ok && WriteBankText(f, r.casn) && WriteBankText(f, r.formula);
    ok = ok && f.WriteInt(r.id) && f.WriteInt(r.tag) && f.WriteInt(r.dippr) && f.WriteInt(r.ddb) &&
         f.WriteInt(r.ppds);
    ok = ok && f.WriteShort(r.family) && f.WriteShort(r.subFamily) && f.WriteInt(r.availability) &&
         f.WriteShort(r.menuPosition) && f.WriteShort(r.henry);
    ok = ok && r.subFractions.size() == r.subIds.size() &&
         f.WriteShort(static_cast<long long>(r.subIds.size()));
    for (size_t k = 0; ok && k < r.subIds.size(); ++k)
        ok = f.WriteInt(r.subIds[k]) && f.WriteDouble(r.subFractions[k]);
    for (int i = 0; ok && i < TIndCount; ++i) {
        double v = r.constants[Sz(i)];
        if (i == WilsonMolarVolume && !IsEmptyValue(v)) v *= kWilsonBankFactor;
        ok = f.WriteDouble(v) && f.WriteByte(r.status[Sz(ConstantStatusId(i))]);
    }
    ok = ok && f.WriteShort(static_cast<long long>(r.groups.size()));
    for (size_t k = 0; ok && k < r.groups.size(); ++k)
        ok = f.WriteShort(r.groups[k][0]) && f.WriteShort(r.groups[k][1]);
    for (int t = 0; ok && t < TDepCount; ++t) {
        EquationProperty* eq = r.equations[Sz(t)];
        ok = eq && eq->StoreRecord(f) && f.WriteByte(r.status[Sz(EquationStatusId(t))]);
    }
    return ok;
}

bool ReadComponentBankRecord(BinaryFile& f, EquationOwner* owner, ComponentRecord& r) {
    int16_t nNames = 0;
    if (!f.ReadShort(nNames) || nNames < 0) return false;
    for (int k = 0; k < nNames; ++k) {
        std::string name;
        if (!ReadBankText(f, name)) return false;
        r.names.push_back(Text(name));
    }
    std::string casn, formula;
    if (!ReadBankText(f, casn) || !ReadBankText(f, formula)) return false;
    r.casn = BankCASN(casn);
    r.formula = UpToBlank(formula);
    if (!f.ReadInt(r.id) || !f.ReadInt(r.tag) || !f.ReadInt(r.dippr) || !f.ReadInt(r.ddb) ||
        !f.ReadInt(r.ppds))
        return false;
    if (!ReadShortInto(f, r.family) || !ReadShortInto(f, r.subFamily) || !ReadIntInto(f, r.availability) ||
        !ReadShortInto(f, r.menuPosition) || !ReadShortInto(f, r.henry))
        return false;
    r.keepHenry = r.henry < 0 || r.henry > 2;
    int16_t nSub = 0;
    if (!f.ReadShort(nSub) || nSub < 0) return false;
    for (int k = 0; k < nSub; ++k) {
        int32_t id = 0;
        double x = 0.0;
        if (!f.ReadInt(id) || !f.ReadDouble(x)) return false;
        r.subIds.push_back(id);
        r.subFractions.push_back(x);
    }
    for (int i = 0; i < TIndCount; ++i) {
        double& v = r.constants[Sz(i)];
        if (!f.ReadDouble(v) || !f.ReadByte(r.status[Sz(ConstantStatusId(i))])) return false;
        if (i == WilsonMolarVolume && !IsEmptyValue(v)) v /= kWilsonBankFactor;
    }
    int16_t nGroups = 0;
    if (!f.ReadShort(nGroups) || nGroups < 0) return false;
    for (int k = 0; k < nGroups; ++k) {
        int16_t number = 0, atomic = 0;
        if (!f.ReadShort(number) || !f.ReadShort(atomic)) return false;
        r.groups.push_back({{number, atomic}});
    }
    for (int t = 0; t < TDepCount; ++t) {
        auto eq = std::make_unique<EquationProperty>(owner, nullptr, static_cast<TDep>(t));
        if (!eq->RecallRecord(f) || !f.ReadByte(r.status[Sz(EquationStatusId(t))])) return false;
        r.equations[Sz(t)] = eq.get();
        r.ownedEquations[Sz(t)] = std::move(eq);
    }
    return true;
}

}  // namespace plat

// ---------------------------------------------------------------------------
// The component's records

namespace {

// The name entries of a databank record's head; false, with nothing added,
// for a damaged record.
bool ReadNameEntries(BinaryFile& f, long id, CompNameList& list, int32_t* recordId) {
    std::vector<Text> names;
    std::string casn, formula;
    int16_t nNames = 0;
    bool ok = f.ReadShort(nNames) && nNames >= 0;
    for (int k = 0; ok && k < nNames; ++k) {
        std::string raw;
        ok = ReadBankText(f, raw);
        if (!ok) break;
        const Text name = WithoutTrailingBlanks(raw);
        bool seen = false;
        for (const Text& n : names) seen = seen || n == name;
        if (!seen) names.push_back(name);
    }
    ok = ok && ReadBankText(f, casn) && ReadBankText(f, formula);
    // The record's own id, then tag and databank numbers.
    int32_t ownId = 0, skip = 0;
    ok = ok && f.ReadInt(ownId);
    for (int k = 0; ok && k < 4; ++k) ok = f.ReadInt(skip);
    int16_t family = 0;
    ok = ok && f.ReadShort(family);
    if (!ok) return false;
    if (recordId) {
        // The caller checks an index against the record: a record of another
        // id adds no names under the id asked for.
        *recordId = ownId;
        if (ownId != id) return true;
    }
    for (size_t k = 0; k < names.size(); ++k) {
        auto* entry = new CompName(names[k], UpToBlank(formula), id, static_cast<ChemicalFamily>(family), 0);
        if (k == 0) entry->SetMainName();
        list += entry;
        if (list.Count() % kNameStatusEvery == 0)
            UserStatusReport(FormattedText("ReadCompIdx", list.Count()));
    }
    return true;
}

}  // namespace

void ComponentInfo::GatherRecord(plat::ComponentRecord& r) {
    // Items a compound may hold are read through their accessors, so that a
    // record in COM mode is written with the compound's present data.
    r.names.clear();
    for (int k = 0; k < NameGetNumber(); ++k) r.names.push_back(NameGet(k));
    r.id = static_cast<int32_t>(IdGet());
    for (int i = 0; i < TIndCount; ++i) r.constants[Sz(i)] = BasicGet(static_cast<TInd>(i));
    r.status = m_status;
    for (int t = 0; t < TDepCount; ++t) r.equations[Sz(t)] = GetEqObject(static_cast<TDep>(t));
    r.formula = FormulaGet();
    r.casn = CASNGet();
    r.dippr = DIPPRGet();
    r.ddb = DDBGet();
    r.ppds = PPDSGet();
    r.tag = static_cast<int32_t>(TagNumberGet());
    r.modified = m_modified;
    r.globalModified = m_globalModified;
    r.tmpModified = m_tmpModified;
    r.subIds = m_subIds;
    r.subFractions = m_subComposition;
    r.family = static_cast<int32_t>(FamilyGet());
    r.subFamily = m_subFamily;
    r.databaseName = m_databaseName;
    r.groups.clear();
    for (int k = 0; k < GetNumberOfGroups(); ++k)
        r.groups.push_back({{GetNumberGroup(k), GetAtomicGroup(k)}});
    r.henry = IsHenry();
    r.availability = m_availability;
    r.menuPosition = m_menuPosition;
    r.notes = m_notes;
    r.finished = m_finished;
    r.dataTable = m_dataTable;
    r.settings = {{m_selectedTDep, m_setting2, m_setting3}};
    r.fixCoeff = m_fixCoeff;
    r.plots = m_plots;
    r.plotSettings = m_plotSettings;
    r.ownsPlots = false;
    r.myPPExt = m_myPPExt;
}

void ComponentInfo::PutRecordItems(plat::ComponentRecord& r) {
    m_id = r.id;
    m_formula = r.formula;
    m_casn = r.casn;
    m_dipprNumber = r.dippr;
    m_ddbNumber = r.ddb;
    m_ppdsNumber = r.ppds;
    m_tagNumber = r.tag;
    m_family = static_cast<ChemicalFamily>(r.family);
    m_subFamily = r.subFamily;
    m_availability = r.availability;
    m_menuPosition = r.menuPosition;
    if (!r.keepHenry) m_henry = r.henry;
    for (int i = 0; i < TIndCount; ++i) {
        m_constants[Sz(i)] = r.constants[Sz(i)];
        m_status[Sz(ConstantStatusId(i))] = r.status[Sz(ConstantStatusId(i))];
    }
    // The equations the reader made for this component are taken over.
    for (int t = 0; t < TDepCount; ++t) {
        if (r.ownedEquations[Sz(t)]) m_equations[Sz(t)] = std::move(r.ownedEquations[Sz(t)]);
        r.equations[Sz(t)] = m_equations[Sz(t)].get();
        m_status[Sz(EquationStatusId(t))] = r.status[Sz(EquationStatusId(t))];
    }
    CreateSubComponent(static_cast<int>(r.subIds.size()));
    m_subIds = r.subIds;
    m_subComposition = r.subFractions;
    m_groups.assign(r.groups.size(), UnifacGroup{});
    for (size_t k = 0; k < r.groups.size(); ++k) {
        m_groups[k].numberGroup = r.groups[k][0];
        m_groups[k].atomicGroup = r.groups[k][1];
    }
}

void ComponentInfo::PutCaseRecord(plat::ComponentRecord& r) {
    m_names.DeleteAll();
    for (const Text& name : r.names) m_names += new Text(name);
    PutRecordItems(r);
    m_modified = r.modified;
    m_globalModified = r.globalModified;
    m_tmpModified = r.tmpModified;
    m_databaseName = r.databaseName;
    m_notes = r.notes;
    m_finished = r.finished;
    m_dataTable = r.dataTable;
    m_selectedTDep = r.settings[0];
    m_setting2 = r.settings[1];
    m_setting3 = r.settings[2];
    m_fixCoeff = r.fixCoeff;
    for (int i = 0; i < kPlotCount; ++i) {
        SetPlotObject(i, r.plots[Sz(i)], r.plotSettings[Sz(i)]);
        r.plots[Sz(i)] = nullptr;
        r.plotSettings[Sz(i)] = nullptr;
    }
    if (r.hasMyPPExt) m_myPPExt = r.myPPExt;
}

void ComponentInfo::PutBankRecord(plat::ComponentRecord& r) {
    for (const Text& name : r.names) m_names += new Text(name);
    PutRecordItems(r);
    m_modified.fill(0);
    m_globalModified = 0;
    m_tmpModified = 0;
}

bool ComponentInfo::StoreClassData(BinaryFile& file) {
    plat::ComponentRecord r;
    GatherRecord(r);
    return plat::WriteComponentCaseRecord(r, file);
}

bool ComponentInfo::RecallClassData(BinaryFile& file) {
    int version = RecalledVersion(QnPureCompObject);
    if (version == kEmptyInt) version = plat::kComponentCaseVersion;
    return RecallClassData(file, version);
}

bool ComponentInfo::RecallClassData(BinaryFile& file, int version) {
    if (version > plat::kComponentCaseVersion) return true;
    plat::ComponentRecord r;
    if (!plat::ReadComponentCaseRecord(file, version, this, r)) {
        Error(ReadFailed);
        return false;
    }
    PutCaseRecord(r);
    return true;
}

bool ComponentInfo::Store(BinaryFile& file) {
    plat::ComponentRecord r;
    GatherRecord(r);
    if (!plat::WriteComponentBankRecord(r, file)) return false;
    // Only a record that was written counts as saved.
    ClearModified();
    m_globalModified = 0;
    return true;
}

bool ComponentInfo::Recall(BinaryFile& file) {
    plat::ComponentRecord r;
    if (!plat::ReadComponentBankRecord(file, this, r)) {
        Error(ReadFailed);
        return false;
    }
    PutBankRecord(r);
    return true;
}

bool ComponentInfo::RecallNames(BinaryFile& file, long id, CompNameList& list) const {
    if (ReadNameEntries(file, id, list, nullptr)) return true;
    Error(ReadFailed);
    return false;
}

namespace plat {

bool StoreComponentClassData(ComponentInfo& c, BinaryFile& file) {
    return c.StoreClassData(file);
}

bool RecallComponentClassData(ComponentInfo& c, BinaryFile& file) {
    return c.RecallClassData(file);
}

bool RecallComponentClassData(ComponentInfo& c, BinaryFile& file, int version) {
    return c.RecallClassData(file, version);
}

bool StoreComponentRecord(ComponentInfo& c, BinaryFile& file) {
    return c.Store(file);
}

bool RecallComponentRecord(ComponentInfo& c, BinaryFile& file) {
    return c.Recall(file);
}

bool RecallComponentNames(BinaryFile& f, long id, CompNameList& list, int32_t* recordId) {
    if (ReadNameEntries(f, id, list, recordId)) return true;
    ErrorMsg("CompIntErr", static_cast<int>(ComponentInfo::ReadFailed));
    return false;
}

}  // namespace plat

// ---------------------------------------------------------------------------
// The older simulator's record

namespace {

void PutFloat(unsigned char* at, double v) {
    const float f = static_cast<float>(v);
    std::memcpy(at, &f, sizeof f);
}

void PutDouble(unsigned char* at, double v) {
    std::memcpy(at, &v, sizeof v);
}

double GetFloat(const unsigned char* at) {
    float f;
    std::memcpy(&f, at, sizeof f);
    return f;
}

void PutPadded(unsigned char* at, const Text& text, size_t width) {
    for (size_t k = 0; k < width; ++k)
        at[k] = k < static_cast<size_t>(text.Length()) ? static_cast<unsigned char>(text.c_str()[k]) : ' ';
}

// Coefficient i of an equation; 0.0 beyond its coefficients.
double Coefficient(ComponentInfo& c, TDep t, int i) {
    EquationProperty* eq = c.GetEqObject(t);
    return eq && i < eq->NumberCoef() ? eq->GetCoefficient(i) : 0.0;
}

// The component part of the older record, 242 bytes from b.
void FillDromiCompInfo(ComponentInfo& c, unsigned char* b) {
    PutPadded(b, c.NameGet(c.NameGetNumber() > 1 ? 1 : 0), 12);
    b[12] = 0;
    uint32_t familyWord;
    std::memcpy(&familyWord, b + 16, sizeof familyWord);
    familyWord &= 0xFFFF0000u;
    const int family = static_cast<int>(c.FamilyGet());
    familyWord |= (family >= 1 && family <= 12) ? (1u << family) : 1u;
    std::memcpy(b + 16, &familyWord, sizeof familyWord);

    const TInd floats1[] = {
        CriticalTemperature, CriticalPressure,   CriticalVolume,   AcentricFactor,
        MolecularWeight,     NormalBoilingPoint, StdLiquidDensity, IdealGasEnthalpyFormation25};
    for (int k = 0; k < 8; ++k) PutFloat(b + 20 + 4 * k, c.BasicGet(floats1[k]));
    PutFloat(b + 52, Coefficient(c, IdealGasGibbsFreeEnergy, 0));
    const TInd floats2[] = {IdealGasCombustion25, COSTALDAcentricFactor, COSTALDCharacteristicVolume,
                            DROMIThetaA,          DROMIThetaB,           DipoleMoment};
    for (int k = 0; k < 6; ++k) PutFloat(b + 56 + 4 * k, c.BasicGet(floats2[k]));

    // The ideal-gas enthalpy and the entropy constant per unit mass, with the
    // molecular weight as the record holds it; coefficient 0 is 0.
    const double mw = GetFloat(b + 36);
    const bool hasMW = !IsEmptyValue(c.BasicGet(MolecularWeight)) && mw > 0.0;
    for (int k = 0; k < 6; ++k) {
        const double v = k == 0 ? 0.0 : Coefficient(c, IdealGasEnthalpy, k);
        PutDouble(b + 80 + 8 * k, hasMW ? v / mw : kEmpty);
    }
    double entropy = c.BasicGet(EntropyGConstant);
    if (!IsEmptyValue(entropy)) entropy = hasMW ? entropy / mw : kEmpty;
    PutDouble(b + 128, entropy);

    for (int k = 0; k < 6; ++k) PutDouble(b + 136 + 8 * k, Coefficient(c, VapourPressure, k));
    EquationProperty* vp = c.GetEqObject(VapourPressure);
    PutFloat(b + 184, vp ? vp->GetTmax() : kEmpty);
    PutFloat(b + 188, vp ? vp->GetTmin() : kEmpty);
    PutFloat(b + 192, c.BasicGet(CavettParameter));
    PutFloat(b + 196, Coefficient(c, IdealGasGibbsFreeEnergy, 1));
    PutFloat(b + 200, Coefficient(c, IdealGasGibbsFreeEnergy, 2));
    PutFloat(b + 204, c.BasicGet(RadiusOfGyration));
    PutPadded(b + 208, c.FormulaGet(), 13);
    b[221] = 0;
    for (int k = 0; k < 10; ++k) {
        const bool has = k < c.GetNumberOfGroups();
        b[222 + 2 * k] = has ? static_cast<unsigned char>(c.GetNumberGroup(k)) : 0;
        b[223 + 2 * k] = has ? static_cast<unsigned char>(c.GetAtomicGroup(k)) : 0;
    }
}

}  // namespace
void ComponentInfo::CopyDromiCompInfo(DromiComponentInfo* record) {
    if (record) FillDromiCompInfo(*this, record->bytes);
}

DromiPureComponent* ComponentInfo::QuarnToDromiComponentConverter() {
    // One record for the library, as the converter of the older bank expects.
    static DromiPureComponent record;
    std::memset(record.bytes, 0, sizeof record.bytes);
    unsigned char* b = record.bytes;
    PutPadded(b, NameGet(0), 20);
    b[20] = ';';
    const uint32_t availability =
        IsHypo() ? 0xFFFF3Fu : static_cast<uint32_t>(AvailabilityGet()) & 0x00FFFFFFu;
    std::memcpy(b + 24, &availability, sizeof availability);
    FillDromiCompInfo(*this, b + 32);
    return &record;
}
