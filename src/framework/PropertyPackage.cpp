#include "framework/PropertyPackage.h"

#include <atomic>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "calvex_api/CalvexGuids.h"
#include "calvex_api/FlashManager.h"
#include "calvex_api/Phase.h"
#include "calvex_api/PropertyManager.h"
#include "calvex_api/RealArray.h"
#include "flash/FlashManagerRelease.h"
#include "framework/COMPropertyMaps.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "nexum/MainThread.h"
#include "nexum/Messages.h"
#include "oswin/Variant.h"

#include "components/ComponentList.h"

using namespace FenwixEnums;

ICompoundCollection* COMCompoundCollectionOf(ComponentList* list) {
    if (list) return list->GetCOMCompoundCollection();
    return nullptr;
}

namespace {

// The framework's phase type code of a phase value. Liquid 2 has a code of
// its own so that a second liquid is answered by its own models.
LONG PhaseTypeCode(int phase) {
    switch (phase) {
        case Vapour:
            return CalvexPhaseType::Vapour;
        case Liquid1:
            return CalvexPhaseType::Liquid;
        case Liquid2:
            return CalvexPhaseType::Liquid2;
        case Aqueous:
            return CalvexPhaseType::Aqueous;
        case Solid:
            return CalvexPhaseType::Solid;
        case Dense:
            return CalvexPhaseType::Dense;
        case Hydrate:
            return CalvexPhaseType::Hydrate;
        case Wax:
            return CalvexPhaseType::Wax;
        case 10:
            return CalvexPhaseType::Bulk;
        default:
            return CalvexPhaseType::Unknown;
    }
}

void Release(IDispatch*& object) {
    if (object) PropertyPackage::ReleaseObject(object);
    object = nullptr;
}

// Frames of the operations that re-run themselves on the main thread.
struct VectorFrame {
    PropertyPackage* package;
    Phases phase;
    MajorProperty property;
    PropertyInfo* info;
    double* out;
    bool result;
};

struct COMFrame {
    PropertyPackage* package;
    Phases phase;
    MajorProperty property;
    PropertyInfo* info;
    VARIANT* value;
    HRESULT result;
};

struct EvaluateFrame {
    ICalvexProperty* manager;
    int id;
    IDispatch* phase;
    HRESULT result;
};

void VectorRoutine(long long address) {
    auto* f = reinterpret_cast<VectorFrame*>(address);
    f->result = f->package->VectorCalcProperty(f->phase, f->property, f->info, f->out);
}

void COMRoutine(long long address) {
    auto* f = reinterpret_cast<COMFrame*>(address);
    f->result = f->package->COMCalcProperty(f->phase, f->property, f->info, f->value);
}

void EvaluateRoutine(long long address) {
    auto* f = reinterpret_cast<EvaluateFrame*>(address);
    f->result = PropertyPackage::EvaluatePhaseProp(f->manager, f->id, f->phase);
}

// Reports the first failure of a COM sequence once.
class FirstFailure {
public:
    bool Failed() const { return FAILED(m_hr); }
    HRESULT Result() const { return m_hr; }
    // Records hr; a failure is reported with key unless one was reported already.
    bool Check(HRESULT hr, const char* key) {
        if (hr == S_OK) return true;
        m_hr = FAILED(hr) ? hr : E_FAIL;
        if (key) ErrorMsg(key, m_hr);
        return false;
    }

private:
    HRESULT m_hr = S_OK;
};

}  // namespace

PropertyList::PropertyList(PropertyPackage* package) : m_package(package) {}

PropertyList::~PropertyList() {
    for (auto& p : m_items) p.reset();
}

void PropertyList::Append(Property* p) {
    if (p) m_items.emplace_back(p);
}

Property* PropertyList::operator[](int i) const {
    if (i < 0 || i >= Count()) return nullptr;
    return m_items[static_cast<size_t>(i)].get();
}

Property* PropertyList::FinishProperties(ComponentManager* cm) {
    for (auto& p : m_items) p->InitializeProperty(cm, m_package);
    // A property may need others finalised before it can finish, so each
    // round finalises one property and then the whole list again.
    for (auto& p : m_items) {
        p->FinalizeProperty();
        for (auto& q : m_items) q->FinalizeProperty();
    }
    for (auto& p : m_items)
        if (!p->IsReady()) return p.get();
    return nullptr;
}

PropertyPackage::PropertyPackage() : m_properties(this) {}

PropertyPackage::PropertyPackage(const char* name) : m_properties(this) {
    if (name) m_name = name;
}

PropertyPackage::~PropertyPackage() {
    if (m_comPropertyManager) ReleaseObject(m_comPropertyManager);
    if (m_comEnum) ReleaseObject(m_comEnum);
    if (m_comFlashManager) ReleaseObject(m_comFlashManager);
}

void PropertyPackage::SetLongName(const char* name) {
    if (name)
        m_longName = name;
    else
        m_longName.reset();
}

void PropertyPackage::SetDescription(const char* text) {
    if (text)
        m_description = text;
    else
        m_description.reset();
}

std::uint64_t PropertyPackage::NextSerial() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

void PropertyPackage::AddProperty(Property* p) {
    m_properties.Append(p);
    m_serial = NextSerial();
}

void PropertyPackage::NewFixUp(Property** where, const char* name) {
    m_fixUps.push_back({where, name});
}

Property* PropertyPackage::Find(const char* className, const char* ipName, const char* refName) const {
    for (int i = 0; i < m_properties.Count(); ++i) {
        Property* p = m_properties[i];
        if (refName) {
            if (p->GetRefName() && std::strcmp(p->GetRefName(), refName) == 0) return p;
            continue;
        }
        if (CompareNoCase(p->GetName(), className) != 0) continue;
        if (!ipName || !p->GetIPName() || CompareNoCase(p->GetIPName(), ipName) == 0) return p;
    }
    return nullptr;
}

bool PropertyPackage::DoFixUps() {
    bool ok = true;
    for (const PropertyFixUp& f : m_fixUps) {
        Property* p = FindMajor(f.name);
        if (!p) {
            ok = false;
            break;
        }
        *f.where = p;
    }
    m_fixUps.clear();
    return ok;
}

Property* PropertyPackage::FindMajor(const char* lateName) {
    const char* message = nullptr;
    Property* found = nullptr;
    const std::string name = lateName ? lateName : "";
    const std::string body = (!name.empty() && name[0] == '@') ? name.substr(1) : name;
    const size_t comma = body.find(',');
    Phases phase = Vapour;
    MajorProperty property = Volume;
    if (comma == std::string::npos) {
        message = "Bad major property dependancy format";
    } else if (!FindPhaseName(body.substr(0, comma).c_str(), phase)) {
        message = "Unknown phase in property dependancy";
    } else if (!FindMajorPropertyName(body.substr(comma + 1).c_str(), property)) {
        message = "Unknown MajorProperty in property dependancy";
    } else if (!(found = GetMajorProp(phase, property))) {
        message = "Unset MajorProperty/Phase in property dependancy";
    }
    if (message) {
        std::fprintf(stderr, "%s: %s\n", message, name.c_str());
        std::fflush(stderr);
    }
    return found;
}

Property** PropertyPackage::Matrix() {
    if (!m_matrix) m_matrix.reset(new Property*[static_cast<size_t>(kPhaseRows * kMajorColumns)]());
    return m_matrix.get();
}

void PropertyPackage::SetMajorProp(Phases phase, MajorProperty property, Property* p) {
    Property** m = Matrix();
    if (phase < 0 || phase >= kPhaseRows || property < 0 || property >= kMajorColumns) return;
    m[phase * kMajorColumns + property] = p;
}

Property* PropertyPackage::GetMajorProp(Phases phase, MajorProperty property) {
    Property** m = Matrix();
    if (phase < 0 || phase >= kPhaseRows || property < 0 || property >= kMajorColumns) return nullptr;
    return m[phase * kMajorColumns + property];
}

double PropertyPackage::CalcProperty(Phases phase, MajorProperty property, PropertyInfo* info) {
    VARIANT value;
    VariantInit(&value);
    double result = -32767.0;
    if (COMCalcProperty(phase, property, info, &value) == S_OK && value.vt == VT_R8) result = value.dblVal;
    VariantClear(&value);
    return result;
}

bool PropertyPackage::VectorCalcProperty(Phases phase, MajorProperty property, PropertyInfo* info,
                                         double* out) {
    if (!OnMainThread()) {
        VectorFrame frame{this, phase, property, info, out, true};
        SystemRoutine(&VectorRoutine, reinterpret_cast<long long>(&frame));
        return frame.result;
    }
    return VectorCalcOnMainThread(phase, property, info, out);
}

bool PropertyPackage::VectorCalcOnMainThread(Phases phase, MajorProperty property, PropertyInfo* info,
                                             double* out) {
    if (!info || !out) return false;
    const int n = info->GetNC();
    if (n < 0) return false;
    if (!m_comPropertyManager) {
        if (!m_usable) return false;
        Property* p = GetMajorProp(phase, property);
        if (!p) return false;
        const double* v = p->VectorCalc(info);
        if (!v) return false;
        std::copy(v, v + n, out);
        return true;
    }

    VARIANT value;
    VariantInit(&value);
    bool ok = false;
    if (COMCalcProperty(phase, property, info, &value) == S_OK &&
        (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) && value.punkVal) {
        IRealArray* array = nullptr;
        const HRESULT hr = value.punkVal->QueryInterface(IRealArray::iid, reinterpret_cast<void**>(&array));
        if (hr != S_OK || !array) {
            ErrorMsg("COMCalvex-QIFail", FAILED(hr) ? hr : E_FAIL);
        } else {
            // Read into a scratch array so that a short array leaves out untouched.
            std::vector<double> values(static_cast<size_t>(n));
            ok = true;
            for (int i = 0; i < n && ok; ++i)
                ok = array->get_IthValue(i, &values[static_cast<size_t>(i)]) == S_OK;
            if (ok) std::copy(values.begin(), values.end(), out);
            ReleaseObject(array);
        }
    }
    VariantClear(&value);
    return ok;
}

HRESULT PropertyPackage::COMCalcProperty(Phases phase, MajorProperty property, PropertyInfo* info,
                                         VARIANT* result) {
    if (!OnMainThread()) {
        COMFrame frame{this, phase, property, info, result, S_OK};
        SystemRoutine(&COMRoutine, reinterpret_cast<long long>(&frame));
        return frame.result;
    }
    return COMCalcOnMainThread(phase, property, info, result);
}

HRESULT PropertyPackage::COMCalcOnMainThread(Phases phase, MajorProperty property, PropertyInfo* info,
                                             VARIANT* result) {
    if (!m_comPropertyManager || !info || !result) return E_FAIL;
    FirstFailure status;
    ICalvexProperty* manager = nullptr;
    IDispatch* phaseObject = nullptr;
    ICalvexPhase* calvexPhase = nullptr;
    IPhaseRegistration* registration = nullptr;
    IDispatch* arrayObject = nullptr;
    IRealArray* array = nullptr;
    IPhasePropertyAccess* access = nullptr;
    const int n = info->GetNC() > 0 ? info->GetNC() : 0;

    do {
        if (!status.Check(m_comPropertyManager->QueryInterface(ICalvexProperty::iid,
                                                               reinterpret_cast<void**>(&manager)),
                          "COMCalvex-QIFailed"))
            break;
        if (!status.Check(CreateCOMObjectOnMainThread(CLSID_CalvexPhase, &phaseObject),
                          "COMCalvex-PhaseCreationFailed"))
            break;
        if (!status.Check(
                phaseObject->QueryInterface(ICalvexPhase::iid, reinterpret_cast<void**>(&calvexPhase)),
                "COMCalvex-QIFailed"))
            break;
        if (!status.Check(
                phaseObject->QueryInterface(IPhaseRegistration::iid, reinterpret_cast<void**>(&registration)),
                "COMCalvex-QIFailed"))
            break;
        if (!status.Check(registration->Register(m_comEnum), "COMCalvex-RegisterPropertyFailed")) break;
        if (!status.Check(calvexPhase->Finalize(COMCompoundCollectionOf(info->Get_pCL())),
                          "COMCalvex-PhaseFinalizeFailed"))
            break;
        if (!status.Check(CreateCOMObjectOnMainThread(CLSID_RealArray, &arrayObject),
                          "COMCalvex-CreateRealArrayFail"))
            break;
        if (!status.Check(arrayObject->QueryInterface(IRealArray::iid, reinterpret_cast<void**>(&array)),
                          "COMCalvex-QIFail"))
            break;
        if (!status.Check(array->put_Size(n), nullptr)) break;
        if (n > 0 && !status.Check(array->SetValues(n, info->GetComposition()), nullptr)) break;
        if (!status.Check(calvexPhase->put_Pressure(info->GetPressure()), nullptr)) break;
        if (!status.Check(calvexPhase->put_Temperature(info->GetTemperature()), nullptr)) break;
        if (!status.Check(calvexPhase->SetComposition(array), nullptr)) break;
        if (!status.Check(calvexPhase->put_PhaseType(PhaseTypeCode(phase)), nullptr)) break;

        // A property none of the package's models offers (surface tension of
        // a cubic package, entropy of an activity liquid without Cavett
        // terms), or one the property framework has no id for (speed of
        // sound, the simple fugacities), is left empty: nothing failed, so it
        // is a notice in the trace, said once per set-up of the package, not
        // an error at every flash.
        const auto notCalculated = [&]() {
            if (!m_unregisteredReported.insert(static_cast<int>(property) * 16 + static_cast<int>(phase))
                     .second)
                return;
            static const char* const kPhaseWords[] = {"vapour",         "liquid",  "second liquid",
                                                      "aqueous liquid", "solid",   "dense phase",
                                                      "stable phase",   "hydrate", "wax"};
            const int p = static_cast<int>(phase);
            const Text& what = FindString(Text::Format("MajorPropertyType%d", static_cast<int>(property)));
            NoticeMsg("COMCalvex-PropertyNotRegistered", what.str(),
                      p >= 0 && p < 9 ? kPhaseWords[p] : "phase");
        };
        const int id = GetMajorPropertyId(property);
        if (id == -32767) {
            notCalculated();
            status.Check(CALVEX_E_NOPROPERTYID, nullptr);
            break;
        }
        if (!status.Check(calvexPhase->SetOption(159), nullptr)) break;
        // The phase gives molecular weight and mass fractions itself.
        if (property != MoleWeight && property != MassFrac) {
            const HRESULT hr = EvaluatePhaseProp(manager, id, phaseObject);
            if (hr == CALVEX_E_PROPERTYNOTREGISTERED) {
                notCalculated();
                status.Check(hr, nullptr);
                break;
            }
            if (!status.Check(hr, nullptr)) break;
        }
        if (!status.Check(
                phaseObject->QueryInterface(IPhasePropertyAccess::iid, reinterpret_cast<void**>(&access)),
                "COMCalvex-QIFailed"))
            break;
        status.Check(access->GetValue(id, result), nullptr);
    } while (false);

    IDispatch* held[] = {access, array, arrayObject, registration, calvexPhase, phaseObject, manager};
    for (IDispatch* object : held) Release(object);
    return status.Result();
}

HRESULT PropertyPackage::EvaluatePhaseProp(ICalvexProperty* manager, int propertyId, IDispatch* phase) {
    if (!OnMainThread()) {
        EvaluateFrame frame{manager, propertyId, phase, E_FAIL};
        SystemRoutine(&EvaluateRoutine, reinterpret_cast<long long>(&frame));
        return frame.result;
    }
    if (!manager) return E_FAIL;
    return manager->Evaluate(propertyId, phase);
}

bool PropertyPackage::FinishPropertyPackage(ComponentManager* cm) {
    m_componentManager = cm;
    Property* notReady = m_properties.FinishProperties(cm);
    m_usable = notReady == nullptr;
    if (notReady) {
        std::printf("\n Property Package contains non ready property:");
        std::printf("\n %s", notReady->GetName());
        std::fflush(stdout);
    }
    return m_usable;
}

void PropertyPackage::CmpListChangeRestart() {
    for (int i = 0; i < m_properties.Count(); ++i) m_properties[i]->ReinitializeProperty();
}

void PropertyPackage::SetCOMPropertyManager(ICalvexPropertyManager* manager) {
    if (!manager || manager == m_comPropertyManager) return;
    if (m_comPropertyManager) ReleaseObject(m_comPropertyManager);
    m_comPropertyManager = manager;
    manager->AddRef();
    m_unregisteredReported.clear();
}

void PropertyPackage::SetCOMFlashMgr(IFlashManager* manager) {
    if (!manager || manager == m_comFlashManager) return;
    if (m_comFlashManager) ReleaseObject(m_comFlashManager);
    m_comFlashManager = manager;
    manager->AddRef();
}

void PropertyPackage::SetCOMCalvexEnum(IPropertyEnumerationRegistry* registry) {
    if (!registry || registry == m_comEnum) return;
    if (m_comEnum) ReleaseObject(m_comEnum);
    m_comEnum = registry;
    registry->AddRef();
}

HRESULT PropertyPackage::ReleaseObject(IDispatch* object) {
    return FlashManagerRelease::ReleaseObject(object);
}

void PropertyPackage::Print() {
    const char* name = GetPropertyPackageName();
    std::printf("PropertyPackage: %s\n", name ? name : "(null)");
    std::fflush(stdout);
    plat::LogFilePrintf("%*sDUzir contents:\n", 2, "");
    for (int i = 0; i < m_properties.Count(); ++i) m_properties[i]->Print(4);
}
