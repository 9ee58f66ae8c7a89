// The two kinds of style runs: text styles (RunStyle entries measured once
// when they enter the table, carried by "styl" scraps) and paragraph styles
// (ParaStyle entries, carried by paragraph scraps). A RunArray of either
// kind reaches its styles and scraps only through these.
#pragma once

#include <cstdint>
#include <vector>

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
    static bool Same(const ParaStyle& a, const ParaStyle& b) { return SameParaStyle(a, b); }
    static ParaStyle Changed(const ParaStyle& s, const ParaStyle& values, int16_t mode);
    static ScrapRunsOf<ParaStyle> ReadScrap(Handle scrap, int32_t textLength);
    // Element 0 empties the scrap first; each element is appended.
    static bool WriteScrap(ScrapHolder& holder, const Entry& entry, int32_t j, int32_t start);
};

}  // namespace text

#pragma GCC visibility pop
