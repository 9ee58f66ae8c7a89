// The resource library QXRSRC: loaded first at start-up and handed to the
// toolbox (which reads its own texts and dialogs from it), unloaded last,
// and the readers through which the program takes its resources from it.
// Every reader adds ResourceInstance (toolbox_context.h).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/grafport.h"
#include "toolbox/types.h"
#include "win/types.h"

// String ids of the resource library the loader shows when the toolbox
// refuses it.
enum : uint16_t {
    kProductNameString = 10000,
    kOneCopyUnderWin32sString = 5004,
};

// Finds "QXRSRC.DLL" along the system's search, loads it from the path
// found and hands it to the toolbox: true with ResourceInstance set. False,
// with no message, when the file is missing or does not load. When the
// toolbox refuses the instance (another copy runs under Win32s) the
// library's strings 5004 and 10000 are shown in a system-modal stop box,
// the library is unloaded, and the result is false.
bool LoadResourceLibrary();
// Unloads the library when loaded; ResourceInstance becomes null. Harmless
// when nothing is loaded.
void UnloadResourceLibrary();

// A new handle holding a copy of the resource (type: four characters in
// memory order, as the toolbox's ML_GetResource takes them); null when
// missing (ResourceResult tells).
Handle GetAppResource(uint32_t type, int16_t id);
// A new handle holding a copy of the named RCDATA resource of module (the
// resource library when module is null); null when missing.
Handle GetNamedAppResource(const char* name, HINSTANCE module = nullptr);
// Disposes a handle of GetAppResource or GetNamedAppResource.
void ReleaseAppResource(Handle resource);
// Entry index (from 1) of string list listId ("STR_"; 0 is 32767) in the
// program's character set; the empty string for a missing list or an index
// outside 1 to count. out: 256 bytes.
void GetIndexedString(uint8_t* out, int16_t listId, int16_t index);
// A second entry of GetIndexedString, for callers that take its address.
void GetIndexedStringAlt(uint8_t* out, int16_t listId, int16_t index);
// A new handle holding the RT_STRING text id as a length-prefixed string;
// null when missing or empty.
Handle GetString(int16_t id);
// A new handle holding a copy of the length-prefixed string.
Handle NewString(const uint8_t* s);
HCURSOR GetCursor(int16_t id);
// Pattern index of list listId (0: the toolbox's own); pattern is left as
// it was for a missing list or index.
void GetIndPattern(Pattern* pattern, int16_t listId, int16_t index);
// Starts the styled-text editor drawing into whatever CurrentPort names,
// its clipboard calls made for AppScrap's owner. False when the editor's
// tables are missing or its cache cannot be allocated: start-up fails.
bool InitStyledText(int32_t colourFlag, int32_t patternList);
