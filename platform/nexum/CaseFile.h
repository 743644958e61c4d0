// The case file: every stored object of a document, in the Tagged encoding.
//
//   header   blob "NXCASE01", u32 format 2, u32 build number
//   table    u32 count, then per object: u32 id, text type name,
//            u32 owner id (0 = the document), text name; then u32 CRC-32 of
//            every byte of the file before this item
//   data     per object, in table order: u32 id, u32 number of levels, then
//            per type level from ViewableObject down to the object's type:
//            text level type name, chunk(level version){ that level's data },
//            u32 CRC-32 of the level's bytes from its name to the chunk's end
//   end      nothing follows the last level
//
// Format 1 files (no checksums) are read as before.
//
// Managers come first (the EngineeringManager before the others), then the
// other objects in creation order, an owner always before what it owns.
//
// Recall checks the whole layout first, so a damaged file creates nothing.
// It then runs four passes: create every object, read every level chunk,
// check references, run every fix-up once (root level first). A level that
// fails its checksum is not read, one that fails to read is logged, and the
// other objects go on; the load is then partial and names what it dropped.
#pragma once
#include <cstdint>
#include <vector>

#include "nexum/Text.h"

class BinaryFile;
class Document;
class Viewable;

namespace plat {

// How a load ended: refused (nothing created, the file is not a case or its
// layout is damaged), partial (some object or level was dropped or failed,
// each logged), or complete. True unless refused.
struct CaseLoadResult {
    enum class Status { Refused, Partial, Complete };
    Status status = Status::Refused;
    // "TypeName Name" of every object that lost a level or was not created,
    // in table order.
    std::vector<Text> dropped;

    bool Refused() const { return status == Status::Refused; }
    bool Partial() const { return status == Status::Partial; }
    bool Complete() const { return status == Status::Complete; }
    explicit operator bool() const { return !Refused(); }
};

class CaseFile {
public:
    static constexpr uint32_t kFormat = 2;
    static constexpr uint32_t kFirstFormat = 1;  // the format without checksums
    static constexpr uint32_t kBuildNumber = 5000;

    // Writes the document's stored objects to an open Tagged file.
    static bool Save(Document& doc, BinaryFile& file);
    // Writes dir + name; the previous file is replaced only once the new one
    // is complete.
    static bool Save(Document& doc, const Text& dir, const Text& name);

    // Recalls the objects of an open Tagged file into doc. Sets
    // savedCaseBuildNumber from the header. Refused (nothing created) for a
    // file that is not a case or is damaged in its layout.
    static CaseLoadResult Load(Document& doc, BinaryFile& file);
    static CaseLoadResult Load(Document& doc, const Text& dir, const Text& name);

    // Reads the whole file and checks its header, layout and table without
    // creating anything: false (logged as Load logs it) when Load would
    // refuse it. A host checks a file before it closes the open case.
    static bool Check(BinaryFile& file);
    static bool Check(const Text& dir, const Text& name);

    // For a reader that finds a value outside its range (a temperature not
    // above 0 K, a fraction outside 0..1, a count or index outside its
    // array, a flag outside its values): logs "CaseFileDamaged" naming the
    // record being recalled and its object, and returns false, so the
    // reader can `return CaseFile::Damaged(file);`.
    static bool Damaged(BinaryFile& file);

    // True while a case is being written or read.
    static bool Active();

private:
    static std::vector<int>& RecalledVersions(Viewable* obj);
};

}  // namespace plat
