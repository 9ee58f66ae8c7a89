// Style runs: a sorted list of start offsets over a text, each naming an
// entry of a reference-counted table of distinct styles. StyleRunArray
// carries text styles, ParaRunArray paragraph styles; the algorithms are
// one, the kinds differ in their entries, joining rule and scrap form
// (text/style_tables.h).
//
// Invariants, kept by every operation (Sound() checks them): the runs are
// sorted by start and the first starts at 0; run i covers [start i,
// start i+1), the last up to the text length; only a lone first run may be
// empty (the style of an empty text); neighbouring runs name different
// entries; each run holds one reference on its entry; an entry whose count
// drops to 0 is removed and every larger index in the runs lowered by one;
// no two entries are equal. An array may also have no runs at all (no
// style yet): text inserted then carries none.
//
// Growth that fails answers false (or -1 for an index) and leaves the
// invariants holding.
#pragma once

#include <cstdint>
#include <optional>

#include "text/handle_array.h"
#include "text/style_tables.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

struct Run {
    int32_t start;
    int32_t entry;
};

// Indices of the first and last run of a range; -1 when there are none.
struct RunSpan {
    int32_t first;
    int32_t last;
};

// What an insertion did: whether runs came from a scrap, and the editor's
// error for a scrap that was damaged (0 when none).
struct InsertOutcome {
    bool runsAdded = false;
    int16_t error = 0;
    bool ok = true;  // false: memory ran out, the text length unchanged
};

template <class Kind>
class RunArray {
  public:
    using Style = typename Kind::Style;
    using Values = typename Kind::Values;
    using Entry = typename Kind::Entry;

    RunArray() = default;
    RunArray(const RunArray&) = delete;
    RunArray& operator=(const RunArray&) = delete;
    ~RunArray() { Dispose(); }

    // Both handles made empty (growth step 4); false when memory is short.
    bool Create(int32_t textLength = 0);

    // ---- The style operations, in their table's order ----------------------------
    void Dispose();
    // Runs and table cleared; the text length is kept.
    void Reset();
    const Style& GetStyle(int32_t entry) const { return EntryAt(entry).style; }
    const Entry& EntryAt(int32_t entry) const { return table_.Get(entry); }
    // index -1: a new entry set to the style (count 1); otherwise one more
    // reference on it. The index, or -1 when memory is short.
    int32_t AddStyle(int32_t index, const Style& style);
    // One reference fewer; at 0 the entry goes and the runs are renumbered.
    void ReleaseStyle(int32_t index);
    // The entry the mode makes of entry index, holding one new reference:
    // the same index when nothing changes, an equal entry, or a new one
    // (-1 when memory is short).
    int32_t ChangeStyle(int32_t index, const Values& values, int16_t mode);
    // The entry equal to a scrap element's style, -1 when there is none.
    int32_t FindScrapStyle(const Style& style) const;
    // As AddStyle for a scrap element's style.
    int32_t AddScrapStyle(int32_t index, const Style& style) { return AddStyle(index, style); }
    bool WriteScrapElement(ScrapHolder& holder, int32_t entry, int32_t j, int32_t start) const;

    // ---- Runs ------------------------------------------------------------------------
    // The last run starting at or before the offset (the last run for
    // offsets past it); -1 without runs. atStart: the offset is its start.
    int32_t FindRun(int32_t offset, bool* atStart = nullptr) const;
    // The runs of [from, to]: to exactly at a (positive) run start ends the
    // span at the run before.
    RunSpan RunsOf(int32_t from, int32_t to) const;
    // The style at the offset; null without runs.
    const Style* StyleAt(int32_t offset) const;
    // The end of run i, at most limit.
    int32_t RunEnd(int32_t run, int32_t limit) const;

    // length bytes inserted at the offset. Without a scrap they join a run
    // by the kind's rule. With one, its runs are taken for them (equal
    // entries reused, equal neighbours merged); a scrap that fails its check
    // is not used (the bytes join as without one) and error 6 is reported,
    // as it is for a mended one.
    InsertOutcome InsertText(int32_t offset, int32_t length, Handle scrap = nullptr);
    // Deletes [from, to). The whole text: the array keeps only the first
    // run's style, for the empty text, and returns it. A range starting at
    // a run start returns that run's style (the caller's pending style).
    std::optional<Style> DeleteText(int32_t from, int32_t to);
    // Every run of [from, to) changes its style by the mode, split where
    // from and to fall inside runs; equal neighbours merge.
    bool ApplyStyle(int32_t from, int32_t to, const Values& values, int16_t mode);
    // The runs of [from, to] into the held scrap, starts relative to from.
    // More runs or tab stops than a scrap's 16-bit counts hold: false,
    // nothing written.
    bool CopyToScrap(int32_t from, int32_t to, ScrapHolder& holder) const;
    // The runs of a text of the given length from a scrap (a scrap that
    // fails gives the whole text the kind's fallback, FailedScrapStyle, and
    // reports 6).
    InsertOutcome SetFromScrap(Handle scrap, int32_t textLength);

    // ---- Reading -----------------------------------------------------------------------
    int32_t TextLength() const { return textLength_; }
    int32_t RunCount() const { return runs_.Used(); }
    Run RunAt(int32_t i) const { return *runs_.At<Run>(i); }
    int32_t EntryCount() const { return table_.Used(); }
    // Every invariant above, with reference counts recounted.
    bool Sound() const;

  private:
    Run& RunRef(int32_t i) { return *runs_.At<Run>(i); }
    bool SplitAt(int32_t offset);
    void RemoveRun(int32_t i);
    // Empty runs removed and equal neighbours merged among runs lo..hi.
    void Normalize(int32_t lo, int32_t hi);
    void JoinText(int32_t offset, int32_t length);

    int32_t textLength_ = 0;
    HandleArray runs_;
    StyleTable<Kind> table_;
};

using StyleRunArray = RunArray<TextRuns>;
using ParaRunArray = RunArray<ParaRuns>;

extern template class RunArray<TextRuns>;
extern template class RunArray<ParaRuns>;

}  // namespace text

#pragma GCC visibility pop
