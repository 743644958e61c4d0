// UNIFAC activity coefficients: the published worked example of acetone and
// n-pentane, the combinatorial part against the Staverman-Guggenheim form
// written out, Gibbs-Duhem for both tables, pure components, the table
// lookups, the liquid-liquid substitutions and whole-molecule groups, the
// ideal fallbacks and the excess-property companions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "LiquidCase.h"
#include "components/ComponentList.h"
#include "models/liquid/UnifacActivity.h"

using namespace liquidtest;

namespace {

using Groups = std::vector<std::pair<int, int>>;  // (count, subgroup)

// Rows for components the shared table lacks; only id and name matter here.
CompData Row(long id, const char* name) {
    CompData d = kHexane;
    d.id = id;
    d.name = name;
    return d;
}

void SetGroups(ComponentInfo* c, const Groups& g) {
    c->CreateUnifacGroups(static_cast<unsigned>(g.size()));
    for (size_t k = 0; k < g.size(); ++k) {
        c->SetNumberGroup(static_cast<int>(k), g[k].first);
        c->SetAtomicGroup(static_cast<int>(k), g[k].second);
    }
}

Groups GetGroups(ComponentInfo* c) {
    Groups g;
    for (int k = 0; k < c->GetNumberOfGroups(); ++k) g.emplace_back(c->GetNumberGroup(k), c->GetAtomicGroup(k));
    return g;
}

// A case of components with the given groups, and its three UNIFAC classes.
struct UnifacCase {
    UnifacCase(const std::vector<CompData>& rows, const std::vector<Groups>& groups) : c(rows) {
        for (size_t i = 0; i < groups.size(); ++i) SetGroups(c.Component(static_cast<int>(i)), groups[i]);
        unifac = c.Make("DROMI_UNIFAC");
        vle = c.Make("DROMI_UNIFACVle", {unifac});
        lle = c.Make("DROMI_UNIFACLle", {unifac});
    }
    std::vector<double> Ln(Property* p, double T, const std::vector<double>& x) {
        c.State(T, 101.325, x);
        return c.Vector(p);
    }
    LiquidCase c;
    Property* unifac;
    Property* vle;
    Property* lle;
};

const Groups kAcetone{{1, 1}, {1, 19}};         // CH3, CH3CO
const Groups kPentane{{2, 1}, {3, 2}};          // 2 CH3, 3 CH2
const Groups kEthanolGroups{{1, 1}, {1, 2}, {1, 15}};
const Groups kWaterGroups{{1, 17}};
const Groups kHexaneGroups{{2, 1}, {4, 2}};

}  // namespace

// Acetone(1)/n-pentane(2) at 307 K and x1 = 0.047 (Smith, Van Ness and
// Abbott, Introduction to Chemical Engineering Thermodynamics, UNIFAC
// example): gamma1 = 4.992, gamma2 = 1.005. Their parameters are those of
// the table: a(1,9) = 476.4, a(9,1) = 26.76. Tolerance 0.1 %.
TEST(UnifacActivity, PublishedAcetonePentaneExample) {
    UnifacCase u({Row(1001, "Acetone"), Row(1002, "N-pentane")}, {kAcetone, kPentane});
    const auto ln = u.Ln(u.vle, 307.0, {0.047, 0.953});
    ASSERT_EQ(ln.size(), 2u);
    EXPECT_NEAR(std::exp(ln[0]), 4.992, 0.005);
    EXPECT_NEAR(std::exp(ln[1]), 1.005, 0.001);
}

// sum_i x_i d ln gamma_i / dx_1 = 0 along a line of compositions, both
// tables, two and three components (central differences, h = 1e-5).
TEST(UnifacActivity, GibbsDuhem) {
    struct Case {
        std::vector<CompData> rows;
        std::vector<Groups> groups;
    };
    const std::vector<Case> cases = {
        {{kEthanol, kWater}, {kEthanolGroups, kWaterGroups}},
        {{Row(1001, "Acetone"), Row(1002, "N-pentane")}, {kAcetone, kPentane}},
        {{kEthanol, kWater, kHexane}, {kEthanolGroups, kWaterGroups, kHexaneGroups}},
    };
    for (const Case& cs : cases) {
        UnifacCase u(cs.rows, cs.groups);
        const size_t n = cs.rows.size();
        for (Property* p : {u.vle, u.lle}) {
            for (double x1 : {0.1, 0.4, 0.8}) {
                auto comp = [&](double a) {
                    std::vector<double> x(n, (1.0 - a) / static_cast<double>(n - 1));
                    x[0] = a;
                    return x;
                };
                const double h = 1e-5;
                const auto up = u.Ln(p, 330.0, comp(x1 + h));
                const auto dn = u.Ln(p, 330.0, comp(x1 - h));
                const auto x = comp(x1);
                const auto mid = u.Ln(p, 330.0, x);
                double gd = 0.0, scale = 0.0;
                for (size_t i = 0; i < n; ++i) {
                    gd += x[i] * (up[i] - dn[i]) / (2 * h);
                    scale += std::fabs(mid[i]);
                }
                EXPECT_GT(scale, 0.05) << "non-ideal mixture expected";
                EXPECT_NEAR(gd, 0.0, 1e-6) << cs.rows[0].name << " x1 " << x1;
            }
        }
    }
}

// A pure component, and a component alone in the mixture, is its own
// reference: ln gamma = 0.
TEST(UnifacActivity, PureComponentIsIdeal) {
    UnifacCase u({kEthanol, kWater}, {kEthanolGroups, kWaterGroups});
    for (Property* p : {u.vle, u.lle}) {
        const auto ln = u.Ln(p, 320.0, {1.0, 0.0});
        EXPECT_NEAR(ln[0], 0.0, 1e-12);
        EXPECT_GT(ln[1], 0.0);  // water dilute in ethanol
    }
}

// Two components of one CH3/CH2 ratio have main group 1 only: the residual
// part vanishes and ln gamma is the Staverman-Guggenheim combinatorial part,
// ln(Phi/x) + 5 q ln(theta/Phi) + l_i - Phi/x sum_j x_j l_j with
// l = 5 (r - q) - (r - 1).
TEST(UnifacActivity, SameGroupsLeaveCombinatorialPart) {
    const Groups kDodecaneLike{{4, 1}, {8, 2}};
    UnifacCase u({kHexane, Row(1003, "C12")}, {kHexaneGroups, kDodecaneLike});
    const double r[2] = {2 * 0.9011 + 4 * 0.6744, 4 * 0.9011 + 8 * 0.6744};
    const double q[2] = {2 * 0.848 + 4 * 0.54, 4 * 0.848 + 8 * 0.54};
    const double x[2] = {0.3, 0.7};
    const auto ln = u.Ln(u.vle, 300.0, {x[0], x[1]});
    double sr = 0, sq = 0, sl = 0, l[2];
    for (int i = 0; i < 2; ++i) {
        l[i] = 5 * (r[i] - q[i]) - (r[i] - 1);
        sr += x[i] * r[i];
        sq += x[i] * q[i];
        sl += x[i] * l[i];
    }
    for (int i = 0; i < 2; ++i) {
        const double phi = r[i] * x[i] / sr, th = q[i] * x[i] / sq;
        const double expect = std::log(phi / x[i]) + 5 * q[i] * std::log(th / phi) + l[i] - phi / x[i] * sl;
        EXPECT_NEAR(ln[i], expect, 1e-12) << i;
        EXPECT_LT(ln[i], 0.0);
    }
}

TEST(UnifacActivity, MainGroupsAndInteractionTables) {
    using plat::UnifacTableKind;
    struct MainCase {
        int sub, vle, lle;
    };
    for (const MainCase& m : std::vector<MainCase>{
             {17, 7, 8}, {1, 1, 1}, {9, 2, 0}, {114, 0, 6}, {62, 30, 13}, {68, 35, 31}, {113, 53, 0}, {121, 0, 0}})
    {
        EXPECT_EQ(plat::UnifacMainGroup(m.sub, UnifacTableKind::Vle), m.vle) << m.sub;
        EXPECT_EQ(plat::UnifacMainGroup(m.sub, UnifacTableKind::Lle), m.lle) << m.sub;
    }
    struct IpCase {
        int m, n;
        double a;
        UnifacTableKind t;
    };
    const std::vector<IpCase> ips = {
        {1, 2, 86.02, UnifacTableKind::Vle},   {2, 1, -35.36, UnifacTableKind::Vle},
        {1, 3, 61.13, UnifacTableKind::Vle},   {1, 5, 986.5, UnifacTableKind::Vle},
        {5, 1, 156.4, UnifacTableKind::Vle},   {1, 6, 697.2, UnifacTableKind::Vle},
        {1, 7, 1318, UnifacTableKind::Vle},    {1, 20, 663.5, UnifacTableKind::Vle},
        {4, 7, 5695, UnifacTableKind::Vle},    {1, 45, -1380, UnifacTableKind::Vle},
        {2, 45, -2340, UnifacTableKind::Vle},  {7, 7, 0, UnifacTableKind::Vle},
        {1, 2, 74.54, UnifacTableKind::Lle},   {2, 1, 292.3, UnifacTableKind::Lle},
        {1, 5, 644.6, UnifacTableKind::Lle},   {1, 6, 329.6, UnifacTableKind::Lle},
        {1, 7, 310.7, UnifacTableKind::Lle},   {1, 8, 1300, UnifacTableKind::Lle},
        {1, 9, 2255, UnifacTableKind::Lle},    {2, 4, 4102, UnifacTableKind::Lle},
        {2, 19, 5831, UnifacTableKind::Lle},   {3, 19, 3000, UnifacTableKind::Lle},
        {54, 1, -32767, UnifacTableKind::Vle}, {33, 1, -32767, UnifacTableKind::Lle},
    };
    for (const IpCase& c : ips) EXPECT_DOUBLE_EQ(plat::UnifacInteraction(c.m, c.n, c.t), c.a) << c.m << "," << c.n;
}

// A whole-molecule group moves to the front of the component's list on the
// first call; the vapour-liquid table then uses the other groups, the
// liquid-liquid table the whole molecule alone.
TEST(UnifacActivity, WholeMoleculeGroup) {
    const Groups kPropanolGroups{{1, 1}, {2, 2}, {1, 15}};
    UnifacCase both({Row(1004, "Propanol"), kWater}, {{{1, 1}, {2, 2}, {1, 15}, {1, 114}}, kWaterGroups});
    UnifacCase vleOnly({Row(1004, "Propanol"), kWater}, {kPropanolGroups, kWaterGroups});
    UnifacCase lleOnly({Row(1004, "Propanol"), kWater}, {{{1, 114}}, kWaterGroups});
    const std::vector<double> x{0.2, 0.8};

    const auto v = both.Ln(both.vle, 330.0, x);
    EXPECT_EQ(GetGroups(both.c.Component(0)), (Groups{{1, 114}, {2, 2}, {1, 15}, {1, 1}}));
    const auto vRef = vleOnly.Ln(vleOnly.vle, 330.0, x);
    const auto l = both.Ln(both.lle, 330.0, x);
    const auto lRef = lleOnly.Ln(lleOnly.lle, 330.0, x);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(v[i], vRef[i], 1e-12);
        EXPECT_NEAR(l[i], lRef[i], 1e-12);
        EXPECT_NE(v[i], l[i]);
    }
    EXPECT_EQ(GetGroups(both.c.Component(0)), (Groups{{1, 114}, {2, 2}, {1, 15}, {1, 1}}));
}

// With the liquid-liquid table methanol (id 29) is CH3 + OH whatever its
// stored groups, which are the same after the call.
TEST(UnifacActivity, LleSubstitutionRestoresGroups) {
    const Groups kStored{{1, 16}};  // CH3OH
    UnifacCase methanol({kMethanol, kWater}, {kStored, kWaterGroups});
    UnifacCase byGroups({Row(1005, "CH3OH by groups"), kWater}, {{{1, 1}, {1, 15}}, kWaterGroups});
    const std::vector<double> x{0.3, 0.7};
    const auto l = methanol.Ln(methanol.lle, 310.0, x);
    const auto ref = byGroups.Ln(byGroups.lle, 310.0, x);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(l[i], ref[i], 1e-12);
    EXPECT_EQ(GetGroups(methanol.c.Component(0)), kStored);
    // The vapour-liquid table uses the stored CH3OH group (main group 6).
    const auto v = methanol.Ln(methanol.vle, 310.0, x);
    EXPECT_GT(std::fabs(v[0] - l[0]), 1e-3);
}

// Cases the model answers as an ideal solution.
TEST(UnifacActivity, IdealFallbacks) {
    struct Case {
        const char* what;
        Groups first;
        bool lle;
        double T;
    };
    const std::vector<Case> cases = {
        {"group without an LLE main group", {{1, 9}}, true, 320.0},
        {"no groups", {}, false, 320.0},
        {"pair without a parameter", {{1, 85}}, false, 320.0},  // main group 44 with water
        {"temperature not positive", kEthanolGroups, false, 0.0},
    };
    for (const Case& cs : cases) {
        UnifacCase u({Row(1006, "A"), kWater}, {cs.first, kWaterGroups});
        const auto ln = u.Ln(cs.lle ? u.lle : u.vle, cs.T, {0.4, 0.6});
        ASSERT_EQ(ln.size(), 2u);
        EXPECT_EQ(ln[0], 0.0) << cs.what;
        EXPECT_EQ(ln[1], 0.0) << cs.what;
    }
}

// G^E = R T sum x ln gamma and H^E = -T^2 d(G^E/T)/dT (central difference).
TEST(UnifacActivity, ExcessCompanions) {
    UnifacCase u({kEthanol, kWater}, {kEthanolGroups, kWaterGroups});
    for (const char* prefix : {"DROMI_UNIFACVle", "DROMI_UNIFACLle"}) {
        Property* model = std::string(prefix) == "DROMI_UNIFACVle" ? u.vle : u.lle;
        Property* ge = u.c.Make((std::string(prefix) + "Ge").c_str(), {model});
        Property* he = u.c.Make((std::string(prefix) + "He").c_str(), {ge});
        const double T = 340.0;
        const std::vector<double> x{0.35, 0.65};
        const auto ln = u.Ln(model, T, x);
        const double GE = R * T * (x[0] * ln[0] + x[1] * ln[1]);
        EXPECT_NEAR(ge->Calc(&u.c.State(T, 101.325, x)), GE, 1e-9 * std::fabs(GE)) << prefix;
        const double h = 0.01;
        const double gUp = ge->Calc(&u.c.State(T + h, 101.325, x)) / (T + h);
        const double gDn = ge->Calc(&u.c.State(T - h, 101.325, x)) / (T - h);
        const double HE = -T * T * (gUp - gDn) / (2 * h);
        EXPECT_NEAR(he->Calc(&u.c.State(T, 101.325, x)), HE, 1e-3 * std::fabs(HE) + 1.0) << prefix;
    }
}

// The model keeps the groups in arrays of its own: a group put between two
// calls at the same state is used by the second call, as is a component
// list whose members change; a temperature moved and moved back gives the
// first answer again.
TEST(UnifacActivity, GroupChangeBetweenCallsIsSeen) {
    const std::vector<double> x{0.3, 0.7};
    UnifacCase u({kEthanol, kWater}, {kEthanolGroups, kWaterGroups});
    UnifacCase ref({kEthanol, kWater}, {kHexaneGroups, kWaterGroups});
    const auto before = u.Ln(u.vle, 320.0, x);
    const auto expect = ref.Ln(ref.vle, 320.0, x);

    // One subgroup count put in place: CH3 CH2 OH becomes CH3 (CH2)2 OH.
    ComponentInfo* c = u.c.Component(0);
    c->SetNumberGroup(1, 2);
    const auto propanol = u.Ln(u.vle, 320.0, x);
    EXPECT_GT(std::fabs(propanol[0] - before[0]), 1e-3);
    UnifacCase propRef({kEthanol, kWater}, {{{1, 1}, {2, 2}, {1, 15}}, kWaterGroups});
    const auto propExpect = propRef.Ln(propRef.vle, 320.0, x);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(propanol[i], propExpect[i], 1e-12 * std::fabs(propExpect[i])) << i;

    // The whole list replaced.
    SetGroups(c, kHexaneGroups);
    const auto after = u.Ln(u.vle, 320.0, x);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(after[i], expect[i], 1e-12 * std::fabs(expect[i])) << i;

    const auto warm = u.Ln(u.vle, 350.0, x);
    EXPECT_GT(std::fabs(warm[0] - after[0]), 1e-6);
    const auto back = u.Ln(u.vle, 320.0, x);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(back[i], after[i]) << i;
}
