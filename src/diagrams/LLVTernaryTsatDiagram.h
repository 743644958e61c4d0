// The liquid-liquid-vapour regions of a three-component system at one
// pressure: the compositions at which a boiling liquid splits into two
// liquids in equilibrium with a vapour. Every point is a bubble-point flash
// that allows two liquids. Each edge of the triangle is scanned from the
// corner of its first component; a three-phase point found there starts a
// region, which is traced into the triangle perpendicular to its tie lines
// until the two liquids meet or the trace leaves the triangle.
//
// A region is a table of tie lines, one row each: columns 0-2 the vapour,
// 3-5 liquid 1, 6-8 liquid 2 (mole fractions of components 0, 1, 2) and 9
// the bubble temperature (K).
#pragma once
#include <string>
#include <vector>

#include "bramcore/XYTableClass.h"

class BinaryFile;
class FlashRepeater;
class FluidPackage;
class IFluidFilter;
class QnDebugOut;

class TernaryLLVTsatDiagram {
public:
    // Version of the record StoreClassData writes.
    static constexpr int kStoreVersion = 1;

    TernaryLLVTsatDiagram();
    // For recall: no tables, vectors or flash; RecallClassData fills the rest.
    explicit TernaryLLVTsatDiagram(unsigned char);
    // The diagram owns its tables and, during Execute, its flash: it is
    // neither copied nor assigned.
    TernaryLLVTsatDiagram(const TernaryLLVTsatDiagram&) = delete;
    TernaryLLVTsatDiagram& operator=(const TernaryLLVTsatDiagram&) = delete;
    ~TernaryLLVTsatDiagram();

    // The diagram at P (kPa) over the filter's components; the number of
    // regions found. A filter without exactly three components in gives 0.
    int Execute(IFluidFilter* filter, double P);
    int GetNumbRegion() const { return myRegionsFound; }
    XYTableClass** GetTieLineRegions() { return myRegions.empty() ? nullptr : myRegions.data(); }
    // Empties every table held and frees the vectors.
    void ResetDiagram();
    // The tie lines as text and each region as a ternary plot (also drawn
    // as an SVG picture under the output's name with ".svg").
    void OutPut(QnDebugOut* out);

    bool StoreClassData(BinaryFile& file) const;
    // False when a read fails; the diagram is then left as it was.
    bool RecallClassData(BinaryFile& file);
    bool RecallFixup(FluidPackage*) { return true; }

private:
    void InitDiagram(IFluidFilter* filter);
    void ResetCompIndex(int edge);
    void CalculateBinaryFeed(int k);
    bool CalculateLiquidFeed(double d);
    bool DuplicatedRegion();
    void AdvanceLowerBound();
    void CleanUpFlash(FlashRepeater* flash);
    bool IsThreePhase(FlashRepeater* flash);
    double StoreTieLines(bool newRegion);
    void TraceThreePhaseRegion(FlashRepeater* flash);
    void ResetFlash() {}
    void DeleteTables();

    int myNumbComp = -32767;
    int myNumbCompVec = -32767;
    int myTablesHeld = 0;
    int myRegionsFound = 0;
    // first: runs down the edge; second: rises; third: held small.
    int myOrder[3] = {-32767, -32767, -32767};
    int myBase[3] = {-32767, -32767, -32767};
    double myStep = 0.02;
    double myLowerBound = 0.0;
    double myPressure = -32767.0;
    double myTemperature = -32767.0;
    std::vector<XYTableClass*> myRegions;
    std::vector<double> myFeed;
    std::vector<double> myVapour;
    std::vector<double> myLiquids[2];
    FlashRepeater* myFlash = nullptr;
    unsigned char myFlag = 0;
    // Corner labels of the plots (not part of the record).
    std::string m_names[3];
};
