// The flash driver: every flash of the library passes through
// FlashManager::Execute. It holds no flash algorithm: it checks and
// normalises the request of a FlashInfo, chooses or fixes up the flash
// type, packs the feed and the specified values into the property
// framework's phase collection, calls the framework's flash manager and turns
// its answer into the phases of the FlashInfo and a flash status.
#pragma once
#include "flash/FlashManagerRelease.h"
#include "nexum/Text.h"
#include "oswin/Unknown.h"

class FlashControl;
class FlashInfo;
class PhaseInfo;
class PropertyPackage;
struct IFlashManager;
struct IPhaseCollection;
struct IRealArray;
struct ICalvexPhase;

// The flash type: the pair of state variables given.
enum QuarnFlashType : int {
    DefaultFlash = 0,  // chosen from the values the request gives
    PTFlash = 1,
    PHFlash = 2,
    PSFlash = 3,
    PVFlash = 4,  // pressure and the fraction of the fixed-fraction phase
    THFlash = 5,
    TSFlash = 6,
    TVFlash = 7,  // temperature and the fraction of the fixed-fraction phase
    HVFlash = 8,
    BubblePointPFlash = 9,
    BubblePointTFlash = 10,
    DewPointPFlash = 11,
    DewPointTFlash = 12,
    SaturationT0Flash = 13,
    SaturationT1Flash = 14,
    HomotopyTsatFlash = 15
};

// 0 success; 1 to 5 the framework's failures (no convergence, out of reach,
// property failure, required phase absent, unsupported); 6 any other failure
// of the flash or of reading its phases back. 4 also for a request rejected
// before the flash or a phase collection that could not be filled.
enum QuarnFlashStatus : int {
    FlashSucceeded = 0,
    FlashNotConverged = 1,
    FlashOutOfReach = 2,
    FlashPropertyFailed = 3,
    FlashPhaseAbsent = 4,
    FlashUnsupported = 5,
    FlashOtherFailure = 6
};

// Why a flash failed, beside its status: the request lacked a value its type
// needs, was rejected (no usable feed), or the phase collection could not
// be filled; otherwise the status says it.
enum class FlashFailureKind { ByStatus, Incomplete, Rejected, NotSetUp, NotFinite };

// What the framework's flash reported beside its status: its failure code
// and what it reached (IFlashManager::GetFailureDetail): the search bound
// passed or the feed's critical point (T in K, P in kPa), the residual of an
// unconverged solve; -32767.0 where not known.
struct FlashFailureDetail {
    HRESULT code = 0;
    double T = -32767.0, P = -32767.0, residual = -32767.0;
    // A jump of the vapour fraction: the fractions just below and above it.
    double below = -32767.0, above = -32767.0;
};

// The text that says which flash failed and why: the flash (its type, as
// requested), what it was given, each number with its unit (temperatures in
// degrees Celsius, as the host shows them), and the reason ("PT flash at
// T = -54 C, P = 10000 kPa: the flash did not converge").
Text FlashFailureText(QuarnFlashType type, FlashInfo* flashInfo, QuarnFlashStatus status,
                      FlashFailureKind kind = FlashFailureKind::ByStatus, const FlashFailureDetail* detail = nullptr);

class FlashManager : public FlashManagerRelease {
public:
    explicit FlashManager(PropertyPackage* package);
    // The fixed-fraction phase and the framework's objects belong to one manager:
    // copies would release them twice.
    FlashManager(const FlashManager&) = delete;
    FlashManager& operator=(const FlashManager&) = delete;
    virtual ~FlashManager();

    QuarnFlashStatus Execute(QuarnFlashType type, FlashInfo* flashInfo, FlashControl* flashControl);

    IFlashManager* GetCOMFlashManager() const { return m_comFlashManager; }
    // Null or the manager already held changes nothing; otherwise the old one
    // is released and the new one held with a reference.
    void SetCOMFlashManager(IFlashManager* manager);
    // Creates or renews the framework's objects of this manager: the phase
    // collection and real array (once), the registration, the collection's
    // set-up over the components, the overall phase and the finishing of the
    // property manager. The last result code.
    HRESULT SetCOMCalvex(unsigned char unused);

    // A request without a second chance: returns 6.
    QuarnFlashStatus ExecuteFlash(QuarnFlashType type);
    QuarnFlashStatus BackUpFlash(QuarnFlashType type) { return ExecuteFlash(type); }

    // The last feed temperature, the warm start of the next flash (K).
    double LastFeedTemperature() const { return m_lastFeedTemperature; }
    // FlashFailureText of the last flash when it failed (each failure is
    // also logged for the host's verbose log, key "FlashFailed"); empty
    // after a success.
    const Text& LastFailure() const { return m_lastFailure; }

private:
    QuarnFlashStatus ExecuteOnMainThread(QuarnFlashType type, FlashInfo* flashInfo, FlashControl* flashControl);
    bool CheckData();
    void CheckPhaseComposition();
    bool PackPhaseInfo();
    void RecordInputPhases();
    QuarnFlashType FixUpFlashType(QuarnFlashType type);
    QuarnFlashType GetDefaultFlashType();
    bool SetUpSaturationCalaulation(double fraction);
    bool SetPhaseCollectionFromPhases(QuarnFlashType used);
    bool SetPhasesFromPhaseCollection();
    void printIt(FlashInfo* flashInfo, QuarnFlashStatus status, QuarnFlashType used);
    void RecordFailure(QuarnFlashType type, QuarnFlashStatus status, FlashFailureKind kind,
                       const FlashFailureDetail* detail = nullptr);
    QuarnFlashStatus CheckRequestedPhases();
    void FixUpFlashFailed();

    // The values the request gives (the empty value -32767.0 is not given).
    double FeedValue(int which) const;
    double SpecPhaseFraction() const;

    FlashInfo* m_flashInfo = nullptr;
    FlashControl* m_flashControl = nullptr;
    PropertyPackage* m_package;
    unsigned char m_claimed[10] = {};
    int m_inputTypes[10] = {};
    int m_inputCount = 0;
    int m_singleComponent = 0;
    PhaseInfo* m_specPhase;
    int m_comReady = 0;
    IFlashManager* m_comFlashManager = nullptr;
    IPhaseCollection* m_phaseCollection = nullptr;
    IRealArray* m_realArray = nullptr;
    IDispatch* m_realArrayObject = nullptr;
    double m_lastFeedTemperature = -32767.0;
    ICalvexPhase* m_overallPhase = nullptr;
    Text m_lastFailure;
};
