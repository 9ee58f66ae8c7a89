// Swatch grids, their owner-drawn items, and the Font menu's rebuilding.
#include "app/shell/swatch_menus.h"

#include "app/commands/line_width_menu.h"
#include "app/docwindow/popup_list_measure.h"
#include "app/shell/application.h"
#include "app/shell/menu_bar.h"
#include "app/support/call_log.h"
#include "app/support/colours.h"
#include "app/support/cursors.h"
#include "app/support/menu_calls.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "toolbox/font_menu.h"
#include "toolbox/font_preview.h"
#include "toolbox/font_table.h"
#include "toolbox/popup_menus.h"
#include "toolbox/ports.h"
#include "win/draw.h"
#include "win/gdi_bitmaps.h"
#include "win/gdi_device_contexts.h"
#include "win/gdi_drawing.h"
#include "win/gdi_objects.h"
#include "win/icons.h"
#include "win/menus.h"
#include "win/system_colours.h"
#include "win/version.h"

namespace {

constexpr int16_t kSmallCell = 13, kLargeCell = 17;
constexpr int kSmallFontDpi = 96;
constexpr int16_t kMostColours = 88, kSystemColours = 16, kNamedColours = 8;
constexpr int16_t kColourColumns = 11, kColourRows = 8, kSystemSide = 4, kPatternSide = 8;
constexpr int16_t kNonePicture = 280, kSolidPicture = 281, kPictureSide = 10;
// The flag byte of a PALETTERGB colour: GDI matches such a colour against the logical palette
// selected into the device context, which is why DrawSwatchMenuItem selects the palette first.
constexpr uint32_t kPaletteRelative = 0x02000000;
constexpr int16_t kWatchCursor = 4;
constexpr UINT kMenuControl = 1, kMenuControlAlso = 0x8001;
constexpr uint32_t kPopupListMenu = 0, kPopupListMenuAlso = 0xFE;
constexpr uint8_t kPlaceholder[] = "\x01x";

int16_t g_cellSize = kSmallCell;
int16_t g_colourCount = kMostColours;

// The low byte of GetVersion is the major version, so 4.10 and 5.0 pass and 3.51 does not.
bool Version4OrLater() {
    return (GetVersion() & 0xFF) >= 4;
}

bool LargeFontScreen() {
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    return dpi > kSmallFontDpi;
}

// Both menu builders call this before laying out their grid, and DrawSwatchMenuItem draws with the
// size it leaves behind.
void SetCellSize() {
    g_cellSize = LargeFontScreen() ? kLargeCell : kSmallCell;
}

// A swatch menu whose id is not listed here is drawn with colours, so a new pattern menu has to be
// added.
bool IsPatternMenu(uint32_t menu) {
    return menu == 17 || menu == 67 || menu == 69;
}

// Counts what the menu already holds, so building a menu a second time adds nothing.
// MakeSwatchGrid needs an item at each position it rewrites.
void AppendPlaceholders(MenuHandle menu, int16_t upTo) {
    for (int16_t n = CountMItems(menu); n < upTo; ++n) M_AppendMenu(menu, kPlaceholder);
}

// What the drawing made and must give back.
class SwatchPainter {
  public:
    // Saves the pen and brush of the device context for the destructor to put back. The null brush
    // lets later rectangles draw an outline without covering what lies inside.
    SwatchPainter(HDC dc, const RECT& item, int16_t side)
        : dc_(dc), l_(item.left), t_(item.top), s_(side), v4_(Version4OrLater()) {
        oldPen_ = SelectObject(dc_, GetStockObject(v4_ ? NULL_PEN : BLACK_PEN));
        oldBrush_ = SelectObject(dc_, GetStockObject(NULL_BRUSH));
    }
    ~SwatchPainter() {
        SelectObject(dc_, oldPen_);
        SelectObject(dc_, oldBrush_);
    }
    SwatchPainter(const SwatchPainter&) = delete;
    SwatchPainter& operator=(const SwatchPainter&) = delete;

    // The area is four pixels larger than the side, 17 x 17 for a cell of 13, which leaves room
    // for the edge and for the highlight's frame.
    void ClearArea() { Fill(RECT{l_, t_, l_ + s_ + 4, t_ + s_ + 4}, GetSysColor(COLOR_MENU)); }

    // The swatch filled with the brush: inside a sunken edge on version 4
    // and later, else a rectangle with a black outline.
    void Swatch(HBRUSH brush) {
        if (v4_) {
            RECT r{l_ + 2, t_ + 2, l_ + 2 + s_, t_ + 2 + s_};
            FillRect(dc_, &r, brush);
            SunkenEdge();
        } else {
            // The old brush goes back at once because the caller deletes this one, and GDI does
            // not delete a brush still selected.
            HGDIOBJ old = SelectObject(dc_, brush);
            Rectangle(dc_, l_ + 1, t_ + 1, l_ + s_ + 2, t_ + s_ + 2);
            SelectObject(dc_, old);
        }
    }

    // The first two pattern items: a 10 x 10 picture on white.
    void Picture(HBITMAP picture, bool largeFont) {
        Fill(v4_ ? RECT{l_ + 2, t_ + 2, l_ + 2 + s_, t_ + 2 + s_}
                 : RECT{l_, t_, l_ + s_ + 5, t_ + s_ + 5},
             0xFFFFFF);
        // Roughly centres the 10-pixel picture. On version 4 a side of 13 gives offset 4, so it
        // covers 4 to 13 of the white 2 to 14; a side of 17 gives offset 6, covering 6 to 15 of 2
        // to 18.
        const int at = (largeFont ? 5 : 3) + (v4_ ? 1 : 0);
        HDC source = CreateCompatibleDC(dc_);
        HGDIOBJ old = SelectObject(source, picture);
        // Copying a monochrome bitmap to a colour device turns its 0 bits into the text colour and
        // its 1 bits into the background colour, so both are set for the copy and put back after
        // it.
        const COLORREF text = SetTextColor(dc_, GetSysColor(COLOR_MENUTEXT));
        const COLORREF back = SetBkColor(dc_, 0xFFFFFF);
        BitBlt(dc_, l_ + at, t_ + at, kPictureSide, kPictureSide, source, 0, 0, SRCCOPY);
        SetTextColor(dc_, text);
        SetBkColor(dc_, back);
        // The picture must leave the memory context before the caller can delete it.
        SelectObject(source, old);
        DeleteDC(source);
        if (v4_) {
            SunkenEdge();
        } else {
            SelectObject(dc_, GetStockObject(BLACK_PEN));
            Rectangle(dc_, l_ + 1, t_ + 1, l_ + s_ + 2, t_ + s_ + 2);
        }
    }

    // A checked or selected swatch: a 3-pixel black frame with a white line
    // inside it on version 4 and later, else a 2-pixel black one.
    void Highlight() {
        SelectObject(dc_, GetStockObject(NULL_BRUSH));
        if (v4_) {
            // PS_INSIDEFRAME keeps the whole pen width inside the rectangle, so the thick frame
            // does not spill into the neighbouring cell.
            HPEN black = CreatePen(PS_INSIDEFRAME, 3, 0);
            HGDIOBJ old = SelectObject(dc_, black);
            Rectangle(dc_, l_, t_, l_ + s_ + 3, t_ + s_ + 3);
            // The white rectangle starts one pixel further in, along the middle of the three-pixel
            // black frame. Selecting the white pen also frees the black one for deletion.
            SelectObject(dc_, GetStockObject(WHITE_PEN));
            Rectangle(dc_, l_ + 1, t_ + 1, l_ + s_ + 2, t_ + s_ + 2);
            SelectObject(dc_, old);
            DeleteObject(black);
        } else {
            HPEN black = CreatePen(PS_INSIDEFRAME, 2, 0);
            HGDIOBJ old = SelectObject(dc_, black);
            Rectangle(dc_, l_ + 1, t_ + 1, l_ + s_ + 3, t_ + s_ + 3);
            SelectObject(dc_, old);
            DeleteObject(black);
        }
    }

  private:
    void Fill(RECT r, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc_, &r, brush);
        DeleteObject(brush);
    }
    void SunkenEdge() {
        RECT r{l_, t_, l_ + s_ + 3, t_ + s_ + 3};
        DrawEdge(dc_, &r, EDGE_SUNKEN, BF_RECT);
    }

    HDC dc_;
    int l_, t_, s_;
    bool v4_;
    HGDIOBJ oldPen_, oldBrush_;
};

// The brush of a pattern swatch (items 3 and on of list 128); null past
// the list.
HBRUSH PatternBrushOf(int16_t item) {
    // The caller owns the brush returned. GDI copies the bits when it makes a pattern brush, so
    // the bitmap can go before the brush is used.
    Pattern pattern{};
    if (item < 1 || item > kPatternItems) return nullptr;
    GetIndPattern(&pattern, kPatternList, item);
    HBITMAP bits = PatternToBitmap(&pattern);
    if (!bits) return nullptr;
    HBRUSH brush = CreatePatternBrush(bits);
    DeleteObject(bits);
    return brush;
}

// The caller owns this brush as well; null means the item has no colour in the current table.
HBRUSH ColourBrushOf(int16_t item) {
    uint32_t value = 0;
    return MenuColorValue(item, &value) ? CreateSolidBrush(value) : nullptr;
}

}  // namespace

int16_t SwatchCellSize() {
    return g_cellSize;
}

int16_t ColorMenuCount() {
    return g_colourCount;
}

// Items count from 1 and both tables from 0. The count LayOutColorMenu stored picks the source:
// the program's palette from 88 up, the named table below that.
bool MenuColorValue(int16_t item, uint32_t* value) {
    const int16_t index = int16_t(item - 1);
    if (g_colourCount >= kMostColours) {
        if (index < 0 || index >= PaletteColorCount()) return false;
        *value = kPaletteRelative | PaletteColor(index);
        return true;
    }
    return NamedTableColor("CLUT501", index, value);
}

// Lets items count across the rows although Windows fills a menu down its columns. The menu must
// hold count items already, and count should be columns times rows so that the computed positions
// cover it exactly.
void MakeSwatchGrid(MenuHandle menu, int16_t count, int16_t columns, int16_t rows) {
    if (!menu || columns <= 0 || rows <= 0) return;
    // The toolbox's own list first: it finds Windows items by their ids in
    // item order, which the grid's positions below no longer keep.
    for (int16_t i = 1; i <= count; ++i) SetCustomPopup(menu, i, false);
    for (int16_t i = rows; i < count; i = int16_t(i + rows))
        ToggleItemBreak(menu, int16_t(i + 1), true);
    HMENU win = ML_GetWinMenuHandle(menu);
    // The command carries the menu id above the item number: menu 17, item 3 is 0x1103.
    // DrawSwatchMenuItem takes it apart again.
    const uint32_t id = uint32_t(GetMenuID(menu)) << 8;
    for (int16_t i = 1; i <= count; ++i) {
        // With 11 columns of 8 rows, item 13 is the second in the second row: (12 % 11) * 8 + 12 /
        // 11 = 9, the second place of the second column.
        const int position = ((i - 1) % columns) * rows + (i - 1) / columns;
        UINT flags = MF_BYPOSITION | MF_OWNERDRAW;
        // Items 2 to columns head the columns after the first, so the break goes on them.
        if (i >= 2 && i <= columns) flags |= MF_MENUBREAK;
        const UINT command = UINT(id | uint32_t(i));
        // The position is rewritten with its new command, and the same number goes in as item
        // data, so a draw request can be traced to its item through either.
        ModifyMenuA(win, UINT(position), flags, command,
                    reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(command)));
    }
}

void MakePatternMenu(MenuHandle menu) {
    LogCall(__func__);
    if (!menu) return;
    SetCellSize();
    (void)ML_GetWinMenuHandle(menu);
    AppendPlaceholders(menu, kPatternItems);
    MakeSwatchGrid(menu, kPatternItems, kPatternSide, kPatternSide);
}

void MakeColorMenu(MenuHandle menu) {
    LogCall(__func__);
    // Capped at 88 before the count is narrowed to 16 bits for the layout.
    LayOutColorMenu(menu, std::min<int16_t>(ScreenColorCount(), kMostColours));
}

// From 88 colours up the menu becomes 11 x 8, and from 16 to 87 it becomes 4 x 4. Below 16, or
// without a menu, the count is still stored for MenuColorValue but no grid is made.
void LayOutColorMenu(MenuHandle menu, int16_t colours) {
    SetCellSize();
    g_colourCount = colours;
    if (!menu || colours < kSystemColours) return;
    AppendPlaceholders(menu, colours);
    if (colours >= kMostColours)
        MakeSwatchGrid(menu, kMostColours, kColourColumns, kColourRows);
    else
        MakeSwatchGrid(menu, kSystemColours, kSystemSide, kSystemSide);
}

void DrawSwatchMenuItem(const DRAWITEMSTRUCT* draw) {
    HDC dc = draw->hDC;
    HPALETTE oldPalette = nullptr;
    // The palette is realised before any drawing, as palette-relative colours are looked up in it;
    // the old one goes back at the end.
    if (HPALETTE palette = Colours().appPalette) {
        oldPalette = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    SwatchPainter painter(dc, draw->rcItem, g_cellSize);
    painter.ClearArea();
    // For a menu itemID is the command itself. For other control types the command is read from
    // the item data.
    const bool menuType = draw->CtlType == kMenuControl || draw->CtlType == kMenuControlAlso;
    const uint32_t command = menuType ? draw->itemID : uint32_t(draw->itemData);
    const int16_t item = int16_t(command & 0xFF);
    const uint32_t menuId = (command >> 8) & 0xFF;
    // This test has to precede the one for bit 15: a command of menu 0xFE, such as 0xFE01, has
    // that bit set as well.
    if (menuId == kPopupListMenu || menuId == kPopupListMenuAlso) {
        DrawPopupListItem(draw);
    } else if (command & 0x8000) {
        MenuHandleDrawItem(draw);
    } else if (menuId == uint32_t(kLineWidthMenu)) {
        MenuHandle widths = GetMenuHandle(kLineWidthMenu);
        // The request is const and its item data must become the menu handle for DrawItemBitmap,
        // so a copy is changed.
        DRAWITEMSTRUCT copy = *draw;
        copy.itemData = reinterpret_cast<ULONG_PTR>(widths);
        DrawItemBitmap(&copy, widths);
    } else {
        if (IsPatternMenu(menuId) && (item == 1 || item == 2)) {
            HBITMAP picture = LoadBitmapA(
                ResourceInstance,
                reinterpret_cast<LPCSTR>(uintptr_t(item == 1 ? kNonePicture : kSolidPicture)));
            if (picture) {
                painter.Picture(picture, g_cellSize == kLargeCell);
                DeleteObject(picture);
            }
        } else {
            // An item past the pattern list or the palette (a menu grown by
            // its caller) keeps the cleared area: an empty swatch.
            const COLORREF text = SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
            const COLORREF back = SetBkColor(dc, 0xFFFFFF);
            if (HBRUSH brush = IsPatternMenu(menuId) ? PatternBrushOf(item) : ColourBrushOf(item)) {
                painter.Swatch(brush);
                DeleteObject(brush);
            }
            SetTextColor(dc, text);
            SetBkColor(dc, back);
        }
        // The mark comes after the swatch because its frame covers the swatch's edge.
        MenuHandle menu = GetMenuHandle(int16_t(menuId));
        if ((menu && ItemChecked(menu, item)) || (draw->itemState & ODS_SELECTED))
            painter.Highlight();
    }
    if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
}

// Takes the old menu out of the bar before disposing of it and clears its slot, so if the resource
// fails to load the slot stays null instead of naming a dead menu.
void RebuildFontMenu() {
    PushCursor(kWatchCursor);
    if (MenuHandle old = MenuHandles(kFontMenu)) {
        DeleteMenu(kFontMenu);
        M_DisposeMenu(old);
        SetMenuHandles(kFontMenu, nullptr);
    }
    if (MenuHandle menu = GetMenuResource(kFontMenu)) {
        AddResMenu(menu, kFontResType);
        // In the Macintosh toolbox a position of -1 makes the menu available as a submenu without
        // a title in the bar.
        InsertMenu(menu, -1);
        SetMenuHandles(kFontMenu, menu);
    }
    PopCursor();
}

void RefreshFonts() {
    LogCall(__func__);
    PushCursor(kWatchCursor);
    // The fonts and the font file are brought up to date before the menu is rebuilt, since the
    // menu lists what they hold.
    Shell().pendingRefresh |= kRefreshFonts;
    InitFonts();
    (void)UpdateFontFile(0);
    RebuildFontMenu();
    PopCursor();
}
