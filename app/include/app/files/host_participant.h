// The host's record of one participant (a guest connection, or the host's
// own user) and one open shared file: the link through which that
// participant's requests reach the file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/slots/slots.h"

struct DocumentRecord;

// One lock entry: an empty path is a free place.
struct HostLockEntry {
    uint8_t mode = 0;
    uint8_t spare = 0;
    std::array<uint8_t, 33> path{};  // length-prefixed, at most 32 bytes
};

struct HostParticipantRecord {
    HostParticipantRecord* next = nullptr;  // the participant's next file
    const uint8_t* userInfo = nullptr;      // the guest's name; none for the host's own user
    DocumentRecord* file = nullptr;
    // The locks it holds; the list grows past its first five places, so that
    // every granted lock is recorded and blocks others.
    std::vector<HostLockEntry> locks = std::vector<HostLockEntry>(5);
    // Transfer state of a packed level transfer.
    int16_t packDepth = 0;
    slots::Slot transferSlot = slots::kNoSlot;
    uint16_t transferHandle = 0;
    std::array<uint8_t, 256> unpackState{};
    // The guest's connection (0 for the host's own) and the host slot opened
    // for the link.
    uint16_t connection = 0;
    slots::Slot hostSlot = slots::kNoSlot;
    // A guest's admission (request 57): until admitted, only the link's end,
    // its slots' release and the admission itself are served. The bits and
    // entry key its password was admitted with, and the failed tries.
    bool admitted = false;
    uint16_t privilegeBits = 0;
    std::array<uint8_t, 16> entryKey{};
    uint8_t failedTries = 0;
    // What its password's groups keep from it (field keys' bytes), and the
    // records it made since it opened the file (record ids' bytes): the
    // host's check of each of its requests reads them.
    std::set<std::string, std::less<>> hiddenFields;
    std::set<std::string, std::less<>> readOnlyFields;
    std::set<std::string, std::less<>> madeRecords;
};
