// The editor's thin wrappers over the resource library and the clipboard:
// resources come from the module given to ML_QTEInit, the clipboard is
// opened for the owner window given to it.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// A copy of the resource (the module's, else the resource library's); null
// when absent or on error. Released with ReleaseLibraryResource.
Handle GetLibraryResource(ResType type, int16_t id);
void ReleaseLibraryResource(Handle resource);

OSErr ZeroClipboard();
// As ML_GetScrap: the size of the type's data (>= 0) or an error.
int32_t GetClipboard(Handle into, OSType type, int32_t* offset);
OSErr PutClipboard(int32_t count, OSType type, const void* data);
OSErr PutClipboardText(int32_t count, const void* text);
// "TEXT" is there when its size is above 0.
bool ClipboardHasText();

}  // namespace text

#pragma GCC visibility pop
