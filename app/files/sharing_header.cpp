// The sharing header of a database file: written while the file is
// hosted, read by a copy that finds the file in use.
#include "app/files/sharing_header.h"

#include <algorithm>
#include <cstring>

#include "app/files/net_module.h"
#include "engine/file_layer.h"

namespace {

// Lays out, checks and transfers the block that tells another station who hosts a file. It begins
// with the length-prefixed name; from byte 256 follow up to six address entries, each with its
// protocol in the last byte. WriteSharingHeader stores what BuildSharingHeader makes, and
// ReadSharingHeader passes the bytes to ParseSharingHeader, which looks for this station's
// protocol.
constexpr uint8_t kNameMax = 31;
constexpr uint8_t kAddressMax = 32;
constexpr size_t kEntriesAt = 256;
// One length byte, 32 of address and one of protocol.
constexpr size_t kEntryBytes = 34;
constexpr size_t kEntryCount = 6;

}  // namespace

std::array<uint8_t, kSharingHeaderBytes> BuildSharingHeader(const uint8_t* name,
                                                            const uint8_t* station,
                                                            uint8_t protocol) {
    std::array<uint8_t, kSharingHeaderBytes> header{};
    // Without a name the header stays all zero, and ParseSharingHeader rejects it for its name
    // length of 0.
    if (!name) return header;
    header[0] = std::min(name[0], kNameMax);
    std::copy_n(name + 1, header[0], header.begin() + 1);
    // The first entry names this station; the second's zero protocol byte
    // ends the list.
    uint8_t* entry = header.data() + kEntriesAt;
    if (station) {
        entry[0] = std::min(station[0], kAddressMax);
        std::copy_n(station + 1, entry[0], entry + 1);
    }
    entry[kEntryBytes - 1] = protocol;
    return header;
}

bool ParseSharingHeader(std::span<const uint8_t> header, uint8_t protocol, uint8_t* addressText,
                        uint8_t* name) {
    if (header.size() != kSharingHeaderBytes || header[0] == 0 || header[0] > kNameMax ||
        protocol == 0)
        return false;
    for (size_t i = 0; i < kEntryCount; ++i) {
        const uint8_t* entry = header.data() + kEntriesAt + i * kEntryBytes;
        const uint8_t entryProtocol = entry[kEntryBytes - 1];
        // Protocol 0 ends the list. An overlong address ends the search too, even in an entry for
        // another protocol.
        if (entryProtocol == 0 || entry[0] > kAddressMax) return false;
        if (entryProtocol != protocol) continue;
        // Both results are written only on a match and need room for 33 and 32 bytes.
        std::memcpy(addressText, entry, 1u + entry[0]);
        std::memcpy(name, header.data(), 1u + header[0]);
        return true;
    }
    return false;
}

void WriteSharingHeader(slots::Slot slot, const uint8_t* name) {
    const slots::FileSlot entry = SlotEntry(slot);
    // Only a writable file of one of these two kinds gets a header; for others the call does
    // nothing.
    if (entry.readOnly ||
        (entry.kind != slots::SlotKind::kLocal && entry.kind != slots::SlotKind::kOpener))
        return;
    HANDLE file = nullptr;
    SlotOSFile(slot, &file);
    if (!file) return;
    const auto header = BuildSharingHeader(name, net::StationText(), net::ProtocolByte());
    (void)OSWrite(file, header.data(), int32_t(header.size()), kSharingHeaderOffset);
}

bool ReadSharingHeader(FileSpec* spec, uint8_t* addressText, uint8_t* name) {
    std::array<uint8_t, 256> version{};
    if (CheckFileVersion(spec, version.data()) != 0) return false;
    HANDLE file = nullptr;
    if (OSSpecialOpen(spec, &file) != 0 || !file) return false;
    std::array<uint8_t, kSharingHeaderBytes> header{};
    // Holds the bytes wanted before the call and those read after it; a file too short for the
    // whole header counts as having none.
    int32_t count = int32_t(header.size());
    const bool read = OSRead(file, header.data(), &count, kSharingHeaderOffset) == 0 &&
                      count == int32_t(header.size());
    OSClose(file);
    return read && ParseSharingHeader(header, net::ProtocolByte(), addressText, name);
}
