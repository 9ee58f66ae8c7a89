// Changes of an editor's content: setting the whole text, inserting and
// deleting bytes, the selection, and what follows every change (layout
// and the error report). Drawing is not done yet.
#pragma once

#include <cstdint>

#include "text/editor_record.h"
#include "text/para_style.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// The paragraph runs become one run of the style over the whole text;
// false when memory is short.
bool SetWholeParagraph(Editor& editor, const ParaStyle& style);
// The text (cut to 64000 bytes) with its scraps; without a style scrap the
// text takes the pending style or the default one. The text is laid out
// and the caret goes to its end.
void SetWholeText(Editor& editor, const uint8_t* bytes, int32_t length, Handle styleScrap,
                  Handle paraScrap);
// Sets the selection (held to 0..length) and the not-empty option.
void SetSelection(Editor& editor, int32_t start, int32_t end);
// Hands the last error to the error procedure and resets it.
void Report(Editor& editor);

}  // namespace text

#pragma GCC visibility pop
