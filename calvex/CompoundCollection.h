// The framework's compound collection: the compounds of a fluid package in
// order, or a sub-collection holding some compounds of another collection,
// chosen by an index array. Every entry keeps the position of its compound
// in the top-level collection (its case index), so that the compounds of a
// sub-collection are still known by their places in the whole case, which is
// where their interaction parameters are found.
//
// A top-level collection is edited by the package (append, move, remove the
// last compound), hands out the loader of the framework's database and the
// catalogue of interaction-parameter sets. A sub-collection is a view and is
// not edited.
#pragma once
#include <vector>

#include "calvex_api/BasicCompound.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "calvex_api/CompoundLoader.h"
#include "calvex_api/CompoundSubCollection.h"
#include "calvex_api/ModelSet.h"
#include "calvex_api/TextForms.h"
#include "nexum/Text.h"
#include "oswin/ComObject.h"

namespace calvex {

class PropertyManager;

// Enters the compound collection and the index array in the COM class
// registry. The framework's RegisterClasses calls it.
void RegisterCollectionClasses();

// The positions a sub-collection takes from its parent.
class IndexArray : public plat::ComObject<IndexArray, IIndexArray> {
public:
    IndexArray() = default;

    HRESULT put_Size(LONG n) override;
    HRESULT get_Size(LONG* n) override;
    HRESULT SetValues(LONG n, const LONG* values) override;
    HRESULT GetValues(LONG n, LONG* values) override;
    HRESULT get_IthValue(LONG i, LONG* value) override;
    HRESULT Reset() override;

private:
    std::vector<LONG> m_values;
};

class CompoundCollection
    : public plat::ComObject<CompoundCollection, ICompoundCollection, ICompoundSubCollection,
                             ICompoundCollectionEdit, ICompoundLoaderProvider, ICompoundIPCatalogue,
                             ICompoundIPAccess, ICalvexTextForm, ICalvexStreamRead> {
public:
    CompoundCollection() = default;
    ~CompoundCollection() override;

    // The stand-in collection behind an interface of it; null for any other
    // object.
    static CompoundCollection* Of(IUnknown* collection);

    // Appends a compound, keeping a reference; its case index is its
    // position here. E_POINTER for null.
    HRESULT AddCompound(IBasicCompound* compound);
    int Count() const { return static_cast<int>(m_entries.size()); }
    // Compound i (no reference for the caller); null outside the collection.
    IBasicCompound* Compound(int i) const;
    // The position of compound i in the top-level collection; -1 outside.
    int CaseIndex(int i) const;

    // The databases path the last compound was added with.
    const Text& DatabasesPath() const { return m_databasesPath; }
    bool IsSubCollection() const { return m_sub; }

    // ICompoundCollection
    HRESULT GetNumberOfCompounds(LONG* n) override;
    HRESULT GetBasicCompound(LONG index, IBasicCompound** compound) override;
    HRESULT Item(LONG index, IDispatch** item) override;
    // ICompoundSubCollection. What the collection held before is let go.
    HRESULT BuildSubCollection(ICompoundCollection* parent, LONG n, IIndexArray* indexArray) override;

    // ICompoundCollectionEdit. A sub-collection answers E_UNEXPECTED.
    HRESULT AddLastCompound(IDispatch* compound, BSTR databasesPath) override;
    HRESULT MoveCompound(LONG from, LONG to) override;
    HRESULT RemoveLastCompound() override;

    // ICompoundLoaderProvider: "Merovance", the loader of the component
    // databases (calvex::CompoundLoader).
    HRESULT GetLoader(BSTR name, IDispatch** loader) override;

    // ICompoundIPCatalogue, sorted by key: once a property manager has built
    // its packages over this collection, the parameter sets of those
    // packages by their keys ("wl", "nrtl", "hmix") with their panes; before
    // that, the binary interaction-parameter databases of the library's first
    // IP directory (else the "Executable" directory), by file stem.
    HRESULT GetIPSets(LONG* n, VARIANT* keys, VARIANT* paneCounts) override;

    // ICompoundIPAccess: the interaction-parameter object of a model of the
    // property manager whose packages were completed over this collection
    // (held without a reference: the manager clears it when it lets go).
    HRESULT get_InteractionParameters(BSTR model, IDispatch** parameters) override;
    void SetIPSource(PropertyManager* manager) { m_ipSource = manager; }
    PropertyManager* IPSource() const { return m_ipSource; }

    // ICalvexTextForm: the compounds in order by database id, with the
    // databases path (TextForms.cpp).
    HRESULT GetText(BSTR* text) override;
    // ICalvexStreamRead: appends the compounds of such a text; nothing is
    // added when one of them cannot be made.
    HRESULT ReadStreamText(BSTR text) override;

private:
    PropertyManager* m_ipSource = nullptr;
    struct Entry {
        IBasicCompound* compound = nullptr;  // one reference held
        int caseIndex = -1;
    };
    static void ReleaseEntries(std::vector<Entry>& entries);
    // After an edit every compound's case index is its position again.
    void Renumber();

    std::vector<Entry> m_entries;
    Text m_databasesPath;
    bool m_sub = false;
};

}  // namespace calvex
