// FlashControl: the flash settings of a fluid package. It holds no values of
// its own: each of its 26 control variables carries a status (library
// default or specified by the user), and the value lives in the framework's
// flash control (IFlashControl) when one is attached, otherwise in the
// library's default constants. Setters change the status and write through to
// the attached flash control; getters read it, or give the library default.
#pragma once

class BinaryFile;
struct IFlashControl;

class FlashControl {
public:
    enum CtrlVarStatus { LibraryDefault = 0, Specified = 1 };

    enum StabTestMethod { None = 0, Minimal = 1, Medium = 2, Extensive = 3 };

    enum FlashCalcMethod { SuccessiveSubstitution = 0, AcceleratedSuccessiveSubstitution = 1 };

    enum QnFlashControl {
        StabTest = 0,
        FlashMethod = 1,
        MaxIter = 2,
        MaxPhases = 3,
        MaxLiqPhases = 4,
        ErrorTolerance = 5,
        RelativeTolerance = 6,
        PInit = 7,
        PMin = 8,
        PMax = 9,
        PDelta = 10,
        TInit = 11,
        TMin = 12,
        TMax = 13,
        TDelta = 14,
        TTolerance = 15,
        PTolerance = 16,
        HTolerance = 17,
        VTolerance = 18,
        TrivialXTol = 19,
        TrivialKTol = 20,
        EnvMaxPt = 21,
        EnvAvgIter = 22,
        EnvMaxStep = 23,
        EnvMaxDz = 24,
        StableTolerance = 25
    };
    static constexpr int kNumberOfControls = 26;

    // The construction flag is kept as given; no default control, no flash
    // control attached, every variable at its library default (status 0).
    explicit FlashControl(unsigned char flag = 0);
    // A copy of the given settings (by assignment) that takes them as its
    // default control and holds no flash control.
    explicit FlashControl(FlashControl* defaults);
    // Copies keep the attached flash control with a reference of their own.
    FlashControl(const FlashControl& o);
    FlashControl& operator=(const FlashControl& o);
    // Releases the attached flash control.
    virtual ~FlashControl();

    void SetDefaultControl(FlashControl* c) { m_defaultControl = c; }
    FlashControl* getDefaultControl() const { return m_defaultControl; }
    bool RecallFixup(FlashControl* defaults);

    // Attaches the framework's flash control with a reference of its own; the
    // one held before is released. Null or the control already held changes
    // nothing.
    void SetCOMFlashControl(IFlashControl* control);
    IFlashControl* GetCOMFlashControl() const { return m_comFlashControl; }
    void SetCOMCalvex(unsigned char) {}

    unsigned char GetConstructionFlag() const { return m_constructionFlag; }
    void SetConstructionFlag(unsigned char flag) { m_constructionFlag = flag; }
    unsigned char GetMonitorFlag() const { return m_monitorFlag; }
    void SetMonitorFlag(unsigned char flag) { m_monitorFlag = flag; }

    // Getters: with useDefaults false and a flash control attached the value
    // comes from the flash control, otherwise the library default. A get the
    // flash control fails leaves the library default.
    StabTestMethod getStabTest(unsigned char useDefaults);
    FlashCalcMethod getFlashMethod(unsigned char useDefaults);
    int getMaxIter(unsigned char useDefaults);
    int getMaxPhases(unsigned char useDefaults);
    // 0 with a flash control attached; otherwise the default count of liquid
    // phases, which is the maximum number of phases when none is set.
    int getMaxLiqPhases();
    double getErrorTolerance(unsigned char useDefaults);
    double getRelativeTolerance(unsigned char useDefaults);
    double getPInit(unsigned char useDefaults);
    double getPMin(unsigned char useDefaults);
    double getPMax(unsigned char useDefaults);
    double getPDelta(unsigned char useDefaults);
    double getTInit(unsigned char useDefaults);
    double getTMin(unsigned char useDefaults);
    double getTMax(unsigned char useDefaults);
    double getTDelta(unsigned char useDefaults);
    double getTTolerance(unsigned char useDefaults);
    double getPTolerance(unsigned char useDefaults);
    double getHTolerance(unsigned char useDefaults);
    double getVTolerance(unsigned char useDefaults);
    double getTrivialXTol(unsigned char useDefaults);
    double getTrivialKTol(unsigned char useDefaults);
    double getStableTolerance(unsigned char useDefaults);

    // The value of a code as a double: the getter's value, except -32767.0
    // for code 1, codes 21 to 24 and codes outside 0 to 25; code 0 gives the
    // flash control's method 0 to 3 (-32767.0 for any other) or 1.0 by
    // default; code 4 gives 0.0 with a flash control, else the default count.
    double GetControlVariable(QnFlashControl code, unsigned char useDefaults);

    CtrlVarStatus GetMaxIterStatus() const { return Status(MaxIter); }
    CtrlVarStatus GetMaxPhasesStatus() const { return Status(MaxPhases); }
    CtrlVarStatus GetMaxLiqPhasesStatus() const { return Status(MaxLiqPhases); }
    CtrlVarStatus GetErrorTolStatus() const { return Status(ErrorTolerance); }
    CtrlVarStatus GetRelativeTolStatus() const { return Status(RelativeTolerance); }
    CtrlVarStatus GetPInitStatus() const { return Status(PInit); }
    CtrlVarStatus GetPMinStatus() const { return Status(PMin); }
    CtrlVarStatus GetPMaxStatus() const { return Status(PMax); }
    CtrlVarStatus GetPDeltaStatus() const { return Status(PDelta); }
    CtrlVarStatus GetTInitStatus() const { return Status(TInit); }
    CtrlVarStatus GetTMinStatus() const { return Status(TMin); }
    CtrlVarStatus GetTMaxStatus() const { return Status(TMax); }
    CtrlVarStatus GetTDeltaStatus() const { return Status(TDelta); }
    CtrlVarStatus GetTToleranceStatus() const { return Status(TTolerance); }
    CtrlVarStatus GetPToleranceStatus() const { return Status(PTolerance); }
    CtrlVarStatus GetHToleranceStatus() const { return Status(HTolerance); }
    CtrlVarStatus GetVToleranceStatus() const { return Status(VTolerance); }
    CtrlVarStatus GetTrivialXTolStatus() const { return Status(TrivialXTol); }
    CtrlVarStatus GetTrivialKTolStatus() const { return Status(TrivialKTol); }
    CtrlVarStatus GetEnvMaxPtStatus() const { return Status(EnvMaxPt); }
    CtrlVarStatus GetEnvAvgIterStatus() const { return Status(EnvAvgIter); }
    CtrlVarStatus GetEnvMaxStepStatus() const { return Status(EnvMaxStep); }
    CtrlVarStatus GetEnvMaxDzStatus() const { return Status(EnvMaxDz); }
    CtrlVarStatus GetStableToleranceStatus() const { return Status(StableTolerance); }
    // The status of any code, as callers that go through the codes read it;
    // library default for a code outside 0 to 25.
    CtrlVarStatus GetStatus(int code) const {
        return code >= 0 && code < kNumberOfControls ? static_cast<CtrlVarStatus>(m_status[code])
                                                     : LibraryDefault;
    }
    int GetEnvMaxPtIndexStatus() const { return m_status[EnvMaxPt] != 0 ? 1 : 0; }
    int GetEnvMaxDzIndexStatus() const { return m_status[EnvMaxDz] != 0 ? 1 : 0; }

    // Setters. Each sets the variable's status (0 while Reset(true) runs,
    // else 1) and writes the value into the attached flash control; a failed
    // write is reported with its key and the result code, and the status goes
    // back to what it was. Variables that live nowhere (VTolerance,
    // TrivialKTol and the envelope settings) cannot be set.
    void setStabTest(StabTestMethod method);
    void setFlashMethod(FlashCalcMethod method);
    void setMaxIter(int n);
    void setMaxPhases(int n);
    void setMaxLiqPhases(int n);
    void setErrorTolerance(double v);
    void setRelativeTolerance(double v);
    void setPInit(double v) { SetSecantSettingVariables(PInit, v); }
    void setPMin(double v) { SetSecantSettingVariables(PMin, v); }
    void setPMax(double v) { SetSecantSettingVariables(PMax, v); }
    void setPDelta(double v) { SetSecantSettingVariables(PDelta, v); }
    void setTInit(double v) { SetSecantSettingVariables(TInit, v); }
    void setTMin(double v) { SetSecantSettingVariables(TMin, v); }
    void setTMax(double v) { SetSecantSettingVariables(TMax, v); }
    void setTDelta(double v) { SetSecantSettingVariables(TDelta, v); }
    void setTTolerance(double v) { SetSecantSettingVariables(TTolerance, v); }
    void setPTolerance(double v) { SetSecantSettingVariables(PTolerance, v); }
    void setHTolerance(double v);
    void setVTolerance(double) {}
    void setTrivialXTol(double v);
    void setTrivialKTol(double) {}
    void setEnvMaxPt(double) {}
    void setEnvAvgIter(double) {}
    void setEnvMaxStep(double) {}
    void setEnvMaxDz(double) {}
    void setStableTolerance(double v) { SetSecantSettingVariables(StableTolerance, v); }

    // useDefaults true: every settable variable back to the library default
    // (status 0); false: the flash control's current values asserted again
    // (status 1). Code 1 ends at status 0 and codes 21 to 24 keep theirs.
    void Reset(unsigned char useDefaults);

    // Writes version 6 only: the values live in the flash control, which its
    // owner stores.
    bool StoreClassData(BinaryFile& file);
    // Reads versions 1 to 6 (6 is Reset(false)); the values read are applied
    // through the setters. False at the first read that fails or for a
    // version never written; what was applied until then stays.
    bool RecallClassData(BinaryFile& file);
    bool RecallClassDataVer1(BinaryFile& file);
    bool RecallClassDataVer2(BinaryFile& file);

private:
    // The flash driver moves the temperature search's starting point of the
    // default control to the last feed temperature.
    friend class FlashManager;

    // The library defaults.
    static constexpr int MaxIterDefault = 100;
    static constexpr int MaxPhasesDefault = 3;
    static constexpr int MaxLiqPhasesDefault = -32767;
    static constexpr double ErrorToleranceDefault = 1e-12;
    static constexpr double RelativeToleranceDefault = 0.0;
    static constexpr double PInitDefault = 100.0;
    static constexpr double PMinDefault = 1e-4;
    static constexpr double PMaxDefault = 320000.0;
    static constexpr double PDeltaDefault = 1.2;
    static constexpr double TInitDefault = 423.0;
    static constexpr double TMinDefault = 2.0;
    static constexpr double TMaxDefault = 3000.0;
    static constexpr double TDeltaDefault = 70.0;
    static constexpr double TToleranceDefault = 1e-7;
    static constexpr double PToleranceDefault = 1e-4;
    static constexpr double HToleranceDefault = 1e-4;
    static constexpr double VToleranceDefault = 1e-4;
    static constexpr double TrivialXTolDefault = 5e-5;
    static constexpr double TrivialKTolDefault = 5e-4;
    static constexpr double StableToleranceDefault = 1e-5;

    // The five fields of a variable record of the flash control.
    struct Record {
        double initial, minimum, maximum, step, tolerance;
    };

    CtrlVarStatus Status(QnFlashControl code) const { return static_cast<CtrlVarStatus>(m_status[code]); }
    // The status every setter writes: 0 during Reset(true), else 1.
    int WriteStatus() const { return m_useDefaults ? 0 : 1; }
    bool UseCOM(unsigned char useDefaults) const { return !useDefaults && m_comFlashControl; }
    int MaxLiqPh(unsigned char useDefaults) const;
    // The record of a framework property name through the flash control, and
    // whether it could be read; false also without a flash control or an id.
    bool ReadRecord(const char* name, Record& r) const;
    double RecordField(const char* name, double Record::*field, double fallback,
                       unsigned char useDefaults) const;
    // Sets the status and applies a write to the flash control; a failed
    // write is reported with the key and the status restored.
    template <class Put>
    void PutThrough(QnFlashControl code, const char* key, Put put);

    void PutStabTest(int method);
    void SetControlVariable(QnFlashControl code, double value);
    void SetSecantSettingVariables(QnFlashControl code, double value);
    bool RecallStoredVariables(BinaryFile& file, unsigned version);

    unsigned char m_monitorFlag = 0;
    unsigned char m_constructionFlag = 0;
    int m_status[kNumberOfControls] = {};
    FlashControl* m_defaultControl = nullptr;    // not owned
    IFlashControl* m_comFlashControl = nullptr;  // one reference held
    unsigned char m_useDefaults = 0;
};
