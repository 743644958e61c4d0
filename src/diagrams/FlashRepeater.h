// The flash repeater: the flash object a fluid filter hands to the
// separation-design client. It is built once over the filter's components
// (or a sub-list of them) and flashes again and again with new feed data
// through the library's flash driver, on a private copy of the fluid
// package's flash settings. T in K, P in kPa, H in kJ/kmol.
#pragma once
#include "bramcore/NotificationSender.h"
#include "framework/PropertyEnums.h"
#include "nexum/Text.h"

class ComponentList;
class FlashControl;
class FlashInfo;
class FlashManager;
class KovrinFluidFilter;
class PhaseInfo;
class PropertyInfo;
class PropertyPackage;

// The exported flash interface; the order of the operations is the client's
// virtual table.
class FlashRepeater {
public:
    // The simple flashes of PerformFlash(ZtFlashType).
    enum ZtFlashType : int {
        ZtBubblePoint = 0,
        ZtDewPoint = 1,
        ZtHomotopyBubblePoint = 2,
        ZtType16 = 3,
        ZtPT = 4,
        ZtPV = 5,
        ZtPH = 6
    };
    // The flashes with estimates and enthalpies.
    enum HFSFlashType : int {
        BubblePointFlash = 0,
        DewPointFlash = 1,
        PHFlash = 2,
        THFlash = 3,
        PVFlash = 4,
        TVFlash = 5,
        PTFlash = 6,
        BPFlash_CMO = 7,
        DPFlash_CMO = 8,
        HomotopyBPFlash = 9
    };

    virtual ~FlashRepeater() = default;
    virtual void SetVapourFraction(double vf) = 0;
    virtual void SetPressure(double P) = 0;
    virtual void SetFeedFracI(int i, double z) = 0;
    virtual void SetHomotopy(double h) = 0;
    virtual void SetMaxIter(int n) = 0;
    virtual void SetTemperature(double T) = 0;
    virtual void SetEnthalpy(double H) = 0;
    virtual void ResetFlash() = 0;
    virtual int PerformFlash(HFSFlashType type, int spare, int nc, int& nLiquids, int maxLiquids, double& T,
                             double& P, double* z, double hRef, double* y, double** x, double& Hv, double* Hl,
                             double& H, double& vf, double* liquidFractions) = 0;
    virtual int PerformFlash(ZtFlashType type) = 0;
    virtual double CalcMajorProperty(double T, double P, double* x, FenwixEnums::Phases phase,
                                     FenwixEnums::MajorProperty property) = 0;
    virtual bool VectorCalcMajorProperty(double T, double P, double* x, FenwixEnums::Phases phase,
                                         FenwixEnums::MajorProperty property, double* out) = 0;
    virtual int CalcFlashAndEnthalpies(int nc, double& T, double& P, double* x, double* y, double& Hl,
                                       double& Hv, HFSFlashType type) = 0;
    virtual double GetHomotopy() = 0;
    virtual double GetFeedFracI(int i) = 0;
    virtual double* GetFeedFrac() = 0;
    virtual double* GetComposition(int k) = 0;
    virtual double GetVapourFracI(int i) = 0;
    virtual double GetBulkLiqFracI(int i) = 0;
    virtual double GetLiquidComposition(int i) = 0;
    virtual double GetSecondLiquidComposition(int i) = 0;
    virtual double GetTemperature() = 0;
    virtual unsigned GetNumberMaxPhases() = 0;
    virtual unsigned GetNumberOfPhases() = 0;
    virtual unsigned GetNumberOfLiquidPhases() = 0;
    virtual double GetErrorTolerance() = 0;
    virtual int GetMaxIter() = 0;
    virtual double GetPhaseFraction(int k) = 0;
    virtual double GetPhaseFraction(FenwixEnums::Phases type, int which) = 0;
    virtual void RemoveTrivialPhasesExcept(int liquids, int vapours) = 0;
};

class KovrinFlash : public FlashRepeater, public NotificationSender {
public:
    // Messages of the repeater, sent through its own sender with the
    // repeater as data.
    static constexpr ChangeWhat kError = 60;
    static constexpr ChangeWhat kWarning = 61;
    static constexpr ChangeWhat kTrace = 62;
    static constexpr ChangeWhat kStatusBar = 64;
    static constexpr ChangeWhat kUpdate = 66;
    // The trace file of failed flashes, written only when it exists.
    static constexpr const char* kTraceFile = "c:\\temp\\FLSH_RUZ.txt";

    // Over the filter's component list, or over list (a sub-list of it).
    explicit KovrinFlash(KovrinFluidFilter* filter);
    KovrinFlash(KovrinFluidFilter* filter, ComponentList* list);
    // The repeater owns its flash driver, record and state: it is not copied.
    KovrinFlash(const KovrinFlash&) = delete;
    KovrinFlash& operator=(const KovrinFlash&) = delete;
    ~KovrinFlash() override;

    void SetVapourFraction(double vf) override;
    void SetPressure(double P) override;
    void SetFeedFracI(int i, double z) override;
    void SetHomotopy(double h) override;
    void SetMaxIter(int n) override;
    void SetTemperature(double T) override;
    void SetEnthalpy(double H) override;
    void ResetFlash() override;
    // A flash with optional estimates of the phases. 0 on success; the
    // negated flash status; -type for an unknown type; -10 - n when n liquids
    // came back and more than maxLiquids; -20 - n for n vapours. The phases
    // that fit are returned also on failure.
    int PerformFlash(HFSFlashType type, int spare, int nc, int& nLiquids, int maxLiquids, double& T,
                     double& P, double* z, double hRef, double* y, double** x, double& Hv, double* Hl,
                     double& H, double& vf, double* liquidFractions) override;
    // 0 on success, the negated flash status, or -32767 for an unknown code
    // (no flash is run).
    int PerformFlash(ZtFlashType type) override;
    double CalcMajorProperty(double T, double P, double* x, FenwixEnums::Phases phase,
                             FenwixEnums::MajorProperty property) override;
    bool VectorCalcMajorProperty(double T, double P, double* x, FenwixEnums::Phases phase,
                                 FenwixEnums::MajorProperty property, double* out) override;
    // Bubble (0) or dew (1) point with the enthalpies of the bulk liquid and
    // the vapour; -4 without a filter or fluid package, or for another type.
    int CalcFlashAndEnthalpies(int nc, double& T, double& P, double* x, double* y, double& Hl, double& Hv,
                               HFSFlashType type) override;
    double GetHomotopy() override;
    double GetFeedFracI(int i) override;
    double* GetFeedFrac() override;
    double* GetComposition(int k) override;
    double GetVapourFracI(int i) override;
    double GetBulkLiqFracI(int i) override;
    double GetLiquidComposition(int i) override;
    double GetSecondLiquidComposition(int i) override;
    double GetTemperature() override;
    unsigned GetNumberMaxPhases() override;
    unsigned GetNumberOfPhases() override;
    unsigned GetNumberOfLiquidPhases() override;
    double GetErrorTolerance() override;
    int GetMaxIter() override;
    double GetPhaseFraction(int k) override;
    double GetPhaseFraction(FenwixEnums::Phases type, int which) override;
    void RemoveTrivialPhasesExcept(int liquids, int vapours) override;

    double GetCompFracI(FenwixEnums::Phases type, int i);
    // Messages to the client.
    void ZtError(const char* text, double);
    void ZtWarning(const char* text, double);
    void ZtTrace(const char* text, long, double);
    void ZtTrace(const Text& text, long);
    void ZtTrace();
    void ZtStatusBar(const char* text, long, double);
    void ZtStatusBar(const Text& text, long);
    void ZtStatusBar();
    void ZtUpdate();
    void SetmyPropPkg() {}

    // The report of a failed flash appended to the trace file when it exists.
    void PrintFlashError(HFSFlashType type, int status);

private:
    void Construct(KovrinFluidFilter* filter, ComponentList* list);
    // The settings the getters read: the copy's default control, else the copy.
    FlashControl* SettingsControl() const;
    // Flash through the driver; status 4 when the repeater cannot flash.
    int Execute(int quarnType);
    PhaseInfo* Feed() const;
    PhaseInfo* Product(int k) const;
    int NumberOfComponents() const;
    void AfterReset();

    KovrinFluidFilter* myFilter = nullptr;
    PhaseInfo* myPropertyPhase = nullptr;
    PropertyInfo* myPropertyInfo = nullptr;
    FlashInfo* myFlashInfo = nullptr;
    FlashControl* myFlashControl = nullptr;
    FlashManager* myFlashManager = nullptr;
    PropertyPackage* myPropertyPackage = nullptr;
};
