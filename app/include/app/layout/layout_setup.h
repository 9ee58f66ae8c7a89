// The layouts' part of opening and closing a document window.
//
// Opening: the window starts with no layout, then shows its first one: the
// layout the file's preferences switch to at opening, else the one the
// file last showed ({2}{1}), else the first of the layout order (a key the
// file no longer holds gives its neighbour in the order); its objects and
// parts are loaded and the layouts pop-up is built. Closing: a local file
// opened by itself and writable keeps the current layout's key as the one
// shown last; the layout's object list and part list are freed.
//
// Thread: the program's main thread only.
#pragma once

struct DocumentRecord;

// The window opens on its first layout; layouts stored without their field
// index get it first. False, nothing shown, when one lacks it and the file
// is read-only.
bool SetUpDocumentLayouts(DocumentRecord* document);
void CloseWindowLayouts(DocumentRecord* document);
