// The font preview cache: per face a small monochrome bitmap of its name
// drawn in its own typeface (12 pixels high), for the font menu's
// owner-drawn items, kept in the file "Quindoral Pro Fonts.QXF" (or
// "QXPRO.QXF") beside the settings so that faces are rendered once.
//
// The file is looked for in the settings folder, the program's folder and
// the temporary folder, and made in the first of the settings folder, the
// program's folder, the Windows drive's root and the temporary folder that
// allows it. A file left marked as changing (a crash part way) or damaged
// is deleted and built again. A file that can only be read is used as it
// is: faces missing from it show as text. With "IgnoreFontFile" of
// "4.0 Fonts" set to "1" no file is opened or made and no face has a
// preview.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"
#include "win/memory.h"

// Forgets the index and its previews, then UpdateFontFile(0).
QXTOOLS_API void InitFontFile(void);
// Brings the file up to date with the faces of the printer and the display:
// stored previews are loaded, missing ones rendered and stored (a face
// that cannot be rendered or stored ends the update, keeping what was
// stored). Not forced, nothing is done while "ShowFontMenuNative" is "0".
// 0 when up to date or switched off; 1 when only read (read-only file); 2
// when the file name strings are missing; 4 when no file could be made.
QXTOOLS_API int32_t UpdateFontFile(int32_t force);
// The preview of the face (zero-terminated name; the first of its entries,
// TrueType first), loaded from the file when it is not in memory or was
// discarded, locked once with *record the locked record (a BITMAP followed
// by its bits; the caller unlocks the handle); null, *record untouched,
// when the face has none or its block cannot be read.
QXTOOLS_API HLOCAL GetFontBitmap(const char* faceName, void** record);
// The face has an entry whose preview is in memory.
QXTOOLS_API Boolean FontBitmapExists(const char* faceName);
