// The run array's algorithms, shared by text-style and paragraph runs.
#include "text/run_array.h"

#include <algorithm>
#include <vector>

#include "plat/assert.h"

namespace text {
namespace {

constexpr int32_t kGrowthStep = 4;

}  // namespace

template <class Kind>
bool RunArray<Kind>::Create(int32_t textLength) {
    textLength_ = std::max(textLength, 0);
    if (runs_.Create(kGrowthStep, sizeof(Run)) && table_.Create()) return true;
    // Either array may have been made before the other failed, so both are given back.
    Dispose();
    return false;
}

template <class Kind>
void RunArray<Kind>::Dispose() {
    runs_.Dispose();
    table_.Dispose();
}

template <class Kind>
void RunArray<Kind>::Reset() {
    runs_.Clear();
    table_.Clear();
}

template <class Kind>
int32_t RunArray<Kind>::AddStyle(int32_t index, const Style& style) {
    // FindScrapStyle answers -1 for a style not yet in the table, so its result can be passed
    // straight in: found means one more reference, not found means a new entry.
    if (index < 0) return table_.Append(style);
    table_.AddReference(index);
    return index;
}

template <class Kind>
void RunArray<Kind>::ReleaseStyle(int32_t index) {
    QX_ASSERT(index >= 0 && index < table_.Used() && EntryAt(index).references > 0);
    // While other references remain, no index changes. Once the entry goes, an index kept in a
    // local variable across this call may be stale: with entries 0, 1 and 2, removing 1 makes the
    // old 2 the new 1. A run that named the removed entry must already be repointed or gone, since
    // the loop lowers larger indices only.
    if (table_.Release(index) > 0) return;
    table_.Remove(index);
    for (int32_t i = 0; i < runs_.Used(); ++i)
        if (RunRef(i).entry > index) --RunRef(i).entry;
}

template <class Kind>
int32_t RunArray<Kind>::ChangeStyle(int32_t index, const Values& values, int16_t mode) {
    // The changed style is worked out as a separate value and the old entry is left alone, because
    // other runs may share it. The caller still holds its reference on the old entry and has to
    // release it.
    const Style changed = Kind::Changed(GetStyle(index), values, mode);
    if (Kind::Same(changed, GetStyle(index))) return AddStyle(index, changed);
    return AddStyle(FindScrapStyle(changed), changed);
}

template <class Kind>
int32_t RunArray<Kind>::FindScrapStyle(const Style& style) const {
    return table_.Find(style);
}

template <class Kind>
bool RunArray<Kind>::WriteScrapElement(ScrapHolder& holder, int32_t entry, int32_t j,
                                       int32_t start) const {
    return Kind::WriteScrap(holder, EntryAt(entry), j, start);
}

template <class Kind>
int32_t RunArray<Kind>::FindRun(int32_t offset, bool* atStart) const {
    const int32_t n = runs_.Used();
    if (atStart) *atStart = false;
    if (n == 0) return -1;
    const Run* runs = runs_.At<Run>(0);
    // The search finds the first run that starts after the offset, and the one before it is the
    // answer. With starts 0, 5 and 9, offset 5 gives run 1 with atStart true, and 20 gives run 2.
    // A negative offset would give -1 and is raised to run 0.
    const Run* after = std::upper_bound(runs, runs + n, offset,
                                        [](int32_t o, const Run& r) { return o < r.start; });
    const int32_t i = std::max<int32_t>(int32_t(after - runs) - 1, 0);
    if (atStart) *atStart = runs[i].start == offset;
    return i;
}

template <class Kind>
RunSpan RunArray<Kind>::RunsOf(int32_t from, int32_t to) const {
    const int32_t first = FindRun(from);
    if (first < 0) return {-1, -1};
    bool atStart = false;
    int32_t last = FindRun(to, &atStart);
    // With starts 0, 5 and 9, the range 2 to 5 is run 0 alone. An empty range 5 to 5 keeps run 1,
    // because last never drops below first.
    if (atStart && to > 0 && last > first) --last;
    return {first, last};
}

template <class Kind>
auto RunArray<Kind>::StyleAt(int32_t offset) const -> const Style* {
    const int32_t i = FindRun(offset);
    // The pointer leads into the table's own entry, so use it before the array is changed again.
    return i < 0 ? nullptr : &GetStyle(RunAt(i).entry);
}

template <class Kind>
int32_t RunArray<Kind>::RunEnd(int32_t run, int32_t limit) const {
    const int32_t end = run + 1 < runs_.Used() ? RunAt(run + 1).start : textLength_;
    return std::min(end, limit);
}

template <class Kind>
bool RunArray<Kind>::SplitAt(int32_t offset) {
    // A cut at either end of the text, or in an array without runs, has nothing to divide and
    // counts as success.
    if (offset <= 0 || offset >= textLength_ || runs_.Used() == 0) return true;
    bool atStart = false;
    const int32_t i = FindRun(offset, &atStart);
    if (atStart) return true;
    if (!runs_.InsertOrRemove(i + 1, 1)) return false;
    // Both halves name the same entry, hence the extra reference. They are equal neighbours, which
    // breaks the invariants until the caller gives one half another style, puts runs between them
    // or calls Normalize.
    const int32_t entry = RunRef(i).entry;
    RunRef(i + 1) = {offset, entry};
    table_.AddReference(entry);
    return true;
}

template <class Kind>
void RunArray<Kind>::RemoveRun(int32_t i) {
    // The entry is read while the run still exists. The run has to be out of the list before
    // ReleaseStyle renumbers, or it would be walked with an index that no longer counts.
    const int32_t entry = RunRef(i).entry;
    (void)runs_.InsertOrRemove(i + 1, -1);
    ReleaseStyle(entry);
}

template <class Kind>
void RunArray<Kind>::Normalize(int32_t lo, int32_t hi) {
    lo = std::max(lo, 0);
    // Empty runs, from the back so that the indices before stay put; a lone
    // run 0 is the empty text's style and stays.
    for (int32_t k = std::min(hi, runs_.Used() - 1); k >= lo; --k) {
        // A run's end is only implied by the next start. Of starts 5, 5, 5 and 9, the first two
        // runs at 5 are empty and go, and the last one keeps the text from 5 to 9. A final run
        // that starts at the text length is empty too.
        const bool last = k + 1 >= runs_.Used();
        const int32_t end = last ? textLength_ : RunRef(k + 1).start;
        if (RunRef(k).start < end || (k == 0 && last)) continue;
        RemoveRun(k);
        if (k == 0) RunRef(0).start = 0;
    }
    // The upper bound is taken anew because the first pass may have shortened the list. Removing
    // the later of two equal runs lets the earlier one reach over its text, and that one's
    // reference keeps the entry alive.
    for (int32_t k = std::min(hi, runs_.Used() - 1); k >= std::max(lo, 1); --k)
        if (RunRef(k).entry == RunRef(k - 1).entry) RemoveRun(k);
}

template <class Kind>
void RunArray<Kind>::JoinText(int32_t offset, int32_t length) {
    bool atStart = false;
    int32_t joined = FindRun(offset, &atStart);
    // With starts 0 and 5, three bytes inserted at 5 give starts 0 and 8 if the kind joins the run
    // before, and otherwise leave 0 and 5 with the second run longer. At offset 0 there is no run
    // before to join.
    if (Kind::kJoinsRunBefore && atStart && offset > 0) --joined;
    for (int32_t k = joined + 1; k < runs_.Used(); ++k) RunRef(k).start += length;
    textLength_ += length;
}

template <class Kind>
InsertOutcome RunArray<Kind>::InsertText(int32_t offset, int32_t length, Handle scrap) {
    InsertOutcome out;
    // The sum is made in 64 bits because a 32-bit one would overflow in the very case tested for.
    if (length <= 0 || int64_t(textLength_) + length > INT32_MAX) return out;
    offset = std::clamp(offset, 0, textLength_);
    ScrapRunsOf<Style> taken;
    if (scrap) taken = Kind::ReadScrap(scrap, length);
    if (taken.damaged) out.error = kDamagedStyleData;
    if (!scrap || !taken.usable || taken.runs.empty()) {
        JoinText(offset, length);
        return out;
    }
    const int32_t n = int32_t(taken.runs.size());
    // Room for the split and every scrap run first, so that no insertion
    // below can fail half-way.
    if (!runs_.Reserve(n + 1) || !table_.Reserve(n) || !SplitAt(offset)) {
        out.ok = false;
        return out;
    }
    bool atStart = false;
    int32_t at = FindRun(offset, &atStart);
    // The new runs go in front of a run that starts at the offset, which a split inside a run has
    // just made. At the end of the text they go behind the last run.
    at = at < 0 ? 0 : (atStart ? at : at + 1);
    // Runs from here on move up by the inserted length. The lone run of an empty text thereby
    // lands on the new text length, where Normalize finds it empty and removes it.
    for (int32_t k = at; k < runs_.Used(); ++k) RunRef(k).start += length;
    textLength_ += length;
    (void)runs_.InsertOrRemove(at, n);
    for (int32_t k = 0; k < n; ++k) {
        const auto& [start, style] = taken.runs[size_t(k)];
        // This loop only adds references and entries. Nothing is released before the slots are
        // filled, so no renumbering meets an unset run.
        const int32_t entry = AddScrapStyle(FindScrapStyle(style), style);
        RunRef(at + k) = {offset + start, entry};
    }
    // The range takes in one neighbour on each side, so that the outermost scrap runs can merge
    // with the text around them.
    Normalize(at - 1, at + n);
    out.runsAdded = true;
    return out;
}

template <class Kind>
auto RunArray<Kind>::DeleteText(int32_t from, int32_t to) -> std::optional<Style> {
    from = std::clamp(from, 0, textLength_);
    to = std::clamp(to, from, textLength_);
    if (from == to) return std::nullopt;
    if (runs_.Used() == 0) {
        textLength_ -= to - from;
        return std::nullopt;
    }
    if (from == 0 && to == textLength_) {
        // A copy is needed, since Reset clears the table that the style lives in.
        const Style first = GetStyle(RunAt(0).entry);
        Reset();
        textLength_ = 0;
        // Memory was just given back: the one entry and run fit again.
        if (runs_.Append(1) && AddStyle(-1, first) == 0)
            RunRef(0) = {0, 0};
        else
            runs_.Clear();
        return first;
    }
    bool atStart = false;
    const int32_t i = FindRun(from, &atStart);
    std::optional<Style> pending;
    // Copied now, because Normalize may remove this run and its entry below.
    if (atStart) pending = GetStyle(RunAt(i).entry);
    // Runs starting inside (from, to] begin at from; only the last of them
    // keeps any text, the others are emptied and removed.
    int32_t last = i;
    // With starts 0, 4, 6 and 10 in a text of 12, deleting 2 to 7 moves 4 and 6 to 2, and 10 to 5.
    // The run that began at 4 is then empty and goes, which leaves 0, 2 and 5 in a text of 7.
    for (int32_t k = i + 1; k < runs_.Used(); ++k) {
        Run& r = RunRef(k);
        if (r.start <= to) {
            r.start = from;
            last = k;
        } else {
            r.start -= to - from;
        }
    }
    textLength_ -= to - from;
    Normalize(i - 1, last + 1);
    return pending;
}

template <class Kind>
bool RunArray<Kind>::ApplyStyle(int32_t from, int32_t to, const Values& values, int16_t mode) {
    from = std::clamp(from, 0, textLength_);
    to = std::clamp(to, from, textLength_);
    if (from == to || runs_.Used() == 0) return true;
    // Room for both splits first: a lone split would leave equal neighbours.
    if (!runs_.Reserve(2)) return false;
    (void)SplitAt(from);
    (void)SplitAt(to);
    const RunSpan span = RunsOf(from, to);
    bool ok = true;
    for (int32_t k = span.first; k <= span.last; ++k) {
        // Read anew for each run, since releasing an entry for an earlier run may have renumbered
        // this one.
        const int32_t old = RunRef(k).entry;
        // The new reference is taken before the old one is released, so an entry that stays the
        // same never falls to 0 in between.
        const int32_t changed = ChangeStyle(old, values, mode);
        if (changed < 0) {
            // Runs already changed keep their new style. Normalize still runs, to merge what the
            // splits left equal.
            ok = false;
            break;
        }
        RunRef(k).entry = changed;
        ReleaseStyle(old);  // renumbers this run too when the old entry goes
    }
    Normalize(span.first - 1, span.last + 1);
    return ok;
}

template <class Kind>
bool RunArray<Kind>::CopyToScrap(int32_t from, int32_t to, ScrapHolder& holder) const {
    from = std::clamp(from, 0, textLength_);
    to = std::clamp(to, from, textLength_);
    const RunSpan span = RunsOf(from, to);
    if (span.first < 0) return holder.Resize(0);
    const int32_t n = span.last - span.first + 1;
    // Both totals are checked before the holder is resized, so a selection that is too large
    // leaves it untouched.
    int64_t tabs = 0;
    for (int32_t k = span.first; k <= span.last; ++k)
        tabs += Kind::ScrapTabs(EntryAt(RunAt(k).entry));
    if (n > kMaxScrapElements || tabs > kMaxScrapElements || !holder.Resize(n)) return false;
    for (int32_t k = 0; k < n; ++k) {
        const Run r = RunAt(span.first + k);
        // The first run may begin before the range, so its start is raised to from: copying 3 to 8
        // out of runs at 0 and 5 writes starts 0 and 2.
        if (!WriteScrapElement(holder, r.entry, k, std::max(r.start, from) - from)) return false;
    }
    return true;
}

template <class Kind>
InsertOutcome RunArray<Kind>::SetFromScrap(Handle scrap, int32_t textLength) {
    std::optional<Style> first;
    // The old first style is kept by value as the fallback, since Reset empties the table.
    if (runs_.Used() > 0) first = GetStyle(RunAt(0).entry);
    Reset();
    textLength_ = 0;
    InsertOutcome out = InsertText(0, std::max(textLength, 0), scrap);
    if (textLength <= 0 && scrap) {
        // An empty text takes the scrap's first style.
        const ScrapRunsOf<Style> taken = Kind::ReadScrap(scrap, 0);
        if (taken.usable && !taken.runs.empty()) first = taken.runs.front().second;
        if (taken.damaged) out.error = kDamagedStyleData;
    }
    // A scrap that reported an error and gave no runs leaves the choice to the kind, which is
    // handed the style picked so far.
    if (out.error != 0 && !out.runsAdded) first = Kind::FailedScrapStyle(first);
    if (out.runsAdded || !first) return out;
    // The scrap gave nothing: the first style covers the text.
    textLength_ = std::max(textLength, 0);
    // The table is empty here, so a successful AddStyle gives index 0. If it fails, the appended
    // run has no entry to name and is cleared.
    if (runs_.Append(1) && AddStyle(-1, *first) == 0)
        RunRef(0) = {0, 0};
    else
        runs_.Clear();
    return out;
}

template <class Kind>
bool RunArray<Kind>::Sound() const {
    const int32_t n = runs_.Used();
    if (n == 0) return table_.Used() == 0;
    if (RunAt(0).start != 0) return false;
    std::vector<int32_t> counts(size_t(table_.Used()), 0);
    for (int32_t k = 0; k < n; ++k) {
        const Run r = RunAt(k);
        if (r.entry < 0 || r.entry >= table_.Used()) return false;
        ++counts[size_t(r.entry)];
        if (k > 0 && (r.start <= RunAt(k - 1).start || r.entry == RunAt(k - 1).entry)) return false;
        if (r.start >= textLength_ && !(k == 0 && n == 1)) return false;
    }
    for (int32_t e = 0; e < table_.Used(); ++e) {
        if (counts[size_t(e)] == 0 || counts[size_t(e)] != EntryAt(e).references) return false;
        // Of two equal entries a lookup can return only one index, so the other one fails this
        // test.
        if (FindScrapStyle(GetStyle(e)) != e) return false;  // entries are distinct
    }
    return true;
}

// The member bodies are in this file and the header declares these instances extern, so a further
// kind needs a line in both places.
template class RunArray<TextRuns>;
template class RunArray<ParaRuns>;

}  // namespace text
