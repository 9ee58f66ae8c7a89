// Which document a command acts on when none is named: the document of the
// frame's active document window, else the document made current last.
// A document whose window closes stops being current, so no command acts
// on a closed file's record.
//
// Thread: the program's main thread only.
#pragma once

struct DocumentRecord;

// The document of the frame's active MDI child; none when no document
// window is active.
DocumentRecord* FrontDocument();
// The front document, else the current one (none after it closed).
DocumentRecord* FrontOrCurrentDocument();
DocumentRecord* CurrentDocument();
void SetCurrentDocument(DocumentRecord* document);
// The document's window closes: it is current no more.
void ForgetCurrentDocument(const DocumentRecord* document);
