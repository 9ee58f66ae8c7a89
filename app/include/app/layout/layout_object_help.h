// What a help-mode click on a document window finds among the layout's
// objects (the port's logical coordinates). Least form: layout objects
// keep no help contexts yet, so nothing is found.
//
// Thread: the program's main thread only.
#pragma once

#include <optional>

#include "app/support/help_contexts.h"
#include "toolbox/types.h"

std::optional<ClickHelp> LayoutObjectHelp(DocumentRecord* document, Point where);
