// QuarnStreamDependent: an object that wants to hear of the changes of a
// material stream (property tables, plots). A stream tells each registered
// dependent through StreamHasChanged; a dependent may leave the stream's list
// while it is told.
#pragma once

class QuarnStream;
class Viewable;

class QuarnStreamDependent {
public:
    // What changed in the stream.
    enum NotificationMessage : int {
        Attached = 0,                // set up on a fluid package or from another stream
        FluidPackageChanged = 1,     // property package, parameters, flash settings, a component
        ComponentsChanged = 2,       // a component added or removed
        CompositionSet = 3,
        FlowSet = 4,
        NameChanged = 5,
        StreamDestroyed = 6,
        MaximumPhasesChanged = 7
    };

    explicit QuarnStreamDependent(Viewable* owner = nullptr) : m_owner(owner) {}
    QuarnStreamDependent(const QuarnStreamDependent&) = default;
    QuarnStreamDependent& operator=(const QuarnStreamDependent&) = default;
    virtual ~QuarnStreamDependent() = default;

    Viewable* ActualClassPointer() const { return m_owner; }
    virtual void StreamHasChanged(QuarnStream* stream, const NotificationMessage& what);

private:
    Viewable* m_owner;  // not owned
};
