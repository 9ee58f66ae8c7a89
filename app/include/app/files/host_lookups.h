// Looking for database files on the hosts of the network through the
// networking module: the zones, the hosts of a zone and the files each host
// advertises. What a module hands back is read within the counts and
// lengths it gives, names cut to 31 characters, and copied into the
// program's own lists at once (the module's lists are freed there):
//   zone list  a 16-bit count, then 34-byte entries (a length-prefixed zone)
//   host list  a 16-bit count, then 76-byte entries (the host's 36-byte
//              address, then its length-prefixed name)
//   file list  a 16-bit format word, then 36-byte entries (a length-prefixed
//              name of at most 31 characters, then a 32-bit value: 0 for a
//              file that can be opened); format 0x300 marks a database server
// Counts and format words are in the machine's order, as the module writes
// them. Only hosts the module lists are ever asked (for TCPIP.NET those of
// its hosts file): a file list or a stored header cannot name another one.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/files/net_entries.h"
#include "toolbox/file_spec.h"

namespace net {
constexpr uint32_t kZoneEntrySize = 34;
constexpr uint32_t kHostEntrySize = 76;
constexpr uint32_t kHostNameAt = 36;
constexpr uint32_t kFileEntrySize = 36;
// The format word of a host that is a database server.
constexpr uint16_t kServerFileFormat = 0x300;
// The longest zone, host and file name kept.
constexpr uint8_t kListNameMost = 31;
}  // namespace net

// A length-prefixed name of at most 31 characters.
using HostName = std::array<uint8_t, net::kListNameMost + 1>;

// One host with the files kept of its list.
struct HostEntry {
    std::array<uint8_t, net::kAddressSize> address{};
    HostName name{};
    uint16_t format = 0;  // the file list's format word
    std::vector<HostName> files;
    bool IsServer() const { return format == net::kServerFileFormat; }
};
struct HostList {
    std::vector<HostEntry> hosts;
};

// Options of the host lists.
enum : uint8_t {
    kHideHiddenHostFiles = 0x02,  // names ending in "_" or "_.xyz"
};

// What FindHostFile found: nothing, a file (2) or a server (3).
enum class HostPick : uint8_t { kNone = 0, kFile = 2, kServer = 3 };

// The hosts of the zone (length-prefixed) under the busy cursor, each with
// its files (FillHostFileLists). Empty while no networking module runs.
HostList ListHosts(const uint8_t* zone, uint8_t options);
// Each host's files asked of the module: entries with a non-zero value
// dropped, hidden names too under kHideHiddenHostFiles; a host left without
// files is dropped unless it is a server.
void FillHostFileLists(HostList* list, uint8_t options);
// Row `index` as the Hosts dialog shows them (each host, then its files);
// index -1: the first file named as the location (cut to 31 characters, either
// case). A file: the location's name, host name and address become the file's and
// its host's (kind 3). A host row counts only with acceptServers for a
// server: the location's host name and address become the server's.
HostPick FindHostFile(int32_t index, const HostList& list, FileSpec* spec, bool acceptServers);
// The lists' memory (the module's lists are freed as they are read).
void DisposeHostList(HostList* list);
// For a location whose address is known: whether that host still lists the
// file (the location filled as by FindHostFile).
bool FindFileOnItsHost(FileSpec* spec);
// Looks in every zone's hosts for the file (filled as above, with the zone).
bool SearchHostsForFile(FileSpec* spec);
// Whether the database file records the zone of the host that shares it
// (only files of the previous generation did); the zone (length-prefixed).
bool ReadFileZone(const FileSpec* spec, uint8_t* zone);
// This machine's zone as the module reports it, else "*" (33 bytes).
void LocalZoneName(uint8_t* zone);
// The address that stands for any host (36 bytes).
const uint8_t* AnyHostAddress();
// Whether the name is meant to be hidden from host lists.
bool IsHiddenHostFileName(const uint8_t* name);
// The networking module's zones: each zone's text, and the station's own
// (from 0; -1 none) as NetListZones reports it (a negative answer selects a
// zone without making it the station's).
struct ZoneList {
    std::vector<HostName> zones;
    int32_t current = -1;
    bool stationsOwn = false;
};
ZoneList ListZones();
