// ErrorPropagation: how far the deviations between a model and a measured
// vapour-liquid data set (T, P, x, y) can be explained by the uncertainty of
// the measurement. Every point is recalculated as a bubble point (T, x) with
// the current model; forward differences of the bubble pressure and vapour
// composition with respect to T and to each liquid fraction turn a given
// temperature error and relative composition error into expected deviations:
//   DeltaP  = 100 (|dP/dT| errT + sum_j |dP/dx_j| errX x_j) / P
//   DeltaYj = 100 (|dYj/dT| errT + |dYj/dx_j| errX x_j) / Yj
// The absolute errors of the points are summarised by quantiles: the mean of
// the smallest q percent.
//
// Units: K, kPa, mole fractions; errors and deviations in percent. A value
// that could not be calculated is the empty value -32767.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nexum/Text.h"

class BinaryFile;
class FluidPackage;
class QuarnStream;

// One quantile of the absolute errors.
struct ErrorQuantile {
    explicit ErrorQuantile(double q) : Q(q) {}
    Text Label;
    double PressureError = -32767.0;   // mean AbsErrP of the quantile (%)
    std::vector<double> VapourError;   // mean AbsErrY per component (%)
    double Q;                          // the percentage of points
    int32_t Count = -32767;            // points used
};

class ErrorPropagation {
public:
    static constexpr double kEmpty = -32767.0;

    // With defaultQuantiles: 5, 10, ..., 95 percent.
    explicit ErrorPropagation(bool defaultQuantiles);
    ErrorPropagation(const ErrorPropagation&) = delete;
    ErrorPropagation& operator=(const ErrorPropagation&) = delete;

    // Sizes every array for the points and the package's components and binds
    // the bubble points to the work stream (on the package). Nothing happens
    // without a package or with fewer than 1 point.
    void SetUp(FluidPackage* package, QuarnStream* stream, int points);
    // The measured values of a point (T in K, P in kPa, x and y mole
    // fractions, C each; null leaves them empty).
    void SetPoint(int point, double T, double P, const double* x, const double* y);
    // Bubble points, derivatives, expected deviations and quantiles.
    void Calculate();
    bool IsCalculated() const { return m_calculated == 1; }
    void ClearCalculated() { m_calculated = 0; }

    // ---- Quantiles ----
    // index == number of quantiles: appends q; another index: changes its q;
    // q empty: removes the quantile at index. Keeps the q values ascending
    // and clears the calculated flag.
    void SetQuantile(double q, int index);
    int NumberOfQuantiles() const { return static_cast<int>(m_quantiles.size()); }
    const ErrorQuantile* Quantile(int index) const;
    // Deletes every quantile (a recalled set reads its own).
    void ClearQuantiles() { m_quantiles.clear(); }

    // ---- Per-point deviations (signed, %) ----
    double PointPressureDeviation(int point) const;
    double PointVapourDeviation(int point, int component) const;

    // ---- Settings ----
    double GetTemperatureStep() const { return m_dt; }
    double GetCompositionStep() const { return m_dx; }
    double GetTemperatureError() const { return m_errorT; }
    double GetCompositionError() const { return m_errorX; }
    // Each clears the calculated flag.
    void SetTemperatureStep(double v) { m_dt = v, m_calculated = 0; }
    void SetCompositionStep(double v) { m_dx = v, m_calculated = 0; }
    void SetTemperatureError(double v) { m_errorT = v, m_calculated = 0; }
    void SetCompositionError(double v) { m_errorX = v, m_calculated = 0; }

    // ---- Results (the empty value out of range or not calculated) ----
    int NumberOfPoints() const { return m_P; }
    int NumberOfComponents() const { return m_C; }
    double CalculatedPressure(int point) const { return Scalar(m_Pcalc, point); }
    double CalculatedVapour(int point, int j) const { return Entry(m_ycalc, point, j); }
    double AbsErrP(int point) const { return Scalar(m_absErrP, point); }
    double AbsErrY(int point, int j) const { return Entry(m_absErrY, point, j); }
    double DeltaP(int point) const { return Scalar(m_deltaP, point); }
    double DeltaY(int point, int j) const { return Entry(m_deltaY, point, j); }
    double dPdT(int point) const { return Scalar(m_dPdT, point); }
    double dYdT(int point, int j) const { return Entry(m_dYdT, point, j); }
    double dPdx(int point, int j) const { return Entry(m_dPdx, point, j); }
    double dYdx(int point, int j) const { return Entry(m_dYdx, point, j); }
    double ExperimentalTemperature(int point) const { return Scalar(m_Texp, point); }

    // ---- Case record ----
    // The results of the last calculation: a byte, 1 when calculated, then
    // C and P, the per-point values (P_calc, AbsErrP, dP/dT, DeltaP, T_exp,
    // P_exp) and per-point, per-component values (y_calc, AbsErrY, dY/dT,
    // dY/dx, dP/dx, DeltaY, x_exp, y_exp), then each quantile's label, mean
    // errors and count. The settings and quantile percentages are written
    // before them by the data set.
    bool StoreResults(BinaryFile& f) const;
    // Reads what StoreResults wrote, after the settings and the quantiles
    // were read; a damaged or short record leaves the results uncalculated.
    bool RecallResults(BinaryFile& f);

    // The report "propaout.txt" in the current directory; false when the file
    // cannot be written.
    bool WriteReport() const;
    // The report's bytes (code page 437).
    std::string ReportText() const;

private:
    // The bubble point of x at T on the work stream: its pressure and vapour
    // (into y); false unless the flash succeeded.
    bool BubblePoint(double T, const std::vector<double>& x, double& P, std::vector<double>& y);
    // p and y: the absolute pressure errors and, per component, the vapour
    // errors of the points, sorted by magnitude (the empty value last).
    void CalculateQuantile(ErrorQuantile& q, const std::vector<double>& p,
                           const std::vector<std::vector<double>>& y) const;
    void SortQuantiles();
    double Scalar(const std::vector<double>& v, int point) const;
    double Entry(const std::vector<std::vector<double>>& v, int point, int j) const;
    // The results per point (P_calc, AbsErrP, dP/dT, DeltaP, T_exp, P_exp)
    // and per point and component (y_calc, AbsErrY, dY/dT, dY/dx, dP/dx,
    // DeltaY, x_exp, y_exp), in the order of the case record.
    static constexpr size_t kPointResults = 6, kComponentResults = 8;
    template <class Self>
    static auto PointResults(Self& s) {
        return std::array<decltype(&s.m_Pcalc), kPointResults>{&s.m_Pcalc,  &s.m_absErrP, &s.m_dPdT,
                                                               &s.m_deltaP, &s.m_Texp,    &s.m_Pexp};
    }
    template <class Self>
    static auto ComponentResults(Self& s) {
        return std::array<decltype(&s.m_ycalc), kComponentResults>{
            &s.m_ycalc, &s.m_absErrY, &s.m_dYdT, &s.m_dYdx, &s.m_dPdx, &s.m_deltaY, &s.m_xexp, &s.m_yexp};
    }

    FluidPackage* m_package = nullptr;  // not owned
    QuarnStream* m_stream = nullptr;    // the experiment's work stream, not owned

    std::vector<std::vector<double>> m_ycalc;
    std::vector<double> m_Pcalc;
    std::vector<double> m_absErrP;
    std::vector<std::vector<double>> m_absErrY;
    std::vector<double> m_dPdT;
    std::vector<std::vector<double>> m_dYdT;
    std::vector<std::vector<double>> m_dYdx;
    std::vector<std::vector<double>> m_dPdx;
    std::vector<std::vector<double>> m_deltaY;
    std::vector<double> m_deltaP;
    std::vector<double> m_Texp, m_Pexp;
    std::vector<std::vector<double>> m_xexp, m_yexp;

    double m_dt = 0.01;       // temperature step of dP/dT, K
    double m_dx = 1e-4;       // composition step of dP/dx
    double m_errorT = 0.01;   // temperature error, K
    double m_errorX = 1e-4;   // relative composition error

    int32_t m_C = -32767;
    int32_t m_P = -32767;
    std::vector<std::unique_ptr<ErrorQuantile>> m_quantiles;
    uint8_t m_calculated = 0;
};
