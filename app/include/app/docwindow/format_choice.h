// Which formats a document window's values follow: the file's own or the
// system's (the Format menu's "Use System Formats" and the question asked
// when a file's formats differ from the system's).
//
// Thread: the program's main thread only.
#pragma once

struct DocumentRecord;

// With toggle, use becomes the opposite of what the document follows now.
// Sets or clears the use-system-formats bit, clears the question still to
// be asked, points the document at the system record (use) or its own
// copy, and marks its windows for redrawing.
void SetUseSystemFormats(DocumentRecord* document, bool toggle, bool use);
