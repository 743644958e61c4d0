#include "bramcore/LinePlot.h"

#include <algorithm>
#include <cmath>

#include "bramcore/QnDebugOut.h"

namespace {
constexpr double kEmpty = -32767.0;
constexpr int kLabelWidth = 11;
}  // namespace

LinePlot::LinePlot(int rows, int cols)
    : m_rows(std::clamp(rows, 3, 500)), m_cols(std::clamp(cols, 10, 500)) {}

void LinePlot::AddPoint(double x, double y, int marker) {
    if (x == kEmpty || y == kEmpty || !std::isfinite(x) || !std::isfinite(y)) {
        if (m_breaks.empty() || m_breaks.back() != m_points.size()) m_breaks.push_back(m_points.size());
        return;
    }
    m_points.push_back(Point{x, y, marker});
}

void LinePlot::SetLabels(const std::string& x, const std::string& y, const std::string& z) {
    m_labels[0] = x;
    m_labels[1] = y;
    m_labels[2] = z;
}

void LinePlot::NameMarker(int marker, const std::string& legend, plat::SvgPlot::Style style) {
    m_markerNames[marker] = {legend, style};
}

plat::SvgPlot LinePlot::Picture() const {
    plat::SvgPlot svg(IsTernary());
    svg.SetTitle(m_title);
    svg.SetLabels(m_labels[0], m_labels[1], m_labels[2]);
    std::vector<int> order;
    for (const Point& p : m_points)
        if (std::find(order.begin(), order.end(), p.marker) == order.end()) order.push_back(p.marker);
    const double gap = std::nan("");
    for (int marker : order) {
        std::vector<double> xs, ys;
        size_t nextBreak = 0;
        for (size_t i = 0; i < m_points.size(); ++i) {
            // A separator between points ends this marker's line as well.
            bool broke = false;
            while (nextBreak < m_breaks.size() && m_breaks[nextBreak] <= i) {
                broke = true;
                ++nextBreak;
            }
            if (broke && !xs.empty() && !std::isnan(xs.back())) {
                xs.push_back(gap);
                ys.push_back(gap);
            }
            if (m_points[i].marker != marker) continue;
            xs.push_back(m_points[i].x);
            ys.push_back(m_points[i].y);
        }
        auto named = m_markerNames.find(marker);
        if (named != m_markerNames.end())
            svg.AddSeries(named->second.first, xs, ys, named->second.second);
        else
            svg.AddSeries(std::string(1, MarkerChar(marker)), xs, ys, plat::SvgPlot::Markers);
    }
    return svg;
}

void LinePlot::WritePicture(QnDebugOut* out) const {
    if (!out) return;
    QnDebugOut picture(Text(out->Name().str() + ".svg"), true);
    picture.Print("%s", Picture().Render());
}

char LinePlot::MarkerChar(int marker) {
    if (marker >= 0 && marker <= 9) return static_cast<char>('0' + marker);
    if (marker >= 10 && marker <= 35) return static_cast<char>('A' + marker - 10);
    return '*';
}

void LinePlot::Execute(QnDebugOut* out) const {
    if (!out || m_points.empty()) return;
    double xmin = m_points[0].x, xmax = xmin, ymin = m_points[0].y, ymax = ymin;
    for (const auto& p : m_points) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    // A flat range is widened so that its points sit in the middle.
    auto widen = [](double& lo, double& hi) {
        if (hi > lo) return;
        const double d = std::max(std::fabs(lo) * 0.05, 1.0);
        lo -= d;
        hi += d;
    };
    widen(xmin, xmax);
    widen(ymin, ymax);

    std::vector<std::string> grid(static_cast<size_t>(m_rows), std::string(static_cast<size_t>(m_cols), ' '));
    for (const auto& p : m_points) {
        const int c = static_cast<int>(std::lround((p.x - xmin) / (xmax - xmin) * (m_cols - 1)));
        const int r = m_rows - 1 - static_cast<int>(std::lround((p.y - ymin) / (ymax - ymin) * (m_rows - 1)));
        grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = MarkerChar(p.marker);
    }

    const std::string pad(kLabelWidth, ' ');
    const std::string border = "\n" + pad + "+" + std::string(static_cast<size_t>(m_cols), '-') + "+";
    std::string text = border;
    for (int r = 0; r < m_rows; ++r) {
        std::string label = pad;
        if (r == 0) label = plat::SafeFormat("%10.4g ", plat::MakeArgs(ymax));
        if (r == m_rows - 1) label = plat::SafeFormat("%10.4g ", plat::MakeArgs(ymin));
        text += "\n" + label + "|" + grid[static_cast<size_t>(r)] + "|";
    }
    text += border;
    const std::string lo = plat::SafeFormat("%-.4g", plat::MakeArgs(xmin));
    const std::string hi = plat::SafeFormat("%.4g", plat::MakeArgs(xmax));
    const size_t gap = static_cast<size_t>(m_cols) + 2 > lo.size() + hi.size()
                           ? static_cast<size_t>(m_cols) + 2 - lo.size() - hi.size()
                           : 1;
    text += "\n" + pad + lo + std::string(gap, ' ') + hi;
    out->Print("%s", text);
    WritePicture(out);
}
