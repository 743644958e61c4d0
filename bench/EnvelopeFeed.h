// A feed on the catalogue's Peng-Robinson package, set up for P-T envelope
// traces: its components by databank id, the catalogue's k_ij or 0, the
// feed phase and two inactive ones, and the envelope's records (with a
// tabulated pressure of 2000 kPa where asked). Ok() is false where a
// component or the package is missing. Made and used inside a started host.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "flash/EnvelopeInfo.h"
#include "flash/PhaseInfo.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"

class EnvelopeFeed {
public:
    EnvelopeFeed(const std::vector<int>& ids, const std::vector<double>& z, bool zeroKij, bool tabulated) {
        for (int id : ids)
            if (!m_cm.AddComponent(id, 0)) return;
        m_pp = m_cm.GetPP(Text("pr"));
        if (!m_pp) return;
        const int nc = static_cast<int>(ids.size());
        if (zeroKij)
            for (int i = 0; i < nc; ++i)
                for (int j = 0; j < nc; ++j)
                    if (i != j) (void)m_cm.ModifyInteractionParameterMatrixElement(i, j, 0, 0.0, Text("pr"));
        m_info = std::make_unique<PropertyInfo>(m_cm.GetCompList());
        for (auto& p : m_phase) p = std::make_unique<PhaseInfo>(nc, 0);
        for (int i = 0; i < nc; ++i) m_phase[0]->GetComposition()[i] = z[static_cast<size_t>(i)];
        m_phase[1]->SetState(PhaseInfo::kInactive);
        m_phase[2]->SetState(PhaseInfo::kInactive);
        for (size_t k = 0; k < m_phase.size(); ++k) m_phases[k] = m_phase[k].get();
        m_env = std::make_unique<EnvelopeInfo>(m_info.get(), m_phases.data(), 0, 2, 0);
        if (tabulated) m_env->SetTabValues(1, m_tab);
    }
    bool Ok() const { return m_env != nullptr; }
    PropertyPackage* Package() const { return m_pp; }
    EnvelopeInfo& Env() { return *m_env; }

private:
    // The databank's hierarchy is set before the managers are made.
    bool m_hierarchy = (ComponentDBManager::SetHierarchy(Text()), true);
    FluidPackageManager m_fpm{nullptr, QnFluidPackageManagerObject};
    ComponentManager m_cm{nullptr};
    PropertyPackage* m_pp = nullptr;
    std::unique_ptr<PropertyInfo> m_info;
    std::array<std::unique_ptr<PhaseInfo>, 3> m_phase;
    std::array<PhaseInfo*, 3> m_phases{};
    double m_tab[1] = {2000.0};
    std::unique_ptr<EnvelopeInfo> m_env;
};
