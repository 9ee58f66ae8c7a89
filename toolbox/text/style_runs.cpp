// Applying text styles to a range and asking what is continuous.
#include "text/style_runs.h"

namespace text {
namespace {

// The continuity of the runs of [from, to).
Continuity RangeContinuity(const StyleRunArray& runs, int32_t from, int32_t to) {
    // The first run's style seeds the result, so the array must hold at least one run; span.last
    // is inclusive.
    const RunSpan span = runs.RunsOf(from, to);
    Continuity c(runs.GetStyle(runs.RunAt(span.first).entry));
    for (int32_t k = span.first + 1; k <= span.last; ++k) c.Add(runs.GetStyle(runs.RunAt(k).entry));
    return c;
}

}  // namespace

bool ApplyTextStyle(StyleRunArray& runs, int32_t from, int32_t to, const RunStyle& values,
                    int16_t mode) {
    // Decided once for the whole range, before any run changes. Toggling a bit over one run that
    // has it and one that lacks it finds nothing in common, so both end with it set instead of
    // trading places.
    if ((mode & kModeToggle) && from < to && runs.RunCount() > 0)
        mode = RangeMode(mode, values.face, RangeContinuity(runs, from, to).Face());
    return runs.ApplyStyle(from, to, values, mode);
}

bool ContinuousStyle(const StyleRunArray& runs, int32_t from, int32_t to, const RunStyle* pending,
                     int16_t& mode, RunStyle& style) {
    // A reversed range counts as a caret too, and the mode is left as requested. The pending style
    // comes first, so it answers even when there are no runs.
    if (from >= to) {
        if (pending) {
            style = *pending;
            return true;
        }
        if (runs.RunCount() == 0) {
            mode = 0;
            return false;
        }
        // A caret at 5 takes the run holding offset 4.
        style = runs.GetStyle(runs.RunAt(runs.FindRun(from > 0 ? from - 1 : 0)).entry);
        return true;
    }
    if (runs.RunCount() == 0) {
        mode = 0;
        return false;
    }
    const Continuity c = RangeContinuity(runs, from, to);
    // The style is filled in even when bits are lost; only the attributes still named in the mode
    // hold for the whole range.
    style = c.Style();
    const int16_t requested = mode;
    mode = c.ContinuousMode(requested);
    return mode == requested;
}

}  // namespace text
