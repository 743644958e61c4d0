#include "databases/ComponentNameIndex.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

// The characters of a text, lower-cased, as the C library decodes them; a
// byte it cannot decode stands for itself.
std::vector<wint_t> LowerChars(const Text& text) {
    std::vector<wint_t> out;
    const std::string& s = text.str();
    std::mbstate_t state{};
    size_t i = 0;
    while (i < s.size()) {
        wchar_t wc = 0;
        const size_t n = std::mbrtowc(&wc, s.data() + i, s.size() - i, &state);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0) {
            state = std::mbstate_t{};
            out.push_back(std::towlower(static_cast<wint_t>(static_cast<unsigned char>(s[i]))));
            ++i;
            continue;
        }
        out.push_back(std::towlower(static_cast<wint_t>(wc)));
        i += n;
    }
    return out;
}

// Whether q[from..] occurs in order in t[start..].
bool InOrder(const std::vector<wint_t>& q, size_t from, const std::vector<wint_t>& t, size_t start) {
    size_t k = from;
    for (size_t i = start; i < t.size() && k < q.size(); ++i)
        if (t[i] == q[k]) ++k;
    return k == q.size();
}

// The characters of t read until the last character of q matched, taking
// each character of q at its first place in t after the one before.
int MatchPosition(const std::vector<wint_t>& q, size_t from, const std::vector<wint_t>& t) {
    if (from >= q.size()) return GenIndex::kScanEnded;
    size_t k = from;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != q[k]) continue;
        if (++k == q.size()) return static_cast<int>(i + 1);
    }
    return GenIndex::kScanEnded;
}

int CompareLower(const Text& a, const Text& b) {
    const std::vector<wint_t> x = LowerChars(a), y = LowerChars(b);
    if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end())) return -1;
    if (std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end())) return 1;
    return 0;
}

}  // namespace

GenIndex::~GenIndex() {
    if (m_ownedNames) m_ownedNames->DeleteAll();
}

GenIndexSettings& GenIndex::Settings() {
    static GenIndexSettings settings;
    return settings;
}

void GenIndex::SetNames(CompNameList* names) {
    m_matched.Clear();
    m_items.DeleteAll();
    m_names = true;
    m_position = 0;
    if (names) {
        for (int k = 0; k < names->Count(); ++k) {
            auto* item = new GenIndexItem;
            item->entry = (*names)[k];
            m_items += item;
        }
    }
    if (m_ownedNames && m_ownedNames.get() != names) {
        m_ownedNames->DeleteAll();
        m_ownedNames.reset();
    }
}

void GenIndex::TakeNames(std::unique_ptr<CompNameList> names) {
    SetNames(names.get());
    m_ownedNames = std::move(names);
}

void GenIndex::SetIndexItems(const ComponentIndexItemList* items) {
    m_matched.Clear();
    m_items.DeleteAll();
    if (m_ownedNames) {
        m_ownedNames->DeleteAll();
        m_ownedNames.reset();
    }
    m_names = false;
    m_position = 0;
    if (!items) return;
    for (int k = 0; k < items->Count(); ++k) {
        auto* item = new GenIndexItem;
        item->entry = (*items)[k];
        m_items += item;
    }
}

const CompName* GenIndex::MatchName(int i) const {
    const GenIndexItem* item = m_matched[i];
    return item && m_names ? static_cast<const CompName*>(item->entry) : nullptr;
}

const ComponentIndexItem* GenIndex::MatchIndexItem(int i) const {
    const GenIndexItem* item = m_matched[i];
    return item && !m_names ? static_cast<const ComponentIndexItem*>(item->entry) : nullptr;
}

Text GenIndex::NameOf(const GenIndexItem& item) const {
    if (!item.entry) return Text();
    return m_names ? static_cast<const CompName*>(item.entry)->GetName()
                   : static_cast<const ComponentIndexItem*>(item.entry)->key;
}

Text GenIndex::SearchedText(const GenIndexItem& item) const {
    if (!item.entry) return Text();
    if (!Settings().matchFormula) return NameOf(item);
    return m_names ? static_cast<const CompName*>(item.entry)->GetFormula()
                   : static_cast<const ComponentIndexItem*>(item.entry)->secondKey;
}

uint32_t GenIndex::SortKey(const Text& text) {
    const std::vector<wint_t> chars = LowerChars(text);
    uint32_t key = 0;
    for (size_t k = 0; k < 4; ++k) {
        const uint32_t c = k < chars.size() ? static_cast<uint32_t>(chars[k]) & 0xFFu : 0u;
        key |= c << (8 * (3 - k));
    }
    return key;
}

bool GenIndex::Admitted(const GenIndexItem& item) const {
    if (!item.entry) return false;
    const GenIndexSettings& s = Settings();
    int family = 0;
    bool mainName = false;
    if (m_names) {
        const auto* name = static_cast<const CompName*>(item.entry);
        family = static_cast<int>(name->GetFamily());
        mainName = name->MainName() != 0;
    } else {
        const auto* entry = static_cast<const ComponentIndexItem*>(item.entry);
        family = entry->family;
        mainName = entry->mainName != 0;
    }
    // A family beyond the mask's bits passes only an index that admits every family.
    const bool familyOn =
        family >= 0 && family < 32 ? ((s.familyMask >> family) & 1u) != 0 : s.familyMask == 0xFFFFFFFFu;
    return familyOn && (s.synonyms || mainName);
}

bool GenIndex::Restricted(const GenIndexItem& item) const {
    const GenIndexSettings& s = Settings();
    if (!s.restrictToHypo || !((s.familyMask >> kHypoFamilyBit) & 1u)) return false;
    return !(m_names && static_cast<const CompName*>(item.entry)->GetId() > 9999);
}

int64_t GenIndex::Score(const GenIndexItem& item, const Text& pattern) const {
    if (!Admitted(item)) return kNoMatch;
    const std::vector<wint_t> t = LowerChars(SearchedText(item));
    const std::vector<wint_t> p = LowerChars(pattern);
    int position = kScanEnded;
    if (!p.empty()) {
        if (p[0] == L' ') {
            if (!InOrder(p, 1, t, 0)) return kNoMatch;
            position = MatchPosition(p, 1, t);
        } else if (p[0] == L'@') {
            if (!std::equal(p.begin() + 1, p.end(), t.begin(), t.end())) return kNoMatch;
        } else {
            if (t.empty() || t[0] != p[0] || !InOrder(p, 1, t, 1)) return kNoMatch;
            position = MatchPosition(p, 0, t);
        }
    }
    if (Restricted(item)) return kNoMatch;
    return static_cast<int64_t>(t.size()) * 256 + position;
}

int GenIndex::Compare(const GenIndexItem& a, const GenIndexItem& b) const {
    if (a.score < kNoMatch && b.score < kNoMatch) {
        if (Settings().sortByScore && a.score != b.score) return a.score < b.score ? -1 : 1;
        if (a.sortKey != b.sortKey) return a.sortKey < b.sortKey ? -1 : 1;
        return CompareLower(NameOf(a), NameOf(b));
    }
    if (a.score == b.score) return 0;
    return a.score == kNoMatch ? 1 : -1;
}

void GenIndex::Rebuild() {
    m_matched.Clear();
    GenIndexSettings& s = Settings();
    for (int k = 0; k < m_items.Count(); ++k) m_items[k]->sortKey = SortKey(SearchedText(*m_items[k]));

    std::vector<GenIndexItem*> matched;
    const bool searching = !m_pattern.IsEmpty() && m_pattern != " ";
    s.sortByScore = searching;
    for (int k = 0; k < m_items.Count(); ++k) {
        GenIndexItem* item = m_items[k];
        if (searching) {
            item->score = Score(*item, m_pattern);
        } else {
            item->score = Admitted(*item) && !Restricted(*item) ? 0 : kNoMatch;
        }
        if (item->score != kNoMatch) matched.push_back(item);
    }
    m_position = 0;
    std::stable_sort(matched.begin(), matched.end(),
                     [this](const GenIndexItem* a, const GenIndexItem* b) { return Compare(*a, *b) < 0; });
    for (GenIndexItem* item : matched) m_matched += item;
}
