#include "bramcore/TernaryLinePlot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bramcore/QnDebugOut.h"

TernaryLinePlot::TernaryLinePlot(int rows, int cols) : LinePlot(rows, cols) {}

void TernaryLinePlot::Execute(QnDebugOut* out) const {
    if (!out) return;
    const int rows = m_rows, cols = m_cols;
    std::vector<std::string> grid(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), ' '));
    auto column = [cols](double X) {
        return static_cast<int>(std::lround(std::clamp(X, 0.0, 1.0) * (cols - 1)));
    };

    // Edges: at height Y the triangle spans X from Y/2 to 1 - Y/2.
    for (int r = 0; r < rows; ++r) {
        const double Y = 1.0 - static_cast<double>(r) / (rows - 1);
        std::string& line = grid[static_cast<size_t>(r)];
        if (r == rows - 1) {
            std::fill(line.begin(), line.end(), '-');
        } else {
            line[static_cast<size_t>(column(Y / 2))] = '/';
            line[static_cast<size_t>(column(1.0 - Y / 2))] = '\\';
        }
    }
    const double tol = 1e-6;
    for (const auto& p : m_points) {
        const double a = p.x, b = p.y, c = 1.0 - a - b;
        if (a < -tol || b < -tol || c < -tol) continue;
        const double Y = std::clamp(a, 0.0, 1.0);
        const double X = a / 2 + std::clamp(c, 0.0, 1.0);
        const int r = static_cast<int>(std::lround((1.0 - Y) * (rows - 1)));
        grid[static_cast<size_t>(r)][static_cast<size_t>(column(X))] = MarkerChar(p.marker);
    }

    std::string text = "\n" + std::string(static_cast<size_t>(std::max(column(0.5) - 1, 0)), ' ') + "[0]";
    for (const auto& line : grid) text += "\n" + line;
    text += "\n[1]" + std::string(static_cast<size_t>(std::max(cols - 6, 1)), ' ') + "[2]";
    out->Print("%s", text);
    WritePicture(out);
}
