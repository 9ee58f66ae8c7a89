// The document state kept in each database file beside its window: the
// usage statistics (K2/K252), the window state (K2/K6) and the record count
// of a properly closed file (K2/K4). Integers are stored big-endian and
// read and written field by field.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/slots/slots.h"

// The usage statistics: 59 signed 32-bit numbers (236 bytes stored).
struct DocumentState {
    std::array<int32_t, 59> numbers{};
};
constexpr size_t kDocumentStateBytes = 236;
// Numbers the program reads by their meaning.
enum : size_t {
    kStateImproperCloses = 8,  // opens that found the file not closed properly
    kStateRecoveries = 9,      // recoveries of the file
    kStateCreated = 11,        // creation time of the record, seconds since 1904
    kStateLimitA = 13,         // 0x7FFFFFFF by default
    kStateLowestSystem = 15,   // 0x7FFFFFFF by default
};

// The stored statistics; when missing (or of another size): all 0 except
// the two limits at 0x7FFFFFFF and the creation time, which is now.
void ReadDocumentState(slots::Slot slot, DocumentState* state);
void WriteDocumentState(slots::Slot slot, const DocumentState& state);

// The window state record in memory order (as SlotGetRectsRecord gives it):
// byte 0 its length 33, byte 1 the sort state, byte 2 the field view order,
// bytes 4-11 the window rectangle (left, top, right, bottom, 16-bit each),
// bytes 12-19 a copy of it, bytes 20-23 the 32-bit window flags, 24 and 25
// the unit bytes, 26 the grid spacing, 28 the T-square position, 32 the
// layout settings word.
constexpr size_t kWindowStateBytes = 34;
// A value buffer of the slot calls: 34 bytes used, the rest room for what a
// damaged file may hold under the key.
using WindowState = std::array<uint8_t, 256>;
namespace window_state {
constexpr size_t kViewOrder = 2, kRect = 4, kRectCopy = 12, kFlags = 20;
constexpr uint32_t kDefaultFlags = 0x02010283;
constexpr uint32_t kFormatsDiffer = 1u << 17, kUseSystemFormats = 1u << 18,
                   kFormatsCheckPending = 1u << 25;
}  // namespace window_state

// The stored window state; false when missing or not of the record's length.
bool ReadWindowState(slots::Slot slot, WindowState* state);
// A fresh window state: the MDI client's area as rectangle, the default
// flags, metric unit when the system measures so, grid 6, T-square (40, 50).
void InitWindowState(WindowState* state);
// Writes the state as K2/K6 (byte 0 = 33, byte 3 = 0). When a state is
// stored already and the new flags have the formats-differ bit, the
// formats-check bit is set when the use-system-formats bit changed.
void LoadWindowPlacement(slots::Slot slot, WindowState* state);
// The record count of a properly closed file, K2/K4.
void StoreWindowStateItem(slots::Slot slot, int32_t count);

// Reading and writing the 16- and 32-bit fields of a state in memory order.
int16_t WindowStateWord(const WindowState& state, size_t at);
void SetWindowStateWord(WindowState* state, size_t at, int16_t value);
uint32_t WindowStateFlags(const WindowState& state);
void SetWindowStateFlags(WindowState* state, uint32_t flags);
