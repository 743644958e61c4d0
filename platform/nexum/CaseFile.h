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

// Bounds of the counts and steps a case record may hold. A reader checks
// each count against its bound (and against the bytes left, BinaryFile::Fits)
// before it allocates, loops or traces anything; a value outside its bound is
// a damaged record (CaseFile::Damaged), not an instruction to allocate or to
// run for hours. Each bound lies far beyond what any object stores.
//
//   what is counted                          bound                 stored by default
//   components of a package or a record      kComponents           2 to a few dozen
//   phase records of a flash                 kPhaseRecords         4
//   iterations of a flash                    kFlashIterations      50 to a few hundred
//   points of one envelope branch            kEnvelopePoints       60
//   Newton iterations an envelope step aims  kEnvelopeIterations   3
//   largest envelope step (ln units)         kEnvelopeStep         0.5
//   first envelope step (kPa)                kEnvelopeFirstStep    250
//   envelope tolerances                      kEnvelopeTolerance    1e-14
//   largest composition-envelope step        kCompositionStep      0.1
//   steps of a property-table axis           kTableSteps           20
//   points of a data set                     kDataPoints           a few dozen
//   constants or equations of one compound   kCompoundItems        54 and 33
//   coefficients of one equation             kCoefficients         up to 10
namespace caselimit {
constexpr int32_t kComponents = 10000;
constexpr int32_t kPhaseRecords = 16;
constexpr int32_t kFlashIterations = 100000;
constexpr int32_t kEnvelopePoints = 10000;
constexpr int32_t kEnvelopeIterations = 100;
// A step below 1e-4 in ln P (0.01 %) or above 5 (a factor of 150) makes no
// envelope; with kEnvelopePoints it bounds the work of one trace.
constexpr double kEnvelopeStepMin = 1e-4;
constexpr double kEnvelopeStepMax = 5.0;
// The first step of a P-T trace: above 0 and at most the highest pressure a
// trace reaches (kPa).
constexpr double kEnvelopeFirstStep = 1.0e5;
// Tolerances of a converged point: not negative and at most 1 (a sum of
// squared residuals or corrections in ln units).
constexpr double kEnvelopeTolerance = 1.0;
// The step of a composition envelope is a mixing fraction.
constexpr double kCompositionStep = 1.0;
constexpr int32_t kTableSteps = 60000;
constexpr int32_t kDataPoints = 100000;
constexpr int32_t kCompoundItems = 1000;
constexpr int32_t kCoefficients = 64;
}  // namespace caselimit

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
    // above 0 K, a pressure not above 0, a value not finite, a fraction
    // outside 0..1, a count or index outside its array or bound, a flag
    // outside its values): logs "CaseFileDamaged" naming the record being
    // recalled and its object, and returns false, so the reader can
    // `return CaseFile::Damaged(file);`.
    static bool Damaged(BinaryFile& file);
    // For an object that a recall drops after reading it (a package whose
    // set-up cannot be rebuilt): the load is partial and names it. Nothing
    // outside a recall, or for an object the recall did not make.
    static void Dropped(const Viewable* obj);
    // Whether the recall under way made the object and did not read its
    // record whole (false outside a recall).
    static bool WasDropped(const Viewable* obj);
    // For an owner that takes a recalled object as its own, to delete it
    // with itself (a package its set-up, a manager its list): true when the
    // case agrees, that is the object was stored under that owner and no
    // other owner has taken it. Otherwise the case contradicts itself (a
    // record of another object read in place of the owner's): logs
    // "CaseFileDamaged" naming the record being recalled and returns false,
    // and the owner must leave the object alone. At the end of the recall an
    // object its owner holds is never also the case's to delete, whatever
    // its "owned" byte says. True outside a recall and for an object this
    // recall did not make.
    static bool Held(const Viewable* owner, const Viewable* obj);

    // The ranges recalled values are checked against; each also takes the
    // empty value (-32767) that marks a value never given.
    // Finite and not negative (a flow, an amount).
    static bool NotNegative(double v) { return v == kEmpty || (v >= 0.0 && v <= kLargest); }
    // A temperature (K): finite and above absolute zero as the host reads it
    // (in degrees Celsius, so that no recalled temperature shows as
    // -273.15 C: 1e-300 K is not one a host can give).
    static bool Temperature(double v) {
        return v == kEmpty || (v > 0.0 && v <= kLargest && (v - kZeroCelsius) + kZeroCelsius > 0.0);
    }
    // A pressure: finite and above 0.
    static bool Pressure(double v) { return v == kEmpty || (v > 0.0 && v <= kLargest); }
    // In 0..1, give or take rounding (a phase or mole fraction).
    static bool Fraction(double v) { return v == kEmpty || (v >= -kFractionSlack && v <= 1.0 + kFractionSlack); }
    // Finite (not a number nor an infinity).
    static bool Finite(double v) { return v >= -kLargest && v <= kLargest; }
    // An index into an array of n entries, or the empty value when allowed.
    static bool Index(int64_t i, int64_t n, bool emptyAllowed) {
        return (i >= 0 && i < n) || (emptyAllowed && i == static_cast<int64_t>(kEmpty));
    }

    // True while a case is being written or read.
    static bool Active();

private:
    static constexpr double kEmpty = -32767.0;
    static constexpr double kZeroCelsius = 273.15;
    static constexpr double kFractionSlack = 1e-9;
    static constexpr double kLargest = 1.7976931348623157e308;
    static std::vector<int>& RecalledVersions(Viewable* obj);
};

}  // namespace plat
