// The PPDS databank converter: it turns the PPDS text databank ("fpcbank.dat"
// and the group file "fmpbank.dat") into the files of the older simulator's
// formats and is what the merged PPDS bank (ForeignDBTypes 6) runs in place
// of reading an index:
//   "ppds.idx" / "ppds.dat"   the binary PPDS bank (built once);
//   "ppdsx.dat"               PPDS entry -> component number of the older
//                             simulator, from "casn.cmp" (built every run);
//   "PUREUSER.IDX" / ".DAT"   the older simulator's user bank, on "Merge";
//   "PPDSTAB.IDX" / ".DAT"    its equation table bank, on "MergeTab".
// Every file is looked for in one folder (the process's current directory
// for the databank index object), names matched without regard to case;
// binary numbers are little-endian, 16-bit values the low two bytes of the
// 32-bit value.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "databases/PPDSEvaluation.h"

class ComponentIndex;

namespace plat {

// The whole of an existing file (name matched without regard to case) into
// out; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& out);
// Writes bytes as the whole file, over a file of that name in any case;
// false when it cannot be written completely.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// One entry of "ppds.idx"; its position in the index table is the PPDS
// entry number.
struct PPDSIndexEntry {
    std::string name;     // up to 72 characters
    std::string cas;      // up to 16 characters
    std::string formula;  // up to 20 characters
    int32_t nelId = -32767;
    int32_t recordNumber = -32767;
    int32_t position = 0;  // of the record in "ppds.dat"
};

// One entry of the group file as the converter reads it.
struct PPDSGroupSlot {
    int32_t recordNumber = -32767;
    int32_t ids[10] = {};
    int32_t counts[10] = {};
    double q = -32767.0;
    double r = -32767.0;
};

// One entry of "ppdsx.dat".
struct PPDSCrossReference {
    int32_t nelId = -32767;
    int32_t number = -32767;  // component number of the older simulator
};

// One record of the older simulator's user bank (in memory).
struct UserBankRecord {
    char name[21] = {};
    uint32_t flags = 0xe9ffbfu;
    char shortName[13] = {};
    int32_t number = -32767;
    int32_t secondNumber = -32767;
    uint32_t family = 1u << 2;
    // Tc, Pc, Vc, omega, MW, Tb, liquid density, Hf, (unused), Hcomb,
    // second omega, V*, viscosity A, viscosity B, dipole moment.
    float constants[15];
    // H0..H5 and a seventh value, then A, B, C, D, E, F of ln P.
    double coefficients[13];
    // Upper and lower limits of ln P, Cavett parameter, two unused values,
    // radius of gyration.
    float tail[6];
    char formula[14] = {};
    uint8_t groups[20] = {};  // count, group number for ten groups

    UserBankRecord();
};

class PPDSConverter {
public:
    // Files in folder dir ("" the current directory; else ending in '/').
    explicit PPDSConverter(std::string dir = std::string());

    // The whole read-or-build: the binary bank unless "ppds.idx" exists, the
    // cross-reference, then "Merge" and "MergeTab" asked through the host.
    // False when "ppds.dat", "casn.cmp" or "ppdsx.dat" cannot be used.
    bool Run();

    // Writes "ppds.idx" and "ppds.dat" from "fpcbank.dat" unless "ppds.idx"
    // exists. 0, or -3 when "fpcbank.dat" is missing, a file cannot be
    // created or the six header lines are not there.
    int BuildBinaryBank();
    // Writes "ppdsx.dat" from the index table and "casn.cmp". False when
    // "ppds.dat" or "casn.cmp" is missing or "ppdsx.dat" cannot be created.
    bool BuildCrossReference();
    // Loads the tables the later passes use; false when the file is missing.
    bool LoadIndexTable();
    bool LoadCrossReference();
    void LoadGroupTable();
    // The binary record of entry i; false when it cannot be read.
    bool LoadRecord(int entry, PPDSBankRecord& record) const;

    // The user-bank pass; 0, or -3 (files that cannot be created, a record
    // that cannot be loaded, numbers beyond 10000).
    int MergeUserBank();
    // Builds the user-bank record of entry i (number: the cross-referenced
    // one, or the next new number). 0 or -3.
    int BuildUserRecord(int entry, UserBankRecord& record);
    // The equation table pass; 0, or -3 when its files cannot be created.
    int BuildTableBank();

    const std::vector<PPDSIndexEntry>& IndexTable() const { return m_index; }
    const std::vector<PPDSCrossReference>& CrossReference() const { return m_xref; }
    const std::vector<PPDSGroupSlot>& GroupTable() const { return m_groups; }
    // -32767 when "fmpbank.dat" could not be opened.
    int GroupCount() const { return m_groupCount; }
    std::string Path(const std::string& name) const;

private:
    int CrossReferencedNumber(int entry) const;
    const PPDSGroupSlot* GroupSlotOf(int32_t recordNumber) const;
    bool PrefillFromOwnDatabase(int32_t number, UserBankRecord& record) const;
    void FitUserVapourPressure(const PPDSBankRecord& rec, UserBankRecord& out) const;
    void FitUserEnthalpy(const PPDSBankRecord& rec, UserBankRecord& out) const;
    void UserCavett(const PPDSBankRecord& rec, UserBankRecord& out) const;
    void UserCharacteristicVolume(const PPDSBankRecord& rec, UserBankRecord& out) const;
    void UserViscosity(const PPDSBankRecord& rec, UserBankRecord& out) const;

    std::string m_dir;
    std::vector<PPDSIndexEntry> m_index;
    std::vector<PPDSCrossReference> m_xref;
    std::vector<PPDSGroupSlot> m_groups;
    int m_groupCount = -32767;
    // "ppds.dat" as last read, kept for the record loads of one pass.
    mutable std::string m_bank;
    mutable bool m_bankRead = false;
    int32_t m_lastUserNumber = 3500;
};

// The Cavett parameter from the reduced normal boiling point Tr = Tb/Tc and
// h = dHvap(Tb) / Tc / 4.1868 (dHvap in kJ/kmol), by the accelerated
// fixed-point iteration of the converter. -32767.0 when it does not
// converge in 100 steps (reported) or the acceleration breaks down.
double PPDSCavettParameter(double Tr, double h);

// The read-or-build of the merged PPDS bank: the converter in the current
// directory. The index keeps no entries.
bool PPDSReadOrBuild(ComponentIndex& index);

}  // namespace plat
