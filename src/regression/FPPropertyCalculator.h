// One phase property of the fluid package's property package at a given
// temperature, pressure and composition, with the state and result vector
// kept from construction so that an evaluation allocates nothing.
#pragma once
#include <memory>
#include <vector>

#include "framework/PropertyEnums.h"

class FluidPackage;
class PropertyInfo;

class FPPropertyCalculator {
public:
    FPPropertyCalculator(FluidPackage* fp, FenwixEnums::Phases phase, FenwixEnums::MajorProperty property);
    virtual ~FPPropertyCalculator();
    // The result vector (one value per component); null without components.
    // It keeps its old values when the package has no property package.
    virtual const double* CalculateVector(double T, double P, const double* composition);
    // The scalar property; the empty value without a property package.
    virtual double Calculate(double T, double P, const double* composition);
    virtual void SetFluidPackage(FluidPackage* fp);
    // Whether the last CalculateVector produced values.
    bool LastCallSucceeded() const { return m_ok; }

private:
    bool Load(double T, double P, const double* composition);

    std::unique_ptr<PropertyInfo> m_info;
    FenwixEnums::Phases m_phase;
    FenwixEnums::MajorProperty m_property;
    FluidPackage* m_fp = nullptr;
    std::vector<double> m_result;
    bool m_ok = false;
};
