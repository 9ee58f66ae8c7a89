// Writers of a layout's stored object records.
#include "app/layout/object_writers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "app/slots/catalog_ids.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/typed_long_values.h"
#include "toolbox/memory.h"
#include "toolbox/para_styles.h"

namespace {

// 16-bit words of an attribute record, by offset.
constexpr uint8_t kRecordWords[] = {0, 2, 4, 8, 14, 16, 18, 28, 30, 36, 58, 104, 110, 138, 140};

// The key starts with its length byte, which is left out of the path component. Callers check ok()
// on the result before using it.
KeyPath ObjectKey(const KeyPath& layout, uint8_t level, const uint8_t* key) {
    return KeyPath(layout).Add(level).Add(std::span(key + 1, key[0]));
}

// Empty input gives a handle of size zero, so null means that the allocation failed.
Handle HandleOf(std::span<const uint8_t> bytes) {
    Handle h = nullptr;
    if (MemNewHandle(&h, uint32_t(bytes.size()), 0) != 0 || !h) return nullptr;
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// The bytes as a long value at path through put (which may swap them).
bool PutBytes(slots::Slot file, const KeyPath& path, std::span<const uint8_t> bytes,
              void (*put)(slots::Slot, const uint8_t*, Handle, int32_t)) {
    Handle h = HandleOf(bytes);
    // The handle already exists when the path is checked, so a bad path has to dispose of it here.
    if (!h || !path.ok()) {
        if (h) MemDisposeHandle(h);
        return false;
    }
    // The writer works on this private handle, so any swapping it does leaves the caller's bytes
    // alone. It reports nothing back: true means that the value was handed over.
    put(file, path.data(), h, int32_t(bytes.size()));
    MemDisposeHandle(h);
    return true;
}

}  // namespace

bool WriteLayoutObjectList(slots::Slot file, const KeyPath& layout,
                           std::span<const uint8_t> entries) {
    return PutBytes(file, KeyPath(layout).Add(4), entries, SlotBigPutObjects);
}

bool WriteObjectAttributes(slots::Slot file, const KeyPath& layout, const uint8_t* key,
                           std::span<const uint8_t> record) {
    std::vector<uint8_t> stored(record.begin(), record.end());
    // A word is swapped only if both its bytes lie in the record: one of 18 bytes has the words up
    // to 16 swapped and the later offsets skipped.
    for (uint8_t at : kRecordWords)
        if (size_t(at) + 2 <= stored.size()) std::swap(stored[at], stored[at + 1u]);
    const KeyPath path = ObjectKey(layout, 3, key);
    return path.ok() && SlotPutSized(file, path.data(), stored);
}

bool WriteObjectParaStyle(slots::Slot file, const KeyPath& layout, const uint8_t* key,
                          const void* paraStyle, int16_t justification) {
    // A default style needs no record, so writing nothing counts as success.
    if (QTEIsDefaultParaStyle(paraStyle, justification, 0)) return true;
    const KeyPath path = ObjectKey(layout, kObjectParaStyles, key);
    Handle scrap = nullptr;
    if (!path.ok() || MemNewHandle(&scrap, 0, 0) != 0 || !scrap) return false;
    const bool made = QTEParaScrapFromParaStyle(scrap, paraStyle);
    // The scrap starts at size zero and is filled by the conversion, so its size can be read only
    // afterwards.
    uint32_t size = 0;
    MemGetHandleSize(scrap, &size);
    if (made) SlotBigPutParaScrap(file, path.data(), scrap, int32_t(size));
    MemDisposeHandle(scrap);
    return made;
}

bool WriteObjectStyledText(slots::Slot file, const KeyPath& layout, const uint8_t* key,
                           std::span<const uint8_t> styledText) {
    const KeyPath path = ObjectKey(layout, catalog::layout::kTabNumbers, key);
    // Cut to the largest single value, then down to whole 16-bit words by clearing the lowest bit:
    // 301 bytes become 300.
    const size_t whole = std::min<size_t>(styledText.size(), slots::kPutValueMax) & ~size_t(1);
    return path.ok() && SlotPutSized(file, path.data(), styledText.first(whole));
}

bool WriteObjectText(slots::Slot file, const KeyPath& layout, const uint8_t* key,
                     std::span<const uint8_t> text) {
    // Goes through a handle as a long value, so the kPutValueMax cut of WriteObjectStyledText does
    // not apply.
    return PutBytes(file, ObjectKey(layout, 5, key), text, SlotBigPut);
}
