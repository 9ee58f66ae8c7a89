// QTEGetURLText: the link at the selection, copied into the caller's handle.
#include "text/editor_links.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "text/editor_record.h"
#include "text/handle_array.h"

namespace text {
namespace {

// Finds the link at the selection by widening a caret to the surrounding visible bytes, trimming
// the ends and testing for a known scheme; QTEGetURLText then copies the span out.
constexpr uint8_t kFirstVisible = 33;
// "https://" is taken besides the older schemes: most links are https.
constexpr std::string_view kSchemes[] = {"ftp://",  "http://", "https://",
                                         "file://", "mailto:", "news://"};

bool StartsWithScheme(const uint8_t* text, int32_t length) {
    for (std::string_view scheme : kSchemes) {
        // The length test keeps the comparison inside the span.
        if (length < int32_t(scheme.size())) continue;
        bool same = true;
        for (size_t i = 0; i < scheme.size() && same; ++i) {
            uint8_t c = text[i];
            if (c >= 'A' && c <= 'Z') c = uint8_t(c - 'A' + 'a');
            same = c == uint8_t(scheme[i]);
        }
        if (same) return true;
    }
    return false;
}

}  // namespace

LinkSpan FindLink(const uint8_t* text, int32_t length, int32_t start, int32_t end) {
    int32_t from = std::clamp(std::min(start, end), 0, length);
    int32_t to = std::clamp(std::max(start, end), 0, length);
    if (from == to) {
        while (from > 0 && text[from - 1] >= kFirstVisible && text[from - 1] != '<') --from;
        while (to < length && text[to] >= kFirstVisible && text[to] != '>') ++to;
    }
    while (from < to && text[from] < kFirstVisible) ++from;
    while (to > from && text[to - 1] < kFirstVisible) --to;
    if (from == to || !StartsWithScheme(text + from, to - from)) return {false, 0, 0};
    return {true, from, to};
}

}  // namespace text

using namespace text;

QXTOOLS_API Boolean QTEGetURLText(QTEHandle editor, Handle text) {
    if (!editor) return 0;
    const Editor& e = Of(editor);
    const LinkSpan link = FindLink(e.text.Bytes(), e.text.Length(), e.selStart, e.selEnd);
    if (!link.found) return 0;
    // A null handle makes this a plain test for a link.
    if (!text) return 1;
    // Resizing may move the block, so *text is read only afterwards.
    if (!SetHandleBytes(text, link.to - link.from)) return 0;
    std::memcpy(*text, e.text.Bytes() + link.from, size_t(link.to - link.from));
    return 1;
}
