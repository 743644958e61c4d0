// The COM set-up in the case file. The framework's objects cannot be stored
// as such: the record keeps their text forms, the chosen models with their
// catalogues and a few indexes, and the fix-up rebuilds the objects from the
// texts once every object of the case has been read.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "calvex_api/BasicCompound.h"
#include "calvex_api/CalvexGuids.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "calvex_api/ExtensionHandler.h"
#include "calvex_api/ModelSet.h"
#include "calvex_api/PropertyManager.h"
#include "calvex_api/RealArray.h"
#include "calvex_api/TextForms.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/COMSetupCalls.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/COMPropertyMaps.h"
#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/FilePath.h"
#include "nexum/Messages.h"

using namespace comsetup;

namespace {

// Smallest stored sizes (tagged): a count can never ask for more records
// than the bytes left could hold.
constexpr int64_t kMinModelBytes = 8;
constexpr int64_t kMinOptionBytes = 8;
constexpr int64_t kMinTextBytes = 5;

// Closes a chunk read; one of the version this build writes must have been
// read to its end: bytes left unread mean a count read smaller than what
// follows it, and the record is named rather than taken in part.
bool CloseRead(BinaryFile& file, ChunkHeader& chunk, bool current) {
    const bool whole = !current || file.Readable() == 0;
    return chunk.Close(file) && whole;
}

bool StoreOption(BinaryFile& file, const PhaseModelOptions& o) {
    ChunkHeader chunk;
    if (!chunk.Create(file, 1) || !file.WriteText(o.name) || !file.WriteInt(o.selected) ||
        !file.WriteInt(o.status) || !file.WriteInt(o.NumberOfChoices()))
        return false;
    for (int k = 0; k < o.NumberOfChoices(); ++k)
        if (!file.WriteText(o.ChoiceText(k))) return false;
    if (!file.WriteInt(static_cast<long long>(o.classNames.size()))) return false;
    for (const Text& c : o.classNames)
        if (!file.WriteText(c)) return false;
    return chunk.Close(file);
}

// Reads one option into o (a fresh one). A chunk of another version is
// skipped and counts as read.
bool RecallOption(BinaryFile& file, PhaseModelOptions& o) {
    ChunkHeader chunk;
    int16_t version = 0;
    if (!chunk.Open(file, version)) return false;
    bool ok = true;
    if (version == 1) {
        int32_t selected = 0, status = 0, choices = 0, classes = 0;
        ok = file.ReadText(o.name) && file.ReadInt(selected) && file.ReadInt(status) &&
             file.ReadInt(choices) && file.Fits(choices, kMinTextBytes);
        std::vector<Text> displays;
        for (int32_t k = 0; ok && k < choices; ++k) {
            Text t;
            ok = file.ReadText(t);
            displays.push_back(t);
        }
        ok = ok && file.ReadInt(classes) && file.Fits(classes, kMinTextBytes);
        std::vector<Text> classNames;
        for (int32_t k = 0; ok && k < classes; ++k) {
            Text t;
            ok = file.ReadText(t);
            classNames.push_back(t);
        }
        if (ok) {
            // Choice k keeps index k; a class list shorter than the choices
            // leaves the rest without a class (their display text stands in).
            for (size_t k = 0; k < displays.size(); ++k)
                o.AddChoice(displays[k], k < classNames.size() ? classNames[k] : Text());
            o.classNames = classNames;
            o.selected = selected;
            o.status = status;
        }
    }
    return CloseRead(file, chunk, version == 1) && ok;
}

// Paths under the host's "Executable" directory are stored relative to it,
// so that a case is the same from every host process and opens where that
// directory is somewhere else; a recalled relative path is taken from there.
std::string ExecutableDir() {
    std::string dir = BuildFilePath(Text("Executable")).str();
    std::replace(dir.begin(), dir.end(), '\\', '/');
    return dir;
}

Text StoredPath(const Text& path) {
    const std::string p = path.str();
    std::string norm = p;
    std::replace(norm.begin(), norm.end(), '\\', '/');
    const std::string exe = ExecutableDir();
    if (exe.size() > 1 && norm.compare(0, exe.size(), exe) == 0) return Text(p.substr(exe.size()));
    return path;
}

Text RecalledPath(const Text& path) {
    const std::string p = path.str();
    if (p.empty() || p[0] == '/' || p[0] == '\\' || (p.size() > 1 && p[1] == ':')) return path;
    return Text(ExecutableDir() + p);
}

// The same for the databases path a compound-collection text names.
Text WithDatabasesPath(const Text& text, Text (*convert)(const Text&)) {
    static const std::string kAttribute = "DatabasesPath=\"";
    std::string s = text.str();
    const size_t at = s.find(kAttribute);
    if (at == std::string::npos) return text;
    const size_t from = at + kAttribute.size();
    const size_t to = s.find('"', from);
    if (to == std::string::npos) return text;
    s.replace(from, to - from, convert(Text(s.substr(from, to - from))).str());
    return Text(s);
}

bool StoreModel(BinaryFile& file, const XMLPropPkgInfo& m) {
    ChunkHeader chunk;
    if (!chunk.Create(file, 1) || !file.WriteText(m.name) || !file.WriteText(StoredPath(m.file)) ||
        !file.WriteText(m.description) || !file.WriteText(m.typeText) || !file.WriteInt(m.typeCode) ||
        !file.WriteInt(static_cast<long long>(m.options.size())))
        return false;
    for (const PhaseModelOptions& o : m.options)
        if (!StoreOption(file, o)) return false;
    return chunk.Close(file);
}

bool RecallModel(BinaryFile& file, XMLPropPkgInfo& m) {
    ChunkHeader chunk;
    int16_t version = 0;
    if (!chunk.Open(file, version)) return false;
    bool ok = true;
    if (version == 1) {
        int32_t typeCode = 5, n = 0;
        ok = file.ReadText(m.name) && file.ReadText(m.file) && file.ReadText(m.description) &&
             file.ReadText(m.typeText) && file.ReadInt(typeCode) && file.ReadInt(n) &&
             file.Fits(n, kMinOptionBytes);
        m.typeCode = typeCode;
        m.file = RecalledPath(m.file);
        for (int32_t k = 0; ok && k < n; ++k) {
            PhaseModelOptions o;
            ok = RecallOption(file, o);
            if (ok) m.options.push_back(o);
        }
    }
    return CloseRead(file, chunk, version == 1) && ok;
}

bool StoreModels(BinaryFile& file, const COMFPackSetup::ModelMap& models) {
    if (!file.WriteInt(models.Count())) return false;
    for (const XMLPropPkgInfo& m : models)
        if (!StoreModel(file, m)) return false;
    return true;
}

bool RecallModels(BinaryFile& file, COMFPackSetup::ModelMap& models) {
    models.Clear();
    int32_t n = 0;
    if (!file.ReadInt(n) || !file.Fits(n, kMinModelBytes)) return false;
    for (int32_t k = 0; k < n; ++k) {
        XMLPropPkgInfo m;
        if (!RecallModel(file, m)) {
            // No half-read catalogue is kept.
            models.Clear();
            return false;
        }
        models.Add(std::move(m));
    }
    return true;
}

// A text of the framework through an interface queried from object.
template <class I, class Call>
Text TextThrough(IUnknown* object, Call call) {
    return OnMain<Text>(
        [&] {
            if (!object) return Text();
            Queried<I> face(object);
            if (!face) return Text();
            BSTR s = nullptr;
            if (call(face.p, &s) != S_OK) {
                SysFreeString(s);
                return Text();
            }
            return TakeBstr(s);
        },
        Text());
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The framework's derived-property code of an equation a compound keeps
// under a name of its own: the ideal-gas heat capacity and entropy written
// with the ideal-gas enthalpy. Its own equations take 0.
LONG DerivedCode(const Text& name) {
    if (name == "IGCP") return 9;
    if (name == "IGS") return 10;
    return 0;
}

// The names compound c holds of one kind (CompoundPropertyKind).
std::vector<Text> PropertyNames(IUnknown* c, LONG kind) {
    std::vector<Text> names;
    Queried<ICompoundProperties> props(c);
    LONG n = 0;
    if (!props || props->GetNumberOfProperties(kind, &n) != S_OK) return names;
    for (LONG i = 0; i < n; ++i) {
        BSTR name = nullptr;
        if (props->GetPropertyName(kind, i, &name) == S_OK)
            names.push_back(TakeBstr(name));
        else
            SysFreeString(name);
    }
    return names;
}

// A point constant of c; false when c does not know it.
bool ReadConstant(IUnknown* c, const Text& name, double& value) {
    Queried<ICompoundProperties> props(c);
    Wide n(name);
    LONG status = 0;
    value = -32767.0;
    return props && props->GetPropertyValue(n.s, -32767.0, -32767.0, 0, &status, &value) == S_OK;
}

// Equation `name` of c with its transforms; false when c has none.
bool ReadEquation(IUnknown* c, const Text& name, COMFPackSetup::EditedEquation& e) {
    Queried<ICompoundProperties> props(c);
    if (!props) return false;
    Wide n(name);
    LONG type = 0;
    IDispatch* array = nullptr;
    const HRESULT hr = props->GetEquationProperty(n.s, &type, &e.Tmin, &e.Tmax, &e.Pmin, &e.Pmax, &array);
    e.name = name;
    e.type = static_cast<int32_t>(type);
    e.coefficients.clear();
    if (array) {
        Queried<IRealArray> reals(array);
        LONG size = 0;
        if (reals && reals->get_Size(&size) == S_OK && size > 0) {
            e.coefficients.assign(static_cast<size_t>(size), 0.0);
            if (reals->GetValues(size, e.coefficients.data()) != S_OK) e.coefficients.clear();
        }
        array->Release();
    }
    if (hr != S_OK) return false;
    Queried<ICompoundEquationShapes> shapes(c);
    LONG x = 0, y = 0;
    e.hasShapes = shapes && shapes->GetEquationPropertyXYShape(n.s, &x, &y, e.shapeValues) == S_OK;
    e.x = static_cast<int32_t>(e.hasShapes ? x : 0);
    e.y = static_cast<int32_t>(e.hasShapes ? y : 0);
    if (!e.hasShapes) std::fill(std::begin(e.shapeValues), std::end(e.shapeValues), 0.0);
    return true;
}

bool SameEquation(const COMFPackSetup::EditedEquation& a, const COMFPackSetup::EditedEquation& b) {
    if (a.type != b.type || !SameBits(a.Tmin, b.Tmin) || !SameBits(a.Tmax, b.Tmax) ||
        !SameBits(a.Pmin, b.Pmin) || !SameBits(a.Pmax, b.Pmax) ||
        a.coefficients.size() != b.coefficients.size() || a.hasShapes != b.hasShapes || a.x != b.x ||
        a.y != b.y)
        return false;
    for (size_t k = 0; k < a.coefficients.size(); ++k)
        if (!SameBits(a.coefficients[k], b.coefficients[k])) return false;
    for (int k = 0; k < 6; ++k)
        if (!SameBits(a.shapeValues[k], b.shapeValues[k])) return false;
    return true;
}

// Record of the compounds' edits: a count, then per compound its id, its
// constants (name, value) and its equations (name, type code, Tmin, Tmax,
// Pmin, Pmax, coefficients, a byte for the transforms and, after a 1, the two
// transform codes and their six values).
bool StoreEdits(BinaryFile& file, const std::vector<COMFPackSetup::CompoundEdits>& edits) {
    bool ok = file.WriteUInt(static_cast<uint32_t>(edits.size()));
    for (const COMFPackSetup::CompoundEdits& c : edits) {
        ok = ok && file.WriteInt(c.id) && file.WriteUInt(static_cast<uint32_t>(c.constants.size()));
        for (const auto& k : c.constants) ok = ok && file.WriteText(k.first) && file.WriteDouble(k.second);
        ok = ok && file.WriteUInt(static_cast<uint32_t>(c.equations.size()));
        for (const COMFPackSetup::EditedEquation& e : c.equations) {
            ok = ok && file.WriteText(e.name) && file.WriteInt(e.type) && file.WriteDouble(e.Tmin) &&
                 file.WriteDouble(e.Tmax) && file.WriteDouble(e.Pmin) && file.WriteDouble(e.Pmax) &&
                 file.WriteUInt(static_cast<uint32_t>(e.coefficients.size())) &&
                 (e.coefficients.empty() ||
                  file.Write(e.coefficients.data(), static_cast<uint32_t>(e.coefficients.size()))) &&
                 file.WriteByte(e.hasShapes ? 1 : 0);
            if (e.hasShapes)
                ok = ok && file.WriteInt(e.x) && file.WriteInt(e.y) && file.Write(e.shapeValues, 6);
        }
    }
    return ok;
}

// Reads the record StoreEdits writes. Counts beyond the case limits and
// values that are not finite are damage.
bool RecallEdits(BinaryFile& file, std::vector<COMFPackSetup::CompoundEdits>& edits) {
    using plat::CaseFile;
    namespace limit = plat::caselimit;
    edits.clear();
    uint32_t n = 0;
    if (!file.ReadUInt(n)) return false;
    if (n > static_cast<uint32_t>(limit::kComponents)) return CaseFile::Damaged(file);
    if (!file.Fits(n, kMinTextBytes)) return false;
    std::vector<COMFPackSetup::CompoundEdits> read;
    for (uint32_t i = 0; i < n; ++i) {
        COMFPackSetup::CompoundEdits c;
        uint32_t constants = 0, equations = 0;
        if (!file.ReadInt(c.id) || !file.ReadUInt(constants)) return false;
        if (constants > static_cast<uint32_t>(limit::kCompoundItems)) return CaseFile::Damaged(file);
        if (!file.Fits(constants, kMinTextBytes)) return false;
        for (uint32_t k = 0; k < constants; ++k) {
            Text name;
            double value = 0.0;
            if (!file.ReadText(name) || !file.ReadDouble(value)) return false;
            if (!CaseFile::Finite(value)) return CaseFile::Damaged(file);
            c.constants.emplace_back(name, value);
        }
        if (!file.ReadUInt(equations)) return false;
        if (equations > static_cast<uint32_t>(limit::kCompoundItems)) return CaseFile::Damaged(file);
        if (!file.Fits(equations, kMinTextBytes)) return false;
        for (uint32_t k = 0; k < equations; ++k) {
            COMFPackSetup::EditedEquation e;
            uint32_t coefficients = 0;
            uint8_t shapes = 0;
            if (!file.ReadText(e.name) || !file.ReadInt(e.type) || !file.ReadDouble(e.Tmin) ||
                !file.ReadDouble(e.Tmax) || !file.ReadDouble(e.Pmin) || !file.ReadDouble(e.Pmax) ||
                !file.ReadUInt(coefficients))
                return false;
            if (coefficients > static_cast<uint32_t>(limit::kCoefficients)) return CaseFile::Damaged(file);
            if (!file.Fits(coefficients, 8)) return false;
            e.coefficients.assign(coefficients, 0.0);
            if ((coefficients > 0 && !file.Read(e.coefficients.data(), coefficients)) ||
                !file.ReadByte(shapes))
                return false;
            if (shapes > 1) return CaseFile::Damaged(file);
            e.hasShapes = shapes == 1;
            if (e.hasShapes && !(file.ReadInt(e.x) && file.ReadInt(e.y) && file.Read(e.shapeValues, 6)))
                return false;
            bool finite = CaseFile::Finite(e.Tmin) && CaseFile::Finite(e.Tmax) && CaseFile::Finite(e.Pmin) &&
                          CaseFile::Finite(e.Pmax);
            for (double v : e.coefficients) finite = finite && CaseFile::Finite(v);
            for (double v : e.shapeValues) finite = finite && CaseFile::Finite(v);
            if (!finite) return CaseFile::Damaged(file);
            c.equations.push_back(std::move(e));
        }
        read.push_back(std::move(c));
    }
    edits.swap(read);
    return true;
}

}  // namespace

Text comsetup::CCTextToKeep(const Text& cc) {
    return WithDatabasesPath(cc, &StoredPath);
}

Text comsetup::CCTextKept(const Text& cc) {
    return WithDatabasesPath(cc, &RecalledPath);
}

// ---------------------------------------------------------------------------
// Text forms

Text COMFPackSetup::GetPMtext() {
    return TextThrough<ICalvexTextForm>(m_propertyManager, [](ICalvexTextForm* f, BSTR* s) { return f->GetText(s); });
}

Text COMFPackSetup::GetCCtext() {
    return TextThrough<ICalvexTextForm>(m_compoundCollection,
                                        [](ICalvexTextForm* f, BSTR* s) { return f->GetText(s); });
}

Text COMFPackSetup::GetEPPtext() {
    return TextThrough<ICalvexExtensionText>(
        m_propertyManager, [](ICalvexExtensionText* f, BSTR* s) { return f->GetExtendedPkgText(s); });
}

Text COMFPackSetup::GetEFPtext() {
    return TextThrough<ICalvexExtensionText>(
        m_propertyManager, [](ICalvexExtensionText* f, BSTR* s) { return f->GetExtendedFlashText(s); });
}

// ---------------------------------------------------------------------------
// Record

bool COMFPackSetup::StoreClassData(BinaryFile& file) {
    if (!file.WriteText(GetPMtext())) return false;
    if (!file.WriteByte(m_compoundCollection ? 1 : 0)) return false;
    if (m_compoundCollection && !file.WriteText(comsetup::CCTextToKeep(GetCCtext()))) return false;
    return file.WriteText(m_vapourModelName) && file.WriteText(m_liquidModelName) &&
           file.WriteText(m_flashFamilyName) && file.WriteInt(m_selectedIPModel) &&
           file.WriteInt(m_selectedIPPane) && file.WriteInt(m_hostInteger) &&
           StoreModels(file, m_vapourModels) && StoreModels(file, m_liquidModels) &&
           file.WriteText(GetEPPtext()) && file.WriteText(GetEFPtext()) &&
           StoreEdits(file, CompoundEditsNow());
}

std::vector<COMFPackSetup::CompoundEdits> COMFPackSetup::CompoundEditsNow() {
    return OnMain<std::vector<CompoundEdits>>(
        [this] {
            std::vector<CompoundEdits> edits;
            auto* package = dynamic_cast<FluidPackage*>(OwnerViewable());
            ComponentList* list = package ? package->CompList() : nullptr;
            ComponentDBManager* db = FluidPackageManager::CompDBMan;
            ComponentManager* completion = db ? db->GetComponentManager() : nullptr;
            if (!list || !completion) return edits;
            // A new case would take each component from its database and
            // complete it: that record and the package's are written alike
            // into two new compounds, which differ where the package's
            // component was changed (a fitted equation, its constants).
            const auto fresh = [](ComponentInfo* c) {
                IDispatch* made = nullptr;
                if (CreateCOMObjectOnMainThread(CLSID_BasicCompound, &made) != S_OK || !made) return made;
                Queried<IBasicCompound> compound(made);
                if (!compound || c->CopyPCToCOM(compound.p) != S_OK) {
                    made->Release();
                    return static_cast<IDispatch*>(nullptr);
                }
                return made;
            };
            for (int i = 0; i < static_cast<int>(list->NC()); ++i) {
                IndexedComponentInfo* entry = (*list)[i];
                ComponentInfo* live = entry ? entry->GetComponent() : nullptr;
                IUnknown* compound = live && live->IsCOMCalvex() ? live->GetCOMBasicCompound() : nullptr;
                if (!compound) continue;
                std::unique_ptr<ComponentInfo> base(db->Get(live->IdGet()));
                if (!base) continue;
                completion->FinishComponent(base.get());
                IDispatch* now = fresh(live);
                IDispatch* stored = fresh(base.get());
                CompoundEdits c;
                c.id = static_cast<int32_t>(live->IdGet());
                for (const Text& name :
                     now&& stored ? PropertyNames(now, CompoundPointProperty) : std::vector<Text>()) {
                    double a = 0.0, b = 0.0, value = 0.0;
                    if (!ReadConstant(now, name, a)) continue;
                    if ((!ReadConstant(stored, name, b) || !SameBits(a, b)) &&
                        ReadConstant(compound, name, value))
                        c.constants.emplace_back(name, value);
                }
                for (const Text& name :
                     now&& stored ? PropertyNames(now, ::CompoundEquation) : std::vector<Text>()) {
                    EditedEquation a, b, value;
                    if (!ReadEquation(now, name, a)) continue;
                    if ((!ReadEquation(stored, name, b) || !SameEquation(a, b)) &&
                        ReadEquation(compound, name, value))
                        c.equations.push_back(value);
                }
                if (now) now->Release();
                if (stored) stored->Release();
                if (!c.constants.empty() || !c.equations.empty()) edits.push_back(std::move(c));
            }
            return edits;
        },
        std::vector<CompoundEdits>());
}

void COMFPackSetup::EditNotTaken(long id, const Text& property) {
    ErrorMsg("SetupCompoundEditNotTaken", id, property);
    plat::CaseFile::Dropped(this);
}

void COMFPackSetup::ApplyCompoundEdits(const std::vector<CompoundEdits>& edits) {
    if (edits.empty() || !m_compoundCollection) return;
    LONG n = 0;
    if (m_compoundCollection->GetNumberOfCompounds(&n) != S_OK) return;
    bool reported = false;
    for (LONG i = 0; i < n; ++i) {
        IDispatch* item = nullptr;
        if (m_compoundCollection->Item(i, &item) != S_OK || !item) continue;
        Queried<IBasicCompound> compound(item);
        item->Release();
        LONG id = 0;
        if (!compound || compound->get_MerovanceID(&id) != S_OK) continue;
        const auto found =
            std::find_if(edits.begin(), edits.end(), [id](const CompoundEdits& c) { return c.id == id; });
        if (found == edits.end()) continue;
        Queried<ICompoundPropertySetup> setup(compound.p);
        Queried<ICompoundEquationShapes> shapes(compound.p);
        if (!setup || !shapes) {
            ReportOnce(reported, "COMCalvex-QIFailed", setup ? shapes.hr : setup.hr);
            continue;
        }
        // The constants first: the transforms are reduced by them. An edit
        // the compound does not take as the record holds it (a constant it
        // does not know, an equation of another form) leaves the compound
        // other than stored: the load names the set-up.
        for (const auto& k : found->constants) {
            Wide name(k.first);
            const HRESULT hr = setup->SetPointProperty(name.s, 0, k.second);
            if (hr != S_OK) ReportOnce(reported, "COMCalvex-SetPointPropertyFailed", hr);
            double taken = 0.0;
            if (hr != S_OK || !ReadConstant(compound.p, k.first, taken) || !SameBits(taken, k.second))
                EditNotTaken(id, k.first);
        }
        for (const EditedEquation& e : found->equations) {
            IDispatch* array = nullptr;
            HRESULT hr = CreateCOMObjectOnMainThread(CLSID_RealArray, &array);
            if (hr == S_OK && array) {
                Queried<IRealArray> reals(array);
                const LONG size = static_cast<LONG>(e.coefficients.size());
                hr = reals ? reals->put_Size(size) : reals.hr;
                if (hr == S_OK && size > 0) hr = reals->SetValues(size, e.coefficients.data());
                Wide name(e.name);
                if (hr == S_OK)
                    hr = setup->SetEquationProperty(name.s, DerivedCode(e.name), e.type, e.Tmin, e.Tmax,
                                                    e.Pmin, e.Pmax, array, 0);
                if (hr == S_OK && e.hasShapes)
                    hr = shapes->SetEquationPropertyXYShape(name.s, e.x, e.y, e.shapeValues);
            }
            if (array) array->Release();
            if (hr != S_OK)
                ReportOnce(reported, "COMCalvex-SetEquationPropertyFailed", FAILED(hr) ? hr : E_FAIL);
            EditedEquation taken;
            if (hr != S_OK || !ReadEquation(compound.p, e.name, taken) || !SameEquation(taken, e))
                EditNotTaken(id, e.name);
        }
    }
}

bool COMFPackSetup::RecallClassData(BinaryFile& file, int version) {
    m_propertyManagerText = Text();
    m_compoundCollectionText = Text();
    m_extendedPkgText = Text();
    m_extendedFlashText = Text();
    m_recalledEdits.clear();
    uint8_t flag = 0;
    int32_t model = 0, pane = 0, host = 0;
    Text vapour, liquid, family;
    bool ok = file.ReadText(m_propertyManagerText) && file.ReadByte(flag) &&
              (flag != 1 || file.ReadText(m_compoundCollectionText)) && file.ReadText(vapour) &&
              file.ReadText(liquid) && file.ReadText(family) && file.ReadInt(model) && file.ReadInt(pane) &&
              file.ReadInt(host);
    m_compoundCollectionText = comsetup::CCTextKept(m_compoundCollectionText);
    if (ok) {
        m_vapourModelName = vapour;
        m_liquidModelName = liquid;
        m_flashFamilyName = family;
        m_selectedIPModel = model;
        m_selectedIPPane = pane;
        m_hostInteger = host;
    }
    // The catalogues are emptied even when the record stops before them.
    if (ok) ok = RecallModels(file, m_vapourModels);
    else m_vapourModels.Clear();
    if (ok) ok = RecallModels(file, m_liquidModels);
    else m_liquidModels.Clear();
    ok = ok && file.ReadText(m_extendedPkgText) && file.ReadText(m_extendedFlashText);
    if (version >= 2) ok = ok && RecallEdits(file, m_recalledEdits);
    // The liquid model's type is not stored: it comes from its catalogue
    // entry, so that the package knows again whether both phases share one
    // equation of state.
    const XMLPropPkgInfo* liquidModel = ok ? m_liquidModels.Find(m_liquidModelName) : nullptr;
    m_liquidModelType = liquidModel ? liquidModel->typeText : Text();
    m_recallFailed = !ok;
    m_recordRead = true;
    return ok;
}

std::vector<long> COMFPackSetup::RecalledCompoundIds() const {
    std::vector<long> ids;
    const std::string& text = m_compoundCollectionText.str();
    const std::string element = "<Compound ", id = "Id=\"";
    for (size_t at = text.find(element); at != std::string::npos; at = text.find(element, at + 1)) {
        const size_t end = text.find('>', at);
        const size_t value = text.find(id, at);
        if (value == std::string::npos || value > end) continue;
        ids.push_back(std::strtol(text.c_str() + value + id.size(), nullptr, 10));
    }
    return ids;
}

bool COMFPackSetup::RecallFixUp() {
    if (!m_recalled) return true;
    Viewable::RecallFixUpObject(OwnerViewable());
    // A set-up whose record did not read whole is not rebuilt, nor one whose
    // package is dropped after the recall (FluidPackage::RecallFixUp).
    FluidPackage* package = dynamic_cast<FluidPackage*>(OwnerViewable());
    if (package && package->DroppedAfterRecall()) return true;
    if (!m_recallFailed)
        (void)RecallComCalvex(m_propertyManagerText, m_compoundCollectionText, m_extendedPkgText,
                              m_extendedFlashText);
    // The edits belong to the recalled collection only (not to a package
    // file imported later).
    m_recalledEdits.clear();
    if (FluidPackage* owner = dynamic_cast<FluidPackage*>(OwnerViewable())) owner->CompleteRecallFixUp();
    return true;
}

bool COMFPackSetup::CreateStreamingXMLParser() {
    return OnMain<bool>(
        [this] {
            ReleaseSlot(m_streamingXMLParser);
            IDispatch* made = nullptr;
            HRESULT hr = CreateCOMObjectOnMainThread(CLSID_CalvexStreamingXMLParser, &made);
            if (hr != S_OK || !made) {
                ErrorMsg("COMCalvex-CoCreateObjectFailed", static_cast<long>(E_FAIL));
                ErrorMsg("COMCalvex-QIFailed", static_cast<long>(E_FAIL));
                return false;
            }
            ICalvexStreamingXMLParser* parser = nullptr;
            hr = made->QueryInterface(ICalvexStreamingXMLParser::iid, reinterpret_cast<void**>(&parser));
            made->Release();
            if (hr != S_OK || !parser) {
                ErrorMsg("COMCalvex-QIFailed", static_cast<long>(hr));
                return false;
            }
            m_streamingXMLParser = parser;
            return true;
        },
        true);
}

bool COMFPackSetup::RecallComCalvex(const Text& pm, const Text& cc, const Text& ep, const Text& ef) {
    return OnMain<bool>(
        [&] {
            if (!m_propertyManager || !m_compoundCollection) return false;
            bool reported = false;
            HRESULT failure = S_OK;
            const auto fail = [&](const char* key, HRESULT hr) {
                ReportOnce(reported, key, hr);
                if (failure == S_OK) failure = FAILED(hr) ? hr : E_FAIL;
            };

            // 1.
            SetModelName();
            m_liquidModelDisplayName = m_liquidModelName;
            m_vapourModelDisplayName = m_vapourModelName;

            // 2-3. The texts go back into the property manager and the collection.
            const bool parserMade = CreateStreamingXMLParser();
            auto* parser = static_cast<ICalvexStreamingXMLParser*>(m_streamingXMLParser);
            bool read = false;
            if (parserMade && parser) {
                Queried<ICalvexStreamRead> pmRead(m_propertyManager);
                if (!pmRead) {
                    fail("COMCalvex-QIFailed", pmRead.hr);
                } else {
                    Wide text(pm);
                    const HRESULT hr = parser->ReadInto(text.s, m_propertyManager);
                    if (hr != S_OK) fail("COMCalvex-ReadTextFailed", hr);
                    else read = true;
                }
                if (read && !cc.IsEmpty()) {
                    Queried<ICalvexStreamRead> ccRead(m_compoundCollectionObject);
                    if (!ccRead) {
                        fail("COMCalvex-QIFailed", ccRead.hr);
                    } else {
                        Wide text(cc);
                        const HRESULT hr = parser->ReadInto(text.s, m_compoundCollectionObject);
                        if (hr != S_OK) fail("COMCalvex-ReadTextFailed", hr);
                        // The compounds take back what their database records
                        // do not hold (a fitted equation) before anything
                        // reads them.
                        else
                            ApplyCompoundEdits(m_recalledEdits);
                    }
                }
            }
            // 4.
            ReleaseSlot(m_streamingXMLParser);

            // 5. The models learn the compounds; the set-up learns the models' IP sets.
            bool modelsSet = false;
            if (failure == S_OK && parserMade) {
                Queried<ICalvexIPModels> ipModels(m_propertyManager);
                if (!ipModels) {
                    fail("COMCalvex-QIFailed", ipModels.hr);
                } else {
                    const HRESULT hr = ipModels->SetIPModelCompounds(m_compoundCollection);
                    if (hr != S_OK) fail("COMCalvex-SetIPModelsInfoFailed", hr);
                }
                if (failure == S_OK) modelsSet = SetIPModelsInfo();
            }

            // 6. Extension state.
            {
                Queried<ICOMExtensionHandler> handler(m_propertyManager);
                VARIANT_BOOL has = VARIANT_FALSE;
                const HRESULT hr = handler ? handler->HasPropertyExtension(&has) : handler.hr;
                if (hr != S_OK) {
                    fail("COMCalvex-QIFailed", hr);
                } else {
                    m_packageExternal = has != VARIANT_FALSE;
                    if (m_packageExternal) {
                        (void)ImportExtendedXML(ep, ef);
                        AcknowledgePPStatus(m_packageExternal);
                    }
                }
            }

            // 7. The package takes the recalled compounds; the models are
            // finished over them at once, so that their parameter sets are
            // there before the first flash.
            if (FluidPackage* owner = dynamic_cast<FluidPackage*>(OwnerViewable()))
                owner->RecallUsingComCalvex(this, m_packageExternal);
            if (Queried<ICalvexPropertyManagerAux> aux(m_propertyManager); aux) (void)aux->Finish();

            // 8.
            if (failure != S_OK) return false;
            return parserMade && modelsSet;
        },
        true);
}

const plat::HostTypeBody& COMFPackSetupTypeBody() {
    static const plat::HostTypeBody body = [] {
        plat::HostTypeBody b;
        b.create = [](ObjectInstanceInfo& info) -> Viewable* {
            // The package it is recalled under owns it from the start, so
            // that it goes with the package whatever their records hold; a
            // second set-up under one package is refused.
            FluidPackage* owner = dynamic_cast<FluidPackage*>(info.owner);
            // A set-up comes with its package and lives only in it: the host
            // asks for none of its own (a new object has no stored id),
            // under a package or anything else.
            if (info.objectId == 0) {
                Text under("none");
                if (info.owner) under = info.owner->GetName().IsEmpty() ? info.owner->TypeInfo()->TypeName() : info.owner->GetName();
                ErrorMsg("SetupOfPackage", under);
                return nullptr;
            }
            if (owner && owner->GetCOMSetup()) return nullptr;
            auto* setup = new COMFPackSetup(info);
            if (owner) (void)owner->AdoptRecalledSetup(setup);
            return setup;
        };
        b.store = [](BinaryFile& file, Viewable* obj) { return static_cast<COMFPackSetup*>(obj)->StoreClassData(file); };
        b.recall = [](BinaryFile& file, Viewable* obj) {
            auto* setup = static_cast<COMFPackSetup*>(obj);
            return setup->RecallClassData(file, setup->RecalledVersion(COMFPackSetupObject));
        };
        b.checkPointers = [](Viewable*) { return true; };
        b.fixUp = [](Viewable* obj) { return static_cast<COMFPackSetup*>(obj)->RecallFixUp(); };
        return b;
    }();
    return body;
}
