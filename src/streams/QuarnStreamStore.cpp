// The stream's record in the case file, the older versions still read, and
// the reconnection of a recalled stream to its fluid package and list.
//
// Counts read from the file are checked before anything is allocated: a
// stream holds at most the case limit of phase records and components
// (nexum/CaseFile.h), and its rows of display compositions can be no longer
// than what is left of the file.
#include "flash/EnvelopeControl.h"
#include "flash/EnvelopeInfo.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "flash/PhaseInfo.h"
#include "flash/TPEnvelope.h"
#include "fluidpackage/FluidPackage.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Document.h"
#include "nexum/Plots.h"
#include "streams/QuarnStream.h"
#include "streams/SteamBasis.h"
#include "streams/StreamManager.h"

using plat::CaseFile;
using streams::kEmpty;

extern const ObjectTypeInfo* const QuarnStreamObject;

namespace {
// More phase records than any flash setting allows (the framework counts at
// most a vapour, a few liquids and a solid).
constexpr int32_t kMaxPhaseRecords = plat::caselimit::kPhaseRecords;

// From version 7 a record holds the steam package's enthalpies on the
// elements' basis (plat::ifc67::kEnthalpyOffset); the records before it on
// the package's earlier basis. The record's layout did not change.
constexpr int kSteamBasisVersion = 7;
}  // namespace

bool QuarnStream::StoreClassData(BinaryFile& f) {
    bool ok = f.WriteText(myStoredText);
    for (int* flag : SpecFlags()) ok = ok && f.WriteInt(*flag);
    ok = ok && f.WriteInt(myBasis) && f.WriteInt(myNumberOfPhases);
    const bool rows = !myDisplayComposition.empty();
    ok = ok && f.WriteInt(rows ? 1 : 0);
    if (rows) {
        const int n = NumberOfComponents();
        const uint32_t nc = n > 0 ? static_cast<uint32_t>(n) : 0u;
        ok = ok && f.WriteUInt(nc);
        if (nc > 0) {
            for (int p = 0; ok && p <= myNumberOfPhases; ++p) {
                std::vector<double> row(nc, kEmpty);
                if (p < static_cast<int>(myDisplayComposition.size()))
                    for (uint32_t i = 0; i < nc && i < myDisplayComposition[p].size(); ++i)
                        row[i] = myDisplayComposition[p][i];
                ok = ok && f.Write(row.data(), nc);
            }
        }
    }
    ok = ok && f.WriteDouble(myFeedMoleFlow) && f.WriteDouble(myFeedMassFlow) && f.WriteDouble(myFeedLiqVolFlow);
    ok = ok && f.WriteInt(myFlashInfo ? 1 : 0);
    if (ok && myFlashInfo) ok = myFlashInfo->StoreClassData(f);
    ok = ok && f.WriteByte(myFlashControl ? 1 : 0);
    if (myFlashControl) ok = ok && f.WriteUInt(6);
    ok = ok && f.WriteInt(myPhaseCount) && f.WriteInt(myLumpedPhaseCount);
    ok = ok && f.WriteInt(myPendingFeed ? 1 : 0);
    if (ok && myPendingFeed) {
        const double v[5] = {myPendingFeed->vapourFraction, myPendingFeed->pressure, myPendingFeed->temperature,
                             myPendingFeed->enthalpy, myPendingFeed->entropy};
        ok = f.Write(v, 5);
    }
    ok = ok && f.WriteByte(myInternal) && f.WriteByte(myInManager) && f.WriteByte(myCalculateProperties);
    ok = ok && StorePointer(f, myCopySource);
    ok = ok && f.WriteInt(myStatus) && f.WriteText(myStatusText) && f.WriteInt(mySinglePhaseType) &&
         f.WriteInt(myFlashType) && f.WriteByte(myEnvelopeOutOfDate);
    ok = ok && StorePointer(f, myAttachedObject);
    ok = ok && myEnvelopeControl->Store(f);
    ok = ok && StorePointer(f, myPlot);
    // Version 7: why the last flash failed, so that a recalled failed stream
    // says what it said when it was stored.
    ok = ok && f.WriteText(myFlashFailure);
    return ok;
}

bool QuarnStream::RecallClassData(BinaryFile& f) { return RecallClassData(f, RecalledVersion(QuarnStreamObject)); }

bool QuarnStream::RecallClassData(BinaryFile& f, int version) {
    myRecordVersion = version;
    int32_t basis = 0, phases = 0;
    if (!f.ReadText(myStoredText)) return false;
    for (int* flag : SpecFlags()) {
        int32_t v = 0;
        if (!f.ReadInt(v)) return false;
        *flag = v;
    }
    if (!f.ReadInt(basis) || !f.ReadInt(phases)) return false;
    if (basis < MoleFractionBasis || basis > LiqVolFlowBasis || phases < 0 || phases > kMaxPhaseRecords)
        return CaseFile::Damaged(f);
    myBasis = basis;
    myNumberOfPhases = phases;
    uint8_t present = 0;
    if (!f.ReadByte(present)) return false;
    myDisplayComposition.clear();
    if (present) {
        uint32_t nc = 0;
        if (!f.ReadUInt(nc)) return false;
        if (nc > static_cast<uint32_t>(plat::caselimit::kComponents)) return CaseFile::Damaged(f);
        // Every row needs nc doubles of what is left.
        if (!f.Fits(static_cast<int64_t>(nc) * (phases + 1), 8)) return false;
        std::vector<std::vector<double>> rows(static_cast<size_t>(phases) + 1);
        for (auto& row : rows) {
            if (nc == 0) continue;
            row.assign(nc, kEmpty);
            if (!f.Read(row.data(), nc)) return false;
        }
        // The edited row may hold amounts not yet normalised; the phases'
        // rows of a fraction basis are fractions.
        const bool fractions = basis <= LiqVolFractionBasis;
        for (size_t p = 0; p < rows.size(); ++p)
            for (double v : rows[p])
                if (!CaseFile::NotNegative(v) || (p > 0 && fractions && !CaseFile::Fraction(v)))
                    return CaseFile::Damaged(f);
        myDisplayComposition.swap(rows);
    }
    double flows[3] = {};
    if (!f.ReadDouble(flows[0]) || !f.ReadDouble(flows[1]) || !f.ReadDouble(flows[2])) return false;
    for (double v : flows)
        if (!CaseFile::NotNegative(v)) return CaseFile::Damaged(f);
    myFeedMoleFlow = flows[0];
    myFeedMassFlow = flows[1];
    myFeedLiqVolFlow = flows[2];
    uint8_t flash = 0;
    if (!f.ReadByte(flash)) return false;
    delete myFlashInfo;
    myFlashInfo = nullptr;
    myRecallMarker = flash ? 1 : 0;
    if (flash) {
        // A flash record that does not read whole, or that holds other phase
        // records than the stream counts, is not kept: a record without its
        // overall phase would be taken for a solved state later.
        auto* record = new FlashInfo();
        if (!record->RecallClassData(f) || record->GetNumberOfPhases() != phases || !record->GetPhase(0)) {
            delete record;
            myRecallMarker = 0;
            return false;
        }
        myFlashInfo = record;
    }
    delete myFlashControl;
    myFlashControl = nullptr;
    uint8_t control = 0;
    if (!f.ReadByte(control)) return false;
    if (control) {
        myFlashControl = new FlashControl();
        myFlashControl->Reset(true);
        if (!myFlashControl->RecallClassData(f)) return false;
    }
    int32_t count = 0, lumped = 0;
    if (!f.ReadInt(count)) return false;
    if (version > 2) {
        if (!f.ReadInt(lumped)) return false;
    } else {
        lumped = count;
    }
    if (count < 1 || count > kMaxPhaseRecords + 1 || lumped < 1 || lumped > count) return false;
    myPhaseCount = count;
    myLumpedPhaseCount = lumped;
    uint8_t pending = 0;
    if (!f.ReadByte(pending)) return false;
    myPendingFeed.reset();
    if (pending) {
        double v[5];
        if (!f.Read(v, 5)) return false;
        if (!CaseFile::Fraction(v[0]) || !CaseFile::NotNegative(v[1]) || !CaseFile::NotNegative(v[2]) ||
            !CaseFile::Finite(v[3]) || !CaseFile::Finite(v[4]))
            return CaseFile::Damaged(f);
        myPendingFeed = std::make_unique<PendingFeed>();
        myPendingFeed->vapourFraction = v[0];
        myPendingFeed->pressure = v[1];
        myPendingFeed->temperature = v[2];
        myPendingFeed->enthalpy = v[3];
        myPendingFeed->entropy = v[4];
    }
    uint8_t internal = 0, inManager = 0, calc = 0, outOfDate = 0;
    if (!f.ReadByte(internal) || !f.ReadByte(inManager) || !f.ReadByte(calc)) return false;
    myInternal = internal ? 1 : 0;
    myInManager = inManager ? 1 : 0;
    myCalculateProperties = calc ? 1 : 0;
    QuarnStream* source = nullptr;
    if (!RecallPointerX(f, source, QuarnStreamObject)) return false;
    if (source != myCopySource) {
        ClearCopySource();
        myCopySource = source;
        if (myCopySource) myCopySource->AddDeathPostee(this);
    }
    int32_t status = 0, single = 0, flashType = 0;
    if (!f.ReadInt(status) || !f.ReadText(myStatusText) || !f.ReadInt(single) || !f.ReadInt(flashType) ||
        !f.ReadByte(outOfDate))
        return false;
    // Values outside their enumerations mark a damaged record.
    if (status < FlashFailed || status > Erased || single < FenwixEnums::Vapour ||
        single > FenwixEnums::NoPhaseType || flashType < DefaultFlash || flashType > HomotopyTsatFlash)
        return false;
    myStatus = static_cast<ErrorStatus>(status);
    mySinglePhaseType = static_cast<FenwixEnums::Phases>(single);
    myFlashType = static_cast<QuarnFlashType>(flashType);
    myEnvelopeOutOfDate = outOfDate ? 1 : 0;
    Viewable* attached = nullptr;
    if (!RecallPointerX(f, attached, ViewableObject)) return false;
    if (attached != myAttachedObject) {
        if (myAttachedObject) myAttachedObject->RemoveDeathPostee(this);
        myAttachedObject = attached;
        if (myAttachedObject) myAttachedObject->AddDeathPostee(this);
    }
    if (version > 3) {
        if (!myEnvelopeControl->Recall(f)) return false;
        if (version > 4) {
            TwoDimPlot* plot = nullptr;
            if (!RecallPointerX(f, plot, TwoDimPlotNTWObject)) return false;
            // Only the stream's own plot is taken: it is deleted with the
            // stream. A record naming another's is not this stream's (Held
            // says so in the log and names the record).
            if (plot && (!plat::CaseFile::Held(this, plot) || plot->OwnerViewable() != this)) plot = nullptr;
            if (plot != myPlot) {
                if (myPlot) {
                    myPlot->RemoveDeathPostee(this);
                    delete myPlot;
                }
                myPlot = plot;
                if (myPlot) myPlot->AddDeathPostee(this);
            }
        }
    }
    myFlashFailure = Text();
    if (version > 6) {
        Text reason;
        if (!f.ReadText(reason)) return false;
        // A reason belongs to a failed flash only.
        if (myStatusText == "QuarnFlashFailed") myFlashFailure = reason;
    }
    return true;
}

bool QuarnStream::RecallFixUp() {
    if (myInManager && myRecordVersion < 2) StreamManager::AddStreamToList(this);
    // A stream of the manager that the case's list does not hold because the
    // list's record was not read whole (damaged, or cut short by a count
    // read too small) would be kept but out of the user's reach: it joins
    // the list again, and the log names it.
    if (myInManager && myRecordVersion >= 2 && !myInternal) {
        Viewable* manager = OwnerDocument() ? OwnerDocument()->GetManager(Text("StreamManager")) : nullptr;
        if (manager && manager->IsA(StreamManagerObject)) {
            RecallFixUpObject(manager);
            if (StreamManager::GlobalQuarnStreams && static_cast<StreamManager*>(manager)->ListLostAtRecall() &&
                !StreamManager::GlobalQuarnStreams->Contains(this)) {
                StreamManager::AddStreamToList(this);
                ErrorMsg("StreamRejoinedList", GetName());
            }
        }
    }
    // Plots the case recalled under this stream: a record that failed before
    // naming its plot leaves the plot to be found here, and a damaged case
    // may hold more than one. The stream keeps one and deletes the others,
    // as nothing else would.
    if (Document* doc = OwnerDocument()) {
        TwoDimPlot* kept = doc->GetObjectManager()->KeepOneOwned(this, TwoDimPlotNTWObject, myPlot);
        if (kept != myPlot) {
            // The record did not name the plot the case holds under the
            // stream: the stream is not as its record says.
            plat::CaseFile::Dropped(this);
            myPlot = kept;
            myPlot->AddDeathPostee(this);
        }
    }
    bool ok = true;
    FluidPackage* package = RejoinFluidPackage();
    // A record made for another number of components than the package holds
    // is another stream's record (a case put together from other cases'
    // records): its composition and results do not belong to this stream.
    // None of them is kept, and the load names the stream.
    const int components = NumberOfComponents();
    if (package && components > 0) {
        int recorded = -1;
        for (const auto& row : myDisplayComposition)
            if (!row.empty() && recorded < 0) recorded = static_cast<int>(row.size());
        if (myFlashInfo)
            for (int i = 0; i <= myFlashInfo->GetNumberOfPhases() && recorded < 0; ++i)
                if (const PhaseInfo* phase = myFlashInfo->GetPhase(i)) recorded = static_cast<int>(phase->GetCount());
        if (recorded >= 0 && recorded != components) {
            // A stream without a name of its own (an experiment's) is named
            // by its owner.
            Text shown = GetName();
            if (shown.IsEmpty() && OwnerViewable()) shown = Text("of " + OwnerViewable()->GetName().str());
            ErrorMsg("StreamRecordOtherComponents", shown, recorded, package->GetName(), components);
            plat::CaseFile::Dropped(this);
            delete myFlashInfo;
            myFlashInfo = nullptr;
            myRecallMarker = 0;
            myPendingFeed.reset();
            myDisplayComposition.clear();
            if (myStatus == Solved || myStatus == FlashFailed) {
                myStatus = Incomplete;
                myStatusText = Text("IncompleteQuarnStream");
            }
            myFlashFailure = Text();
        }
    }
    // A stream stored solved whose package the case did not give back has no
    // components to show its composition and flows on: it is not solved.
    if (!package && myStatus == Solved) (void)ValidFluidPackage();
    if (myRecallMarker) {
        myRecallMarker = 0;
        if (package && myFlashInfo)
            myFlashInfo->SetPropertyInfo(package->PropInfo());
        else
            ok = false;
    }
    // A stream of the steam package stored before its enthalpy basis moved
    // holds its given enthalpy and its results on the earlier basis: given
    // again, that enthalpy would be solved 4 K to 8 K away from the state
    // stored. They are moved onto the present basis, and the log says so.
    if (package && myRecordVersion < kSteamBasisVersion && steambasis::SteamPackage(package)) {
        bool moved = false;
        if (myFlashInfo)
            for (int i = 0; i <= myFlashInfo->GetNumberOfPhases(); ++i)
                moved = steambasis::MoveEnergies(myFlashInfo->GetPhase(i)) || moved;
        if (myPendingFeed && myPendingFeed->enthalpy != kEmpty) {
            myPendingFeed->enthalpy += steambasis::kShift;
            moved = true;
        }
        if (moved) steambasis::SayMoved("QuarnStream", GetName().str());
        myRecordVersion = kSteamBasisVersion;
    }
    // Display rows that do not match the package's component count are
    // rebuilt empty rather than read past their end.
    const int nc = NumberOfComponents();
    if (package && nc > 0)
        for (auto& row : myDisplayComposition)
            if (!row.empty() && static_cast<int>(row.size()) != nc) row.assign(static_cast<size_t>(nc), kEmpty);
    if (package) {
        delete myFlashControl;
        myFlashControl = package->GetNewFlashCtrl();
        if (myFlashControl) myFlashControl->SetDefaultControl(package->GetFlashControl());
    }
    if (!myFlashControl) {
        myFlashControl = new FlashControl();
        myFlashControl->Reset(1);
    }
    // The envelope is not traced here: the stream keeps what it stored (an
    // envelope current or out of date) and traces it when it is first asked
    // for, so that a recall is quick and a case stored again is the same.
    return ok;
}
