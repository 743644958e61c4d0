// A small SVG writer for plots a user can look at: a two-dimensional plot
// with framed axes, their ranges, tick values and labels, or a ternary plot
// on an equilateral triangle with its corners labelled; one polyline or
// marker set per data set, with a legend. Points with the empty value
// -32767 (the separator rows of traced tables) or a value that is not
// finite are skipped and break a polyline there; on a logarithmic axis a
// value that is not positive is skipped as well.
#pragma once
#include <string>
#include <vector>

namespace plat {

class SvgPlot {
public:
    enum Style { Line = 0, Markers = 1, LineAndMarkers = 2 };

    // ternary: each point (a, b) holds the fractions of the components at
    // the top and bottom-left corners; the third is 1 - a - b (bottom right).
    explicit SvgPlot(bool ternary = false) : m_ternary(ternary) {}

    void SetTitle(const std::string& title) { m_title = title; }
    // Axis labels; a ternary plot takes them as its three corner labels.
    void SetLabels(const std::string& x, const std::string& y, const std::string& z = std::string());
    void SetLogAxes(bool x, bool y);
    // A fixed range of an axis (both ends finite and lo < hi); else the
    // range of the data.
    void SetXRange(double lo, double hi);
    void SetYRange(double lo, double hi);

    void AddSeries(const std::string& legend, const std::vector<double>& x, const std::vector<double>& y,
                   Style style = Line);
    // Named points (an envelope's critical point, cricondenbar, ...): markers
    // without a line, each with its name beside it.
    void AddNamedPoints(const std::string& legend, const std::vector<double>& x, const std::vector<double>& y,
                        const std::vector<std::string>& names);
    int SeriesCount() const { return static_cast<int>(m_series.size()) + (m_surface.x.empty() ? 0 : 1); }
    // The legend box (drawn unless hidden).
    void SetLegendShown(bool shown) { m_legendShown = shown; }

    // A surface z(x, y) given point by point in rows of rowLength points
    // (the last row may be short); it is drawn as a projected, shaded mesh
    // seen from the view angles (degrees: turn about the vertical axis,
    // elevation above the x-y plane), farthest cells first, with the three
    // axes and their labels (SetLabels x, y, z). A picture with a surface
    // draws no x-y series.
    void SetSurface(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z,
                    int rowLength, double turnDeg = 30.0, double elevationDeg = 30.0);

    // The picture as SVG text.
    std::string Render(int width = 720, int height = 540) const;
    // Writes Render() to path; false when the file cannot be written.
    bool WriteFile(const std::string& path) const;

private:
    struct Series {
        std::string legend;
        std::vector<double> x, y;
        Style style;
        std::vector<std::string> names;  // of named points; empty otherwise
    };
    double LegendWidth() const;
    bool Usable(double x, double y) const;
    std::string RenderXY(int width, int height) const;
    std::string RenderTernary(int width, int height) const;
    std::string Legend(double left, double top) const;
    std::string RenderSurface(int width, int height) const;

    bool m_ternary;
    std::string m_title, m_xLabel, m_yLabel, m_zLabel;
    bool m_logX = false, m_logY = false;
    double m_xRange[2] = {0.0, 0.0}, m_yRange[2] = {0.0, 0.0};
    bool m_fixedX = false, m_fixedY = false;
    std::vector<Series> m_series;
    bool m_legendShown = true;
    struct Surface {
        std::vector<double> x, y, z;
        int rowLength = 0;
        double turn = 30.0, elevation = 30.0;
    } m_surface;
};

// Text made safe for SVG content and attributes.
std::string SvgEscape(const std::string& text);

}  // namespace plat
