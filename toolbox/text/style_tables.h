// The style tables and the two kinds of style runs: text styles (RunStyle entries measured once
// when they enter the table, carried by "styl" scraps) and paragraph styles
// (ParaStyle entries, carried by paragraph scraps). A RunArray of either
// kind reaches its styles and scraps only through these.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "text/handle_array.h"
#include "text/para_style.h"
#include "text/scrap_holder.h"
#include "text/style_scrap.h"
#include "toolbox/text_measure.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// A scrap's runs as a run array may insert them: starts relative to the
// inserted text, the first at 0, rising, all below its length. Not usable:
// the scrap failed its check (damaged says it was also reported).
template <class Style>
struct ScrapRunsOf {
    std::vector<std::pair<int32_t, Style>> runs;
    bool damaged = false;
    bool usable = true;
};

struct TextRuns {
    using Style = RunStyle;
    using Values = RunStyle;
    // An entry of the text-style table: the style with its metrics,
    // measured when it was set.
    struct Entry {
        int32_t references;
        RunStyle style;
        Fixed ascent;
        Fixed descentLeading;
    };
    // Typed text joins the run before a run start (the first run at 0).
    static constexpr bool kJoinsRunBefore = true;

    static void Set(Entry& entry, const RunStyle& style);
    static bool Same(const RunStyle& a, const RunStyle& b) { return a == b; }
    static RunStyle Changed(const RunStyle& s, const RunStyle& values, int16_t mode);
    // Tab stops an entry adds to a scrap's second count: none here.
    static int32_t ScrapTabs(const Entry&) { return 0; }
    // The style a text keeps when a scrap fails: its first.
    static std::optional<RunStyle> FailedScrapStyle(const std::optional<RunStyle>& first) {
        return first;
    }
    static ScrapRunsOf<RunStyle> ReadScrap(Handle scrap, int32_t textLength);
    // Element j of the held scrap (already sized).
    static bool WriteScrap(ScrapHolder& holder, const Entry& entry, int32_t j, int32_t start);
};

struct ParaRuns {
    using Style = ParaStyle;
    using Values = ParaStyle;
    struct Entry {
        int32_t references;
        ParaStyle style;
    };
    // Typed text joins the paragraph holding the offset.
    static constexpr bool kJoinsRunBefore = false;

    static void Set(Entry& entry, const ParaStyle& style);
    static bool Same(const ParaStyle& a, const ParaStyle& b) { return EqualParaStyle(a, b); }
    static ParaStyle Changed(const ParaStyle& s, const ParaStyle& values, int16_t mode);
    static int32_t ScrapTabs(const Entry& entry) { return entry.style.tabCount; }
    // A scrap that fails gives the text the default paragraph style.
    static std::optional<ParaStyle> FailedScrapStyle(const std::optional<ParaStyle>&) {
        return DefaultParaStyle();
    }
    static ScrapRunsOf<ParaStyle> ReadScrap(Handle scrap, int32_t textLength);
    // Element 0 empties the scrap first; each element is appended.
    static bool WriteScrap(ScrapHolder& holder, const Entry& entry, int32_t j, int32_t start);
};

// A table of distinct styles, each entry beginning with its reference
// count (a HandleArray, growth step 4). Entries are removed by their run
// array when their count drops to 0.
template <class Kind>
class StyleTable {
  public:
    using Style = typename Kind::Style;
    using Entry = typename Kind::Entry;

    bool Create() { return entries_.Create(4, sizeof(Entry)); }

    // ---- In their slot order ----------------------------------------------------
    void Dispose() { entries_.Dispose(); }
    // The new count.
    int32_t AddReference(int32_t i) { return ++At(i).references; }
    int32_t Release(int32_t i) { return --At(i).references; }
    // The style with count 1 (text styles measured at once).
    void Set(int32_t i, const Style& style) { Kind::Set(At(i), style); }
    // The first equal entry, -1 when none.
    int32_t Find(const Style& style) const {
        for (int32_t i = 0; i < Used(); ++i)
            if (Kind::Same(Get(i).style, style)) return i;
        return -1;
    }

    // ---- Growing and shrinking --------------------------------------------------
    // A new entry set to the style; -1 when memory is short.
    int32_t Append(const Style& style) {
        if (!entries_.Append(1)) return -1;
        Set(Used() - 1, style);
        return Used() - 1;
    }
    void Remove(int32_t i) { (void)entries_.InsertOrRemove(i + 1, -1); }
    bool Reserve(int32_t n) { return entries_.Reserve(n); }
    void Clear() { entries_.Clear(); }

    int32_t Used() const { return entries_.Used(); }
    const Entry& Get(int32_t i) const { return *entries_.At<Entry>(i); }

  private:
    Entry& At(int32_t i) { return *entries_.At<Entry>(i); }
    HandleArray entries_;
};

using TextStyleTable = StyleTable<TextRuns>;
using ParaStyleTable = StyleTable<ParaRuns>;

}  // namespace text

#pragma GCC visibility pop
