// The shipped catalogue (data/exe/prp.db) walked record by record: every
// package a user can choose builds over databank components, and every
// (phase, major property) cell it declares gives a finite value at a state
// of that phase. The old package keys that cases store and the equation-of-
// state packages are all there, with the classes their keys imply.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "CatalogCase.h"
#include "framework/PropertyPackageCatalogue.h"
#include "framework/PropertyPackageInfo.h"
#include "framework/ReadProp.h"
#include "nexum/Messages.h"

using namespace catalogtest;
using namespace FenwixEnums;

namespace {

class CatalogueWalk : public CatalogCase {};

bool IsVectorProperty(MajorProperty mp) {
    switch (mp) {
        case MassFrac:
        case LnFugacity:
        case LnFugCoeff:
        case LnActCoeff:
        case LnStdFugacity:
        case LnPureFugCoeff:
        case KValue:
            return true;
        default:
            return false;
    }
}

// Finite and not the empty value.
bool Good(double v) {
    return std::isfinite(v) && v != -32767.0 && v != 32767.0;
}

struct Walked {
    int cells = 0;
    std::vector<std::string> bad;  // "key phase property = value"
};

// Every declared cell of the package at a vapour state and a liquid state of
// the case's components (the stable phase at the liquid state).
void WalkPackage(const std::string& key, PropertyPackage* pp, PropertyInfo& info, int nc, Walked& out,
                 const std::vector<double>& x, double Tv, double Pv, double Tl, double Pl) {
    for (int ph = 0; ph < NoPhaseType; ++ph) {
        const Phases phase = static_cast<Phases>(ph);
        const bool vapour = phase == Vapour;
        if (phase == Aqueous || phase == Solid) continue;
        for (int m = 0; m < NumberOfMajorProperties; ++m) {
            const MajorProperty mp = static_cast<MajorProperty>(m);
            Property* p = pp->GetMajorProp(phase, mp);
            if (!p) continue;
            info.SetTemperature(vapour ? Tv : Tl);
            info.SetPressure(vapour ? Pv : Pl);
            // K values read the two phases' compositions from the request's
            // arrays and leave the active composition at the second.
            info.ResetComposition();
            for (int i = 0; i < nc; ++i) {
                info.GetComposition()[i] = x[static_cast<size_t>(i)];
                info.GetFirstArray()[i] = x[static_cast<size_t>(i)];
                info.GetSecondArray()[i] = x[static_cast<size_t>(i)];
            }
            ++out.cells;
            std::string what =
                key + " phase " + std::to_string(ph) + " " + p->GetName() + " (" + std::to_string(m) + ")";
            if (IsVectorProperty(mp)) {
                const double* v = p->VectorCalc(&info);
                if (!v) {
                    out.bad.push_back(what + " gave no vector");
                    continue;
                }
                for (int i = 0; i < nc; ++i)
                    if (!Good(v[i]))
                        out.bad.push_back(what + "[" + std::to_string(i) + "] = " + std::to_string(v[i]));
            } else {
                const double v = p->Calc(&info);
                if (!Good(v)) out.bad.push_back(what + " = " + std::to_string(v));
            }
        }
        // Volume and density are one molar quantity and its reciprocal
        // (m3/kmol, kmol/m3), whichever correlation answers them.
        Property* V = pp->GetMajorProp(phase, Volume);
        Property* rho = pp->GetMajorProp(phase, Density);
        if (V && rho) {
            info.SetTemperature(vapour ? Tv : Tl);
            info.SetPressure(vapour ? Pv : Pl);
            for (int i = 0; i < nc; ++i) info.GetComposition()[i] = x[static_cast<size_t>(i)];
            const double product = V->Calc(&info) * rho->Calc(&info);
            if (!(std::fabs(product - 1.0) < 1e-9))
                out.bad.push_back(key + " phase " + std::to_string(ph) +
                                  " volume x density = " + std::to_string(product));
        }
    }
}

}  // namespace

// Every key that old cases store, and the equation-of-state packages, with
// the liquid and vapour classes the key implies.
TEST_F(CatalogueWalk, EveryOldKeyAndEveryEquationOfStateIsCatalogued) {
    const std::map<std::string, std::pair<const char*, const char*>> keys = {
        {"cnpoy", {"CN", "Ideal Gas"}},
        {"cnpr1", {"CN", "PR"}},
        {"cnrk1", {"CN", "RK"}},
        {"cnsrk1", {"CN", "SRK"}},
        {"cnvir1", {"CN", "Virial"}},
        {"cnvir2", {"CN", "Virial"}},
        {"cndim", {"CN", "Ideal Gas"}},
        {"gnrtlpoy", {"GNRTL", "Ideal Gas"}},
        {"gnrtlpr1", {"GNRTL", "PR"}},
        {"gnrtlrk1", {"GNRTL", "RK"}},
        {"gnrtlsrk1", {"GNRTL", "SRK"}},
        {"gnrtlvi1", {"GNRTL", "Virial"}},
        {"gnrtlsr1", {"GNRTL", "SRK"}},
        {"gnrtlvr2", {"GNRTL", "Virial"}},
        {"gnrtldim", {"GNRTL", "Ideal Gas"}},
        {"margpoy", {"Margules", "Ideal Gas"}},
        {"margpr1", {"Margules", "PR"}},
        {"margrk1", {"Margules", "RK"}},
        {"margsrk1", {"Margules", "SRK"}},
        {"margvir1", {"Margules", "Virial"}},
        {"margvir2", {"Margules", "Virial"}},
        {"margdim", {"Margules", "Ideal Gas"}},
        {"nrtlpoy", {"NRTL", "Ideal Gas"}},
        {"nrtlpoy1", {"NRTL", "Ideal Gas"}},
        {"nrtlrk1", {"NRTL", "RK"}},
        {"nrtlsrk1", {"NRTL", "SRK"}},
        {"nrtlvir1", {"NRTL", "Virial"}},
        {"nrtlvir2", {"NRTL", "Virial"}},
        {"nrtlpr1", {"NRTL", "PR"}},
        {"nrtldim", {"NRTL", "Ideal Gas"}},
        {"nrtl-Zra", {"NRTL", "Ideal Gas"}},
        {"unilpoy", {"UNIFAC LLE", "Ideal Gas"}},
        {"unilvir1", {"UNIFAC LLE", "Virial"}},
        {"unilvir2", {"UNIFAC LLE", "Virial"}},
        {"unilpr1", {"UNIFAC LLE", "PR"}},
        {"unilpr2", {"UNIFAC LLE", "PR"}},
        {"unilrk1", {"UNIFAC LLE", "RK"}},
        {"unilrk2", {"UNIFAC LLE", "RK"}},
        {"unilsr1", {"UNIFAC LLE", "SRK"}},
        {"unilsr2", {"UNIFAC LLE", "SRK"}},
        {"unildim", {"UNIFAC LLE", "Ideal Gas"}},
        {"unille", {"UNIFAC LLE", "Ideal Gas"}},
        {"univvir1", {"UNIFAC", "Virial"}},
        {"univvir2", {"UNIFAC", "Virial"}},
        {"univpoy", {"UNIFAC", "Ideal Gas"}},
        {"univpr1", {"UNIFAC", "PR"}},
        {"univpr2", {"UNIFAC", "PR"}},
        {"univrk1", {"UNIFAC", "RK"}},
        {"univrk2", {"UNIFAC", "RK"}},
        {"univsr1", {"UNIFAC", "SRK"}},
        {"univsr2", {"UNIFAC", "SRK"}},
        {"univdim", {"UNIFAC", "Ideal Gas"}},
        {"univle", {"UNIFAC", "Ideal Gas"}},
        {"uqpoy", {"UNIQUAC", "Ideal Gas"}},
        {"uniqpr1", {"UNIQUAC", "PR"}},
        {"uniqrk1", {"UNIQUAC", "RK"}},
        {"uniqsr1", {"UNIQUAC", "SRK"}},
        {"uniqvir1", {"UNIQUAC", "Virial"}},
        {"uniqvir2", {"UNIQUAC", "Virial"}},
        {"uqdim", {"UNIQUAC", "Ideal Gas"}},
        {"vanvir1", {"VanLaar", "Virial"}},
        {"vanvir2", {"VanLaar", "Virial"}},
        {"vanpoy", {"VanLaar", "Ideal Gas"}},
        {"vanpr1", {"VanLaar", "PR"}},
        {"vanrk1", {"VanLaar", "RK"}},
        {"vansrk1", {"VanLaar", "SRK"}},
        {"vanldim", {"VanLaar", "Ideal Gas"}},
        {"wilpoy", {"Wilson", "Ideal Gas"}},
        {"wilpr1", {"Wilson", "PR"}},
        {"wilrk1", {"Wilson", "RK"}},
        {"wilsrk1", {"Wilson", "SRK"}},
        {"wilvir1", {"Wilson", "Virial"}},
        {"wilvir2", {"Wilson", "Virial"}},
        {"wldim", {"Wilson", "Ideal Gas"}},
        {"PR-Zra", {"PR", "PR"}},
        {"PR-pnlx", {"PR", "PR"}},
        {"pr", {"PR", "PR"}},
        {"srk", {"SRK", "SRK"}},
        {"rk", {"RK", "RK"}},
        {"zj", {"ZJ", "ZJ"}},
        {"prsv", {"PRSV", "PRSV"}},
        {"kd", {"KD", "KD"}},
        {"cs", {"Regular Solution", "RK"}},
        {"gs", {"Grayson-Streed", "RK"}},
        {"steam", {"Steam", "Steam"}},
    };
    EXPECT_EQ(keys.size(), 85u);
    PropertyPackageCatalogue catalogue;
    ASSERT_TRUE(catalogue.Load());
    for (const auto& [key, classes] : keys) {
        const PropertyPackageInfo* found = nullptr;
        for (const PropertyPackageInfoList* list : {&catalogue.VisibleRecords(), &catalogue.HiddenRecords()})
            for (int i = 0; i < list->Count(); ++i)
                if ((*list)[i]->GetKey() == key.c_str()) found = (*list)[i];
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(found->GetLiquidClass(), classes.first) << key;
        EXPECT_EQ(found->GetVapourClass(), classes.second) << key;
        plat::HostLog().Clear();
        std::unique_ptr<PropertyPackage> pp(ReadProp(&catalogue).ReadInProp(key.c_str()));
        EXPECT_NE(pp, nullptr) << key;
        EXPECT_FALSE(plat::HostLog().Has(plat::LogKind::Error, "NoPP")) << key;
    }
    // The options that the keys imply, as the conversion of old cases reads them.
    const struct {
        const char* key;
        const char* option;
    } options[] = {{"unilvir1", "Poynting"}, {"unilvir1", "Cavett"},        {"unilvir1", "IdealAssociation"},
                   {"pr", "COSTALD"},        {"PR-Zra", "Rackett"},         {"nrtl-Zra", "Rackett"},
                   {"PR-pnlx", "Rackett"},   {"wldim", "IdealAssociation"}, {"wilsrk1", "Poynting"}};
    for (const auto& o : options) {
        const PropertyPackageInfo* found = nullptr;
        for (int i = 0; i < catalogue.VisibleRecords().Count(); ++i)
            if (catalogue.VisibleRecords()[i]->GetKey() == o.key) found = catalogue.VisibleRecords()[i];
        ASSERT_NE(found, nullptr) << o.key;
        EXPECT_TRUE(found->HasOption(Text(o.option))) << o.key << " " << o.option;
    }
}

// The walk: every visible record over a standard mixture (n-hexane, benzene,
// ethanol, water) as vapour at 400 K and 101.325 kPa and as liquid at 300 K
// and 500 kPa; the IFC-67 package, a pure-water formulation, over water alone.
TEST_F(CatalogueWalk, EveryVisibleRecordBuildsAndEveryCellIsFinite) {
    PropertyPackageCatalogue catalogue;
    ASSERT_TRUE(catalogue.Load());
    const PropertyPackageInfoList& records = catalogue.VisibleRecords();
    ASSERT_GE(records.Count(), 85);

    const std::vector<long> mixture = {kHexane, kBenzene, kEthanol, kWater};
    const std::vector<double> x = {0.3, 0.3, 0.2, 0.2};
    Walked walked;
    int built = 0;
    for (bool water : {false, true}) {
        Components(water ? std::vector<long>{kWater} : mixture);
        for (int r = 0; r < records.Count(); ++r) {
            const std::string key = records[r]->GetKey().c_str();
            if ((key == "steam") != water) continue;
            plat::HostLog().Clear();
            PropertyPackage* pp = m_cm->GetPP(Text(key));
            ASSERT_NE(pp, nullptr) << key;
            EXPECT_TRUE(pp->IsUsable()) << key;
            EXPECT_FALSE(plat::HostLog().Has(plat::LogKind::Error, "NoPP")) << key;
            ++built;
            if (water)
                WalkPackage(key, pp, *m_info, 1, walked, {1.0}, 400.0, 101.325, 300.0, 500.0);
            else
                WalkPackage(key, pp, *m_info, 4, walked, x, 400.0, 101.325, 300.0, 500.0);
        }
    }
    EXPECT_EQ(built, records.Count());
    // The hidden records answer as well: the estimation packages a component
    // manager holds and the second key of a record.
    const PropertyPackageInfoList& hidden = catalogue.HiddenRecords();
    for (int r = 0; r < hidden.Count(); ++r) {
        const std::string key = hidden[r]->GetKey().c_str();
        PropertyPackage* pp = m_cm->GetPP(Text(key));
        ASSERT_NE(pp, nullptr) << key;
        WalkPackage(key, pp, *m_info, 1, walked, {1.0}, 400.0, 101.325, 300.0, 500.0);
    }
    EXPECT_GT(walked.cells, 2500);
    std::string all;
    for (const std::string& b : walked.bad) all += b + "\n";
    EXPECT_TRUE(walked.bad.empty()) << walked.bad.size() << " bad cells of " << walked.cells << ":\n" << all;
    std::printf("walked %d records, %d cells\n", built, walked.cells);
}
