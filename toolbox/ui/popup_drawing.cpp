// Measuring and drawing the items of the custom pop-up menus: text items
// with their colours, check marks and submenu arrows, separators,
// owner-drawn items (asked of the caller's windows), bitmap items and the
// font menu's previews; the pop-up's raised edge.
#include <algorithm>
#include <cstring>

#include "core/library_state.h"
#include "toolbox/popup_menus.h"
#include "ui/menu_items.h"
#include "ui/popup_internal.h"
#include "win/windows.h"

namespace popups {
namespace {

// Works out how large each item of a custom pop-up menu is and paints it in its own child window.
// MeasureItem and PaintItem read the item's flags and pass it to the matching helper; owner-drawn
// items go by message to a window of the caller. Fonts, arrow size and target windows come from
// Track(), so it must be set up beforehand. Positions count from 0 here, whereas EntryOf takes
// items counted from 1.
constexpr UINT kPopupItemKind = 0x8001;  // CtlType of the pop-up's owner-drawn items

bool Windows4() {
    return qxtools::Library().version4OrLater;
}

// The window that measures and draws owner-drawn items.
HWND OwnerDrawTarget() {
    return Track().second ? Track().second : Track().caller;
}

bool FontPreviewItem(MenuHandle menu, uint16_t flags) {
    return (flags & kMenuItemFont) && (menus::Record(menu)->flags & kMenuFlagPreviews) &&
           !(flags & kMenuItemNoPreview);
}

// Packs the menu and the item counted from 1 into one id: menuId 3, position 4 gives 0x3000 |
// 0x8000 | 5 = 0xB005. Measuring and painting a preview both use it.
int FontMenuId(MenuHandle menu, int position) {
    return (menus::Record(menu)->menuId << 12) | 0x8000 | (position + 1);
}

ULONG_PTR TextData(MenuHandle menu, int position) {
    return reinterpret_cast<ULONG_PTR>(menus::EntryOf(menu, int16_t(position + 1)).text);
}

bool DefaultItem(MenuHandle menu, int position) {
    return menus::Record(menu)->defaultItem == position;
}

SIZE MeasureText(MenuHandle menu, int position) {
    char text[512];
    ItemText(menu, position, text, sizeof text);
    HDC dc = GetDC(nullptr);
    // The same font choice as in PaintText; if they differed, a bold default item could be
    // measured too narrow.
    HGDIOBJ old =
        SelectObject(dc, DefaultItem(menu, position) ? Track().boldFont : Track().normalFont);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const DWORD extent = GetTabbedTextExtentA(dc, text, int(std::strlen(text)), 0, nullptr);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    int height = metrics.tmHeight + metrics.tmExternalLeading;
    if (Track().flags & kPopupMenuFont)
        height = Windows4() ? height + 2 : GetSystemMetrics(SM_CYMENU);
    // With the menu font on Windows 4, a text height of 13 without external leading gives 13 + 2 =
    // 15, raised to 16 if the check mark is 16 high.
    height = std::max<int>(height, GetCheckHeight());
    // The first term is the check mark's column, the same offset PaintText gives its text. LOWORD
    // takes the width from the extent, whose high word is the height.
    const int width = GetCheckWidth() + LOWORD(extent) + GetSystemMetrics(SM_CXBORDER) +
                      LOWORD(GetMenuCheckMarkDimensions());
    return SIZE{width, height};
}

SIZE MeasureOwnerDrawn(MenuHandle menu, int position) {
    const menus::MenuRecord& record = *menus::Record(menu);
    // Eight bytes suffice, since only a title of exactly "*" matters: it sets CtlID to 0xFFFF. A
    // longer title is cut but still compares unequal.
    char title[8] = {};
    GlobalGetAtomNameA(record.title, title, sizeof title);
    MEASUREITEMSTRUCT measure{kPopupItemKind,
                              std::strcmp(title, "*") == 0 ? 0xFFFFu : 0u,
                              ItemCommandId(menu, position),
                              0,
                              0,
                              TextData(menu, position)};
    // Width and height go in as 0, so an item whose window does not answer stays empty.
    SendMessageA(OwnerDrawTarget(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
    return SIZE{LONG(measure.itemWidth), LONG(measure.itemHeight)};
}

// The brush belongs to the system, so it must not be deleted.
void FillWith(HDC dc, const RECT& r, int colour) {
    FillRect(dc, &r, GetSysColorBrush(colour));
}

void PaintSeparator(HDC dc, RECT r) {
    FillWith(dc, r, COLOR_MENU);
    // With top 0 and bottom 9 the line starts at 4, whether it is the etched edge or the one-pixel
    // row used before Windows 4.
    const int middle = (r.top + r.bottom) / 2;
    if (Windows4()) {
        RECT line{r.left, middle, r.right, r.bottom};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    RECT line{r.left, middle, r.right, middle + 1};
    FillWith(dc, line, COLOR_MENUTEXT);
}

void PaintOwnerDrawn(HWND item, HDC dc, MenuHandle menu, int position, bool selected) {
    // hwndItem holds the item's own window, not a menu handle as in a system menu. itemID and
    // itemData are formed as in MeasureOwnerDrawn, so the receiver can match the two messages.
    DRAWITEMSTRUCT draw{kPopupItemKind,
                        0,
                        ItemCommandId(menu, position),
                        ODA_DRAWENTIRE,
                        selected ? UINT(ODS_SELECTED) : 0u,
                        item,
                        dc,
                        RECT{},
                        TextData(menu, position)};
    GetClientRect(item, &draw.rcItem);
    SendMessageA(OwnerDrawTarget(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
}

void PaintFontPreview(HWND item, HDC dc, MenuHandle menu, int position, bool selected) {
    DRAWITEMSTRUCT draw{ODT_MENU,
                        0,
                        UINT(FontMenuId(menu, position)),
                        ODA_DRAWENTIRE,
                        selected ? UINT(ODS_SELECTED) : 0u,
                        item,
                        dc,
                        RECT{},
                        TextData(menu, position)};
    GetClientRect(item, &draw.rcItem);
    MenuHandleDrawItem(&draw);
}

void PaintText(HDC dc, RECT r, MenuHandle menu, int position, uint16_t flags, bool selected) {
    const bool disabled = (flags & kMenuItemDisabled) != 0;
    // A disabled item under the selection keeps the menu background and its disabled text.
    const bool lit = selected && !disabled;
    FillWith(dc, r, lit ? COLOR_HIGHLIGHT : COLOR_MENU);
    char text[512];
    ItemText(menu, position, text, sizeof text);
    HGDIOBJ old =
        SelectObject(dc, DefaultItem(menu, position) ? Track().boldFont : Track().normalFont);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const int x = r.left + GetCheckWidth(), y = r.top + metrics.tmExternalLeading;
    SetBkMode(dc, TRANSPARENT);
    if (disabled && Windows4()) {
        // Embossed; tabs are not expanded by the disabled drawing.
        DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), WPARAM(std::strlen(text)),
                   x, y, 0, 0, DST_PREFIXTEXT | DSS_DISABLED);
    } else {
        SetTextColor(dc, GetSysColor(lit        ? COLOR_HIGHLIGHTTEXT
                                     : disabled ? COLOR_GRAYTEXT
                                                : COLOR_MENUTEXT));
        TabbedTextOutA(dc, x, y, text, int(std::strlen(text)), 0, nullptr, r.left);
    }
    SelectObject(dc, old);
    if (flags & kMenuItemChecked) DrawMenuCheckMark(dc, &r, lit);
    if (flags & kMenuItemSubmenu) menus::DrawMenuArrow(dc, &r, lit);
}

}  // namespace

UINT ItemCommandId(MenuHandle menu, int position) {
    return UINT(menus::CommandId(menu, int16_t(position), 0));
}

SIZE MeasureItem(HWND, MenuHandle menu, int position) {
    const ItemFacts facts = FactsOf(menu, position);
    if (!facts.shown) return SIZE{0, 0};
    SIZE size{};
    if (facts.flags & kMenuItemBitmap) {
        int16_t height = 0, width = 0;
        MeasureItemBitmap(menu, int16_t(position), &height, &width);
        size = SIZE{width, height};
    } else if (facts.flags & kMenuItemOwnerDrawn) {
        size = MeasureOwnerDrawn(menu, position);
    } else if (FontPreviewItem(menu, facts.flags)) {
        MEASUREITEMSTRUCT measure{ODT_MENU, 0, UINT(FontMenuId(menu, position)),
                                  0,        0, TextData(menu, position)};
        MenuHandleMeasureItem(&measure);
        size = SIZE{LONG(measure.itemWidth), LONG(measure.itemHeight)};
    } else {
        // A plain separator also ends up here, having no branch of its own, so it gets at least
        // the check mark's height.
        size = MeasureText(menu, position);
    }
    // Applies to whichever kind was measured above: width 100 with an arrow of 12 becomes 112, or
    // 114 before Windows 4.
    if (facts.flags & kMenuItemSubmenu) {
        size.cy = std::max<LONG>(size.cy, Track().arrowHeight);
        size.cx += Track().arrowWidth + (Windows4() ? 0 : 2);
    }
    return size;
}

void PaintItem(HWND item) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(item, &ps);
    HWND popup = GetParent(item);
    MenuHandle menu = PopupMenuOf(popup);
    const int position = int(Value(item, kItemPosition));
    // BeginPaint and EndPaint run even when this test fails; without them the window would stay
    // invalid and keep receiving WM_PAINT.
    if (menu && position < menus::Record(menu)->itemCount) {
        const bool selected = Value(popup, kCurrentItem) == position;
        const uint16_t flags = FactsOf(menu, position).flags;
        RECT r{};
        GetClientRect(item, &r);
        if (flags & kMenuItemSeparator) {
            PaintSeparator(dc, r);
        } else if (flags & kMenuItemOwnerDrawn) {
            PaintOwnerDrawn(item, dc, menu, position, selected);
        } else if (flags & kMenuItemBitmap) {
            DRAWITEMSTRUCT draw{kPopupItemKind,
                                0,
                                ItemCommandId(menu, position),
                                ODA_DRAWENTIRE,
                                selected ? UINT(ODS_SELECTED) : 0u,
                                item,
                                dc,
                                r,
                                0};
            DrawItemBitmap(&draw, menu);
        } else if (FontPreviewItem(menu, flags)) {
            PaintFontPreview(item, dc, menu, position, selected);
        } else {
            PaintText(dc, r, menu, position, flags, selected);
        }
    }
    EndPaint(item, &ps);
}

void PaintPopupEdge(HWND popup) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(popup, &ps);
    RECT r{};
    GetClientRect(popup, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
    if (Windows4()) DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    EndPaint(popup, &ps);
}

}  // namespace popups

using namespace popups;

QXTOOLS_API void MeasureItemBitmap(MenuHandle menu, int16_t position, int16_t* height,
                                   int16_t* width) {
    *height = *width = 0;
    // Both results are already 0 here, so a null menu or a position out of range reports an empty
    // size.
    if (!menu || position < 0 || position >= menus::Record(menu)->itemCount) return;
    BITMAP bm{};
    if (HBITMAP bitmap = menus::EntryOf(menu, int16_t(position + 1)).bitmap)
        GetObjectA(bitmap, sizeof bm, &bm);
    HDC dc = GetDC(nullptr);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(nullptr, dc);
    // A bitmap 20 high with no leading, a check height of 15 and a border of 1 gives 20 + 2 = 22.
    // Without a bitmap bm stays zero, and the larger of leading and check height decides.
    const int tall = std::max<int>(bm.bmHeight + metrics.tmExternalLeading, GetCheckHeight());
    *height = int16_t(tall + 2 * GetSystemMetrics(SM_CYBORDER));
    *width = int16_t(bm.bmWidth + (qxtools::Library().version4OrLater ? 0 : GetCheckWidth()));
}

QXTOOLS_API void DrawItemBitmap(const DRAWITEMSTRUCT* draw, MenuHandle menu) {
    // The low byte is read as the item counted from 1; 0 or a number past the count draws nothing.
    const int item = int(draw->itemID & 0xFF);
    if (!menu || item < 1 || item > menus::Record(menu)->itemCount) return;
    const menus::ItemEntry& entry = menus::EntryOf(menu, int16_t(item));
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    HDC dc = draw->hDC;
    FillRect(dc, &draw->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    // Both colours matter for a monochrome bitmap: copied to a colour device, its 0 bits take the
    // text colour and its 1 bits the background colour.
    SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    if (entry.bitmap) {
        BITMAP bm{};
        GetObjectA(entry.bitmap, sizeof bm, &bm);
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, entry.bitmap);
        const int colours = GetDeviceCaps(dc, NUMCOLORS);
        // NUMCOLORS is -1 on devices of more than 8 bits per pixel, so the test for > 0 keeps
        // those out. A selected bitmap is inverted with 2 colours but copied plainly with 16 or
        // -1.
        const bool fewColours = colours > 0 && colours < 8;
        BitBlt(dc, draw->rcItem.left + GetMenuLeftMargin(), draw->rcItem.top, bm.bmWidth,
               bm.bmHeight, source, 0, 0, selected && fewColours ? NOTSRCCOPY : SRCCOPY);
        // The menu entry keeps the bitmap, so it is only taken out of the DC here, leaving it free
        // to be selected again at the next paint.
        SelectObject(source, old);
        DeleteDC(source);
    }
    if (entry.flags & kMenuItemChecked) DrawMenuCheckMark(dc, &draw->rcItem, selected);
    if (entry.flags & kMenuItemSubmenu) menus::DrawMenuArrow(dc, &draw->rcItem, selected);
}
