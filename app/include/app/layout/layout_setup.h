// The layouts' part of opening a file, in its least form until the
// layouts' own code lands: the current layout reset (none loaded), so that
// the first window draw loads one through the layout lists.
//
// Thread: the program's main thread only.
#pragma once

struct DocumentRecord;

void SetUpDocumentLayouts(DocumentRecord* document);
