#include "bramcore/SvgPlot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace plat {

namespace {
constexpr double kEmpty = -32767.0;
constexpr double kPi = 3.14159265358979323846;
const char* const kPalette[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd", "#8c564b",
                                "#e377c2", "#7f7f7f", "#bcbd22", "#17becf", "#000080", "#808000"};
constexpr int kPaletteSize = static_cast<int>(sizeof(kPalette) / sizeof(kPalette[0]));

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%.2f", v);
    return buf;
}
std::string Tick(double v) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%.4g", v);
    return buf;
}
// A tick value written with the decimals its step needs: 0.25 steps give
// two, 10000 steps none; never an exponent between 1e-6 and 1e9.
std::string RoundTick(double v, double step) {
    if (std::fabs(v) < step * 1e-9) v = 0.0;
    const double a = std::fabs(step);
    if (a < 1e-6 || std::fabs(v) >= 1e9) return Tick(v);
    int decimals = 0;
    while (decimals < 8 && std::fabs(a * std::pow(10.0, decimals) - std::round(a * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    char buf[48];
    std::snprintf(buf, sizeof(buf), "%.*f", decimals, v);
    return buf;
}
// A round step (1, 2 or 5 times a power of ten) giving about n intervals.
double NiceStep(double range, int n) {
    const double raw = range / n;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / p;
    return (f < 1.5 ? 1.0 : f < 3.0 ? 2.0 : f < 7.0 ? 5.0 : 10.0) * p;
}
// A range whose high end is not above its low end (a single value) is
// widened on both sides by 5 % of the low end, at least 1.
void Widen(double& lo, double& hi) {
    if (hi > lo) return;
    const double d = std::max(std::fabs(lo) * 0.05, 1.0);
    lo -= d;
    hi += d;
}

const char* Colour(size_t i) {
    return kPalette[i % static_cast<size_t>(kPaletteSize)];
}

// A coordinate that can be drawn: neither the empty value nor infinite or NaN.
bool Drawable(double v) {
    return v != kEmpty && std::isfinite(v);
}
}  // namespace

std::string SvgEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                // Control characters have no place in an SVG text.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
        }
    }
    return out;
}

void SvgPlot::SetLabels(const std::string& x, const std::string& y, const std::string& z) {
    m_xLabel = x;
    m_yLabel = y;
    m_zLabel = z;
}

void SvgPlot::SetLogAxes(bool x, bool y) {
    m_logX = x && !m_ternary;
    m_logY = y && !m_ternary;
}

void SvgPlot::SetXRange(double lo, double hi) {
    m_fixedX = std::isfinite(lo) && std::isfinite(hi) && lo < hi;
    m_xRange[0] = lo;
    m_xRange[1] = hi;
}

void SvgPlot::SetYRange(double lo, double hi) {
    m_fixedY = std::isfinite(lo) && std::isfinite(hi) && lo < hi;
    m_yRange[0] = lo;
    m_yRange[1] = hi;
}

void SvgPlot::AddNamedPoints(const std::string& legend, const std::vector<double>& x,
                             const std::vector<double>& y, const std::vector<std::string>& names) {
    AddSeries(legend, x, y, Markers);
    m_series.back().names = names;
    m_series.back().names.resize(m_series.back().x.size());
}

void SvgPlot::AddSeries(const std::string& legend, const std::vector<double>& x, const std::vector<double>& y,
                        Style style) {
    Series s{legend, x, y, style, {}};
    const size_t n = std::min(x.size(), y.size());
    s.x.resize(n);
    s.y.resize(n);
    m_series.push_back(std::move(s));
}

bool SvgPlot::Usable(double x, double y) const {
    if (!Drawable(x) || !Drawable(y)) return false;
    if (m_logX && x <= 0.0) return false;
    if (m_logY && y <= 0.0) return false;
    return true;
}

std::string SvgPlot::Render(int width, int height) const {
    width = std::clamp(width, 200, 4000);
    height = std::clamp(height, 150, 4000);
    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    o << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    if (!m_title.empty())
        o << "<text x=\"" << width / 2 << "\" y=\"20\" text-anchor=\"middle\" font-size=\"15\">"
          << SvgEscape(m_title) << "</text>\n";
    if (!m_surface.x.empty())
        o << RenderSurface(width, height);
    else
        o << (m_ternary ? RenderTernary(width, height) : RenderXY(width, height));
    o << "</svg>\n";
    return o.str();
}

std::string SvgPlot::Legend(double left, double top) const {
    std::ostringstream o;
    if (!m_legendShown) return o.str();
    double y = top;
    for (size_t k = 0; k < m_series.size(); ++k) {
        const Series& s = m_series[k];
        if (s.style != Markers)
            o << "<line x1=\"" << Num(left) << "\" y1=\"" << Num(y) << "\" x2=\"" << Num(left + 22)
              << "\" y2=\"" << Num(y) << "\" stroke=\"" << Colour(k) << "\" stroke-width=\"2\"/>\n";
        if (s.style != Line)
            o << "<circle cx=\"" << Num(left + 11) << "\" cy=\"" << Num(y) << "\" r=\"3\" fill=\""
              << Colour(k) << "\"/>\n";
        o << "<text x=\"" << Num(left + 28) << "\" y=\"" << Num(y + 4) << "\">" << SvgEscape(s.legend)
          << "</text>\n";
        y += 16;
    }
    return o.str();
}

double SvgPlot::LegendWidth() const {
    if (!m_legendShown || m_series.empty()) return 0.0;
    size_t longest = 0;
    for (const Series& s : m_series) longest = std::max(longest, s.legend.size());
    return std::min(40.0 + 7.0 * static_cast<double>(longest), 300.0);
}

std::string SvgPlot::RenderXY(int width, int height) const {
    // The plot area takes the canvas but for the axis titles and tick values
    // and, when there is one, the legend at the right.
    const double legendWidth = LegendWidth();
    const double left = 80, right = width - 20.0 - legendWidth, top = m_title.empty() ? 20.0 : 40.0,
                 bottom = height - 55.0;
    auto tx = [this](double v) { return m_logX ? std::log10(v) : v; };
    auto ty = [this](double v) { return m_logY ? std::log10(v) : v; };

    // Ranges of the data (in the transformed units), widened when flat.
    double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
    bool any = false;
    for (const Series& s : m_series)
        for (size_t i = 0; i < s.x.size(); ++i) {
            if (!Usable(s.x[i], s.y[i])) continue;
            const double X = tx(s.x[i]), Y = ty(s.y[i]);
            if (!any) {
                xlo = xhi = X;
                ylo = yhi = Y;
                any = true;
            }
            xlo = std::min(xlo, X);
            xhi = std::max(xhi, X);
            ylo = std::min(ylo, Y);
            yhi = std::max(yhi, Y);
        }
    if (m_fixedX && (!m_logX || m_xRange[0] > 0.0)) {
        xlo = tx(m_xRange[0]);
        xhi = tx(m_xRange[1]);
    }
    if (m_fixedY && (!m_logY || m_yRange[0] > 0.0)) {
        ylo = ty(m_yRange[0]);
        yhi = ty(m_yRange[1]);
    }
    Widen(xlo, xhi);
    Widen(ylo, yhi);
    // Linear axes run between round ticks that enclose the data.
    double xstep = 0.0, ystep = 0.0;
    auto round = [](double& lo, double& hi, double& step, bool fixed) {
        step = NiceStep(hi - lo, 5);
        if (fixed) return;
        lo = std::floor(lo / step + 1e-9) * step;
        hi = std::ceil(hi / step - 1e-9) * step;
    };
    if (!m_logX) round(xlo, xhi, xstep, m_fixedX);
    if (!m_logY) round(ylo, yhi, ystep, m_fixedY);
    auto px = [&](double X) { return left + (X - xlo) / (xhi - xlo) * (right - left); };
    auto py = [&](double Y) { return bottom - (Y - ylo) / (yhi - ylo) * (bottom - top); };

    std::ostringstream o;
    o << "<rect x=\"" << Num(left) << "\" y=\"" << Num(top) << "\" width=\"" << Num(right - left)
      << "\" height=\"" << Num(bottom - top) << "\" fill=\"none\" stroke=\"black\"/>\n";
    // Ticks at round values (a log axis: five between its ends), with a
    // light grid line across the plot.
    auto ticks = [](double lo, double hi, double step, bool log) {
        std::vector<double> t;
        if (log || step <= 0.0) {
            for (int k = 0; k <= 4; ++k) t.push_back(lo + (hi - lo) * k / 4.0);
            return t;
        }
        for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + step * 1e-9 && t.size() < 40; v += step)
            t.push_back(v);
        return t;
    };
    for (double X : ticks(xlo, xhi, xstep, m_logX)) {
        const std::string label = m_logX ? Tick(std::pow(10.0, X)) : RoundTick(X, xstep);
        o << "<line x1=\"" << Num(px(X)) << "\" y1=\"" << Num(top) << "\" x2=\"" << Num(px(X)) << "\" y2=\""
          << Num(bottom) << "\" stroke=\"#e6e6e6\"/>\n";
        o << "<line x1=\"" << Num(px(X)) << "\" y1=\"" << Num(bottom) << "\" x2=\"" << Num(px(X))
          << "\" y2=\"" << Num(bottom + 5) << "\" stroke=\"black\"/>\n";
        o << "<text x=\"" << Num(px(X)) << "\" y=\"" << Num(bottom + 18) << "\" text-anchor=\"middle\">"
          << label << "</text>\n";
    }
    for (double Y : ticks(ylo, yhi, ystep, m_logY)) {
        const std::string label = m_logY ? Tick(std::pow(10.0, Y)) : RoundTick(Y, ystep);
        o << "<line x1=\"" << Num(left) << "\" y1=\"" << Num(py(Y)) << "\" x2=\"" << Num(right) << "\" y2=\""
          << Num(py(Y)) << "\" stroke=\"#e6e6e6\"/>\n";
        o << "<line x1=\"" << Num(left - 5) << "\" y1=\"" << Num(py(Y)) << "\" x2=\"" << Num(left)
          << "\" y2=\"" << Num(py(Y)) << "\" stroke=\"black\"/>\n";
        o << "<text x=\"" << Num(left - 8) << "\" y=\"" << Num(py(Y) + 4) << "\" text-anchor=\"end\">"
          << label << "</text>\n";
    }
    o << "<text x=\"" << Num((left + right) / 2) << "\" y=\"" << Num(bottom + 42)
      << "\" text-anchor=\"middle\" class=\"x-label\">" << SvgEscape(m_xLabel) << "</text>\n";
    o << "<text x=\"20\" y=\"" << Num((top + bottom) / 2)
      << "\" text-anchor=\"middle\" transform=\"rotate(-90 20 " << Num((top + bottom) / 2)
      << ")\" class=\"y-label\">" << SvgEscape(m_yLabel) << "</text>\n";

    std::vector<std::array<double, 3>> placed;  // point names drawn: left, baseline, width
    for (size_t k = 0; k < m_series.size(); ++k) {
        const Series& s = m_series[k];
        std::vector<std::string> pieces(1);
        std::ostringstream marks;
        for (size_t i = 0; i < s.x.size(); ++i) {
            if (!Usable(s.x[i], s.y[i])) {
                if (!pieces.back().empty()) pieces.emplace_back();
                continue;
            }
            const std::string pt = Num(px(tx(s.x[i]))) + "," + Num(py(ty(s.y[i])));
            pieces.back() += (pieces.back().empty() ? "" : " ") + pt;
            if (s.style != Line)
                marks << "<circle cx=\"" << Num(px(tx(s.x[i]))) << "\" cy=\"" << Num(py(ty(s.y[i])))
                      << "\" r=\"" << (s.names.empty() ? "3" : "5") << "\" fill=\"" << Colour(k) << "\"/>\n";
            // A named point carries its name beside it (left of it near the right edge).
            if (i < s.names.size() && !s.names[i].empty()) {
                const double X = px(tx(s.x[i])), Y = py(ty(s.y[i]));
                const bool flip = X > right - 110.0;
                // Names of points close together are stacked, not overprinted.
                const double w = 7.0 * static_cast<double>(s.names[i].size());
                const double x0 = flip ? X - 8 - w : X + 8;
                double y0 = Y - 6;
                for (int tries = 0; tries < 8; ++tries) {
                    bool clash = false;
                    for (const auto& b : placed)
                        clash = clash || (x0 < b[0] + b[2] && b[0] < x0 + w && std::fabs(y0 - b[1]) < 14.0);
                    if (!clash) break;
                    y0 += 14.0;
                }
                placed.push_back({x0, y0, w});
                marks << "<text x=\"" << Num(flip ? X - 8 : X + 8) << "\" y=\"" << Num(y0) << "\" text-anchor=\""
                      << (flip ? "end" : "start") << "\" class=\"point-name\">" << SvgEscape(s.names[i])
                      << "</text>\n";
            }
        }
        o << "<g class=\"series\" data-legend=\"" << SvgEscape(s.legend) << "\">\n";
        if (s.style != Markers)
            for (const std::string& p : pieces)
                if (!p.empty())
                    o << "<polyline fill=\"none\" stroke=\"" << Colour(k)
                      << "\" stroke-width=\"1.5\" points=\"" << p << "\"/>\n";
        o << marks.str() << "</g>\n";
    }
    o << Legend(right + 12, top + 10);
    return o.str();
}

std::string SvgPlot::RenderTernary(int width, int height) const {
    // Corners: component of a at the top, of b bottom left, the third bottom right.
    const double side = std::min(width - 230.0, (height - 100.0) * 2.0 / std::sqrt(3.0));
    const double h = side * std::sqrt(3.0) / 2.0;
    const double x0 = 60, y0 = 50 + h;  // bottom-left corner
    auto pos = [&](double a, double b, double& X, double& Y) {
        const double c = 1.0 - a - b;
        X = x0 + side * (0.5 * a + c);
        Y = y0 - h * a;
    };
    std::ostringstream o;
    o << "<polygon points=\"" << Num(x0) << "," << Num(y0) << " " << Num(x0 + side) << "," << Num(y0) << " "
      << Num(x0 + side / 2) << "," << Num(y0 - h) << "\" fill=\"none\" stroke=\"black\"/>\n";
    // Grid lines at every tenth of each fraction.
    for (int k = 1; k < 10; ++k) {
        const double f = k / 10.0;
        double ax, ay, bx, by;
        const double lines[3][4] = {{f, 0.0, f, 1.0 - f}, {0.0, f, 1.0 - f, f}, {1.0 - f, 0.0, 0.0, 1.0 - f}};
        for (const auto& l : lines) {
            pos(l[0], l[1], ax, ay);
            pos(l[2], l[3], bx, by);
            o << "<line x1=\"" << Num(ax) << "\" y1=\"" << Num(ay) << "\" x2=\"" << Num(bx) << "\" y2=\""
              << Num(by) << "\" stroke=\"#dddddd\"/>\n";
        }
    }
    o << "<text x=\"" << Num(x0 + side / 2) << "\" y=\"" << Num(y0 - h - 8)
      << "\" text-anchor=\"middle\" class=\"corner\">" << SvgEscape(m_xLabel) << "</text>\n";
    o << "<text x=\"" << Num(x0) << "\" y=\"" << Num(y0 + 20) << "\" text-anchor=\"middle\" class=\"corner\">"
      << SvgEscape(m_yLabel) << "</text>\n";
    o << "<text x=\"" << Num(x0 + side) << "\" y=\"" << Num(y0 + 20)
      << "\" text-anchor=\"middle\" class=\"corner\">" << SvgEscape(m_zLabel) << "</text>\n";

    for (size_t k = 0; k < m_series.size(); ++k) {
        const Series& s = m_series[k];
        std::vector<std::string> pieces(1);
        std::ostringstream marks;
        for (size_t i = 0; i < s.x.size(); ++i) {
            const double a = s.x[i], b = s.y[i];
            // Points more than 1e-6 outside the triangle are left out.
            if (!Usable(a, b) || a < -1e-6 || b < -1e-6 || a + b > 1.0 + 1e-6) {
                if (!pieces.back().empty()) pieces.emplace_back();
                continue;
            }
            double X, Y;
            pos(a, b, X, Y);
            pieces.back() += (pieces.back().empty() ? "" : " ") + Num(X) + "," + Num(Y);
            if (s.style != Line)
                marks << "<circle cx=\"" << Num(X) << "\" cy=\"" << Num(Y) << "\" r=\"3\" fill=\""
                      << Colour(k) << "\"/>\n";
        }
        o << "<g class=\"series\" data-legend=\"" << SvgEscape(s.legend) << "\">\n";
        if (s.style != Markers)
            for (const std::string& p : pieces)
                if (!p.empty())
                    o << "<polyline fill=\"none\" stroke=\"" << Colour(k)
                      << "\" stroke-width=\"1.5\" points=\"" << p << "\"/>\n";
        o << marks.str() << "</g>\n";
    }
    o << Legend(x0 + side + 30, 60);
    return o.str();
}

void SvgPlot::SetSurface(const std::vector<double>& x, const std::vector<double>& y,
                         const std::vector<double>& z, int rowLength, double turnDeg, double elevationDeg) {
    const size_t n = std::min({x.size(), y.size(), z.size()});
    m_surface.x.assign(x.begin(), x.begin() + static_cast<long>(n));
    m_surface.y.assign(y.begin(), y.begin() + static_cast<long>(n));
    m_surface.z.assign(z.begin(), z.begin() + static_cast<long>(n));
    // A row length that does not divide the points into rows of two or
    // more makes one row of them all.
    m_surface.rowLength =
        (rowLength >= 2 && static_cast<size_t>(rowLength) <= n) ? rowLength : static_cast<int>(n);
    m_surface.turn = std::isfinite(turnDeg) ? turnDeg : 30.0;
    m_surface.elevation = std::isfinite(elevationDeg) ? elevationDeg : 30.0;
}

std::string SvgPlot::RenderSurface(int width, int height) const {
    const Surface& s = m_surface;
    const size_t n = s.x.size();
    auto usable = [&](size_t i) { return Drawable(s.x[i]) && Drawable(s.y[i]) && Drawable(s.z[i]); };
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        if (!usable(i)) continue;
        const double v[3] = {s.x[i], s.y[i], s.z[i]};
        for (int k = 0; k < 3; ++k) {
            lo[k] = any ? std::min(lo[k], v[k]) : v[k];
            hi[k] = any ? std::max(hi[k], v[k]) : v[k];
        }
        any = true;
    }
    for (int k = 0; k < 3; ++k) Widen(lo[k], hi[k]);
    // The unit cube of the scaled values, turned about the vertical axis
    // and tipped towards the viewer; depth orders the cells.
    const double a = s.turn * kPi / 180.0, e = s.elevation * kPi / 180.0;
    const double cx = width * 0.45, cy = height * 0.55, scale = std::min(width, height) * 0.42;
    struct P2 {
        double X, Y, depth;
    };
    auto project = [&](double x, double y, double z) {
        const double u = (x - lo[0]) / (hi[0] - lo[0]) - 0.5, v = (y - lo[1]) / (hi[1] - lo[1]) - 0.5,
                     w = (z - lo[2]) / (hi[2] - lo[2]) - 0.5;
        const double across = u * std::cos(a) - v * std::sin(a);
        const double toward = u * std::sin(a) + v * std::cos(a);
        return P2{cx + scale * across, cy - scale * (w * std::cos(e) - toward * std::sin(e)),
                  toward * std::cos(e) + w * std::sin(e)};
    };
    std::ostringstream o;
    // The three axes from the corner of the smallest values, with their ends.
    const double corner[3] = {lo[0], lo[1], lo[2]};
    const std::string labels[3] = {m_xLabel, m_yLabel, m_zLabel};
    const P2 origin = project(corner[0], corner[1], corner[2]);
    for (int k = 0; k < 3; ++k) {
        double end[3] = {corner[0], corner[1], corner[2]};
        end[k] = hi[k];
        const P2 p = project(end[0], end[1], end[2]);
        o << "<line class=\"axis\" x1=\"" << Num(origin.X) << "\" y1=\"" << Num(origin.Y) << "\" x2=\""
          << Num(p.X) << "\" y2=\"" << Num(p.Y) << "\" stroke=\"black\"/>\n";
        o << "<text x=\"" << Num(p.X + 6) << "\" y=\"" << Num(p.Y + 4) << "\">" << Tick(hi[k]) << "</text>\n";
        o << "<text x=\"" << Num(p.X + 6) << "\" y=\"" << Num(p.Y + 18) << "\" class=\""
          << "xyz"[k] << "-label\">" << SvgEscape(labels[k]) << "</text>\n";
    }
    o << "<text x=\"" << Num(origin.X - 6) << "\" y=\"" << Num(origin.Y + 14) << "\" text-anchor=\"end\">"
      << Tick(lo[0]) << ", " << Tick(lo[1]) << ", " << Tick(lo[2]) << "</text>\n";

    // Cells of four usable corners, farthest first, shaded by their mean
    // height from blue (low) to red (high).
    struct Cell {
        double depth;
        std::string points;
        double height;
    };
    std::vector<Cell> cells;
    const size_t L = static_cast<size_t>(std::max(s.rowLength, 1));
    for (size_t r = 0; (r + 2) * L <= n; ++r)
        for (size_t c = 0; c + 1 < L; ++c) {
            const size_t idx[4] = {r * L + c, r * L + c + 1, (r + 1) * L + c + 1, (r + 1) * L + c};
            bool ok = true;
            for (size_t i : idx) ok = ok && usable(i);
            if (!ok) continue;
            Cell cell{0.0, std::string(), 0.0};
            for (size_t i : idx) {
                const P2 p = project(s.x[i], s.y[i], s.z[i]);
                cell.depth += p.depth / 4.0;
                cell.height += ((s.z[i] - lo[2]) / (hi[2] - lo[2])) / 4.0;
                cell.points += (cell.points.empty() ? "" : " ") + Num(p.X) + "," + Num(p.Y);
            }
            cells.push_back(std::move(cell));
        }
    std::sort(cells.begin(), cells.end(), [](const Cell& l, const Cell& r) { return l.depth > r.depth; });
    o << "<g class=\"surface\">\n";
    for (const Cell& c : cells) {
        const int red = static_cast<int>(std::lround(255.0 * c.height));
        char fill[16];
        std::snprintf(fill, sizeof(fill), "#%02x40%02x", std::clamp(red, 0, 255),
                      std::clamp(255 - red, 0, 255));
        o << "<polygon points=\"" << c.points << "\" fill=\"" << fill
          << "\" stroke=\"#202020\" stroke-width=\"0.5\"/>\n";
    }
    // A single row (or too few points for cells) is drawn as a line.
    if (cells.empty()) {
        std::string line;
        for (size_t i = 0; i < n; ++i) {
            if (!usable(i)) continue;
            const P2 p = project(s.x[i], s.y[i], s.z[i]);
            line += (line.empty() ? "" : " ") + Num(p.X) + "," + Num(p.Y);
        }
        if (!line.empty())
            o << "<polyline fill=\"none\" stroke=\"" << Colour(0) << "\" points=\"" << line << "\"/>\n";
    }
    o << "</g>\n";
    return o.str();
}

bool SvgPlot::WriteFile(const std::string& path) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f << Render();
    f.close();
    return static_cast<bool>(f);
}

}  // namespace plat
