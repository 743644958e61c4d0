// Fixture of the stream tests: a fluid package of the case with database
// components, and streams whose flash is scripted so that the stream's own
// arithmetic (checks, flags, bases, flows, lumping, notifications) is tested
// apart from the flash, which has its own tests.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calvex/StandInCompound.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "flash/PhaseInfo.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"
#include "streams/QuarnStream.h"
#include "streams/StreamCalculation.h"
#include "support/PackageCase.h"

namespace streamtest {

constexpr double kEmpty = -32767.0;
// Databank ids (component_ids.csv).
constexpr long kMethane = 1, kEthane = 2, kPropane = 3, kButane = 5, kWater = 19, kMethanol = 29;

// One phase of a scripted flash result.
struct ScriptPhase {
    int type;
    double fraction;
    std::vector<double> x;
};

// The scripted flash: fills records 1..n with the phases given (the rest
// absent) at the feed's temperature and pressure, or fails with a status.
struct ScriptedFlash {
    int calls = 0;
    std::vector<int> types;  // the flash type of each call
    QuarnFlashStatus status = FlashSucceeded;
    std::vector<ScriptPhase> phases;
    double T = kEmpty, P = kEmpty;  // the result's state when set

    QuarnFlashStatus Run(QuarnFlashType type, FlashInfo* info) {
        ++calls;
        types.push_back(type);
        if (!info) return FlashOtherFailure;
        PhaseInfo* feed = info->GetPhase(0);
        if (T != kEmpty) feed->SetTemperature(T);
        if (P != kEmpty) feed->SetPressure(P);
        for (int i = 1; i <= info->GetNumberOfPhases(); ++i) {
            PhaseInfo* ph = info->GetPhase(i);
            if (i - 1 < static_cast<int>(phases.size())) {
                const ScriptPhase& s = phases[static_cast<size_t>(i - 1)];
                ph->SetPhaseType(s.type);
                ph->SetState(PhaseInfo::kCalculated);
                ph->SetPhaseFraction(s.fraction);
                ph->SetTemperature(feed->GetTemperature());
                ph->SetPressure(feed->GetPressure());
                for (size_t k = 0; k < s.x.size() && k < ph->GetCount(); ++k) ph->GetComposition()[k] = s.x[k];
            } else {
                ph->SetState(PhaseInfo::kInactive);
            }
        }
        return status;
    }
};

// A host stream with a scripted flash and a stand-in for the property
// package check.
class TestStream : public QuarnStream {
public:
    explicit TestStream(bool internal = false) : QuarnStream(nullptr, QuarnStreamObject, internal, false) {}
    ScriptedFlash flash;
    bool scripted = true;  // false: the fluid package's flash driver
    bool ready = true;
    int liquids = -1;  // allowed liquid phases; -1 keeps the settings'
    using QuarnStream::ValidFluidPackage;

protected:
    QuarnFlashStatus RunFlashManager() override {
        return scripted ? flash.Run(myFlashType, myFlashInfo) : QuarnStream::RunFlashManager();
    }
    bool PropertyPackageReady() const override { return ready && GetFluidPackage() != nullptr; }
    int AllowedLiquidPhases() override { return liquids >= 0 ? liquids : QuarnStream::AllowedLiquidPhases(); }
};

// A stream calculation on a package, flashed by a script.
class TestLonelyStream : public LonelyStream {
public:
    explicit TestLonelyStream(FluidPackage* fp) : LonelyStream(fp) {}
    ScriptedFlash flash;
    int liquids = -1;
    PhaseInfo* Feed() { return GetFlashInfo() ? GetFlashInfo()->GetPhase(0) : nullptr; }
    void SetFlows(double mole, double mass, double volume) {
        myFeedMoleFlow = mole;
        myFeedMassFlow = mass;
        myFeedLiqVolFlow = volume;
    }

protected:
    QuarnFlashStatus RunFlashManager() override { return flash.Run(myFlashType, myFlashInfo); }
    int AllowedLiquidPhases() override { return liquids >= 0 ? liquids : LonelyStream::AllowedLiquidPhases(); }
};

// Records what a stream tells; optionally leaves the stream while told.
class RecordingStreamDependent : public QuarnStreamDependent {
public:
    void StreamHasChanged(QuarnStream* s, const NotificationMessage& what) override {
        heard.push_back(static_cast<int>(what));
        if (leaveOnNotice && s) s->RemoveNotifyObject(this);
    }
    std::vector<int> heard;
    bool leaveOnNotice = false;
};

class StreamCase : public PackageCase {
protected:
    static bool AddComponent(FluidPackage* fp, long id) { return fp->AddComponent(id); }
    static std::unique_ptr<TestStream> Stream(FluidPackage* fp, bool internal = false) {
        auto s = std::make_unique<TestStream>(internal);
        s->SetFluidPackage(fp, 1);
        return s;
    }
    static void SetFeed(StreamCalculation& s, const std::vector<double>& z) {
        PhaseInfo* feed = s.GetFlashInfo()->GetPhase(0);
        for (size_t i = 0; i < z.size(); ++i) feed->GetComposition()[i] = z[i];
    }
    static std::vector<double> Feed(const StreamCalculation& s) {
        const PhaseInfo* feed = s.GetFlashInfo()->GetPhase(0);
        return std::vector<double>(feed->GetComposition(), feed->GetComposition() + feed->GetCount());
    }

};

// Reads an object's record of the given version from bytes; false when the
// object refuses it.
template <class Object>
bool Recall(Object& object, const std::string& bytes, int version) {
    BinaryFile f("", "rec", BinaryFile::Tagged);
    return f.OpenInMemory(bytes) && object.RecallClassData(f, version);
}

// The head of a case file written by hand: its tag, format 1, document
// version 5000 and the number of objects in the object table that follows.
inline void WriteCaseHeader(BinaryFile& f, uint32_t objects) {
    f.WriteBytes("NXCASE01", 8);
    f.WriteUInt(1);
    f.WriteUInt(5000);
    f.WriteUInt(objects);
}

// One entry of the object table: the object's id, type, owner and name.
inline void WriteObjectEntry(BinaryFile& f, uint32_t id, const char* type, uint32_t owner, const char* name) {
    f.WriteUInt(id);
    f.WriteText(Text(type));
    f.WriteUInt(owner);
    f.WriteText(Text(name));
}

// One level of an object's chunks: the level's type, then a chunk of that
// version holding what items writes.
inline void WriteLevel(BinaryFile& f, const char* type, int16_t version,
                       const std::function<void()>& items = {}) {
    ChunkHeader level;
    f.WriteText(Text(type));
    level.Create(f, version);
    if (items) items();
    level.Close(f);
}

// The root level of an object's chunks: page 0, view 0, stored, and owned
// by its parent when owned is set.
inline void WriteRootLevel(BinaryFile& f, bool owned) {
    WriteLevel(f, "ViewableObject", 1, [&] {
        f.WriteInt(0);
        f.WriteShort(0);
        f.WriteByte(1);
        f.WriteByte(owned ? 1 : 0);
    });
}

}  // namespace streamtest
