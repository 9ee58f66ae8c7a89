// Attribute records of layout objects and the field reference of a field
// object's entry.
#include "app/layout/object_records.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <span>

#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"

namespace {

constexpr uint8_t kFieldKind = 0, kTextKind = 1, kPortalKind = 11;
// The last header word, at 16, ends exactly at 18. A text record with formats stops at 138, where
// a field's further setting begins.
constexpr size_t kHeaderBytes = 18, kTextWithFormatsBytes = 138;
// A text object's kind word 1: its record carries the three formats.
constexpr uint16_t kTextCarriesFormats = 0x0008;

// Big-endian words of the record: the header's, then those of the number,
// date and time formats, then the field's further setting.
constexpr std::array<uint8_t, 6> kHeaderWords = {0, 2, 4, 8, 14, 16};
constexpr std::array<uint8_t, 7> kFormatWords = {18 + 0, 18 + 10, 18 + 12, 18 + 18,
                                                 54 + 4, 104 + 0, 104 + 6};
constexpr uint8_t kFieldSettingWord = 138;

// Swapping twice restores the bytes, so the same offset lists serve both reading and writing.
void SwapWords(uint8_t* record, std::span<const uint8_t> offsets) {
    for (uint8_t at : offsets) std::swap(record[at], record[at + 1]);
}

}  // namespace

// The buffer must hold kObjectAttributeRoom bytes. They are cleared first, so an object without a
// key of its own reads as all zeros.
void ReadObjectAttributes(int16_t index, const LayoutObjectEntry& entry, uint8_t* buffer) {
    std::memset(buffer, 0, kObjectAttributeRoom);
    if (!HasOwnKey(entry)) return;
    const slots::Slot slot = LayoutAttributeSlot(index);
    uint16_t length = 0;
    if (slot == slots::kNoSlot ||
        !SlotGetSized(slot, entry.ownKey, std::span(buffer, kObjectAttributeRoom), &length))
        return;
    // Records of other kinds, portals among them, stay in stored byte order; WriteObjectAttributes
    // likewise writes a portal's record unswapped.
    if (entry.kind != kFieldKind && entry.kind != kTextKind) return;
    SwapWords(buffer, kHeaderWords);
    if (entry.kind == kTextKind && length == kHeaderBytes) return;
    SwapWords(buffer, kFormatWords);
    if (entry.kind == kFieldKind) SwapWords(buffer, std::span(&kFieldSettingWord, 1));
}

bool GiveObjectOwnKey(int16_t index, LayoutObjectEntry* entry) {
    if (HasOwnKey(*entry)) return true;
    const slots::Slot slot = LayoutAttributeSlot(index);
    if (slot == slots::kNoSlot) return false;
    uint8_t serial[256] = {};
    NextSerialNumber(slot, serial);
    // The serial number starts with its length byte. It must be non-empty and fit the entry
    // together with that byte, or the entry stays unchanged.
    if (serial[0] == 0 || serial[0] >= sizeof entry->ownKey) return false;
    std::memcpy(entry->ownKey, serial, size_t(serial[0]) + 1);
    return true;
}

void WriteObjectAttributes(int16_t index, LayoutObjectEntry* entry, const uint8_t* record) {
    size_t length = 0;
    if (entry->kind == kFieldKind)
        length = kObjectAttributeRoom;
    else if (entry->kind == kTextKind)
        length = entry->kindWord1 & kTextCarriesFormats ? kTextWithFormatsBytes : kHeaderBytes;
    else if (entry->kind == kPortalKind)
        length = kHeaderBytes;
    // The record is stored under the object's own key, so the key has to exist first. The entry
    // may come back changed, and the caller has to keep it to find the record again.
    if (!GiveObjectOwnKey(index, entry)) return;
    // The words are swapped in a copy, which leaves the caller's record in memory order.
    uint8_t copy[kObjectAttributeRoom] = {};
    std::memcpy(copy, record, length);
    if (entry->kind != kPortalKind) {
        SwapWords(copy, kHeaderWords);
        if (length > kHeaderBytes) SwapWords(copy, kFormatWords);
        if (entry->kind == kFieldKind) SwapWords(copy, std::span(&kFieldSettingWord, 1));
    }
    (void)SlotPutSized(LayoutAttributeSlot(index), entry->ownKey, std::span(copy, length));
}

void GetFieldObjectKeys(const LayoutObjectEntry& entry, uint8_t* field, uint8_t* relation) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&entry);
    CopyKey({field, kFieldObjectKeyRoom}, bytes + kFieldObjectKeyAt);
    CopyKey({relation, kFieldObjectKeyRoom}, bytes + kFieldObjectRelationAt);
}

void SetFieldObjectKeys(LayoutObjectEntry* entry, const uint8_t* field, const uint8_t* relation) {
    auto* bytes = reinterpret_cast<uint8_t*>(entry);
    // One call clears both keys, which relies on the relation's room following the field's
    // directly. Since this comes before the copying, neither source may point into the entry
    // itself.
    std::memset(bytes + kFieldObjectKeyAt, 0, 2 * kFieldObjectKeyRoom);
    CopyKey({bytes + kFieldObjectKeyAt, kFieldObjectKeyRoom}, field);
    CopyKey({bytes + kFieldObjectRelationAt, kFieldObjectKeyRoom}, relation);
}

int16_t FieldRepetitionsShown(const LayoutObjectEntry& entry) {
    // The sign is kept and nothing is clamped, unlike in ShownRepetitions: negative still means
    // side by side.
    return int16_t(entry.kindWord1);
}
