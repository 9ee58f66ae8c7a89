// What a help-mode click on a document window finds: the help context of
// the Layout content's furniture or objects, of the field, or of the status
// area's part under the point (the port's logical coordinates: the whole
// window's). Fields keep no help contexts yet, so none is found for them.
//
// Thread: the program's main thread only.
#pragma once

#include <optional>

#include "app/support/help_contexts.h"
#include "toolbox/types.h"

// Layout mode: the part labels and the T-squares (group 174) before the
// layout's objects; other modes: the objects only.
std::optional<ClickHelp> LayoutContentHelp(DocumentRecord* document, Point where);
std::optional<ClickHelp> FieldHelp(DocumentRecord* document, Point where);
std::optional<ClickHelp> StatusAreaHelp(DocumentRecord* document, Point where);
// Whether the point lies in the document's content, beside the status
// area and above the bottom strip.
bool InDocumentContent(DocumentRecord* document, Point where);
