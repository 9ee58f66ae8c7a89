// The menu item store: one relocatable handle of equal entries shared by
// every menu; entry 0 holds the capacity and the head of the free chain.
#include <cstring>

#include "toolbox/intl_text.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"
#include "ui/menu_items.h"
#include "win/atoms.h"
#include "win/gdi.h"
#include "win/resources.h"

namespace menus {

namespace {

// Entries from..to-1 chained in order in front of the free chain.
void ChainFree(Handle store, uint16_t from, uint16_t to) {
    ItemEntry* e = Entries(store);
    for (uint16_t k = from; k < to; ++k) {
        e[k] = ItemEntry{};
        e[k].nextFree = k + 1 < to ? uint16_t(k + 1) : Head(store)->firstFree;
    }
    Head(store)->firstFree = from;
}

// A copy of the text in local memory, mapped from ANSI when asked; null
// when memory is short.
HLOCAL CopyText(const char* text, bool map) {
    const size_t length = std::strlen(text);
    HLOCAL h = LocalAlloc(LMEM_FIXED, length + 1);
    if (!h) return nullptr;
    auto* copy = static_cast<unsigned char*>(LocalLock(h));
    std::memcpy(copy, text, length + 1);
    if (map) MapText(copy, int32_t(length), kMapWinToMac, 0);
    LocalUnlock(h);
    return h;
}

ATOM ShortcutAtom(const char* shortcut, bool map) {
    if (!shortcut || !*shortcut) return 0;
    char text[256] = {};
    std::strncpy(text, shortcut, sizeof text - 1);
    if (map)
        MapText(reinterpret_cast<unsigned char*>(text), int32_t(std::strlen(text)), kMapWinToMac,
                0);
    return GlobalAddAtomA(text);
}

}  // namespace

Handle NewItemStore() {
    Handle store = nullptr;
    if (MemNewHandle(&store, sizeof(ItemEntry) * kStoreGrowth, 1) != 0) return nullptr;
    *Head(store) = StoreHead{kStoreGrowth, 0};
    ChainFree(store, 1, kStoreGrowth);
    return store;
}

void CommandKeyText(uint8_t key, char* out, size_t size) {
    out[0] = 0;
    const int n = LoadStringA(GetQXToolsResourceInstance(), kCommandKeyText, out, int(size) - 1);
    if (n <= 0 || size_t(n) + 2 > size) {
        out[0] = 0;
        return;
    }
    out[n] = char(key);
    out[n + 1] = 0;
}

bool SetMItemText(Handle store, uint16_t key, const char* text) {
    HLOCAL copy = CopyText(text, false);
    if (!copy) return false;
    ItemEntry& e = Entries(store)[key];
    if (e.text) LocalFree(e.text);
    e.text = copy;
    return true;
}

void SetMItemShortcut(Handle store, uint16_t key, const char* shortcut) {
    const ATOM atom = ShortcutAtom(shortcut, false);
    ItemEntry& e = Entries(store)[key];
    if (e.shortcut) GlobalDeleteAtom(e.shortcut);
    e.shortcut = atom;
}

}  // namespace menus

using namespace menus;

uint16_t NewMItem(Handle store, uint16_t flags, const char* text, uint8_t mark,
                  const char* shortcut, uint8_t commandKey, HBITMAP bitmap, Boolean map) {
    if (!store) return 0;
    if (Head(store)->firstFree == 0) {
        // Keys are 16 bits: the store stops growing before they would wrap.
        const uint16_t capacity = Head(store)->capacity;
        if (capacity > 0xFFFF - kStoreGrowth ||
            MemSetHandleSize(store, uint32_t(capacity + kStoreGrowth) * sizeof(ItemEntry)) != 0)
            return 0;
        Head(store)->capacity = uint16_t(capacity + kStoreGrowth);
        ChainFree(store, capacity, uint16_t(capacity + kStoreGrowth));
    }
    HLOCAL copy = CopyText(text, map);
    if (!copy) return 0;
    char keyText[32];
    if (!shortcut && commandKey != 0) {
        CommandKeyText(commandKey, keyText, sizeof keyText);
        shortcut = keyText;
        map = false;
    }
    const uint16_t key = Head(store)->firstFree;
    ItemEntry& e = Entries(store)[key];
    Head(store)->firstFree = uint16_t(e.nextFree);
    e = ItemEntry{};
    e.flags = flags;
    e.text = copy;
    e.shortcut = ShortcutAtom(shortcut, map);
    e.bitmap = bitmap;
    e.mark = mark;
    return key;
}

void FreeMItem(Handle store, uint16_t key) {
    if (!store || key == 0) return;
    ItemEntry& e = Entries(store)[key];
    if (e.text) LocalFree(e.text);
    if (e.shortcut) GlobalDeleteAtom(e.shortcut);
    if (e.bitmap) DeleteObject(e.bitmap);
    e = ItemEntry{};
    e.nextFree = Head(store)->firstFree;
    Head(store)->firstFree = key;
}

uint16_t GetMItemFlags(Handle store, uint16_t key) {
    return store && key ? Entries(store)[key].flags : uint16_t(0);
}

void SetMItemFlags(Handle store, uint16_t key, uint16_t flags) {
    if (store && key) Entries(store)[key].flags = flags;
}

void GetMItemText(Handle store, uint16_t key, char* text, Boolean map) {
    text[0] = 0;
    if (!store || !key || !Entries(store)[key].text) return;
    HLOCAL h = Entries(store)[key].text;
    std::strncpy(text, static_cast<const char*>(LocalLock(h)), 255);
    LocalUnlock(h);
    text[255] = 0;
    if (map)
        MapText(reinterpret_cast<unsigned char*>(text), int32_t(std::strlen(text)), kMapMacToWin,
                0);
}

uint8_t GetMItemMark(Handle store, uint16_t key) {
    return store && key ? Entries(store)[key].mark : uint8_t(0);
}

HBITMAP GetMItemBitmap(Handle store, uint16_t key) {
    return store && key ? Entries(store)[key].bitmap : nullptr;
}

HLOCAL GetMItemHandle(Handle store, uint16_t key) {
    return store && key ? Entries(store)[key].text : nullptr;
}
