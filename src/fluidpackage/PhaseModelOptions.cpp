#include "fluidpackage/PhaseModelOptions.h"

#include "nexum/Variables.h"

PhaseModelOptions::PhaseModelOptions() : m_choices(new VarEnumInfo) {}

PhaseModelOptions::PhaseModelOptions(const PhaseModelOptions& other)
    : name(other.name),
      classNames(other.classNames),
      selected(other.selected),
      status(other.status),
      m_choices(other.m_choices) {
    m_choices->AddRef();
}

PhaseModelOptions& PhaseModelOptions::operator=(const PhaseModelOptions& other) {
    if (this == &other) return *this;
    other.m_choices->AddRef();
    m_choices->Release();
    m_choices = other.m_choices;
    name = other.name;
    classNames = other.classNames;
    selected = other.selected;
    status = other.status;
    return *this;
}

PhaseModelOptions::~PhaseModelOptions() {
    m_choices->Release();
}

void PhaseModelOptions::AddChoice(const Text& display, const Text& className) {
    m_choices->AddEntry(NumberOfChoices(), display);
    classNames.push_back(className);
}

Text PhaseModelOptions::ChoiceText(int k) const {
    const VarEnumEntry* e = m_choices->Entry(k);
    return e ? e->label : Text();
}

int PhaseModelOptions::FindChoice(const Text& display) const {
    for (int k = 0; k < m_choices->Length(); ++k)
        if (m_choices->Entry(k)->label == display) return k;
    return -1;
}
