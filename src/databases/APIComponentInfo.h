// APIComponentInfo: one record of the API databank ("apicmp.dat" by
// default). After the file's header line every line holds a record number
// (4 characters), two blanks, a keyword (8 characters) and the keyword's
// fields; the record ends where the number changes. Values are in US
// customary units (degrees F, psia, Btu/lb, lb/gal, ft3/lb, cSt) and are
// converted with exact factors into the library's units (K, kPa, kJ/kmol,
// kg/m3, m3/kmol, mPa s); value status 9. A value of -9.99999 means none.
#pragma once
#include <cstdint>

#include "databases/FixedColumnReader.h"
#include "databases/ForeignComponent.h"
#include "nexum/Text.h"

class APIComponentInfo : public ForeignComponent {
public:
    // The keywords in their order (a keyword's number is its position + 1).
    static constexpr int kKeywordCount = 37;
    static const char* const kKeywords[kKeywordCount];

    APIComponentInfo();

    // Makes the component "<name>.API": formula, constants and, from two
    // points each, the vapour pressure (normal boiling point and 100 F) and
    // the liquid viscosity (100 F and 210 F) as ln Y = A + B/T; then completed
    // by the component database manager.
    ComponentInfo* Convert() override;
    Text Name() const override { return m_name; }
    int NumberOfSynonyms() const override { return 0; }
    Text Synonym(int) const override { return Text(); }
    Text SecondKey() const override { return m_formula; }
    // The search number.
    Text RecordNumber() const override;
    FenwixEnums::ChemicalFamily Family() const override {
        return static_cast<FenwixEnums::ChemicalFamily>(2);
    }
    // Reads the lines of one record. A line with an unknown keyword is
    // reported ("APIUnknownPropertyID") and skipped; a line of another
    // record number ends the record and is left to be read next. A malformed
    // line, or a record without a name, fails the parse.
    bool Parse(bool& eof, BinaryFile& data) override;

    // What was parsed: the value of a keyword by number (4 to 37), -32767.0
    // when absent.
    double Value(int keyword) const;
    const Text& Note(int keyword) const;
    int32_t SearchNumber() const { return m_searchNumber; }
    const Text& Formula() const { return m_formula; }

private:
    bool ParseLine(int keyword);

    FixedColumnReader m_reader;
    int32_t m_recordNumber = -32767;
    int32_t m_searchNumber = -32767;
    Text m_name;
    Text m_formula;
    double m_values[kKeywordCount + 1];
    Text m_notes[kKeywordCount + 1];
};
