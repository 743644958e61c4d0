// PPDSComponentInfo: one record of the PPDS text databank (data file
// "fpcbank.dat", group file "fmpbank.dat"). A record starts at a marker line
// " ####<START OF RECORD>####" with the record number and two header codes;
// keyword lines follow (columns 3-8), scalar values in columns 11-25 and
// equation blocks of six lines (form, bounds, ten coefficients). The group
// file holds UNIQUAC r, q and UNIFAC groups by "nel-id". The record parses
// itself with the fixed-column reader and converts itself into a new
// component with value status 8 (kPa, K, kJ/kmol, the PPDS equations in the
// library's Ppds shapes).
#pragma once
#include <cstdint>

#include "databases/FixedColumnReader.h"
#include "databases/ForeignComponent.h"
#include "nexum/Text.h"

class PPDSComponentInfo : public ForeignComponent {
public:
    static constexpr int kScalarCount = 31;
    static constexpr int kBlockCount = 12;
    static constexpr int kCoefficients = 10;
    static constexpr int kMaxGroups = 10;

    // Scalars by index: 0 the record's "nel-id", 1 the group file's, then
    // "class" (2) to "gf-liq" (30) in keyword order.
    enum Scalar : int {
        sNelId = 0,
        sGroupNelId,
        sClass,
        sPolar,
        sMolWt,
        sTCrit,
        sPCrit,
        sVCrit,
        sRhoCr,
        sTTrpt,
        sPTrpt,
        sTMelt,
        sTBoil,
        sHfLiq,
        sHfVap,
        sTFlsh,
        sTAuto,
        sLFlsh,
        sUFlsh,
        sSolpar,
        sOmega,
        sHomAf,
        sDipole,
        sRadGr,
        sHv25c,
        sSv25c,
        sParach,
        sH0Int,
        sS0Int,
        sGfVap,
        sGfLiq
    };
    // Equation blocks in keyword order.
    enum Block : int {
        bCpLiq,
        bRholiq,
        bLamLq,
        bEtaLq,
        bCp0G,
        bLam0G,
        bEta0G,
        bPSat,
        bDelH,
        bSurten,
        bHLiq,
        bSLiq
    };

    struct ScalarItem {
        double value = -32767.0;
        Text codes[2];
    };
    struct EquationItem {
        Text codes[2];
        int32_t form = -32767;
        double Tmin = -32767.0;
        double Tmax = -32767.0;
        double c[kCoefficients] = {-32767.0, -32767.0, -32767.0, -32767.0, -32767.0,
                                   -32767.0, -32767.0, -32767.0, -32767.0, -32767.0};
    };

    PPDSComponentInfo() = default;

    // Makes the component "<name>.PPDS" through the component database
    // manager: identity, constants, nine equations, UNIFAC groups, then the
    // manager's completion. Null when no component can be made.
    ComponentInfo* Convert() override;
    Text Name() const override { return m_name; }
    int NumberOfSynonyms() const override { return 0; }
    Text Synonym(int) const override { return Text("Nada!"); }
    Text SecondKey() const override { return m_formula; }
    Text RecordNumber() const override;
    // The family of the "class" value (2 for an unknown or empty class).
    FenwixEnums::ChemicalFamily Family() const override;
    // Reads one record from its marker line to the next marker line (left
    // to be read next) or the end of the file. False at the end of the file
    // (eof set) or on a line that does not read.
    bool Parse(bool& eof, BinaryFile& data) override;
    // The record's UNIQUAC and UNIFAC data from the group file, found by
    // "nel-id"; flag 1 (the index build) does nothing. False when the group
    // file's header or an entry does not read.
    bool ReadExtra(BinaryFile& extra, int flag) override;

    // What was parsed.
    int32_t Number() const { return m_recordNumber; }
    const Text& HeaderCode(int i) const { return m_headerCodes[i & 1]; }
    const Text& CASNumber() const { return m_cas; }
    const Text& Formula() const { return m_formula; }
    const ScalarItem& ScalarAt(int i) const { return m_scalars[i]; }
    const EquationItem& BlockAt(int i) const { return m_blocks[i]; }
    double R() const { return m_r; }
    double Q() const { return m_q; }
    int NumberOfGroups() const { return m_nGroups; }
    int32_t GroupId(int i) const { return m_groupIds[i]; }
    int32_t GroupCount(int i) const { return m_groupCounts[i]; }

private:
    bool HandleKeyword(int keyword, bool& eof);
    bool ReadBlock(EquationItem& block, bool& eof);
    bool ReadCodes(Text* codes, bool& eof);

    FixedColumnReader m_reader;
    Text m_headerCodes[2];
    int32_t m_recordNumber = -32767;
    Text m_name;
    Text m_nameCodes[2];
    Text m_cas;
    Text m_casCodes[2];
    Text m_formula;
    Text m_formulaCodes[2];
    ScalarItem m_scalars[kScalarCount];
    bool m_nelIdRead = false;
    double m_r = -32767.0;
    double m_q = -32767.0;
    Text m_uniquacCode;
    int32_t m_nGroups = 0;
    int32_t m_groupIds[kMaxGroups] = {};
    int32_t m_groupCounts[kMaxGroups] = {};
    Text m_unifacCode;
    EquationItem m_blocks[kBlockCount];
};

namespace plat {

// The library's UNIFAC group number of a PPDS group id; -32767 for an id
// without one (59 to 63) or outside 1 to 90.
int PPDSGroupNumber(int ppdsGroupId);
// The family of a PPDS "class" value (truncated); 2 for any other value.
int PPDSFamilyOfClass(double classValue);
// Sets the data file to the first marker line at or after its position;
// false at the end of the file.
bool PPDSSkipToMarker(BinaryFile& data);

}  // namespace plat
