// The column lists of the text access: built from the layout walk, cached
// under catalogue key 41 of the document's third slot, checked against the
// layout's change stamp.
#include "exchange/column_lists.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "app/exchange/record_text.h"
#include "app/files/host_locks.h"
#include "app/slots/byte_order.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/cursors.h"

using namespace catalog;

using slots::Slot;

namespace {

// Caches, per table, the columns that a walk yields, so that the walk runs again only when the
// cached list is missing or its stamp differs. EnsureColumnLists comes first and decides whether
// RebuildList has to run; EnterColumnRecords then positions a slot on the list and ReadColumns
// decodes it. Heads (stamp and count) and column records lie in two sibling levels under the same
// table key. PutColumn and ReadColumns share one byte layout, so a change to either must be made
// in both.
constexpr uint8_t kStampId = column_heads::kStamp;
constexpr KeyPath kCountKey{column_heads::kCount};
constexpr int16_t kCheckCursor = 5, kRebuildCursor = 4;

// The table's key: the layout key, or K255.
const uint8_t* TableKey(const ObjectSpecifier& s) {
    // A zero length byte means that no layout was named, which selects the list of all fields.
    return s.layoutKey[0] ? s.layoutKey.data() : kAllFieldsLayout.data();
}

// A number kept as a 4-byte big-endian value; missing reads as 0.
uint32_t GetNumber(Slot slot, const uint8_t* key, bool* found = nullptr) {
    uint8_t value[256] = {};
    const bool there = SlotGet(slot, key, value);
    if (found) *found = there;
    uint32_t n = 0;
    // At most four bytes count, high byte first: a value of length 2 holding 01 02 gives 258. A
    // missing key skips the loop and leaves 0, so callers that must tell it from a stored 0 pass
    // `found`.
    for (int i = 1; there && i <= std::min<int>(value[0], 4); ++i) n = n << 8 | value[i];
    return n;
}
void PutNumber(Slot slot, const uint8_t* key, uint32_t n) {
    const uint8_t value[] = {4, uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    SlotPut(slot, key, value);
}

void PutColumn(Slot level, uint16_t n, const uint8_t* fieldRef, int32_t rows,
               const ColumnObject& object) {
    uint8_t record[columns::kRecordSize] = {};
    // The reference has 16 bytes of room, length byte included. One of length 20 is cut to its
    // first 15 characters, and the next line lowers the length byte to match, so a reader never
    // runs into the row count.
    std::memcpy(record, fieldRef, std::min<size_t>(size_t(fieldRef[0]) + 1, 16));
    record[0] = std::min<uint8_t>(fieldRef[0], 15);
    const auto urows = uint32_t(rows);
    const uint8_t head[] = {uint8_t(urows >> 24),
                            uint8_t(urows >> 16),
                            uint8_t(urows >> 8),
                            uint8_t(urows),
                            uint8_t(uint16_t(object.position) >> 8),
                            uint8_t(object.position)};
    std::memcpy(record + 16, head, sizeof head);
    std::memcpy(record + 22, &object.entry, sizeof object.entry);
    // The swap works on the copy in the record; the caller's object stays in memory order.
    SwapObjectEntry(record + 22);
    std::memcpy(record + columns::kAttributesAt, object.attributes, sizeof object.attributes);
    // Position -1 marks a column from the walk of all fields. Its record ends after the position,
    // so the entry and attributes copied above are not stored.
    const uint16_t size = object.position == -1 ? columns::kShortRecordSize : columns::kRecordSize;
    SlotPutSized(level, NumberedKey(n).data(), std::span<const uint8_t>(record, size));
}

// Rebuilds the list of the table: false when the walk could not begin.
bool RebuildList(DocumentRecord* d, Slot cache, const uint8_t* table, bool layout, uint32_t stamp) {
    PushCursor(kRebuildCursor);
    WorkSlot head, level;
    SlotCreateLevel(
        cache, KeyPath{top::kLayouts, column_cache::kColumns}.Add(KeyPathView::At(table)).data(),
        level.slot);
    SlotCreateLevel(cache,
                    KeyPath{top::kLayouts, column_cache::kHeads}.Add(KeyPathView::At(table)).data(),
                    head.slot);
    // Only a layout's list carries a stamp; the list of all fields is judged by its presence
    // alone.
    if (layout) PutNumber(head.slot, KeyPath{kStampId}.data(), stamp);
    uint16_t n = 0;
    ColumnWalk scan;
    const bool begun = BeginColumnWalk(d, table, 1, &scan);
    if (begun) {
        uint8_t ref[256] = {};
        ColumnObject object;
        int32_t rows = 1;
        while (NextColumnObject(&scan, ref, &object, &rows)) {
            // Portals are passed over before the number is raised, so the stored keys run from 1
            // without gaps: field, portal, field become records 1 and 2.
            if (object.entry.kind == kPortalObject) continue;
            PutColumn(level.slot, ++n, ref, rows, object);
        }
    }
    // This may run even when the walk did not begin, since a walk that is not open is merely
    // reset.
    EndColumnWalk(&scan);
    PutNumber(head.slot, kCountKey.data(), n);
    PopCursor();
    return begun;
}

// The stamp of the layout as its level in the first slot keeps it (0 when
// none), read under the shared lock of the layouts' directory; none when
// the user gave up waiting for that lock.
std::optional<uint32_t> LayoutStamp(DocumentRecord* d, const uint8_t* layout) {
    PushCursor(kCheckCursor);
    const KeyPath directory{top::kLayouts, column_cache::kHeads};
    // The lock is held across the read below and released right after it. Giving up returns no
    // value rather than 0, because 0 is a valid answer for a layout without a stamp.
    if (!LockHostKey(d->workingFile, directory.data(), 0)) {
        PopCursor();
        return std::nullopt;
    }
    KeyPath path{top::kLayouts, column_cache::kHeads};
    path.Add(KeyPathView::At(layout)).Add(kStampId);
    const uint32_t stamp = GetNumber(d->workingFile, path.data());
    UnlockHostKey(d->workingFile, directory.data());
    PopCursor();
    return stamp;
}

}  // namespace

// True means that the list for the specifier's table can be read. The list of all fields is seen
// to first, even when a layout is asked for, and a failure there ends the call.
bool EnsureColumnLists(const ObjectSpecifier& s) {
    DocumentRecord* d = s.document;
    WorkSlot cache, heads;
    const KeyPath cacheKey{top::kColumnCache};
    SlotOpenLevel(d->scratchFile, cacheKey.data(), cache.slot);
    SlotOpenLevel(cache.slot, KeyPath{top::kLayouts, column_cache::kHeads}.data(), heads.slot);
    // The list of all fields; its absence drops every table's list.
    bool allFields = true;
    if (!SlotKeyExists(heads.slot, kAllFieldsLayout.data())) {
        // A fresh walk: the search above moved the slot.
        WorkSlot walk;
        SlotOpenLevel(cache.slot, KeyPath{top::kLayouts, column_cache::kHeads}.data(), walk.slot);
        std::vector<std::array<uint8_t, 256>> keys;
        std::array<uint8_t, 256> key{};
        while (SlotNextKey(walk.slot, key.data())) keys.push_back(key);
        // The keys were gathered beforehand, so the deletes do not disturb the walk over the same
        // level. With its head gone, a layout's list fails the `found` test below and is built
        // again when next asked for.
        for (const auto& k : keys) SlotDelete(heads.slot, k.data());
        allFields = RebuildList(d, cache.slot, kAllFieldsLayout.data(), false, 0);
    }
    if (!s.layoutKey[0] || !allFields) return allFields;
    const uint8_t* layout = s.layoutKey.data();
    const std::optional<uint32_t> read = LayoutStamp(d, layout);
    if (!read) return false;
    const uint32_t stamp = *read;
    KeyPath cached;
    cached.Add(KeyPathView::At(layout)).Add(kStampId);
    bool found = false;
    const uint32_t cachedStamp = GetNumber(heads.slot, cached.data(), &found);
    // Equal numbers are not enough: a layout without a stamp reads as 0, and so does a list never
    // cached. `found` keeps that pair from passing as a match.
    if (found && cachedStamp == stamp) return true;
    // A stale list of the layout being edited waits until it is saved.
    if (SameKey(layout, d->currentLayoutKey.data()) && d->layoutUnsaved) return false;
    // The stamp stored is the one read before the walk. If the layout's stamp changes meanwhile,
    // the next call sees a difference and rebuilds.
    return RebuildList(d, cache.slot, layout, true, stamp);
}

// Reaches the level that RebuildList fills, by one path from the scratch file. Call it after
// EnsureColumnLists has returned true for the same specifier.
void EnterColumnRecords(const ObjectSpecifier& s, Slot slot) {
    SlotFindLevel(s.document->scratchFile,
                  KeyPath{top::kColumnCache, top::kLayouts, column_cache::kColumns}
                      .Add(KeyPathView::At(TableKey(s)))
                      .data(),
                  slot);
}

namespace columns {

std::vector<Column> ReadColumns(Slot level) {
    std::vector<Column> list;
    uint8_t key[256] = {};
    uint8_t record[kRecordSize];
    uint16_t length = 0;
    while (SlotNextSized(level, key, std::span(record, kRecordSize), &length)) {
        // A record without a full reference, row count and position is skipped.
        if (length < kShortRecordSize) continue;
        // The buffer is reused for each record, so without this a 22-byte record would take its
        // entry and attributes from the one read before it.
        std::fill(record + length, record + kRecordSize, uint8_t(0));
        Column c;
        std::memcpy(c.fieldRef, record, 16);
        c.fieldRef[0] = std::min<uint8_t>(c.fieldRef[0], 15);
        c.rows = int32_t(uint32_t(record[16]) << 24 | uint32_t(record[17]) << 16 |
                         uint32_t(record[18]) << 8 | record[19]);
        // The bytes FF FF make 65535, which the cast turns back into -1.
        c.object.position = int16_t(record[20] << 8 | record[21]);
        // Undoes the swap made in PutColumn. A short record has only zeros here, so its entry
        // comes back with kind 0, not the 10 that the walk gave it.
        SwapObjectEntry(record + 22);
        std::memcpy(&c.object.entry, record + 22, sizeof c.object.entry);
        std::memcpy(c.object.attributes, record + kAttributesAt, sizeof c.object.attributes);
        list.push_back(c);
    }
    return list;
}

}  // namespace columns
