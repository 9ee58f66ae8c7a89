// Links in an editor's text: the web, file, mail and news address at the
// selection or around the caret.
#pragma once

#include <cstdint>

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// The link at the selection [start, end) of the text: a caret first widens
// over bytes of 33 and above (backwards not past "<", forwards not past
// ">"); bytes below 33 are trimmed from both ends; what is left is a link
// when it starts with a scheme (compared without case): "ftp://",
// "http://", "https://", "file://", "mailto:", "news://". found is false
// when there is none.
struct LinkSpan {
    bool found;
    int32_t from;
    int32_t to;
};
LinkSpan FindLink(const uint8_t* text, int32_t length, int32_t start, int32_t end);

}  // namespace text

#pragma GCC visibility pop
