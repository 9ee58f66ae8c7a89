// The redraw calls, recorded per document until windows draw.
#include "app/docwindow/redraw_calls.h"

#include <utility>

#include "app/calc/field_dependencies.h"
#include "app/calc/summary_fields.h"
#include "engine/field_defs.h"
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

void InvalidateRecordArea(DocumentRecord* d, uint8_t) {
    Note(d, RedrawCall::kInvalidateRecordArea);
}
void InvalidateFieldInWindow(DocumentRecord* d, const uint8_t*, uint8_t, uint8_t, uint8_t) {
    Note(d, RedrawCall::kInvalidateFieldInWindow);
}
void UpdateRecordDisplay(DocumentRecord* d, uint8_t, uint8_t) {
    Note(d, RedrawCall::kUpdateRecordDisplay);
}
void RefreshRelatedDisplay(RelationInstance* r, const uint8_t* relation, const uint8_t* field,
                           int16_t, uint8_t, uint8_t, uint8_t relatedIndex) {
    DocumentRecord* d = r ? r->document : nullptr;
    Note(d, RedrawCall::kRefreshRelatedDisplay);
    if (!d || !relatedIndex || !relation || relation[0] == 0 || !field) return;
    for (const RelatedReference& listed : ReadRelatedReferences(d, relation, field)) {
        if (listed.fieldClass == kFieldSummary) InvalidateSummaryField(d, listed.field.data());
        Note(d, RedrawCall::kRefreshRelatedDisplay);
    }
}
void RedrawRelatedFields(DocumentRecord* d, const uint8_t*, const uint8_t*) {
    Note(d, RedrawCall::kRedrawRelatedFields);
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
void InvalidateContent(DocumentRecord* d) {
    Note(d, RedrawCall::kInvalidateContent);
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
