// The font menu filled from the faces of the printer and the screen: one
// item per face at its sorted place, hidden or shown by its setting, drawn
// from its preview when it has one.
#include "toolbox/font_menu.h"

#include <cstring>
#include <string>

#include "toolbox/font_preview.h"
#include "toolbox/font_table.h"
#include "toolbox/intl_text.h"
#include "ui/font_manager.h"
#include "ui/font_menu_items.h"
#include "ui/font_settings.h"
#include "ui/menu_items.h"
#include "win/gdi.h"
#include "win/gdi_text.h"
#include "win/string_compare.h"

namespace menus {
namespace {

// Fills a font menu by enumerating the printer's faces and then the screen's, with AddFace called
// once per reported face and this record passed through the enumeration's LPARAM. AddFace asks
// FindFontItem for the face's place, which is a binary search using the three FontMenu procedures
// below, so the items must stay in the order that FontMenuCompareItemProc gives. A face already in
// the menu is skipped, and so one that both devices report appears once.
struct Filling {
    MenuHandle menu;
    bool cacheInUse;
};

int CALLBACK AddFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM data) {
    const auto& fill = *reinterpret_cast<const Filling*>(data);
    const std::string name(font->lfFaceName, strnlen(font->lfFaceName, LF_FACESIZE));
    // Windows puts '@' before the vertical-writing variant of a face. Returning 1 goes on to the
    // next face, 0 ends the enumeration.
    if (name.empty() || name[0] == '@') return 1;
    int32_t position = 0;
    if (FindFontItem(fill.menu, name.c_str(), &position)) return 1;
    char shown[8];
    GetFontProfileString(name.c_str(), "0", shown, sizeof shown);
    uint16_t flags = kMenuItemFont;
    // The default read is "0", so a face without a setting starts hidden.
    if (std::strcmp(shown, "1") != 0) flags |= kMenuItemHidden;
    if (!fill.cacheInUse || !FontBitmapExists(name.c_str())) flags |= kMenuItemNoPreview;
    const uint16_t key =
        NewMItem(Record(fill.menu)->itemStore, flags, name.c_str(), 0, nullptr, 0, nullptr, true);
    if (key == 0 || !InsertItemKey(fill.menu, key, int16_t(position))) return 0;
    if (MenuInstalled(fill.menu)) InstallMItem(fill.menu, int16_t(position), 0);
    return 1;
}

HWND FrameOf(MenuHandle menu) {
    Handle list = Record(menu)->menuList;
    return list ? ListHead(list)->frame : nullptr;
}

}  // namespace

bool FindFontItem(MenuHandle menu, const char* ansiName, int32_t* position) {
    const size_t length = std::strlen(ansiName);
    HLOCAL key = LocalAlloc(LMEM_FIXED, length + 1);
    // Without memory the answer is "not found" with the place after the last item.
    if (!key) return *position = CountMItems(menu), false;
    auto* text = static_cast<unsigned char*>(LocalLock(key));
    std::memcpy(text, ansiName, length + 1);
    // The length leaves out the final zero, which the comparison needs to find in place.
    MapText(text, int32_t(length), kMapWinToMac, 0);
    LocalUnlock(key);
    const bool found = BinarySearch(menu, key, FontMenuCompareItemProc, FontMenuSizeProc,
                                    FontMenuGetIndItemProc, position);
    LocalFree(key);
    return found;
}

void SetFontMenuFlags(MenuHandle menu, bool previews) {
    uint16_t& flags = Record(menu)->flags;
    flags = uint16_t(previews ? flags | kMenuFlagPreviews : flags & ~kMenuFlagPreviews);
    flags |= kMenuFlagFonts;
}

}  // namespace menus

using namespace menus;

void AddResMenu(MenuHandle menu, ResType type) {
    if (!menu || type != kFontResType) return;
    const bool cacheInUse = fonts::FontFileInUse();
    // Both the flag and AddFace use this one reading of the cache's state.
    SetFontMenuFlags(menu, cacheInUse && fonts::ShowFontsNative());
    Filling fill{menu, cacheInUse};
    if (HDC printer = fonts::OpenPrinterContext()) {
        EnumFontFamiliesA(printer, nullptr, AddFace, reinterpret_cast<LPARAM>(&fill));
        DeleteDC(printer);
    }
    HWND frame = FrameOf(menu);
    // A menu that is in no list has no frame; GetDC then gives the whole screen's context.
    if (HDC screen = GetDC(frame)) {
        EnumFontFamiliesA(screen, nullptr, AddFace, reinterpret_cast<LPARAM>(&fill));
        ReleaseDC(frame, screen);
    }
    // The size is worked out once, after both enumerations.
    ML_CalcMenuSize(menu, 0);
}

void InsertResMenu(MenuHandle menu, ResType type, int16_t) {
    AddResMenu(menu, type);
}

int32_t FontMenuCompareItemProc(void*, const void* keyText, void* itemText) {
    // Both arguments are local memory handles rather than text pointers, and must be locked to be
    // read. A negative result puts the key before the item.
    HLOCAL a = const_cast<HLOCAL>(keyText), b = itemText;
    const int order =
        lstrcmpiA(static_cast<const char*>(LocalLock(a)), static_cast<const char*>(LocalLock(b)));
    LocalUnlock(a);
    LocalUnlock(b);
    return order;
}

int32_t FontMenuSizeProc(void* menu) {
    return CountMItems(static_cast<MenuHandle>(menu));
}

void* FontMenuGetIndItemProc(void* list, int32_t position) {
    auto menu = static_cast<MenuHandle>(list);
    // Positions count from 0 here, unlike the item numbers.
    if (position < 0 || position >= CountMItems(menu)) return nullptr;
    return GetMItemHandle(Record(menu)->itemStore, Keys(menu)[position]);
}
