// Changes of an editor's content: setting the whole text, replacing a
// range by bytes (typing, inserting and deleting), and what follows every
// change (layout, the redraw of the changed lines, the new selection and
// the error report).
//
// A change is made whole or not at all: when memory runs out at any step,
// or the bottom-limit procedure refuses the text's height, the text, its
// style and paragraph runs, the selection and the pending style return to
// what they were before it, and the report carries the code.
#pragma once

#include <cstdint>
#include <vector>

#include "text/editor_record.h"
#include "text/editor_selection.h"
#include "text/para_style.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// An empty handle for the length of one call (a scrap made for it), freed
// with the holder; Get() is null when memory is short, or until Make()
// for a holder made without one.
class TemporaryHandle {
  public:
    explicit TemporaryHandle(bool make = true);
    ~TemporaryHandle();
    // Makes the handle when there is none yet; false when memory is short.
    bool Make();
    TemporaryHandle(const TemporaryHandle&) = delete;
    TemporaryHandle& operator=(const TemporaryHandle&) = delete;
    Handle Get() const { return handle_; }

  private:
    Handle handle_;
};

// What a change of [from, to) can be undone from: the range's bytes with
// their style and paragraph runs (as scraps), and the selection, pending
// style and options before the change.
class SavedRange {
  public:
    // False when memory is short (nothing is kept).
    bool Take(const Editor& editor, int32_t from, int32_t to);
    // The range now holds count bytes: they give way to the saved ones,
    // and the selection, pending style and options return.
    void Restore(Editor& editor, int32_t count) const;
    int32_t From() const { return from_; }

  private:
    int32_t from_ = 0, to_ = 0;
    bool whole_ = false;  // the range was the whole text
    std::vector<uint8_t> bytes_;
    TemporaryHandle styles_{false}, paras_{false};
    int32_t selStart_ = 0, selEnd_ = 0;
    uint32_t options_ = 0;
    bool hasPending_ = false;
    RunStyle pending_{};
};

// The paragraph runs become one run of the style over the whole text;
// false when memory is short.
bool SetWholeParagraph(Editor& editor, const ParaStyle& style);
// The text (cut to 64000 bytes, error 5) with its scraps; without a style
// scrap the text takes the pending style or the default one. The text is
// laid out and the caret goes to its end. When memory runs out the text
// stays as it was (error 2). Nothing is drawn or reported.
void SetWholeText(Editor& editor, const uint8_t* bytes, int32_t length, Handle styleScrap,
                  Handle paraScrap);
// Replaces [from, to) by count bytes, styled by the scrap's runs or, with
// none, as typed (the pending style, else the run before); then layout,
// redraw, the caret after the bytes, and the report. False when the change
// was refused (5: too long, 2: memory, 1: too tall; nothing changed). An
// empty range and no bytes do nothing.
bool ReplaceRange(Editor& editor, int32_t from, int32_t to, const uint8_t* bytes, int32_t count,
                  Handle scrap);
// After a change of [from, to) (to in the new text, delta the length
// change) that kept the selection: layout, redraw, the selection shown
// again, auto view and the report. A refusal by the bottom-limit
// procedure undoes the change from saved.
void AfterChange(Editor& editor, int32_t from, int32_t to, int32_t delta, const SavedRange& saved);
// Hands the last error to the error procedure and resets it; code 1 first
// switches growing down off.
void Report(Editor& editor);
// The style typed text takes at the selection: the pending style, else
// (after a range that starts a run is deleted) that run's, else the run's
// before the selection start.
RunStyle TypingStyle(const Editor& editor);

}  // namespace text

#pragma GCC visibility pop
