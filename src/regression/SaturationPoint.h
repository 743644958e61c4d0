// Saturation points on the experiment's work stream: the bubble or dew
// temperature of a composition at a pressure, or its pressure at a
// temperature. They drive the stream only through its setters, whose
// flags of the given variables decide which variable is fixed; the empty value
// (negative) reports a stream that could not be solved.
#pragma once

class QuarnStream;

class SaturationPoint {
public:
    SaturationPoint(QuarnStream* stream, double vapourFraction) : m_stream(stream), m_vapourFraction(vapourFraction) {}
    virtual ~SaturationPoint() = default;
    virtual double Calculate(double fixed, const double* composition) = 0;
    // Mole fractions of the first (k-th) phase of the type (0 vapour,
    // 1 liquid) in the stream's last flash result; null without one.
    const double* PhaseComposition(int phaseType, int k = 1) const;
    QuarnStream* Stream() const { return m_stream; }
    double VapourFraction() const { return m_vapourFraction; }

protected:
    QuarnStream* m_stream;
    double m_vapourFraction;
};

class SaturationTemperature : public SaturationPoint {
public:
    using SaturationPoint::SaturationPoint;
    // Kelvin at the pressure (kPa).
    double Calculate(double pressure, const double* composition) override;
};

class SaturationPressure : public SaturationPoint {
public:
    using SaturationPoint::SaturationPoint;
    // kPa at the temperature (K).
    double Calculate(double temperature, const double* composition) override;
};
