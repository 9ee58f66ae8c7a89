// Pictures of the line-width menu drawn into monochrome bitmaps, and the
// owner-drawn menu items' sizes by menu.
#include "app/commands/line_width_menu.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/docwindow/popup_list_measure.h"
#include "app/support/menu_calls.h"
#include "app/support/settings_calls.h"
#include "toolbox/font_table.h"
#include "toolbox/intl_text.h"
#include "toolbox/popup_menus.h"
#include "win/gdi_bitmaps.h"
#include "win/gdi_device_contexts.h"
#include "win/gdi_drawing.h"
#include "win/gdi_objects.h"
#include "win/gdi_text.h"
#include "win/metrics.h"
#include "win/mul_div.h"
#include "win/version.h"

namespace {

// Draws the line widths of a menu as one-bit pictures, a bar beside the item's text, and tells
// Windows how large owner-drawn items are. BuildLineWidthMenuPictures takes each bar's thickness
// from the number that begins the item's text and hands the finished bitmap to the menu.
// MeasureOwnerMenuItem later asks for the bitmap's size for that menu, passes some other menus on
// to their own measuring routines, and sizes the rest by the menu font. This size is that of
// NONCLIENTMETRICSA without its last member, iPaddedBorderWidth, since older Windows refuses the
// longer structure.
constexpr UINT kNonClientMetricsSize = 340;
// A negative height asks GDI for the height of the characters, without the internal leading of the
// cell.
constexpr LONG kOldMenuFontHeight = -8;
constexpr int kTextGap = 5;
constexpr UINT kMenuControl = 1, kMenuControlAlso = 0x8001;
constexpr uint32_t kPopupListMenu = 0, kPopupListMenuAlso = 0xFE;

bool Version4OrLater() {
    // The low byte of GetVersion's result is the major version; the minor one lies in the byte
    // above it.
    return (GetVersion() & 0xFF) >= 4;
}

// The font of menus: the system's menu font, or before version 4 the
// font table's first face at 8 pixels.
HFONT CreateMenuFont() {
    // The caller owns the font and must delete it. The font table's face also serves when the
    // system call fails, and its length-prefixed name is cut to leave room for the closing zero.
    LOGFONTA font{};
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = kNonClientMetricsSize;
    if (Version4OrLater() &&
        SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, kNonClientMetricsSize, &metrics, 0)) {
        font = metrics.lfMenuFont;
    } else {
        font.lfHeight = kOldMenuFontHeight;
        font.lfWeight = FW_NORMAL;
        uint8_t name[256] = {};
        GetFontName(1, name);
        const size_t n = std::min<size_t>(name[0], LF_FACESIZE - 1);
        std::memcpy(font.lfFaceName, name + 1, n);
        font.lfFaceName[n] = 0;
    }
    return CreateFontIndirectA(&font);
}

// The item's text in the Windows character set.
std::string ItemText(MenuHandle menu, int16_t item) {
    uint8_t text[256] = {};
    GetItem(menu, item, text);
    // The text is mapped in place behind its length byte, which stays valid because the length
    // does not change.
    MapText(text + 1, text[0], kMapMacToWin, 0);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

int TextWidth(HDC dc, const std::string& text) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text.data(), int(text.size()), &size);
    return size.cx;
}

// The number at the start of the text: one digit, or two.
int Points(const std::string& text) {
    const auto digit = [&](size_t i) {
        return i < text.size() && text[i] >= '0' && text[i] <= '9';
    };
    if (!digit(0)) return 0;
    int n = text[0] - '0';
    if (digit(1)) n = n * 10 + (text[1] - '0');
    return n;
}

int MenuFontHeight() {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateMenuFont();
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // A font cannot be deleted while it is selected, so the old one goes back into the context
    // first.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return metrics.tmHeight;
}

}  // namespace

void BuildLineWidthMenuPictures(MenuHandle menu) {
    if (!menu) return;
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateMenuFont();
    HGDIOBJ oldFont = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const int h = metrics.tmHeight;
    // Items 1 and 2 get no picture; the wider of their texts sets the length of the bars.
    const int w = std::max(TextWidth(dc, ItemText(menu, 1)), TextWidth(dc, ItemText(menu, 2)));
    const bool scaled = PrefsScaleLineWidths();
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    const int16_t count = CountMItems(menu);
    for (int16_t item = 3; item <= count; ++item) {
        const std::string text = ItemText(menu, item);
        const int t = TextWidth(dc, text);
        int n = Points(text);
        // Points become pixels of the screen: 12 points at 96 dpi give 12 * 96 / 72 = 16.
        if (scaled) n = MulDiv(n, dpi, 72);
        // A bar thicker than the text line makes the picture taller: cut
        // to the line, 12 points would look no thicker than 10.
        const int height = std::max(h, n) + 2;
        // Without initial bits the bitmap's contents are undefined, so the whole picture has to be
        // painted white before the bar is drawn.
        HBITMAP picture = CreateBitmap(t + w + kTextGap, height, 1, 1, nullptr);
        HGDIOBJ oldPicture = SelectObject(dc, picture);
        // The default pen's outline falls outside the bitmap: all white.
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, -1, -1, t + w + kTextGap + 1, height + 1);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        // Centres the bar. With a text height of 16 and n = 16, the picture is 18 high, top is 9 -
        // 8 = 1 and the bar fills rows 1 to 16, because Rectangle leaves out its bottom edge.
        const int top = height / 2 - n / 2;
        Rectangle(dc, 0, top, w, top + n);
        TextOutA(dc, w + kTextGap, 0, text.data(), int(text.size()));
        // A bitmap can be selected into only one device context at a time, so it is released here
        // before the menu gets it.
        SelectObject(dc, oldPicture);
        SetItemBitmap(menu, item, picture);
        ToggleItemBitmap(menu, item, 1);
        SetCustomPopup(menu, item, 1);
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    DeleteDC(dc);
}

void MeasureOwnerMenuItem(MEASUREITEMSTRUCT* measure) {
    const bool menuControl =
        measure->CtlType == kMenuControl || measure->CtlType == kMenuControlAlso;
    // The menu's number is in bits 8 to 15 of the id. Menu controls carry the id in itemID, other
    // controls in itemData.
    const uint32_t id = menuControl ? measure->itemID : uint32_t(measure->itemData);
    const uint32_t menuNumber = (id >> 8) & 0xFF;
    // This test must come before the one for negative ids: 0xFE05 is -507 as a 16-bit number and
    // would otherwise go to MenuHandleMeasureItem.
    if (menuNumber == kPopupListMenu || menuNumber == kPopupListMenuAlso) {
        MeasurePopupListItem(measure);
        return;
    }
    if (int16_t(id) < 0) {
        MenuHandleMeasureItem(measure);
        return;
    }
    if (menuNumber == uint32_t(kLineWidthMenu)) {
        int16_t height = 0, width = 0;
        if (MenuHandle menu = GetMenuHandle(kLineWidthMenu))
            MeasureItemBitmap(menu, int16_t((id & 0xFF) - 1), &height, &width);
        measure->itemHeight = UINT(std::max<int16_t>(height, 0));
        measure->itemWidth = UINT(std::max<int16_t>(width, 0));
        return;
    }
    const int height = MenuFontHeight() + 4;
    // A check mark wider than the height would wrap the unsigned width.
    const int width = menuControl ? height - GetCheckWidth() : height;
    measure->itemHeight = UINT(height);
    measure->itemWidth = UINT(std::max(width, 0));
}
