// The state a property is calculated on: temperature, pressure, composition
// and the component list.
#pragma once
#include <memory>

class ComponentList;
class IndexedComponentInfo;

class PropertyInfo {
public:
    // A state over the list's components; a null list gives -32767
    // components and no arrays.
    explicit PropertyInfo(ComponentList* list);
    // A state for n components without a list (no arrays when n < 0).
    explicit PropertyInfo(int n);
    // Deep: the scalar fields and the list pointer, new arrays for the
    // source's components holding its active composition and second array;
    // the composition points at the new first array.
    PropertyInfo& operator=(const PropertyInfo& o);
    PropertyInfo(const PropertyInfo&) = delete;
    // Frees the two owned arrays, wherever the composition points.
    ~PropertyInfo();

    double GetTemperature() const { return m_temperature; }
    void SetTemperature(double T) { m_temperature = T; }
    double GetPressure() const { return m_pressure; }
    void SetPressure(double P) { m_pressure = P; }
    // The third state word: the homotopy parameter of the homotopy K values
    // and of the homotopy saturation flash; -32767.0 (not set) after
    // construction and after ResetStateWord.
    double GetStateWord() const { return m_stateWord; }
    void SetStateWord(double v) { m_stateWord = v; }
    void ResetStateWord() { m_stateWord = -32767.0; }

    // The mole fractions a property reads. A caller may point it at a phase's
    // own composition for a call and put it back with ResetComposition.
    double* GetComposition() const { return m_composition; }
    void SetComposition(double* x) { m_composition = x; }
    void ResetComposition() { m_composition = m_first.get(); }
    double* GetFirstArray() const { return m_first.get(); }
    double* GetSecondArray() const { return m_second.get(); }

    // One component's position, or a phase value choosing a table; -32767 when unset.
    int GetSelector() const { return m_selector; }
    void SetSelector(int s) { m_selector = s; }
    ComponentList* Get_pCL() const { return m_componentList; }
    void Set_pCL(ComponentList* list) { m_componentList = list; }
    IndexedComponentInfo* GetCurrentComponent() const { return m_currentComponent; }
    void SetCurrentComponent(IndexedComponentInfo* c) { m_currentComponent = c; }
    // The phase being calculated and the other phase of a pair (0 and 1 on construction).
    int GetPhaseType() const { return m_phaseType; }
    void SetPhaseType(int type) { m_phaseType = type; }
    int GetSecondPhaseType() const { return m_secondPhaseType; }
    void SetSecondPhaseType(int type) { m_secondPhaseType = type; }
    // The number of components; -32767 for a state over a null list.
    int GetNC() const { return m_nc; }

private:
    void Allocate(int n);

    double m_temperature = -32767.0;
    double m_pressure = -32767.0;
    double m_stateWord = -32767.0;
    double* m_composition = nullptr;
    std::unique_ptr<double[]> m_first;
    std::unique_ptr<double[]> m_second;
    int m_selector = -32767;
    ComponentList* m_componentList = nullptr;
    IndexedComponentInfo* m_currentComponent = nullptr;
    int m_phaseType = 0;
    int m_secondPhaseType = 1;
    int m_nc = -32767;
};
