// Naming the phases of a flash result: which phase is the vapour, and how
// the liquids are told apart (the water-rich one is aqueous, the others the
// first and second liquid).
#include <algorithm>
#include <cmath>
#include <vector>

#include "calvex/FlashEngine.h"
#include "flash/PhaseInfo.h"

namespace calvex {

bool FlashEngine::VapourLike(double T, double P, const FlashPhase& p) {
    double V = 0.0;
    PhaseModel m = p.model;
    if (!m_thermo.Volume(m, T, P, p.x.data(), V)) return p.model == PhaseModel::Vapour;
    auto critical = [this](int i, double& Tc, double& Pc, double& Vc) {
        double w = 0.0;
        return m_thermo.Critical(i, Tc, Pc, Vc, w);
    };
    const int vapourLike = VapourLikePhase(T, V, m_nc, p.x.data(), critical);
    return vapourLike < 0 ? p.model == PhaseModel::Vapour : vapourLike == 1;
}

void FlashEngine::Label(double T, double P, std::vector<FlashPhase>& ph) {
    if (!m_thermo.SameFormulation()) {
        // Two models: a phase is named by the model it takes, unless both
        // give it the same fugacities (one equation of state behind both,
        // on its one root), when its density names it as for one model.
        std::vector<double> lv(static_cast<size_t>(m_nc)), ll(static_cast<size_t>(m_nc));
        for (FlashPhase& p : ph) {
            p.label = p.model == PhaseModel::Vapour ? PhaseLabel::Vapour : PhaseLabel::Liquid;
            if (!m_thermo.LnPhi(PhaseModel::Vapour, T, P, p.x.data(), lv.data()) ||
                !m_thermo.LnPhi(PhaseModel::Liquid, T, P, p.x.data(), ll.data()))
                continue;
            double gap = 0.0;
            for (int i = 0; i < m_nc; ++i)
                gap = std::max(gap, std::fabs(lv[static_cast<size_t>(i)] - ll[static_cast<size_t>(i)]));
            if (gap < 1e-9 && ph.size() == 1) p.label = VapourLike(T, P, p) ? PhaseLabel::Vapour : PhaseLabel::Liquid;
        }
        std::stable_sort(ph.begin(), ph.end(), [](const FlashPhase& a, const FlashPhase& b) {
            return a.label == PhaseLabel::Vapour && b.label != PhaseLabel::Vapour;
        });
        return;
    }
    // One formulation: the lightest phase is the vapour when it is
    // vapour-like, or when it shares that likeness with the only other phase;
    // every other phase is a liquid.
    std::vector<double> V(ph.size(), 0.0);
    for (size_t k = 0; k < ph.size(); ++k) {
        PhaseModel m = ph[k].model;
        if (!m_thermo.Volume(m, T, P, ph[k].x.data(), V[k])) V[k] = 0.0;
    }
    std::vector<size_t> order(ph.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return V[a] > V[b]; });
    std::vector<FlashPhase> sorted;
    for (size_t k : order) sorted.push_back(std::move(ph[k]));
    for (FlashPhase& p : sorted) p.label = PhaseLabel::Liquid;
    const bool first = VapourLike(T, P, sorted[0]);
    sorted[0].label = first ? PhaseLabel::Vapour : PhaseLabel::Liquid;
    ph.swap(sorted);
}

void FlashEngine::NameLiquids(std::vector<FlashPhase>& ph) const {
    std::vector<FlashPhase*> liquids;
    for (FlashPhase& p : ph)
        if (p.label != PhaseLabel::Vapour) liquids.push_back(&p);
    for (FlashPhase* p : liquids) p->label = PhaseLabel::Liquid;
    if (liquids.size() < 2) return;
    const int w = m_thermo.WaterIndex();
    FlashPhase* aqueous = nullptr;
    if (w >= 0 && w < m_nc)
        for (FlashPhase* p : liquids)
            if (p->x[static_cast<size_t>(w)] > 0.5 &&
                (!aqueous || p->x[static_cast<size_t>(w)] > aqueous->x[static_cast<size_t>(w)]))
                aqueous = p;
    bool first = true;
    for (FlashPhase* p : liquids) {
        if (p == aqueous) {
            p->label = PhaseLabel::Aqueous;
            continue;
        }
        p->label = first ? PhaseLabel::Liquid : PhaseLabel::SecondLiquid;
        first = false;
    }
    // The vapour, the first liquid, then the second liquids in their order,
    // as the phase records of a result are read.
    auto rank = [](const FlashPhase& p) {
        return p.label == PhaseLabel::Vapour ? 0 : p.label == PhaseLabel::Liquid ? 1 : 2;
    };
    std::stable_sort(ph.begin(), ph.end(), [&](const FlashPhase& a, const FlashPhase& b) { return rank(a) < rank(b); });
}

}  // namespace calvex
