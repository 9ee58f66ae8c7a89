// The position of the field being edited.
#include "app/docwindow/field_position.h"

#include "app/docwindow/tab_stops.h"

FieldPosition GetActiveFieldPosition(DocumentRecord* window, bool forFind) {
    FieldPosition at;
    if (!window) return at;
    // Restarting without a step gives the active field, or the first tab
    // stop when the walk starts afresh.
    CurrentOrNextTabStop(window, forFind ? 1 : 0, 0, 1, &at.row, &at.object, &at.repetition);
    if (at.object == -1) at = FieldPosition{};
    if (at.row < 1) at.row = 1;
    if (at.repetition < 1) at.repetition = 1;
    return at;
}
