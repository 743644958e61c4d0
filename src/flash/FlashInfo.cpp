/*
 * Holds the result of a flash as an array of phase records in which index 0 is the feed and 1 to
 * m_n are the phases, next to a block of flags. The lookups search the phases by type and return
 * the first match, so the order of the records matters. The location members hold positions in
 * that array and must follow when records are swapped. Copies and the destructor go through
 * CopyFrom and Free, which own the records and flags but only share the property info. Recall
 * builds a complete new set before it replaces the old one.
 */
#include "flash/FlashInfo.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "fluidpackage/FluidPackage.h"
#include "framework/PropertyInfo.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"

using namespace FenwixEnums;

namespace {

// Returned where a phase, component or value is not there. It is compared with == below, so it has
// to be passed on exactly, never after arithmetic.
constexpr double kEmpty = -32767.0;

// Written as a negated comparison so that zero, negative fractions, kEmpty and NaN all count as
// trivial.
bool IsTrivial(const PhaseInfo* ph) {
    return !(ph->GetPhaseFraction() > 0.0);
}

}  // namespace

FlashInfo::FlashInfo() = default;

// Allocates one record more than n for the feed, and four flags more than there are components.
// With n = 3 and 5 components that makes 4 records and 9 flags, each flag set to 1. A null info or
// a negative count gives zero components, and a negative n leaves just the feed.
FlashInfo::FlashInfo(PropertyInfo* info, int n) : m_n(std::max(n, 0)), m_propertyInfo(info) {
    const int nc = info ? std::max(info->GetNC(), 0) : 0;
    m_nFlags = static_cast<uint32_t>(nc + 4);
    m_flags = new unsigned char[m_nFlags];
    std::fill(m_flags, m_flags + m_nFlags, 1);
    m_phases = new PhaseInfo*[static_cast<size_t>(m_n) + 1];
    for (int i = 0; i <= m_n; ++i) m_phases[i] = new PhaseInfo(static_cast<unsigned>(nc), 1);
    m_flag = 0;
}

FlashInfo::FlashInfo(const FlashInfo& o) {
    CopyFrom(o);
}

FlashInfo& FlashInfo::operator=(const FlashInfo& o) {
    // Without this test a self-assignment would free the records it is about to copy.
    if (this != &o) {
        Free();
        CopyFrom(o);
    }
    return *this;
}

FlashInfo::~FlashInfo() {
    Free();
}

// Swaps only the pointer; the flags and phase records keep the sizes they were built with.
bool FlashInfo::SetPropertyInfo(FluidPackage* package) {
    if (!package) return false;
    m_propertyInfo = package->PropInfo();
    return true;
}

// The records must go before m_n is cleared, because m_n bounds the loop. Afterwards the null
// pointers and zero counts make GetPhase return null and the phase loops run over nothing. The
// property info is not deleted, as it is not owned here.
void FlashInfo::Free() {
    delete[] m_flags;
    m_flags = nullptr;
    m_nFlags = 0;
    if (m_phases) {
        for (int i = 0; i <= m_n; ++i) delete m_phases[i];
        delete[] m_phases;
    }
    m_phases = nullptr;
    m_n = 0;
}

// Overwrites the pointers without deleting them, so an object that already holds data must call
// Free first. Flags and phases are duplicated, null entries included, while both objects then
// point to the same property info.
void FlashInfo::CopyFrom(const FlashInfo& o) {
    m_vapourLocation = o.m_vapourLocation;
    m_nFlags = o.m_nFlags;
    m_flags = o.m_flags ? new unsigned char[m_nFlags] : nullptr;
    if (m_flags) std::copy(o.m_flags, o.m_flags + m_nFlags, m_flags);
    m_n = o.m_n;
    m_propertyInfo = o.m_propertyInfo;
    m_phases = nullptr;
    if (o.m_phases) {
        m_phases = new PhaseInfo*[static_cast<size_t>(m_n) + 1];
        for (int i = 0; i <= m_n; ++i) m_phases[i] = o.m_phases[i] ? new PhaseInfo(*o.m_phases[i]) : nullptr;
    }
    m_specPhaseType = o.m_specPhaseType;
    m_flag = o.m_flag;
    m_specPhaseLocation = o.m_specPhaseLocation;
}

// Index 0 is accepted and gives the feed; anything outside 0 to m_n gives null.
PhaseInfo* FlashInfo::GetPhase(int i) const {
    if (!m_phases || i < 0 || i > m_n) return nullptr;
    return m_phases[i];
}

// The attached property info wins over the feed record, whose own count serves only when there is
// no info or its count is negative.
int FlashInfo::NumberOfComponents() const {
    if (m_propertyInfo && m_propertyInfo->GetNC() >= 0) return m_propertyInfo->GetNC();
    const PhaseInfo* feed = GetPhase(0);
    return feed ? static_cast<int>(feed->GetCount()) : 0;
}

double FlashInfo::CompositionOf(const PhaseInfo* ph, int i) const {
    // The index is also checked against the record's own count, which can differ from the count
    // the property info reports.
    if (!ph || !IsIndexValid(i) || i >= static_cast<int>(ph->GetCount()) || !ph->GetComposition())
        return kEmpty;
    return ph->GetComposition()[i];
}

// --- reset -----------------------------------------------------------------

void FlashInfo::ResetFlashInfo() {
    // The loop starts at 1, so the feed keeps its data. The remembered location of the specified
    // phase is not touched either.
    const int nc = NumberOfComponents();
    for (int i = 1; i <= m_n; ++i)
        if (m_phases[i]) m_phases[i]->ResetPhaseInfo(nc);
    if (m_flags) std::fill(m_flags, m_flags + m_nFlags, 1);
    m_flag = 0;
    m_specPhaseType = Vapour;
    m_vapourLocation = -32767;
}

// Unlike the overload without arguments, this one leaves the phase records alone; it stores the
// flag and hands the component list to the shared property info, where other holders of that info
// see it too.
void FlashInfo::ResetFlashInfo(ComponentList* list, unsigned char flag) {
    m_flag = flag;
    if (m_propertyInfo) m_propertyInfo->Set_pCL(list);
}

// The records stay allocated and in place; only their state and type are changed, so a lookup by a
// real phase type no longer finds them.
void FlashInfo::RemovePhaseInfo() {
    for (int i = 1; i <= m_n; ++i) {
        if (!m_phases[i]) continue;
        m_phases[i]->SetState(PhaseInfo::kGiven);
        m_phases[i]->SetPhaseType(NoPhaseType);
    }
}

// --- lookups -----------------------------------------------------------------

int FlashInfo::GetPhaseLocation(Phases type) const {
    // Starts after the feed, so the feed is never reported whatever its type. With several records
    // of one type the lowest index wins.
    for (int i = 1; i <= m_n; ++i)
        if (m_phases[i] && m_phases[i]->GetPhaseType() == type) return i;
    return -1;
}

PhaseInfo* FlashInfo::LocatePhase(Phases type) const {
    const int i = GetPhaseLocation(type);
    return i >= 1 ? m_phases[i] : nullptr;
}

PhaseInfo* FlashInfo::LocateSecondPhase(Phases type) const {
    if (type == Liquid1) {
        // The second liquid: the first liquid record (second or aqueous
        // liquid, or a second liquid-1 record as older results hold it)
        // other than the first liquid.
        const PhaseInfo* first = LocatePhase(Liquid1);
        // When there is no Liquid1 record, first is null and the first liquid of another type is
        // returned. With vapour at 1 and an aqueous liquid at 2, the result is record 2.
        for (int i = 1; i <= m_n; ++i)
            if (m_phases[i] && m_phases[i] != first && IsLiquidPhaseType(m_phases[i]->GetPhaseType()))
                return m_phases[i];
        return nullptr;
    }
    int seen = 0;
    for (int i = 1; i <= m_n; ++i)
        if (m_phases[i] && m_phases[i]->GetPhaseType() == type && ++seen == 2) return m_phases[i];
    return nullptr;
}

// For types other than Liquid1 exactly two records must match; three give false.
bool FlashInfo::IsSecondPhasePresent(Phases type) const {
    if (type == Liquid1) return LocateSecondPhase(type) != nullptr;
    int seen = 0;
    for (int i = 1; i <= m_n; ++i)
        if (m_phases[i] && m_phases[i]->GetPhaseType() == type) ++seen;
    return seen == 2;
}

double FlashInfo::GetTemperature(Phases type) const {
    const PhaseInfo* ph = LocatePhase(type);
    return ph ? ph->GetTemperature() : kEmpty;
}

double FlashInfo::GetPressure(Phases type) const {
    const PhaseInfo* ph = LocatePhase(type);
    return ph ? ph->GetPressure() : kEmpty;
}

double FlashInfo::GetEnthalpy(Phases type) const {
    const PhaseInfo* ph = LocatePhase(type);
    return ph ? ph->PhaseProperty(Enthalpy) : kEmpty;
}

double FlashInfo::GetEntropy(Phases type) const {
    const PhaseInfo* ph = LocatePhase(type);
    return ph ? ph->PhaseProperty(Entropy) : kEmpty;
}

double FlashInfo::GetVolume(Phases type) const {
    const PhaseInfo* ph = LocatePhase(type);
    return ph ? ph->PhaseProperty(Volume) : kEmpty;
}

double FlashInfo::GetCompositionI(Phases type, int i) const {
    return CompositionOf(LocatePhase(type), i);
}

double* FlashInfo::GetComposition(Phases type) const {
    const PhaseInfo* ph = LocatePhase(type);
    return ph ? ph->GetComposition() : nullptr;
}

double FlashInfo::GetPhaseFraction(Phases type, int which) const {
    // Only which equal to 1 asks for the second phase; any other value reads the first. For a type
    // other than Liquid1 the second fraction is 0.0, not kEmpty.
    if (which == 1) {
        if (type != Liquid1) return 0.0;
        const PhaseInfo* second = LocateSecondPhase(type);
        return second ? second->GetPhaseFraction() : kEmpty;
    }
    const PhaseInfo* ph = LocatePhase(type);
    return ph ? ph->GetPhaseFraction() : kEmpty;
}

double FlashInfo::GetSecondLiquidCompositionI(Phases type, int i) const {
    return IsSecondPhasePresent(type) ? CompositionOf(LocateSecondPhase(type), i) : kEmpty;
}

double* FlashInfo::GetSecondLiquidComposition(Phases type) const {
    // The dereference needs the presence test before it: when that is true, LocateSecondPhase
    // finds a record.
    return IsSecondPhasePresent(type) ? LocateSecondPhase(type)->GetComposition() : nullptr;
}

double FlashInfo::FeedCompositionI(int i) const {
    return CompositionOf(GetPhase(0), i);
}

double* FlashInfo::FeedComposition() const {
    const PhaseInfo* feed = GetPhase(0);
    return feed ? feed->GetComposition() : nullptr;
}

double FlashInfo::GetBulkLiqCompI(int i) const {
    if (!IsIndexValid(i)) return kEmpty;
    double sum = 0.0;
    int count = 0;
    for (int k = 1; k <= m_n; ++k) {
        const PhaseInfo* ph = m_phases[k];
        if (!ph || !IsLiquidPhaseType(ph->GetPhaseType()) || ph->GetState() == PhaseInfo::kInactive) continue;
        const double x = CompositionOf(ph, i);
        if (x == kEmpty) continue;
        sum += x;
        ++count;
    }
    return count > 0 ? sum / count : kEmpty;
}

// The caller's array needs room for NumberOfComponents() values.
void FlashInfo::GetBulkLiqComp(double* out) const {
    if (!out) return;
    const int nc = NumberOfComponents();
    for (int i = 0; i < nc; ++i) out[i] = GetBulkLiqCompI(i);
}

// --- the phase of the fixed fraction and the vapour phase ----------------------

int FlashInfo::SpecPhaseIdx(unsigned char remember) {
    int idx = -32767;
    if (m_specPhaseType != NoPhaseType) {
        const int i = GetPhaseLocation(static_cast<Phases>(m_specPhaseType));
        if (i >= 1) idx = i;
    }
    if (remember) m_specPhaseLocation = idx;
    return idx;
}

// Puts the specified phase back at the index SpecPhaseIdx remembered by exchanging two records.
// True means a swap took place; false covers an invalid location, a missing phase and one already
// in place.
bool FlashInfo::RestoreSpecPhaseLocation() {
    const int remembered = m_specPhaseLocation;
    if (!ValidPhaseIndex(remembered) || m_specPhaseType == NoPhaseType) return false;
    const int now = GetPhaseLocation(static_cast<Phases>(m_specPhaseType));
    if (now < 1 || now == remembered) return false;
    std::swap(m_phases[remembered], m_phases[now]);
    // The vapour location has to follow the swap. If the vapour was remembered at 1 and now sits
    // at 2, m_vapourLocation goes from 2 to 1.
    if (m_vapourLocation == remembered)
        m_vapourLocation = now;
    else if (m_vapourLocation == now)
        m_vapourLocation = remembered;
    return true;
}

// Sets the fraction of the record at m_vapourLocation, so that location must be valid. With
// normalise set, the other active phases are scaled to share 1 - vf in their old proportions.
bool FlashInfo::SetVapourPhaseFraction(double vf, unsigned char normalise) {
    if (!ValidPhaseIndex(m_vapourLocation)) return false;
    PhaseInfo* vapour = m_phases[m_vapourLocation];
    if (!normalise) {
        vapour->SetPhaseFraction(vf);
        return true;
    }
    double sum = 0.0;
    for (int i = 1; i <= m_n; ++i) {
        const PhaseInfo* ph = m_phases[i];
        if (ph && ph->IsActivePhase() && ph->GetPhaseFraction() != kEmpty) sum += ph->GetPhaseFraction();
    }
    // The vapour's old share of that sum (none when it was not counted).
    const double old =
        vapour->IsActivePhase() && vapour->GetPhaseFraction() != kEmpty ? vapour->GetPhaseFraction() : 0.0;
    // Comes after the sum and the old share are taken, so a vapour that was inactive counts as
    // zero in both.
    vapour->MakeActive(Vapour);
    const double rest = sum - old;
    // Scaling is done only when the fractions already added up to 1 within 1e-4, and a zero rest
    // would divide by zero. Example: vapour 0.2, liquids 0.5 and 0.3, vf 0.6 give rest 0.8 and
    // scale 0.4 / 0.8 = 0.5, so the liquids become 0.25 and 0.15.
    if (std::fabs(sum - 1.0) <= 1e-4 && rest != 0.0) {
        const double scale = (1.0 - vf) / rest;
        for (int i = 1; i <= m_n; ++i) {
            PhaseInfo* ph = m_phases[i];
            if (!ph || ph == vapour || !ph->IsActivePhase() || ph->GetPhaseFraction() == kEmpty) continue;
            ph->SetPhaseFraction(ph->GetPhaseFraction() * scale);
        }
    }
    vapour->SetPhaseFraction(vf);
    return true;
}

// --- trivial phases ----------------------------------------------------------

void FlashInfo::RemoveTrivialPhasesExcept(int maxLiquids, int maxVapours) {
    // Works in three passes: count the phases with a real fraction, empty the surplus trivial
    // ones, then close the gaps. The counting must be finished first, because a real phase late in
    // the array uses up room that an earlier trivial one would otherwise take.
    if (!m_phases) return;
    if (m_phases[0]) m_phases[0]->EraseOtherProps();
    int vapours = 0, liquids = 0;
    for (int i = 1; i <= m_n; ++i) {
        PhaseInfo* ph = m_phases[i];
        if (!ph) continue;
        ph->EraseOtherProps();
        if (!ph->IsActivePhase()) {
            ph->Empty();
        } else if (!IsTrivial(ph)) {
            if (ph->GetPhaseType() == Vapour) ++vapours;
            if (IsLiquidPhaseType(ph->GetPhaseType())) ++liquids;
        }
    }
    for (int i = 1; i <= m_n; ++i) {
        PhaseInfo* ph = m_phases[i];
        if (!ph || !ph->IsActivePhase() || !IsTrivial(ph)) continue;
        // The limits apply to trivial phases only; a phase with a positive fraction stays even
        // above them. With maxLiquids 2, one real liquid and two trivial ones, the first trivial
        // liquid brings the count to 2 and stays, the second makes 3 and is emptied. Trivial
        // phases that are neither vapour nor liquid always go.
        if (ph->GetPhaseType() == Vapour) {
            if (++vapours > maxVapours) ph->Empty();
        } else if (IsLiquidPhaseType(ph->GetPhaseType())) {
            if (++liquids > maxLiquids) ph->Empty();
        } else {
            ph->Empty();
        }
    }
    // Move the active phases forward, keeping their order.
    int free = 1;
    for (int i = 1; i <= m_n; ++i) {
        if (!m_phases[i] || !m_phases[i]->IsActivePhase()) continue;
        if (i != free) std::swap(m_phases[i], m_phases[free]);
        ++free;
    }
}

void FlashInfo::RemoveTrivialPhasesExcept(Phases keep) {
    if (!m_phases) return;
    for (int i = 1; i <= m_n; ++i) {
        // A loop rather than a single test, because the record swapped into place i may be trivial
        // itself and has to be judged again.
        while (m_phases[i] && m_phases[i]->IsActivePhase() && IsTrivial(m_phases[i]) &&
               m_phases[i]->GetPhaseType() != keep) {
            m_phases[i]->Empty();
            int next = i + 1;
            while (next <= m_n && !(m_phases[next] && m_phases[next]->IsActivePhase())) ++next;
            if (next > m_n) break;
            // Pulls the next active phase into the gap. A trivial liquid at 1 with vapour at 2 and
            // keep set to Vapour ends with the vapour at 1 and the emptied record at 2.
            std::swap(m_phases[i], m_phases[next]);
        }
    }
}

// --- store and recall --------------------------------------------------------

bool FlashInfo::StoreClassData(BinaryFile& file) {
    // The && chain and the ok tests stop at the first failed write; what was written before it
    // stays in the file.
    bool ok = file.WriteUInt(2) && file.WriteInt(m_vapourLocation) && file.WriteUInt(m_nFlags);
    if (ok && m_nFlags > 0) ok = file.Write(m_flags, m_nFlags);
    const int nc = NumberOfComponents();
    ok = ok && file.WriteInt(m_n) && file.WriteUInt(static_cast<uint32_t>(nc));
    // A record built without phases stores an empty feed, as its reader expects one.
    for (int i = 0; ok && i <= m_n; ++i) {
        PhaseInfo empty(static_cast<unsigned>(nc), 1);
        PhaseInfo* ph = GetPhase(i);
        ok = (ph ? ph : &empty)->StoreClassData(file);
    }
    return ok && file.WriteInt(m_specPhaseLocation) && file.WriteByte(m_flag) &&
           file.WriteShort(m_specPhaseType);
}

// Reads into locals and leaves the members as they were on each false return, though the file
// position has moved on by then. The property info is not part of the stored data and is kept.
bool FlashInfo::RecallClassData(BinaryFile& file) {
    uint32_t version = 0;
    if (!file.ReadUInt(version) || version < 1 || version > 2) return false;
    // The flags (one per component and four more), the phases and the
    // components are counted against the case limits and the bytes left
    // before anything is made for them.
    using plat::CaseFile;
    namespace limit = plat::caselimit;
    int32_t vapourLocation = 0, n = 0;
    uint32_t nFlags = 0, nc = 0;
    if (!file.ReadInt(vapourLocation) || !file.ReadUInt(nFlags)) return false;
    if (nFlags > static_cast<uint32_t>(limit::kComponents) + 4) return CaseFile::Damaged(file);
    if (!file.Fits(nFlags)) return false;
    // The extra byte keeps the allocation non-empty when the flag count is zero.
    std::unique_ptr<unsigned char[]> flags(new unsigned char[nFlags + 1]);
    if (nFlags > 0 && !file.Read(flags.get(), nFlags)) return false;
    if (!file.ReadInt(n) || !file.ReadUInt(nc)) return false;
    if (n < 0 || n > limit::kPhaseRecords || nc > static_cast<uint32_t>(limit::kComponents))
        return CaseFile::Damaged(file);
    if (!file.Fits(n)) return false;

    std::vector<std::unique_ptr<PhaseInfo>> phases;
    for (int i = 0; i <= n; ++i) {
        auto ph = std::make_unique<PhaseInfo>(nc, 1);
        if (!ph->RecallClassData(file)) return false;
        phases.push_back(std::move(ph));
    }
    int32_t specLocation = 0;
    uint8_t flag = 0;
    if (!file.ReadInt(specLocation) || !file.ReadByte(flag)) return false;
    // Version 1 holds no type, so it is taken from the phase at the stored location: location 2
    // with a Liquid1 record there gives Liquid1. A location outside 1 to n leaves NoPhaseType.
    int32_t specType = NoPhaseType;
    if (version >= 2) {
        if (!file.ReadInt(specType)) return false;
    } else if (specLocation >= 1 && specLocation <= n) {
        specType = phases[static_cast<size_t>(specLocation)]->GetPhaseType();
    }

    // The vapour's and the specified phase's places are phase records of
    // this flash (or none), and the specified phase's type one of the types.
    if (!CaseFile::Index(vapourLocation, n + 1, true) || !CaseFile::Index(specLocation, n + 1, true) ||
        specType < Vapour || specType > NoPhaseType)
        return CaseFile::Damaged(file);

    // From here the old contents are gone, so every check that can reject the data has to stay
    // above this line. Ownership of the flags and records then passes from the smart pointers to
    // the raw members that Free deletes.
    Free();
    m_vapourLocation = vapourLocation;
    m_nFlags = nFlags;
    m_flags = flags.release();
    m_n = n;
    m_phases = new PhaseInfo*[static_cast<size_t>(n) + 1];
    for (int i = 0; i <= n; ++i) m_phases[i] = phases[static_cast<size_t>(i)].release();
    m_specPhaseLocation = specLocation;
    m_flag = flag;
    m_specPhaseType = specType;
    return true;
}
