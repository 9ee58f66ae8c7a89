// A module's resource directory (internal to the platform layer).
//
// Every module with a resource script exports a function named
// kResourceDirectorySymbol, taking nothing, that returns the address of the
// directory qxrc built for it (a function, not the data itself, because each
// module exports the same name). Layout (little-endian):
//   0   "QXRS"
//   4   DWORD version (1)
//   8   DWORD number of entries
//   12  DWORD total size in bytes
//   16  entries of 16 bytes: DWORD type, DWORD name, DWORD offset of the data
//       from the start of this entry, DWORD data size. A type or name below
//       0x10000 is a number; 0x80000000 | n is the zero-ended cp1252 name at
//       offset n of the directory.
// An HRSRC is the address of its entry, so the data is found from the handle
// alone.
#pragma once

#include <string_view>

#include "win/types.h"

namespace plat {

inline constexpr const char* kResourceDirectorySymbol = "qx_resource_directory";

// A type or name as the calls take it: MAKEINTRESOURCE(n), "#n", or a name.
struct ResourceKey {
    bool isName = false;
    WORD id = 0;
    std::string_view name;
};
ResourceKey ResourceKeyOf(LPCSTR p);

// The entry of that type and name in the module's directory; nullptr with
// ERROR_RESOURCE_DATA_NOT_FOUND, _TYPE_NOT_FOUND or _NAME_NOT_FOUND in error.
const BYTE* FindResourceEntry(HMODULE module, const ResourceKey& type, const ResourceKey& name,
                              DWORD& error);

const BYTE* ResourceEntryData(const BYTE* entry);
DWORD ResourceEntrySize(const BYTE* entry);

}  // namespace plat
