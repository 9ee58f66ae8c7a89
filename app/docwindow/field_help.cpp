// The help-mode hit tests of fields and the status area, least form.
#include "app/docwindow/field_help.h"

std::optional<ClickHelp> FieldHelp(DocumentRecord*, Point) {
    return std::nullopt;
}

std::optional<ClickHelp> StatusAreaHelp(DocumentRecord*, Point) {
    return std::nullopt;
}
