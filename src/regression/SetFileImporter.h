// SetFileImporter: reads the data-set files (".set") of the older regression
// program into reg_info records and hands them to a fluid-phase experiment.
// A ".set" file is whitespace-separated tokens: the component count C, the C
// component ids in the order of the file's composition columns, the number
// of sets M, then each set: its code, its name, its point count P, its
// objective-function code, its weight, for isothermal and isobaric kinds the
// constant temperature (K) or pressure (kPa), and P points (a weight and the
// columns of its kind; the last mole fraction of each phase is not in the
// file). Every error says where it is: the line and the token.
//
// The file is read whole before any set is handed over: one error anywhere
// adds nothing of the file.
#pragma once
#include <cstdint>
#include <vector>

#include "nexum/Tokenizer.h"
#include "regression/RUZDataBase.h"

class ComponentList;
class FluidPhaseDataSetOwner;

class SetFileImporter : public Tokenizer {
public:
    explicit SetFileImporter(FluidPhaseDataSetOwner* experiment);
    ~SetFileImporter() override;
    SetFileImporter(const SetFileImporter&) = delete;
    SetFileImporter& operator=(const SetFileImporter&) = delete;

    // The whole import: a file chosen through the host's file dialogue, read,
    // and its sets added to the experiment. True when they were added; false
    // with a trace message (no package, fewer than two components, an error
    // in the file) or without one (no file chosen).
    bool Import();
    // Reads a source already opened (the file of Import, or a text) and adds
    // its sets; the same checks and messages as Import after the dialogue.
    bool ImportFrom(TokenProvider* source);
    // One data set into the record; false with the trace message of the
    // first token of the wrong kind (the tokenizer is closed then).
    bool ReadDataSet(reg_info* record);
    // One integer token; on any other token "ErrorReadingFile" with its line
    // and text, and the tokenizer is closed.
    bool ReadInteger(int* value);

    // The records read (kept until the importer dies).
    RUZDataSetList& Records() { return m_records; }
    // The DataType of a set code and the OFType of an objective-function
    // code of the file; -32767 outside the tables.
    static int32_t DataTypeOfSetCode(int code);
    static int32_t OFTypeOfCode(int code);

private:
    bool ReadNumber(double* value);
    bool ReadName(Text* name);
    // Traces "ErrorReadingFile" for the token and closes the tokenizer.
    bool Fail(const Token& token);
    ComponentList* PackageList() const;
    // The package's components when there are two or more; null after the
    // trace "NoFluidPackage" or "NeedTwoCompsInFluidPackage" otherwise.
    ComponentList* CheckedPackageList() const;

    FluidPhaseDataSetOwner* m_experiment;
    RUZDataSetList m_records;
    std::vector<uint8_t> m_flags;
    std::vector<int32_t> m_ids;
    int32_t m_count = -32767;
    int m_lastLine = 0;  // of the last token read as it should be
};
