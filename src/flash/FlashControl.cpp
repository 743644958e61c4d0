/*
 * Keeps the settings of a flash calculation: iteration and phase limits, tolerances, the stability
 * test, and the start, range and step of pressure and temperature. The values live in a
 * reference-counted COM flash control, while the object itself holds a status per setting in
 * m_status. Getters read the flash control when UseCOM allows it and otherwise give the library
 * default. Setters mark the status, pass the value on and put the old status back when the flash
 * control refuses it. Reset feeds the getters' results into the setters, and recall of the older
 * stored layouts goes through the same setters before the statuses are fixed.
 */
#include "flash/FlashControl.h"

#include <cstdint>

#include "calvex_api/FlashControl.h"
#include "flash/FlashManagerRelease.h"
#include "framework/COMPropertyMaps.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"

namespace {

// Marks a value that was not set; RecalledSettingInRange lets the same number through before any
// range test.
constexpr double kEmpty = -32767.0;

// Callers treat a negative id as a name without a property and then neither read nor write a
// record for it.
int PropertyId(const char* name) {
    return GetCOMPropertyId(Text(name));
}

}  // namespace

FlashControl::FlashControl(unsigned char flag) : m_constructionFlag(flag) {
    Reset(1);
}

// Copies the statuses and flags of the given object but not its flash control, so the two do not
// write to the same one. Without an object to copy, it starts from the library defaults.
FlashControl::FlashControl(FlashControl* defaults) {
    if (defaults)
        *this = *defaults;
    else
        Reset(1);
    // The assignment above took a reference of its own on the source's flash control. It has to be
    // given back before the pointer is cleared, or the count would stay one too high.
    if (m_comFlashControl) FlashManagerRelease::ReleaseObject(m_comFlashControl);
    m_comFlashControl = nullptr;
    m_defaultControl = defaults;
}

// The copy shares the flash control with its source, so a value set through one is seen through
// the other. The statuses are separate and can drift apart.
FlashControl::FlashControl(const FlashControl& o)
    : m_monitorFlag(o.m_monitorFlag),
      m_constructionFlag(o.m_constructionFlag),
      m_defaultControl(o.m_defaultControl),
      m_comFlashControl(o.m_comFlashControl),
      m_useDefaults(o.m_useDefaults) {
    for (int i = 0; i < kNumberOfControls; ++i) m_status[i] = o.m_status[i];
    // The destructor releases one reference per object, so the copied pointer needs its own.
    if (m_comFlashControl) m_comFlashControl->AddRef();
}

FlashControl& FlashControl::operator=(const FlashControl& o) {
    if (this == &o) return *this;
    // Take the new reference before the old one goes: both may be the same object.
    if (o.m_comFlashControl) o.m_comFlashControl->AddRef();
    if (m_comFlashControl) FlashManagerRelease::ReleaseObject(m_comFlashControl);
    m_comFlashControl = o.m_comFlashControl;
    m_monitorFlag = o.m_monitorFlag;
    m_constructionFlag = o.m_constructionFlag;
    for (int i = 0; i < kNumberOfControls; ++i) m_status[i] = o.m_status[i];
    m_defaultControl = o.m_defaultControl;
    m_useDefaults = o.m_useDefaults;
    return *this;
}

// Gives back the one reference this object holds. m_defaultControl is a plain pointer to an object
// owned elsewhere and is left alone.
FlashControl::~FlashControl() {
    if (m_comFlashControl) FlashManagerRelease::ReleaseObject(m_comFlashControl);
}

// Sets the link to the defaults object again after a recall, since the Recall methods do not
// restore that pointer. Null is accepted and the result is true in either case.
bool FlashControl::RecallFixup(FlashControl* defaults) {
    m_defaultControl = defaults;
    return true;
}

void FlashControl::SetCOMFlashControl(IFlashControl* control) {
    // Null is ignored, so this call cannot detach the current flash control. Passing the one
    // already held is ignored too, which makes it fine to release before AddRef below: the two
    // objects are known to differ.
    if (!control || control == m_comFlashControl) return;
    if (m_comFlashControl) FlashManagerRelease::ReleaseObject(m_comFlashControl);
    m_comFlashControl = control;
    m_comFlashControl->AddRef();
}

// --- getters ---------------------------------------------------------------

bool FlashControl::ReadRecord(const char* name, Record& r) const {
    if (!m_comFlashControl) return false;
    const int id = PropertyId(name);
    if (id < 0) return false;
    // The call fills a local copy, so a failed read that wrote some of the fields leaves the
    // caller's record as it was.
    Record read = r;
    if (m_comFlashControl->GetVariable(id, &read.initial, &read.minimum, &read.maximum, &read.step,
                                       &read.tolerance) != S_OK)
        return false;
    r = read;
    return true;
}

double FlashControl::RecordField(const char* name, double Record::*field, double fallback,
                                 unsigned char useDefaults) const {
    // The member pointer picks one of the five fields. The zeros of r are never returned: a
    // missing property, a failed read or a request for defaults all end in the fallback.
    Record r{};
    if (UseCOM(useDefaults) && ReadRecord(name, r)) return r.*field;
    return fallback;
}

FlashControl::StabTestMethod FlashControl::getStabTest(unsigned char useDefaults) {
    // UseCOM must be true only when a flash control is present, because the pointer is used below
    // without another test.
    if (!UseCOM(useDefaults)) return Minimal;
    int method = Minimal;
    m_comFlashControl->get_StabilityTestMethod(&method);
    // A number outside None to Extensive is not cast to the enum but reported as None.
    // GetControlVariable answers the same case with the empty value instead, so the two can differ
    // for one flash control.
    return method >= None && method <= Extensive ? static_cast<StabTestMethod>(method) : None;
}

FlashControl::FlashCalcMethod FlashControl::getFlashMethod(unsigned char) {
    // The method is fixed, so the flag has no influence; setFlashMethod likewise changes a status
    // and nothing else.
    return AcceleratedSuccessiveSubstitution;
}

int FlashControl::getMaxIter(unsigned char useDefaults) {
    // n starts as the library default and its result code is not looked at, so a call that leaves
    // n unwritten yields the default. The other getters of single values work the same way.
    int n = MaxIterDefault;
    if (UseCOM(useDefaults)) m_comFlashControl->get_MaximumNumberOfIterations(&n);
    return n;
}

int FlashControl::getMaxPhases(unsigned char useDefaults) {
    int n = MaxPhasesDefault;
    if (UseCOM(useDefaults)) m_comFlashControl->get_MaximumNumberOfEquilibriumPhases(&n);
    return n;
}

int FlashControl::getMaxLiqPhases() {
    // This looks at the flash control alone, with no flag for defaults: once one is attached the
    // answer is 0. Otherwise an empty default for the liquid phases is replaced by the default for
    // all phases, which MaxLiqPh does not do.
    if (m_comFlashControl) return 0;
    return MaxLiqPhasesDefault == -32767 ? MaxPhasesDefault : MaxLiqPhasesDefault;
}

int FlashControl::MaxLiqPh(unsigned char useDefaults) const {
    return UseCOM(useDefaults) ? 0 : MaxLiqPhasesDefault;
}

double FlashControl::getErrorTolerance(unsigned char useDefaults) {
    double v = ErrorToleranceDefault;
    if (UseCOM(useDefaults)) m_comFlashControl->get_AbsoluteTolerance(&v);
    return v;
}

double FlashControl::getRelativeTolerance(unsigned char useDefaults) {
    double v = RelativeToleranceDefault;
    if (UseCOM(useDefaults)) m_comFlashControl->get_RelativeTolerance(&v);
    return v;
}

double FlashControl::getPInit(unsigned char u) {
    return RecordField("Pressure", &Record::initial, PInitDefault, u);
}
double FlashControl::getPMin(unsigned char u) {
    return RecordField("Pressure", &Record::minimum, PMinDefault, u);
}
double FlashControl::getPMax(unsigned char u) {
    return RecordField("Pressure", &Record::maximum, PMaxDefault, u);
}
double FlashControl::getPDelta(unsigned char u) {
    return RecordField("Pressure", &Record::step, PDeltaDefault, u);
}
double FlashControl::getPTolerance(unsigned char u) {
    return RecordField("Pressure", &Record::tolerance, PToleranceDefault, u);
}
double FlashControl::getTInit(unsigned char u) {
    return RecordField("Temperature", &Record::initial, TInitDefault, u);
}
double FlashControl::getTMin(unsigned char u) {
    return RecordField("Temperature", &Record::minimum, TMinDefault, u);
}
double FlashControl::getTMax(unsigned char u) {
    return RecordField("Temperature", &Record::maximum, TMaxDefault, u);
}
double FlashControl::getTDelta(unsigned char u) {
    return RecordField("Temperature", &Record::step, TDeltaDefault, u);
}
double FlashControl::getTTolerance(unsigned char u) {
    return RecordField("Temperature", &Record::tolerance, TToleranceDefault, u);
}

// The enthalpy tolerance lives in the tolerance of the flash control's
// "Enthalpy" record, where setHTolerance writes it; reading it back from
// there lets Reset(false) assert it again instead of overwriting it.
double FlashControl::getHTolerance(unsigned char u) {
    return RecordField("Enthalpy", &Record::tolerance, HToleranceDefault, u);
}

double FlashControl::getVTolerance(unsigned char u) {
    // The flash control is not asked for this tolerance, so in its presence the setting reads as
    // empty, not as a number.
    return UseCOM(u) ? kEmpty : VToleranceDefault;
}

double FlashControl::getTrivialXTol(unsigned char useDefaults) {
    double v = TrivialXTolDefault;
    if (UseCOM(useDefaults)) m_comFlashControl->get_TrivialSolutionTolerance(&v);
    return v;
}

double FlashControl::getTrivialKTol(unsigned char u) {
    return UseCOM(u) ? 0.0 : TrivialKTolDefault;
}

double FlashControl::getStableTolerance(unsigned char u) {
    return RecordField("StablePhaseCriterion", &Record::tolerance, StableToleranceDefault, u);
}

// Gives any setting as a double under its code, the counterpart of SetControlVariable. Counts are
// widened from int; codes without a readable value come back as the empty value, so callers have
// to test for that before calculating.
double FlashControl::GetControlVariable(QnFlashControl code, unsigned char u) {
    switch (code) {
        case StabTest: {
            if (!UseCOM(u)) return 1.0;
            int method = Minimal;
            m_comFlashControl->get_StabilityTestMethod(&method);
            return method >= None && method <= Extensive ? static_cast<double>(method) : kEmpty;
        }
        case MaxIter:
            return getMaxIter(u);
        case MaxPhases:
            return getMaxPhases(u);
        case MaxLiqPhases:
            return MaxLiqPh(u);
        case ErrorTolerance:
            return getErrorTolerance(u);
        case RelativeTolerance:
            return getRelativeTolerance(u);
        case PInit:
            return getPInit(u);
        case PMin:
            return getPMin(u);
        case PMax:
            return getPMax(u);
        case PDelta:
            return getPDelta(u);
        case TInit:
            return getTInit(u);
        case TMin:
            return getTMin(u);
        case TMax:
            return getTMax(u);
        case TDelta:
            return getTDelta(u);
        case TTolerance:
            return getTTolerance(u);
        case PTolerance:
            return getPTolerance(u);
        case HTolerance:
            return getHTolerance(u);
        case VTolerance:
            return getVTolerance(u);
        case TrivialXTol:
            return getTrivialXTol(u);
        case TrivialKTol:
            return getTrivialKTol(u);
        case StableTolerance:
            return getStableTolerance(u);
        default:  // FlashMethod, the envelope settings and unknown codes
            return kEmpty;
    }
}

// --- setters ---------------------------------------------------------------

template <class Put>
void FlashControl::PutThrough(QnFlashControl code, const char* key, Put put) {
    // The old status is kept because the new one is set before the flash control has accepted the
    // value. If put returns anything but S_OK, the error is reported and the old status returns,
    // so a refused value does not count as set.
    const int old = m_status[code];
    m_status[code] = WriteStatus();
    // Without a flash control the status changes but the value is not kept anywhere in this
    // object; a later getter gives the library default.
    if (!m_comFlashControl) return;
    const HRESULT hr = put(m_comFlashControl);
    if (hr != S_OK) {
        ErrorMsg(Text(key), hr);
        m_status[code] = old;
    }
}

void FlashControl::setStabTest(StabTestMethod method) {
    PutStabTest(static_cast<int>(method));
}

// The method as a plain int: a stored or converted value need not be one of
// the four methods, and the flash control is the one to refuse it.
void FlashControl::PutStabTest(int method) {
    PutThrough(StabTest, "FlashControl-put_StatbilityTestMethodFailed",
               [&](IFlashControl* c) { return c->put_StabilityTestMethod(method); });
}

void FlashControl::setFlashMethod(FlashCalcMethod) {
    // The argument is dropped because getFlashMethod gives a fixed method; the call leaves its
    // trace in the status alone.
    m_status[FlashMethod] = WriteStatus();
}

void FlashControl::setMaxIter(int n) {
    PutThrough(MaxIter, "FlashControl-put_MaximumNumberOfIterationsFailed",
               [&](IFlashControl* c) { return c->put_MaximumNumberOfIterations(n); });
}

void FlashControl::setMaxPhases(int n) {
    PutThrough(MaxPhases, "FlashControl-put_MaximumNumberOfEquilibriumPhasesFailed",
               [&](IFlashControl* c) { return c->put_MaximumNumberOfEquilibriumPhases(n); });
}

void FlashControl::setMaxLiqPhases(int) {
    m_status[MaxLiqPhases] = WriteStatus();
}

void FlashControl::setErrorTolerance(double v) {
    PutThrough(ErrorTolerance, "FlashControl-put_AbsoluteToleranceFailed",
               [&](IFlashControl* c) { return c->put_AbsoluteTolerance(v); });
}

void FlashControl::setRelativeTolerance(double v) {
    PutThrough(RelativeTolerance, "FlashControl-put_RelativeToleranceFailed",
               [&](IFlashControl* c) { return c->put_RelativeTolerance(v); });
}

void FlashControl::setTrivialXTol(double v) {
    PutThrough(TrivialXTol, "FlashControl-PutVariableFailed",
               [&](IFlashControl* c) { return c->put_TrivialSolutionTolerance(v); });
}

// The tolerance of the "Enthalpy" record; its other fields keep what the
// flash control holds. Without that record there is nothing to write.
void FlashControl::setHTolerance(double v) {
    PutThrough(HTolerance, "FlashControl-PutVariableFailed", [&](IFlashControl* c) {
        const int id = PropertyId("Enthalpy");
        // Returning S_OK makes PutThrough keep the new status and report no error, although
        // nothing was written.
        if (id < 0) return S_OK;
        Record r{kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};
        HRESULT hr = c->GetVariable(id, &r.initial, &r.minimum, &r.maximum, &r.step, &r.tolerance);
        // The record can only be put as a whole, so it is read first and sent back with v in place
        // of its tolerance. If the read fails, its code goes to PutThrough, which reports it and
        // restores the status.
        if (hr == S_OK) hr = c->PutVariable(id, r.initial, r.minimum, r.maximum, r.step, v);
        return hr;
    });
}

// Writes one field of a five-field record, which the flash control takes only as a whole. The
// steps are: choose the record and its default fields, overlay what the flash control holds,
// replace the one field, put it all back. With a held pressure record of 5, 1, 10, 0.5, 0.001,
// setting PMin to 2 puts 5, 2, 10, 0.5, 0.001.
void FlashControl::SetSecantSettingVariables(QnFlashControl code, double value) {
    const char* name = nullptr;
    Record r{};
    switch (code) {
        case PInit:
        case PMin:
        case PMax:
        case PDelta:
        case PTolerance:
            name = "Pressure";
            // The order must follow the fields of Record: initial, minimum, maximum, step,
            // tolerance.
            r = {PInitDefault, PMinDefault, PMaxDefault, PDeltaDefault, PToleranceDefault};
            break;
        case TInit:
        case TMin:
        case TMax:
        case TDelta:
        case TTolerance:
            name = "Temperature";
            r = {TInitDefault, TMinDefault, TMaxDefault, TDeltaDefault, TToleranceDefault};
            break;
        case StableTolerance:
            name = "StablePhaseCriterion";
            // This record has a tolerance and nothing else in use, so the other four fields are
            // sent as empty. That is also why it is left out of the read below.
            r = {kEmpty, kEmpty, kEmpty, kEmpty, StableToleranceDefault};
            break;
        default:
            return;
    }
    // Any negative id means there is no record to write to. The code then still marks the status
    // and leaves before PutVariable, so the null pointer is not used.
    const int id = m_comFlashControl ? PropertyId(name) : -32767;
    // The other four fields keep what the flash control holds. A record that
    // cannot be read is not rewritten: its other fields would be lost.
    if (id >= 0 && !m_useDefaults && code != StableTolerance) {
        const HRESULT hr =
            m_comFlashControl->GetVariable(id, &r.initial, &r.minimum, &r.maximum, &r.step, &r.tolerance);
        if (hr != S_OK) {
            ErrorMsg(Text("FlashControl-PutVariableFailed"), hr);
            // Leaves before m_status is touched, so the setting keeps its earlier status.
            return;
        }
    }
    switch (code) {
        case PInit:
        case TInit:
            r.initial = value;
            break;
        case PMin:
        case TMin:
            r.minimum = value;
            break;
        case PMax:
        case TMax:
            r.maximum = value;
            break;
        case PDelta:
        case TDelta:
            r.step = value;
            break;
        default:
            // Reached by PTolerance, TTolerance and StableTolerance; other codes have left in the
            // first switch.
            r.tolerance = value;
            break;
    }
    const int old = m_status[code];
    m_status[code] = WriteStatus();
    if (id < 0) return;
    const HRESULT hr =
        m_comFlashControl->PutVariable(id, r.initial, r.minimum, r.maximum, r.step, r.tolerance);
    if (hr != S_OK) {
        ErrorMsg(Text("FlashControl-PutVariableFailed"), hr);
        m_status[code] = old;
    }
}

// Sets any setting from a double, as the recall of stored values needs. Counts and the stability
// method are converted with HostInt first. Codes in the last case are accepted without effect, and
// their status stays as it was.
void FlashControl::SetControlVariable(QnFlashControl code, double value) {
    switch (code) {
        case StabTest:
            PutStabTest(plat::HostInt(value));
            break;
        case FlashMethod:
            m_status[FlashMethod] = WriteStatus();
            break;
        case MaxIter:
            setMaxIter(plat::HostInt(value));
            break;
        case MaxPhases:
            setMaxPhases(plat::HostInt(value));
            break;
        case MaxLiqPhases:
            setMaxLiqPhases(plat::HostInt(value));
            break;
        case ErrorTolerance:
            setErrorTolerance(value);
            break;
        case RelativeTolerance:
            setRelativeTolerance(value);
            break;
        case HTolerance:
            setHTolerance(value);
            break;
        case TrivialXTol:
            setTrivialXTol(value);
            break;
        case PInit:
        case PMin:
        case PMax:
        case PDelta:
        case TInit:
        case TMin:
        case TMax:
        case TDelta:
        case TTolerance:
        case PTolerance:
        case StableTolerance:
            SetSecantSettingVariables(code, value);
            break;
        default:  // VTolerance, TrivialKTol and the envelope settings live nowhere
            break;
    }
}

// With a nonzero flag every getter gives the library default and the setters push it to the flash
// control, if there is one. With zero the values held by the flash control are read and written
// back unchanged, which renews their statuses.
void FlashControl::Reset(unsigned char useDefaults) {
    // Has to come before the setters: SetSecantSettingVariables looks at this member to decide
    // whether the rest of a record is kept or replaced by defaults.
    m_useDefaults = useDefaults ? 1 : 0;
    // Cleared first so that setStabTest at the end falls back to 0 if the flash control refuses
    // the method, not to a status from before the reset.
    m_status[StabTest] = 0;
    m_status[FlashMethod] = 0;
    m_monitorFlag = 0;

    setMaxIter(getMaxIter(useDefaults));
    setMaxPhases(getMaxPhases(useDefaults));
    m_status[MaxLiqPhases] = WriteStatus();
    setErrorTolerance(getErrorTolerance(useDefaults));
    setRelativeTolerance(getRelativeTolerance(useDefaults));

    SetSecantSettingVariables(PInit, getPInit(useDefaults));
    SetSecantSettingVariables(PMin, getPMin(useDefaults));
    SetSecantSettingVariables(PMax, getPMax(useDefaults));
    SetSecantSettingVariables(PDelta, getPDelta(useDefaults));
    SetSecantSettingVariables(TInit, getTInit(useDefaults));
    SetSecantSettingVariables(TMin, getTMin(useDefaults));
    SetSecantSettingVariables(TMax, getTMax(useDefaults));
    SetSecantSettingVariables(TDelta, getTDelta(useDefaults));
    SetSecantSettingVariables(TTolerance, getTTolerance(useDefaults));
    SetSecantSettingVariables(PTolerance, getPTolerance(useDefaults));

    setHTolerance(getHTolerance(useDefaults));
    SetControlVariable(VTolerance, getVTolerance(useDefaults));
    setTrivialXTol(getTrivialXTol(useDefaults));
    SetControlVariable(TrivialKTol, getTrivialKTol(useDefaults));
    setStableTolerance(getStableTolerance(useDefaults));
    setStabTest(getStabTest(useDefaults));

    // The flag holds for the duration of Reset. Left set, a later change of one field such as PMin
    // would overwrite the rest of its record with defaults.
    m_useDefaults = 0;
}

// --- store and recall --------------------------------------------------------

bool FlashControl::StoreClassData(BinaryFile& file) {
    // The layout number is the whole stored content. RecallClassData answers 6 with Reset(0),
    // which takes the values from the flash control, so adding data here needs a new number and a
    // new case there.
    return file.WriteUInt(6);
}

bool FlashControl::RecallClassData(BinaryFile& file) {
    uint32_t version = 0;
    // The number decides how many bytes follow, so it has to be read before anything else. On a
    // false result the file position is wherever reading stopped, and settings already recalled
    // stay applied.
    if (!file.ReadUInt(version)) return false;
    switch (version) {
        case 1:
            return RecallClassDataVer1(file);
        case 2:
            return RecallClassDataVer2(file);
        case 3:
        case 4:
        case 5:
            return RecallStoredVariables(file, version);
        case 6:
            Reset(0);
            return true;
        default:  // a version never written: nothing of it can be trusted
            return false;
    }
}

namespace {

// Whether a recalled setting may be applied: the iteration and phase counts
// and the envelope's points, iterations and steps within the case limits,
// every other value finite; the empty value marks one that was not set.
bool RecalledSettingInRange(FlashControl::QnFlashControl code, double v) {
    namespace limit = plat::caselimit;
    // Tested before the limits, since the empty value would fail those for the counts and steps.
    if (v == -32767.0) return true;
    // Stops NaN and infinities here, also for the codes that have no limits of their own below.
    if (!plat::CaseFile::Finite(v)) return false;
    switch (code) {
        case FlashControl::MaxIter:
            return v >= 1.0 && v <= limit::kFlashIterations;
        case FlashControl::MaxPhases:
        case FlashControl::MaxLiqPhases:
            return v >= 0.0 && v <= limit::kPhaseRecords;
        case FlashControl::EnvMaxPt:
            return v >= 2.0 && v <= limit::kEnvelopePoints;
        case FlashControl::EnvAvgIter:
            return v >= 1.0 && v <= limit::kEnvelopeIterations;
        case FlashControl::EnvMaxStep:
            return v >= limit::kEnvelopeStepMin && v <= limit::kEnvelopeStepMax;
        case FlashControl::EnvMaxDz:
            // Zero is excluded, unlike the inclusive lower ends of the other ranges.
            return v > 0.0 && v <= limit::kCompositionStep;
        default:
            return true;
    }
}

}  // namespace

// The two oldest layouts: the construction flag byte, then bare values.
// Every variable read ends as specified.
bool FlashControl::RecallClassDataVer1(BinaryFile& file) {
    uint8_t flag = 0;
    if (!file.ReadByte(flag)) return false;
    // The stored flag byte is read to move the file on, and its value is dropped.
    m_constructionFlag = 0;
    double v = 0.0;
    if (!file.ReadDouble(v)) return false;
    if (!RecalledSettingInRange(MaxIter, v)) return plat::CaseFile::Damaged(file);
    setMaxIter(plat::HostInt(v));
    // Comes after the setter, which writes a status of its own and may restore the old one; set
    // earlier, it would be overwritten.
    m_status[MaxIter] = Specified;
    if (!file.ReadDouble(v)) return false;
    if (!RecalledSettingInRange(MaxPhases, v)) return plat::CaseFile::Damaged(file);
    setMaxPhases(plat::HostInt(v));
    m_status[MaxPhases] = Specified;
    int32_t method = 0;
    if (!file.ReadInt(method)) return false;
    // The stored number goes on unchecked as an int, because casting it to the enum first could
    // hide a value that is none of the methods.
    PutStabTest(method);
    m_status[StabTest] = Specified;
    int16_t ignoredShort = 0;
    uint8_t ignoredByte = 0;
    // These three bytes carry nothing that is used, but they belong to the layout. Skipping the
    // reads would leave the file standing before them, and the next object would start at the
    // wrong place.
    return file.ReadShort(ignoredShort) && file.ReadByte(ignoredByte);
}

// Starts like version 1 but has no trailing short and byte; fourteen doubles follow the stability
// method instead.
bool FlashControl::RecallClassDataVer2(BinaryFile& file) {
    uint8_t flag = 0;
    if (!file.ReadByte(flag)) return false;
    m_constructionFlag = 0;
    double v = 0.0;
    if (!file.ReadDouble(v)) return false;
    if (!RecalledSettingInRange(MaxIter, v)) return plat::CaseFile::Damaged(file);
    setMaxIter(plat::HostInt(v));
    m_status[MaxIter] = Specified;
    if (!file.ReadDouble(v)) return false;
    if (!RecalledSettingInRange(MaxPhases, v)) return plat::CaseFile::Damaged(file);
    setMaxPhases(plat::HostInt(v));
    m_status[MaxPhases] = Specified;
    int32_t method = 0;
    if (!file.ReadInt(method)) return false;
    PutStabTest(method);
    m_status[StabTest] = Specified;
    // The list is the order of the values in the file, not a free choice: swapping TTolerance and
    // PTolerance, for instance, would give each the other's number without any read failing.
    for (QnFlashControl code : {ErrorTolerance, RelativeTolerance, PInit, PMin, PMax, PDelta, TInit, TMin,
                                TMax, TDelta, TTolerance, PTolerance, HTolerance, VTolerance}) {
        if (!file.ReadDouble(v)) return false;
        if (!RecalledSettingInRange(code, v)) return plat::CaseFile::Damaged(file);
        // For a pressure or temperature code each call reads the record back and changes one
        // field, so the values recalled earlier in the loop are kept.
        SetControlVariable(code, v);
        m_status[code] = Specified;
    }
    return true;
}

// Versions 3 to 5: each variable in code order as a value and its status;
// version 4 added MaxLiqPhases, version 5 StableTolerance.
bool FlashControl::RecallStoredVariables(BinaryFile& file, unsigned version) {
    // isInt selects a 32-bit integer or a double in the file, and sinceVersion is the first layout
    // that contains the item. A wrong entry in either shifts every later read.
    struct Item {
        QnFlashControl code;
        bool isInt;
        unsigned sinceVersion;
    };
    // Version 3 reads 24 of these items, version 4 reads 25 and version 5 all 26. The sequence is
    // that of the file, which is why MaxLiqPhases stands in the middle although it came later.
    static constexpr Item kItems[] = {
        {StabTest, true, 3},
        {FlashMethod, true, 3},
        {MaxIter, true, 3},
        {MaxPhases, true, 3},
        {MaxLiqPhases, true, 4},
        {ErrorTolerance, false, 3},
        {RelativeTolerance, false, 3},
        {PInit, false, 3},
        {PMin, false, 3},
        {PMax, false, 3},
        {PDelta, false, 3},
        {TInit, false, 3},
        {TMin, false, 3},
        {TMax, false, 3},
        {TDelta, false, 3},
        {TTolerance, false, 3},
        {PTolerance, false, 3},
        {HTolerance, false, 3},
        {VTolerance, false, 3},
        {TrivialXTol, false, 3},
        {TrivialKTol, false, 3},
        {EnvMaxPt, true, 3},
        {EnvAvgIter, true, 3},
        {EnvMaxStep, false, 3},
        {EnvMaxDz, false, 3},
        {StableTolerance, false, 5},
    };
    for (const Item& item : kItems) {
        // An item newer than the file takes no bytes there, so it is passed over without a read
        // and keeps its present value and status.
        if (version < item.sinceVersion) continue;
        double value = 0.0;
        if (item.isInt) {
            int32_t i = 0;
            if (!file.ReadInt(i)) return false;
            value = i;
        } else if (!file.ReadDouble(value)) {
            return false;
        }
        // The status is read before the value is judged and applied, so an item takes effect only
        // when both parts were present.
        int32_t status = 0;
        if (!file.ReadInt(status)) return false;
        if (!RecalledSettingInRange(item.code, value)) return plat::CaseFile::Damaged(file);
        // The flash method and the liquid-phase count are fixed; only their
        // statuses are taken.
        if (item.code != FlashMethod && item.code != MaxLiqPhases) SetControlVariable(item.code, value);
        // Overrides the status left by the setter with the stored one, where any nonzero number
        // counts as specified. For the envelope settings this is the only effect, as
        // SetControlVariable ignores their values.
        m_status[item.code] = status != 0 ? Specified : LibraryDefault;
    }
    return true;
}
