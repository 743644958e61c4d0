// DDBComponentInfo: one record of the DDB databank ("ddbcmp.dat" by
// default): three fixed-column text lines after the file's header line.
// Line 1: number, name, Antoine A, B, C (log10 P[mmHg], t in degrees C) with
// their range (integer degrees C), molecular weight, liquid density (g/cm3),
// UNIQUAC r and q. Line 2: formula, second name, Tc (K), Pc (atm), Vc
// (cm3/mol), acentric factor, dipole moment, melting point (degrees C) and
// heat of fusion (kcal/mol). Line 3: the UNIFAC groups (count * 1000 + DDB
// group) and the CAS number. The conversion gives the library's units
// (K, kPa, m3/kmol, kg/m3, kJ/kmol) with value status 7.
#pragma once
#include <cstdint>

#include "databases/FixedColumnReader.h"
#include "databases/ForeignComponent.h"
#include "nexum/Text.h"

class DDBComponentInfo : public ForeignComponent {
public:
    static constexpr int kGroupEntries = 15;

    DDBComponentInfo() = default;

    // Makes the component "<second name>.DDB": names, formula, CAS and DDB
    // numbers, the constants, the Antoine vapour pressure as
    // ln P[kPa] = A' + B'/(T + C') and the UNIFAC groups (none at all when
    // one entry has no subgroup of the library), then completed by the
    // component database manager.
    ComponentInfo* Convert() override;
    Text Name() const override { return m_name2; }
    // 1 when the name of line 1 differs from the second name.
    int NumberOfSynonyms() const override;
    // The name of line 1 when there is a synonym, else "BOGUS!!".
    Text Synonym(int i) const override;
    Text SecondKey() const override { return m_formula; }
    Text RecordNumber() const override;
    FenwixEnums::ChemicalFamily Family() const override {
        return static_cast<FenwixEnums::ChemicalFamily>(2);
    }
    // Reads the three lines of one record; blank lines before it are passed
    // over. eof is set when no record line is left. A malformed or missing
    // line, a group count outside 0 to 15 or a record without any name fails
    // the parse.
    bool Parse(bool& eof, BinaryFile& data) override;

    // The library's UNIFAC subgroup of a DDB group number (1 to 120); 0 when
    // the group has none.
    static int LibrarySubgroup(int ddbGroup);

    // What was parsed.
    int32_t Number() const { return m_number; }
    const Text& Name1() const { return m_name1; }
    int32_t GroupCount() const { return m_groupCount; }
    int32_t GroupEntry(int i) const { return i >= 0 && i < kGroupEntries ? m_groups[i] : 0; }
    const Text& CASNumber() const { return m_cas; }

private:
    bool ReadRecordLine(bool first, bool& eof);

    FixedColumnReader m_reader;
    int32_t m_number = -32767;
    Text m_name1;
    double m_antoine[3] = {-32767.0, -32767.0, -32767.0};
    int32_t m_tLow = -32767, m_tHigh = -32767;
    double m_mw = -32767.0, m_density = -32767.0, m_unused1 = -32767.0, m_r = -32767.0, m_q = -32767.0;
    int32_t m_unusedInt[2] = {-32767, -32767};
    double m_unused2[3] = {-32767.0, -32767.0, -32767.0};
    Text m_formula;
    Text m_name2;
    double m_tc = -32767.0, m_pc = -32767.0, m_vc = -32767.0, m_omega = -32767.0, m_dipole = -32767.0;
    double m_meltingPoint = -32767.0, m_heatOfFusion = -32767.0;
    int32_t m_groupCount = 0;
    int32_t m_groups[kGroupEntries] = {};
    Text m_cas;
};
