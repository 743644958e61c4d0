// RUZView: the browser through which a user takes experimental data sets
// from the outside data bases (RUZDataBase) into a fluid-phase experiment.
// The user ticks components of the experiment's fluid package, sets the
// filters (minimum points, data-type code, set number, a temperature and a
// pressure with their windows), searches, ticks sets in the result and adds
// them; each chosen set becomes a new data set of the experiment.
//
// A case holds one browser, built by the builder "RUZViewManager" and kept
// as the case's manager of that name. The experiment attaches itself with
// SetExperiment before it opens the browser's view.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "bramcore/NotificationSender.h"
#include "nexum/Viewable.h"
#include "regression/RUZDataBase.h"

class ComponentList;
class FluidPackage;
class FluidPhaseDataSetOwner;

class RUZView : public Viewable, public INotificationReceiver {
public:
    static constexpr double kEmpty = -32767.0;
    static constexpr int32_t kEmptyInt = -32767;

    RUZView(Viewable* owner, const ObjectTypeInfo* type);
    explicit RUZView(ObjectInstanceInfo& info);
    ~RUZView() override;

    // The builder "RUZViewManager": a browser under the parent with the
    // reader's default filters, no experiment and nothing listed.
    static Viewable* BuildRUZView(Viewable* parent, const char* name);

    // Attaches the browser to an experiment (null detaches): every component
    // of its fluid package ticked, nothing listed, loaded records dropped.
    // The experiment is told of nothing; it hands the sets it is given by
    // "AddDataSets" to its own data sets (RUZDataSetReceiver).
    void SetExperiment(FluidPhaseDataSetOwner* experiment);
    FluidPhaseDataSetOwner* GetExperiment() const { return m_experiment; }

    double Value(const VarDescription& vd) override;
    void Specify(const VarDescription& vd, double value) override;
    Text TextValue(const VarDescription& vd) override;
    void Dimensions(const VarDescription& vd, DimInfo& dims) override;
    // "Search", "AddDataSets", "SelectAll", "UnSelectAll"; others go to the base.
    bool Message(const Text& text) override;
    // Code 0 (the view opens) reads the indexes: 0 with "TRCidxFilesNotFound"
    // and the file's name when one is missing, else 1.
    bool ViewNotification(int what, Task* task, const Text& text) override;
    // Notification 54 of the fluid package (its components changed): every
    // component unticked, the selection dropped.
    void NotifyChange(ChangeWhat what, const char* text, void* data) override;
    void DisconnectDeadObject(Viewable* dead) override;

    // Case record, version 2 (version 1: the filters only).
    bool StoreClassData(BinaryFile& file);
    bool RecallClassData(BinaryFile& file, int version);
    bool RecallFixUp(int version);

    RUZDataBase& DataBase() { return m_db; }
    // The displayed entries; null before a search.
    RUZAvailableDataSetList* Displayed() { return m_displayed ? &m_db.Available() : nullptr; }

private:
    FluidPackage* PackageOf() const;
    int PackageComponentCount() const;
    // The ticked components of the package, in package order; the old list
    // stays when there is no experiment or package.
    void RebuildSelectedList();
    // Empties the available list and deletes every loaded record.
    void DropResults();
    void Search();
    void AddDataSets();
    void Listen(FluidPackage* package);
    void StopListening();
    RUZAvailableDataSet* Entry(int row);

    RUZDataBase m_db;
    bool m_hasFlags = false;
    std::vector<uint8_t> m_flags;
    std::unique_ptr<ComponentList> m_selected;
    FluidPhaseDataSetOwner* m_experiment = nullptr;
    Viewable* m_experimentView = nullptr;
    // A search has run: the reader's available list is displayed.
    bool m_displayed = false;
    // After a recall: the saved selection flags of the displayed entries.
    std::vector<uint8_t> m_savedSelection;
    // The package whose notifications the browser receives.
    FluidPackage* m_listening = nullptr;
};

namespace plat {
struct HostTypeBody;
}
// Store, recall and fix-up of "RUZViewObject" records.
const plat::HostTypeBody& RUZViewTypeBody();
