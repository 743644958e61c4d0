// The commands a component's view sends it, the plot request, and the refit
// of an equation or model constant to a table of measured points.
#include "components/ComponentInfo.h"
#include "components/UnifacTable.h"
#include "databases/ComponentDBManager.h"
#include "databases/QnTokenFile.h"
#include "nexum/HostRange.h"
#include "nexum/FileName.h"
#include "nexum/Plots.h"

using namespace FenwixEnums;

namespace {

// Groups a component may be given by command; the tenth slot stays free.
constexpr int kGroupLimit = 10;
// The user database the component is added to, and the file one record is
// read from, both in the working directory.
const char kUserDatabase[] = "compuser.txt";
const char kRecordFile[] = "test";
// The plot request of the component view.
constexpr int kPlotRequest = 6;

}  // namespace

bool ComponentInfo::Message(const Text& text) {
    Text rest = text;
    const Text command = rest.Token();
    const Text first = rest.Token();
    rest.Token();  // the second argument, which no command reads
    const long id = IdGet();
    const PropertyStatus estimated = static_cast<PropertyStatus>(StatusEstimated);

    if (command == "Change") {
        ChangeEquation(static_cast<TDep>(SelectedTDep()), Poly2);
        return Viewable::Message(text);
    }
    if (command == "OpenPage") {
        Viewable::Message(Text::Format("ViewCompact DefaultView %d", static_cast<int>(DefaultView())));
        return true;
    }
    if (command == "ReadFromUserDB") {
        QnTokenFile file{Text(kRecordFile)};
        if (!file.Open(false)) {
            Error(ReadFailed);
            return true;
        }
        if (AllowModify(id, 0, 1)) {
            ReadAscii(file, 0);
            file.Close();
            return true;
        }
        // A library component is shared by every fluid package that holds
        // it: the record goes into a new user component instead. It is read
        // into a scratch record first, so that one that does not read leaves
        // no copy behind.
        {
            ComponentInfo scratch(nullptr, Text());
            scratch.SetPrivateRecord(true);
            const bool readable = scratch.ReadAscii(file, 1);
            file.Close();
            if (!readable) return true;
        }
        auto* manager = dynamic_cast<ComponentDBManager*>(NameRegistry());
        if (!manager) {
            ErrorMsg("CantEditComp");
            return true;
        }
        ComponentInfo* copy = manager->GetNewHypoWithBaseName(NameGet(0));
        const long provisionalId = copy->IdGet();
        QnTokenFile again{Text(kRecordFile)};
        if (again.Open(false)) {
            copy->ReadAscii(again, 1);
            again.Close();
        }
        // The record carries the id and names of the component it was written
        // from; the copy gets its own, then its missing data are estimated.
        manager->RemoveNames(provisionalId);
        manager->MakeUnique(copy);
        manager->FinishComponent(copy, TIndCount);
        return true;
    }
    const bool edits = command == "AddUNIFAC_SubGroup" || command == "DeleteUNIFAC_SubGroup" ||
                       command == "DeleteName" || command == "AddToUserDB" || command == "Estimate";
    if (!edits) return Viewable::Message(text);
    // A library component reports "CantEditComp" and the command ends there.
    if (!AllowModify(id, 1, 1)) return true;

    if (command == "AddUNIFAC_SubGroup") {
        // The argument counts the subgroups from 0; the subgroup numbers of
        // the UNIFAC table run from 1 to 128, and nothing else is taken.
        int subgroup = 0;
        if (first.IsNumber()) {
            const long long asked = static_cast<long long>(first.MakeLong());
            if (asked < 0 || asked >= kUNIFACSubGroupCount) {
                plat::RefuseHostValue(*this, command, static_cast<double>(asked),
                                      plat::HostRange::Whole(0, kUNIFACSubGroupCount - 1).Describe());
                return true;
            }
            subgroup = static_cast<int>(asked) + 1;
        }
        const int groups = GetNumberOfGroups();
        if (groups + 1 >= kGroupLimit) {
            ErrorMsg("UNIFACisFull", kGroupLimit);
            return true;
        }
        SetNumberOfGroups(static_cast<unsigned>(groups + 1));
        SetAtomicGroup(groups, subgroup);
        SetNumberGroup(groups, 1);
    } else if (command == "DeleteUNIFAC_SubGroup") {
        DeleteUNIFAC(0);
    } else if (command == "DeleteName") {
        // The name is the fourth word of the command.
        NameRemove(rest.Token());
    } else if (command == "Estimate") {
        ErasePropsWithStatus(estimated);
        Reestimate(static_cast<TInd>(FirstEquationItem));
    } else {
        // "AddToUserDB": the record is appended to the user database.
        QnTokenFile file{Text(kUserDatabase)};
        if (FileName(Text(kUserDatabase)).ExistsOnDisk()) {
            if (!file.Open(true)) {
                ErrorMsg("qncannotopencompuser", kUserDatabase);
                return true;
            }
        } else if (!file.Create()) {
            ErrorMsg("qncannotcreatecompuser", kUserDatabase);
            return true;
        }
        const bool written = WriteAscii(file);
        const bool closed = file.Close();
        if (written && closed) {
            ErrorMsg("UserCompSaved", NameGet(0));
        } else {
            ErrorMsg("UserCompNotSaved", NameGet(0));
        }
        return true;
    }
    MarkEdited();
    return true;
}

bool ComponentInfo::GenMessage(MessageInfo& info) {
    if (info.kind != kPlotRequest) return Viewable::GenMessage(info);
    m_flag1 = 0;
    if (info.text != "EquationPropPlot") return false;
    UpdatePlot();
    info.object = GetPlotObject(PlotIndexOf(SelectedTDep()));
    return true;
}

// ---------------------------------------------------------------------------
// Regression

unsigned char ComponentInfo::RegressClearCoeff(PropertyId id, QuarnSimpleTable* table, unsigned char* fixed) {
    const int points = table ? table->Count() : 0;
    unsigned char fitted = 0;
    switch (static_cast<int>(id)) {
        case FirstEquationItem + LiquidDensity:
            // The density equation, then COSTALD's volume and Peneloux's shift.
            fitted = RegressProperty(id, table, fixed);
            ClearFixCoeffFlag();
            RegressProperty(PropertyIdOf(COSTALDCharacteristicVolume), table, fixed);
            RegressProperty(PropertyIdOf(PenelouxVolumeTranslation), table, fixed);
            break;
        case FirstEquationItem + VapourPressure:
            // The vapour-pressure equation, then PRSV's kappa1 and the
            // Mathias-Copeman constants with their range.
            fitted = RegressProperty(id, table, fixed);
            ClearFixCoeffFlag();
            RegressProperty(PropertyIdOf(PRSVKappa1), table, fixed);
            RegressProperty(PropertyIdOf(PRMathiasCopeman), table, fixed);
            break;
        case FirstEquationItem + EnthalpyOfVapourization:
            fitted = RegressProperty(id, table, fixed);
            ClearFixCoeffFlag();
            if (points >= 1) RegressProperty(PropertyIdOf(CavettParameter), table, fixed);
            break;
        case FirstEquationItem + LiquidViscosity:
            // The viscosity equation, then the theta parameters.
            fitted = RegressProperty(id, table, fixed);
            ClearFixCoeffFlag();
            RegressProperty(PropertyIdOf(DROMIThetaA), table, fixed);
            break;
        default:
            // The id is already the item's number (TDep + 59 for an equation).
            fitted = RegressProperty(id, table, fixed);
            break;
    }
    return fitted;
}
