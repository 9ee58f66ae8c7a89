// Host lookups over the networking module's zone, host and file lists,
// copied into the program's own lists within the counts the module gives.
#include "app/files/host_lookups.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "app/files/net_module.h"
#include "app/files/sharing.h"
#include "app/support/cursors.h"
#include "toolbox/strings.h"

namespace {

constexpr int16_t kBusyCursorKind = 5;
const HostName kAnyZone{1, '*'};

// Copied byte by byte because a word in the module's lists need not be aligned.
uint16_t Word(const uint8_t* p) {
    uint16_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// A length-prefixed name inside room bytes, cut to 31 characters; an
// entry whose length byte passes its room gives the empty name.
HostName NameIn(std::span<const uint8_t> room) {
    // In a room of 32 bytes a length byte of 40 gives the empty name, while in a room of 256 it
    // gives the first 31 characters. The rest of the name stays zero.
    HostName name{};
    if (room.empty() || size_t(room[0]) + 1 > room.size()) return name;
    name[0] = std::min(room[0], net::kListNameMost);
    std::memcpy(name.data() + 1, room.data() + 1, name[0]);
    return name;
}

// Each kind of list has its own freeing entry: 7 for hosts, 8 for files and 6 for zones. A null
// list, or an entry that is not bound, is passed over.
void FreeList(int ordinal, uint8_t* list) {
    if (!list) return;
    if (auto free = net::Bound<net::FreeListEntry>(ordinal)) free(list);
}

bool Running() {
    return sharing::NetworkLoaded();
}

// The module's host list for the zone, copied (the module's list freed).
std::vector<HostEntry> ModuleHosts(const uint8_t* zone) {
    // A missing entry or a null list gives an empty result, so callers cannot tell a failure from
    // a zone without hosts.
    std::vector<HostEntry> hosts;
    auto list = net::Bound<net::ListHostsEntry>(11);
    uint8_t* raw = list ? list(zone, sharing::BrowseStep, 0) : nullptr;
    if (!raw) return hosts;
    const uint16_t count = Word(raw);
    for (uint16_t i = 0; i < count; ++i) {
        // Entries of fixed size follow the count word, so entry 2 starts at 2 plus twice the entry
        // size.
        const uint8_t* entry = raw + 2 + size_t(i) * net::kHostEntrySize;
        HostEntry h;
        std::memcpy(h.address.data(), entry, h.address.size());
        // The room ends with the entry, so a bad length byte cannot draw in bytes of the next one.
        h.name = NameIn({entry + net::kHostNameAt, net::kHostEntrySize - net::kHostNameAt});
        hosts.push_back(h);
    }
    FreeList(7, raw);
    return hosts;
}

// The host's file list as the module gives it: its format word and its
// entries, within the length it reports.
void ReadHostFiles(HostEntry* host, uint8_t options) {
    // Cleared first, so a host that gives no list ends with no files rather than those of an
    // earlier reading.
    host->files.clear();
    host->format = 0;
    uint16_t length = 0;
    auto list = net::Bound<net::ListHostFilesEntry>(13);
    uint8_t* raw = list ? list(host->address.data(), &length, sharing::BrowseStep, 0) : nullptr;
    if (!raw) return;
    if (length >= 2) host->format = Word(raw);
    // An incomplete entry at the end is left out. The 32-bit offset cannot wrap near the largest
    // 16-bit length, which would keep the loop running.
    for (uint32_t at = 2; at + net::kFileEntrySize <= length; at += net::kFileEntrySize) {
        const uint8_t* entry = raw + at;
        uint32_t value = 0;
        std::memcpy(&value, entry + 32, sizeof value);
        // Only entries with a zero value at byte 32 are listed, and overlong names are dropped
        // here rather than cut.
        if (value != 0 || entry[0] > net::kListNameMost) continue;
        HostName name = NameIn({entry, 32});
        if ((options & kHideHiddenHostFiles) && IsHiddenHostFileName(name.data())) continue;
        host->files.push_back(name);
    }
    FreeList(8, raw);
}

// The location becomes the file on the host of that entry.
void FillHostFile(FileSpec* spec, const HostEntry& host, const HostName& file) {
    // The clearing must come before the fields are written. The file name must not point into this
    // spec, or it would be wiped before it is copied.
    std::memset(spec->bytes, 0, 256);
    SetFileSpecName(spec, file.data());
    SetFileSpecKind(spec, kFileSpecHost);
    std::memcpy(spec->bytes + file_spec::kAddress, host.address.data(), host.address.size());
    std::memcpy(spec->bytes + file_spec::kHostName, host.name.data(), host.name[0] + 1u);
}

// Only the address and host name change; the file name and kind stay as they were.
void FillServer(FileSpec* spec, const HostEntry& host) {
    std::memcpy(spec->bytes + file_spec::kAddress, host.address.data(), host.address.size());
    std::memcpy(spec->bytes + file_spec::kHostName, host.name.data(), host.name[0] + 1u);
}

// The result is a copy, so it outlasts a rewrite of the spec.
HostName SpecNameCut(const FileSpec* spec) {
    return NameIn({FileSpecName(spec), 256});
}

}  // namespace

// Hidden names end in an underscore, as "Budget_", or have one just before a dot and three
// characters, as "Budget_.abc": there n is 11, with the underscore at 7 and the dot at 8. The
// least length of 5 keeps the test off the length byte.
bool IsHiddenHostFileName(const uint8_t* name) {
    const uint8_t n = name[0];
    if (n >= 1 && name[n] == '_') return true;
    return n >= 5 && name[n - 4] == '_' && name[n - 3] == '.';
}

void FillHostFileLists(HostList* list, uint8_t options) {
    std::vector<HostEntry> kept;
    for (HostEntry& host : list->hosts) {
        ReadHostFiles(&host, options);
        // Hosts without files are dropped unless they are servers. The order of the rest is kept,
        // and the row numbers in FindHostFile depend on it.
        if (!host.files.empty() || host.IsServer()) kept.push_back(std::move(host));
    }
    list->hosts = std::move(kept);
}

HostList ListHosts(const uint8_t* zone, uint8_t options) {
    HostList list;
    if (!Running()) return list;
    PushCursor(kBusyCursorKind);
    list.hosts = ModuleHosts(zone);
    FillHostFileLists(&list, options);
    PopCursor();
    return list;
}

// A negative index looks for the name already in the spec; any other counts rows, each host taking
// one row followed by one for each of its files. The spec is changed only when something is
// picked.
HostPick FindHostFile(int32_t index, const HostList& list, FileSpec* spec, bool acceptServers) {
    if (index < 0) {
        const HostName wanted = SpecNameCut(spec);
        for (const HostEntry& host : list.hosts)
            for (const HostName& file : host.files)
                if (EqualString(file.data(), wanted.data(), false, true)) {
                    FillHostFile(spec, host, file);
                    return HostPick::kFile;
                }
        return HostPick::kNone;
    }
    int32_t row = 0;
    for (const HostEntry& host : list.hosts) {
        if (row == index) {
            // A host's own row is a valid pick only for a server, and only if the caller accepts
            // servers.
            if (!acceptServers || !host.IsServer()) return HostPick::kNone;
            FillServer(spec, host);
            return HostPick::kServer;
        }
        ++row;
        // With two files on the first host, its rows are 0 to 2. Index 2 arrives here with row at
        // 1 and picks files[1]; index 3 is the next host's own row.
        if (index < row + int32_t(host.files.size())) {
            FillHostFile(spec, host, host.files[size_t(index - row)]);
            return HostPick::kFile;
        }
        row += int32_t(host.files.size());
    }
    return HostPick::kNone;
}

void DisposeHostList(HostList* list) {
    list->hosts.clear();
    list->hosts.shrink_to_fit();
}

bool FindFileOnItsHost(FileSpec* spec) {
    // A zero second byte means this machine, so there is no host to ask.
    if (!Running() || spec->bytes[file_spec::kAddress + 1] == 0) return false;
    // Only a host the module lists is asked: an address read from a file
    // leads nowhere else.
    const uint8_t* address = spec->bytes + file_spec::kAddress;
    const std::vector<HostEntry> listed = ModuleHosts(kAnyZone.data());
    if (std::none_of(listed.begin(), listed.end(), [address](const HostEntry& h) {
            return SameNetworkAddress(h.address.data(), address);
        }))
        return false;
    // A list of this one host lets the ordinary search by name do the work. Its address and name
    // are copied out of the spec, which a match rewrites.
    HostList one;
    HostEntry host;
    std::memcpy(host.address.data(), address, host.address.size());
    host.name = NameIn({spec->bytes + file_spec::kHostName, file_spec::kHostNameMax + 1});
    one.hosts.push_back(host);
    PushCursor(kBusyCursorKind);
    // No options, so files with hidden names are found too.
    FillHostFileLists(&one, 0);
    PopCursor();
    const bool found = FindHostFile(-1, one, spec, false) == HostPick::kFile;
    DisposeHostList(&one);
    return found;
}

ZoneList ListZones() {
    ZoneList result;
    if (!Running()) return result;
    auto list = net::Bound<net::ListZonesEntry>(10);
    int16_t current = 0;
    uint8_t* raw = list ? list(&current, sharing::BrowseStep, 0) : nullptr;
    if (!raw) return result;
    const uint16_t count = Word(raw);
    for (uint16_t i = 0; i < count; ++i)
        result.zones.push_back(
            NameIn({raw + 2 + size_t(i) * net::kZoneEntrySize, net::kZoneEntrySize}));
    // The size of current is a position counted from 1 and its sign tells whether the zone is the
    // station's own: -3 among 5 zones gives index 2 and stationsOwn false. Zero, or a position
    // past the count, leaves the defaults.
    const int32_t n = current < 0 ? -current : current;
    if (n >= 1 && n <= count) {
        result.current = n - 1;
        result.stationsOwn = current > 0;
    }
    FreeList(6, raw);
    return result;
}

bool SearchHostsForFile(FileSpec* spec) {
    if (!Running()) return false;
    // Every zone the module lists, or its default zone when it lists none.
    ZoneList zones = ListZones();
    if (zones.zones.empty()) zones.zones.push_back(HostName{1, '*'});
    for (const HostName& zone : zones.zones) {
        // Zones are searched in order and the first match ends the search, so later zones are not
        // browsed.
        HostList hosts = ListHosts(zone.data(), 0);
        const bool found = FindHostFile(-1, hosts, spec, false) == HostPick::kFile;
        DisposeHostList(&hosts);
        if (found) {
            // The zone is written after FindHostFile has filled the spec, since that filling
            // clears its first 256 bytes. It is written only on success.
            uint8_t* target = spec->bytes + file_spec::kZone;
            std::memcpy(target, zone.data(), zone[0] + 1u);
            return true;
        }
    }
    return false;
}

bool ReadFileZone(const FileSpec*, uint8_t* zone) {
    // Files of this generation record no zone.
    zone[0] = 0;
    return false;
}

void LocalZoneName(uint8_t* zone) {
    // The default is written first and stays unless the module names a zone as the station's own.
    zone[0] = 1;
    zone[1] = '*';
    const ZoneList zones = ListZones();
    if (zones.current >= 0 && zones.stationsOwn) {
        const HostName& own = zones.zones[size_t(zones.current)];
        std::memcpy(zone, own.data(), own[0] + 1u);
    }
}

const uint8_t* AnyHostAddress() {
    // Not this machine (second byte set), and no host in particular.
    static const uint8_t kAnyHost[file_spec::kAddressSize] = {0, 0xFF};
    return kAnyHost;
}
