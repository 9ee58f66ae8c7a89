// The document window's parts of the File and Import/Export commands:
// Multi-User; Import QuickTime in its least form, named in the call log
// only (Import Picture: picture_import.h).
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
// Import Movie into the container being edited (movie_import.h).
void ImportMovieCommand();
