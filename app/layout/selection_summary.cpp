// The selection summary of Layout mode, least form.
#include "app/layout/selection_summary.h"

#include "app/files/documents.h"
#include "app/layout/layout_lists.h"

namespace {

constexpr uint8_t kSelected = 0x40, kDeleted = 0x80;
constexpr uint8_t kFieldKind = 0, kTextKind = 1;
constexpr int kFieldTypeByte = 3;

SelectionSummary g_summary;
// Borrowed, not copied: while it is set, each collection copies from it again, so the summary it
// points to must stay alive until it is reset.
const SelectionSummary* g_given = nullptr;

// Numbers past 15 map to no bit, so an unexpected kind or type in a list leaves the mask as it
// was: 3 gives 0x0008, 16 gives 0.
uint16_t Bit(unsigned n) {
    return n < 16 ? uint16_t(1u << n) : uint16_t(0);
}

}  // namespace

const SelectionSummary& CurrentSelectionSummary() {
    return g_summary;
}

void CollectSelectionAttributes(DocumentRecord* window, int16_t) {
    if (g_given) {
        g_summary = *g_given;
        return;
    }
    // Cleared before the early returns, so that a missing window, layout or list leaves no bits of
    // the previous selection.
    g_summary = SelectionSummary{};
    if (window)
        g_summary.graphic =
            GraphicAttributes{window->penPattern,  window->penWidth,   window->penColour,
                              window->fillPattern, window->fillColour, 0};
    if (!window || window->currentLayout < 0) return;
    int16_t count = 0;
    Handle list = GetLayoutObjectList(window->currentLayout, &count);
    if (!list) return;
    for (int16_t position = 0; position < count; ++position) {
        const LayoutObjectEntry& entry = *LayoutObjectAt(list, position);
        // Testing both bits at once admits objects that are selected and not deleted: 0x40 passes,
        // 0xC0 and 0x80 do not.
        if ((entry.state & (kSelected | kDeleted)) != kSelected) continue;
        g_summary.kinds |= Bit(entry.kind);
        g_summary.objectFlags |= entry.flags;
        if (entry.kind == kFieldKind) g_summary.fieldTypes |= Bit(entry.kindBytes[kFieldTypeByte]);
        if (entry.kind == kTextKind) g_summary.textFlags |= entry.kindWord1;
    }
}

void ResetSelectionSummaryForTest() {
    g_given = nullptr;
    g_summary = SelectionSummary{};
}

void SetSelectionSummaryForTest(const SelectionSummary* summary) {
    g_given = summary;
    g_summary = summary ? *summary : SelectionSummary{};
}

bool GetSelectedOleObject(DocumentRecord*, uint8_t*) {
    return false;
}
