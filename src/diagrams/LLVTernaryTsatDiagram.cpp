/*
 * Finds the regions where two liquids and a vapour coexist at the bubble point of a
 * three-component mixture at fixed pressure, and prints, plots, stores and recalls them. Execute
 * walks feeds along each edge of the composition triangle; a feed that splits into two liquids
 * starts a region, which is then traced inwards tie line by tie line. The steps communicate
 * through members: each flash overwrites the vapour, liquids and temperature that the duplicate
 * test, the table writer and the next feed read, so their order matters. Each region has one
 * table, one tie line per row, and tables are kept for reuse between runs.
 */
#include "diagrams/LLVTernaryTsatDiagram.h"

#include <algorithm>
#include <cmath>

#include "bramcore/QnDebugOut.h"
#include "bramcore/TernaryLinePlot.h"
#include "diagrams/FlashRepeater.h"
#include "diagrams/FluidFilter.h"
#include "nexum/BinaryFile.h"
#include "nexum/Text.h"

namespace {

constexpr double kEmpty = -32767.0;
// The smallest fraction a feed holds of any component.
constexpr double kTrace = 0.0001;
// Column of the first fraction of vapour, liquid 1 and liquid 2, and of T.
constexpr int kVapourCol = 0, kLiquid1Col = 3, kLiquid2Col = 6, kTCol = 9;

}  // namespace

TernaryLLVTsatDiagram::TernaryLLVTsatDiagram() {
    ResetDiagram();
}

TernaryLLVTsatDiagram::TernaryLLVTsatDiagram(unsigned char) {}

TernaryLLVTsatDiagram::~TernaryLLVTsatDiagram() {
    delete myFlash;
    DeleteTables();
}

// Leaves myTablesHeld as it is, so a caller that goes on using the object must set it again, as
// RecallClassData does.
void TernaryLLVTsatDiagram::DeleteTables() {
    for (XYTableClass* t : myRegions) delete t;
    myRegions.clear();
}

// Empties the tables but keeps them allocated, so that StoreTieLines can fill them again. The
// composition vectors end up with no elements, which is why InitDiagram must size them before any
// feed is calculated.
void TernaryLLVTsatDiagram::ResetDiagram() {
    for (XYTableClass* t : myRegions)
        if (t) t->ClearTable();
    myFeed.clear();
    myVapour.clear();
    myLiquids[0].clear();
    myLiquids[1].clear();
}

// Needs a non-null filter with at least three components, because three names are read; Execute
// checks this first. Resetting myRegionsFound makes the next region go into the first table.
void TernaryLLVTsatDiagram::InitDiagram(IFluidFilter* filter) {
    myNumbComp = myNumbCompVec = static_cast<int>(filter->GetNumberOfComponents());
    myRegionsFound = 0;
    for (int i = 0; i < 3; ++i) {
        myBase[i] = i;
        m_names[i] = filter->ComponentName(i).str();
    }
    const size_t n = static_cast<size_t>(std::max(myNumbCompVec, 0));
    myFeed.assign(n, 0.0);
    myVapour.assign(n, 0.0);
    myLiquids[0].assign(n, 0.0);
    myLiquids[1].assign(n, 0.0);
}

// Rotates the roles of the components: edge 0 gives the order 0, 1, 2, edge 1 gives 1, 2, 0 and
// edge 2 gives 2, 0, 1. The first two span the edge and the third is held at a trace. The lower
// bound belongs to one edge and starts again at zero.
void TernaryLLVTsatDiagram::ResetCompIndex(int edge) {
    for (int i = 0; i < 3; ++i) myOrder[i] = myBase[(edge + i) % 3];
    myLowerBound = 0.0;
}

// Returns the number of regions found, 0 when the filter is null or does not hold exactly three
// components.
int TernaryLLVTsatDiagram::Execute(IFluidFilter* filter, double P) {
    myPressure = P;
    if (!filter || filter->GetNumberOfComponents() != 3) {
        // The diagram is one of three components only.
        ResetDiagram();
        myRegionsFound = 0;
        return 0;
    }
    // A step recalled from a damaged record would scan without end.
    if (!(myStep >= 0.001 && myStep <= 0.5)) myStep = 0.02;
    delete myFlash;
    // The flash object is owned here and is deleted before returning, since it must not outlive
    // the filter that made it.
    myFlash = filter->CreateFlashObject();
    ResetDiagram();
    InitDiagram(filter);

    // With a step of 0.02 this gives 51 feeds, k = 0 to 50, enough for the first fraction to fall
    // from 0.9998 to the trace.
    const int steps = static_cast<int>(1.0 / myStep + 1.0);
    for (int edge = 0; edge < 3; ++edge) {
        ResetCompIndex(edge);
        for (int k = 0; k < steps; ++k) {
            // Runs even for feeds that are then passed over, because from k = 2 on each feed is
            // derived from the one before.
            CalculateBinaryFeed(k);
            if (myLowerBound > myFeed[static_cast<size_t>(myOrder[0])]) continue;
            if (IsThreePhase(myFlash) && !DuplicatedRegion()) {
                // The edge's tie line is stored and the bound taken from its liquids before the
                // trace, whose flashes overwrite both liquids.
                StoreTieLines(true);
                AdvanceLowerBound();
                TraceThreePhaseRegion(myFlash);
            } else {
                CleanUpFlash(myFlash);
            }
        }
    }
    delete myFlash;
    myFlash = nullptr;
    return myRegionsFound;
}

// Must be called with k rising from 0, as the third fraction is set only at k = 0. With a step of
// 0.02 the first fraction runs 0.9998, 0.9799, 0.9599 and so on, while the second takes up the
// rest, 0.0001, 0.02, 0.04. The floor at kTrace keeps the first component present at the far end
// of the edge.
void TernaryLLVTsatDiagram::CalculateBinaryFeed(int k) {
    double& first = myFeed[static_cast<size_t>(myOrder[0])];
    double& second = myFeed[static_cast<size_t>(myOrder[1])];
    double& third = myFeed[static_cast<size_t>(myOrder[2])];
    if (k == 0) {
        first = 1.0 - 2.0 * kTrace;
        second = kTrace;
        third = kTrace;
    } else if (k == 1) {
        first = 1.0 - kTrace - myStep;
        second = myStep;
    } else {
        first = std::max(first - myStep, kTrace);
        second = 1.0 - first - third;
    }
}

// Flashes myFeed at its bubble point, where the vapour is only just forming, so the two liquid
// fractions must make up the whole feed to within 0.0001. A null flash object counts as no split.
bool TernaryLLVTsatDiagram::IsThreePhase(FlashRepeater* flash) {
    if (!flash) return false;
    int nLiquids = 2;
    double Hv = kEmpty, H = kEmpty, vf = kEmpty;
    double Hl[2] = {kEmpty, kEmpty};
    double fractions[2] = {kEmpty, kEmpty};
    double* liquids[2] = {myLiquids[0].data(), myLiquids[1].data()};
    const int result = flash->PerformFlash(FlashRepeater::BubblePointFlash, 0, myNumbCompVec, nLiquids, 2,
                                           myTemperature, myPressure, myFeed.data(), kEmpty, myVapour.data(),
                                           liquids, Hv, Hl, H, vf, fractions);
    return result == 0 && nLiquids == 2 && fractions[0] > 0.0 && fractions[1] > 0.0 &&
           std::fabs(fractions[0] + fractions[1] - 1.0) < 0.0001;
}

void TernaryLLVTsatDiagram::CleanUpFlash(FlashRepeater* flash) {
    if (flash) flash->RemoveTrivialPhasesExcept(1, 1);
}

// Feeds whose first fraction lies below the larger of the two liquids' first fractions are passed
// over until ResetCompIndex clears the bound. Liquids with 0.9 and 0.1 set it to 0.9.
void TernaryLLVTsatDiagram::AdvanceLowerBound() {
    const size_t first = static_cast<size_t>(myOrder[0]);
    myLowerBound = std::max(myLiquids[0][first], myLiquids[1][first]);
}

// Judges the liquids of the latest flash, so it is meaningful only straight after IsThreePhase
// succeeded. A match with a stored region also moves the lower bound.
bool TernaryLLVTsatDiagram::DuplicatedRegion() {
    // A point whose liquids lie close to the end of a region already traced
    // belongs to that region: it was reached again from another edge.
    bool duplicate = false;
    // Liquid 1 is compared with both liquids of each region's last row, so it does not matter
    // which of the two the flash numbered first. The measure is the sum of three absolute
    // differences: 0.01, 0.01 and 0.005 give 0.025, which is a match.
    for (int r = 0; r < myRegionsFound && !duplicate; ++r) {
        const XYTableClass* t = myRegions[static_cast<size_t>(r)];
        if (!t || t->rows <= 0) continue;
        const int last = t->rows - 1;
        double d1 = 0.0, d2 = 0.0;
        for (int c = 0; c < 3; ++c) {
            const double x1 = myLiquids[0][static_cast<size_t>(myBase[c])];
            d1 += std::fabs(x1 - t->Get(last, kLiquid1Col + c));
            d2 += std::fabs(x1 - t->Get(last, kLiquid2Col + c));
        }
        if (d1 < 0.03 || d2 < 0.03) {
            duplicate = true;
            AdvanceLowerBound();
        }
    }
    // Liquids that differ much in the component held small are no split of
    // the edge's binary.
    const size_t third = static_cast<size_t>(myOrder[2]);
    if (std::fabs(myLiquids[0][third] - myLiquids[1][third]) > 0.1) return true;
    return duplicate;
}

// Appends the latest flash result as a row of the current region, after opening a new region if
// asked. Returns the squared distance between the liquids in the first two base components, or 0
// when there is no region.
double TernaryLLVTsatDiagram::StoreTieLines(bool newRegion) {
    if (newRegion) {
        ++myRegionsFound;
        // A table left from an earlier run is used again; a new one is made only when the regions
        // outnumber the tables held.
        if (myRegionsFound > myTablesHeld) {
            myRegions.push_back(new XYTableClass(10, 20));
            myTablesHeld = myRegionsFound;
        }
    }
    if (myRegionsFound <= 0) return 0.0;
    XYTableClass* t = myRegions[static_cast<size_t>(myRegionsFound - 1)];
    // Read once, so that all ten values land in the same row.
    const int row = t->rows;
    for (int c = 0; c < 3; ++c) {
        const size_t i = static_cast<size_t>(myBase[c]);
        *t->Value(row, kVapourCol + c) = myVapour[i];
        *t->Value(row, kLiquid1Col + c) = myLiquids[0][i];
        *t->Value(row, kLiquid2Col + c) = myLiquids[1][i];
    }
    *t->Value(row, kTCol) = myTemperature;
    const double d0 =
        myLiquids[0][static_cast<size_t>(myBase[0])] - myLiquids[1][static_cast<size_t>(myBase[0])];
    const double d1 =
        myLiquids[0][static_cast<size_t>(myBase[1])] - myLiquids[1][static_cast<size_t>(myBase[1])];
    return d0 * d0 + d1 * d1;
}

// Sets myFeed from the latest tie line and returns true when the feed had to be adjusted or the
// perpendicular could not be formed, which the trace takes as its last step.
bool TernaryLLVTsatDiagram::CalculateLiquidFeed(double d) {
    const size_t i1 = static_cast<size_t>(myOrder[0]);
    const size_t i2 = static_cast<size_t>(myOrder[1]);
    const size_t i3 = static_cast<size_t>(myOrder[2]);
    const std::vector<double>& L1 = myLiquids[0];
    const std::vector<double>& L2 = myLiquids[1];
    // The next feed lies at distance d from the tie line's mid-point,
    // perpendicular to it, towards more of the third component.
    const double m2 = 0.5 * (L1[i2] + L2[i2]);
    const double m3 = 0.5 * (L1[i3] + L2[i3]);
    bool corrected = false;
    double second = m2, third = m3;
    if (L1[i2] != L2[i2]) {
        // Worked in the plane of the second and third fractions. Liquids at (0.8, 0.02) and (0.2,
        // 0.08) have the mid-point (0.5, 0.05) and slope -0.1; with d = 0.02 the feed moves to
        // about (0.502, 0.070).
        const double slope = (L1[i3] - L2[i3]) / (L1[i2] - L2[i2]);
        third = m3 + d / std::sqrt(slope * slope + 1.0);
        second = m2 - (third - m3) * slope;
    } else {
        // Equal second fractions leave the slope undefined, so the mid-point itself becomes the
        // feed.
        corrected = true;
    }
    double first = 1.0 - second - third;
    // A feed outside the triangle is put back on its edge.
    auto scale = [](double& a, double& b) {
        // Shares 1 - kTrace between the two other fractions in their existing ratio, so the three
        // again sum to 1: 0.5 and 0.6 become 0.4545 and 0.5454.
        const double s = a + b;
        if (s > 0.0) {
            a *= (1.0 - kTrace) / s;
            b *= (1.0 - kTrace) / s;
        }
    };
    if (first < 0.0) {
        first = kTrace;
        corrected = true;
        scale(second, third);
    }
    if (second < 0.0) {
        second = kTrace;
        corrected = true;
        scale(first, third);
    }
    if (third < kTrace) {
        third = kTrace;
        corrected = true;
        scale(first, second);
    }
    myFeed[i1] = first;
    myFeed[i2] = second;
    myFeed[i3] = third;
    return corrected;
}

// Starts from the liquids of the edge's flash and adds a row for each feed that still splits. At
// most 99 passes run.
void TernaryLLVTsatDiagram::TraceThreePhaseRegion(FlashRepeater* flash) {
    double saved[3];
    // The edge scan continues from this feed, so it is put back when the trace ends.
    for (int c = 0; c < 3; ++c) saved[c] = myFeed[static_cast<size_t>(myBase[c])];
    double d = myStep;
    int limit = 100, shrinks = 0;
    double length = 0.0;
    bool stop = false;
    for (int pass = 1; pass < limit && !stop; ++pass) {
        // An adjusted feed is still flashed and stored before the loop ends, so the region's last
        // row can lie on the triangle's border.
        stop = CalculateLiquidFeed(d);
        if (!IsThreePhase(flash)) break;
        const double previous = length;
        length = StoreTieLines(false);
        // The liquids close in: the step halves as the tie lines shorten,
        // and the trace ends where they would vanish.
        if (pass >= 2 && 2.0 * length - previous < 0.001) {
            d *= 0.5;
            ++shrinks;
            if (shrinks >= 4) break;
            // After the third halving at most four more passes run; a fourth halving ends the
            // trace at once.
            if (shrinks == 3) limit = std::min(limit, pass + 5);
        }
    }
    for (int c = 0; c < 3; ++c) myFeed[static_cast<size_t>(myBase[c])] = saved[c];
}

// ---------------------------------------------------------------------------
// Output

void TernaryLLVTsatDiagram::OutPut(QnDebugOut* out) {
    if (!out) return;
    out->Print("\n  Ternary Diagram at P = %7.3f kPa", myPressure);
    for (int r = 0; r < myTablesHeld && r < static_cast<int>(myRegions.size()); ++r) {
        XYTableClass* t = myRegions[static_cast<size_t>(r)];
        // Tables kept from an earlier run with more regions are empty now and are skipped.
        if (!t || t->rows <= 0) continue;
        double row[10];
        for (int k = 0; k < t->rows; ++k) {
            for (int c = 0; c < 10; ++c) row[c] = t->Get(k, c);
            out->Print("\n%3d (%d), T = %8.4f", k, r, row[kTCol] - 273.15);
            out->PrintArray("\n      Vapr:", row, kVapourCol, 3, 5);
            out->PrintArray("\n      Liq1:", row, kLiquid1Col, 3, 5);
            out->PrintArray("\n      Liq2:", row, kLiquid2Col, 3, 5);
        }
        TernaryLinePlot plot(51, 76);
        plot.SetTitle(Text::Format("LLV region %d at %.3f kPa", r + 1, myPressure).str());
        plot.SetLabels(m_names[0].empty() ? "1" : m_names[0], m_names[1].empty() ? "2" : m_names[1],
                       m_names[2].empty() ? "3" : m_names[2]);
        plot.NameMarker(0, "vapour", plat::SvgPlot::Markers);
        plot.NameMarker(1, "liquids", plat::SvgPlot::Markers);
        plot.NameMarker(2, "liquids meet", plat::SvgPlot::Markers);
        // Points are plotted as first fraction against second. Liquid 2 follows separately,
        // because its last point may need another marker.
        for (int col : {kVapourCol, kLiquid1Col})
            for (int k = 0; k < t->rows; ++k)
                plot.AddPoint(t->Get(k, col), t->Get(k, col + 1), col == kVapourCol ? 0 : 1);
        const int last = t->rows - 1;
        const double d0 = t->Get(last, kLiquid1Col) - t->Get(last, kLiquid2Col);
        const double d1 = t->Get(last, kLiquid1Col + 1) - t->Get(last, kLiquid2Col + 1);
        // Compares a squared distance, so the liquids count as met when they are less than about
        // 0.032 apart.
        const bool met = d0 * d0 + d1 * d1 < 0.001;
        for (int k = 0; k < t->rows; ++k)
            plot.AddPoint(t->Get(k, kLiquid2Col), t->Get(k, kLiquid2Col + 1), (met && k == last) ? 2 : 1);
        plot.Execute(out);
    }
}

// ---------------------------------------------------------------------------
// Records

bool TernaryLLVTsatDiagram::StoreClassData(BinaryFile& file) const {
    bool ok = file.WriteInt(kStoreVersion) && file.WriteInt(myNumbComp) && file.WriteInt(myNumbCompVec) &&
              file.WriteInt(myTablesHeld) && file.WriteInt(myRegionsFound);
    for (int i = 0; ok && i < 3; ++i) ok = file.WriteInt(myOrder[i]);
    for (int i = 0; ok && i < 3; ++i) ok = file.WriteInt(myBase[i]);
    ok = ok && file.WriteDouble(myStep) && file.WriteDouble(myLowerBound) && file.WriteByte(myFlag);
    for (int r = 0; ok && r < myRegionsFound; ++r) {
        const XYTableClass* t =
            r < static_cast<int>(myRegions.size()) ? myRegions[static_cast<size_t>(r)] : nullptr;
        // A missing table is written as an empty one, so the number of table records matches
        // myRegionsFound.
        ok = t ? t->StoreClassData(file) : XYTableClass(10, 20).StoreClassData(file);
    }
    return ok;
}

// Reads everything into locals first and replaces the members only once the whole record has been
// read, so a failure leaves the diagram as it was.
bool TernaryLLVTsatDiagram::RecallClassData(BinaryFile& file) {
    int32_t version = 0, nc = 0, ncVec = 0, held = 0, found = 0, order[3] = {}, base[3] = {};
    double step = 0.0, lower = 0.0;
    uint8_t flag = 0;
    bool ok = file.ReadInt(version) && file.ReadInt(nc) && file.ReadInt(ncVec) && file.ReadInt(held) &&
              file.ReadInt(found);
    for (int i = 0; ok && i < 3; ++i) ok = file.ReadInt(order[i]);
    for (int i = 0; ok && i < 3; ++i) ok = file.ReadInt(base[i]);
    ok = ok && file.ReadDouble(step) && file.ReadDouble(lower) && file.ReadByte(flag);
    // A table record takes more than one byte: a count beyond the bytes left
    // is a damaged record, not a reason to allocate.
    if (!ok || !file.Fits(found)) return false;
    std::vector<XYTableClass*> tables;
    for (int r = 0; ok && r < found; ++r) {
        auto* t = new XYTableClass(10, 20);
        tables.push_back(t);
        ok = t->RecallClassData(file);
    }
    if (!ok) {
        for (XYTableClass* t : tables) delete t;
        return false;
    }
    DeleteTables();
    myRegions = tables;
    myNumbComp = nc;
    myNumbCompVec = ncVec;
    myRegionsFound = found;
    // Only the tables of found regions are in the record, so the stored count of tables held is
    // read past and not used.
    myTablesHeld = found;
    for (int i = 0; i < 3; ++i) {
        myOrder[i] = order[i];
        myBase[i] = base[i];
    }
    myStep = step;
    myLowerBound = lower;
    myFlag = flag;
    return true;
}
