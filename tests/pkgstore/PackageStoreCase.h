// Shared fixture of the package store tests: a fluid package manager of the
// host's case, a Peng-Robinson package over methane, ethane and propane with
// a user kij and the COSTALD liquid volume, a PT flash of it, and a case
// save and load through the case file.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostTest.h"
#include "bramcore/CaseManager.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/ModelSet.h"
#include "components/ComponentList.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "flash/FlashManager.h"
#include "flash/PhaseInfo.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyInfo.h"
#include "nexum/CaseFile.h"
#include "nexum/Document.h"
#include "oswin/Bstr.h"

// Databank ids.
constexpr long kMethane = 1, kEthane = 2, kPropane = 3;

// What a PT flash gives: the vapour fraction, both phase compositions and
// the liquid molar volume (m3/kmol).
struct FlashResult {
    bool ok = false;
    double beta = 0.0;
    std::vector<double> x, y;
    double liquidVolume = 0.0;
};

class PackageStoreCase : public HostTest {
protected:
    FluidPackageManager* Manager() { return static_cast<FluidPackageManager*>(CaseFluidPackageManager(Doc())); }

    FluidPackageManager* BuildManager() {
        return static_cast<FluidPackageManager*>(CaseBuildManager(Doc(), "FluidPackageManager"));
    }

    // Peng-Robinson for both phases over methane, ethane and propane; the
    // liquid volume by COSTALD; the user's kij of methane-ethane 0.1.
    FluidPackage* BuildPackage(FluidPackageManager* fpm) {
        FluidPackage* fp = fpm->CreateFluidPackage();
        if (!fp) return nullptr;
        COMFPackSetup* setup = fp->GetCOMSetup();
        setup->SetSelectedModels(Text("Peng-Robinson"), Text("Peng-Robinson"));
        EXPECT_TRUE(setup->UpdateCOMCalvex(false));
        for (long id : {kMethane, kEthane, kPropane}) EXPECT_TRUE(fp->AddComponent(id)) << id;
        setup->ChangeOption(Text("MolarVolume"), Text("COCVCOSTALDVolume Class"), 0);
        EXPECT_TRUE(PutUserKij(fp, 0, 1, 0.1));
        return fp;
    }

    // The framework's interaction-parameter object of the "PR" model.
    template <class I>
    static I* ParameterFace(FluidPackage* fp) {
        IDispatch* object = nullptr;
        ICompoundCollection* cc = fp->GetCOMSetup()->GetCOMCompoundCollection();
        ICompoundIPAccess* access = nullptr;
        if (!cc || cc->QueryInterface(ICompoundIPAccess::iid, reinterpret_cast<void**>(&access)) != S_OK) return nullptr;
        BSTR model = plat::ToBstr(Text("PR"));
        const HRESULT hr = access->get_InteractionParameters(model, &object);
        SysFreeString(model);
        access->Release();
        if (hr != S_OK || !object) return nullptr;
        I* face = nullptr;
        if (object->QueryInterface(I::iid, reinterpret_cast<void**>(&face)) != S_OK) face = nullptr;
        object->Release();
        return face;
    }

    static bool PutUserKij(FluidPackage* fp, int i, int j, double value) {
        IIPSpecifiedValue* face = ParameterFace<IIPSpecifiedValue>(fp);
        if (!face) return false;
        const bool ok = face->PutSpecifiedValue(0, i, j, value) == S_OK;
        face->Release();
        return ok;
    }

    // The kij of a pair and whether the user gave it; -32767 on failure.
    static double Kij(FluidPackage* fp, int i, int j, int* specified) {
        IIPValueRead* read = ParameterFace<IIPValueRead>(fp);
        IIPSpecification* spec = ParameterFace<IIPSpecification>(fp);
        double v = -32767.0;
        if (read) (void)read->get_Value(0, i, j, &v);
        if (spec) (void)spec->IsSpecified(0, i, j, specified);
        if (read) read->Release();
        if (spec) spec->Release();
        return v;
    }

    // A two-phase PT flash of the package: z (0.5, 0.2, 0.3), 250 K, 2000 kPa.
    static FlashResult Flash(FluidPackage* fp) {
        FlashResult r;
        ComponentList* list = fp->CompList();
        FlashManager* driver = fp->GetFlashManager();
        if (!list || !driver) return r;
        PropertyInfo info(list);
        FlashInfo flash(&info, 3);
        PhaseInfo* feed = flash.GetPhase(0);
        const double z[3] = {0.5, 0.2, 0.3};
        for (int i = 0; i < 3; ++i) feed->GetComposition()[i] = z[i];
        feed->SetTemperature(250.0);
        feed->SetPressure(2000.0);
        FlashControl control;
        if (driver->Execute(PTFlash, &flash, &control) != FlashSucceeded) return r;
        PhaseInfo* vapour = flash.LocatePhase(FenwixEnums::Vapour);
        PhaseInfo* liquid = flash.LocatePhase(FenwixEnums::Liquid1);
        if (!vapour || !liquid) return r;
        r.beta = flash.GetPhaseFraction(FenwixEnums::Vapour, 0);
        for (int i = 0; i < 3; ++i) {
            r.y.push_back(vapour->GetComposition()[i]);
            r.x.push_back(liquid->GetComposition()[i]);
        }
        r.liquidVolume = liquid->CalcPhaseProperty(fp->GetPropertyPackage(), &info, FenwixEnums::Volume, 0);
        r.ok = true;
        return r;
    }

    // Case save and load as the host does them (the host deletes what a
    // recall marked once the command is over).
    bool SaveCase(const std::string& name) { return Run("case save " + name + "\n"); }
    bool LoadCase(const std::string& name) { return Run("case load " + name + "\n"); }
};

inline void ExpectSameFlash(const FlashResult& a, const FlashResult& b) {
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    EXPECT_NEAR(a.beta, b.beta, 1e-12);
    for (size_t i = 0; i < a.x.size(); ++i) {
        EXPECT_NEAR(a.x[i], b.x[i], 1e-12) << i;
        EXPECT_NEAR(a.y[i], b.y[i], 1e-12) << i;
    }
    EXPECT_NEAR(a.liquidVolume, b.liquidVolume, 1e-12 * std::abs(a.liquidVolume));
}
