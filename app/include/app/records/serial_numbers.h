// Serial numbers of fields: advancing a serial text, and the host's side
// of the serial-value request (code 42), which keeps a field's next serial
// value in the field's level (3, 5, F, 12) so that every user of a shared
// file takes its numbers from one place.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "app/slots/slots.h"

struct FieldRefRecord;

// Request 42, offsets in the request block.
namespace serial_request {
constexpr uint8_t kCode = 42;
constexpr size_t kMode = 4;          // 16-bit, machine order
constexpr size_t kIncrement = 6;     // 32-bit signed, machine order (mode 4)
constexpr size_t kField = 10;        // the field's key, length-prefixed, at most 7 bytes
constexpr size_t kValue = 18;        // length-prefixed value
constexpr size_t kFixedLength = 19;  // the block up to and with the value's length byte
constexpr uint8_t kFieldKeyMax = 7;
// Modes: 2 read only; 4 the value given was used, its successor stored;
// 6 the value given stored; any other (0 is sent) read and advance.
enum : uint16_t { kTakeNext = 0, kRead = 2, kUsed = 4, kSet = 6 };
}  // namespace serial_request

// Adds the increment to the last run of decimal digits of the text
// (length-prefixed, a buffer of 256 bytes), keeping the text around it. The
// run is counted in decimal at any length: a carry lengthens it (999 becomes
// 1000), leading zeros keep its width (A009 becomes A010), a negative
// increment borrows (A010 - 1 is A009). Below zero: a run that begins the
// text, or follows a minus sign that begins it, carries the sign ("0" - 1 is
// "-1", "-1" + 1 is "0"); a run after other text stops at zero (INV-0003 - 5
// is INV-0000), its minus signs being text. A text without digits is left
// unchanged; the text never grows past 255 characters (what would not fit
// is dropped from its end).
void IncrementSerialNumber(uint8_t* text, int32_t increment);

// The host's handler of request 42 on the slot of the file: the request in
// buffer, *length the bytes received; the reply (the value at 18) in the
// same buffer, *length 19 plus the value's length. A request whose field
// key, or whose value for modes 4 and 6, lies past the bytes received is
// answered empty.
void HandleSerialRequest(std::span<uint8_t> buffer, slots::Slot slot, uint16_t* length);
// The user's side: request 42 in the mode for the field on its file's first
// slot (a local file's handler runs at once), sending the value (none:
// empty); the reply's value, or empty, in reply (256 bytes; none: not wanted).
void SerialRequest(const FieldRefRecord& field, uint16_t mode, const uint8_t* send, uint8_t* reply);
