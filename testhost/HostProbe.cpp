#include "HostProbe.h"

#include <cmath>

#include "nexum/BinaryFile.h"

namespace plat {

class HostProbeObjectInfoT : public ObjectTypeInfo {
public:
    HostProbeObjectInfoT() : ObjectTypeInfo("HostProbeObject", ViewableObject, "HostProbe", 0, 1, "hprobe") {}

    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override { return new HostProbe(info); }

    bool StoreClassData(BinaryFile& file, Viewable* obj) override {
        auto* p = static_cast<HostProbe*>(obj);
        return file.WriteDouble(p->m_tK) && file.WriteByte(p->m_tSpecified ? 1 : 0) &&
               file.WriteText(p->m_label);
    }

    bool RecallClassData(BinaryFile& file, Viewable* obj) override {
        auto* p = static_cast<HostProbe*>(obj);
        double tK = 0;
        uint8_t specified = 0;
        Text label;
        if (!file.ReadDouble(tK) || !file.ReadByte(specified) || !file.ReadText(label)) return false;
        p->m_tK = tK;
        p->m_tSpecified = specified != 0;
        p->m_label = label;
        return true;
    }
};

const ObjectTypeInfo* HostProbeType() {
    static HostProbeObjectInfoT info;
    return &info;
}

HostProbe::HostProbe(Viewable* owner, const Text& name) : Viewable(owner, HostProbeType()) {
    SetName(name);
}

HostProbe::HostProbe(ObjectInstanceInfo& info) : Viewable(info) {}

bool HostProbe::IsTemperature(const VarDescription& vd) {
    return vd.Is(1, 0);
}

bool HostProbe::IsLabel(const VarDescription& vd) {
    return vd.VariableIs("Label") && vd.Number() == 0;
}

double HostProbe::Value(const VarDescription& vd) {
    if (IsTemperature(vd)) return m_tK;
    return Viewable::Value(vd);
}

void HostProbe::Specify(const VarDescription& vd, double value) {
    if (!IsTemperature(vd)) {
        Viewable::Specify(vd, value);
        return;
    }
    if (IsEmptyValue(value)) {
        m_tK = kEmptyValue;
        m_tSpecified = false;
        return;
    }
    // A temperature at or below absolute zero is refused and the old one kept.
    if (!std::isfinite(value) || value <= 0.0) {
        ErrorMsg("HostProbeTemperatureRange", value);
        return;
    }
    m_tK = value;
    m_tSpecified = true;
}

Text HostProbe::TextValue(const VarDescription& vd) {
    if (IsLabel(vd)) return m_label;
    return Viewable::TextValue(vd);
}

void HostProbe::SpecifyText(const VarDescription& vd, const Text& text) {
    if (IsLabel(vd))
        m_label = text;
    else
        Viewable::SpecifyText(vd, text);
}

void HostProbe::VariableStatus(const VarDescription& vd, ModifyState& state, int& flag) {
    if (IsTemperature(vd)) {
        state = m_tSpecified ? ModifySpecified : ModifyNotSpecified;
        flag = 0;
        return;
    }
    Viewable::VariableStatus(vd, state, flag);
}

bool HostProbe::Message(const Text& text) {
    Text rest = text;
    const Text word = rest.Token();
    if (word == "Fail") {
        ErrorMsg("HostProbeFailed", GetName(), rest.Trimmed().IsEmpty() ? 1L : rest.MakeLong());
        return true;
    }
    return Viewable::Message(text);
}

}  // namespace plat
