// Shared fixture of the fluid package tests: the host and a fluid package
// manager of the case, and a dependent that records what it is told.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "support/PackageCase.h"
#include "databases/ComponentDBManager.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "flash/FlashManager.h"
#include "flash/PhaseInfo.h"
#include "framework/PropertyInfo.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageDependent.h"
#include "fluidpackage/FluidPackageManager.h"
#include "host/Module.h"
#include "nexum/Messages.h"

// Supplies the fluid package tests with their fixture, three recorders and a flash helper. Each
// recorder appends what it is told to a public vector in order of arrival, so a test can compare
// whole sequences and not just counts. The recorders never empty these vectors themselves, so a
// test that checks several steps clears them in between. The flash helper builds its state, record
// and settings anew on each call, so no result depends on an earlier one.
class FluidPackageCase : public PackageCase {};

// Records every call as (pass, message): pass 1 FluidPackageChanged, 2 Finish.
class RecordingDependent : public FluidPackageDependent {
public:
    RecordingDependent() : FluidPackageDependent(nullptr, FluidPackageDependentObject) {}
    // The call is recorded before the hook runs, so a hook that detaches this dependent still
    // leaves its pass 1 entry behind.
    void FluidPackageChanged(const ChangeMessage& m) override {
        calls.push_back({1, static_cast<int>(m)});
        if (onChanged) onChanged();
    }
    void FinishFluidPkgChangedNotification(const ChangeMessage& m) override {
        calls.push_back({2, static_cast<int>(m)});
    }
    std::vector<std::pair<int, int>> calls;
    std::function<void()> onChanged;
};

class RecordingClient : public IFluidPackageDependent {
public:
    void FluidPackageChanged(const FluidPackageDependent::ChangeMessage& m) override {
        calls.push_back({1, static_cast<int>(m)});
    }
    void FinishFluidPkgChangedNotification(const FluidPackageDependent::ChangeMessage& m) override {
        calls.push_back({2, static_cast<int>(m)});
    }
    std::vector<std::pair<int, int>> calls;
};

class RecordingReceiver : public INotificationReceiver {
public:
    void NotifyChange(ChangeWhat what, const char*, void*) override { kinds.push_back(what); }
    std::vector<ChangeWhat> kinds;
};

// PT flash of a flash driver; the vapour fraction, -1 on failure.
inline double VapourFraction(FlashManager* driver, ComponentList* list, const std::vector<double>& z, double T,
                             double P) {
    PropertyInfo info(list);
    FlashInfo flash(&info, 3);
    PhaseInfo* feed = flash.GetPhase(0);
    // The loop is bounded by z alone, so z must not be longer than the composition of the list.
    for (size_t i = 0; i < z.size(); ++i) feed->GetComposition()[i] = z[i];
    feed->SetTemperature(T);
    feed->SetPressure(P);
    FlashControl control;
    // A null driver gives the same -1 as a flash that does not succeed.
    if (!driver || driver->Execute(PTFlash, &flash, &control) != FlashSucceeded)
        return -1.0;
    // A missing vapour phase is a valid result of 0.0, not a failure.
    return flash.IsPhasePresent(FenwixEnums::Vapour) ? flash.GetPhaseFraction(FenwixEnums::Vapour, 0) : 0.0;
}
