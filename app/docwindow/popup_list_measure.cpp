// The pop-up lists' measure-item and draw-item calls: the value-list menu's
// items measured and drawn in the field's menu font, every call recorded.
#include "app/docwindow/popup_list_measure.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/value_list_menu.h"
#include "toolbox/intl_text.h"
#include "toolbox/menus.h"
#include "win/windows.h"

namespace {

// Both handlers write to this one record. The call counts and item ids are set before any early
// return, while the size fields change only when an item was really measured.
PopupListMeasures g_measures;

// Item ids carry the menu id in bits 8 to 15 and the item number from 1 below it: with menu id 5,
// item 3 would be 0x503.
constexpr uint32_t kValueListMenuItems = uint32_t(kValueListMenuId) << 8;
constexpr uint8_t kCheckMark = 0xC3;
constexpr int kTextGap = 2;  // pixels after the text

bool ValueListMenuItem(uint32_t id) {
    return ((id >> 8) & 0xFF) == uint32_t(kValueListMenuId);
}

// The item's text (item data: its zero-terminated text in the Macintosh
// set), in the window system's set.
std::string ItemText(ULONG_PTR data) {
    HLOCAL h = reinterpret_cast<HLOCAL>(data);
    if (!h) return {};
    const auto* stored = static_cast<const char*>(LocalLock(h));
    // The copy stops at the zero or after 511 bytes, so unterminated data cannot run on. It is
    // made before the unlock, after which the pointer must not be used.
    std::string text = stored ? std::string(stored, strnlen(stored, 511)) : std::string();
    LocalUnlock(h);
    MapText(reinterpret_cast<unsigned char*>(text.data()), int32_t(text.size()), kMapMacToWin, 0);
    return text;
}

// The menu font selected into a screen context for as long as it lives.
class MenuFontContext {
  public:
    // Remembers the font it replaces and puts it back at the end. The context must therefore
    // outlive this object.
    explicit MenuFontContext(HDC dc, HFONT font) : dc_(dc), old_(SelectObject(dc, font)) {
        GetTextMetricsA(dc, &metrics_);
    }
    ~MenuFontContext() { SelectObject(dc_, old_); }
    MenuFontContext(const MenuFontContext&) = delete;
    MenuFontContext& operator=(const MenuFontContext&) = delete;
    const TEXTMETRICA& Metrics() const { return metrics_; }

  private:
    HDC dc_;
    HGDIOBJ old_;
    TEXTMETRICA metrics_{};
};

bool Checked(uint32_t id) {
    MenuHandle menu = EditState().popUpMenu;
    // Ids up to the base belong to no item, and without a menu nothing is checked; the subtraction
    // below then gives at least 1.
    if (!menu || id <= kValueListMenuItems) return false;
    const auto item = int32_t(id - kValueListMenuItems);
    if (item > CountMItems(menu)) return false;
    uint8_t mark = 0;
    GetItemMark(menu, int16_t(item), &mark);
    return mark == kCheckMark;
}

}  // namespace

void MeasurePopupListItem(MEASUREITEMSTRUCT* measure) {
    ++g_measures.calls;
    g_measures.lastItem = measure->itemID;
    HFONT font = ValueListMenuFont();
    // For another menu's item the structure is left exactly as it came in.
    if (!font || !ValueListMenuItem(measure->itemID)) return;
    const std::string text = ItemText(measure->itemData);
    HDC dc = GetDC(nullptr);
    SIZE extent{};
    {
        // The inner scope restores the old font before ReleaseDC gives the screen context back.
        const MenuFontContext selected(dc, font);
        GetTextExtentPoint32A(dc, text.data(), int(text.size()), &extent);
        const TEXTMETRICA& m = selected.Metrics();
        // The taller of text line and check mark wins: a line of 13 plus 0 leading beside a mark
        // 15 high gives 15.
        measure->itemHeight =
            UINT(std::max<int>(m.tmHeight + m.tmExternalLeading, GetCheckHeight()));
    }
    ReleaseDC(nullptr, dc);
    // Room for the mark is reserved whether or not the item is checked, so texts line up: 15 for
    // the mark, 60 of text and the gap of 2 make 77.
    measure->itemWidth = UINT(std::max<int>(GetCheckWidth() + extent.cx + kTextGap, 0));
    g_measures.lastWidth = int32_t(measure->itemWidth);
    g_measures.lastHeight = int32_t(measure->itemHeight);
}

void DrawPopupListItem(const DRAWITEMSTRUCT* draw) {
    ++g_measures.draws;
    g_measures.lastDrawn = draw->itemID;
    HFONT font = ValueListMenuFont();
    if (!font || !ValueListMenuItem(draw->itemID)) return;
    HDC dc = draw->hDC;
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    const RECT& r = draw->rcItem;
    // The background must be filled first, because the text is drawn transparently over it.
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    const std::string text = ItemText(draw->itemData);
    const COLORREF oldText =
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    {
        const MenuFontContext selectedFont(dc, font);
        // Centres the text in the row: top 20, bottom 38 and a font height of 14 give 20 + (18 -
        // 14) / 2 = 22.
        const int y = int(r.top) + (int(r.bottom - r.top) - selectedFont.Metrics().tmHeight) / 2;
        TextOutA(dc, int(r.left) + GetCheckWidth(), y, text.data(), int(text.size()));
    }
    if (Checked(draw->itemID)) DrawMenuCheckMark(dc, &r, selected);
    // The context belongs to the caller, so its mode and text colour are put back.
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
}

// The reference is to the live record, so later calls and a reset show through it; copy it to
// compare before and after.
const PopupListMeasures& RecordedPopupListMeasures() {
    return g_measures;
}

void ResetPopupListMeasuresForTest() {
    g_measures = PopupListMeasures{};
}
