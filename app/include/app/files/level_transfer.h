// Copies of whole levels between any two slots. Between local slots the
// engine copies directly; with a slot on a sharing host the level travels as
// the engine's pack stream in the two 4624-byte transfer buffers, one buffer
// packed or unpacked while the other is exchanged (requests 24 to 27).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "app/files/host_participant.h"
#include "app/files/net_entries.h"
#include "app/slots/slots.h"

// The state of one transfer, handed to the networking module with every
// exchange and back to TransferWaitStep. It begins as every wait record does.
struct TransferWaitRecord {
    enum : uint8_t { kPack = 0, kUnpack = 1, kWait = 2 };
    net::WaitRecord wait{kWait, 0, 0};       // state, cursorShown, startTick
    int16_t bufferIndex = 0;                 // the buffer the pending pack or unpack works on
    int16_t length = 0;                      // that buffer's length
    int16_t packDepth = 0;                   // upload: the pack's continuation word
    slots::Slot slot = slots::kNoSlot;       // the work slot in the level packed or filled
    uint16_t handle = 0;                     // upload: its engine handle
    std::array<uint8_t, 256> unpackState{};  // download: the unpack's continuation path
    bool failed = false;                     // download: a buffer was refused
};

// Flags of DownloadLevel.
enum : uint8_t {
    kDownloadCreate = 1,  // the destination level is made anew
    kDownloadHostLocks = 2,
    kDownloadIndex = 4,  // index entries
};

// Copies the level named by the key from a to b, any kind of slots; nothing
// when a = b. A missing source level deletes the destination key.
void CopyLevelAcrossSlots(slots::Slot a, slots::Slot b, const uint8_t* key);
// As CopyLevelAcrossSlots; true when b is known to hold the whole level now:
// a copy between local slots that went through (a transfer with a host
// tells nothing here: false).
bool CopyLevelChecked(slots::Slot a, slots::Slot b, const uint8_t* key);
// As CopyLevelAcrossSlots, writing only what differs: b's entries of the
// level that a's level holds alike stay untouched, the others are put or
// deleted (a record written back after an edit of a few of its fields).
void UpdateLevelAcrossSlots(slots::Slot a, slots::Slot b, const uint8_t* key);
// As CopyLevelAcrossSlots under a shared lock on the key at a's host; a
// guest whose host locks for it downloads with the host's own lock. False,
// nothing copied, when the user gave up waiting for the lock.
bool CopyLevelLocked(slots::Slot a, slots::Slot b, const uint8_t* key);
// Copies the keys (not the values) of a's level keyA into a new level keyB of
// b; an empty keyA names a's own level.
void CopyKeysAcrossSlots(slots::Slot a, slots::Slot b, const uint8_t* keyA, const uint8_t* keyB);
// a: a guest slot; p the level on the host, q the destination under b (empty
// or none: b's own level).
void DownloadLevel(slots::Slot a, slots::Slot b, const uint8_t* p, const uint8_t* q, uint8_t flags);
// a: a local slot, b a guest slot.
void UploadLevel(slots::Slot a, slots::Slot b, const uint8_t* key);

// The wait routine of transfers: serves this copy's own guests, then packs or
// unpacks the pending buffer, and shows the busy cursor after 60 ticks.
void WINAPI TransferWaitStep(net::WaitRecord* record);
// Once at start-up: TransferWaitStep becomes the wait routine of transfers.
void InstallTransferWaitStep();

// Host handlers of requests 24 to 27 (the transfer fields of the link).
void HostPackBegin(HostParticipantRecord* link, std::span<uint8_t> buffer, slots::Slot slot,
                   uint16_t* length);
void HostPackNext(HostParticipantRecord* link, std::span<uint8_t> buffer, slots::Slot slot,
                  uint16_t* length);
void HostUnpackBegin(HostParticipantRecord* link, std::span<uint8_t> buffer, slots::Slot slot,
                     uint16_t* length);
void HostUnpackNext(HostParticipantRecord* link, std::span<uint8_t> buffer, slots::Slot slot,
                    uint16_t* length);
