// Open-file slots: every record call of the program names a slot, a small
// signed number standing for one cursor on one database file. A slot leads
// to the local engine (its handle is an engine handle) or to the copy of the
// program that hosts a shared file (its handle is the host's slot number),
// and the calls here route each call to one or the other.
//
// Keys are key paths (engine/key_path.h), length byte first; values are
// length-prefixed strings (plain calls, 256-byte buffers), byte runs with a
// separate length (sized calls) or records of a fixed size (fixed calls).
// Keys handed out by the Next/Prev calls are one-segment paths
// {n + 1, n, key} in a buffer of kReturnedKeyRoom bytes (ReturnedKey).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/database_file.h"
#include "engine/key_path.h"
#include "toolbox/file_spec.h"

struct LevelEntry;

namespace slots {

using Slot = int8_t;

// No slot: never allocated.
constexpr Slot kNoSlot = -128;
constexpr Slot kFirstSlot = -127;
constexpr Slot kLastSlot = 127;
// The handle word of a guest slot whose host has given it no cursor yet.
constexpr uint16_t kNoCursor = 0x8080;

enum class SlotKind : uint8_t {
    kFree = 0,
    kAllocated = 1,  // bound to nothing
    kLocal = 2,      // an engine handle on a local file
    kOpener = 3,     // as kLocal; this slot opened or created the file
    kGuest = 4,      // a cursor on a file of a sharing host
};

// One entry of the table (the values of the fields, not their memory layout,
// are what other code reads).
struct FileSlot {
    uint16_t handle = 0;      // engine handle, or the host's slot sign-extended
    uint16_t connection = 0;  // guest: the host's connection; 0 local
    uint16_t owner = 0;       // the guest connection whose request allocated it
    SlotKind kind = SlotKind::kFree;
    uint8_t readOnly = 0;    // nonzero: the file may not be written
    uint16_t hostLevel = 0;  // guest: the level word of the host's open reply
};

// The longest value an engine entry holds, and the longest one a slot puts.
constexpr uint16_t kValueRoom = 1010;
constexpr uint16_t kPutValueMax = 988;

}  // namespace slots

// ---- The layer's state ---------------------------------------------------------------

// Everything the slot layer keeps between calls, in one record with one
// reset (the model: the platform's UiState). Reached through SlotState();
// the table and the yield's count are read on every slot call, so the
// accessor is inline and the record constant-initialized (no guard).
struct SlotLayerState {
    // The slot table: entries -128..127 at index slot + 128; -128 is never
    // allocated (slots/slot_internal.h reads it).
    std::array<slots::FileSlot, 256> table{};
    slots::Slot highest = slots::kNoSlot;  // the highest slot in use
    uint16_t executingConnection = 0;      // the guest whose request runs; 0 none
    // Result of the last open, create, compress or verify (and of engine
    // start-up).
    int16_t lastEngineError = 0;
    // Raised around every local write; the sharing layer serves no guest
    // request while it is above 0.
    uint16_t hostBusyCount = 0;
    // The yield before slot calls: calls left before the clock is read, the
    // tick count and the system's milliseconds at the last yield.
    uint32_t callsToClock = 0;
    uint32_t lastYield = 0;
    uint32_t lastYieldMillis = 0;
    void (*networkIdle)() = nullptr;  // the networking module's idle entry, when loaded
    bool scriptRunning = false;       // steps' file references are resolved, not only read

    // Everything as at start-up, the yield counting from now.
    void Reset();
};

inline SlotLayerState& SlotState() {
    static constinit SlotLayerState state;
    return state;
}

// The entry of a slot (a copy; kFree for kNoSlot).
slots::FileSlot SlotEntry(slots::Slot slot);
// The highest slot in use, kNoSlot when none is.
slots::Slot HighestSlotInUse();
// Clears the table: every entry free, no slot in use (engine start-up).
void ClearSlotTable();
// Whether a networking module is loaded; SlotYield calls its idle entry then.
void SetNetworkIdleEntry(void (*idle)());

// ---- Allocation ------------------------------------------------------------------

// A new slot of kind kAllocated. With all slots in use: outside a guest's
// request, error 3952 (10010) and the end of the program; while a guest's
// request is carried out, kNoSlot (the request fails instead).
void NewSlot(slots::Slot* slot);
void SlotFreeId(slots::Slot slot);
void BindSlot(slots::Slot a, slots::Slot b);
void UnbindSlot(slots::Slot slot);
void FreeSlotsOfOwner(uint16_t connection);
// More than 50 slots free.
bool HasFreeSlots();

// ---- Files -------------------------------------------------------------------------

// connection 0 opens a local file with the engine's open mode; another
// connection asks that host (request 0).
bool OpenFileSlot(slots::Slot slot, FileSpec* spec, FileRecord* file, uint16_t connection,
                  uint8_t mode);
bool CreateFileSlot(slots::Slot slot, FileSpec* spec, FileRecord* file);
void CloseFileSlot(slots::Slot slot);
// A guest slot on the connection that names no file on its host (the host
// slot word 0xFF80): the road of requests about the host itself.
void BindHostSlot(slots::Slot slot, uint16_t connection);
constexpr uint16_t kNoFileHostSlot = 0xFF80;
// versionText: 256 bytes.
int16_t CheckFileVersion(FileSpec* spec, uint8_t* versionText);

// ---- Positions -----------------------------------------------------------------------

// a names the cursor whose position is used, b the cursor that is moved (and
// first bound to a's file); b's readOnly becomes a's.
void SlotSetPtr(slots::Slot a, slots::Slot b);
void SlotCopyPtr(slots::Slot a, slots::Slot b);
bool SlotEqPtr(slots::Slot a, slots::Slot b);
// The path of a local slot's level from its file's top level (length byte,
// then segments; 256 bytes). False for a slot of a guest or none.
bool SlotLevelPath(slots::Slot slot, uint8_t* path);
bool SlotFindLevel(slots::Slot a, const uint8_t* key, slots::Slot b);
// As SlotFindLevel; a missing level shows the damaged-file alert.
void SlotEnterLevel(slots::Slot a, const uint8_t* key, slots::Slot b);
void SlotCreateLevel(slots::Slot a, const uint8_t* key, slots::Slot b);
void SlotOpenLevel(slots::Slot a, const uint8_t* key, slots::Slot b);
void SlotCheckRootKey(slots::Slot slot);

// ---- Values ------------------------------------------------------------------------------

// value: 256 bytes; a value of 256 bytes or more is not found.
bool SlotGet(slots::Slot slot, const uint8_t* key, uint8_t* value);
// Copies at most value.size() bytes (one byte for an empty value, when there
// is room); *length is the stored length, which may exceed what was copied.
bool SlotGetSized(slots::Slot slot, const uint8_t* key, std::span<uint8_t> value, uint16_t* length);
// A stored value longer than the record is not found (the record unchanged);
// a shorter one is padded with zeros.
bool SlotGetFixed(slots::Slot slot, const uint8_t* key, std::span<uint8_t> record);
void SlotPut(slots::Slot slot, const uint8_t* key, const uint8_t* value);
// False, storing and sending nothing, for a value of more than 988 bytes
// (also reported to the debug output); false too when the engine refuses.
bool SlotPutSized(slots::Slot slot, const uint8_t* key, std::span<const uint8_t> value);
// SlotPutSized of each entry in turn (its kind is not read; values of at
// most 988 bytes); false when the engine refused one, or a guest's entry
// whose key no path holds was left out.
bool SlotPutEntries(slots::Slot slot, std::span<const LevelEntry> entries);
void SlotDelete(slots::Slot slot, const uint8_t* key);
bool SlotDeleteFound(slots::Slot slot, const uint8_t* key);

bool SlotNext(slots::Slot slot, uint8_t* key, uint8_t* value);
bool SlotPrev(slots::Slot slot, uint8_t* key, uint8_t* value);
bool SlotNextSized(slots::Slot slot, uint8_t* key, std::span<uint8_t> value, uint16_t* length);
bool SlotPrevSized(slots::Slot slot, uint8_t* key, std::span<uint8_t> value, uint16_t* length);
// A value longer than the record is not found; a shorter one is not padded.
bool SlotNextFixed(slots::Slot slot, uint8_t* key, std::span<uint8_t> record);
bool SlotPrevFixed(slots::Slot slot, uint8_t* key, std::span<uint8_t> record);

// ---- Keys ---------------------------------------------------------------------------------

bool SlotKeyExists(slots::Slot slot, const uint8_t* key);
// Puts the key without a value (a key ending in an empty segment: an empty
// sub-level); true when it was put.
bool SlotPutKey(slots::Slot slot, const uint8_t* key);
bool SlotNextKey(slots::Slot slot, uint8_t* key);
bool SlotPrevKey(slots::Slot slot, uint8_t* key);

// ---- Whole files ------------------------------------------------------------------------

void SlotCompress(slots::Slot slot);
bool SlotVerify(slots::Slot slot);
// Local slots only; none / none / 0 otherwise.
FileSpec* SlotFileSpec(slots::Slot slot);
void SlotOSFile(slots::Slot slot, HANDLE* file);
uint32_t SlotOpenNumber(slots::Slot slot);
// A stamp of the slot's file that changes whenever a key is added to it or
// removed from it anywhere (its open number, then the engine's count of
// edits that moved entries). False for a guest's file or none: no stamp.
bool SlotChangeStamp(slots::Slot slot, uint64_t* stamp);
// Nothing when ok; else the damaged-file alert naming the slot's file (none
// for kNoSlot).
void ReportFileAlert(bool ok, slots::Slot slot);

// Before each slot call, at most every 5 ticks: the cursor animation and the
// networking module's idle entry.
void SlotYield();

namespace slots {
// The connection whose request the host is carrying out (0 outside one);
// NewSlot gives it to new slots as their owner.
void SetExecutingConnection(uint16_t connection);
uint16_t ExecutingConnection();
}  // namespace slots
