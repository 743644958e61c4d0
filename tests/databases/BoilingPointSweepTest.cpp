// Every databank record, as a package takes it (read and completed): a
// normal boiling point is a liquid's. A record whose triple-point pressure
// lies above 101.325 kPa (its solid sublimes at one atmosphere) has none, and
// no record boils below its melting point. The judge is each record's own
// melting point and vapour-pressure equation, and the three records whose
// solid is known to sublime at one atmosphere (NIST Chemistry WebBook,
// phase-change data: carbon dioxide, triple point 216.6 K and 518 kPa;
// acetylene 192.4 K and 128 kPa; sulfur hexafluoride 223.6 K and 226 kPa).
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "components/CompName.h"
#include "components/CompNameList.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/FluidPackageManager.h"
#include "nexum/Variables.h"
#include "support/PackageCase.h"

using namespace FenwixEnums;

namespace {

// The databank of the process, as a fluid package manager opens it.
class BoilingPointSweep : public PackageCase {};

}  // namespace

TEST_F(BoilingPointSweep, NoRecordBoilsBelowItsTriplePoint) {
    const std::set<long> sublimes = {14, 130, 361};  // carbon dioxide, acetylene, sulfur hexafluoride
    CompNameList* all = FluidPackageManager::CompDBMan->GetAllComponentNames();
    ASSERT_NE(all, nullptr);
    int records = 0, withoutBoilingPoint = 0;
    for (int k = 0; k < all->Count(); ++k) {
        const long id = (*all)[k]->GetId();
        ComponentManager cm(nullptr);
        ASSERT_TRUE(cm.AddComponent(static_cast<int>(id), 0)) << id;
        ComponentInfo* c = cm.Comp(0);
        ASSERT_NE(c, nullptr) << id;
        ++records;
        const std::string name = c->NameGet(0).str();
        const double tb = c->BasicGet(NormalBoilingPoint), tm = c->BasicGet(MeltingPoint);
        const double pTriple =
            plat::IsEmptyValue(tm) ? -32767.0 : c->EquationGet(VapourPressure, tm, -32767.0);
        const bool sublimesAtOneAtmosphere = !plat::IsEmptyValue(pTriple) && pTriple > 101.325;
        if (sublimes.count(id)) {
            EXPECT_TRUE(sublimesAtOneAtmosphere) << name << ": " << pTriple << " kPa";
        }
        if (plat::IsEmptyValue(tb)) {
            ++withoutBoilingPoint;
            // Only a record whose solid sublimes goes without one.
            EXPECT_TRUE(sublimesAtOneAtmosphere) << name;
            continue;
        }
        EXPECT_FALSE(sublimesAtOneAtmosphere)
            << name << ": Tb " << tb << " K, " << pTriple << " kPa at Tm " << tm;
        if (!plat::IsEmptyValue(tm)) {
            EXPECT_GE(tb, tm) << name;
        }
    }
    EXPECT_GE(records, 250);
    EXPECT_EQ(withoutBoilingPoint, static_cast<int>(sublimes.size()));
    std::printf("%d records, %d without a normal boiling point (their solid sublimes)\n", records,
                withoutBoilingPoint);
}
