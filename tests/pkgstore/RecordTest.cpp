// The records themselves: the COM set-up's and the fluid package's, read
// back from memory; hand-made old package records (versions 2, 5, 7, 8) and
// their conversion to COM models.
#include <algorithm>
#include <functional>

#include "PackageStoreCase.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "flash/FlashControl.h"
#include "framework/PropertyPackage.h"
#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "calvex_api/CalvexGuids.h"
#include "oswin/ComRegistry.h"

std::vector<std::pair<Text, Text>> OldPackageOptionPairs(const Text& key);

namespace {

class RecordTest : public PackageStoreCase {
protected:
    // A set-up made for recall under a package made for recall.
    COMFPackSetup* RecallSetup(FluidPackage* owner) {
        ObjectInstanceInfo info;
        info.type = COMFPackSetupObject;
        info.owner = owner;
        info.document = Doc();
        info.name = "setup";
        return new COMFPackSetup(info);
    }
    FluidPackage* RecallPackage(FluidPackageManager* fpm, const char* name) {
        ObjectInstanceInfo info;
        info.type = QnFluidPackageObject;
        info.owner = fpm;
        info.document = Doc();
        info.name = name;
        auto* fp = new FluidPackage(info);
        fpm->AddFluidPackage(fp);
        return fp;
    }
};

}  // namespace

TEST_F(RecordTest, SetUpRecordRoundTripsCataloguesChoicesAndIndexes) {
    FluidPackageManager* fpm = BuildManager();
    FluidPackage* fp = BuildPackage(fpm);
    ASSERT_NE(fp, nullptr);
    COMFPackSetup* setup = fp->GetCOMSetup();
    setup->SelectIPModel(0, 1);
    setup->SetHostInteger(7);
    BinaryFile file(Text(), Text("mem"), BinaryFile::Tagged);
    ASSERT_TRUE(file.OpenInMemory());
    ASSERT_TRUE(setup->StoreClassData(file));
    const std::string bytes = file.MemoryContents();

    FluidPackage* holder = fpm->CreateFluidPackage();
    COMFPackSetup* back = RecallSetup(holder);
    BinaryFile in(Text(), Text("mem"), BinaryFile::Tagged);
    ASSERT_TRUE(in.OpenInMemory(bytes));
    ASSERT_TRUE(back->RecallClassData(in));
    EXPECT_EQ(back->GetSelectedVapourModel(), "Peng-Robinson");
    EXPECT_EQ(back->GetSelectedLiquidModel(), "Peng-Robinson");
    EXPECT_EQ(back->GetSelectedIPPane(), 1);
    EXPECT_EQ(back->GetHostInteger(), 7);
    EXPECT_EQ(back->RecalledPMText(), setup->GetPMtext());
    EXPECT_EQ(back->RecalledCCText(), setup->GetCCtext());
    for (auto [a, b] : {std::pair{&setup->VapourModels(), &back->VapourModels()},
                        std::pair{&setup->LiquidModels(), &back->LiquidModels()}}) {
        ASSERT_EQ(a->Count(), b->Count());
        for (XMLPropPkgInfo& m : *a) {
            XMLPropPkgInfo* r = b->Find(m.name);
            ASSERT_NE(r, nullptr) << m.name.str();
            EXPECT_EQ(r->file, m.file);
            EXPECT_EQ(r->typeCode, m.typeCode);
            ASSERT_EQ(r->options.size(), m.options.size());
            for (size_t k = 0; k < m.options.size(); ++k) {
                EXPECT_EQ(r->options[k].name, m.options[k].name);
                EXPECT_EQ(r->options[k].selected, m.options[k].selected);
                EXPECT_EQ(r->options[k].status, m.options[k].status);
                EXPECT_EQ(r->options[k].classNames, m.options[k].classNames);
                EXPECT_EQ(r->options[k].ChoiceText(1), m.options[k].ChoiceText(1));
            }
        }
    }
    delete back;

    // Cut short: false, and the catalogues are emptied all the same.
    COMFPackSetup* cut = RecallSetup(holder);
    BinaryFile shortFile(Text(), Text("mem"), BinaryFile::Tagged);
    ASSERT_TRUE(shortFile.OpenInMemory(bytes.substr(0, bytes.size() / 3)));
    EXPECT_FALSE(cut->RecallClassData(shortFile));
    EXPECT_TRUE(cut->RecallFailed());
    EXPECT_EQ(cut->LiquidModels().Count(), 0);
    delete cut;
}

TEST_F(RecordTest, ModelChunkOfAnotherVersionIsSkippedAndTheModelStillAdded) {
    FluidPackageManager* fpm = BuildManager();
    BinaryFile file(Text(), Text("mem"), BinaryFile::Tagged);
    ASSERT_TRUE(file.OpenInMemory());
    ASSERT_TRUE(file.WriteText(Text("<CalvexPropertyManager/>")) && file.WriteByte(0));
    ASSERT_TRUE(file.WriteText(Text("<none>")) && file.WriteText(Text("<none>")) && file.WriteText(Text()));
    ASSERT_TRUE(file.WriteInt(0) && file.WriteInt(0) && file.WriteInt(0));
    ASSERT_TRUE(file.WriteInt(1));
    ChunkHeader chunk;
    ASSERT_TRUE(chunk.Create(file, 2) && file.WriteText(Text("Future")) && file.WriteInt(99) && chunk.Close(file));
    ASSERT_TRUE(file.WriteInt(0) && file.WriteText(Text()) && file.WriteText(Text()));
    COMFPackSetup* setup = RecallSetup(fpm->CreateFluidPackage());
    BinaryFile in(Text(), Text("mem"), BinaryFile::Tagged);
    ASSERT_TRUE(in.OpenInMemory(file.MemoryContents()));
    // The layout of version 1, which ends with the extended texts.
    ASSERT_TRUE(setup->RecallClassData(in, 1));
    ASSERT_EQ(setup->VapourModels().Count(), 1);
    const XMLPropPkgInfo& m = *setup->VapourModels().begin();
    EXPECT_TRUE(m.name.IsEmpty());
    EXPECT_TRUE(m.options.empty());
    EXPECT_EQ(setup->LiquidModels().Count(), 0);
    // Flag 0: no compound-collection text.
    EXPECT_TRUE(setup->RecalledCCText().IsEmpty());
    delete setup;
}

TEST_F(RecordTest, PackageRecordRoundTripAndResets) {
    FluidPackageManager* fpm = BuildManager();
    FluidPackage* fp = fpm->CreateFluidPackage();
    fp->SetDescription(Text("natural gas"));
    BinaryFile file(Text(), Text("mem"), BinaryFile::Tagged);
    ASSERT_TRUE(file.OpenInMemory());
    ASSERT_EQ(fp->StoreClassData(file), 1);
    // A case makes the package under the name its table gives before the
    // record is read; a record naming another package is damage.
    const Text name = fp->GetName();
    FluidPackage* back = RecallPackage(BuildManager(), name.c_str());
    BinaryFile in(Text(), Text("mem"), BinaryFile::Tagged);
    ASSERT_TRUE(in.OpenInMemory(file.MemoryContents()));
    ASSERT_EQ(back->RecallClassData(in, 12), 1);
    EXPECT_EQ(back->GetName(), fp->GetName());
    EXPECT_EQ(back->GetDescription(), "natural gas");
    EXPECT_EQ(back->GetEstTemperature(), fp->GetEstTemperature());
    EXPECT_EQ(back->GetPointNum(), fp->GetPointNum());
    EXPECT_EQ(back->GetEstPressure(), 101.323) << "not part of the record: the constructor's value";
    EXPECT_EQ(back->GetPPIndex(), 0);
    for (int i = 0; i < back->GetOptionCount(); ++i) EXPECT_EQ(back->OptionFilter()[i], 2) << i;
    // The set-up reference is read only from version 12; a version 11 record
    // ends before it.
    FluidPackage* v11 = RecallPackage(BuildManager(), name.c_str());
    BinaryFile in11(Text(), Text("mem"), BinaryFile::Tagged);
    ASSERT_TRUE(in11.OpenInMemory(file.MemoryContents()));
    EXPECT_EQ(v11->RecallClassData(in11, 11), 1);
    EXPECT_EQ(v11->GetCOMSetup(), nullptr);
}

namespace {

// Writes an old package record (versions 1 to 8) as the older library did.
struct OldRecord {
    explicit OldRecord(int v) : version(v) {}
    int version;
    Text name = "Old";
    unsigned char shownSet = 0;
    Text setKey;
    int estimationSelect = 0;
    int methodIndex = 0;

    std::string Bytes() const {
        BinaryFile f(Text(), Text("mem"), BinaryFile::Tagged);
        f.OpenInMemory();
        const int v = version;
        f.WriteInt(0), f.WriteInt(0);
        if (v < 7) f.WriteInt(1), f.WriteDouble(1.0), f.WriteDouble(2.0), f.WriteByte(0), f.WriteInt(0);
        f.WriteInt(5);  // the id the older records kept
        for (int k = 0; k < 3; ++k) f.WriteInt(methodIndex);
        f.WriteInt(0);
        if (v < 2) {
            f.WriteInt(0);
            for (int k = 0; k < 10; ++k) f.WriteDouble(0.0);
        } else if (v < 7) {
            f.WriteInt(0);
        }
        f.WriteInt(estimationSelect);
        if (v < 7) f.WriteInt(0);
        f.WriteInt(0), f.WriteInt(0);
        if (v < 7) {
            for (int k = 0; k < (v >= 2 ? 20 : 10); ++k) f.WriteDouble(0.0);
            f.WriteInt(0);
            if (v >= 2) f.WriteInt(0), f.WriteInt(0), f.WriteInt(0);
        }
        f.WriteUInt(1), f.WriteText(Text("old bibliography"));
        if (v < 4) f.WriteInt(0);
        if (v < 7) {
            f.WriteText(Text()), f.WriteText(Text()), f.WriteText(Text());
            f.WriteDouble(0.0), f.WriteDouble(0.0), f.WriteInt(0), f.WriteInt(0);
            if (v >= 2) f.WriteInt(0);
        }
        f.WriteText(Text("old description"));
        if (v >= 3) f.WriteReference(0);
        f.WriteUInt(0);
        f.WriteDouble(30.0), f.WriteDouble(200.0), f.WriteDouble(0.01), f.WriteDouble(0.99), f.WriteInt(7);
        f.WriteInt(-32767);
        if (v >= 3) f.WriteInt(0), f.WriteInt(0);
        f.WriteInt(300), f.WriteInt(4);
        f.WriteUInt(0);
        f.WriteByte(shownSet);
        if (shownSet == 1) f.WriteText(setKey);
        f.WriteText(name);
        FlashControl control;
        control.Reset(true);
        control.StoreClassData(f);
        f.WriteInt(0), f.WriteInt(0);
        if (v >= 3) {
            f.WriteByte(0);
            f.WriteInt(3), f.WriteInt(2), f.WriteInt(2), f.WriteInt(2);
        }
        if (v >= 4 && v < 7) {
            f.WriteReference(0), f.WriteReference(0);
            if (v >= 5) f.WriteDouble(0.0), f.WriteDouble(0.0), f.WriteInt(0), f.WriteInt(0);
        }
        if (v >= 6) f.WriteInt(1);
        return f.MemoryContents();
    }
};

}  // namespace

TEST_F(RecordTest, OldRecordsOfEveryLayoutRead) {
    FluidPackageManager* fpm = BuildManager();
    for (int v : {2, 5, 7, 8}) {
        FluidPackage* fp = RecallPackage(fpm, "Old");
        OldRecord record(v);
        BinaryFile in(Text(), Text("mem"), BinaryFile::Tagged);
        ASSERT_TRUE(in.OpenInMemory(record.Bytes()));
        plat::HostLog().Clear();
        EXPECT_EQ(fp->RecallClassData(in, v), 1) << v;
        EXPECT_TRUE(in.AtEnd()) << v;
        EXPECT_EQ(fp->GetName(), "Old") << v;
        EXPECT_EQ(fp->GetDescription(), "old description") << v;
        EXPECT_EQ(fp->GetEstPressure(), 200.0) << v;
        EXPECT_EQ(fp->GetPointNum(), 7) << v;
        EXPECT_EQ(fp->GetPPIndex(), 0) << v;
        // A stored filter of three entries is not the catalogue's.
        EXPECT_EQ(plat::HostLog().Has(plat::LogKind::Error, "ResettingPropertyPackageOptions"), v >= 3) << v;
        for (int i = 0; i < fp->GetOptionCount(); ++i) EXPECT_EQ(fp->OptionFilter()[i], 2);
        fpm->DeleteFluidPackage(Text("Old"));
    }
}

TEST_F(RecordTest, OldPackageKeysBecomeOptionPairs) {
    using Pairs = std::vector<std::pair<Text, Text>>;
    EXPECT_EQ(OldPackageOptionPairs(Text("pr")),
              (Pairs{{"MolarVolume", "COCVCOSTALDVolume Class"}, {"MolarDensity", "COCVCOSTALDDensity Class"}}));
    EXPECT_EQ(OldPackageOptionPairs(Text("unilvir1")),
              (Pairs{{"LnStdFugacity", "COCVPoyntingStdFug Class"},
                     {"Gibbs", "CavettGibbs Class"},
                     {"Enthalpy", "COCVCavettEnthalpy Class"},
                     {"LnStdFugacity", "COCVIdealAssociationStdFug Class"}}));
    EXPECT_EQ(OldPackageOptionPairs(Text("nrtlpoy")), (Pairs{{"LnStdFugacity", "COCVPoyntingStdFug Class"}}));
    EXPECT_EQ(OldPackageOptionPairs(Text("wilsrk1")), (Pairs{{"LnStdFugacity", "COCVPoyntingStdFug Class"}}));
    EXPECT_TRUE(OldPackageOptionPairs(Text("srk")).empty());
}

TEST_F(RecordTest, OldPengRobinsonPackageBecomesACOMPackage) {
    struct Case {
        const char* key;
        const char* vapourClass;
        const char* liquidClass;
        const char* vapourModel;
        const char* liquidModel;
        int volumeChoice;  // the liquid MolarVolume choice: 1 COSTALD
    };
    const Case cases[] = {
        {"pr", "PR", "PR", "Peng-Robinson", "Peng-Robinson", 1},
        {"rk", "RK", "RK", "SRK", "Redlich-Kwong", -1},
    };
    FluidPackageManager* fpm = BuildManager();
    for (const Case& c : cases) {
        FluidPackage* fp = RecallPackage(fpm, "Old");
        OldRecord record(2);
        BinaryFile in(Text(), Text("mem"), BinaryFile::Tagged);
        ASSERT_TRUE(in.OpenInMemory(record.Bytes()));
        ASSERT_EQ(fp->RecallClassData(in, 2), 1);
        // The old package's own component manager held its components and
        // its catalogue package as the fourth.
        ComponentManager* cm = fp->GetComponentManager();
        ASSERT_NE(cm, nullptr);
        for (long id : {kMethane, kEthane, kPropane}) ASSERT_TRUE(cm->AddComponent(static_cast<int>(id), 0));
        while (cm->NPackage() < FluidPackage::kPackageIndex) ASSERT_TRUE(cm->AddPP(Text("ideal")));
        ASSERT_TRUE(cm->AddPP(Text(c.key)));
        PropertyPackage* old = cm->GetPP(FluidPackage::kPackageIndex);
        ASSERT_NE(old, nullptr);
        old->SetVapourClass(Text(c.vapourClass));
        old->SetLiquidClass(Text(c.liquidClass));
        // The old package's own kij of methane/propane.
        IPInfo* oldSet = cm->GetIP(Text(c.key));
        ASSERT_NE(oldSet, nullptr);
        oldSet->PutKij(0, 2, 0, 0.1, IPMethodUserSpecified);

        EXPECT_EQ(fp->RecallFixUp(), 1);
        COMFPackSetup* setup = fp->GetCOMSetup();
        ASSERT_NE(setup, nullptr) << c.key;
        EXPECT_EQ(setup->GetSelectedVapourModel(), c.vapourModel) << c.key;
        EXPECT_EQ(setup->GetSelectedLiquidModel(), c.liquidModel) << c.key;
        EXPECT_EQ(setup->NumbComp(), 3) << c.key;
        if (c.volumeChoice >= 0) {
            XMLPropPkgInfo* liquid = setup->LiquidModels().Find(Text(c.liquidModel));
            ASSERT_NE(liquid, nullptr);
            EXPECT_EQ(liquid->FindOption(Text("MolarVolume"))->selected, c.volumeChoice);
            EXPECT_EQ(liquid->FindOption(Text("MolarDensity"))->selected, 1);
            EXPECT_NE(fp->GetFlashManager(), nullptr);
            EXPECT_TRUE(Flash(fp).ok);
            // The old parameters are the framework's, as the user's values.
            int specified = 0;
            EXPECT_DOUBLE_EQ(Kij(fp, 0, 2, &specified), 0.1);
            EXPECT_DOUBLE_EQ(Kij(fp, 2, 0, &specified), 0.1);
            EXPECT_EQ(specified, 1);
            const double methaneEthane = Kij(fp, 0, 1, &specified);
            EXPECT_EQ(methaneEthane, oldSet->GetKij(0, 1, 0));
            EXPECT_EQ(specified, 1);
        }
        fpm->DeleteFluidPackage(Text("Old"));
    }
}

TEST_F(RecordTest, OldPackageWhoseSetUpFailsIsGoneAfterTheRecall) {
    FluidPackageManager* fpm = BuildManager();
    FluidPackage* keep = fpm->CreateFluidPackage();
    FluidPackage* fp = RecallPackage(fpm, "Old");
    OldRecord record(8);
    BinaryFile in(Text(), Text("mem"), BinaryFile::Tagged);
    ASSERT_TRUE(in.OpenInMemory(record.Bytes()));
    ASSERT_EQ(fp->RecallClassData(in, 8), 1);
    plat::ComRegistry::FailNextCreate(CLSID_CalvexPropertyManager, E_FAIL);
    plat::HostLog().Clear();
    EXPECT_EQ(fp->RecallFixUp(), 1);
    // Off the manager's list at once, deleted by the host afterwards.
    EXPECT_TRUE(fp->DroppedAfterRecall());
    EXPECT_EQ(fpm->GetFluidPackage(Text("Old")), nullptr);
    EXPECT_EQ(fpm->GetNumberOfFluidPackages(), 1);
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "FluidPackageNotRecalled"));
    EXPECT_GE(plat::DeleteMarkedObjects(), 1);
    EXPECT_EQ(fpm->GetFluidPackageByIndex(0), keep);
}

TEST_F(RecordTest, EveryCutOfTheRecordsFailsWithoutHarm) {
    FluidPackageManager* fpm = BuildManager();
    FluidPackage* fp = BuildPackage(fpm);
    ASSERT_NE(fp, nullptr);
    BinaryFile setupFile(Text(), Text("mem"), BinaryFile::Tagged);
    BinaryFile packageFile(Text(), Text("mem"), BinaryFile::Tagged);
    ASSERT_TRUE(setupFile.OpenInMemory() && packageFile.OpenInMemory());
    ASSERT_TRUE(fp->GetCOMSetup()->StoreClassData(setupFile));
    ASSERT_EQ(fp->StoreClassData(packageFile), 1);
    const std::string setupBytes = setupFile.MemoryContents(), packageBytes = packageFile.MemoryContents();
    FluidPackage* holder = fpm->CreateFluidPackage();
    const size_t step = std::max<size_t>(1, setupBytes.size() / 25);
    for (size_t n = 0; n < setupBytes.size(); n += step) {
        COMFPackSetup* setup = RecallSetup(holder);
        BinaryFile in(Text(), Text("mem"), BinaryFile::Tagged);
        ASSERT_TRUE(in.OpenInMemory(setupBytes.substr(0, n)));
        EXPECT_FALSE(setup->RecallClassData(in)) << n;
        delete setup;
    }
    for (size_t n = 0; n < packageBytes.size(); ++n) {
        for (int version : {8, 13}) {
            FluidPackage* back = RecallPackage(fpm, "Cut");
            BinaryFile in(Text(), Text("mem"), BinaryFile::Tagged);
            ASSERT_TRUE(in.OpenInMemory(packageBytes.substr(0, n)));
            EXPECT_EQ(back->RecallClassData(in, version), 0) << n;
            fpm->ReleaseFluidPackage(back);
            delete back;
        }
    }
}

TEST_F(RecordTest, SetUpWithoutCompoundCollectionStoresFlagZeroAndRecallsNothing) {
    FluidPackageManager* fpm = BuildManager();
    FluidPackage* holder = fpm->CreateFluidPackage();
    plat::ComRegistry::FailNextCreate(CLSID_CompoundCollection, E_FAIL);
    COMFPackSetup setup(holder, COMFPackSetupObject);
    ASSERT_FALSE(setup.IsCOMCalvexCreationOK());
    ASSERT_EQ(setup.GetCOMCompoundCollection(), nullptr);
    BinaryFile file(Text(), Text("mem"), BinaryFile::Tagged);
    ASSERT_TRUE(file.OpenInMemory());
    ASSERT_TRUE(setup.StoreClassData(file));
    // The property-manager text (empty), then the flag 0 and at once the
    // vapour model's name.
    BinaryFile in(Text(), Text("mem"), BinaryFile::Tagged);
    ASSERT_TRUE(in.OpenInMemory(file.MemoryContents()));
    Text pm, next;
    uint8_t flag = 9;
    ASSERT_TRUE(in.ReadText(pm) && in.ReadByte(flag) && in.ReadText(next));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(next, "<none>");
    EXPECT_FALSE(setup.RecallComCalvex(Text("<CalvexPropertyManager/>"), Text(), Text(), Text()));
}

TEST_F(RecordTest, VersionFiveRecordDerivesTheEstimationSwitch) {
    FluidPackageManager* fpm = BuildManager();
    // The package's component manager (its reference of a version 5 record
    // is empty here) holds the "nrtl" set, which lists the estimation
    // methods of the set.
    for (int method : {0, 1, 2, 3}) {
        FluidPackage* fp = RecallPackage(fpm, "Old");
        OldRecord record(5);
        record.shownSet = 1;
        record.setKey = "nrtl";
        record.methodIndex = method;
        BinaryFile in(Text(), Text("mem"), BinaryFile::Tagged);
        ASSERT_TRUE(in.OpenInMemory(record.Bytes()));
        ASSERT_EQ(fp->RecallClassData(in, 5), 1);
        IPInfo* set = fp->GetShownIPInfo();
        ASSERT_NE(set, nullptr);
        const int kind = method < set->NEstimationMethods() ? static_cast<int>(set->EstimationMethodAt(method)) : 255;
        std::printf("method %d kind %d of %d\n", method, kind, set->NEstimationMethods());
        EXPECT_EQ(fp->GetEstEnabled(), (kind == 0 || kind == 1 || kind == 2) ? 1 : 0) << method;
        fpm->DeleteFluidPackage(Text("Old"));
    }
}
