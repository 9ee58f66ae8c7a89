// A layout's tab order: level K21 of the layout's level, one key per entry
// (its 16-bit sequence number, big-endian) with the value object, repetition
// (16-bit big-endian each).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/docwindow/doc_window.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_objects.h"
#include "app/layout/object_geometry.h"
#include "app/layout/object_records.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/memory_calls.h"

namespace {

// Reads, writes and steps through the order in which Tab visits a layout's fields, as pairs of
// object and repetition. LoadTabOrder fills a TabOrder from the stored level, or from the fields'
// positions when the layout has no such level. The pairs lie in one locked handle, which
// DisposeTabOrder frees. SetTabOrderPosition finds the current box among them, and
// NextTabOrderEntry moves on from there, wrapping at both ends. SaveTabOrder replaces the stored
// level as a whole.
constexpr KeyPath kTabOrderKey{catalog::layout::kTabOrder};
constexpr size_t kPairBytes = sizeof(std::array<int16_t, 2>);

// A layout without a stored order tabs through its field objects as they
// lie: top to bottom, then left to right, every repetition shown in turn.
std::vector<std::array<int16_t, 2>> PositionalOrder(int16_t layout) {
    int16_t count = 0;
    Handle list = GetLayoutObjectList(layout, &count);
    std::vector<std::array<int16_t, 2>> pairs;
    if (!list || count <= 0) return pairs;
    const LayoutObjectEntry* objects = LayoutObjectAt(list, 0);
    std::vector<int16_t> fields;
    for (int16_t i = 0; i < count; ++i)
        if (objects[i].kind == kFieldObject) fields.push_back(i);
    // Fields with the same top and left keep their order in the object list, because the sort is
    // stable.
    std::stable_sort(fields.begin(), fields.end(), [&](int16_t a, int16_t b) {
        const Rect ra = SaneRect(objects[a].bounds), rb = SaneRect(objects[b].bounds);
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    for (const int16_t i : fields) {
        // The sign of the count is ignored and 0 still gives one stop: -3 yields repetitions 1 to
        // 3, 0 yields repetition 1.
        const int16_t shown = int16_t(std::max(1, std::abs(FieldRepetitionsShown(objects[i]))));
        for (int16_t r = 1; r <= shown; ++r) pairs.push_back({i, r});
    }
    return pairs;
}

void TakePairs(const std::vector<std::array<int16_t, 2>>& pairs, TabOrder* order) {
    if (pairs.empty()) return;
    order->storage = NewHandle(uint32_t(pairs.size() * kPairBytes));
    if (!order->storage) return;
    HLock(order->storage);
    order->entries = reinterpret_cast<std::array<int16_t, 2>*>(*order->storage);
    std::memcpy(order->entries, pairs.data(), pairs.size() * kPairBytes);
    // Set last, so that a failed allocation leaves a count of 0, which NextTabOrderEntry answers
    // with false.
    order->count = int16_t(pairs.size());
}

}  // namespace

// The old contents are overwritten without being freed, so an order loaded earlier has to go
// through DisposeTabOrder first.
void LoadTabOrder(int16_t layout, TabOrder* order) {
    *order = TabOrder{};
    WorkSlot level, list;
    if (!OpenLayoutListLevel(layout, level.slot)) return;
    if (!SlotFindLevel(level.slot, kTabOrderKey.data(), list.slot)) {
        TakePairs(PositionalOrder(layout), order);
        return;
    }
    uint8_t key[256] = {}, value[256] = {};
    int16_t n = 0;
    while (SlotNextKey(list.slot, key)) ++n;
    // A stored level without entries means an empty order; only a level that cannot be found falls
    // back to the positional one.
    if (n == 0) return;
    order->storage = NewHandle(uint32_t(size_t(n) * kPairBytes));
    if (!order->storage) return;
    HLock(order->storage);
    order->entries = reinterpret_cast<std::array<int16_t, 2>*>(*order->storage);
    // The counting loop has walked to the end of the level, so it is found again to start the
    // second walk at the first entry.
    SlotFindLevel(level.slot, kTabOrderKey.data(), list.slot);
    while (order->count < n && SlotNext(list.slot, key, value)) {
        // Values too short for a pair are skipped, so the count may end below n, the number the
        // block was sized for.
        if (value[0] < 4) continue;
        order->entries[order->count++] = {int16_t(value[1] << 8 | value[2]),
                                          int16_t(value[3] << 8 | value[4])};
    }
}

void DisposeTabOrder(TabOrder* order) {
    if (order->storage) DisposeHandle(order->storage);
    *order = TabOrder{};
}

void SaveTabOrder(int16_t layout, const std::array<int16_t, 2>* entries, int16_t count) {
    WorkSlot level, list;
    if (!OpenLayoutListLevel(layout, level.slot)) return;
    // Deleting the level first keeps entries of a longer old order from surviving behind the new
    // ones.
    SlotDelete(level.slot, kTabOrderKey.data());
    SlotCreateLevel(level.slot, kTabOrderKey.data(), list.slot);
    for (int16_t i = 0; i < count; ++i) {
        const auto [object, repetition] = entries[i];
        // The first byte is the length of the rest: object 300, repetition 2 becomes 4, 0x01,
        // 0x2C, 0x00, 0x02.
        const uint8_t value[] = {4, uint8_t(uint16_t(object) >> 8), uint8_t(object),
                                 uint8_t(uint16_t(repetition) >> 8), uint8_t(repetition)};
        SlotPut(list.slot, NumberedKey(uint16_t(i)).data(), value);
    }
}

void SetTabOrderPosition(TabOrder* order, uint8_t, int16_t* object, int16_t* repetition) {
    // A box that is not in the order leaves -1, from which NextTabOrderEntry goes to entry 0
    // forward and to the last entry backward.
    order->at = -1;
    if (*object == -1) return;
    for (int16_t i = 0; i < order->count; ++i)
        if (order->entries[i][0] == *object && order->entries[i][1] == *repetition) {
            order->at = i;
            return;
        }
}

bool NextTabOrderEntry(TabOrder* order, uint8_t backward, int16_t* object, int16_t* repetition) {
    if (order->count == 0) return false;
    if (backward)
        order->at = order->at <= 0 ? int16_t(order->count - 1) : int16_t(order->at - 1);
    else
        order->at = order->at + 1 >= order->count ? 0 : int16_t(order->at + 1);
    *object = order->entries[order->at][0];
    *repetition = order->entries[order->at][1];
    return true;
}
