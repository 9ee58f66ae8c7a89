// The help-mode hit test of layout objects, least form.
#include "app/layout/layout_object_help.h"

std::optional<ClickHelp> LayoutObjectHelp(DocumentRecord*, Point) {
    return std::nullopt;
}
