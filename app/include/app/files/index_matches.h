// Whole-value matches through a field's index, locally or, for a file
// opened as a guest, by asking its host (request 4): the records whose
// field holds a value go into a level the caller names.
//
// Request 4, as it travels (offsets from the start of the buffer):
//   0-3  request head, byte 3 = 0
//   4    operation: 0 to 4 a match of that mode, 15 a find
//   5    not used
//   6    the text, length-prefixed; then the field key, length-prefixed;
//        then the record key, length-prefixed when it is 1 to 7 bytes long,
//        {1, 0x00} for any other key, a single 0 byte when none is given.
// Reply: 0 the engine's result, 2-3 the host slot of the result level
// (kNoCursor for none), from 4 the record key found, length-prefixed (a 0
// byte when none); length = that key's length + 5.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "app/files/host_participant.h"
#include "app/slots/slots.h"
#include "engine/file_layer.h"

constexpr uint8_t kFindRequestCode = 4;
// Operations of request 4 beside the match modes 0 to 4.
constexpr uint8_t kFindOperation = 15;
// Record keys that travel in request 4 as they are (a longer one goes as
// {1, 0x00}).
constexpr uint8_t kFindRecordKeyMax = 7;
// No record matched (the callers of relationships show 101).
constexpr int16_t kNoMatchingRecord = 3000;

// Request 4 on a guest slot: the engine's find result. recordKey (8 bytes,
// or none) goes with the request and receives the key the host found;
// with result 1 of an operation 1 or 15, *result (or none) becomes a new
// slot on the host's result level, which the caller frees. Any other reply
// (a refused or failed exchange) answers 0, nothing found. The search is
// asked once: building a missing index and asking again is the index
// builder's.
uint8_t GuestFind(slots::Slot slot, uint8_t operation, const uint8_t* text, const uint8_t* field,
                  uint8_t* recordKey, slots::Slot* result);

// The records of the slot's file whose field holds the value as a whole
// (mode 1) added to the level named by the level slot and key (an empty key:
// the level slot's own level, whose place then moves); a guest's host
// finds them and the level is copied down. 0 when any was found, else 3000
// (an empty value too). progress: for an index built on the way, or none.
int16_t FindMatchingRecords(slots::Slot slot, const uint8_t* value, const uint8_t* field,
                            slots::Slot levelSlot, const uint8_t* levelKey, ProgressRef progress);

// The host's side of request 4, for the participant's link: the matches or
// the find run in a temporary level under catalogue key 18 of the link's
// own slot. A request whose fields run past the bytes received is refused
// with an empty reply.
void HostFindRequest(HostParticipantRecord* link, std::span<uint8_t> buffer, slots::Slot slot,
                     uint16_t* length);
