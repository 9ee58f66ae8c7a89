// Menus built from the resource library: the record "MAC_MENU" and the
// string list "MENU_STR_" of one menu number.
#include <cstring>

#include "toolbox/resource_loaders.h"
#include "toolbox/settings.h"
#include "ui/menu_items.h"
#include "win/resources.h"

using namespace menus;

namespace {

// The stored record (little-endian): menu ID u16, enable bits u32 (bit k-1
// item k), title enabled u16, item count u16, then per item six bytes:
// command key u16 (27: a submenu), mark u16 (a submenu item: the submenu's
// ID) and a reserved word.
constexpr size_t kHeadSize = 10, kItemSize = 6;
constexpr size_t kIdAt = 0, kEnableAt = 2, kTitleAt = 6, kCountAt = 8;

uint16_t Word(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t Long(const uint8_t* p) {
    return uint32_t(Word(p)) | uint32_t(Word(p + 2)) << 16;
}

// String `index` of the menu's list, zero-terminated, in the Macintosh
// set; false when missing.
bool MenuString(int16_t menuNumber, int32_t index, char* out) {
    unsigned char text[256] = {};
    if (ML_GetIndString(GetQXToolsResourceInstance(), text, menuNumber, index, "MENU_STR_") !=
        noErr)
        return false;
    std::memcpy(out, text + 1, text[0]);
    out[text[0]] = 0;
    return true;
}

// Appends item k: false when its text is missing or memory runs out.
bool AppendResourceItem(MenuHandle menu, int16_t menuNumber, int16_t k, const uint8_t* stored) {
    char text[256], alternative[256];
    if (!MenuString(menuNumber, 2 * k, text)) return false;
    if (!MenuString(menuNumber, 2 * k + 1, alternative)) alternative[0] = 0;
    const uint16_t flags = std::strncmp(text, "(-", 2) == 0 ? kMenuItemSeparator : 0;
    const uint16_t key =
        NewMItem(Record(menu)->itemStore, flags, text, 0, alternative, 0, nullptr, false);
    if (key == 0 || !InsertItemKey(menu, key, CountMItems(menu))) return false;
    SetItemMark(menu, k, uint8_t(Word(stored + 2)));
    if (const uint16_t commandKey = Word(stored)) ML_SetItemCmd(menu, k, uint8_t(commandKey), 0);
    return true;
}

// Builds the menu from its stored record; null when the record is short,
// a string is missing or memory runs out.
MenuHandle BuildMenu(const uint8_t* record, size_t size, int16_t menuNumber, Handle itemStore,
                     Handle menuList) {
    if (size < kHeadSize) return nullptr;
    const uint16_t count = Word(record + kCountAt);
    if (size < kHeadSize + kItemSize * size_t(count)) return nullptr;
    char title[256];
    if (!MenuString(menuNumber, 1, title)) return nullptr;
    unsigned char pascalTitle[256];
    pascalTitle[0] = uint8_t(std::strlen(title));
    std::memcpy(pascalTitle + 1, title, pascalTitle[0]);
    MenuHandle menu = ML_NewMenu(int16_t(Word(record + kIdAt)), pascalTitle, itemStore, menuList);
    if (!menu) return nullptr;
    for (int16_t k = 1; k <= count; ++k)
        if (!AppendResourceItem(menu, menuNumber, k,
                                record + kHeadSize + kItemSize * size_t(k - 1))) {
            M_DisposeMenu(menu);
            return nullptr;
        }
    SetItems(menu, Long(record + kEnableAt));
    if (Word(record + kTitleAt) == 0) DisableItem(menu, 0);
    return menu;
}

}  // namespace

MenuHandle ML_GetMenu(Handle itemStore, int16_t menuNumber, Handle menuList) {
    const HINSTANCE library = GetQXToolsResourceInstance();
    HRSRC found = FindResourceA(library, MAKEINTRESOURCEA(uint16_t(menuNumber)), "MAC_MENU");
    HGLOBAL loaded = found ? LoadResource(library, found) : nullptr;
    const auto* record = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    if (!record) return nullptr;
    MenuHandle menu =
        BuildMenu(record, SizeofResource(library, found), menuNumber, itemStore, menuList);
    FreeResource(loaded);
    return menu;
}
