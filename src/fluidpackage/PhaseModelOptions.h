// One property method of a COM model and the alternatives a user may choose
// for it: choice 0 is the method itself, choice k its k-th option, each with
// the framework class that computes it.
#pragma once
#include <vector>

#include "nexum/Text.h"

class VarEnumInfo;

class PhaseModelOptions {
public:
    // An empty name, an empty choice list, no class names, selected 0, status 0.
    PhaseModelOptions();
    // A copy shares the choice list (it is reference-counted) and copies the rest.
    PhaseModelOptions(const PhaseModelOptions& other);
    PhaseModelOptions& operator=(const PhaseModelOptions& other);
    virtual ~PhaseModelOptions();

    // Appends a choice: its display text and its framework class name.
    void AddChoice(const Text& display, const Text& className);
    int NumberOfChoices() const { return static_cast<int>(classNames.size()); }
    // The display text of choice k; the empty text outside the list.
    Text ChoiceText(int k) const;
    // The index of the first choice whose text equals display; -1 when none does.
    int FindChoice(const Text& display) const;
    VarEnumInfo* Choices() const { return m_choices; }

    Text name;                     // the property the method calculates
    std::vector<Text> classNames;  // in the order of the choices
    int selected = 0;              // the chosen alternative
    int status = 0;                // 0 calculated, 1 specified, 2 adjustable

private:
    VarEnumInfo* m_choices;  // one reference held
};
