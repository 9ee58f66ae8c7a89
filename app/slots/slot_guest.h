// The guest side of the slot calls: each call packed into its numbered
// request, and the reply read back only as far as its byte count reaches.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "app/slots/slots.h"

namespace slots::guest {

// Request codes of the slot calls.
enum : uint8_t {
    kOpen = 0,
    kClose = 2,
    kSetPtr = 5,
    kCopyPtr = 6,
    kEqPtr = 7,
    kGet = 8,
    kPut = 9,
    kDelete = 10,
    kNext = 11,
    kPrev = 12,
    kFindLevel = 13,
    kCreateLevel = 14,
    kCheckRootKey = 15,
    kKeyExists = 16,
    kPutKey = 17,
    kNextKey = 18,
    kPrevKey = 19,
    kNewSlot = 20,
    kFreeId = 21,
};

// Request 8: the value under the key (at most kValueRoom bytes; for an empty
// value the one byte the host sends).
std::optional<std::span<const uint8_t>> Get(Slot slot, const uint8_t* key, uint16_t* length);

// Requests 11 and 12: the key (a path of at most kReturnedKeyRoom bytes) and
// the value.
struct Step {
    std::span<const uint8_t> key;
    std::span<const uint8_t> value;  // one byte for an empty value
    uint16_t length;                 // the value's length
};
std::optional<Step> Next(Slot slot, uint8_t code);

// Request 9.
void Put(Slot slot, const uint8_t* key, std::span<const uint8_t> value);

// Requests 10, 16, 17: whether the reply is not empty.
bool KeyRequest(Slot slot, uint8_t code, const uint8_t* key);
// Requests 18, 19: the key, copied to key (kReturnedKeyRoom bytes).
bool NextKey(Slot slot, uint8_t code, uint8_t* key);

// Requests 5, 6, 7, 13, 14 about a with b's handle (and the key, for 13 and
// 14). The reply's length; its first word in *word when it has one.
uint16_t CursorRequest(Slot a, uint8_t code, Slot b, const uint8_t* key, uint16_t* word);

// Requests 2, 15 and 21: no parameters, no reply.
void Plain(Slot slot, uint8_t code);

// Request 0: the host's reply, or nullopt when it gave none.
struct OpenReply {
    uint16_t hostSlot;
    uint8_t readOnly;
    int16_t error;
    uint16_t hostLevel;
};
OpenReply Open(Slot slot, const FileSpec* spec);

}  // namespace slots::guest
