// The help-mode hit tests of fields and the status area, least form.
#include "app/docwindow/field_help.h"

#include "app/docwindow/status_controls.h"
#include "win/windows.h"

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
