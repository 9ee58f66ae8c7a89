// The commands of the Mode and Insert menus that act on one record of a
// document window (in Find mode on one find request), and the copy of
// records as text.
//
// Thread: the program's main thread only.
#pragma once

#include "app/files/documents.h"

// The window's set of records (all) or its current record, as text in the
// columns of the window's current layout, on the clipboard; the result is
// reported.
void CopyRecordsAsText(DocumentRecord* document, bool all);
