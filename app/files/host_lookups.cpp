// Host lookups over the networking module's zone, host and file lists.
#include "app/files/host_lookups.h"

#include <algorithm>
#include <cstring>

#include "app/files/net_module.h"
#include "app/files/sharing.h"
#include "toolbox/strings.h"

namespace {

// Longest advertised file name.
constexpr uint8_t kMaxHostFileName = 31;
// Longest host name: what a host entry has room for after the address.
constexpr uint8_t kMaxHostName = uint8_t(net::kHostEntrySize - net::kHostNameAt - 1);  // 39

uint16_t CountOf(const uint8_t* list) {
    uint16_t count = 0;
    std::memcpy(&count, list, sizeof count);
    return count;
}

uint8_t* HostFiles(const uint8_t* address, uint16_t* length) {
    *length = 0;
    auto list = net::Bound<net::ListHostFilesEntry>(13);
    return list ? list(address, length, nullptr, 0) : nullptr;
}

void FreeFiles(uint8_t* files) {
    if (!files) return;
    if (auto free = net::Bound<net::FreeListEntry>(8)) free(files);
}

// The first openable entry of a file list named as name (cut to 31).
const uint8_t* FindInFiles(const uint8_t* files, uint16_t length, const uint8_t* name) {
    if (!files || length < 2) return nullptr;
    uint8_t cut[kMaxHostFileName + 1];
    cut[0] = std::min(name[0], kMaxHostFileName);
    std::memcpy(cut + 1, name + 1, cut[0]);
    for (uint32_t at = 2; at + net::kFileEntrySize <= length; at += net::kFileEntrySize) {
        const uint8_t* entry = files + at;
        uint32_t value = 0;
        std::memcpy(&value, entry + 32, sizeof value);
        if (value == 0 && entry[0] <= kMaxHostFileName && EqualString(entry, cut, false, true))
            return entry;
    }
    return nullptr;
}

// spec becomes the file on the host of that address and name.
void FillHostFile(FileSpec* spec, const uint8_t* address, const uint8_t* hostName,
                  const uint8_t* fileEntry) {
    std::memset(spec->bytes, 0, 256);
    SetFileSpecName(spec, fileEntry);
    SetFileSpecKind(spec, kFileSpecHost);
    std::memcpy(spec->bytes + file_spec::kAddress, address, file_spec::kAddressSize);
    uint8_t* host = spec->bytes + file_spec::kHostName;
    host[0] = std::min(hostName[0], kMaxHostName);
    std::memcpy(host + 1, hostName + 1, host[0]);
}

bool Running() {
    return sharing::NetworkLoaded();
}

}  // namespace

HostList* ListZoneHosts(const uint8_t* zone) {
    if (!Running()) return nullptr;
    auto list = net::Bound<net::ListHostsEntry>(11);
    uint8_t* hosts = list ? list(zone, nullptr, 0) : nullptr;
    if (!hosts) return nullptr;
    auto* result = new HostList;
    result->hosts = hosts;
    for (uint16_t i = 0; i < CountOf(hosts); ++i) {
        uint16_t length = 0;
        result->files.push_back(HostFiles(hosts + 2 + i * net::kHostEntrySize, &length));
        result->fileLengths.push_back(length);
    }
    return result;
}

void FreeHostList(HostList* list) {
    if (!list) return;
    for (uint8_t* files : list->files) FreeFiles(files);
    if (auto free = net::Bound<net::FreeListEntry>(7)) free(list->hosts);
    delete list;
}

bool FindFileOnHostList(const HostList* list, FileSpec* spec) {
    if (!list) return false;
    for (size_t i = 0; i < list->files.size(); ++i) {
        const uint8_t* host = list->hosts + 2 + i * net::kHostEntrySize;
        if (const uint8_t* entry =
                FindInFiles(list->files[i], list->fileLengths[i], FileSpecName(spec))) {
            FillHostFile(spec, host, host + net::kHostNameAt, entry);
            return true;
        }
    }
    return false;
}

bool HostHasFile(FileSpec* spec) {
    if (!Running()) return false;
    uint8_t address[file_spec::kAddressSize];
    std::memcpy(address, spec->bytes + file_spec::kAddress, sizeof address);
    uint8_t hostName[kMaxHostName + 1];
    const uint8_t* own = spec->bytes + file_spec::kHostName;
    hostName[0] = std::min(own[0], kMaxHostName);
    std::memcpy(hostName + 1, own + 1, hostName[0]);
    uint16_t length = 0;
    uint8_t* files = HostFiles(address, &length);
    const uint8_t* entry = FindInFiles(files, length, FileSpecName(spec));
    if (entry) FillHostFile(spec, address, hostName, entry);
    FreeFiles(files);
    return entry != nullptr;
}

bool SearchHostsForFile(FileSpec* spec) {
    if (!Running()) return false;
    // Every zone the module lists, or its default zone when it lists none.
    uint8_t* zones = nullptr;
    int16_t current = 0;
    if (auto list = net::Bound<net::ListZonesEntry>(10)) zones = list(&current, nullptr, 0);
    static const uint8_t kDefaultZone[net::kZoneEntrySize] = {1, '*'};
    const uint16_t count = zones ? CountOf(zones) : 0;
    bool found = false;
    for (uint16_t i = 0; i < std::max<uint16_t>(count, 1) && !found; ++i) {
        const uint8_t* zone = count ? zones + 2 + i * net::kZoneEntrySize : kDefaultZone;
        HostList* hosts = ListZoneHosts(zone);
        found = FindFileOnHostList(hosts, spec);
        FreeHostList(hosts);
        if (found) {
            uint8_t* target = spec->bytes + file_spec::kZone;
            target[0] = std::min<uint8_t>(zone[0], file_spec::kZoneMax);
            std::memcpy(target + 1, zone + 1, target[0]);
        }
    }
    if (zones)
        if (auto free = net::Bound<net::FreeListEntry>(6)) free(zones);
    return found;
}

bool ReadFileZone(const FileSpec*, uint8_t* zone) {
    // Files of this generation record no zone.
    zone[0] = 0;
    return false;
}

void LocalZoneName(uint8_t* zone) {
    zone[0] = 1;
    zone[1] = '*';
    if (!Running()) return;
    auto list = net::Bound<net::ListZonesEntry>(10);
    int16_t current = 0;
    uint8_t* zones = list ? list(&current, nullptr, 0) : nullptr;
    if (!zones) return;
    if (current > 0 && current <= CountOf(zones)) {
        const uint8_t* entry = zones + 2 + (current - 1) * net::kZoneEntrySize;
        zone[0] = std::min<uint8_t>(entry[0], file_spec::kZoneMax);
        std::memcpy(zone + 1, entry + 1, zone[0]);
    }
    if (auto free = net::Bound<net::FreeListEntry>(6)) free(zones);
}

const uint8_t* AnyHostAddress() {
    // Not this machine (second byte set), and no host in particular.
    static const uint8_t kAnyHost[file_spec::kAddressSize] = {0, 0xFF};
    return kAnyHost;
}
