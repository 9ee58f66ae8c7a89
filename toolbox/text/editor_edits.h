// Changes of an editor's content: setting the whole text, inserting and
// deleting bytes, the selection, and what follows every change (layout
// and the error report), with the changed lines redrawn.
#pragma once

#include <cstdint>

#include "text/editor_record.h"
#include "text/editor_selection.h"
#include "text/para_style.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// An empty handle for the length of one call (a scrap made for it), freed
// with the holder; Get() is null when memory is short.
class TemporaryHandle {
  public:
    TemporaryHandle();
    ~TemporaryHandle();
    TemporaryHandle(const TemporaryHandle&) = delete;
    TemporaryHandle& operator=(const TemporaryHandle&) = delete;
    Handle Get() const { return handle_; }

  private:
    Handle handle_;
};

// The paragraph runs become one run of the style over the whole text;
// false when memory is short.
bool SetWholeParagraph(Editor& editor, const ParaStyle& style);
// The text (cut to 64000 bytes) with its scraps; without a style scrap the
// text takes the pending style or the default one. The text is laid out
// and the caret goes to its end.
void SetWholeText(Editor& editor, const uint8_t* bytes, int32_t length, Handle styleScrap,
                  Handle paraScrap);
// Hands the last error to the error procedure and resets it.
void Report(Editor& editor);

}  // namespace text

#pragma GCC visibility pop
