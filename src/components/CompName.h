// CompName: one name of a component that the component database manager can
// offer, with the component's formula, id and family and a packed word that
// tells where the component's record lies.
#pragma once
#include <cstdint>

#include "components/EquationEnums.h"
#include "nexum/Text.h"

class BinaryFile;
class ComponentInfo;

class CompName {
public:
    // Packed word: bits 0-25 the record offset in the databank file, bits
    // 26-29 the databank file index (15: held internally by the manager),
    // bit 30 the main-name flag, bit 31 the ASCII-database flag.
    static constexpr uint32_t kOffsetMask = 0x03FFFFFFu;
    static constexpr int kFileShift = 26;
    static constexpr uint32_t kFileMask = 0x3C000000u;
    static constexpr uint32_t kMainNameBit = 0x40000000u;
    static constexpr uint32_t kAsciiDBBit = 0x80000000u;
    static constexpr int kInternalFile = 15;

    CompName() = default;
    CompName(const Text& name, long id);
    CompName(const Text& name, const Text& formula, long id, FenwixEnums::ChemicalFamily f);
    CompName(const Text& name, const Text& formula, long id, FenwixEnums::ChemicalFamily f,
             unsigned long packed);
    CompName(const CompName&) = default;
    CompName& operator=(const CompName&) = default;

    const Text& GetName() const { return m_name; }
    const Text& GetFormula() const { return m_formula; }
    long GetId() const { return m_id; }
    FenwixEnums::ChemicalFamily GetFamily() const { return m_family; }
    uint32_t GetPackedWord() const { return m_packed; }
    void SetName(const Text& name) { m_name = name; }
    void SetFormula(const Text& formula) { m_formula = formula; }
    void SetFamily(FenwixEnums::ChemicalFamily f) { m_family = f; }
    void SetId(long id) { m_id = id; }

    // Sets the record offset and file index; the two flags are kept. Each
    // value is masked to its field.
    void SetOffset(long offset, int fileIndex);
    long GetOffset() const { return static_cast<long>(m_packed & kOffsetMask); }
    int GetDBFileIndex() const { return static_cast<int>((m_packed & kFileMask) >> kFileShift); }
    void SetMainName() { m_packed |= kMainNameBit; }
    unsigned char MainName() const { return (m_packed & kMainNameBit) ? 1 : 0; }
    void SetAsciiDB() { m_packed |= kAsciiDBBit; }
    unsigned char IsAsciiDB() const { return (m_packed & kAsciiDBBit) ? 1 : 0; }
    // File index 15; the offset is kept.
    void SetInternal() { m_packed |= kFileMask; }
    unsigned char IsHypo() const { return m_id > 9999 ? 1 : 0; }

    // Case-insensitive comparison of the names: negative, zero or positive.
    // The sort order of every name list.
    int LessThan(const CompName& other) const;

    // Name 0, formula, id and family from the component.
    void Update(ComponentInfo* component);

    // Record: version 2 (byte), packed word (u32), name, formula, id (i32),
    // family (i32). False at the first failed write.
    unsigned char Store(BinaryFile& file) const;
    // Reads a record of version 2, or of version 1, whose flag byte stands
    // for the main-name flag. False at the first failed read, and the entry
    // is then left as it was.
    unsigned char Recall(BinaryFile& file);

private:
    Text m_name;
    Text m_formula;
    int32_t m_id = 0;
    FenwixEnums::ChemicalFamily m_family = static_cast<FenwixEnums::ChemicalFamily>(0);
    uint32_t m_packed = 0;
};
