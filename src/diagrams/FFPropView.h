// The host object of the feature "PhaseEquilibrium": it creates a plot engine
// through the case's engineering manager, shows the engine's settings and
// results as host variables, turns entries into engine calls, regenerates
// the diagrams on every change and builds the plots "XY" and "TernaryPlot".
#pragma once
#include "bramcore/NotificationSender.h"
#include "diagrams/FFPropEng.h"
#include "host/Module.h"
#include "nexum/Viewable.h"

class NamedPlot;
class VarEnumInfo;

class FFPropView : public Viewable, public INotificationReceiver {
public:
    FFPropView(Viewable* owner, const ObjectTypeInfo* type);
    FFPropView(Viewable* owner, const Text& name, const ObjectTypeInfo* type);
    explicit FFPropView(ObjectInstanceInfo& info);
    ~FFPropView() override;

    // The feature's builder: a view with an engine of type 701 named name;
    // null when the engine cannot be made.
    static Viewable* BuildFFPropView(Viewable* owner, const char* name);
    // The view the host's "create" asks for (no stored id): made with its
    // diagram engine, as the feature makes one, so that the case keeps it
    // whole; null, with "HostCreateRefused", when the case has no
    // engineering manager to hold the engine.
    static Viewable* CreateForHost(ObjectInstanceInfo& info);
    // base + "." + a [+ "." + b unless b is -32767] [+ ".[]"].
    static Text CreateMoniker(const Text& base, int a, int b, bool array);
    static const ObjectTypeInfo* Type();

    IFFPropEng* Engine() const { return m_engine; }
    bool NeedsUpdate() const { return m_needsUpdate != 0; }

    void SetName(const Text& name) override;
    double Value(const VarDescription& vd) override;
    void Specify(const VarDescription& vd, double value) override;
    Text TextValue(const VarDescription& vd) override;
    void SpecifyText(const VarDescription& vd, const Text& text) override;
    void Dimensions(const VarDescription& vd, DimInfo& dims) override;
    void VariableStatus(const VarDescription& vd, ModifyState& state, int& flag) override;
    VarEnumInfo* GetEnumInfo(VariableNameInfo& info) override;
    Viewable* AttachedObject(const VarDescription& vd) override;
    bool Message(const Text& text) override;
    bool GenMessage(MessageInfo& info) override;
    void NotifyChange(ChangeWhat what, const char* text, void* data) override;

    bool StoreClassData(BinaryFile& file);
    bool RecallClassData(BinaryFile& file);
    // Whether the view's copy of its diagram's record, read from file,
    // holds what the engine the manager gave back holds.
    bool EngineMatchesCopy(BinaryFile& file, const Text& name);
    bool RecallFixUp();

    // The plot kind of the binary plot in force (Part of the plot rules).
    int BinaryPlotKind();
    Text GetTitle(int kind);
    Text GetXLabel(int kind);
    Text GetYLabel(int kind);
    Text GetZLabel();
    Text GetLegend(int kind, int d);
    Text GetXMoniker(int kind, int d);
    Text GetYMoniker(int kind, int d);
    Text StatusText();
    Text BinaryStatus();
    // The status text of a ternary trace's end state; empty for other states.
    static Text TraceStatusText(int status);
    double StatusColour();

private:
    void CommonConstructor();
    void Listen();
    // A new diagram engine from the case's engineering manager; false when
    // the case has none or it makes no engine.
    bool MakeEngine(const char* name);
    bool PlotGo();
    NamedPlot* BuildPlot(bool ternary);
    Text FractionText();
    Text XTitle();
    Text YTitle();
    Text LegendItem(int c);
    // The i-th pressure, temperature or pair of the diagram, in host units.
    Text Condition(int i);
    Document* Doc() const;
    int InputCount();

    IFFPropEng* m_engine = nullptr;
    VarEnumInfo* m_packageChoices = nullptr;
    VarEnumInfo* m_plotChoices = nullptr;
    NamedPlot* m_binaryPlot = nullptr;
    NamedPlot* m_ternaryPlot = nullptr;
    int m_curveLimit = 15;
    unsigned char m_needsUpdate = 1;
};

// The recall constructor, store, recall and fix-up of the view's type.
const plat::HostTypeBody& FFPropViewTypeBody();
