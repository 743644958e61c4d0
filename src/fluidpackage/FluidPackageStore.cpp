// A fluid package in the case file: the version 12 record it writes, the
// records of versions 9 to 12 and the older ones (1 to 8) it reads, and the
// fix-up that reconnects a recalled package to the COM framework or, for an
// old package whose models were the library's own catalogue packages,
// converts it to COM models.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "calvex_api/BasicCompound.h"
#include "components/CompName.h"
#include "components/ComponentCOM.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "databases/IPManager.h"
#include "flash/FlashControl.h"
#include "flash/FlashManager.h"
#include "fluidpackage/AvailCompList.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyPackage.h"
#include "framework/PropertyPackageCatalogue.h"
#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Document.h"
#include "nexum/Messages.h"
#include "nexum/ObjectManager.h"

namespace {

// Reads and drops n doubles.
bool SkipDoubles(BinaryFile& file, uint32_t n) {
    double v = 0.0;
    for (uint32_t i = 0; i < n; ++i)
        if (!file.ReadDouble(v)) return false;
    return true;
}

bool SkipInts(BinaryFile& file, int n) {
    int32_t v = 0;
    for (int i = 0; i < n; ++i)
        if (!file.ReadInt(v)) return false;
    return true;
}

bool SkipTexts(BinaryFile& file, int n) {
    Text t;
    for (int i = 0; i < n; ++i)
        if (!file.ReadText(t)) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Store

unsigned char FluidPackage::StoreClassData(BinaryFile& file) {
    for (int m : myEstMethodIndex)
        if (!file.WriteInt(m)) return 0;
    if (!file.WriteInt(myEstimationSelect) || !file.WriteUInt(static_cast<long long>(myBibliography.Count())))
        return 0;
    for (int i = 0; i < myBibliography.Count(); ++i)
        if (!file.WriteText(myBibliography[i] ? *myBibliography[i] : Text())) return 0;
    if (!file.WriteText(myDescription) || !file.WriteUInt(static_cast<long long>(myDependents.Count()))) return 0;
    for (int i = 0; i < myDependents.Count(); ++i)
        if (!Viewable::StorePointer(file, myDependents[i])) return 0;
    if (!file.WriteDouble(myEstTemperature) || !file.WriteDouble(myLowFraction) || !file.WriteDouble(myUpFraction) ||
        !file.WriteInt(myPointNum) || !file.WriteByte(myIPInfo ? 1 : 0))
        return 0;
    if (myIPInfo && !file.WriteText(myIPInfo->GetName())) return 0;
    if (!file.WriteText(GetName()) || !file.WriteInt(myDialogueOpen) || !file.WriteInt(myEstMethodInUse) ||
        !file.WriteByte(myAvailCompList || myAvailSaved == 1 ? 1 : 0))
        return 0;
    // The list's source; a recalled one not yet shown keeps the stored one.
    if (myAvailCompList && !file.WriteInt(myAvailCompList->GetSource())) return 0;
    if (!myAvailCompList && myAvailSaved == 1 && !file.WriteInt(myAvailSource)) return 0;
    if (!file.WriteInt(myEstEnabled) || !Viewable::StorePointer(file, myCOMSetup)) return 0;
    // Version 13: a copy of what the set-up holds that the package cannot
    // do without (its components' databank ids and its two models).
    std::vector<long> ids;
    ComponentList* list = CompList();
    for (int i = 0; list && i < static_cast<int>(list->NC()); ++i) {
        IndexedComponentInfo* entry = (*list)[i];
        ComponentInfo* c = entry ? entry->GetComponent() : nullptr;
        if (c) ids.push_back(c->IdGet());
    }
    if (!file.WriteUInt(static_cast<long long>(ids.size()))) return 0;
    for (long id : ids)
        if (!file.WriteInt(static_cast<int32_t>(id))) return 0;
    const Text vapour = myCOMSetup ? myCOMSetup->GetSelectedVapourModel() : Text();
    const Text liquid = myCOMSetup ? myCOMSetup->GetSelectedLiquidModel() : Text();
    if (!file.WriteText(vapour) || !file.WriteText(liquid)) return 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Recall

void FluidPackage::ResetAfterRecall() {
    // Stored option values never survive a recall: the filter lets every
    // catalogue option through.
    PropertyPackageCatalogue& catalogue = ThePropertyPackageCatalogue();
    if (!catalogue.IsLoaded()) catalogue.Load();
    delete[] myOptionFilter;
    myOptionCount = catalogue.OptionFilter().Count();
    myOptionFilter = new int[myOptionCount > 0 ? myOptionCount : 1];
    for (int i = 0; i < myOptionCount; ++i) myOptionFilter[i] = 2;
    myPPIndex = 0;
    LookUpPropertyPackages();
}

unsigned char FluidPackage::RecallClassData(BinaryFile& file, int version) {
    m_recordVersion = version;
    // The package joins its manager's list (once: the recall may have put
    // it there when it made it).
    if (FluidPackageManager* manager = dynamic_cast<FluidPackageManager*>(OwnerViewable())) {
        bool listed = false;
        for (int i = 0; i < manager->GetNumberOfFluidPackages() && !listed; ++i)
            listed = manager->GetFluidPackageByIndex(i) == this;
        if (!listed) manager->AddFluidPackage(this);
    }
    if (version <= 8) return RecallOldClassData(file, version);

    bool ok = true;
    // Reads in order; once one fails the rest are skipped.
    const auto step = [&ok](bool read) {
        ok = ok && read;
        return ok;
    };
    int32_t v = 0;
    for (int& m : myEstMethodIndex)
        if (step(file.ReadInt(v))) m = v;
    if (step(file.ReadInt(v))) myEstimationSelect = v;
    uint32_t n = 0;
    if (step(file.ReadUInt(n)) && step(file.Fits(n, 5))) {
        myBibliography.DeleteAll();
        for (uint32_t i = 0; i < n && ok; ++i) {
            Text t;
            if (step(file.ReadText(t))) myBibliography += new Text(t);
        }
    }
    Text description;
    if (step(file.ReadText(description))) myDescription = description;
    if (step(file.ReadUInt(n)) && step(file.Fits(n, 2))) {
        myDependents.Clear();
        for (uint32_t i = 0; i < n && ok; ++i) {
            FluidPackageDependent* d = nullptr;
            if (step(Viewable::RecallPointerX(file, d, FluidPackageDependentObject)) && d) myDependents += d;
        }
    }
    double t = 0.0, lo = 0.0, up = 0.0;
    if (step(file.ReadDouble(t))) myEstTemperature = t;
    if (step(file.ReadDouble(lo)) && step(file.ReadDouble(up))) {
        myLowFraction = lo;
        myUpFraction = up;
    }
    if (step(file.ReadInt(v))) myPointNum = v;
    myPPIndex = 0;
    uint8_t shown = 0;
    if (step(file.ReadByte(shown))) {
        myIPInfo = nullptr;
        if (shown == 1 && step(file.ReadText(myIPInfoKey)) && ObjectManager::DoingOldStyleRecall() &&
            myComponentManager && myComponentManager->GetIPManager())
            myIPInfo = myComponentManager->GetIPManager()->GetIP(myIPInfoKey);
    }
    // The record names the package as the case's table does: a record that
    // names another is that package's record, read in place of this one's.
    Text name;
    if (step(file.ReadText(name)) && name != GetName()) (void)step(plat::CaseFile::Damaged(file));
    if (step(file.ReadInt(v))) myDialogueOpen = v;
    if (step(file.ReadInt(v))) myEstMethodInUse = v;
    uint8_t avail = 0;
    if (step(file.ReadByte(avail))) {
        myAvailSaved = avail;
        if (avail == 1 && step(file.ReadInt(v))) myAvailSource = v;
    }
    myAvailFamilyMask = 0;
    myAvailFamilyFilter = 0;
    myAvailAllNames = 1;
    myAvailAbbrev = " ";
    LookUpPropertyPackages();
    if (step(file.ReadInt(v))) myEstEnabled = v;
    if (version >= 12) {
        // Only a set-up of this package's own: another's would be deleted
        // twice, and a record that names one is not this package's.
        COMFPackSetup* setup = nullptr;
        if (step(Viewable::RecallPointerX(file, setup, COMFPackSetupObject)) && setup &&
            (setup->OwnerViewable() != this || !AdoptRecalledSetup(setup)))
            (void)step(plat::CaseFile::Damaged(file));
    }
    m_setupCopyRead = false;
    m_setupCopyIds.clear();
    if (version >= 13 && step(file.ReadUInt(n)) && step(file.Fits(n, 5))) {
        std::vector<long> ids;
        for (uint32_t i = 0; i < n && ok; ++i)
            if (step(file.ReadInt(v))) ids.push_back(v);
        Text vapour, liquid;
        if (step(file.ReadText(vapour)) && step(file.ReadText(liquid))) {
            m_setupCopyIds = ids;
            m_setupCopyVapour = vapour;
            m_setupCopyLiquid = liquid;
            m_setupCopyRead = true;
        }
    }
    ResetAfterRecall();
    m_recallFailed = !ok;
    return ok ? 1 : 0;
}

unsigned char FluidPackage::RecallOldClassData(BinaryFile& file, int v) {
    bool ok = true;
    const auto step = [&ok](bool read) {
        ok = ok && read;
        return ok;
    };
    int32_t i32 = 0;
    uint32_t n = 0;
    uint8_t byte = 0;
    double d = 0.0;
    Text text;

    if (step(file.ReadInt(i32))) mySupLibraries = i32;
    if (step(file.ReadInt(i32))) myExtraSetting = i32;
    if (v < 7 && step(file.ReadInt(i32)) && step(file.Fits(i32, 4)))
        step(SkipDoubles(file, 2u * static_cast<uint32_t>(i32)) && file.ReadByte(byte) && file.ReadInt(i32));
    if (step(file.ReadInt(i32))) myPackageId = i32;
    for (int& m : myEstMethodIndex)
        if (step(file.ReadInt(i32))) m = i32;
    if (step(file.ReadInt(i32))) myIPPane = i32;
    if (v < 2)
        step(file.ReadInt(i32) && SkipDoubles(file, 10));
    else if (v < 7)
        step(file.ReadInt(i32));
    if (step(file.ReadInt(i32))) myEstimationSelect = i32;
    if (v < 7) step(file.ReadInt(i32));
    if (step(file.ReadInt(i32))) myIPSelectedX = i32;
    if (step(file.ReadInt(i32))) myIPSelectedY = i32;
    if (v < 7) {
        step(SkipDoubles(file, 10));
        if (v >= 2) step(SkipDoubles(file, 10));
        step(SkipInts(file, 1));
        if (v >= 2) step(SkipInts(file, 3));
    }
    if (step(file.ReadUInt(n)) && step(file.Fits(n, 5))) {
        myBibliography.DeleteAll();
        for (uint32_t k = 0; k < n && ok; ++k)
            if (step(file.ReadText(text))) myBibliography += new Text(text);
    }
    if (v < 4) step(SkipInts(file, 1));
    if (v < 7) {
        step(SkipTexts(file, 3) && SkipDoubles(file, 2) && SkipInts(file, 2));
        if (v >= 2) step(SkipInts(file, 1));
    }
    if (step(file.ReadText(text))) myDescription = text;
    if (v >= 3) {
        ComponentManager* cm = nullptr;
        if (step(Viewable::RecallPointerX(file, cm, ComponentManagerObject)) && cm && !myComponentManager &&
            cm->OwnerViewable() == this) {
            myComponentManager = cm;
            myComponentManager->AddDeathPostee(this);
        }
    }
    // Records before version 3 kept no component manager; a later record
    // whose reference is gone gets a new one as well, so that the package
    // and its shown parameter set have one to live in.
    if (!myComponentManager) {
        myComponentManager = new ComponentManager(this);
        myComponentManager->AddDeathPostee(this);
    }
    if (step(file.ReadUInt(n)) && step(file.Fits(n, 2))) {
        myDependents.Clear();
        for (uint32_t k = 0; k < n && ok; ++k) {
            FluidPackageDependent* dep = nullptr;
            if (step(Viewable::RecallPointerX(file, dep, FluidPackageDependentObject)) && dep) myDependents += dep;
        }
    }
    if (step(file.ReadDouble(d))) myEstTemperature = d;
    if (step(file.ReadDouble(d))) myEstPressure = d;
    if (step(file.ReadDouble(d))) myLowFraction = d;
    if (step(file.ReadDouble(d))) myUpFraction = d;
    if (step(file.ReadInt(i32))) myPointNum = i32;
    if (step(file.ReadInt(i32))) myOtherIndex = i32;
    if (v >= 3) {
        if (step(file.ReadInt(i32))) myVapourClass = i32;
        if (step(file.ReadInt(i32))) myLiquidClass = i32;
    }
    if (step(file.ReadInt(i32))) myLevelSetting = i32;
    step(file.ReadInt(i32));
    myPPIndex = 0;
    if (step(file.ReadUInt(n)) && step(file.Fits(n, 2))) {
        for (uint32_t k = 0; k < n && ok; ++k) {
            auto* entry = new CompName();
            if (entry->Recall(file))
                mySelectedNames += entry;
            else
                delete entry;
        }
    }
    if (step(file.ReadByte(byte))) {
        myIPInfo = nullptr;
        if (byte == 1 && step(file.ReadText(myIPInfoKey)) && myComponentManager &&
            myComponentManager->GetIPManager())
            myIPInfo = myComponentManager->GetIPManager()->GetIP(myIPInfoKey);
    }
    if (step(file.ReadText(text))) SetName(text);
    if (ok && myFlashControl) step(myFlashControl->RecallClassData(file));
    if (step(file.ReadInt(i32))) myDialogueOpen = i32;
    if (step(file.ReadInt(i32))) myEstMethodInUse = i32;
    bool filterRead = false;
    if (v >= 3 && step(file.ReadByte(byte))) {
        myAvailSaved = byte;
        if (byte == 1) {
            uint8_t filter = 0, all = 0;
            uint32_t mask = 0;
            int32_t source = 0;
            if (step(file.ReadUInt(mask) && file.ReadByte(filter) && file.ReadByte(all) && file.ReadInt(source) &&
                     file.ReadText(text)))
                myAvailSource = source;
        }
        filterRead = true;
    }
    myAvailFamilyMask = 0;
    myAvailFamilyFilter = 0;
    myAvailAllNames = 1;
    myAvailAbbrev = " ";
    if (filterRead) {
        int32_t c = 0;
        if (step(file.ReadInt(c)) && step(file.Fits(c, 2))) {
            step(SkipInts(file, c));
            if (ok && c != myOptionCount) ErrorMsg("ResettingPropertyPackageOptions");
        }
    }
    ResetAfterRecall();
    if (v >= 4 && v < 7) {
        for (int k = 0; k < 2 && ok; ++k) {
            Viewable* other = nullptr;
            if (step(Viewable::RecallPointerX(file, other, ViewableObject)) && other)
                other->Message("SetToBeDeletedTrue");
        }
        if (v >= 5) step(SkipDoubles(file, 2) && SkipInts(file, 2));
    }
    if (v >= 6) {
        if (step(file.ReadInt(i32))) myEstEnabled = i32;
    } else if (ok && myIPInfo) {
        // Older records kept no switch: estimation is enabled when the chosen
        // method of the shown set generates its own data.
        const int scope = myEstimationSelect == 0 ? 0 : (myEstimationSelect == 1 ? 1 : 2);
        const int at = myEstMethodIndex[scope];
        const int kinds = myIPInfo->NEstimationMethods();
        const int kind = (at >= 0 && at < kinds) ? static_cast<int>(myIPInfo->EstimationMethodAt(at)) : 255;
        myEstEnabled = (kind == 0 || kind == 1 || kind == 2) ? 1 : 0;
    }
    m_recallFailed = !ok;
    return ok ? 1 : 0;
}

bool FluidPackage::AdoptRecalledSetup(COMFPackSetup* setup) {
    if (myCOMSetup && myCOMSetup != setup) return false;
    if (!plat::CaseFile::Held(this, setup)) return false;
    myCOMSetup = setup;
    return true;
}

// ---------------------------------------------------------------------------
// Fix-up

bool FluidPackage::RebuildSetupFromCopy() {
    if (!m_setupCopyRead || m_setupCopyIds.empty()) return false;
    auto* setup = new COMFPackSetup(this, COMFPackSetupObject);
    if (!setup->IsCOMCalvexCreationOK()) {
        delete setup;
        return false;
    }
    // The dependents keep what they stored: they are not told of the
    // components and models put back, which are the ones they were
    // calculated with.
    std::vector<FluidPackageDependent*> dependents;
    for (int i = 0; i < myDependents.Count(); ++i) dependents.push_back(myDependents[i]);
    std::vector<IFluidPackageDependent*> clients;
    for (int i = 0; i < myIDependents.Count(); ++i) clients.push_back(myIDependents[i]);
    myDependents.Clear();
    myIDependents.Clear();
    COMFPackSetup* damaged = myCOMSetup;
    myCOMSetup = setup;
    delete damaged;
    (void)SetCOMCalvexObjects(false);
    std::string names;
    bool whole = true;
    for (long id : m_setupCopyIds) {
        whole = AddById(id) && whole;
        ComponentList* list = CompList();
        IndexedComponentInfo* entry =
            list && list->NC() > 0 ? (*list)[static_cast<int>(list->NC()) - 1] : nullptr;
        ComponentInfo* c = entry ? entry->GetComponent() : nullptr;
        names +=
            (names.empty() ? "" : ", ") + (c && c->IdGet() == id ? c->NameGet(0).str() : std::to_string(id));
    }
    if (m_setupCopyVapour != "<none>" && !m_setupCopyVapour.IsEmpty())
        whole = myCOMSetup->SelectVapourModel(m_setupCopyVapour, false) && whole;
    if (m_setupCopyLiquid != "<none>" && !m_setupCopyLiquid.IsEmpty())
        whole = myCOMSetup->SelectLiquidModel(m_setupCopyLiquid, false) && whole;
    for (FluidPackageDependent* d : dependents) myDependents += d;
    for (IFluidPackageDependent* d : clients) myIDependents += d;
    whole = whole && CompList() && static_cast<size_t>(CompList()->NC()) == m_setupCopyIds.size();
    if (whole) ErrorMsg("FluidPackageSetupRebuilt", GetName(), names, m_setupCopyVapour, m_setupCopyLiquid);
    return whole;
}

bool FluidPackage::SetupMatchesCopy() const {
    if (!m_setupCopyRead || !myCOMSetup) return true;
    if (myCOMSetup->GetSelectedVapourModel() != m_setupCopyVapour ||
        myCOMSetup->GetSelectedLiquidModel() != m_setupCopyLiquid)
        return false;
    // The compounds the set-up's collection text lists, in order (a text
    // that lists none says nothing either way).
    const std::vector<long> ids = myCOMSetup->RecalledCompoundIds();
    return ids.empty() || ids == m_setupCopyIds;
}

void FluidPackage::DropAfterRecall() {
    if (m_droppedAfterRecall) return;
    m_droppedAfterRecall = true;
    ErrorMsg("FluidPackageNotRecalled", GetName());
    // What was calculated on the package is named: it has no package now,
    // and what it shows needs the package's components.
    // Every object of the case whose record points at the package counts,
    // also when the package's own list of them was not read.
    std::vector<FluidPackageDependent*> on;
    for (int i = 0; i < myDependents.Count(); ++i)
        if (myDependents[i]) on.push_back(myDependents[i]);
    if (Document* doc = OwnerDocument())
        for (Viewable* v : doc->GetObjectManager()->Objects())
            if (auto* d = dynamic_cast<FluidPackageDependent*>(v))
                if (d->GetFluidPackage() == this && std::find(on.begin(), on.end(), d) == on.end())
                    on.push_back(d);
    std::string names;
    for (FluidPackageDependent* d : on)
        names += (names.empty() ? "" : ", ") +
                 std::string(d->TypeInfo() ? d->TypeInfo()->TypeName().str() : "") + " \"" +
                 d->GetName().str() + "\"";
    if (!names.empty()) ErrorMsg("FluidPackageDependentsDetached", GetName(), names);
    // The load's "partial" line names the package with what it dropped, and
    // its manager, whose list loses it.
    plat::CaseFile::Dropped(this);
    plat::CaseFile::Dropped(OwnerViewable());
    // The recall and the package's dependents may still point at it: it is
    // only marked here, and the host deletes it once the recall is over.
    if (FluidPackageManager* manager = dynamic_cast<FluidPackageManager*>(OwnerViewable()))
        manager->ReleaseFluidPackage(this);
    Viewable::Message("SetToBeDeletedTrue");
}

namespace {

// The COM model of an old library class.
Text LiquidModelOf(const Text& cls) {
    if (cls == "PR") return "Peng-Robinson";
    if (cls == "ZJ") return "Zudkevitch-Joffe";
    if (cls == "RK") return "Redlich-Kwong";
    if (cls == "VanLaar") return "van Laar";
    return cls;
}

Text VapourModelOf(const Text& cls) {
    if (cls == "PR") return "Peng-Robinson";
    if (cls == "ZJ") return "Zudkevitch-Joffe";
    if (cls == "RK") return "SRK";
    if (cls == "Virial") return "Ideal Gas";
    return cls;
}

bool KeyIn(const Text& key, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}

}  // namespace

// The option pairs (option name, COM class name) an old package key stands
// for, in the order the groups are checked.
std::vector<std::pair<Text, Text>> OldPackageOptionPairs(const Text& key);
std::vector<std::pair<Text, Text>> OldPackageOptionPairs(const Text& key) {
    std::vector<std::pair<Text, Text>> pairs;
    if (KeyIn(key, {"cnpoy",   "cnpr1",   "cnrk1",    "cnsrk1",   "cnvir1",   "unilpoy",  "gnrtlpoy", "gnrtlpr1",
                    "gnrtlrk1", "gnrtlsrk1", "gnrtlvi1", "gnrtlsr1", "margpoy", "margpr1",  "margrk1",  "margsrk1",
                    "margvir1", "nrtlpoy", "nrtlpoy1", "nrtlrk1",  "nrtlsrk1", "nrtlvir1", "unilvir1", "univvir1",
                    "unilpr1", "unilrk1", "unilsr1",  "uqpoy",    "uniqpr1",  "uniqrk1",  "uniqsr1",  "uniqvir1",
                    "univpoy", "univpr1", "univrk1",  "univsr1",  "vanvir1",  "vanpoy",   "vanpr1",   "vanrk1",
                    "vansrk1", "wilpoy",  "wilpr1",   "wilrk1",   "wilsrk1",  "wilvir1",  "nrtlpr1"}))
        pairs.push_back({"LnStdFugacity", "COCVPoyntingStdFug Class"});
    if (KeyIn(key, {"cndim", "gnrtldim", "margdim", "nrtldim", "unildim", "univdim", "uqdim", "vanldim", "wldim"}))
        pairs.push_back({"LnStdFugacity", "COCVIdealAssociationStdFug Class"});
    if (KeyIn(key, {"nrtl-Zra", "PR-Zra", "PR-pnlx"})) {
        pairs.push_back({"MolarVolume", "COCVRACKETTVolume Class"});
        pairs.push_back({"MolarDensity", "COCVRACKETTDensity Class"});
    }
    if (KeyIn(key, {"pr"})) {
        pairs.push_back({"MolarVolume", "COCVCOSTALDVolume Class"});
        pairs.push_back({"MolarDensity", "COCVCOSTALDDensity Class"});
    }
    if (KeyIn(key, {"unille",  "univdim", "unilvir1", "unilvir2", "univle",  "univvir2", "univvir1",
                    "unilpoy", "unilpr2", "unilpr1",  "unilrk2",  "unilrk1", "unilsr2",  "unilsr1",
                    "univpoy", "univpr2", "univpr1",  "univrk1",  "univrk2", "univsr2",  "univsr1"})) {
        pairs.push_back({"Gibbs", "CavettGibbs Class"});
        pairs.push_back({"Enthalpy", "COCVCavettEnthalpy Class"});
    }
    if (KeyIn(key, {"cnvir1",   "cnvir2",   "gnrtlvi1", "gnrtlvr2", "margvir1", "margvir2",
                    "nrtlvir1", "nrtlvir2", "unilvir1", "unilvir2", "univvir1", "univvir2",
                    "uniqvir1", "uniqvir2", "vanvir1",  "vanvir2",  "wilvir1",  "wilvir2"}))
        pairs.push_back({"LnStdFugacity", "COCVIdealAssociationStdFug Class"});
    if (pairs.size() > 10) pairs.resize(10);
    return pairs;
}

void FluidPackage::ConvertOldPackage() {
    PropertyPackage* old = GetPropertyPackage();
    if (!myCOMSetup) return;
    // Selected components go into the compound collection in order, each
    // with the component's own data.
    if (myComponentManager && Viewable::RecallFixUpObject(myComponentManager)) {
        for (int i = 0; i < myComponentManager->ActualNC(); ++i) {
            ComponentInfo* c = myComponentManager->Comp(i);
            if (!c || !myCOMSetup->COMAddComponent(c->IdGet())) continue;
            IBasicCompound* compound = nullptr;
            if (myCOMSetup->Component(myCOMSetup->NumbComp() - 1, &compound) == S_OK && compound) {
                (void)c->CopyPCToCOM(compound);
                compound->Release();
            }
        }
    }
    (void)SetCOMCalvexObjects(true);
    if (!old) return;
    const Text liquid = LiquidModelOf(old->GetLiquidClass());
    const Text vapour = VapourModelOf(old->GetVapourClass());
    const std::vector<std::pair<Text, Text>> pairs = OldPackageOptionPairs(Text(old->GetPropertyPackageName()));
    // The models as a recall chooses them; the options go to the liquid
    // model as the old package computed them, and the old package's
    // interaction parameters follow into the framework's sets.
    (void)myCOMSetup->SelectVapourModel(vapour, true);
    (void)myCOMSetup->SelectLiquidModel(liquid, true);
    for (const auto& [option, cls] : pairs) myCOMSetup->ChangeOption(option, cls, 0);
    SetOldIPsInCOMCalvex();
}

unsigned char FluidPackage::RecallFixUp() {
    if (m_droppedAfterRecall) return 1;
    if (m_recallFailed) {
        DropAfterRecall();
        return 1;
    }
    if (m_recordVersion >= 9) {
        // A set-up record that reads whole but holds other components or
        // models than the package's copy of them is another package's
        // set-up: the package is made again from its copy, as for a damaged
        // one, and the load names both.
        // A package record that did not read whole is no witness: its copy
        // may be another package's as well, and the set-up stays as read.
        const bool another = myCOMSetup && !myCOMSetup->RecallFailed() && !plat::CaseFile::WasDropped(this) &&
                             !SetupMatchesCopy();
        if (another) {
            ErrorMsg("FluidPackageSetupNotItsOwn", GetName());
            plat::CaseFile::Dropped(this);
            plat::CaseFile::Dropped(myCOMSetup);
        }
        if (myCOMSetup && (another || myCOMSetup->RecallFailed() || myCOMSetup->RecordMissing() ||
                           !myCOMSetup->IsCOMCalvexCreationOK())) {
            // The package's own record keeps a copy of what it needs of its
            // set-up: made again from it, the package and what depends on
            // it stay; without it the package goes.
            if (!RebuildSetupFromCopy()) {
                DropAfterRecall();
                return 1;
            }
        } else {
            (void)SetCOMCalvexObjects(false);
            if (myCOMSetup) Viewable::RecallFixUpObject(myCOMSetup);
        }
    } else {
        // An old package's set-up is made now; one that a damaged case put
        // under it goes first.
        delete myCOMSetup;
        myCOMSetup = new COMFPackSetup(this, COMFPackSetupObject);
        if (!myCOMSetup->IsCOMCalvexCreationOK()) {
            DropAfterRecall();
            return 1;
        }
        ConvertOldPackage();
    }
    if (myComponentManager && !myFlashManager) myFlashManager = new FlashManager(GetPropertyPackage());
    if (!myIPInfoKey.IsEmpty() && !myIPInfo && myComponentManager && myComponentManager->GetIPManager())
        myIPInfo = myComponentManager->GetIPManager()->GetIP(myIPInfoKey);
    CompleteRecallFixUp();
    // A list already there takes the stored settings now, one made later
    // when it is made.
    ApplyRecalledAvailSettings();
    return 1;
}
