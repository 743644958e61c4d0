/*
 * Recalculates measured vapour-liquid points as bubble points on a shared work stream and turns
 * finite differences of the results into expected deviations, quantile means, a text report and a
 * case record. SetUp must come first, since it sizes the arrays that SetPoint fills and Calculate
 * reads. Calculate then works point by point through BubblePoint, and only afterwards derives the
 * deviations and hands sorted errors to CalculateQuantile. The value kEmpty marks a missing number
 * from input to report, so each step tests for it before doing arithmetic. The flag m_calculated
 * decides whether signed deviations are given out and whether results are stored.
 */
#include "regression/ErrorPropagation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "components/ComponentList.h"
#include "fluidpackage/FluidPackage.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/SafeFormat.h"
#include "nexum/TextFile.h"
#include "regression/RecordArrays.h"
#include "regression/SaturationPoint.h"
#include "streams/QuarnStream.h"

namespace {

constexpr double kEmpty = ErrorPropagation::kEmpty;

// An exact comparison is enough because the marker is assigned, not computed, and -32767 has an
// exact double representation.
bool Given(double v) { return v != kEmpty; }

// The few characters of the report beyond ASCII, as code page 437 bytes:
// the single-line box drawing frame and the summation sign. The report's
// pieces are written as UTF-8 literals and converted before formatting, so
// that field widths count characters.
const std::pair<unsigned, char> kCp437[] = {
    {0x2500, '\xC4'}, {0x2502, '\xB3'}, {0x250C, '\xDA'}, {0x2510, '\xBF'}, {0x2514, '\xC0'}, {0x2518, '\xD9'},
    {0x251C, '\xC3'}, {0x2524, '\xB4'}, {0x252C, '\xC2'}, {0x2534, '\xC1'}, {0x253C, '\xC5'}, {0x03A3, '\xE4'},
};

// Decodes UTF-8 by hand: the lead byte gives the number of continuation bytes, and each of those
// adds six bits. For example E2 94 82 starts as 2, becomes 0x94, then 0x2502, which the table maps
// to B3. A character that is neither ASCII nor in the table becomes a question mark.
std::string Cp437(const char* utf8) {
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s) {
        unsigned cp = *s;
        int extra = 0;
        if (cp >= 0xF0) {
            cp &= 0x07, extra = 3;
        } else if (cp >= 0xE0) {
            cp &= 0x0F, extra = 2;
        } else if (cp >= 0xC0) {
            cp &= 0x1F, extra = 1;
        }
        ++s;
        // The test for a continuation byte also fails on the terminating zero, so a sequence cut
        // short at the end of the string cannot carry the pointer past it.
        for (int k = 0; k < extra && (*s & 0xC0) == 0x80; ++k, ++s) cp = (cp << 6) | (*s & 0x3F);
        char byte = cp < 0x80 ? static_cast<char>(cp) : '?';
        for (const auto& m : kCp437)
            if (m.first == cp) byte = m.second;
        out += byte;
    }
    return out;
}

// printf into a string; the formats are this file's own.
template <class... A>
std::string Fmt(const std::string& format, A... args) {
    return plat::SafeFormat(format.c_str(), plat::MakeArgs(args...));
}

// Ascending by absolute value, the empty value last.
bool ByMagnitude(double a, double b) {
    // Returning false whenever a is empty also covers two empty values, which then compare as
    // equivalent; std::sort needs such a strict ordering.
    if (!Given(a)) return false;
    if (!Given(b)) return true;
    return std::fabs(a) < std::fabs(b);
}

}  // namespace

ErrorPropagation::ErrorPropagation(bool defaultQuantiles) {
    if (defaultQuantiles)
        for (int q = 5; q <= 95; q += 5) m_quantiles.push_back(std::make_unique<ErrorQuantile>(q));
}

// Refills every result and input array with the empty value, so measured points have to be set
// again after each call that takes effect. A package without a component list gives C = 0, and
// Calculate then returns at once.
void ErrorPropagation::SetUp(FluidPackage* package, QuarnStream* stream, int points) {
    if (!package || points < 1) return;
    ComponentList* list = package->CompList();
    m_package = package;
    m_stream = stream;
    m_C = list ? static_cast<int32_t>(list->NC()) : 0;
    m_P = points;
    const size_t P = static_cast<size_t>(m_P), C = static_cast<size_t>(m_C);
    const std::vector<double> emptyRow(C, kEmpty);
    // ComponentResults and PointResults return pointers to the members, so a new result array
    // listed there is sized here and also takes part in the case record.
    for (auto* a : ComponentResults(*this)) a->assign(P, emptyRow);
    for (auto* a : PointResults(*this)) a->assign(P, kEmpty);
    for (auto& q : m_quantiles) q->VapourError.assign(C, kEmpty);
    m_calculated = 0;
}

// Before SetUp m_P is negative, so every point number is rejected. Non-null x and y must hold at
// least m_C values.
void ErrorPropagation::SetPoint(int point, double T, double P, const double* x, const double* y) {
    if (point < 0 || point >= m_P) return;
    const size_t i = static_cast<size_t>(point);
    m_Texp[i] = T;
    m_Pexp[i] = P;
    for (size_t j = 0; j < static_cast<size_t>(m_C); ++j) {
        m_xexp[i][j] = x ? x[j] : kEmpty;
        m_yexp[i][j] = y ? y[j] : kEmpty;
    }
}

// P is reset first and y is written only on success, so after a failure the caller finds an empty
// pressure and its vapour vector unchanged. Every call flashes the same work stream.
bool ErrorPropagation::BubblePoint(double T, const std::vector<double>& x, double& P, std::vector<double>& y) {
    P = kEmpty;
    if (!m_stream) return false;
    SaturationPressure bubble(m_stream, 0.0);
    const double p = bubble.Calculate(T, x.data());
    // Only a flash that succeeded counts; a failed one may leave a pressure
    // behind on the work stream.
    if (m_stream->Status() != StreamCalculation::Solved || !(p > 0.0)) return false;
    // The composition is copied into y straight away, so the result does not depend on the local
    // calculator or on the next flash of the stream.
    const double* vapour = bubble.PhaseComposition(0);
    if (!vapour) return false;
    P = p;
    y.assign(vapour, vapour + m_C);
    return true;
}

// Runs in three passes: bubble points with their derivatives, expected deviations, then quantiles.
// The order matters because each pass reads only what the earlier ones stored. A point without a
// bubble point is skipped and does not stop the others.
void ErrorPropagation::Calculate() {
    m_calculated = 0;
    if (m_P < 1 || m_C < 1 || static_cast<int>(m_Texp.size()) != m_P) return;
    const size_t C = static_cast<size_t>(m_C);
    // The stepped vapour compositions go to scratch vectors, because m_ycalc must keep the
    // unstepped values that all differences are taken against.
    std::vector<double> yT(C), yX(C), x(C);

    for (size_t i = 0; i < static_cast<size_t>(m_P); ++i) {
        const double T = m_Texp[i];
        const std::vector<double>& xe = m_xexp[i];
        // Every value of the point stays empty unless its bubble point is found.
        double Pc = kEmpty;
        // Writing the test as !(v >= 0.0) rejects the empty marker, other negative fractions and
        // NaN together, while a fraction of zero is accepted.
        const bool known = Given(T) && std::none_of(xe.begin(), xe.end(), [](double v) { return !(v >= 0.0); });
        if (!known || !BubblePoint(T, xe, Pc, m_ycalc[i])) continue;
        m_Pcalc[i] = Pc;
        const double Pe = m_Pexp[i];
        // The test for a positive measured pressure keeps out both zero, which would divide by
        // zero, and the negative empty marker. With Pc = 102 and Pe = 100 the error is 2 %.
        m_absErrP[i] = Pe > 0.0 ? std::fabs((Pc - Pe) / Pe) * 100.0 : kEmpty;
        for (size_t j = 0; j < C; ++j) {
            const double ye = m_yexp[i][j];
            m_absErrY[i][j] = ye > 1e-10 ? std::fabs((m_ycalc[i][j] - ye) / ye) * 100.0 : kEmpty;
        }

        // Temperature derivatives by a forward step at constant x.
        double PT = kEmpty;
        if (BubblePoint(T + m_dt, xe, PT, yT)) {
            m_dPdT[i] = std::fabs((PT - Pc) / m_dt);
            for (size_t j = 0; j < C; ++j)
                m_dYdT[i][j] = m_ycalc[i][j] > 1e-10 ? std::fabs((yT[j] - m_ycalc[i][j]) / m_dt) : kEmpty;
        }

        // Composition derivatives at the measured temperature: dx of component
        // j is added and the composition renormalised, so every other fraction
        // shrinks in proportion. The change of x_j is then
        // D = (1 - x_j) dx / (1 + dx): the quotient over D already holds the
        // normalisation factor 1 - x_j of the unit direction, and is the
        // derivative along the composition simplex (for a binary the ordinary
        // dP/dx1 with x2 = 1 - x1).
        for (size_t j = 0; j < C; ++j) {
            // The measured fractions are taken to sum to 1, so the stepped ones sum to 1 + dx.
            // With x = (0.4, 0.6), j = 0 and dx = 1e-4, they become about (0.40006, 0.59994), and
            // D is about 6e-5 rather than 1e-4.
            const double sum = 1.0 + m_dx;
            for (size_t k = 0; k < C; ++k) x[k] = (xe[k] + (k == j ? m_dx : 0.0)) / sum;
            const double D = x[j] - xe[j];
            const double factor = 1.0 - xe[j];
            double PX = kEmpty;
            // For a pure component the step is cancelled by the renormalisation: 1.0001 / 1.0001
            // is 1 again and D is 0. These limits keep such a quotient from being formed.
            if (BubblePoint(T, x, PX, yX) && x[j] > 1e-10 && x[j] < 0.9999999999 && std::fabs(D) > 1e-10 &&
                std::fabs(factor) > 1e-10) {
                m_dPdx[i][j] = std::fabs((PX - Pc) / D);
                // Only the response of y_j to its own x_j is kept; cross effects on the other
                // vapour fractions are not stored.
                m_dYdx[i][j] = std::fabs((yX[j] - m_ycalc[i][j]) / D);
            }
        }
    }

    // Expected deviations from the measurement errors.
    for (size_t i = 0; i < static_cast<size_t>(m_P); ++i) {
        const std::vector<double>& xe = m_xexp[i];
        for (size_t j = 0; j < C; ++j) {
            // Both derivatives must be positive, which screens out the empty marker and also
            // treats an exact zero as missing. With a = 0.5, x = 0.4, b = 0.01, y = 0.5 and the
            // default errors, the result is (2e-5 + 1e-4) / 0.5 * 100 = 0.024 %.
            const double a = m_dYdx[i][j], b = m_dYdT[i][j];
            m_deltaY[i][j] =
                a > 0.0 && b > 0.0 ? (a * m_errorX * xe[j] + b * m_errorT) / m_ycalc[i][j] * 100.0 : kEmpty;
        }
        double S = 0.0;
        for (size_t j = 0; j < C; ++j) {
            // The pressure deviation needs the whole sum over the components, so one missing
            // derivative empties it for the point. The vapour deviations above are judged
            // component by component instead.
            if (!(m_dPdx[i][j] > 0.0) || !(m_dPdT[i] > 0.0)) {
                S = kEmpty;
                break;
            }
            S += m_dPdx[i][j] * m_errorX * xe[j];
        }
        // With dP/dT = 4, both dP/dx = 100, x = (0.4, 0.6), P = 100 and the default errors, this
        // gives (0.04 + 0.01) / 100 * 100 = 0.05 %.
        m_deltaP[i] = Given(S) && m_Pcalc[i] > 0.0 ? (m_dPdT[i] * m_errorT + S) / m_Pcalc[i] * 100.0 : kEmpty;
    }

    // The absolute errors of the points, smallest first, for every quantile.
    std::vector<double> p = m_absErrP;
    // Sorting works on a copy, since m_absErrP has to stay in point order for the accessors and
    // the report.
    std::sort(p.begin(), p.end(), ByMagnitude);
    std::vector<std::vector<double>> y(C);
    // Turns the rows per point into one column per component and sorts each column by itself. The
    // same position in p and in two columns can therefore belong to different points.
    for (size_t j = 0; j < C; ++j) {
        for (const auto& row : m_absErrY) y[j].push_back(row[j]);
        std::sort(y[j].begin(), y[j].end(), ByMagnitude);
    }
    for (auto& q : m_quantiles) CalculateQuantile(*q, p, y);
    m_calculated = 1;
}

void ErrorPropagation::CalculateQuantile(ErrorQuantile& q, const std::vector<double>& p,
                                         const std::vector<std::vector<double>>& y) const {
    const size_t C = static_cast<size_t>(std::max(m_C, 0));
    q.VapourError.assign(C, kEmpty);
    // The share of points is cut down to a whole number: 5 % of 30 points is 1.5 and uses 1, while
    // 5 % of 10 points is 0.5 and uses none.
    const int k = static_cast<int>(m_P * q.Q / 100.0);
    // Leaving here also keeps k = 0 away from the divisions below.
    if (k < 1) {
        q.Label = Text::Format("No points available for quantile %2d", static_cast<int>(q.Q));
        q.PressureError = kEmpty;
        q.Count = 0;
        return;
    }
    double sumP = 0.0;
    std::vector<double> sumY(C, 0.0);
    for (size_t n = 0; n < static_cast<size_t>(k) && n < p.size(); ++n) {
        if (p[n] < 0.0) continue;
        sumP += p[n];
        for (size_t j = 0; j < C; ++j)
            if (y[j][n] >= 0.0) sumY[j] += y[j][n];
    }
    q.PressureError = sumP / k;
    for (size_t j = 0; j < C; ++j) q.VapourError[j] = sumY[j] / k;
    q.Label = Text("Points Available");
    q.Count = k;
}

// The empty value is tested first because it asks for removal rather than being a percentage. An
// index outside the list changes no entry, but the calculated flag is still cleared.
void ErrorPropagation::SetQuantile(double q, int index) {
    const int n = NumberOfQuantiles();
    if (!Given(q)) {
        if (index >= 0 && index < n) m_quantiles.erase(m_quantiles.begin() + index);
    } else if (index == n) {
        auto entry = std::make_unique<ErrorQuantile>(q);
        // m_C is negative until SetUp has run, and converting that to size_t would ask for an
        // enormous vector.
        if (m_C > 0) entry->VapourError.assign(static_cast<size_t>(m_C), kEmpty);
        m_quantiles.push_back(std::move(entry));
    } else if (index >= 0 && index < n) {
        m_quantiles[static_cast<size_t>(index)]->Q = q;
    }
    SortQuantiles();
    m_calculated = 0;
}

// After changing 5 to 15 in the list 5, 10, 20 the percentages read 10, 15, 20, but the first
// entry still holds the means computed for 5. SetQuantile therefore clears the calculated flag
// afterwards.
void ErrorPropagation::SortQuantiles() {
    // Only the percentages move; each entry keeps its own results.
    std::vector<double> q;
    for (const auto& e : m_quantiles) q.push_back(e->Q);
    std::sort(q.begin(), q.end());
    for (size_t i = 0; i < q.size(); ++i) m_quantiles[i]->Q = q[i];
}

// The entries are held by unique_ptr, so the pointer survives additions to the list; removing that
// quantile or clearing the list ends its life.
const ErrorQuantile* ErrorPropagation::Quantile(int index) const {
    return index >= 0 && index < NumberOfQuantiles() ? m_quantiles[static_cast<size_t>(index)].get() : nullptr;
}

// Checks against the vector's own size rather than m_P, so it also works before SetUp, when the
// vectors are empty.
double ErrorPropagation::Scalar(const std::vector<double>& v, int point) const {
    return point >= 0 && point < static_cast<int>(v.size()) ? v[static_cast<size_t>(point)] : kEmpty;
}

double ErrorPropagation::Entry(const std::vector<std::vector<double>>& v, int point, int j) const {
    if (point < 0 || point >= static_cast<int>(v.size())) return kEmpty;
    const std::vector<double>& row = v[static_cast<size_t>(point)];
    return j >= 0 && j < static_cast<int>(row.size()) ? row[static_cast<size_t>(j)] : kEmpty;
}

double ErrorPropagation::PointPressureDeviation(int point) const {
    if (!IsCalculated()) return kEmpty;
    const double Pc = Scalar(m_Pcalc, point), Pe = Scalar(m_Pexp, point);
    if (!(Pc > 0.0) || !(Pe > 0.0)) return kEmpty;
    return (Pc - Pe) * 100.0 / Pe;
}

double ErrorPropagation::PointVapourDeviation(int point, int component) const {
    if (!IsCalculated()) return kEmpty;
    const double yc = Entry(m_ycalc, point, component), ye = Entry(m_yexp, point, component);
    // An empty measured fraction is negative and fails the first test, and an empty calculated one
    // fails the second. A calculated zero passes and gives -100 %.
    if (ye < 1e-10 || yc < 0.0) return kEmpty;
    return (yc - ye) * 100.0 / ye;
}

// Prints whatever the arrays hold without asking for the calculated flag; missing values appear as
// the number -32767.
std::string ErrorPropagation::ReportText() const {
    std::string out = "Error Propagation Output\n\n";
    out += Fmt("\n Temperature Derivative Step : %12.5e (dt)", m_dt);
    out += Fmt("\n Composition Derivative Step : %12.5e (dx)", m_dx);
    out += Fmt("\n Temperature Error           : %12.5e", m_errorT);
    out += Fmt("\n Composition Error           : %12.5e", m_errorX);

    const int C = std::max(m_C, 0), P = std::max(m_P, 0);
    struct Table {
        const char* title;
        const char* pointLabel;
        const char* componentLabel;
        const std::vector<double>* point;
        const std::vector<std::vector<double>>* component;
    };
    // The six tables share one layout, so each row only names its labels and points to the arrays
    // to print. The pointers refer to members and are used within this call only.
    const Table tables[] = {
        {"\n\n\n Table 1 : Calculated Bubble Pressures and Vapour Compositions\n", " Bubble P", "Bubble Y",
         &m_Pcalc, &m_ycalc},
        {"\n\n\n Table 2 : Absolute Errors\n", " AbsErrP%", "AbsErrY%", &m_absErrP, &m_absErrY},
        {"\n\n\n Table 3 : Pressure and Vapour Residuals (in %)\n", " │Delta P│", "│DeltaY│", &m_deltaP,
         &m_deltaY},
        {"\n\n\n Table 4 : Vapour Derivatives in Respect to Temperature\n", "Absolute T", " │dY/dt│", &m_Texp,
         &m_dYdT},
        {"\n\n\n Table 5 : Vapour Derivatives in Respect to Liquid Compositon\n", "Absolute T", " │dY/dx│",
         &m_Texp, &m_dYdx},
        {"\n\n\n Table 6 : Pressure Derivatives in Respect to Temperature and\n           Liquid Composition\n",
         " │dP/dT│  ", " │dP/dx│", &m_dPdT, &m_dPdx},
    };
    // Eleven dashes match the %11.4e cells; the empty value, printed as -3.2767e+04, fills such a
    // cell exactly.
    const std::string dash11 = Cp437("───────────");
    for (const Table& t : tables) {
        out += Cp437(t.title);
        out += "\n" + Cp437("┌────────┬");
        for (int j = 0; j < C; ++j) out += dash11 + Cp437("┬");
        out += dash11 + Cp437("┐");
        out += "\n" + Cp437("│ Point  │");
        out += Fmt(Cp437("%-11s│"), Cp437(t.pointLabel).c_str());
        // An eight-character label, a one-digit component number and two blanks make up the same
        // eleven columns.
        for (int j = 1; j <= C; ++j) out += Fmt(Cp437("%-8s%1d  │"), Cp437(t.componentLabel).c_str(), j);
        out += "\n" + Cp437("├────────┼");
        for (int j = 0; j < C; ++j) out += dash11 + Cp437("┼");
        out += dash11 + Cp437("┤");
        for (int i = 0; i < P; ++i) {
            out += "\n" + Fmt(Cp437("│  %4d  │"), i + 1);
            out += Fmt(Cp437("%11.4e│"), Scalar(*t.point, i));
            for (int j = 0; j < C; ++j) out += Fmt(Cp437("%11.4e│"), Entry(*t.component, i, j));
        }
        out += "\n" + Cp437("└────────┴");
        for (int j = 0; j < C; ++j) out += dash11 + Cp437("┴");
        out += dash11 + Cp437("┘") + "\n\n";
    }

    out += "\n\n\n Table 7 : Quantile Tables\n";
    for (const auto& q : m_quantiles) {
        out += Fmt("\n Quantile %3d %% P error %12.5e %% Y Error %% ", static_cast<int>(q->Q), q->PressureError);
        for (int j = 0; j < C; ++j) {
            // An entry with fewer errors than components prints the empty value instead of being
            // read past its end.
            const double e = j < static_cast<int>(q->VapourError.size()) ? q->VapourError[static_cast<size_t>(j)]
                                                                          : kEmpty;
            out += Fmt(" %12.5e ", e);
        }
        out += Fmt(" Points %-5d", static_cast<int>(q->Count));
    }

    for (const char* line : {"\n\n\n Notes about tables :\n",
                             "\n Table 1 : Calculated bubble pressures and bubble compositions using",
                             "\n           current thermodynamic model.",
                             "\n Table 2 : Calculated absolute errors in bubble pressure and",
                             "\n           composition.",
                             "\n           Error = 100*|Calculated - Experimental|/Experimental",
                             "\n Table 3 : Residuals for bubble pressure and composition.",
                             "\n           |DeltaP|  = 100*(|dp/dt|*errorT + Σ|dp/dxi|*errorX*xi)/p",
                             "\n           |DeltaYi| = 100*(|dYi/dt|*errorT + |dYi/dxi|*errorX*xi)/Yi"})
        out += Cp437(line);
    return out;
}

bool ErrorPropagation::WriteReport() const {
    TextFile file(TheEmptyText, Text("propaout.txt"));
    if (!file.Create()) return false;
    const bool written = file.PutText(Text(ReportText()));
    // Close stands first so that the file is closed even when writing the text failed; both must
    // succeed for a true result.
    return file.Close() && written;
}

// ---------------------------------------------------------------------------
// Case record of the results

bool ErrorPropagation::StoreResults(BinaryFile& f) const {
    // Without valid results the record is this single zero byte, which RecallResults accepts as a
    // complete record.
    if (!f.WriteByte(m_calculated == 1 ? 1 : 0)) return false;
    if (m_calculated != 1) return true;
    const int P = m_P, C = m_C;
    bool ok = f.WriteInt(C) && f.WriteInt(P);
    for (const auto* a : PointResults(*this)) ok = ok && regrecord::WriteDoubles(f, *a, P);
    for (const auto* a : ComponentResults(*this))
        for (int i = 0; ok && i < P; ++i) ok = regrecord::WriteDoubles(f, (*a)[static_cast<size_t>(i)], C);
    // The number of quantiles is not written here. The reader goes by the length of its own list,
    // so that list must match before the results are read.
    for (const auto& q : m_quantiles)
        ok = ok && f.WriteText(q->Label) && f.WriteDouble(q->PressureError) &&
             regrecord::WriteDoubles(f, q->VapourError, C) && f.WriteInt(q->Count);
    return ok;
}

// Reads everything into local arrays and moves it into the members only at the end, so a read that
// fails midway leaves the existing arrays as they were, with the calculated flag cleared.
bool ErrorPropagation::RecallResults(BinaryFile& f) {
    m_calculated = 0;
    uint8_t calculated = 0;
    if (!f.ReadByte(calculated)) return false;
    if (calculated != 1) return true;
    int32_t C = 0, P = 0;
    if (!(f.ReadInt(C) && f.ReadInt(P))) return false;
    // Each point holds 6 values and 8 per component, each of at least a byte.
    if (C < 0 || C > plat::caselimit::kComponents || P < 0 || P > plat::caselimit::kDataPoints)
        return plat::CaseFile::Damaged(f);
    // Checked before any array is sized, so a damaged count cannot trigger a huge allocation. With
    // C = 2 each point has 6 + 16 = 22 values.
    if (!f.Fits(P, kPointResults + kComponentResults * static_cast<int64_t>(C))) return false;
    const size_t Pn = static_cast<size_t>(P), Cn = static_cast<size_t>(C);
    std::array<std::vector<double>, kPointResults> scalars;
    std::array<std::vector<std::vector<double>>, kComponentResults> vectors;
    bool ok = true;
    for (auto& a : scalars) ok = ok && regrecord::ReadDoubles(f, a, P);
    for (auto& a : vectors) {
        a.resize(Pn);
        for (size_t i = 0; ok && i < Pn; ++i) ok = regrecord::ReadDoubles(f, a[i], C);
    }
    std::vector<ErrorQuantile> quantiles;
    // Results are matched to the quantiles by position, and the loop stops at the first failed
    // read.
    for (size_t k = 0; ok && k < m_quantiles.size(); ++k) {
        ErrorQuantile q(m_quantiles[k]->Q);
        q.VapourError.assign(Cn, kEmpty);
        ok = f.ReadText(q.Label) && f.ReadDouble(q.PressureError) &&
             regrecord::ReadDoubles(f, q.VapourError, C) && f.ReadInt(q.Count);
        quantiles.push_back(std::move(q));
    }
    if (!ok) return false;
    // Everything read: the results take the place of the empty ones.
    m_C = C;
    m_P = P;
    const auto points = PointResults(*this);
    for (size_t k = 0; k < points.size(); ++k) *points[k] = std::move(scalars[k]);
    const auto components = ComponentResults(*this);
    for (size_t k = 0; k < components.size(); ++k) *components[k] = std::move(vectors[k]);
    for (size_t k = 0; k < quantiles.size(); ++k) {
        // The percentage Q is left alone, because it was set before this record was read.
        ErrorQuantile& to = *m_quantiles[k];
        to.Label = quantiles[k].Label;
        to.PressureError = quantiles[k].PressureError;
        to.VapourError = std::move(quantiles[k].VapourError);
        to.Count = quantiles[k].Count;
    }
    m_calculated = 1;
    return true;
}
