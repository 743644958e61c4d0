// The values a numeric host variable takes, and the one check every setter
// runs before it converts or stores a number the host hands over.
//
// A host may pass any double: NaN, an infinity, 1e300. A setter describes
// what its variable takes as a HostRange and asks AcceptHostValue (a real
// number) or AcceptHostInt (a count, flag or choice). Both test the double
// first, so nothing outside the range is ever converted; a refusal is
// reported as "SpecRange" with three arguments, the variable's path, the
// value as the host gave it and the range the variable takes, and the
// caller keeps its earlier value.
#pragma once
#include <cstddef>
#include <limits>

#include "nexum/Text.h"

class VarDescription;
class VarEnumInfo;
class Viewable;

namespace plat {

// The highest temperature (K), pressure (kPa) and molar energy (kJ/kmol) a
// host variable takes: far beyond any state a model describes, small enough
// that no arithmetic on them overflows (a temperature of 1e300 K gives an
// infinite enthalpy).
constexpr double kMaxTemperatureK = 1.0e5;
constexpr double kMaxPressureKPa = 1.0e8;
constexpr double kMaxMolarEnergy = 1.0e8;

class HostRange {
public:
    // Any finite number.
    static HostRange Finite();
    // lo <= v <= hi.
    static HostRange Between(double lo, double hi);
    // lo < v <= hi (a pressure: above 0).
    static HostRange Above(double lo, double hi = std::numeric_limits<double>::max());
    // A whole number from lo to hi (a choice, a flag, an index).
    static HostRange Whole(double lo, double hi);
    // A count from lo to hi: a whole number, as a choice is (10.7 points are
    // no count, and cutting them to 10 would take a value the host did not give).
    static HostRange Count(double lo, double hi);
    // 0 or 1.
    static HostRange Flag() { return Whole(0.0, 1.0); }

    // The empty value -32767 is taken as well (it clears the variable).
    HostRange& OrEmpty() {
        m_orEmpty = true;
        return *this;
    }
    // The variable arrives in kelvin and is shown in degrees Celsius: the
    // value and the bounds of a refusal are said in degrees Celsius.
    HostRange& InCelsius() {
        m_celsius = true;
        return *this;
    }
    // The upper bound itself is not taken (lo <= v < hi).
    HostRange& BelowHigh() {
        m_hiOpen = true;
        return *this;
    }

    bool Holds(double v) const;
    // How the range reads in a message: "0 to 29", "above 0 up to 1e+08".
    Text Describe() const;
    double Low() const { return m_lo; }
    double High() const { return m_hi; }
    bool ShownInCelsius() const { return m_celsius; }

private:
    double m_lo = -std::numeric_limits<double>::max();
    double m_hi = std::numeric_limits<double>::max();
    bool m_loOpen = false;
    bool m_hiOpen = false;
    bool m_whole = false;
    bool m_count = false;
    bool m_orEmpty = false;
    bool m_celsius = false;
};

// True when the range holds v; otherwise who logs SpecRange (path, value,
// range) and the answer is false.
bool AcceptHostValue(const Viewable& who, const VarDescription& vd, double v, const HostRange& range);
// As AcceptHostValue, and on success out is v as an int (a range that is
// not whole truncates it); the empty value, when the range takes it, gives -32767.
bool AcceptHostInt(const Viewable& who, const VarDescription& vd, double v, const HostRange& range, int& out);
// A choice: a whole number that is the value of an entry of the list (a null
// or empty list takes nothing). On success out is the value.
bool AcceptHostChoice(const Viewable& who, const VarDescription& vd, double v, const VarEnumInfo* list, int& out);
// A choice of the list the host defines for the variable (its enumeration
// for the object's type); a variable without one takes nothing.
bool AcceptHostEnum(const Viewable& who, const VarDescription& vd, double v, int& out);
// Logs SpecRange for a value the caller refuses on its own terms (a choice
// that depends on the object's state, a bound set by another variable).
void RefuseHostValue(const Viewable& who, const VarDescription& vd, double v, const Text& range);
// The same for a number a command takes: what names the command.
void RefuseHostValue(const Viewable& who, const Text& what, double v, const Text& range);

// The longest name an object of the case takes (a package, a stream, a
// component), in bytes.
constexpr size_t kLongestName = 80;
// Whether a name the host gives an object is refused: empty, of blanks
// only, or longer than kLongestName. Then who logs NameRefused with the name
// (a long one cut to its first 40 characters with its length), why and
// its own name, which stays.
bool RefusesName(const Viewable& who, const Text& name);
// The same test for the name of an object about to be made by who (a
// manager): a refused name logs NameRefused with the name, why and what
// would have been made, and nothing is made.
bool RefusesNewName(const Viewable& who, const Text& name, const Text& what);

// The indexes of a variable against the sizes its object gives it
// (Dimensions): true when each index given lies within its dimension. An
// index left out or given as "[]", and one beyond the dimensions the object
// gives, is not checked. A reader answers the empty value where this is false.
bool HostIndexesHeld(Viewable& who, const VarDescription& vd);
// As HostIndexesHeld; an index outside its dimension is refused: who logs
// SpecRange with the variable's path, the index and the indexes there are.
bool AcceptHostIndexes(Viewable& who, const VarDescription& vd);
// Whether a command that takes no arguments was given some (rest, the text
// after the command word): then who logs CommandTakesNoArguments with the
// command and the arguments, and the caller does nothing.
bool RefusesCommandArguments(const Viewable& who, const Text& command, const Text& rest);
// Whether the path gives no more indexes than the variable has dimensions
// (when the object gives it any); otherwise who logs BadVarPath with the
// path and the column of the first extra index.
bool AcceptHostIndexCount(Viewable& who, const VarDescription& vd);
// A number a command takes as an index or count: a whole number from lo to
// hi (hi < lo: none at present). On success out is the number; otherwise who
// logs SpecRange naming the command (what), the value and the range.
bool AcceptCommandIndex(const Viewable& who, const Text& what, double v, int lo, int hi, int& out);
// The number a command's argument text spells (decimal forms only), NaN for
// any other text, so that AcceptCommandIndex refuses it.
double CommandNumber(const Text& text);

}  // namespace plat
