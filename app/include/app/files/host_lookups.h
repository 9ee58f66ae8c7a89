// Looking for database files on the hosts of the network through the
// networking module: the zones, the hosts of a zone and the files each host
// advertises. Lists and their layouts:
//   zone list  a 16-bit count, then 34-byte entries (a length-prefixed zone)
//   host list  a 16-bit count, then 76-byte entries (the host's 36-byte
//              address, then its length-prefixed name)
//   file list  a 16-bit format word, then 36-byte entries (a length-prefixed
//              name of at most 31 characters, then a 32-bit value: 0 for a
//              file that can be opened)
// Counts and format words are in the machine's order, as the module writes
// them.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "toolbox/file_spec.h"

namespace net {
constexpr uint32_t kZoneEntrySize = 34;
constexpr uint32_t kHostEntrySize = 76;
constexpr uint32_t kHostNameAt = 36;
constexpr uint32_t kFileEntrySize = 36;
}  // namespace net

// The hosts of a zone, each with the files it advertises.
struct HostList {
    uint8_t* hosts = nullptr;     // the module's host list
    std::vector<uint8_t*> files;  // per host, the module's file list or none
    std::vector<uint16_t> fileLengths;
};

// The hosts of the zone (length-prefixed) with their files; none while no
// networking module runs or when the zone has no hosts. FreeHostList frees it.
HostList* ListZoneHosts(const uint8_t* zone);
void FreeHostList(HostList* list);
// The first file of the list named as spec (its name cut to 31 characters,
// either case): spec becomes that file on its host (kind 3, address, host
// name, the file's name as advertised).
bool FindFileOnHostList(const HostList* list, FileSpec* spec);
// Whether the host whose address spec holds advertises the file (filled as
// above).
bool HostHasFile(FileSpec* spec);
// Looks in every zone's hosts for the file (filled as above, with the zone).
bool SearchHostsForFile(FileSpec* spec);
// Whether the database file records the zone of the host that shares it
// (only files of the previous generation did); the zone (length-prefixed).
bool ReadFileZone(const FileSpec* spec, uint8_t* zone);
// This machine's zone as the module reports it, else "*" (33 bytes).
void LocalZoneName(uint8_t* zone);
// The address that stands for any host (36 bytes).
const uint8_t* AnyHostAddress();
