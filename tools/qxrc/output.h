// What qxrc writes: the module's resource directory as C++ source, and a
// make-style dependency file for the build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script.h"

namespace qxrc {

// Name of the exported function (no arguments) that returns the address of a
// module's directory.
inline constexpr const char* kDirectorySymbol = "qx_resource_directory";

// The directory bytes. Layout (little-endian; read by platform/resources):
//   0   "QXRS"
//   4   DWORD version (1)
//   8   DWORD number of entries
//   12  DWORD total size in bytes
//   16  entries of 16 bytes: DWORD type, DWORD name, DWORD offset of the data
//       from the start of this entry, DWORD data size. A type or name below
//       0x10000 is a number; 0x80000000 | n is the zero-ended cp1252 name at
//       offset n of the directory.
//   then the names, then each resource's data at an 8-byte aligned offset.
// Entries are sorted by type, then name (numbers first).
std::vector<uint8_t> BuildDirectory(const std::vector<Resource>& resources);

// C++ source defining the 16-byte aligned directory and the exported function
// that returns it.
std::string CppSource(const std::vector<uint8_t>& directory, const std::string& script);

// "output: dep dep ..." with blanks escaped.
std::string Depfile(const std::string& output, const std::vector<std::string>& files);

}  // namespace qxrc
