// UDromiComponentInfo: one record of the older simulator's user component
// bank. The data file ("pureuser.dat" by default) holds a 4-byte header and
// then fixed 240-byte little-endian records; the extra file ("pureuser.idx")
// holds, for record k at byte 28 k + 4, the record's long name (20
// characters), a 32-bit and a 16-bit integer. The values are already in the
// library's units (K, kPa, m3/kmol, kJ/kmol; the ideal-gas enthalpy per unit
// mass); the conversion puts them with value status 10.
#pragma once
#include <cstdint>

#include "databases/ForeignComponent.h"
#include "nexum/Text.h"

class UDromiComponentInfo : public ForeignComponent {
public:
    static constexpr int kHeaderBytes = 4;
    static constexpr int kRecordBytes = 240;
    static constexpr int kExtraBytes = 28;
    static constexpr int kGroupPairs = 10;

    UDromiComponentInfo() = default;

    // Makes the component "<name>.Dromi": family from the flags, formula, the
    // constants, the vapour pressure (Antoine form, ln P[kPa]), the ideal-gas
    // Gibbs energy and enthalpy polynomials and the UNIFAC groups, then
    // completed by the component database manager.
    ComponentInfo* Convert() override;
    // The long name; "deleted." and the rest of it for a name that begins
    // with '.'; the short name while no long name was read.
    Text Name() const override;
    // 1 when the short name differs from the long name (case ignored).
    int NumberOfSynonyms() const override;
    Text Synonym(int i) const override;
    Text SecondKey() const override { return m_formula; }
    Text RecordNumber() const override;
    FenwixEnums::ChemicalFamily Family() const override {
        return static_cast<FenwixEnums::ChemicalFamily>(2);
    }
    // Reads one 240-byte record at the current position, which must be a
    // record boundary. eof is set only when no byte is left; a record cut
    // short fails the parse without it.
    bool Parse(bool& eof, BinaryFile& data) override;
    // Reads the long name of the parsed record from the extra file.
    bool ReadExtra(BinaryFile& extra, int flag) override;

    // What was parsed.
    const Text& ShortName() const { return m_shortName; }
    const Text& LongName() const { return m_longName; }
    int16_t Number() const { return m_number; }
    uint16_t FamilyFlags() const { return m_familyFlags; }
    // The family of the flags: the lowest set bit among bits 0 to 12, else 0.
    int ComponentFamily() const;
    int RecordIndex() const { return m_recordIndex; }

    // The family of a flag word (see ComponentFamily).
    static int FamilyOfFlags(uint16_t flags);

private:
    int m_recordIndex = -1;
    Text m_shortName;
    Text m_longName;
    int16_t m_number = 0;
    uint16_t m_familyFlags = 0;
    float m_tc = 0, m_pc = 0, m_vc = 0, m_omega = 0, m_mw = 0, m_tb = 0, m_liqDensity = 0, m_hform = 0;
    float m_gibbs[3] = {0, 0, 0};
    float m_hcomb = 0, m_omegaSRK = 0, m_vchar = 0, m_thetaA = 0, m_thetaB = 0, m_dipole = 0;
    double m_enthalpy[7] = {0, 0, 0, 0, 0, 0, 0};
    double m_vp[6] = {0, 0, 0, 0, 0, 0};
    float m_vpTmax = 0, m_vpTmin = 0, m_cavett = 0;
    uint8_t m_groups[2 * kGroupPairs] = {};
    float m_rg = 0;
    Text m_formula;
};
