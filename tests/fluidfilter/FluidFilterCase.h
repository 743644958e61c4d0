// Shared fixture of the fluid-filter tests: the host, a fluid package manager
// of the case, packages on the case's database components, and a receiver
// that records what a filter or repeater tells its clients.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/PackageCase.h"
#include "bramcore/NotificationSender.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "databases/ComponentDBManager.h"
#include "diagrams/FluidFilter.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "host/Module.h"
#include "nexum/Messages.h"

namespace fftest {

// Databank ids (component_ids.csv).
constexpr long kMethane = 1, kEthane = 2, kPropane = 3, kButane = 5, kHexane = 8, kToluene = 16, kWater = 19,
               kEthanol = 451;

struct Heard {
    ChangeWhat what;
    std::string text;
    void* data;
};

class RecordingReceiver : public INotificationReceiver {
public:
    void NotifyChange(ChangeWhat what, const char* text, void* data) override {
        heard.push_back({what, text ? text : "", data});
    }
    // Registers for the kinds with sender.
    void Listen(INotificationSender& sender, std::initializer_list<ChangeWhat> kinds) {
        sender.AddNotificationReceiver(this);
        for (ChangeWhat k : kinds) sender.AddValidMessage(this, k);
    }
    std::vector<Heard> heard;
};

class FluidFilterCase : public PackageCase {
protected:
    using PackageCase::Package;
    // The component into the package (through its set-up's compounds).
    static bool Add(FluidPackage* fp, long id) { return fp->AddComponent(id); }
    // Names both models (the model files' names, "Peng-Robinson", "NRTL")
    // and builds the package's property package through the set-up.
    static bool Models(FluidPackage* fp, const char* vapour, const char* liquid) {
        COMFPackSetup* setup = fp->GetCOMSetup();
        if (!setup) return false;
        setup->SetSelectedModels(Text(vapour), Text(liquid));
        return setup->UpdateCOMCalvex(false);
    }
    // A package of those models over the components.
    FluidPackage* Package(const std::vector<long>& ids, const char* vapour, const char* liquid) {
        FluidPackage* fp = m_fpm->CreateFluidPackage();
        EXPECT_NE(fp, nullptr);
        if (!fp) return nullptr;
        EXPECT_TRUE(Models(fp, vapour, liquid)) << vapour << "/" << liquid;
        for (long id : ids) EXPECT_TRUE(Add(fp, id)) << "component " << id;
        return fp;
    }
    // The ids of the filter's components, in its order.
    static std::vector<int> Ids(KovrinFluidFilter& f) {
        std::vector<int> ids;
        for (unsigned i = 0; i < f.GetNumberOfComponents(); ++i)
            ids.push_back(f.ComponentID(static_cast<int>(i)));
        return ids;
    }
    static std::vector<int> Ids(ComponentList* list) {
        std::vector<int> ids;
        for (unsigned i = 0; list && i < list->NC(); ++i)
            ids.push_back(static_cast<int>((*list)[static_cast<int>(i)]->GetComponent()->IdGet()));
        return ids;
    }
};

}  // namespace fftest
