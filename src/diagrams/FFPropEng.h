// The plot engine behind the phase-equilibrium feature: over the components
// that a filter picks from one fluid package, the settings and results of a
// binary diagram (two components) or a ternary diagram (three), handed out
// point by point to its view. A project object of the common services
// (type 701), seen by its view only through IFFPropEng.
#pragma once
#include <memory>
#include <string>

#include "bramcore/NotificationSender.h"
#include "bramcore/QuarnBaseObject.h"
#include "diagrams/BinaryCurveCalculation.h"
#include "nexum/Text.h"
#include "tessel/CPList.h"

class BinaryCurveSpecTable;
class ComponentList;
class FlashControl;
class FluidPackage;
class IQuarnBinaryFile;
class PropertyPackage;
class TernaryCurveCalculation;

// The plot kinds of the view: 0 to 18 binary, 19 the ternary diagram.
enum FPackagePlotTypeEnum : int { FPackageXYPlot = 0, FPackageTernaryPlot = 19 };

// What the engine needs of a fluid filter: one fluid package, the parts of
// it that a calculation runs on, and a selection of its components. The
// engine's receivers hear the package's component changes (54, 79, 81) and
// its end (65) through it.
class FFEngineFilter : public NotificationSender, public INotificationReceiver {
public:
    FFEngineFilter() = default;
    FFEngineFilter(const FFEngineFilter&) = delete;
    FFEngineFilter& operator=(const FFEngineFilter&) = delete;
    ~FFEngineFilter() override;

    int AddRef() { return ++m_refs; }
    // Deletes the filter when the last reference goes.
    int Release();

    // A new package; the selection is kept when keepSelection is set and the
    // package has as many components, else cleared. False for null.
    bool SetFluidPackage(FluidPackage* package, bool keepSelection);
    FluidPackage* GetFilterFluidPackage() const { return m_package; }
    virtual ComponentList* CompList() const;
    virtual PropertyPackage* GetPropertyPackage() const;
    virtual FlashControl* GetFlashControl() const;
    Text GetFluidPackageName() const;
    virtual Text GetModelName() const;
    virtual bool IsPropertyPackageSet() const;
    virtual int GetTotalNumberOfComponents() const;
    // The package's component i; empty outside the list.
    virtual Text FluidPackageComponentName(int i) const;
    // The name of the n-th selected component; empty beyond them.
    Text ComponentName(int n) const;
    // The package position of the n-th selected component; -32767 beyond them.
    int SelectedPosition(int n) const;
    bool IsComponentFiltered(int i) const;
    unsigned GetNumberOfComponents() const;
    void SetAllComponents(bool select);
    void FilterComponent(int i, bool select, bool quiet);

    // Record: version 1, the package's name and the selection flags.
    bool Store(IQuarnBinaryFile* file);
    bool Recall(IQuarnBinaryFile* file);
    const Text& RecalledPackageName() const { return m_recalledName; }
    const std::vector<unsigned char>& Selection() const { return m_selected; }

    void NotifyChange(ChangeWhat what, const char* text, void* data) override;

protected:
    void FitSelection();
    FluidPackage* m_package = nullptr;
    std::vector<unsigned char> m_selected;
    Text m_recalledName;
    int m_refs = 0;
};

class IFFPropEng : public virtual IQuarnBaseObject, public virtual INotificationSender {
public:
    virtual bool SetName(const char* name) = 0;
    virtual bool SetNotes(const char* notes) = 0;
    virtual const char* GetFluidFilterName() = 0;
    virtual const char* FluidPackageComponentName(int i) = 0;
    virtual const char* ComponentName(int i) = 0;
    virtual Text GetPropertyPackageName() = 0;
    virtual bool IsPropertyPackageSet() = 0;
    virtual const char* GetName() = 0;
    virtual const char* GetNotes() = 0;
    virtual const char* GetComponentNameI() = 0;
    virtual const char* GetComponentNameJ() = 0;
    virtual const char* GetComponentNameK() = 0;
    virtual bool IsComponentFiltered(int i) = 0;
    virtual unsigned GetNumberOfComponents() = 0;
    virtual int GetSelectedFluidPackage() = 0;
    virtual int GetTotalNumberOfComponents() = 0;
    virtual void SetAllComponents(bool select) = 0;
    virtual void SetSelectedFluidPackage(int index) = 0;
    virtual void SetFluidPackage(FluidPackage* package, bool keep) = 0;
    virtual void FilterComponent(int i, bool unused, bool b) = 0;
    virtual void UpdateCompIJ() = 0;
    virtual void SetCompI(int i) = 0;
    virtual void SetCompJ(int j) = 0;
    virtual void SetBinaryCalculateType(int t) = 0;
    virtual void SetPressInput(int i, double v) = 0;
    virtual void SetTempInput(int i, double v) = 0;
    virtual void SetPressInputForPT(int i, double v) = 0;
    virtual void SetTempInputForPT(int i, double v) = 0;
    virtual void SetPlotSpecType(int s) = 0;
    virtual int GetPressInputLengthForPT() = 0;
    virtual int GetTempInputLengthForPT() = 0;
    virtual int GetPressInputLength() = 0;
    virtual int GetTempInputLength() = 0;
    virtual double GetPressInput(int i) = 0;
    virtual double GetTempInput(int i) = 0;
    virtual double GetPressInputForPT(int i) = 0;
    virtual double GetTempInputForPT(int i) = 0;
    virtual double GetXstart() = 0;
    virtual double GetXend() = 0;
    virtual void SetXstart(double v) = 0;
    virtual void SetXend(double v) = 0;
    virtual double GetX(int curve, int point) = 0;
    virtual double GetY(int curve, int point) = 0;
    virtual int GetNumberOfPlots(FPackagePlotTypeEnum kind) = 0;
    virtual int GetBinaryCalculateType() = 0;
    virtual int GetPlotSpecType() = 0;
    virtual int GetFracType() = 0;
    virtual void SetFracType(int t) = 0;
    virtual int GetNumCurve() = 0;
    virtual int GetNumPoint() = 0;
    virtual void SetNumPoint(int n) = 0;
    virtual int GetCompI() = 0;
    virtual int GetCompJ() = 0;
    virtual bool GeneratePlot() = 0;
    virtual bool UseConstantPressPlot() = 0;
    virtual bool UseConstantTemprPlot() = 0;
    virtual bool UseConstantPTPlot() = 0;
    virtual bool IsBinary() = 0;
    virtual void SetSpecTable(int kind) = 0;
    virtual double GetSpec(int curve, int kind, int point) = 0;
    virtual bool GetCriticalPt(int region, double& a, double& b, double& c) = 0;
    virtual void BroadcastChange() = 0;
    virtual void SetTernaryCalculateType(int t) = 0;
    virtual void SetTernaryPressure(double P) = 0;
    virtual void SetTernaryTemperature(double T) = 0;
    virtual void SetEnvMaxPt(int n) = 0;
    virtual void SetEnvMaxDz(double dz) = 0;
    virtual double GetEnvMaxDz() = 0;
    virtual double GetPlotX(int i) = 0;
    virtual double GetPlotY(int i) = 0;
    virtual double GetTernaryPressure() = 0;
    virtual double GetTernaryTemperature() = 0;
    virtual int GetEnvMaxPt() = 0;
    virtual int GetPlotSize() = 0;
    virtual int GetTernaryCalculateType() = 0;
    virtual TernaryCurveCalculation* GetTernaryCurveCalc() = 0;
    virtual int GetEnvMaxDzStatus() = 0;
    virtual int GetEnvMaxPtStatus() = 0;
};

class FFPropEng : public IFFPropEng, public QuarnBaseObject, public INotificationReceiver, public NotificationSender {
public:
    static constexpr int kObjectType = 701;
    static constexpr int kStoreVersion = 4;
    // Most points a binary curve may be asked for: every point of every
    // curve is held in memory.
    static constexpr int kMaxCurvePoints = 100000;
    // Most points a ternary trace may be asked for along one branch: each
    // is a flash and a row of its tie-line table.
    static constexpr int kMaxTieLines = 10000;

    // The prototype: registers the creator of type 701; no filter.
    FFPropEng();
    // An engine with a new filter.
    explicit FFPropEng(const char* name);
    // An engine over the given filter (held with a reference).
    FFPropEng(const char* name, FFEngineFilter* filter);
    // The results, calculations and filter belong to one engine.
    FFPropEng(const FFPropEng&) = delete;
    FFPropEng& operator=(const FFPropEng&) = delete;
    ~FFPropEng() override;

    static IQuarnBaseObject* CreateFFPropEng(const char* name, IEngineeringManager* manager);
    static int NumberOfEngines();

    // IQuarnBaseObject
    int AddRef() override { return QuarnBaseObject::AddRef(); }
    int Release() override { return QuarnBaseObject::Release(); }
    int RefCount() const override { return QuarnBaseObject::RefCount(); }
    int GetObjectType() const override { return kObjectType; }
    const char* GetMyIdentifier() const override { return m_name.c_str(); }
    int QueryInterface(int id, void** out) override;
    bool Store(IQuarnBinaryFile* file) override;
    bool Recall(IQuarnBinaryFile* file) override;
    int Status() const { return 0; }

    // INotificationSender: the embedded sender.
    bool AddNotificationReceiver(INotificationReceiver* r) override { return NotificationSender::AddNotificationReceiver(r); }
    bool RemoveNotificationReceiver(INotificationReceiver* r) override {
        return NotificationSender::RemoveNotificationReceiver(r);
    }
    void SendAMessage(ChangeWhat what, const char* text, void* data) override {
        NotificationSender::SendAMessage(what, text, data);
    }
    bool AddValidMessage(INotificationReceiver* r, ChangeWhat what) override {
        return NotificationSender::AddValidMessage(r, what);
    }
    bool RemoveValidMessage(INotificationReceiver* r, ChangeWhat what) override {
        return NotificationSender::RemoveValidMessage(r, what);
    }
    bool HoldNotificationForReceiver(INotificationReceiver* r, bool hold) override {
        return NotificationSender::HoldNotificationForReceiver(r, hold);
    }
    void NotifyChange(ChangeWhat what, const char* text, void* data) override;

    // IFFPropEng
    bool SetName(const char* name) override;
    bool SetNotes(const char* notes) override;
    const char* GetFluidFilterName() override;
    const char* FluidPackageComponentName(int i) override;
    const char* ComponentName(int i) override;
    Text GetPropertyPackageName() override;
    bool IsPropertyPackageSet() override;
    const char* GetName() override { return m_name.c_str(); }
    const char* GetNotes() override { return m_notes.c_str(); }
    const char* GetComponentNameI() override { return ComponentName(0); }
    const char* GetComponentNameJ() override { return ComponentName(1); }
    const char* GetComponentNameK() override { return ComponentName(2); }
    bool IsComponentFiltered(int i) override;
    unsigned GetNumberOfComponents() override;
    int GetSelectedFluidPackage() override { return m_selectedPackage; }
    int GetTotalNumberOfComponents() override;
    void SetAllComponents(bool select) override;
    void SetSelectedFluidPackage(int index) override;
    void SetFluidPackage(FluidPackage* package, bool keep) override;
    void FilterComponent(int i, bool unused, bool b) override;
    void UpdateCompIJ() override;
    void SetCompI(int i) override { m_spec.firstComponent = i; }
    void SetCompJ(int j) override { m_spec.secondComponent = j; }
    void SetBinaryCalculateType(int t) override;
    void SetPressInput(int i, double v) override;
    void SetTempInput(int i, double v) override;
    void SetPressInputForPT(int i, double v) override;
    void SetTempInputForPT(int i, double v) override;
    void SetPlotSpecType(int s) override;
    int GetPressInputLengthForPT() override { return m_pairPressures.Count(); }
    int GetTempInputLengthForPT() override { return m_pairTemperatures.Count(); }
    int GetPressInputLength() override { return m_pressures.Count(); }
    int GetTempInputLength() override { return m_temperatures.Count(); }
    double GetPressInput(int i) override { return Row(m_pressures, i); }
    double GetTempInput(int i) override { return Row(m_temperatures, i); }
    double GetPressInputForPT(int i) override { return Row(m_pairPressures, i); }
    double GetTempInputForPT(int i) override { return Row(m_pairTemperatures, i); }
    double GetXstart() override { return m_spec.fractionFrom; }
    double GetXend() override { return m_spec.fractionTo; }
    void SetXstart(double v) override { m_spec.fractionFrom = v; }
    void SetXend(double v) override { m_spec.fractionTo = v; }
    double GetX(int curve, int point) override;
    double GetY(int curve, int point) override;
    int GetNumberOfPlots(FPackagePlotTypeEnum kind) override;
    int GetBinaryCalculateType() override;
    int GetPlotSpecType() override { return m_spec.fixedVariable; }
    int GetFracType() override { return m_spec.fractionBasis; }
    void SetFracType(int t) override { m_spec.fractionBasis = t; }
    int GetNumCurve() override { return m_spec.numberOfCurves; }
    int GetNumPoint() override { return m_spec.numberOfPoints; }
    void SetNumPoint(int n) override { m_spec.numberOfPoints = n; }
    int GetCompI() override { return m_spec.firstComponent; }
    int GetCompJ() override { return m_spec.secondComponent; }
    bool GeneratePlot() override;
    bool UseConstantPressPlot() override { return m_spec.fixedVariable == 0; }
    bool UseConstantTemprPlot() override { return m_spec.fixedVariable == 1; }
    bool UseConstantPTPlot() override { return m_spec.fixedVariable == 2; }
    bool IsBinary() override { return GetNumberOfComponents() < 3; }
    void SetSpecTable(int kind) override;
    double GetSpec(int curve, int kind, int point) override;
    bool GetCriticalPt(int region, double& a, double& b, double& c) override;
    void BroadcastChange() override;
    void SetTernaryCalculateType(int t) override { m_ternaryType = t; }
    void SetTernaryPressure(double P) override { m_ternaryP = P; }
    void SetTernaryTemperature(double T) override { m_ternaryT = T; }
    void SetEnvMaxPt(int n) override { m_envMaxPt = n; }
    void SetEnvMaxDz(double dz) override { m_envMaxDz = dz; }
    double GetEnvMaxDz() override { return m_envMaxDz; }
    double GetPlotX(int i) override;
    double GetPlotY(int i) override;
    double GetTernaryPressure() override { return m_ternaryP; }
    double GetTernaryTemperature() override { return m_ternaryT; }
    int GetEnvMaxPt() override { return m_envMaxPt; }
    int GetPlotSize() override;
    int GetTernaryCalculateType() override { return m_ternaryType; }
    TernaryCurveCalculation* GetTernaryCurveCalc() override { return m_ternary; }
    int GetEnvMaxDzStatus() override { return static_cast<int>(m_envMaxDz); }
    int GetEnvMaxPtStatus() override { return m_envMaxPt; }

    FFEngineFilter* Filter() const { return m_filter; }
    BinaryCurveCalculation* GetBinaryCurveCalc() const { return m_binary; }
    // Why no point of a binary diagram was calculated, in the user's words.
    static Text BinaryFailureReason(const BinaryCurveCalculation* binary);
    const double* PressureArray() const { return m_pressureArray; }
    const double* TemperatureArray() const { return m_temperatureArray; }
    int CurveKind() const { return m_spec.curveKind; }
    int EnvAvgIter() const { return m_envAvgIter; }
    // Whether the other engine holds what this one stores: its package,
    // selection, names, diagram, inputs and conditions.
    bool SameRecordAs(const FFPropEng& other) const;
    double EnvMaxStep() const { return m_envMaxStep; }

    static void itKillDoubleCallback(void* p);

private:
    void Defaults();
    void AttachFilter(FFEngineFilter* filter);
    static double Row(const CPList& list, int i);
    // Row i of a list edited as the input rules say; true when a row was removed.
    static bool EditRow(CPList& list, int i, double v);
    static void RemoveRow(CPList& list, int i);
    void ClearInputs();
    void DropBinaryResults();
    // The last text handed out by a name operation, kept valid.
    const char* Keep(const Text& t, int slot);

    Text m_name;
    Text m_notes;
    FFEngineFilter* m_filter = nullptr;
    int m_selectedPackage = -1;
    BinaryCurveSpec m_spec;
    BinaryCurveSpecTable* m_specTable = nullptr;
    double* m_pressureArray = nullptr;
    double* m_temperatureArray = nullptr;
    CPList m_pressures, m_temperatures, m_pairTemperatures, m_pairPressures;
    BinaryCurveCalculation* m_binary = nullptr;
    double m_ternaryP = 101.325;
    double m_ternaryT = 25.0;
    int m_ternaryType = 0;
    TernaryCurveCalculation* m_ternary = nullptr;
    int m_envMaxPt = 60;
    int m_envAvgIter = 3;
    double m_envMaxStep = 1.0;
    double m_envMaxDz = 0.1;
    Text m_kept[6];
};
