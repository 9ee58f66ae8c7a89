// The current layout's parts: read, defaulted, written back and measured.
#include "app/layout/layout_parts.h"

#include <algorithm>
#include <cstring>

#include "app/files/documents.h"
#include "app/layout/current_layout.h"
#include "app/layout/layout_object_kinds.h"
#include "app/slots/big_endian.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/memory_calls.h"

namespace {

// The stored record's first byte counts the bytes after it and not itself, hence one less than the
// whole.
constexpr uint8_t kRecordLength = kPartRecordBytes - 1;
constexpr KeyPath kPartsLevel{catalog::layout::kParts};
constexpr KeyPath kPartRecordKey{catalog::layout_part::kRecord};
constexpr KeyPath kCounterKey{catalog::kBeforeFirst};

// Where a part list entry keeps what the landed entry has no field for:
// options (low byte first), fill pattern, the kept byte, the fill colour
// (low byte first) and the page-break count.
constexpr size_t kOptionsAt = 0, kFillPatternAt = 2, kKeptAt = 3, kFillColorAt = 4,
                 kBreakEveryAt = 8;

// Each byte is widened before its shift, so a top byte of 0x80 or more never lands in the sign bit
// of an int. Bytes 56 34 12 00 (hex) give 0x00123456.
uint32_t Little32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void PutLittle32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// PartOfEntry is the inverse and reads the same places, so a field moved here must move there too.
// The entry starts zeroed, which leaves any byte of rest without a field at 0.
LayoutPartEntry EntryOfPart(const PartRecord& r) {
    LayoutPartEntry e{};
    e.top = r.top;
    e.height = r.height;
    e.kind = r.kind;
    std::memcpy(e.breakField, r.breakField.data(), sizeof e.breakField);
    e.rest[kOptionsAt] = uint8_t(r.options), e.rest[kOptionsAt + 1] = uint8_t(r.options >> 8);
    e.rest[kFillPatternAt] = r.fillPattern;
    e.rest[kKeptAt] = r.kept;
    PutLittle32(e.rest + kFillColorAt, r.fillColor);
    e.rest[kBreakEveryAt] = uint8_t(r.breakEvery);
    // The cast to unsigned comes before the shift so that a negative count keeps its bit pattern:
    // -2 is stored as FE, then FF, and PartOfEntry joins them back to -2.
    e.rest[kBreakEveryAt + 1] = uint8_t(uint16_t(r.breakEvery) >> 8);
    return e;
}

// The pointer leads straight into the handle's block. Growing the list may move that block, so
// fetch the pointer again after any AppendPart.
LayoutPartEntry* Parts(const DocumentRecord* d) {
    return d->layoutParts ? reinterpret_cast<LayoutPartEntry*>(*d->layoutParts) : nullptr;
}

// A part deleted for undo stays in the list and in layoutPartCount; code that measures or looks up
// parts has to pass over it with this test.
bool IsReal(const LayoutPartEntry& e) {
    return (PartOfEntry(e).options & kPartDeletedForUndo) == 0;
}

// Appends the entry; false when the list cannot grow.
bool AppendPart(DocumentRecord* d, const LayoutPartEntry& entry) {
    if (!d->layoutParts) d->layoutParts = NewHandle(0);
    if (!d->layoutParts) return false;
    const auto size = uint32_t((d->layoutPartCount + 1) * sizeof entry);
    SetHandleSize(d->layoutParts, size);
    // The count goes up only once the block has its new size and the entry is copied in, so a
    // failed growth leaves the list's contents and count as they were.
    if (MemError() != noErr || GetHandleSize(d->layoutParts) != size) return false;
    std::memcpy(Parts(d) + d->layoutPartCount, &entry, sizeof entry);
    ++d->layoutPartCount;
    return true;
}

// Where a part of the kind stands in the kind order: after every part of
// a lower kind (a sub-summary after the others of its side).
int16_t InsertPosition(const DocumentRecord* d, uint8_t kind) {
    // The last entry whose kind is not higher decides the place. With kinds 1, 3, 3, 5 and a new
    // 3, the position ends at 3, before the 5. An empty list gives 0, and the null pointer is then
    // never read.
    const LayoutPartEntry* parts = Parts(d);
    int16_t at = 0;
    for (int16_t i = 0; i < d->layoutPartCount; ++i)
        if (parts[i].kind <= kind) at = int16_t(i + 1);
    return at;
}

}  // namespace

LayoutPartEntry PartEntryOf(const PartRecord& record) {
    return EntryOfPart(record);
}

std::optional<PartRecord> ParsePartRecord(std::span<const uint8_t, kPartRecordBytes> b) {
    // Only the length byte and the kind can refuse a record; the numbers that follow are taken as
    // they are.
    if (b[0] != kRecordLength || b[1] > kLastPartKind) return std::nullopt;
    PartRecord r;
    r.kind = b[1];
    r.options = Stored16(&b[2]);
    r.breakEvery = int16_t(Stored16(&b[4]));
    r.top = int16_t(Stored16(&b[6]));
    r.height = int16_t(Stored16(&b[8]));
    std::copy_n(&b[10], r.breakField.size(), r.breakField.begin());
    if (r.breakField[0] >= r.breakField.size()) r.breakField[0] = 0;  // runs past its room
    r.fillPattern = b[26];
    r.kept = b[27];
    // The colour is held low byte first, unlike the 16-bit numbers above, which go through
    // Stored16.
    r.fillColor = Little32(&b[28]);
    return r;
}

// Offsets must match ParsePartRecord one for one. The kind is written unchecked, so it has to be
// within kLastPartKind already, or the next read refuses the record.
std::array<uint8_t, kPartRecordBytes> PartRecordBytes(const PartRecord& r) {
    std::array<uint8_t, kPartRecordBytes> b{};
    b[0] = kRecordLength;
    b[1] = r.kind;
    Store16(&b[2], r.options);
    Store16(&b[4], uint16_t(r.breakEvery));
    Store16(&b[6], uint16_t(r.top));
    Store16(&b[8], uint16_t(r.height));
    std::copy(r.breakField.begin(), r.breakField.end(), &b[10]);
    b[26] = r.fillPattern;
    b[27] = r.kept;
    PutLittle32(&b[28], r.fillColor);
    return b;
}

PartRecord PartOfEntry(const LayoutPartEntry& e) {
    PartRecord r;
    r.kind = e.kind;
    r.top = e.top;
    r.height = e.height;
    std::memcpy(r.breakField.data(), e.breakField, r.breakField.size());
    // The second byte is the high one: 34 then 12 (hex) gives 0x1234.
    r.options = uint16_t(e.rest[kOptionsAt] | e.rest[kOptionsAt + 1] << 8);
    r.fillPattern = e.rest[kFillPatternAt];
    r.kept = e.rest[kKeptAt];
    r.fillColor = Little32(e.rest + kFillColorAt);
    r.breakEvery = int16_t(e.rest[kBreakEveryAt] | e.rest[kBreakEveryAt + 1] << 8);
    return r;
}

// A list already in memory is left alone, so edits not yet saved survive a second call. To read
// the stored parts again, call DisposePartList first.
void LoadPartList(DocumentRecord* d) {
    if (d->layoutParts) return;
    WorkSlot layout, parts, part;
    if (OpenLayoutListLevel(d->currentLayout, layout.slot) &&
        SlotFindLevel(layout.slot, kPartsLevel.data(), parts.slot)) {
        // The walk starts after the serial counter; each step puts the
        // cursor back on the key it reached, as a look-up moves it.
        std::array<uint8_t, 256> key{};
        CopyKey(key, kCounterKey.data());
        SlotKeyExists(parts.slot, key.data());
        while (SlotNextKey(parts.slot, key.data())) {
            std::array<uint8_t, kPartRecordBytes> bytes{};
            uint16_t length = 0;
            const bool read = SlotFindLevel(parts.slot, key.data(), part.slot) &&
                              SlotGetSized(part.slot, kPartRecordKey.data(), bytes, &length) &&
                              length == kPartRecordBytes;
            // A part without its record is skipped.
            if (const auto record = read ? ParsePartRecord(bytes) : std::nullopt)
                if (!AppendPart(d, EntryOfPart(*record))) break;
            SlotKeyExists(parts.slot, key.data());
        }
    }
    // This also covers a layout whose level or part list could not be opened, and one where no
    // record could be parsed.
    if (d->layoutPartCount == 0) DefaultPartsForNewLayout(d);
    // The tops that came with the records are replaced here; the order of the entries and their
    // heights decide where parts stand.
    RecomputePartTops(d);
}

void SavePartList(DocumentRecord* d) {
    // Without a list in memory there is nothing to write, and going on would delete the stored
    // parts.
    if (!d->layoutParts) return;
    RecomputePartTops(d);
    WorkSlot layout, parts, part;
    if (!OpenLayoutListLevel(d->currentLayout, layout.slot)) return;
    // The old level goes as a whole, so parts that are no longer in the list leave no record
    // behind. The records are then written anew in list order.
    SlotDelete(layout.slot, kPartsLevel.data());
    SlotCreateLevel(layout.slot, kPartsLevel.data(), parts.slot);
    for (int16_t i = 0; i < d->layoutPartCount; ++i) {
        std::array<uint8_t, 256> serial{};
        NextSerialNumber(parts.slot, serial.data());
        SlotCreateLevel(parts.slot, serial.data(), part.slot);
        const auto bytes = PartRecordBytes(PartOfEntry(Parts(d)[i]));
        (void)SlotPutSized(part.slot, kPartRecordKey.data(), bytes);
    }
}

void DisposePartList(DocumentRecord* d) {
    if (d->layoutParts) DisposeHandle(d->layoutParts);
    // The null handle is what lets LoadPartList read again, and the count must drop with it, since
    // the loops over the parts run on the count and do not test the handle.
    d->layoutParts = nullptr;
    d->layoutPartCount = 0;
    d->selectedPart = -1;
}

void AddPartOfKind(DocumentRecord* d, uint8_t kind, int16_t height) {
    PartRecord r;
    r.kind = kind;
    r.height = height;
    // The position is found before the append, so the new entry is not compared with itself.
    const int16_t at = InsertPosition(d, kind);
    if (!AppendPart(d, EntryOfPart(r))) return;
    LayoutPartEntry* parts = Parts(d);
    // The new entry stands last and is turned into its place while the others keep their order:
    // with the position 1, A B C N becomes A N B C.
    std::rotate(parts + at, parts + d->layoutPartCount - 1, parts + d->layoutPartCount);
    RecomputePartTops(d);
}

// The kinds decide the order, not the sequence of these calls. On an empty list the tops come to
// 0, 19 and 253, and the layout is 271 high.
void DefaultPartsForNewLayout(DocumentRecord* d) {
    AddPartOfKind(d, kPartHeader, 19);
    AddPartOfKind(d, kPartBody, 234);
    AddPartOfKind(d, kPartFooter, 18);
}

void RecomputePartTops(DocumentRecord* d) {
    LayoutPartEntry* parts = Parts(d);
    // The sum is kept in 32 bits because the heights together can pass what the 16-bit top holds;
    // a stored top stops at 32767.
    int32_t top = 0;
    for (int16_t i = 0; i < d->layoutPartCount; ++i) {
        parts[i].top = int16_t(std::min<int32_t>(top, INT16_MAX));
        // A part deleted for undo gets a top but takes no room, and a negative height counts as 0.
        // Heights 19, 50 (deleted) and 234 give the tops 0, 19 and 19.
        if (IsReal(parts[i])) top += std::max<int16_t>(parts[i].height, 0);
    }
}

int16_t FindPartOfKind(const DocumentRecord* d, uint8_t kind) {
    const LayoutPartEntry* parts = Parts(d);
    for (int16_t i = 0; i < d->layoutPartCount; ++i)
        if (parts[i].kind == kind && IsReal(parts[i])) return i;
    return -1;
}

int32_t LayoutHeight(const DocumentRecord* d) {
    // The bottom of the last real part is the height of the whole, which holds only while the tops
    // are current, so RecomputePartTops must follow any change of heights or order.
    const LayoutPartEntry* parts = Parts(d);
    for (int16_t i = int16_t(d->layoutPartCount - 1); i >= 0; --i)
        if (IsReal(parts[i])) return int32_t(parts[i].top) + parts[i].height;
    return 0;
}

void ComputeBodyMetrics(DocumentRecord* d) {
    const int16_t summary = FindPartOfKind(d, kPartLeadingGrandSummary);
    d->leadingSummaryHeight = summary >= 0 ? Parts(d)[summary].height : int16_t(0);
    d->bodyPart = FindPartOfKind(d, kPartBody);
    d->bodyTop = d->bodyPart >= 0 ? Parts(d)[d->bodyPart].top : int16_t(0);
    // The bottom starts at the part's own edge and can only move down. With a body from 19 to 253,
    // a counted field from 240 to 270 moves it to 270, and bodyHeight becomes 251.
    int32_t bodyBottom = d->bodyPart >= 0 ? d->bodyTop + Parts(d)[d->bodyPart].height : 0;
    Handle list = nullptr;
    int16_t count = 0;
    LockLayout(d, &list, &count);
    int32_t width = 0;
    for (int16_t i = 0; list && i < count; ++i) {
        const LayoutObjectEntry& e = *LayoutObjectAt(list, i);
        if (e.state & kObjectDeletedForUndo) continue;
        // The width is the furthest right edge among the objects not deleted for undo, whichever
        // part they stand in.
        width = std::max<int32_t>(width, e.bounds.right);
        // Field objects whose top lies in the body end inside it (class 3
        // stays out: a field that is no part of the record's body).
        if (d->bodyPart >= 0 && e.kind == kLayoutFieldObject && e.kindBytes[2] != 3 &&
            e.bounds.top >= d->bodyTop && e.bounds.top < bodyBottom)
            bodyBottom = std::max<int32_t>(bodyBottom, e.bounds.bottom);
    }
    UnlockLayout(d);
    d->bodyHeight = int16_t(std::clamp<int32_t>(bodyBottom - d->bodyTop, 0, INT16_MAX));
    d->layoutWidth = int16_t(std::clamp<int32_t>(width, 0, INT16_MAX));
}

// Only the option and two flags change here; nothing is laid out or drawn during the call.
void ToggleLabelOrientation(DocumentRecord* d) {
    d->viewOptions = uint16_t(d->viewOptions ^ kViewOptionVerticalLabels);
    d->labelsNeedLayout = 1;
    d->layoutUnsaved = 1;
}
