// A character plot for debug output: points with one-character markers on a
// grid of rows x cols characters, framed and labelled with the value ranges.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "bramcore/SvgPlot.h"

class QnDebugOut;

class LinePlot {
public:
    LinePlot(int rows, int cols);
    virtual ~LinePlot() = default;

    // Adds a point; a point with an empty (-32767) or non-finite coordinate is
    // skipped, as separator rows of traced tables are, and breaks the lines
    // of the picture there. Markers 0-9 print as digits, 10-35 as letters
    // A-Z, anything else as '*'.
    void AddPoint(double x, double y, int marker);
    int NumberOfPoints() const { return static_cast<int>(m_points.size()); }

    // What the picture shows: a title, the axis labels (the corner labels of
    // a ternary plot) and, per marker, a legend and whether its points are
    // joined by a line (markers without a name are drawn as points, named
    // by their character).
    void SetTitle(const std::string& title) { m_title = title; }
    void SetLabels(const std::string& x, const std::string& y, const std::string& z = std::string());
    void NameMarker(int marker, const std::string& legend, plat::SvgPlot::Style style);

    // Draws the plot into out in characters (nothing when out is null), and
    // the same points as an SVG picture into the debug output named after
    // out with ".svg" appended.
    virtual void Execute(QnDebugOut* out) const;
    // The picture: one data set per marker, in the order of the markers'
    // first points.
    plat::SvgPlot Picture() const;

protected:
    struct Point {
        double x, y;
        int marker;
    };
    static char MarkerChar(int marker);
    virtual bool IsTernary() const { return false; }
    // Puts the picture beside the character plot of out.
    void WritePicture(QnDebugOut* out) const;

    int m_rows;
    int m_cols;
    std::vector<Point> m_points;
    std::vector<size_t> m_breaks;  // point counts at which a separator came
    std::string m_title, m_labels[3];
    std::map<int, std::pair<std::string, plat::SvgPlot::Style>> m_markerNames;
};
