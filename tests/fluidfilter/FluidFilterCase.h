// Shared fixture of the fluid-filter tests: the host, a fluid package manager
// of the case, packages on the case's database components, and a receiver
// that records what a filter or repeater tells its clients.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostTest.h"
#include "bramcore/NotificationSender.h"
#include "calvex/StandInCompound.h"
#include "calvex_api/BasicCompound.h"
#include "calvex_api/CalvexGuids.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "fluidpackage/COMFPackSetup.h"
#include "framework/COMPropertyMaps.h"
#include "oswin/Bstr.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "databases/ComponentDBManager.h"
#include "diagrams/FluidFilter.h"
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

class FluidFilterCase : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ComponentDBManager::SetHierarchy(Text());
        m_fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
        // New compounds read the database manager's finished components.
        m_oldSource = calvex::SetCompoundSource([](const Text&, long id) -> ComponentInfo* {
            ComponentDBManager* db = FluidPackageManager::CompDBMan;
            return db ? db->GetAndFinish(id) : nullptr;
        });
        plat::HostLog().Clear();
    }
    void TearDown() override {
        SetCOMPropertyEnumerationRegistry(nullptr);
        m_fpm.reset();
        calvex::SetCompoundSource(m_oldSource);
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }
    // A new package holding the components, in this order.
    FluidPackage* Package(const std::vector<long>& ids) {
        FluidPackage* fp = m_fpm->CreateFluidPackage();
        EXPECT_NE(fp, nullptr);
        if (!fp) return nullptr;
        for (long id : ids) EXPECT_TRUE(Add(fp, id)) << "component " << id;
        return fp;
    }
    // The component into the package; the set-up's compound collection
    // takes the compound first where the package does not do so itself.
    bool Add(FluidPackage* fp, long id) {
        if (fp->AddComponent(id)) return true;
        COMFPackSetup* setup = fp->GetCOMSetup();
        if (!setup) return false;
        IBasicCompound* c = nullptr;
        if (CoCreateInstance(CLSID_BasicCompound, nullptr, 23, IBasicCompound::iid, reinterpret_cast<void**>(&c)) !=
            S_OK)
            return false;
        ICompoundInit* init = nullptr;
        ICompoundCollectionEdit* edit = nullptr;
        BSTR path = plat::ToBstr(setup->GetDatabasesPath());
        bool ok = c->QueryInterface(ICompoundInit::iid, reinterpret_cast<void**>(&init)) == S_OK &&
                  init->InitMethod(path, id) == 1 &&
                  setup->GetCOMCompoundCollection()->QueryInterface(ICompoundCollectionEdit::iid,
                                                                    reinterpret_cast<void**>(&edit)) == S_OK &&
                  edit->AddLastCompound(c, path) == S_OK;
        SysFreeString(path);
        if (edit) edit->Release();
        if (init) init->Release();
        c->Release();
        plat::HostLog().Clear();
        return ok && fp->AddComponent(id);
    }
    // The package's models from the shipped model files ("pr", "nrtl", ...),
    // and its property package calculated through them.
    bool Models(FluidPackage* fp, const char* vapourFile, const char* liquidFile) {
        COMFPackSetup* setup = fp->GetCOMSetup();
        if (!setup) return false;
        setup->SetVaporXMLFile(Text(vapourFile));
        setup->SetLiquidXMLFile(Text(liquidFile));
        SetCOMPropertyEnumerationRegistry(COMFPackSetup::SharedRegistry());
        return setup->ParseXMLFilesAndCreatePropObjects(2) && setup->FinishPkg() && setup->SetIPModelsInfo() &&
               fp->SetPropertyPackage(Text(), true);
    }
    // The ids of the filter's components, in its order.
    static std::vector<int> Ids(KovrinFluidFilter& f) {
        std::vector<int> ids;
        for (unsigned i = 0; i < f.GetNumberOfComponents(); ++i) ids.push_back(f.ComponentID(static_cast<int>(i)));
        return ids;
    }
    static std::vector<int> Ids(ComponentList* list) {
        std::vector<int> ids;
        for (unsigned i = 0; list && i < list->NC(); ++i)
            ids.push_back(static_cast<int>((*list)[static_cast<int>(i)]->GetComponent()->IdGet()));
        return ids;
    }
    std::unique_ptr<FluidPackageManager> m_fpm;
    calvex::CompoundSource m_oldSource;
};

}  // namespace fftest
