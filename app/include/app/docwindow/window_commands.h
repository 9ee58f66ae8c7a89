// The document window's parts of the File and Import/Export commands,
// least forms: each is named in the call log and does nothing yet.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// Makes a local file Multi-User (on) or Single User; toggle flips it.
// True when it changed.
bool SetFileMultiUser(DocumentRecord* document, bool toggle, bool on);
// Import Picture into the container being edited or onto the layout: 0 or
// the error (1: cancelled).
int16_t ImportPictureCommand(DocumentRecord* document);
// Import QuickTime into the container being edited.
void ImportMovieCommand();
