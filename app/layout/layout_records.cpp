// Layout records, least form: the level of each layout and the order list.
#include "app/layout/layout_records.h"

#include <array>
#include <cstring>

namespace {

constexpr uint8_t kLayoutsId = 4, kOrderId = 3, kObjectsId = 5;

// The caller owns the slot and must give it back with SlotFreeId.
slots::Slot NewWork() {
    slots::Slot s = slots::kNoSlot;
    NewSlot(&s);
    return s;
}

// Positions `into` in the level K4/kind, made when missing.
void OpenKindLevel(slots::Slot file, uint8_t kind, slots::Slot into) {
    // A path is its total length, then each component with its own length: 2, 1, id.
    const uint8_t layouts[] = {2, 1, kLayoutsId};
    const uint8_t level[] = {2, 1, kind};
    const slots::Slot top = NewWork();
    SlotOpenLevel(file, layouts, top);
    SlotOpenLevel(top, level, into);
    SlotFreeId(top);
}

// The id component as a key path of its own.
std::array<uint8_t, 257> IdPath(const uint8_t* id) {
    // An id of bytes 2, A, B becomes 3, 2, A, B. The id may have at most 254 bytes, so that the
    // path's length still fits in one byte.
    std::array<uint8_t, 257> p{};
    p[0] = uint8_t(id[0] + 1);
    std::memcpy(&p[1], id, 1u + id[0]);
    return p;
}

}  // namespace

int32_t CountLayouts(slots::Slot file) {
    const slots::Slot s = NewWork();
    // The order list is counted, not the layouts' own levels, so both must be kept in step.
    OpenKindLevel(file, kOrderId, s);
    int32_t n = 0;
    std::array<uint8_t, 256> key{};
    SlotCheckRootKey(s);
    while (SlotNextKey(s, key.data())) ++n;
    SlotFreeId(s);
    return n;
}

void CreateLayoutRecords(slots::Slot file, const uint8_t* id, const uint8_t* name) {
    const slots::Slot objects = NewWork();
    const slots::Slot layout = NewWork();
    OpenKindLevel(file, kObjectsId, objects);
    SlotCreateLevel(objects, IdPath(id).data(), layout);
    if (name && name[0]) SlotPutKey(layout, name);
    // The same slot is moved on to the order list once the layout's level exists.
    OpenKindLevel(file, kOrderId, objects);
    SlotPutKey(objects, IdPath(id).data());
    SlotFreeId(layout);
    SlotFreeId(objects);
}

void DeleteLayoutRecords(slots::Slot file, const uint8_t* id) {
    const slots::Slot s = NewWork();
    OpenKindLevel(file, kObjectsId, s);
    SlotDelete(s, IdPath(id).data());
    // The id leaves the order list too, or CountLayouts would still count the layout.
    OpenKindLevel(file, kOrderId, s);
    SlotDelete(s, IdPath(id).data());
    SlotFreeId(s);
}
