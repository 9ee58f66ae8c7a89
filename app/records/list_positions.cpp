// Positioning a list's data link on a row: the key walk steps its slot
// from the nearest of the row read last, the start of the level and, for
// a jump to the last page, its end (steps back weighed as dearer); record
// sets and value-list readers step likewise, from their end when the row
// lies in the last third of the rows still ahead.
#include <algorithm>
#include <cstring>
#include <span>

#include "app/records/record_sets.h"
#include "app/records/value_lists.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "records/list_links.h"
#include "records/nearest_places.h"

namespace listlink {

namespace {

using shell::ListDataLink;
using shell::ListRecord;

int32_t g_steps = 0;

bool HasStoredKeys(const ListRecord& list) {
    return (list.style & shell::kListStoredRows) &&
           (list.style & (shell::kListLeftColumn | shell::kListKeyRows));
}

// ---- Key walk ----

// A run of steps goes in one walk of the level.
bool StepForward(slots::Slot walk, int32_t count, uint8_t* key) {
    if (count > 1) {
        const int32_t made = SlotSkipKeys(walk, count, key);
        g_steps += made;
        return made == count;
    }
    for (int32_t i = 0; i < count; ++i) {
        CountStep();
        if (!SlotNextKey(walk, key)) return false;
    }
    return true;
}

bool StepBack(slots::Slot walk, int32_t count, uint8_t* key) {
    for (int32_t i = 0; i < count; ++i) {
        CountStep();
        if (!SlotPrevKey(walk, key)) return false;
    }
    return true;
}

// The walk on the row's key: from the cached row, from the start, or from
// the end for the last page (the one row count trusted to end the level).
bool WalkToRow(const ListRecord& list, ListDataLink& l, int32_t r, uint8_t* key) {
    const int32_t c = l.cachedRow;
    const slots::Slot walk = l.walkSlot;
    if (c >= 0 && r == c) {
        std::memcpy(key, l.cachedKey.data(), l.cachedKey[0] + 1u);
        return SlotKeyExists(walk, key);
    }
    const int32_t visible = std::max<int32_t>(list.visibleRows, 1);
    const bool lastPage = r > 0 && r == list.rowCount - visible;
    // The last page is read from the level's end, a few steps back.
    const Approach way =
        lastPage ? NearestPlace(r, c, list.rowCount, 1) : NearestPlace(r, c, -1, kBackStepCost);
    switch (way.from) {
        case StartPlace::kLast:
            WalkPastLast(walk);
            return StepBack(walk, 1 - way.steps, key);
        case StartPlace::kFirst:
            WalkBeforeFirst(walk);
            return StepForward(walk, r + 1, key);
        case StartPlace::kCurrent:
            break;
    }
    return way.steps > 0 ? StepForward(walk, way.steps, key) : StepBack(walk, -way.steps, key);
}

// ---- Record sets: one row per word ----

bool SetNextWord(RecordSet* set, uint8_t* word) {
    CountStep();
    return RecordSetNextWordEntry(set, word, nullptr);
}

// Back to the previous word (from past the end: the last word).
bool SetPrevWord(RecordSet* set, const uint8_t* current, uint8_t* word) {
    do {
        CountStep();
        if (!RecordSetPrev(set, word, nullptr)) return false;
    } while (current[0] != 0 && SameKey(word, current));
    return true;
}

// A row lies near the end when it is beyond rowCount - (rowCount - c) / 3.
bool NearTheEnd(const ListRecord& list, int32_t r, int32_t c) {
    return r > list.rowCount - (list.rowCount - c) / 3;
}

bool SetToRow(const ListRecord& list, ListDataLink& l, int32_t r, uint8_t* key) {
    RecordSet* set = l.recordSet;
    const int32_t c = l.cachedRow;
    if (c >= 0 && r == c) {
        std::memcpy(key, l.cachedKey.data(), l.cachedKey[0] + 1u);
        return true;
    }
    uint8_t word[kReturnedKeyRoom] = {};
    if (r > c + 1 && NearTheEnd(list, r, c)) {
        RecordSetHasFirst(set);  // leaves the set past its last entry
        uint8_t current[kReturnedKeyRoom] = {};
        for (int32_t row = list.rowCount - 1; row >= r; --row) {
            if (!SetPrevWord(set, current, word)) return false;
            std::memcpy(current, word, word[0] + 1u);
        }
    } else {
        int32_t at = c;
        if (c < 0 || r < c || r == 0) {
            RecordSetCheck(set);
            at = -1;
        }
        for (; at < r; ++at)
            if (!SetNextWord(set, word)) return false;
    }
    std::memcpy(key, word, word[0] + 1u);
    return true;
}

// ---- Value-list readers ----

bool ReaderStep(ValueListReader* reader, int32_t count, uint8_t* display) {
    g_steps += std::max(1, std::abs(count));
    return StepValueListReader(reader, count, nullptr, nullptr, display, nullptr, nullptr);
}

bool ReaderToRow(const ListRecord& list, ListDataLink& l, int32_t r, uint8_t* text) {
    ValueListReader* reader = l.reader;
    const int32_t c = l.cachedRow;
    if (c < 0 || r == 0 || r < c - 1) {
        ResetValueListReader(reader);
        return ReaderStep(reader, r + 1, text);
    }
    if (r > c + 1 && NearTheEnd(list, r, c)) {
        SeekValueListReaderToEnd(reader);
        return ReaderStep(reader, r - list.rowCount, text);
    }
    return ReaderStep(reader, r - c, text);
}

}  // namespace

void CountStep() {
    ++g_steps;
}

Form FormOf(const ListRecord& list) {
    const ListDataLink* l = list.dataLink;
    if (!l) return Form::kNone;
    if (l->reader) return Form::kReader;
    if (l->recordSet) return Form::kRecordSet;
    if (!(list.style & shell::kListRecordRows)) return Form::kNone;
    return HasStoredKeys(list) ? Form::kStoredKeys : Form::kKeyWalk;
}

void WalkBeforeFirst(slots::Slot slot) {
    // {0} sorts before every key the linked levels hold (field ids,
    // numbered entries, serial keys) and is none of them.
    constexpr KeyPath kBeforeFirstKey{catalog::kBeforeFirst};
    SlotKeyExists(slot, kBeforeFirstKey.data());
}

void WalkPastLast(slots::Slot slot) {
    // No stored key begins with FF FF: this one-segment key sorts after
    // all of them.
    static constexpr uint8_t kPastEveryKey[] = {0xFF, 0xFF};
    const KeyPath past{std::span<const uint8_t>(kPastEveryKey)};
    SlotKeyExists(slot, past.data());
}

void RewindLink(ListDataLink& link) {
    link.cachedRow = -1;
    link.cachedKey[0] = 0;
    if (link.walkSlot != slots::kNoSlot) WalkBeforeFirst(link.walkSlot);
    if (link.recordSet) RecordSetCheck(link.recordSet);
    if (link.reader) ResetValueListReader(link.reader);
}

void CacheRow(ListDataLink& link, int32_t row, const uint8_t* key) {
    if (key[0] > shell::kCachedKeyMost) {
        RewindLink(link);
        return;
    }
    link.cachedRow = row;
    std::memcpy(link.cachedKey.data(), key, key[0] + 1u);
}

bool PositionOnRow(ListRecord& list, int32_t row, uint8_t* key) {
    key[0] = 0;
    ListDataLink* l = list.dataLink;
    if (!l || row < 0 || row >= list.rowCount) return false;
    bool found = false;
    switch (FormOf(list)) {
        case Form::kStoredKeys:
            found = GetListCell(&list, row, key) && key[0] > 0;
            break;
        case Form::kKeyWalk:
            found = l->walkSlot != slots::kNoSlot && WalkToRow(list, *l, row, key);
            break;
        case Form::kRecordSet:
            found = SetToRow(list, *l, row, key);
            break;
        case Form::kReader:
            found = ReaderToRow(list, *l, row, key);
            break;
        case Form::kNone:
            return false;
    }
    if (!found) {
        key[0] = 0;
        RewindLink(*l);
        return false;
    }
    // A reader's item text may be longer than a key: only keys are cached.
    if (FormOf(list) == Form::kReader && key[0] > shell::kCachedKeyMost) {
        l->cachedRow = row;
        l->cachedKey[0] = 0;
        return true;
    }
    CacheRow(*l, row, key);
    return true;
}

}  // namespace listlink

int32_t TakeListLinkStepsForTest() {
    const int32_t steps = listlink::g_steps;
    listlink::g_steps = 0;
    return steps;
}
