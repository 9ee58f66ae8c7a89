// The layout tools' event handlers, least form: recorded only.
#include "app/layout/layout_events.h"

// Records the layout tools' keys, clicks and drawing through RecordHandledEvent and acts on none
// of them. The palette handlers have no document and pass null.
void LayoutKey(DocumentRecord* d, int32_t message, uint16_t modifiers) {
    RecordHandledEvent("LayoutKey", d, message, modifiers);
}

bool SelectedObjectPoint(DocumentRecord*, Point*) {
    // The point is left unset, so a caller may read it only after true.
    return false;
}

void SizePaletteClick(const WindowEvent* event) {
    RecordHandledEvent("SizePaletteClick", nullptr, int32_t(event->what), event->modifiers,
                       event->where);
}

void SizePaletteKey(int32_t key, uint16_t modifiers) {
    RecordHandledEvent("SizePaletteKey", nullptr, key, modifiers);
}

void DrawSizePalette() {
    RecordHandledEvent("DrawSizePalette", nullptr, 0, 0);
}
