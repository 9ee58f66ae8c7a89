// Serial numbers: variable-length numbers used as keys and counters.
//
// A serial is a one-segment path (a length byte, the segment's length, then
// the number's bytes) holding a big-endian number of 1 to 8 bytes whose first
// byte tells its length by its leading one bits: 0xxxxxxx one byte, 10xxxxxx
// two, 110xxxxx three, ... and 0xFE for eight. Counting goes 00 .. 7F,
// 80 00 .. BF FF, C0 00 00 .. DF FF FF, and so on, so serials sort in
// counting order byte by byte. A serial of length 0 means "none given yet".
// Where serials serve as keys in a file: docs/FILE_FORMAT.md.
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstdint>

#include "win/types.h"

// Adds amount to the serial in place (an empty serial counts as the one-byte
// 0), growing it by a byte whenever it passes the last number of its length.
// False, with the serial unchanged, when it is malformed (its segment length
// is not 1 to 8 or does not match the path length) or already the last
// eight-byte number.
QX_EXPORT uint8_t WINAPI LocalIncSerNum(uint8_t* serial, uint16_t amount);

// The counter under the one-byte key 00 of the handle's level plus 1, stored
// back and given in serial (at least 10 bytes). A missing counter starts at
// 1; a stored bare number (not a one-segment path) is read as one. 0, or the
// error of the read or the write (kRecordBadArgument for a stored counter
// that cannot be a serial).
QX_EXPORT int16_t WINAPI LocalGetSerNum(uint16_t handle, uint8_t* serial);

// When the path is longer than the serial that begins its first segment (as
// that serial's first byte tells), cuts the path to that serial: true. False,
// and nothing changed, otherwise (also when the first segment is shorter than
// its serial says).
QX_EXPORT uint8_t WINAPI LocalTruncSer(uint8_t* path);
