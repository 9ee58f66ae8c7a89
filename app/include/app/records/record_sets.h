// Record sets over a field index: a walk of the field's index level, word
// by word, yielding each index word with each record that holds it (value
// lists of a field's contents, Insert from Index, plug-ins). The walked
// level lies in the document's fifth slot; when that slot is not the first
// one, the level is copied there first, once for all open sets over the
// same field, and deleted with the last of them.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/files/documents.h"
#include "app/records/value_accessors.h"
#include "app/slots/slots.h"
#include "engine/key_path.h"
#include "toolbox/types.h"

// Modes of a record set: which index entries it yields besides those that
// stand for both kinds (entries without a kind byte).
enum : uint8_t {
    kRecordSetWords = 0,       // "W" entries: one of several words of a line
    kRecordSetWholeValues = 1  // "V" entries: the whole value (any mode but 0)
};
// A mode whose end shows the damaged-file alert for the walked file.
constexpr uint8_t kRecordSetSuspect = 2;

struct RecordSet {
    RecordSet* next = nullptr;                // the list of open record sets
    slots::Slot listSlot = slots::kNoSlot;    // walks the index words
    slots::Slot recordSlot = slots::kNoSlot;  // walks the records of the current word
    uint8_t mode = kRecordSetWords;
    slots::Slot savedSlot = slots::kNoSlot;  // a saved place of listSlot
    Handle handle = nullptr;                 // the handle this record lives in
    bool separate = false;                   // the level was copied into indexSlot
    slots::Slot indexSlot = slots::kNoSlot;  // the document's fifth slot
    std::array<uint8_t, 16> indexKey{};      // catalogue key 1 + the field key
    // recordSlot stands in the records of `word`, listSlot's current key
    // (false after a build, a rewind or a restored place: the next step
    // moves to a word first).
    bool inWord = false;
    std::array<uint8_t, kReturnedKeyRoom> word{};
};

// Error of a field that has no index to walk.
constexpr int16_t kRecordSetNoIndex = 3153;

// The set of the field's index entries, positioned before the first; the
// field is indexed first when it is not. 0, the index build's error (1,
// 100, 3153), a memory error, 1 (the copy was cancelled) or 3153 (no index
// level to copy); *set none on failure.
int16_t BuildRecordSet(const FieldRefRecord* field, uint8_t mode, RecordSet** set);
// Frees the set (none is ignored) and sets *set to none; the copied level
// goes with the last set that uses it.
void DisposeRecordSet(RecordSet** set);
// Leaving the suspect mode shows the damaged-file alert; then rewinds.
void SetRecordSetMode(uint8_t mode, RecordSet* set);
void RecordSetSavePosition(RecordSet* set);
void RecordSetRestorePosition(RecordSet* set);
// Before the first word.
void RecordSetCheck(RecordSet* set);
// Whether the index level holds catalogue key 255; either way the set is
// left past its last entry, so that the next backward step yields the last.
bool RecordSetHasFirst(RecordSet* set);
// The next (previous) accepted entry: word as a returned key (kReturnedKeyRoom
// bytes) and record key, each none when not wanted. False when the words
// ran out.
bool RecordSetNext(RecordSet* set, uint8_t* word, uint8_t* recordKey);
bool RecordSetPrev(RecordSet* set, uint8_t* word, uint8_t* recordKey);
// The first accepted entry of the word after the set's current one (of
// the first word when the set stands before it), the current word's other
// records skipped at once. False when the words ran out.
bool RecordSetNextWordEntry(RecordSet* set, uint8_t* word, uint8_t* recordKey);
// The next index word after `word` (a returned key, kReturnedKeyRoom bytes;
// empty for the first), each word once however many records hold it: what
// a list of the index shows. False when the words ran out.
bool RecordSetNextWord(RecordSet* set, uint8_t* word);

// Start-up (with the find buffers): no set is open.
void ClearRecordSetList();
