// Experiment: the base of the regression experiments (fluid-phase data and
// pure-component data). It is a fluid-package dependent: the host attaches
// it to one fluid package, whose changes it is told of. On top of that it
// holds a state with a message key, the user's notes and an automatic name,
// the operations every experiment answers, the host variables "Name" and
// "Notes" (number 400), and the case record of these members.
#pragma once
#include "fluidpackage/FluidPackageDependent.h"
#include "nexum/ObjectTypeInfo.h"
#include "nexum/Text.h"

class BinaryFile;

class Experiment : public FluidPackageDependent {
public:
    enum ErrorStatus : int { Failed = 0, NotOptimized = 1, Optimized = 2 };

    // A new experiment: status 1 with "IncompleteExperiment", empty notes,
    // named "Exp<n>" from a process-wide counter that starts at 1.
    Experiment(Viewable* parent, const ObjectTypeInfo* type);
    // The recall constructor: the name comes from the case, the counter does
    // not move; the status comes from the record.
    explicit Experiment(ObjectInstanceInfo& info);
    ~Experiment() override;

    // Copies the status, the error key and the notes. The fluid package is
    // taken by attaching the copy to it, so that it is told of its changes.
    Experiment(const Experiment&) = delete;
    Experiment& operator=(const Experiment& other);

    ErrorStatus CurrentStatus() const { return m_status; }
    void CurrentStatus(ErrorStatus status) { m_status = status; }
    // The key of the status text, and the host's text for it.
    void ErrorText(const Text& key) { m_errorText = key; }
    Text ErrorText() const;
    const Text& ErrorKey() const { return m_errorText; }
    Text Notes() const { return m_notes; }
    void Notes(const Text& notes) { m_notes = notes; }

    // What every experiment answers; the base does nothing and reports false.
    virtual bool Execute();
    virtual void AddCalculationSet();
    virtual bool DeleteCalculationSet(int index);
    virtual bool CheckData();

    Text TextValue(const VarDescription& vd) override;
    void SpecifyText(const VarDescription& vd, const Text& text) override;
    // An empty command and "Delete" are answered with 1 and nothing done:
    // each kind of experiment carries out its own deletion.
    bool Message(const Text& text) override;
    void GetAttachableObjects(const VarDescription& vd, AttachableObjects& list) override;
    void DisconnectDeadObject(Viewable* dead) override;

    // Case record: status (int32), error key, notes; no version of its own.
    bool StoreClassData(BinaryFile& file);
    bool RecallClassData(BinaryFile& file);
    bool RecallFixUp() { return true; }

    // The number the next new experiment gets in its name.
    static long NextExperimentNumber();

private:
    ErrorStatus m_status = NotOptimized;
    Text m_errorText;
    Text m_notes;
};

// The host's object factory of the experiment type ("ExperimentObject").
class ExperimentFactory : public ObjectFactory {
public:
    explicit ExperimentFactory(const ObjectTypeInfo* type) : ObjectFactory(type) {}
};

namespace plat {
struct HostTypeBody;
}
// Store, recall and fix-up of "ExperimentObject" records.
const plat::HostTypeBody& ExperimentTypeBody();
