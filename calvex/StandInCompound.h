// The framework's compound: a COM face over a private component record, its
// shadow. Every put writes the shadow and every get reads it; the property
// manager computes with the shadows. The shadow belongs to no case and never
// reaches the component database manager.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calvex_api/BasicCompound.h"
#include "nexum/Text.h"
#include "oswin/ComObject.h"

class ComponentInfo;

namespace calvex {

// Enters the compound and the integer array in the COM class registry. The
// framework's RegisterClasses calls it.
void RegisterCompoundClasses();

// Where InitMethod finds a component by databases path and id: a record the
// compound copies (it does not take it over), or null when there is none.
using CompoundSource = std::function<ComponentInfo*(const Text& databasesPath, long id)>;
// Sets the source; gives the one it replaces. The first source reads the
// process's component database; without a source InitMethod fails.
CompoundSource SetCompoundSource(CompoundSource source);

// The framework's array of 32-bit integers.
class IntArray : public plat::ComObject<IntArray, IIntArray> {
public:
    IntArray() = default;

    HRESULT put_Size(LONG n) override;
    HRESULT get_Size(LONG* n) override;
    HRESULT SetValues(LONG n, const LONG* values) override;
    HRESULT GetValues(LONG n, LONG* values) override;
    HRESULT get_IthValue(LONG i, LONG* value) override;
    HRESULT Reset() override;

    const std::vector<LONG>& Values() const { return m_values; }

private:
    std::vector<LONG> m_values;
};

class StandInCompound
    : public plat::ComObject<StandInCompound, IBasicCompound, ICompoundInit, ICompoundIdentity,
                             ICompoundFlags, ICompoundUNIFAC, ICompoundProperties, ICompoundPropertySetup,
                             ICompoundIdentitySetup, ICompoundFamilySetup, ICompoundUNIFACSetup,
                             ICompoundEquationShapes> {
public:
    StandInCompound();
    ~StandInCompound() override;

    // The shadow of a compound of this class; null for any other object.
    static ComponentInfo* ShadowOf(IUnknown* compound);
    ComponentInfo* Shadow() const { return m_shadow.get(); }

    // Identity (read), shared by IBasicCompound and ICompoundIdentity.
    HRESULT get_MerovanceID(LONG* id) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_NumberOfSynonyms(LONG* n) override;
    HRESULT get_Synonym(LONG i, BSTR* name) override;
    HRESULT get_ChemicalFormula(BSTR* formula) override;
    HRESULT get_CASN(BSTR* casn) override;
    HRESULT get_DIPPR(LONG* n) override;
    HRESULT get_DDB(LONG* n) override;
    HRESULT get_PPDS(LONG* n) override;
    HRESULT get_Family(LONG* family) override;
    HRESULT get_NonCondensable(VARIANT_BOOL* flag) override;

    // Initialisation: 1 when the source gave the component.
    HRESULT InitMethod(BSTR databasesPath, LONG id) override;

    // UNIFAC groups.
    HRESULT get_UNIFAC1NumberOfGroups(LONG* n) override;
    HRESULT get_UNIFACQ1Groups(IDispatch** atomicGroups, IDispatch** numberGroups) override;
    HRESULT put_UNIFAC1Groups(LONG n, IDispatch* atomicGroups, IDispatch* numberGroups) override;

    // Properties.
    HRESULT GetPropertyValue(BSTR name, double T, double P, LONG flag, LONG* status, double* value) override;
    HRESULT GetEquationProperty(BSTR name, LONG* type, double* Tmin, double* Tmax, double* Pmin, double* Pmax,
                                IDispatch** coefficients) override;
    HRESULT GetNumberOfProperties(LONG kind, LONG* n) override;
    HRESULT GetPropertyName(LONG kind, LONG i, BSTR* name) override;
    HRESULT SetPointProperty(BSTR name, LONG flag, double value) override;
    HRESULT SetEquationProperty(BSTR name, LONG derived, LONG type, double Tmin, double Tmax, double Pmin,
                                double Pmax, IDispatch* coefficients, LONG flag) override;
    HRESULT GetEquationPropertyXYShape(BSTR name, LONG* x, LONG* y, double* values6) override;
    HRESULT SetEquationPropertyXYShape(BSTR name, LONG x, LONG y, const double* values6) override;

    // Identity (write).
    HRESULT put_MerovanceID(LONG id) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT put_CASN(BSTR casn) override;
    HRESULT put_ChemicalFormula(BSTR formula) override;
    HRESULT put_NumberOfSynonyms(LONG n) override;
    HRESULT put_Synonym(LONG i, BSTR name) override;
    HRESULT put_PPDS(LONG n) override;
    HRESULT put_DDB(LONG n) override;
    HRESULT put_DIPPR(LONG n) override;
    HRESULT put_Family(LONG family) override;
    HRESULT put_NonCondensable(VARIANT_BOOL flag) override;

    // An equation the compound holds under a name that is not one of the
    // component's (the heat capacity and entropy derived from the ideal-gas
    // enthalpy): kept as it was written.
    struct DerivedEquation {
        LONG derived = 0;
        LONG type = 0;
        double Tmin = 0, Tmax = 0, Pmin = 0, Pmax = 0;
        std::vector<double> coefficients;
    };
    const std::map<std::string, DerivedEquation>& DerivedEquations() const { return m_derived; }

private:
    // The names of the shadow, name 0 first.
    std::vector<Text> Names() const;
    void SetNames(const std::vector<Text>& names);

    std::unique_ptr<ComponentInfo> m_shadow;
    std::map<std::string, DerivedEquation> m_derived;
};

}  // namespace calvex
