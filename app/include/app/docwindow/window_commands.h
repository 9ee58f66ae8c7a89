// The document window's parts of the File and Import/Export commands:
// Multi-User; Import Picture and Import QuickTime in their least forms,
// named in the call log only.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// Makes a local file Multi-User (on: hosted, the working slot the scratch
// slot; only while a networking module runs) or Single User (the guests
// asked to leave first; the working slot the file's own); toggle flips it.
// The layout is read again and its access recomputed. True when it changed.
bool SetFileMultiUser(DocumentRecord* document, bool toggle, bool on);
// Import Picture into the container being edited or onto the layout: 0 or
// the error (1: cancelled).
int16_t ImportPictureCommand(DocumentRecord* document);
// Import Movie into the container being edited (movie_import.h).
void ImportMovieCommand();
