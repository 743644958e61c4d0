// The model curves of a fluid-phase data set: lines of the model at the
// set's temperature or pressure over a composition grid of the pair (i, j),
// or over the set's own points (bubble line, vapour-liquid composition
// line, liquid-liquid split, ternary diagram, activity coefficients, heat
// of mixing). They are calculated on the experiment's work stream once the
// set has been calculated, and read by the host as three series.
#pragma once
#include <cstdint>
#include <vector>

#include "nexum/Text.h"

class FluidPhaseDataSet;

class ModelCurves {
public:
    explicit ModelCurves(FluidPhaseDataSet* set) : m_set(set) {}

    // Settings (reset to these by the data set).
    uint8_t ShowPoints = 1;
    uint8_t ShowCurves = 1;
    int32_t Basis = 0;
    uint8_t Calculated = 0;
    int32_t ComponentI = -32767, ComponentJ = -32767, ComponentK = -32767;
    double Pressure = -32767.0;     // kPa
    double Temperature = -32767.0;  // K
    int32_t NumberOfPoints = 50;
    int32_t TernaryPlotKind = 23;
    int32_t TernaryCalculationType = 0;
    int32_t TernarySlot[3] = {0, 1, 2};

    // Results: x values in Basis, y values, grids in mole fractions of i.
    std::vector<double> X1, Y1, X2, Y2, X3, Y3, Grid1, Grid2, Grid3;

    void Calculate();
    // Frees all nine arrays.
    void Release();
    // Frees the six result arrays (a new calculation of the set is needed).
    void ReleaseResults();
    // The settings and arrays of a new set.
    void Reset();

    double ExperimentalX(int point, int series) const;
    double ExperimentalY(int point, int series) const;
    double CurveX(int index, int series) const;
    double CurveY(int index, int series) const;
    Text ComponentName(int which) const;
    double ToDisplayFraction(double x) const;
    double ToDisplayExcessEnthalpy(double x, double molarExcessEnthalpy) const;

private:
    bool CanCalculate();
    void DefaultPressure();
    void DefaultTemperature();
    void MakeGrid(std::vector<double>& X, std::vector<double>& Y, std::vector<double>& G);
    void GridFromPoints();
    std::vector<double> Feed(double xi) const;
    double VapourOutput() const;
    void TemperatureCurve(std::vector<double>& out, double vf, bool vapourOutput);
    void PressureCurve(std::vector<double>& out, double vf, bool vapourOutput);
    void ExcessEnthalpyCurve(std::vector<double>& out);
    void ActivityCoefficientCurves();
    void LiquidLiquidCurve();
    void TernaryCurve();
    double Constant(int component, int which) const;

    FluidPhaseDataSet* m_set;
};
