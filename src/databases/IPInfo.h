// IPInfo: one interaction-parameter set of a component manager. For one model
// key ("pr", "nrtl", "cn", ...) and the components of the manager it holds a
// vector of m parameters for every ordered component pair, with a status byte
// and a modified flag per entry. Entry (i, j, k) lies at i * IStride + j *
// JStride + k; -32767.0 marks an empty entry.
//
// Each parameter has a kind: symmetric (one value per pair, kept under the
// pair whose first index is the larger), antisymmetric (k(j, i) = -k(i, j))
// or asymmetric (both directions independent).
#pragma once
#include <cstdint>
#include <vector>

#include "nexum/Text.h"

class BinaryFile;
class ComponentManager;
class IPManager;
class QnTokenFile;

// How an entry was obtained, one byte per entry. Codes 0-15 are named by the
// host keys "MethodBib<code>" (8 by "MethodBibx"); 255 means none and ends a
// list of methods. Codes 16-28 are the user-file forms of 0-15 (see
// WriteModifiedPair) and are kept as read.
enum IPEstimationMethods : unsigned char {
    IPMethodUNIFACVLE = 0,
    IPMethodUNIFACLLE = 1,
    IPMethodRegularSolution = 2,
    IPMethodInsoluble = 3,
    IPMethodHenryLaw = 4,
    IPMethodHydrocarbonKij = 5,
    IPMethodWaterKij = 6,
    IPMethodZeroKij = 7,
    IPMethodUserSpecified = 8,
    IPMethodDatabase = 9,
    IPMethodInfiniteDilution = 10,
    IPMethodInfDilUNIFAC = 11,
    IPMethodAzeotrope = 12,
    IPMethodDefaultAlpha = 13,
    IPMethodNotSet = 14,
    IPMethodCorrelation = 15,
    IPMethodNone = 255
};

// The pair type of the Chien-Null set, held as the last parameter of a pair.
enum ChienNullKijTypes : int {
    CNHenryPair = 0,        // no interaction; P0 and P1 hold a Henry's-constant fit
    CNEnergy = 1,           // a = P0 + P1/T + P2 T
    CNEnergyAlt = 2,        // a = P3 + P4/T + P5 T
    CNVolumeEnergy = 3,     // a = P6 + P7/T + P8 T with liquid volumes
    CNNRTLForm = 4,         // tau = P9 + P10/T, alpha = P11
    CNRegularSolution = 5,  // solubility parameters, no pair parameters
    CNDirect = 6,           // A = P12 + P13/T, S = V = P14
    CNNoCoefficients = 7
};

class IPInfo {
public:
    static constexpr double kEmpty = -32767.0;
    // GetSameKijStatus of a pair whose parameters differ in status.
    static constexpr unsigned char kMixedStatus = 29;
    // Kinds of a parameter.
    enum Kind : uint32_t { Symmetric = 0, AntiSymmetric = 1, Asymmetric = 2 };

    // An empty set: no arrays, empty texts, no method list.
    explicit IPInfo(ComponentManager* cm);
    // Copies own their arrays.
    IPInfo(const IPInfo&) = default;
    IPInfo& operator=(const IPInfo&) = default;
    ~IPInfo();

    // Keeps the texts, derives the kinds from the pattern ('s' symmetric, '-'
    // antisymmetric, '1' asymmetric; other characters, such as '2', add no
    // parameter) and lays out an empty matrix (status 14, flags clear) for the
    // manager's present components.
    void Setup(const Text& pattern, const Text& originatingDatabase, const Text& name,
               const Text& bibliographyName);
    // Copies the n codes of list and ends the copy with 255. A null list or a
    // negative n leaves the set without a list.
    void SetupEstimationMethods(int n, const unsigned char* list);
    // Codes before the terminator; 0 without a list.
    int NEstimationMethods() const;
    // Code n; 255 without a list or past its end.
    IPEstimationMethods EstimationMethodAt(int n) const;

    // Parameter k of the pair; a symmetric parameter is read from (larger,
    // smaller). -32767.0 for an index outside the set.
    double GetKij(int i, int j, int k) const;
    // The address GetKij reads; null outside the set.
    double* GetKijAddr(int i, int j, int k);
    // Address of entry (i, j, k) as stored; null outside the set.
    double* IJK(int i, int j, int k);
    // Flat index of (i, j, k); -1 outside the set.
    int Map3D(int i, int j, int k) const;

    // Stores a value: a symmetric parameter under (larger, smaller), an
    // antisymmetric one also as -value under (j, i) (the empty value stays
    // empty). Both entries get the status and their modified flags; the set
    // and the matrix count as modified. Nothing happens outside the set.
    void PutKij(int i, int j, int k, double value, IPEstimationMethods method);
    // Value and status of (i, j, k) only; no flags.
    void VectorPut(int i, int j, int k, double value, IPEstimationMethods method);
    // Stores the values of a database record, one per pattern character: 's'
    // both directions of the next parameter, '-' -value forward and value
    // backward, '1' the forward direction of the next parameter, '2' the
    // backward direction of the next asymmetric parameter that has not had
    // one; other characters skip their value. Statuses become method; no
    // modified flags.
    void SetVectorFromDB(int i, int j, const double* values, IPEstimationMethods method);
    // Status of (i, j, k) and (j, i, k), both flagged, the set modified.
    void SetKijStatus(int i, int j, int k, IPEstimationMethods method);
    void SetVectorKijStatus(int i, int j, IPEstimationMethods method);
    // 14 outside the set.
    IPEstimationMethods GetKijStatus(int i, int j, int k) const;
    // The status of (i, j, 0) when every parameter of the pair has it (or m
    // < 2); 29 otherwise.
    IPEstimationMethods GetSameKijStatus(int i, int j) const;
    // User status: 8 or 16 to 28.
    bool IsUserStatus(int i, int j) const;
    bool IsUserStatus(int i, int j, int k) const;
    unsigned char GetModifiedPair(int i, int j, int k) const;
    // A number that changes whenever a value of the set may have changed
    // (a put, a layout change, or an entry address handed out for writing);
    // numbers are drawn from one sequence, so a set never shows a number it
    // showed before. Models keeping the parameters in arrays of their own
    // read them again when it has moved.
    uint64_t ModificationCount() const { return m_modificationCount; }
    void NoteModification() { m_modificationCount = NextModificationNumber(); }
    // Clears every entry flag, set modified and matrix modified.
    void ClearModified();
    bool IsModified() const { return m_setModified != 0; }
    bool IsMatrixModified() const { return m_matrixModified != 0; }

    // Kind 0 or 1 / kind 1.
    bool IsSymmetric(int k) const;
    bool IsNegSymmetric(int k) const;
    // Kind of parameter k; Asymmetric outside the set.
    Kind GetKind(int k) const;

    const Text& GetName() const { return m_name; }
    const Text& GetOriginatingDB() const { return m_originatingDB; }
    const Text& GetBibliographyName() const { return m_bibliographyName; }
    const Text& GetPattern() const { return m_pattern; }
    int GetVectorLength() const { return m_m; }
    int GetNComponents() const { return m_nc; }
    uint32_t GetIStride() const { return m_iStride; }
    uint32_t GetJStride() const { return m_jStride; }
    ComponentManager* GetComponentManager() const { return m_cm; }

    // The Chien-Null type of the pair: parameter m - 1 by the rule of GetKij,
    // truncated; -32767 when it is empty or not a number.
    ChienNullKijTypes ChienNullKijType(int i, int j) const;
    // For the set "cn" or "CN": the first parameter of the view's pane for
    // the pair's type (pane for type 1, and for type 0 when pane < 2; + 3, 6,
    // 9, 12 for types 2, 3, 4, 6; -32767 for types 0 (pane >= 2), 5 and 7).
    // Every other set: pane.
    int GetPaneIndex(int i, int j, int pane) const;

    // A component was inserted at index (0 to nc): row and column index are
    // empty, every other entry keeps its pair. An index outside is ignored.
    void AddedComponent(int index);
    // The component at index (0 to nc - 1) was removed with its row and column.
    void RemovedComponent(int index);

    // Appends the modified pairs (i > j) to the user file "<key>u.txt" of the
    // last interaction-parameter directory, as a block after the file's first
    // word "IP_76z5d", and clears every modified flag. False, with
    // "qncannotopenipuser" or "qncannotcreateipuser", when the file cannot be
    // opened or created, or when a write fails (flags are then kept).
    bool WriteModified();
    // One record: ids of i and j, k, the user-file status, the value of (i, j,
    // k) and that of (j, i, k) ((i, j, k) again for a symmetric parameter).
    bool WriteModifiedPair(QnTokenFile& file, int i, int j, int k);

    // Writes the set into the older-format user database ("<key>user.dat"
    // and ".idx", "svuser" for "prsv", "virialus", "rkistusr" for "hmix") in
    // the "Executable" directory. False for a key without that format or
    // when a file cannot be written.
    bool WriteDromiDataBase();

    // Case record, version 4. A set that was not modified stores its name
    // only; RecallFixUp then reads it again from the databases.
    bool StoreClassData(BinaryFile& file) const;
    // Reads versions 1 to 4; false, with the set unchanged, at the first
    // failed read or on a record that does not describe a consistent set.
    bool RecallClassData(BinaryFile& file);
    bool RecallFixUp(IPManager* manager);

private:
    bool ValidEntry(int i, int j, int k) const;
    size_t At(int i, int j, int k) const {
        return static_cast<size_t>(i) * m_iStride + static_cast<size_t>(j) * m_jStride +
               static_cast<size_t>(k);
    }

    static uint64_t NextModificationNumber();

    std::vector<double> m_values;
    uint64_t m_modificationCount = NextModificationNumber();
    uint32_t m_iStride = 0;
    uint32_t m_jStride = 0;
    int32_t m_nc = 0;
    int32_t m_m = 0;
    unsigned char m_setModified = 0;
    std::vector<unsigned char> m_entryModified;
    unsigned char m_matrixModified = 0;
    Text m_pattern;
    Text m_bibliographyName;
    std::vector<uint32_t> m_kinds;
    std::vector<unsigned char> m_status;
    Text m_name;
    Text m_originatingDB;
    ComponentManager* m_cm = nullptr;
    // The codes and their terminator 255; empty when the set has no list.
    std::vector<unsigned char> m_methods;
};
