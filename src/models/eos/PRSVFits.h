// Objectives of the pure-component fits of the Peng-Robinson temperature
// function to vapour-pressure points: the Stryjek-Vera kappa1
// (CalculatePRSVKappa1) and the Mathias-Copeman constants
// (CalculatePRMathias3, Mathias and Copeman, Fluid Phase Equilib. 13 (1983)
// 91). The saturation pressure of a trial alpha is PRVapourPressure.
//
// Each objective is the weighted least-squares sum_k w_k [ln(P_k/y_k)]^2 over
// the points of positive weight (w_k > 1e-20) whose saturation pressure
// exists; x_k is T (K), y_k the measured pressure (kPa).
#pragma once

class QuarnSimpleTable;
class IndexedComponentInfo;

#include "framework/ObjectiveFunction.h"

// kappa1 of the component against the table; hydrogen (id 20) takes its
// effective critical constants at each point's temperature.
class PRSVKappa1OF : public ObjectiveFunction {
public:
    PRSVKappa1OF(QuarnSimpleTable* data, double* kappa1, IndexedComponentInfo* component);
    double Evaluate() override;

private:
    QuarnSimpleTable* m_data;
    double* m_kappa1;
    int m_points;
    IndexedComponentInfo* m_component;
};

// c1, c2, c3 of alpha^(1/2) = 1 + c1 (1 - sqrt Tr) + c2 (1 - sqrt Tr)^2 + c3 (1 - sqrt Tr)^3.
class PRMathias3OF : public ObjectiveFunction {
public:
    PRMathias3OF(QuarnSimpleTable* data, double* c1, double* c2, double* c3, IndexedComponentInfo* component);
    double Evaluate() override;

private:
    QuarnSimpleTable* m_data;
    double* m_c1;
    double* m_c2;
    double* m_c3;
    int m_points;
    IndexedComponentInfo* m_component;
};
