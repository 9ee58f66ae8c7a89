// What a help-mode click on a document window finds: the help context of
// the field, or of the status area's part, under the point (the port's
// logical coordinates). Least form: fields and the status area keep no
// help contexts yet, so nothing is found.
//
// Thread: the program's main thread only.
#pragma once

#include <optional>

#include "app/support/help_contexts.h"
#include "toolbox/types.h"

std::optional<ClickHelp> FieldHelp(DocumentRecord* document, Point where);
std::optional<ClickHelp> StatusAreaHelp(DocumentRecord* document, Point where);
