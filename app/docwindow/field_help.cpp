// The help-mode hit tests of the content, fields and the status area.
#include "app/docwindow/field_help.h"

#include "app/docwindow/layout_furniture.h"
#include "app/docwindow/status_controls.h"
#include "app/layout/layout_object_help.h"
#include "app/support/drawing_calls.h"
#include "win/windows.h"

std::optional<ClickHelp> LayoutContentHelp(DocumentRecord* d, Point where) {
    // The guides and labels lie over the objects: they answer first.
    if (d && d->windowMode == kModeLayout) {
        LayoutHelpHit hit;
        if (HitLayoutHelpItem(d, where, &hit)) return ClickHelp{hit.group, hit.item};
    }
    return LayoutObjectHelp(d, where);
}

std::optional<ClickHelp> FieldHelp(DocumentRecord*, Point) {
    return std::nullopt;
}

std::optional<ClickHelp> StatusAreaHelp(DocumentRecord* d, Point where) {
    if (!d) return std::nullopt;
    RECT client{};
    if (d->window) GetClientRect(d->window, &client);
    const auto help = StatusAreaHelpAt(d, where, int16_t(client.bottom));
    if (!help) return std::nullopt;
    return ClickHelp{help->topic, help->index};
}

bool InDocumentContent(DocumentRecord* d, Point where) {
    return d && PtInRect(where, &d->contentRect);
}
