// GenIndex: the incremental search over the names of the available
// components. The user types a few letters; the index keeps the entries that
// match, best first. Letters match in order, not necessarily side by side:
//
//   "mth"     the first letter of the text, then t and h in order after it
//   " tha"    (leading blank) t, h and a in order anywhere in the text
//   "@water"  the whole text, case aside
//
// An entry scores 256 x (its length) + the number of characters read until
// the last letter of the pattern matched (30 for the "@" form and the empty
// pattern): short texts first, then early matches. Equal scores fall back to
// the first four letters and then the whole name, case aside.
//
// The entries are the name records of the component database manager
// (CompName) or the entries of a foreign databank's index
// (ComponentIndexItem, whose key is the name and second key the formula).
// Letters are compared lower-cased by the C library's multibyte rules.
//
// The search settings (searched field, family mask, synonyms, the
// hypothetical-component restriction) are shared by every index of the
// process; callers set them before Rebuild. What an index's entries are is
// its own.
#pragma once
#include <cstdint>
#include <limits>
#include <memory>

#include "components/CompNameList.h"
#include "databases/ComponentIndex.h"
#include "nexum/Lists.h"
#include "nexum/Text.h"

// One entry of an index and how well it matches.
struct GenIndexItem {
    const void* entry = nullptr;  // a CompName or a ComponentIndexItem, by the index's entries
    int64_t score = 0;
    uint32_t sortKey = 0;
};

class GenIndexItemList : public TPointerList<GenIndexItem> {
public:
    explicit GenIndexItemList(bool ownsEntries = false) : TPointerList<GenIndexItem>(ownsEntries) {}
};

// The settings shared by every index.
struct GenIndexSettings {
    // Search the formula instead of the name.
    bool matchFormula = false;
    // Rebuild sets it when there is a pattern and clears it when there is none.
    bool sortByScore = true;
    // Bit f admits chemical family f.
    uint32_t familyMask = 0xFFFFFFFFu;
    // Clear: only the entry of a component's main name is admitted.
    bool synonyms = false;
    // Set together with the family bit kHypoFamilyBit: only components of
    // the user's (id above 9999) are admitted.
    bool restrictToHypo = false;
};

class GenIndex {
public:
    // The score of an entry that does not match. Scores are 64 bits wide, so
    // no text is long enough to reach it.
    static constexpr int64_t kNoMatch = std::numeric_limits<int64_t>::max();
    // The position of the "@" form, of the empty pattern, and of a scan that
    // ends before the pattern is matched.
    static constexpr int kScanEnded = 30;
    static constexpr int kHypoFamilyBit = 14;

    GenIndex() = default;
    virtual ~GenIndex();
    GenIndex(const GenIndex&) = delete;
    GenIndex& operator=(const GenIndex&) = delete;

    // One item (entry, score 0) per name record, in list order. The index
    // points to the records, which must outlive their use here.
    void SetNames(CompNameList* names);
    // The same for a list whose entries the index takes over: it frees them
    // when it is given other entries or goes itself.
    void TakeNames(std::unique_ptr<CompNameList> names);
    // One item per entry of a foreign databank's index.
    void SetIndexItems(const ComponentIndexItemList* items);
    // True while the entries are name records.
    bool HoldsNames() const { return m_names; }

    void SetPattern(const Text& pattern) { m_pattern = pattern; }
    const Text& GetPattern() const { return m_pattern; }

    // Rebuilds the matched list from the pattern and the settings, sorted,
    // and sets the position to 0.
    void Rebuild();

    // The score of an item against a pattern (kNoMatch when it does not match).
    int64_t Score(const GenIndexItem& item, const Text& pattern) const;
    // The order of two items: negative when a comes first, 0 when equal.
    int Compare(const GenIndexItem& a, const GenIndexItem& b) const;
    // The first four letters of a text, lower-cased, first letter in the
    // highest byte, missing letters as zero bytes.
    static uint32_t SortKey(const Text& text);

    // Every item, and the matched ones in order (null outside).
    int Count() const { return m_items.Count(); }
    const GenIndexItem* Item(int i) const { return m_items[i]; }
    int MatchCount() const { return m_matched.Count(); }
    const GenIndexItem* Match(int i) const { return m_matched[i]; }
    // The entry of match i when the entries are of that kind, else null.
    const CompName* MatchName(int i) const;
    const ComponentIndexItem* MatchIndexItem(int i) const;
    // The name and the searched text of an item.
    Text NameOf(const GenIndexItem& item) const;
    Text SearchedText(const GenIndexItem& item) const;

    int Position() const { return m_position; }
    void SetPosition(int position) { m_position = position; }

    static GenIndexSettings& Settings();

private:
    // The family, main-name and restriction rules; false shuts an item out.
    bool Admitted(const GenIndexItem& item) const;
    bool Restricted(const GenIndexItem& item) const;

    GenIndexItemList m_items{true};
    GenIndexItemList m_matched{false};
    int m_position = 0;
    Text m_pattern;
    bool m_names = true;
    // Entries the index was given to keep (TakeNames), freed with it.
    std::unique_ptr<CompNameList> m_ownedNames;
};
