// The fluid filter: the view of a fluid package that the separation-design
// client works through. A filter binds one fluid package, switches each of
// its components in or out, answers component data and composition
// conversions over the components switched in, and makes the flash objects
// (FlashRepeater) that flash compositions of those components only. It
// follows the package through change notifications and passes them on to
// its own receivers.
//
// Two index spaces: component queries take positions in the filtered list;
// flag operations take positions in the fluid package's component list.
#pragma once
#include <cstdint>
#include <vector>

#include "bramcore/NotificationSender.h"
#include "bramcore/QuarnBaseObject.h"
#include "components/EquationEnums.h"
#include "components/FluidFilterProto.h"
#include "nexum/Text.h"

class BinaryFile;
class ComponentList;
class FlashControl;
class FlashRepeater;
class FluidPackage;
class IQuarnBinaryFile;
class Insight;
class PropertyPackage;

// The basis of a composition vector: three quantities, each as fractions
// (with a separate total flow) or as flows (whose sum is the total).
enum ZtBasisType : int {
    MoleFractionBasis = 0,
    MassFractionBasis = 1,
    LiquidVolumeFractionBasis = 2,
    MoleFlowBasis = 3,
    MassFlowBasis = 4,
    LiquidVolumeFlowBasis = 5
};

// Passes component i when flag i is non-zero; no flag array passes nothing.
class BooleanCompositionPacker : public PackFilterInfo {
public:
    BooleanCompositionPacker(const unsigned char* flags, int count) : m_flags(flags), m_count(count) {}
    unsigned char Evaluate(int index) override;

private:
    const unsigned char* m_flags;
    int m_count;
};

// Passes component i when there are no marks or mark i reaches the threshold.
// The marks are the caller's; the packer neither copies nor frees them.
class CompositionPacker : public PackFilterInfo {
public:
    CompositionPacker(double threshold, double* marks) : m_threshold(threshold), m_marks(marks) {}
    CompositionPacker(const CompositionPacker&) = default;
    CompositionPacker& operator=(const CompositionPacker&) = default;
    unsigned char Evaluate(int index) override;

private:
    double m_threshold;
    double* m_marks;
};

// The exported client interface. The order of the operations is the order of
// the client's virtual table: it must not change.
class IFluidFilter : public virtual IQuarnBaseObject, public virtual INotificationSender {
public:
    virtual Text GetFluidFilterType() = 0;
    virtual Text GetModelName() = 0;
    virtual Text GetFluidPackageName() = 0;
    virtual Text ComponentName(int i) = 0;
    virtual Text FluidPackageComponentName(int i) = 0;
    virtual int Status() = 0;
    virtual void FilterComponent(int i, unsigned char flag, unsigned char quiet) = 0;
    virtual void SetAllComponents(unsigned char flag) = 0;
    virtual void SetFilterComponent(int i, unsigned char flag, int n) = 0;
    virtual void InvertAllComponents() = 0;
    virtual void SwitchBasisFromTo(double* x, double& total, ZtBasisType& from, ZtBasisType& to) = 0;
    virtual void SwitchBasisFromTo(double* x, ZtBasisType& from, ZtBasisType& to) = 0;
    virtual void SetFluidPackage(void* fluidPackage, unsigned char keepFlags) = 0;
    virtual unsigned GetNumberOfComponents() = 0;
    virtual unsigned GetTotalNumberOfComponents() = 0;
    virtual int GetFlashMaxPhases() = 0;
    virtual FlashRepeater* CreateFlashObject(int count, double* marks) = 0;
    virtual FlashRepeater* CreateFlashObject() = 0;
    virtual bool IsComponentFiltered(int i) = 0;
    virtual bool IsPropertyPackageSet() = 0;
    virtual bool IsFluidPackageSet() = 0;
    virtual bool InComponentSpace(const double* x, double tol) = 0;
    virtual bool IsComponentHenry(int i) = 0;
    virtual bool IsComponentHypo(int i) = 0;
    virtual double DistanceToSpaceEdge(double* x, double* d, unsigned char project) = 0;
    virtual double BasicProperty(int i, FenwixEnums::TInd what) = 0;
    virtual double LightHypoNBP(int, int*) = 0;
    // The interface's slot after LightHypoNBP; RemoveInsight is the first
    // operation the implementation adds.
    virtual void NewComponents() = 0;
    virtual int ComponentID(int i) = 0;
    virtual int NumberOfLibraryHydrocarbon(double maxBoil) = 0;
    virtual int NumberOfHypos() = 0;
    virtual void CreateNonHypoHCList(int* out, double maxBoil) = 0;
    virtual void CreateHypoList(int* out) = 0;
    virtual FenwixEnums::ChemicalFamily CompoundFamily(int i) = 0;
};

class KovrinFluidFilter : public IFluidFilter,
                          public INotificationReceiver,
                          public NotificationSender,
                          public QuarnBaseObject {
public:
    static constexpr int kObjectType = 602;
    static constexpr const char* kTypeName = "PlenarsFluidFilter";
    // Notification kinds: sent by the filter, and heard from the package.
    static constexpr ChangeWhat kFilterBound = 43;
    static constexpr ChangeWhat kComponentsChanged = 54;
    static constexpr ChangeWhat kPropertyPackageSet = 75;
    static constexpr ChangeWhat kPackageDies = 65;
    static constexpr ChangeWhat kListDies = 82;
    // Cases stored before this build hold the record without its version.
    static constexpr uint32_t kVersionedRecordBuild = 3620;

    KovrinFluidFilter();
    // A filter on the same package with the same flags as source (a filter of
    // another kind gives its flags but no package).
    explicit KovrinFluidFilter(IFluidFilter* source);
    // A copy has flags and lists of its own and registers with the package
    // itself; it shares nothing it would free.
    KovrinFluidFilter(const KovrinFluidFilter& other);
    KovrinFluidFilter& operator=(const KovrinFluidFilter& other);
    ~KovrinFluidFilter() override;

    // ---- IFluidFilter ----
    Text GetFluidFilterType() override { return Text(kTypeName); }
    Text GetModelName() override;
    Text GetFluidPackageName() override { return myFluidPackageName; }
    Text ComponentName(int i) override;
    Text FluidPackageComponentName(int i) override;
    // 7 unbound; else 4 without property package plus 2 with fewer than two
    // components in; 0 ready.
    int Status() override;
    void FilterComponent(int i, unsigned char flag, unsigned char quiet) override;
    void SetAllComponents(unsigned char flag) override;
    // Fills flags before a package is bound: n zero flags are made when there
    // are none; an i outside the flags is ignored.
    void SetFilterComponent(int i, unsigned char flag, int n) override;
    void InvertAllComponents() override;
    void SwitchBasisFromTo(double* x, double& total, ZtBasisType& from, ZtBasisType& to) override;
    void SwitchBasisFromTo(double* x, ZtBasisType& from, ZtBasisType& to) override;
    void SetFluidPackage(void* fluidPackage, unsigned char keepFlags) override;
    unsigned GetNumberOfComponents() override;
    unsigned GetTotalNumberOfComponents() override;
    int GetFlashMaxPhases() override;
    // The caller owns the flash object and deletes it before the filter (and
    // a sub-list one before the next call).
    FlashRepeater* CreateFlashObject(int count, double* marks) override;
    FlashRepeater* CreateFlashObject() override;
    bool IsComponentFiltered(int i) override;
    bool IsPropertyPackageSet() override;
    bool IsFluidPackageSet() override { return myFluidPackage != nullptr; }
    bool InComponentSpace(const double* x, double tol) override;
    bool IsComponentHenry(int i) override;
    bool IsComponentHypo(int i) override;
    double DistanceToSpaceEdge(double* x, double* d, unsigned char project) override;
    double BasicProperty(int i, FenwixEnums::TInd what) override;
    double LightHypoNBP(int, int*) override;
    void NewComponents() override {}
    int ComponentID(int i) override;
    int NumberOfLibraryHydrocarbon(double maxBoil) override;
    int NumberOfHypos() override;
    void CreateNonHypoHCList(int* out, double maxBoil) override;
    void CreateHypoList(int* out) override;
    FenwixEnums::ChemicalFamily CompoundFamily(int i) override;

    // ---- Operations the implementation adds, in this order ----
    virtual void RemoveInsight(Insight*) {}
    virtual ComponentList* GetComponentList() { return myComponentList; }
    virtual FlashControl* GetFlashControl();
    virtual FluidPackage* GetFilterFluidPackage() { return myFluidPackage; }
    virtual PropertyPackage* GetPropertyPackage();

    // ---- IQuarnBaseObject ----
    int GetObjectType() const override { return kObjectType; }
    bool Store(IQuarnBinaryFile* file) override;
    bool Recall(IQuarnBinaryFile* file) override;

    // ---- INotificationReceiver ----
    void NotifyChange(ChangeWhat what, const char* text, void* data) override;

    // ---- Case records ----
    bool Store(BinaryFile& file);
    bool Recall(BinaryFile& file);
    bool RecallOld(BinaryFile& file);
    bool RecallOld(IQuarnBinaryFile* file);

    // Negative entries to 0, then the n entries scaled to sum 1 (left
    // clipped when their sum is 0).
    void ZeroNegVals(int n, double* x);
    // The liquid model's name as the flowsheet simulator spells it.
    Text GetTarvoModelName() { return TarvoModelName(GetModelName()); }
    // The same for a model text "liquid-vapour".
    static Text TarvoModelName(const Text& model);
    IFluidFilter* GetFluidFilterInterface() { return this; }

private:
    void RebuildComponentList();
    void DeleteComponentList();
    void DeletePackedList();
    void RegisterWithPackage(FluidPackage* fp);
    void UnregisterFromPackage();
    // The ids of the package's components, in its order (0 where unknown).
    std::vector<long> PackageComponentIds() const;
    // The component at filtered position i, null outside the list.
    class ComponentInfo* FilteredComponent(int i) const;
    void CopyFrom(const KovrinFluidFilter& other);
    // Fields 2 to 6 of the record. A failed read leaves no flags.
    bool WriteFields(BinaryFile& file);
    bool ReadFields(BinaryFile& file);

    Text myFluidPackageName;
    // One flag per package component; empty when there are no flags.
    std::vector<unsigned char> myFilterFlags;
    FluidPackage* myFluidPackage = nullptr;
    ComponentList* myComponentList = nullptr;
    ComponentList* myPackedList = nullptr;
    int myNumberOfComponents = 0;
    // The package component id of each flag, so that a change of the
    // package's components carries every flag to its own component.
    std::vector<long> m_flagIds;
};

// Creates a filter for the client's engineering manager (type 602).
IQuarnBaseObject* CreateKovrinFluidFilter(const char* name, class IEngineeringManager* manager);
