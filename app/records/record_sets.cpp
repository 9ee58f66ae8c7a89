// Record sets: walks of a field's index level in the document's fifth slot.
#include "app/records/record_sets.h"

#include <cstring>
#include <new>

#include "app/files/host_locks.h"
#include "app/files/level_transfer.h"
#include "app/records/find_requests.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/progress.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;

constexpr uint8_t kWordEntry = 'W';
constexpr uint8_t kWholeValueEntry = 'V';
// Catalogue key 255: sorts after the keys of one byte below it; a level's
// place on it is (nearly) its end.
constexpr KeyPath kLastCatalogKey{kPastLast};

RecordSet* g_sets = nullptr;

bool SameIndex(const RecordSet& a, const RecordSet& b) {
    return a.indexSlot == b.indexSlot && SameKey(a.indexKey.data(), b.indexKey.data());
}

// Another open set walks the same copied level.
bool LevelShared(const RecordSet& set) {
    for (const RecordSet* s = g_sets; s; s = s->next)
        if (s != &set && SameIndex(*s, set)) return true;
    return false;
}

void Unlink(RecordSet* set) {
    for (RecordSet** p = &g_sets; *p; p = &(*p)->next)
        if (*p == set) {
            *p = set->next;
            return;
        }
}

// Puts the slot past its level's last key: on catalogue key 255 (or where it
// would be), then over the few keys that sort after it. Whether key 255 is
// there.
bool ToLevelEnd(Slot slot) {
    const bool has = SlotKeyExists(slot, kLastCatalogKey.data());
    uint8_t key[kReturnedKeyRoom];
    while (SlotNextKey(slot, key)) {
    }
    return has;
}

bool Accepted(const RecordSet& set, const uint8_t* value) {
    if (value[0] == 0) return true;
    if (value[0] != 1) return false;
    return set.mode == kRecordSetWords ? value[1] == kWordEntry : value[1] == kWholeValueEntry;
}

void CopyOut(const uint8_t* key, uint8_t* out) {
    if (out) std::memcpy(out, key, key[0] + 1u);
}

// Copies the index level from the first slot into the fifth: 0, 1 when
// the user cancelled, 3153 when the first slot has no such level.
int16_t CopyIndexLevel(DocumentRecord* d, const uint8_t* key) {
    const Slot first = d->workingFile, into = d->writableFile;
    if (IsHostLockedCacheDoc(d)) {
        DownloadLevel(first, into, key, key, kDownloadCreate | kDownloadHostLocks | kDownloadIndex);
        return 0;
    }
    if (!LockHostKey(first, key, kLockShared)) return 1;  // given up waiting: as cancelled
    int16_t result = 0;
    if (IsCachedDoc(d)) {
        DownloadLevel(first, into, key, key, kDownloadCreate | kDownloadIndex);
    } else if (!SlotKeyExists(first, key)) {
        result = kRecordSetNoIndex;
    } else {
        // A display without a dialog (id 0): the copy polls it, and Escape
        // cancels.
        ProgressRef progress = nullptr;
        StartProgress(&progress, 1, 0, 0, 0);
        // The key with an empty last component: an empty level the copy fills.
        const KeyPath level = KeyPath().Add(KeyPathView::At(key)).EndEmpty();
        const uint8_t empty[1] = {0};
        SlotPut(into, level.data(), empty);
        SlotKeyExists(first, key);
        if (SlotCopyNodeWithProgress(first, into, progress)) {
            SlotDelete(into, key);
            result = 1;
        }
        EndProgress(&progress);
    }
    UnlockHostKey(first, key);
    return result;
}

// One accepted entry forwards or backwards: the records of the current word,
// then those of the next (previous) words, each word's last record first
// when walking back.
bool Step(RecordSet* set, bool forward, uint8_t* word, uint8_t* recordKey) {
    uint8_t key[kReturnedKeyRoom];
    uint8_t value[256];
    for (;;) {
        if (set->inWord && (forward ? SlotNext(set->recordSlot, key, value)
                                    : SlotPrev(set->recordSlot, key, value))) {
            if (!Accepted(*set, value)) continue;
            CopyOut(set->word.data(), word);
            CopyOut(key, recordKey);
            return true;
        }
        set->inWord = false;
        if (!(forward ? SlotNextKey(set->listSlot, set->word.data())
                      : SlotPrevKey(set->listSlot, set->word.data()))) {
            // Run off an end: the set stands beyond it, so that a step the
            // other way yields the entry at that end.
            if (forward)
                ToLevelEnd(set->listSlot);
            else
                SlotCheckRootKey(set->listSlot);
            return false;
        }
        SlotSetPtr(set->listSlot, set->recordSlot);
        if (!forward) ToLevelEnd(set->recordSlot);
        set->inWord = true;
    }
}

}  // namespace

void ClearRecordSetList() {
    g_sets = nullptr;
}

int16_t BuildRecordSet(const FieldRefRecord* field, uint8_t mode, RecordSet** out) {
    *out = nullptr;
    DocumentRecord* d = field->resolved;
    if (!d) return kFindNoDocument;
    if (const int16_t e = BuildFieldIndex(d->workingFile, field->fieldKey.data(), nullptr))
        return e;
    Handle h = NewHandle(sizeof(RecordSet));
    if (!h) return MemError();
    HLock(h);
    auto* set = new (*h) RecordSet;
    set->handle = h;
    const uint8_t* fieldKey = field->fieldKey.data();
    SetKey(set->indexKey, KeyPath{top::kIndexes}.Add(KeyPathView::At(fieldKey)).data());
    set->indexSlot = d->writableFile;
    set->separate = d->writableFile != d->workingFile;
    int16_t result = 0;
    if (set->separate && !LevelShared(*set)) result = CopyIndexLevel(d, set->indexKey.data());
    if (result != 0) {
        set->~RecordSet();
        DisposeHandle(h);
        return result;
    }
    NewSlot(&set->listSlot);
    SlotOpenLevel(set->indexSlot, set->indexKey.data(), set->listSlot);
    set->next = g_sets;
    g_sets = set;
    NewSlot(&set->recordSlot);
    set->mode = mode;
    set->savedSlot = kNoSlot;
    *out = set;
    return 0;
}

void DisposeRecordSet(RecordSet** setPtr) {
    RecordSet* set = *setPtr;
    if (!set) return;
    Unlink(set);
    if (set->separate && !LevelShared(*set)) SlotDelete(set->indexSlot, set->indexKey.data());
    SlotFreeId(set->listSlot);
    SlotFreeId(set->recordSlot);
    if (set->savedSlot != kNoSlot) SlotFreeId(set->savedSlot);
    Handle h = set->handle;
    set->~RecordSet();
    DisposeHandle(h);
    *setPtr = nullptr;
}

void SetRecordSetMode(uint8_t mode, RecordSet* set) {
    if (set->mode == kRecordSetSuspect) ReportFileAlert(false, set->indexSlot);
    set->mode = mode;
    RecordSetCheck(set);
}

void RecordSetSavePosition(RecordSet* set) {
    if (set->savedSlot != kNoSlot) return;
    NewSlot(&set->savedSlot);
    SlotCopyPtr(set->listSlot, set->savedSlot);
}

void RecordSetRestorePosition(RecordSet* set) {
    if (set->savedSlot == kNoSlot) return;
    SlotCopyPtr(set->savedSlot, set->listSlot);
    SlotFreeId(set->savedSlot);
    set->savedSlot = kNoSlot;
    set->inWord = false;
}

void RecordSetCheck(RecordSet* set) {
    SlotCheckRootKey(set->listSlot);
    set->inWord = false;
}

bool RecordSetHasFirst(RecordSet* set) {
    set->inWord = false;
    return ToLevelEnd(set->listSlot);
}

bool RecordSetNext(RecordSet* set, uint8_t* word, uint8_t* recordKey) {
    return Step(set, true, word, recordKey);
}

bool RecordSetPrev(RecordSet* set, uint8_t* word, uint8_t* recordKey) {
    return Step(set, false, word, recordKey);
}

bool RecordSetNextWordEntry(RecordSet* set, uint8_t* word, uint8_t* recordKey) {
    set->inWord = false;
    return Step(set, true, word, recordKey);
}

bool RecordSetNextWord(RecordSet* set, uint8_t* word) {
    uint8_t next[kReturnedKeyRoom];
    do {
        if (!RecordSetNext(set, next, nullptr)) return false;
    } while (word[0] != 0 && SameKey(next, word));
    std::memcpy(word, next, next[0] + 1u);
    return true;
}
