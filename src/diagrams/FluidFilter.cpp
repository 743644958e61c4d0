#include "diagrams/FluidFilter.h"

#include <algorithm>
#include <string>

#include "bramcore/IQuarnBinaryFile.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "diagrams/FlashRepeater.h"
#include "flash/FlashControl.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "nexum/BinaryFile.h"
#include "nexum/Document.h"

namespace {

constexpr double kEmpty = -32767.0;
constexpr const char* kFilterText = "FluidFilter";
// What the filter hears from its fluid package.
constexpr ChangeWhat kPackageMessages[] = {75, 54, 76, 77, 78, 79, 81, 65};

}  // namespace

unsigned char BooleanCompositionPacker::Evaluate(int index) {
    return (m_flags && index >= 0 && index < m_count && m_flags[index]) ? 1 : 0;
}

unsigned char CompositionPacker::Evaluate(int index) {
    return (!m_marks || m_marks[index] >= m_threshold) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Life cycle

KovrinFluidFilter::KovrinFluidFilter() = default;

KovrinFluidFilter::KovrinFluidFilter(IFluidFilter* source) {
    if (!source) return;
    if (source->GetFluidFilterType() == kTypeName) {
        if (auto* kovrin = dynamic_cast<KovrinFluidFilter*>(source)) {
            if (FluidPackage* fp = kovrin->GetFilterFluidPackage()) {
                myFluidPackageName = fp->GetName();
                RegisterWithPackage(fp);
            }
        }
    }
    myNumberOfComponents = static_cast<int>(source->GetTotalNumberOfComponents());
    myFilterFlags.assign(static_cast<size_t>(myNumberOfComponents), 0);
    for (int i = 0; i < myNumberOfComponents; ++i) myFilterFlags[i] = source->IsComponentFiltered(i) ? 1 : 0;
    m_flagIds = PackageComponentIds();
    RebuildComponentList();
}

KovrinFluidFilter::KovrinFluidFilter(const KovrinFluidFilter& other)
    : IQuarnBaseObject(),
      INotificationSender(),
      IFluidFilter(),
      INotificationReceiver(),
      NotificationSender(other),
      QuarnBaseObject(other) {
    CopyFrom(other);
}

KovrinFluidFilter& KovrinFluidFilter::operator=(const KovrinFluidFilter& other) {
    if (this == &other) return *this;
    NotificationSender::operator=(other);
    QuarnBaseObject::operator=(other);
    UnregisterFromPackage();
    DeleteComponentList();
    DeletePackedList();
    CopyFrom(other);
    return *this;
}

void KovrinFluidFilter::CopyFrom(const KovrinFluidFilter& other) {
    // The copy binds the package itself and builds its own list; the packed
    // list belongs to the source's last flash object and is not copied.
    myFluidPackageName = other.myFluidPackageName;
    myNumberOfComponents = other.myNumberOfComponents;
    myFilterFlags = other.myFilterFlags;
    m_flagIds = other.m_flagIds;
    if (other.myFluidPackage) RegisterWithPackage(other.myFluidPackage);
    RebuildComponentList();
}

KovrinFluidFilter::~KovrinFluidFilter() {
    DeleteComponentList();
    UnregisterFromPackage();
    DeletePackedList();
}

void KovrinFluidFilter::RegisterWithPackage(FluidPackage* fp) {
    myFluidPackage = fp;
    if (!fp) return;
    fp->AddNotificationReceiver(this);
    for (ChangeWhat what : kPackageMessages) fp->AddValidMessage(this, what);
}

void KovrinFluidFilter::UnregisterFromPackage() {
    if (myFluidPackage) myFluidPackage->RemoveNotificationReceiver(this);
    myFluidPackage = nullptr;
}

void KovrinFluidFilter::DeleteComponentList() {
    ComponentList* list = myComponentList;
    myComponentList = nullptr;
    if (!list) return;
    list->RemoveNotificationReceiver(this);
    delete list;
}

void KovrinFluidFilter::DeletePackedList() {
    delete myPackedList;
    myPackedList = nullptr;
}

void KovrinFluidFilter::RebuildComponentList() {
    DeleteComponentList();
    ComponentList* all = myFluidPackage ? myFluidPackage->CompList() : nullptr;
    if (!all) return;
    BooleanCompositionPacker packer(myFilterFlags.data(), static_cast<int>(myFilterFlags.size()));
    myComponentList = all->Filter(&packer);
    if (!myComponentList) return;
    myComponentList->AddNotificationReceiver(this);
    myComponentList->AddValidMessage(this, kListDies);
}

std::vector<long> KovrinFluidFilter::PackageComponentIds() const {
    std::vector<long> ids;
    ComponentList* all = myFluidPackage ? myFluidPackage->CompList() : nullptr;
    if (!all) return ids;
    for (unsigned p = 0; p < all->NC(); ++p) {
        IndexedComponentInfo* e = (*all)[static_cast<int>(p)];
        ComponentInfo* c = e ? e->GetComponent() : nullptr;
        ids.push_back(c ? c->IdGet() : 0);
    }
    return ids;
}

void KovrinFluidFilter::SetFluidPackage(void* fluidPackage, unsigned char keepFlags) {
    auto* fp = static_cast<FluidPackage*>(fluidPackage);
    if (!fp || fp == myFluidPackage) return;
    const int n = fp->NumberofComponents();
    DeleteComponentList();
    if (!keepFlags)
        myFilterFlags.assign(static_cast<size_t>(n), 1);
    else if (!myFilterFlags.empty())
        // Recalled flags of another count would be read past their end.
        myFilterFlags.resize(static_cast<size_t>(n), 0);
    UnregisterFromPackage();
    RegisterWithPackage(fp);
    myFluidPackageName = fp->GetName();
    m_flagIds = PackageComponentIds();
    myNumberOfComponents = n;
    RebuildComponentList();
    if (!keepFlags) SendAMessage(kFilterBound, kFilterText, this);
}

IQuarnBaseObject* CreateKovrinFluidFilter(const char*, IEngineeringManager*) {
    return new KovrinFluidFilter();
}

// ---------------------------------------------------------------------------
// Queries

ComponentInfo* KovrinFluidFilter::FilteredComponent(int i) const {
    if (!myComponentList || i < 0 || i >= static_cast<int>(myComponentList->NC())) return nullptr;
    IndexedComponentInfo* e = (*myComponentList)[i];
    return e ? e->GetComponent() : nullptr;
}

Text KovrinFluidFilter::GetModelName() {
    COMFPackSetup* setup = myFluidPackage ? myFluidPackage->GetCOMSetup() : nullptr;
    return setup ? Text(setup->GetModelName()) : Text();
}

Text KovrinFluidFilter::ComponentName(int i) {
    ComponentInfo* c = FilteredComponent(i);
    return c ? c->GetName() : Text();
}

Text KovrinFluidFilter::FluidPackageComponentName(int i) {
    if (!myFluidPackage || i < 0) return Text();
    CompNameList* names = myFluidPackage->CompNames();
    CompName* entry = (names && i < names->Count()) ? (*names)[i] : nullptr;
    return entry ? entry->GetName() : Text();
}

int KovrinFluidFilter::Status() {
    if (!myFluidPackage) return 7;
    int status = 0;
    if (!IsPropertyPackageSet()) status += 4;
    if (GetNumberOfComponents() < 2) status += 2;
    return status;
}

unsigned KovrinFluidFilter::GetNumberOfComponents() {
    return myComponentList ? myComponentList->NC() : 0u;
}

unsigned KovrinFluidFilter::GetTotalNumberOfComponents() {
    return myFluidPackage ? static_cast<unsigned>(myFluidPackage->NumberofComponents()) : 0u;
}

int KovrinFluidFilter::GetFlashMaxPhases() {
    FlashControl* control = GetFlashControl();
    return control ? control->getMaxPhases(0) : -32767;
}

bool KovrinFluidFilter::IsComponentFiltered(int i) {
    if (myFilterFlags.empty() || i < 0 || i >= static_cast<int>(GetTotalNumberOfComponents()) ||
        i >= static_cast<int>(myFilterFlags.size()))
        return false;
    return myFilterFlags[static_cast<size_t>(i)] != 0;
}

bool KovrinFluidFilter::IsPropertyPackageSet() {
    COMFPackSetup* setup = myFluidPackage ? myFluidPackage->GetCOMSetup() : nullptr;
    return setup && setup->DoesPropPackExist();
}

bool KovrinFluidFilter::IsComponentHenry(int i) {
    ComponentInfo* c = FilteredComponent(i);
    return c && c->IsHenry();
}

bool KovrinFluidFilter::IsComponentHypo(int i) {
    ComponentInfo* c = FilteredComponent(i);
    return c && c->IdGet() > 9999;
}

double KovrinFluidFilter::BasicProperty(int i, FenwixEnums::TInd what) {
    ComponentInfo* c = FilteredComponent(i);
    return c ? c->BasicGet(what) : kEmpty;
}

int KovrinFluidFilter::ComponentID(int i) {
    ComponentInfo* c = FilteredComponent(i);
    return c ? static_cast<int>(c->IdGet()) : 0;
}

FenwixEnums::ChemicalFamily KovrinFluidFilter::CompoundFamily(int i) {
    ComponentInfo* c = FilteredComponent(i);
    return c ? c->FamilyGet() : static_cast<FenwixEnums::ChemicalFamily>(0);
}

FlashControl* KovrinFluidFilter::GetFlashControl() {
    return myFluidPackage ? myFluidPackage->GetFlashControl() : nullptr;
}

PropertyPackage* KovrinFluidFilter::GetPropertyPackage() {
    return myFluidPackage ? myFluidPackage->GetPropertyPackage() : nullptr;
}

// ---------------------------------------------------------------------------
// Flags

void KovrinFluidFilter::FilterComponent(int i, unsigned char flag, unsigned char quiet) {
    if (myFilterFlags.empty() || i < 0 || i >= static_cast<int>(GetTotalNumberOfComponents()) ||
        i >= static_cast<int>(myFilterFlags.size()) || myFilterFlags[static_cast<size_t>(i)] == flag)
        return;
    myFilterFlags[static_cast<size_t>(i)] = flag;
    RebuildComponentList();
    if (!quiet) SendAMessage(kComponentsChanged, kFilterText, this);
}

void KovrinFluidFilter::SetAllComponents(unsigned char flag) {
    const size_t n = std::min<size_t>(myFilterFlags.size(), GetTotalNumberOfComponents());
    for (size_t i = 0; i < n; ++i) myFilterFlags[i] = flag;
    RebuildComponentList();
    SendAMessage(kComponentsChanged, kFilterText, this);
}

void KovrinFluidFilter::InvertAllComponents() {
    const size_t n = std::min<size_t>(myFilterFlags.size(), GetTotalNumberOfComponents());
    for (size_t i = 0; i < n; ++i) myFilterFlags[i] = myFilterFlags[i] ? 0 : 1;
    RebuildComponentList();
    SendAMessage(kComponentsChanged, kFilterText, this);
}

void KovrinFluidFilter::SetFilterComponent(int i, unsigned char flag, int n) {
    if (myFilterFlags.empty() && n > 0) {
        myFilterFlags.assign(static_cast<size_t>(n), 0);
        myNumberOfComponents = n;
    }
    if (i < 0 || i >= static_cast<int>(myFilterFlags.size())) return;
    myFilterFlags[static_cast<size_t>(i)] = flag;
}

// ---------------------------------------------------------------------------
// Notifications

void KovrinFluidFilter::NotifyChange(ChangeWhat what, const char* text, void* data) {
    switch (what) {
        case kComponentsChanged: {
            if (!myFluidPackage) return;
            // Each flag follows its component: a component removed takes its
            // flag with it, one added starts filtered out.
            const std::vector<long> ids = PackageComponentIds();
            std::vector<unsigned char> flags(ids.size(), 0);
            for (size_t j = 0; j < ids.size(); ++j) {
                const auto at = std::find(m_flagIds.begin(), m_flagIds.end(), ids[j]);
                const size_t k = static_cast<size_t>(at - m_flagIds.begin());
                if (at != m_flagIds.end() && k < myFilterFlags.size()) flags[j] = myFilterFlags[k];
            }
            myFilterFlags.swap(flags);
            m_flagIds = ids;
            myNumberOfComponents = static_cast<int>(ids.size());
            RebuildComponentList();
            SendAMessage(kComponentsChanged, text, this);
            break;
        }
        case kPropertyPackageSet:
            RebuildComponentList();
            SendAMessage(what, text, this);
            break;
        case 76:
        case 77:
        case 78:
        case 79:
        case 81:
            SendAMessage(what, text, this);
            break;
        case kPackageDies:
            if (data && data == myFluidPackage) {
                // The package's components die with it: the lists over them
                // go too, so that no query reaches a dead component.
                myFluidPackage = nullptr;
                DeleteComponentList();
                DeletePackedList();
            }
            break;
        case kListDies:
            if (data && data == myComponentList) myComponentList = nullptr;
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Flash objects

FlashRepeater* KovrinFluidFilter::CreateFlashObject() {
    DeletePackedList();
    return new KovrinFlash(this);
}

FlashRepeater* KovrinFluidFilter::CreateFlashObject(int, double* marks) {
    DeletePackedList();
    if (myComponentList) {
        CompositionPacker packer(0.5, marks);
        myPackedList = myComponentList->Filter(&packer);
    }
    return new KovrinFlash(this, myPackedList);
}

// ---------------------------------------------------------------------------
// Model name

Text KovrinFluidFilter::TarvoModelName(const Text& model) {
    // Liquid models whose own name holds a hyphen: the name is theirs
    // whichever vapour model follows.
    static const char* const kHyphenatedLiquids[] = {"Chien-Null", "Grayson-Streed", "Chao-Seader"};
    Text left = model;
    bool named = false;
    for (const char* liquid : kHyphenatedLiquids) {
        const std::string name(liquid);
        if (model.str() == name || model.str().compare(0, name.size() + 1, name + "-") == 0) {
            left = Text(liquid);
            named = true;
            break;
        }
    }
    const int last = static_cast<int>(model.str().rfind('-'));
    if (!named && last >= 0) {
        left = model.SubText(0, last);
        const Text right = model.SubText(last + 1);
        // Vapour models whose own name holds a hyphen: the liquid model ends
        // at the first hyphen.
        static const char* const kHyphenated[] = {"Danner", "Plocker", "Robinson",
                                                  "Kwong",  "Joffe",   "Joffee"};
        for (const char* tail : kHyphenated)
            if (right == tail) {
                left = model.SubText(0, model.Find('-'));
                break;
            }
    }
    static const char* const kMap[][2] = {
        {"Chien-Null", "CNull"},   {"Chien", "CNull"},          {"van Laar", "VanLaar"},
        {"Braun K10", "BraunK10"}, {"General NRTL", "GenNRTL"},
    };
    for (const auto& m : kMap)
        if (left == m[0]) return Text(m[1]);
    return left;
}

// ---------------------------------------------------------------------------
// Records

bool KovrinFluidFilter::WriteFields(BinaryFile& file) {
    const bool flagsPresent = !myFilterFlags.empty() && myNumberOfComponents > 0;
    if (!file.WriteInt(myNumberOfComponents) || !file.WriteByte(myFluidPackage ? 1 : 0)) return false;
    if (myFluidPackage && !file.WriteText(myFluidPackageName)) return false;
    if (!file.WriteByte(flagsPresent ? 1 : 0)) return false;
    for (int i = 0; flagsPresent && i < myNumberOfComponents; ++i) {
        const unsigned char f = static_cast<size_t>(i) < myFilterFlags.size() ? myFilterFlags[i] : 0;
        if (!file.WriteByte(f)) return false;
    }
    return true;
}

bool KovrinFluidFilter::ReadFields(BinaryFile& file) {
    int32_t count = 0;
    uint8_t packagePresent = 0, flagsPresent = 0;
    Text name = myFluidPackageName;
    if (!file.ReadInt(count) || !file.ReadByte(packagePresent)) return false;
    if (packagePresent && !file.ReadText(name)) return false;
    if (!file.ReadByte(flagsPresent)) return false;
    // The count read is only believed as far as the record holds bytes; a
    // flag block that cannot be read leaves no flags.
    if (count < 0 || (flagsPresent && !file.Fits(count))) {
        if (flagsPresent) myFilterFlags.clear();
        return false;
    }
    myFluidPackageName = name;
    myNumberOfComponents = count;
    myFilterFlags.clear();
    m_flagIds.clear();
    if (!flagsPresent) return true;
    std::vector<unsigned char> flags(static_cast<size_t>(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t f = 0;
        if (!file.ReadByte(f)) return false;
        flags[static_cast<size_t>(i)] = f;
    }
    myFilterFlags.swap(flags);
    return true;
}

bool KovrinFluidFilter::Store(BinaryFile& file) {
    return file.WriteInt(1) && WriteFields(file);
}

bool KovrinFluidFilter::Recall(BinaryFile& file) {
    if (savedCaseBuildNumber < kVersionedRecordBuild) return RecallOld(file);
    int32_t version = 0;
    return file.ReadInt(version) && ReadFields(file);
}

bool KovrinFluidFilter::RecallOld(BinaryFile& file) {
    return ReadFields(file);
}

bool KovrinFluidFilter::Store(IQuarnBinaryFile* file) {
    if (!file || !file->BeginRecord(1)) return false;
    const bool ok = WriteFields(file->Handle());
    return file->EndRecord() && ok;
}

bool KovrinFluidFilter::Recall(IQuarnBinaryFile* file) {
    if (savedCaseBuildNumber < kVersionedRecordBuild) return RecallOld(file);
    int version = 0;
    if (!file || !file->OpenRecord(version)) return false;
    const bool ok = ReadFields(file->Handle());
    return file->EndRecord() && ok;
}

bool KovrinFluidFilter::RecallOld(IQuarnBinaryFile* file) {
    int version = 0;
    if (!file || !file->OpenRecord(version)) return false;
    const bool ok = ReadFields(file->Handle());
    return file->EndRecord() && ok;
}
