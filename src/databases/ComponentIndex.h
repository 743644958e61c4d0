// ComponentIndex: the index of one foreign component databank. A databank is
// a data file of records in its own layout, optionally an extra file, and an
// index file that the library writes itself. The index holds the three file
// names and the entries (one per name and synonym of every record), reads
// the index file, rebuilds it by scanning the data file when it is missing or
// older than the data file, finds entries by key and loads a record as a new
// component through the databank's record class (ForeignComponent).
//
// Index file (raw, little-endian): magic (i32), version 1 (i32), the index
// file's modification time (i32, taken just after it is created), the count
// of entries (i32), then per entry: key, record number and second key (u32
// count and bytes each), record position (i32), family (i16), main-name
// flag (u8).
//
// One index object per databank kind lives for the whole process
// (plat::ForeignDBIndex).
#pragma once
#include <cstdint>
#include <memory>

#include "databases/ForeignComponent.h"
#include "nexum/Lists.h"
#include "nexum/Text.h"

class BinaryFile;
class ComponentInfo;

// One index entry.
class ComponentIndexItem {
public:
    Text key;           // a name or synonym of the record
    Text recordNumber;  // the record's number as text
    Text secondKey;     // the record's second key (the formula for DIPPR)
    int32_t position = 0;
    int16_t family = 0;
    uint8_t mainName = 0;  // 1 on the entry of the record's main name
};

using ComponentIndexItemList = TPointerList<ComponentIndexItem, true>;

class ComponentIndex {
public:
    // files: data, extra and index file names separated by ';' (an empty
    // field for none); both the defaults and the current names.
    explicit ComponentIndex(const Text& files);
    virtual ~ComponentIndex();
    ComponentIndex(const ComponentIndex&) = delete;
    ComponentIndex& operator=(const ComponentIndex&) = delete;

    // The magic number of the databank's index files.
    virtual int32_t Magic() const = 0;
    // A new, empty record of the databank; null when the databank has no
    // record class in this build.
    virtual ForeignComponent* NewRecord() = 0;
    // Skips the header of the open data file; false on a read failure.
    virtual bool SkipHeader(BinaryFile& data) = 0;
    // Reads the index file, or builds it when it is missing or older than
    // the data file. True when the entries are loaded. Failures:
    // "ErrorReadingIndexFile" (a damaged index file or one of another
    // databank is not rebuilt), and the messages of Build.
    virtual bool ReadOrBuild();

    // Replaces the current names (ComponentDBManager::ChangeForeignDBFileNames):
    // nothing when the text equals the current names joined by ';'; an empty
    // field takes the default name of its place. Loaded entries stay until the
    // next read or build.
    void ChangeFileNames(const Text& files);
    // The current data, extra and index names joined with ';'.
    Text GetFileNames() const;
    const Text& DataFileName() const { return m_dataFile; }
    const Text& ExtraFileName() const { return m_extraFile; }
    const Text& IndexFileName() const { return m_indexFile; }

    bool IsLoaded() const { return m_items.Count() > 0; }
    int Count() const { return m_items.Count(); }
    // Entry i; null beyond the list.
    const ComponentIndexItem* Item(int i) const { return m_items[i]; }
    // The first entry whose key equals key exactly; null when none.
    const ComponentIndexItem* Find(const Text& key) const;

    // The component of the first entry whose key is key; null when there is
    // none (the index is read first when it is not loaded).
    ComponentInfo* MakeForeignComponent(const Text& key);
    // Loads the entry's record as a new component and marks it with the
    // component database manager, which owns it (the record makes it through
    // the manager's GetNewHypoWithBaseName, in its user list): the caller
    // must not delete it. Only with no manager registered does the caller
    // own it. Null, with "CANTOPEN"
    // (file name), "SEEK" (position, file name) or the record's own message,
    // when the record cannot be read.
    ComponentInfo* MakeForeignComponent(const ComponentIndexItem& item);

protected:
    // Scans the data file and writes a new index file. True when the scan
    // reached the end of the data file and the index file was written.
    // Failures: "CantOpenForeignDB" (data file), "ForeignDBRecordError" (a
    // record that cannot be read: the entries before it stay loaded and no
    // index file is written), "CantCreate" and "IndexWriteError" (index file).
    bool Build();
    // Opens a databank file under its name, else under the host's
    // "Executable" directory; null when neither opens.
    static std::unique_ptr<BinaryFile> OpenDatabankFile(const Text& name);
    ComponentIndexItemList& Items() { return m_items; }

private:
    void SplitFileNames(const Text& files, Text& data, Text& extra, Text& index) const;
    bool ReadEntries(BinaryFile& file);
    bool WriteIndexFile();

    ComponentIndexItemList m_items;
    Text m_indexFile;
    Text m_dataFile;
    Text m_extraFile;
    Text m_defaultDataFile;
    Text m_defaultExtraFile;
    Text m_defaultIndexFile;
};

// The API databank ("apicmp.dat;;apicmp.idx"); the header is one text line.
class APIIndex : public ComponentIndex {
public:
    APIIndex();
    explicit APIIndex(const Text& files) : ComponentIndex(files) {}
    int32_t Magic() const override;
    ForeignComponent* NewRecord() override;
    bool SkipHeader(BinaryFile& data) override;
};

// The DIPPR databank ("source.dat;;source.idx"); no header.
class DIPPRIndex : public ComponentIndex {
public:
    DIPPRIndex();
    explicit DIPPRIndex(const Text& files) : ComponentIndex(files) {}
    int32_t Magic() const override;
    ForeignComponent* NewRecord() override;
    bool SkipHeader(BinaryFile& data) override;
};

// The PPDS databank ("fpcbank.dat;fmpbank.dat;fpcbank.idx").
class PPDSIndex : public ComponentIndex {
public:
    PPDSIndex();
    explicit PPDSIndex(const Text& files) : ComponentIndex(files) {}
    int32_t Magic() const override;
    ForeignComponent* NewRecord() override;
    bool SkipHeader(BinaryFile& data) override;
};

// The DDB databank ("ddbcmp.dat;;ddbcmp.idx"); the header is one text line.
class DDBIndex : public ComponentIndex {
public:
    DDBIndex();
    explicit DDBIndex(const Text& files) : ComponentIndex(files) {}
    int32_t Magic() const override;
    ForeignComponent* NewRecord() override;
    bool SkipHeader(BinaryFile& data) override;
};

// The older simulator's user bank ("pureuser.dat;pureuser.idx;dromicmp.idx");
// the header is one 32-bit integer.
class UDromiIndex : public ComponentIndex {
public:
    UDromiIndex();
    explicit UDromiIndex(const Text& files) : ComponentIndex(files) {}
    int32_t Magic() const override;
    ForeignComponent* NewRecord() override;
    bool SkipHeader(BinaryFile& data) override;
};

// The merged PPDS bank ("ppds.dat;;ppds.idx"): it has no record class; its
// read-or-build runs the databank converter on "ppdsx.dat".
class PPDSDROMIIndex : public ComponentIndex {
public:
    PPDSDROMIIndex();
    explicit PPDSDROMIIndex(const Text& files) : ComponentIndex(files) {}
    int32_t Magic() const override;
    ForeignComponent* NewRecord() override;
    bool SkipHeader(BinaryFile& data) override;
    bool ReadOrBuild() override;
};

namespace plat {

// The process's index object of a databank kind (1 to 6); null for any
// other value. Each is made on first use with its default file names.
ComponentIndex* ForeignDBIndex(int type);

// What the readers of the other databanks plug in: the record class, the
// PPDS header skip and the PPDS merge's read-or-build (the converter).
// Until a part is plugged in, the index reports "NotYetAvailable" with the
// databank's name where it is needed.
struct ForeignDBHooks {
    ForeignComponent* (*newRecord)() = nullptr;
    bool (*skipHeader)(BinaryFile& data) = nullptr;
    bool (*readOrBuild)(ComponentIndex& index) = nullptr;
};
void SetForeignDBHooks(int type, const ForeignDBHooks& hooks);
ForeignDBHooks GetForeignDBHooks(int type);

}  // namespace plat
