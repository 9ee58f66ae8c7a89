// The redraw calls' log, and the calls that only record themselves until
// the status area and page state draw.
#include "app/docwindow/redraw_calls.h"

#include <utility>

#include "app/docwindow/record_redraw.h"
#include "win/windows.h"

namespace {

// Only the newest calls are kept, so that a long session does not grow the
// log without end; tests read a handful.
constexpr size_t kCallsKept = 1024;

std::vector<std::pair<const DocumentRecord*, RedrawCall>> g_log;

void Note(const DocumentRecord* d, RedrawCall call) {
    if (g_log.size() == kCallsKept) g_log.erase(g_log.begin(), g_log.begin() + kCallsKept / 2);
    g_log.emplace_back(d, call);
}

}  // namespace

void RedrawRelatedFields(DocumentRecord* d, const uint8_t* sourceKey, const uint8_t* relation) {
    Note(d, RedrawCall::kRedrawRelatedFields);
    RefreshRelationRows(d, sourceKey, relation);
}
void RedrawEditedRecord() {
    Note(nullptr, RedrawCall::kRedrawEditedRecord);
}
void RedrawStatusArea(DocumentRecord* d, uint8_t) {
    Note(d, RedrawCall::kRedrawStatusArea);
}
void InvalidateStatusArea(DocumentRecord* d) {
    Note(d, RedrawCall::kInvalidateStatusArea);
    // The strip from the left edge to the content, the content's height.
    if (!d || !d->window) return;
    const RECT strip{0, 0, d->contentRect.left, d->contentRect.bottom};
    if (strip.right > 0) InvalidateRect(d->window, &strip, FALSE);
}

void NoteRedrawCall(const DocumentRecord* d, RedrawCall call) {
    Note(d, call);
}

std::vector<RedrawCall> RedrawLog(const DocumentRecord* d) {
    std::vector<RedrawCall> calls;
    for (const auto& [document, call] : g_log)
        if (document == d) calls.push_back(call);
    return calls;
}

void ClearRedrawLog() {
    g_log.clear();
}
