// Resources read into handles and strings. Instance is the module whose
// resources are read. Texts of string resources are cp1252 and come out in
// the internal character set (MapText, Windows to Macintosh).
//
// A string list (type given by name, "STR_" for the program's lists) is a
// 16-bit item count followed by the items as length-prefixed strings. A
// pattern list is an RT_RCDATA resource named "PAT#" and the list number in
// decimal: a 16-bit count followed by 8-byte patterns. Counts are
// little-endian.
//
// Main thread only: the last string list and the last pattern list read stay
// loaded (copied) for the next call.
#pragma once

#include "toolbox/types.h"
#include "win/types.h"
#include "win/user.h"

enum : OSErr { resNotFound = -192 };

// A new handle holding string id as a length-prefixed string (at most 255
// characters); nil when the string is missing or empty, or memory is short.
QXTOOLS_API Handle ML_GetString(HINSTANCE instance, int32_t id);
// A new handle holding a copy of s, length byte included; nil when memory is
// short or s is nil.
QXTOOLS_API Handle ML_NewString(int32_t reserved, ConstStr255Param s);
// Item (from 1) of string list listId (0 means 0x7FFF) of the given resource
// type: noErr, or resNotFound with an empty string for a missing list, an
// item outside 1..count, or an item the resource does not hold whole.
QXTOOLS_API OSErr ML_GetIndString(HINSTANCE instance, StringPtr out, int32_t listId, int32_t item,
                                  const char* typeName);
// Item (from 1) of pattern list listId into pattern (8 bytes). List 0 is the
// toolbox library's own "PAT#0", numbered as the system's list: 1 black,
// 3 dark gray, 4 gray, 20 white, 23 light gray. Any other item, or a missing list, leaves
// pattern unchanged.
QXTOOLS_API void ML_GetIndPattern(HINSTANCE instance, unsigned char* pattern, int32_t listId,
                                  int32_t item);
// Id 0: the system's stop icon, 1 its information icon, 2 its question icon;
// any other id the module's icon. Nil when missing.
QXTOOLS_API HICON ML_GetIcon(HINSTANCE instance, int32_t id);
// Id 1: the system's text cursor, 2 and 3 its cross, 4 its wait cursor; any
// other id the module's cursor. Nil when missing.
QXTOOLS_API HCURSOR ML_GetCursor(HINSTANCE instance, int32_t id);
// A new handle holding a copy of the "PICT" resource id (0 means 0x7FFF);
// nil when missing or memory is short.
QXTOOLS_API Handle ML_GetPicture(HINSTANCE instance, int32_t id);

// A new handle holding a copy of the resource of that type and id (0 means
// 0x7FFF), looked for in module and then in the resource library. The type's
// four bytes, in memory order (lowest first), spell its name: 0x564E4F43 is
// "CONV". *error: the memory result, or resNotFound (and nil).
QXTOOLS_API Handle ML_GetResource(uint32_t type, int32_t id, HINSTANCE module, OSErr* error);
// Disposes the handle; *error and the result are the memory result.
QXTOOLS_API OSErr ML_ReleaseResource(Handle handle, OSErr* error);
