// The framework's flash settings. Each property manager has one flash
// control: the manager answers its flash interface, which hands out the flash
// object, which in turn answers IFlashControl. The settings are single values
// (iteration and phase limits, tolerances, the stability-test method) and
// records of five doubles addressed by property id: initial value, minimum,
// maximum, step and tolerance of the variable searched for ("Pressure",
// "Temperature", "PhaseFraction", "Enthalpy", "Entropy",
// "StablePhaseCriterion").
#pragma once
#include "oswin/Unknown.h"

struct IFlashControl : IDispatch {
    static constexpr IID iid = GuidFrom("D0A57363-2ADC-D6F4-4F33-1BD53E7DDEAB");
    virtual HRESULT get_MaximumNumberOfIterations(int* n) = 0;
    virtual HRESULT put_MaximumNumberOfIterations(int n) = 0;
    virtual HRESULT get_AbsoluteTolerance(double* tolerance) = 0;
    virtual HRESULT put_AbsoluteTolerance(double tolerance) = 0;
    virtual HRESULT get_RelativeTolerance(double* tolerance) = 0;
    virtual HRESULT put_RelativeTolerance(double tolerance) = 0;
    virtual HRESULT get_TrivialSolutionTolerance(double* tolerance) = 0;
    virtual HRESULT put_TrivialSolutionTolerance(double tolerance) = 0;
    virtual HRESULT get_MaximumNumberOfEquilibriumPhases(int* n) = 0;
    virtual HRESULT put_MaximumNumberOfEquilibriumPhases(int n) = 0;
    // The record of a property id; E_INVALIDARG for an id without a record.
    virtual HRESULT GetVariable(int id, double* initial, double* minimum, double* maximum, double* step,
                                double* tolerance) = 0;
    virtual HRESULT PutVariable(int id, double initial, double minimum, double maximum, double step,
                                double tolerance) = 0;
    // 0 none, 1 minimal, 2 medium, 3 extensive.
    virtual HRESULT get_StabilityTestMethod(int* method) = 0;
    virtual HRESULT put_StabilityTestMethod(int method) = 0;

protected:
    ~IFlashControl() = default;
};

// The property manager's flash interface: the way to the manager's flash
// object (which answers IFlashControl).
struct ICalvexPropertyManagerFlash : IDispatch {
    static constexpr IID iid = GuidFrom("CDDFB05A-C01C-53EF-0558-DD99188CD218");
    // The manager's flash object, AddRef'd for the caller.
    virtual HRESULT get_FlashObject(IDispatch** flash) = 0;

protected:
    ~ICalvexPropertyManagerFlash() = default;
};
