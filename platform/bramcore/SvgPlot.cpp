#include "bramcore/SvgPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace plat {

namespace {
constexpr double kEmpty = -32767.0;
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
const char* Colour(size_t i) {
    return kPalette[i % static_cast<size_t>(kPaletteSize)];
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

void SvgPlot::AddSeries(const std::string& legend, const std::vector<double>& x, const std::vector<double>& y,
                        Style style) {
    Series s{legend, x, y, style};
    const size_t n = std::min(x.size(), y.size());
    s.x.resize(n);
    s.y.resize(n);
    m_series.push_back(std::move(s));
}

bool SvgPlot::Usable(double x, double y) const {
    if (x == kEmpty || y == kEmpty || !std::isfinite(x) || !std::isfinite(y)) return false;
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
    o << (m_ternary ? RenderTernary(width, height) : RenderXY(width, height));
    o << "</svg>\n";
    return o.str();
}

std::string SvgPlot::Legend(double left, double top) const {
    std::ostringstream o;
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

std::string SvgPlot::RenderXY(int width, int height) const {
    const double left = 80, right = width - 170.0, top = 40, bottom = height - 60.0;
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
    auto widen = [](double& lo, double& hi) {
        if (hi > lo) return;
        const double d = std::max(std::fabs(lo) * 0.05, 1.0);
        lo -= d;
        hi += d;
    };
    widen(xlo, xhi);
    widen(ylo, yhi);
    auto px = [&](double X) { return left + (X - xlo) / (xhi - xlo) * (right - left); };
    auto py = [&](double Y) { return bottom - (Y - ylo) / (yhi - ylo) * (bottom - top); };

    std::ostringstream o;
    o << "<rect x=\"" << Num(left) << "\" y=\"" << Num(top) << "\" width=\"" << Num(right - left)
      << "\" height=\"" << Num(bottom - top) << "\" fill=\"none\" stroke=\"black\"/>\n";
    // Five ticks on each axis with their values.
    for (int k = 0; k <= 4; ++k) {
        const double X = xlo + (xhi - xlo) * k / 4.0, Y = ylo + (yhi - ylo) * k / 4.0;
        const double vx = m_logX ? std::pow(10.0, X) : X, vy = m_logY ? std::pow(10.0, Y) : Y;
        o << "<line x1=\"" << Num(px(X)) << "\" y1=\"" << Num(bottom) << "\" x2=\"" << Num(px(X))
          << "\" y2=\"" << Num(bottom + 5) << "\" stroke=\"black\"/>\n";
        o << "<text x=\"" << Num(px(X)) << "\" y=\"" << Num(bottom + 18) << "\" text-anchor=\"middle\">"
          << Tick(vx) << "</text>\n";
        o << "<line x1=\"" << Num(left - 5) << "\" y1=\"" << Num(py(Y)) << "\" x2=\"" << Num(left)
          << "\" y2=\"" << Num(py(Y)) << "\" stroke=\"black\"/>\n";
        o << "<text x=\"" << Num(left - 8) << "\" y=\"" << Num(py(Y) + 4) << "\" text-anchor=\"end\">"
          << Tick(vy) << "</text>\n";
    }
    o << "<text x=\"" << Num((left + right) / 2) << "\" y=\"" << Num(bottom + 40)
      << "\" text-anchor=\"middle\" class=\"x-label\">" << SvgEscape(m_xLabel) << "</text>\n";
    o << "<text x=\"20\" y=\"" << Num((top + bottom) / 2)
      << "\" text-anchor=\"middle\" transform=\"rotate(-90 20 " << Num((top + bottom) / 2)
      << ")\" class=\"y-label\">" << SvgEscape(m_yLabel) << "</text>\n";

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
                      << "\" r=\"3\" fill=\"" << Colour(k) << "\"/>\n";
        }
        o << "<g class=\"series\" data-legend=\"" << SvgEscape(s.legend) << "\">\n";
        if (s.style != Markers)
            for (const std::string& p : pieces)
                if (!p.empty())
                    o << "<polyline fill=\"none\" stroke=\"" << Colour(k)
                      << "\" stroke-width=\"1.5\" points=\"" << p << "\"/>\n";
        o << marks.str() << "</g>\n";
    }
    o << Legend(right + 15, top + 10);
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

bool SvgPlot::WriteFile(const std::string& path) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f << Render();
    f.close();
    return static_cast<bool>(f);
}

}  // namespace plat
