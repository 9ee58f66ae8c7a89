// The document state kept in each database file beside its window, under
// the file's own records (catalogue key 2): the usage statistics (2/252),
// the window state (2/6), the record count of a properly closed file (2/4)
// and the file options (2/24, the file's preferences record of
// app/files/document_preferences.h). Integers are stored big-endian and
// read and written field by field; docs/FILE_FORMAT.md has their rows.
// None of these routines writes a read-only file.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "app/files/document_preferences.h"
#include "app/files/documents.h"
#include "app/slots/slots.h"

// ---- Usage statistics ----------------------------------------------------------------------

// 59 signed 32-bit numbers (236 bytes stored), every one big-endian.
struct DocumentState {
    std::array<int32_t, 59> numbers{};
};
constexpr size_t kDocumentStateBytes = 236;
// Numbers by their meaning.
enum : size_t {
    kStateSingleUserSeconds = 0,  // seconds open single-user, summed
    kStateSingleUserCloses = 1,   // single-user openings closed
    kStateLongestOpening = 2,     // longest single-user opening, seconds
    kStateMultiUserOpens = 3,
    kStateLeftoverOpens = 4,  // multi-user openings found unclosed, added up
    kStateMultiUserOpenNow = 5,
    kStateMostMultiUser = 6,   // most multi-user openings at once
    kStateLargestCount = 7,    // largest record count seen
    kStateImproperCloses = 8,  // opens restoring no found set; recoveries without state
    kStateRecoveries = 9,      // recoveries of the file
    kStateCopies = 10,         // copies made with Save a Copy
    kStateCreated = 11,        // creation time of the record, seconds since 1904
    kStateCopiedAt = 12,       // when Save a Copy made the file (0: never)
    kStateLimitA = 13,         // 0x7FFFFFFF by default
    kStateLowestSystem = 15,   // lowest system version that opened it (major * 256 + minor)
    kStateHighestSystem = 16,
};

// The stored statistics (true); when missing (or of another size): all 0
// except the two limits at 0x7FFFFFFF and the creation time, which is now.
bool ReadDocumentState(slots::Slot slot, DocumentState* state);
// Nothing for a read-only slot.
void WriteDocumentState(slots::Slot slot, const DocumentState& state);
// At a window's open (opening true) and close: the opens, closes, times
// and largest record count counted (see the definitions above), the
// creation time copied into the record, the opening time kept in it.
// opener: the open restores a found set. Nothing for a read-only file.
void UpdateUsageStatistics(DocumentRecord* document, uint8_t opener, bool opening);
// The running system's version, major * 256 + minor.
int32_t RunningSystemVersion();

// ---- Window state --------------------------------------------------------------------------

// The window state in memory; stored as a plain value of 33 bytes, its
// length byte making the record's 34: 0 the length 33, 1 the
// sort state, 2 the state byte, 3 zero, 4 and 12 the two rectangles (top,
// left, bottom, right), 20 the flags, 24 the ruler unit, 25 the second
// unit byte, 26 the grid spacing, 28 the T-square (vertical, horizontal),
// 32 the layout settings word in the writer's order (low byte first).
struct WindowStateRecord {
    uint8_t sortState = 0;
    uint8_t stateByte = 0;
    Rect rect{};  // MDI client coordinates
    Rect rectCopy{};
    uint32_t flags = 0;
    uint8_t rulerUnit = 0;
    uint8_t secondUnit = 2;
    int16_t gridSpacing = 6;
    int16_t tSquareH = 40;
    int16_t tSquareV = 50;
    uint16_t layoutSettings = 0;
};
constexpr size_t kWindowStateBytes = 34;
namespace window_state {
constexpr uint32_t kDefaultFlags = 0x02010283;
// What a window's flags keep when stored: the minimised, maximised and the
// two lock bits go.
constexpr uint32_t kStoredMask = 0xF3CFFFFF;
// The bits a stored state may bring into a window: those of the listed
// flags (0 to 28) but the two locks; bit 31 (a newer program's feature)
// is refused by the open itself.
constexpr uint32_t kKnownFlags = 0x1FFFFFFF & ~((1u << 26) | (1u << 27));
constexpr uint32_t kFormatsDiffer = 1u << 17, kUseSystemFormats = 1u << 18,
                   kFormatsCheckPending = 1u << 25;
constexpr uint32_t kMinimised = 1u << 20, kMaximised = 1u << 21;
}  // namespace window_state

std::array<uint8_t, kWindowStateBytes> WindowStateBytes(const WindowStateRecord& state);
// False for bytes that are no window state (another length, or its length
// byte not 33).
bool ParseWindowState(std::span<const uint8_t> bytes, WindowStateRecord* state);

// The stored window state; false when missing or not a window state.
bool ReadWindowState(slots::Slot slot, WindowStateRecord* state);
// Defaults for a new or converted file: the MDI client's area (empty
// without one) as both rectangles, the default flags, the ruler unit 1
// when the system measures in metric, grid 6, T-square (40, 50).
void InitWindowState(WindowStateRecord* state);
// The window's state: the record's sort state, state byte, flags (stored
// mask), unit bytes, grid, T-square and settings word; the rectangle the
// window's normal one in MDI client coordinates, with the minimised bit
// (else the maximised bit) when the window is so. Without a window the
// stored (else default) rectangle stays.
void CaptureWindowState(const DocumentRecord* document, WindowStateRecord* state);
// Writes the state as 2/6. When a state is stored already and the new
// flags have the formats-differ bit, the formats-check bit is set when
// the use-system-formats bit changed, cleared otherwise. Nothing for a
// read-only slot.
void StoreWindowState(slots::Slot slot, WindowStateRecord state);
// The state's window-side fields into the record (flags limited to the
// known bits). A T-square place outside the 8,000-unit layout, a grid
// spacing of 0 or above 1,000 units or a unit byte above 2 takes the
// default (40 and 50, 6, inches).
void ApplyWindowState(const WindowStateRecord& state, DocumentRecord* document);
// The rectangle a window is placed at: the stored one, or, when it is of
// no size or lies off the area, the area itself (the default size).
Rect PlacedWindowRect(const Rect& stored, const Rect& area);

// ---- Record count ----------------------------------------------------------------------------

// The stored record count (2/4: its length 5, a spare byte, the count);
// false when missing.
bool StoredRecordCount(slots::Slot slot, int32_t* count);
// Nothing for a read-only slot.
void StoreRecordCount(slots::Slot slot, int32_t count);

// ---- File options ----------------------------------------------------------------------------

// The file's options through its settings slot; when missing the default
// (option word 3, plus 0x10 unless the preferences store compatible
// graphics), stored unless the file is read-only. The option word goes
// into the record's document options either way.
void ReadFileOptions(DocumentRecord* document, DocumentPreferences* options);
