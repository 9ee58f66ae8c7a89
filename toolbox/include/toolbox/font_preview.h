// The font preview cache: per face name a small bitmap of the name drawn in
// its own typeface, for the font menu's owner-drawn items.
//
// This build keeps no cache file yet: no face has a preview, and font items
// show their names as text.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"
#include "win/memory.h"

// Opens the cache at start-up (forgetting any previous index).
QXTOOLS_API void InitFontFile(void);
// The preview of the face (zero-terminated name), locked once with *record
// the locked record (a BITMAP followed by its bits; the caller unlocks the
// handle); null, *record untouched, when the face has none.
QXTOOLS_API HLOCAL GetFontBitmap(const char* faceName, void** record);
// The face has a preview in memory.
QXTOOLS_API Boolean FontBitmapExists(const char* faceName);
