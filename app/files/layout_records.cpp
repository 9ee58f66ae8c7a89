// Layout records, least form: the level of each layout and the order list.
#include "app/files/layout_records.h"

#include <array>
#include <cstring>

#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"

using namespace catalog;

namespace {

// Keeps a file's layouts in two places: a level per layout under kItems, and a key per layout
// under kOrder. Creating and deleting touch both, so the two stay in step. Positions are not
// stored; they are counted from 1 by walking the order keys, so they shift when layouts come and
// go.
constexpr KeyPath kOrderPath{top::kLayouts, kind::kOrder};

slots::Slot NewWork() {
    // Preset, so a caller can test for kNoSlot. The caller frees the slot.
    slots::Slot s = slots::kNoSlot;
    NewSlot(&s);
    return s;
}

// Positions `into` in the level K4/kind, made when missing.
void OpenKindLevel(slots::Slot file, uint8_t kind, slots::Slot into) {
    const KeyPath layouts{top::kLayouts};
    const KeyPath level{kind};
    // The path is opened one level at a time, and the slot on the upper level is freed once `into`
    // stands on the lower one.
    const slots::Slot top = NewWork();
    SlotOpenLevel(file, layouts.data(), top);
    SlotOpenLevel(top, level.data(), into);
    SlotFreeId(top);
}

// The id component as a key path of its own.
std::array<uint8_t, 257> IdPath(const uint8_t* id) {
    // An id {1, 5} becomes {2, 1, 5}: path length, segment length, byte. Ids must stay below 255
    // bytes, or the outer length wraps to 0.
    std::array<uint8_t, 257> p{};
    p[0] = uint8_t(id[0] + 1);
    std::memcpy(&p[1], id, 1u + id[0]);
    return p;
}

// The slot in the file's order level (read only: a missing level is none).
slots::Slot FindOrder(slots::Slot file) {
    slots::Slot s = NewWork();
    if (s != slots::kNoSlot && !SlotFindLevel(file, kOrderPath.data(), s)) {
        // Freed here, so a caller that gets kNoSlot has nothing to release.
        SlotFreeId(s);
        s = slots::kNoSlot;
    }
    return s;
}

}  // namespace

int32_t CountLayouts(slots::Slot file) {
    const slots::Slot s = NewWork();
    OpenKindLevel(file, kind::kOrder, s);
    int32_t n = 0;
    std::array<uint8_t, 256> key{};
    // Puts the slot at the level's start, so that the walk counts from the first key.
    SlotCheckRootKey(s);
    while (SlotNextKey(s, key.data())) ++n;
    SlotFreeId(s);
    return n;
}

void CreateLayoutRecords(slots::Slot file, const uint8_t* id, const uint8_t* name) {
    const slots::Slot objects = NewWork();
    const slots::Slot layout = NewWork();
    OpenKindLevel(file, kind::kItems, objects);
    SlotCreateLevel(objects, IdPath(id).data(), layout);
    if (name && name[0]) SlotPutKey(layout, name);
    // The same slot is moved on to the order level; the new layout's level stays open in its own
    // slot.
    OpenKindLevel(file, kind::kOrder, objects);
    SlotPutKey(objects, IdPath(id).data());
    SlotFreeId(layout);
    SlotFreeId(objects);
}

void DeleteLayoutRecords(slots::Slot file, const uint8_t* id) {
    const slots::Slot s = NewWork();
    OpenKindLevel(file, kind::kItems, s);
    SlotDelete(s, IdPath(id).data());
    OpenKindLevel(file, kind::kOrder, s);
    SlotDelete(s, IdPath(id).data());
    SlotFreeId(s);
}

// Replaces a missing key by its next neighbour, else the previous one, else kNoLayoutKey, and
// returns the position of the result. With keys 2, 5 and 9, key 6 becomes 9 at position 3, and so
// does 12. The buffer must have room for a neighbour's key.
int32_t ResolveLayoutKey(slots::Slot file, uint8_t* key) {
    const slots::Slot order = FindOrder(file);
    std::array<uint8_t, 256> k{};
    if (order == slots::kNoSlot) {
        std::memcpy(key, kNoLayoutKey, sizeof kNoLayoutKey);
        return 1;
    }
    if (!SlotKeyExists(order, key)) {
        // A missing key leaves the level's place where it would be.
        if (SlotNextKey(order, k.data())) {
            std::memcpy(key, k.data(), 1u + k[0]);
        } else {
            // The failed step forward may have moved the slot, so it is placed at the missing key
            // again before stepping back.
            SlotKeyExists(order, key);
            if (SlotPrevKey(order, k.data()))
                std::memcpy(key, k.data(), 1u + k[0]);
            else
                std::memcpy(key, kNoLayoutKey, sizeof kNoLayoutKey);
        }
    }
    int32_t position = 1;
    k[0] = 0;
    SlotCheckRootKey(order);
    while (SlotNextKey(order, k.data()) && !SameKey(k.data(), key)) ++position;
    SlotFreeId(order);
    return position;
}

// Past the end, key holds the last layout and the count is returned: position 5 of 3 gives 3. A
// position below 1 also runs to the end. With no layouts the result is 0 and key is untouched.
int32_t LayoutAtPosition(slots::Slot file, int32_t position, uint8_t* key) {
    const slots::Slot order = FindOrder(file);
    if (order == slots::kNoSlot) return 0;
    int32_t reached = 0;
    std::array<uint8_t, 256> k{};
    SlotCheckRootKey(order);
    while (SlotNextKey(order, k.data())) {
        std::memcpy(key, k.data(), 1u + k[0]);
        if (++reached == position) break;
    }
    SlotFreeId(order);
    return reached;
}
