// Menu items measured and drawn with the menu font and colours: text with
// its access key underlined and the shortcut after the tab in a column of its own,
// separators, bitmaps, owner-drawn items, check marks, radio bullets and
// submenu arrows, columns.
#include "user/menu_drawing.h"

#include <algorithm>
#include <cctype>

#include "win/draw.h"
#include "win/gdi_text.h"
#include "win/icons.h"
#include "win/metrics.h"
#include "win/paint.h"
#include "win/system_colours.h"

namespace plat::user {
namespace {

constexpr int kBarPad = 6;        // pixels each side of a bar title
constexpr int kSeparator = 8;     // a separator's height in a pop-up
constexpr int kShortcutGap = 12;  // between an item's text and its shortcut
constexpr int kColumnGap = 2;     // between columns (an etched line with MF_MENUBARBREAK)

HFONT MenuFont(bool bold) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    if (bold) metrics.lfMenuFont.lfWeight = FW_BOLD;
    return CreateFontIndirectA(&metrics.lfMenuFont);
}

// The text before and after the tab.
std::pair<std::string, std::string> Split(const std::string& text) {
    const size_t tab = text.find('\t');
    if (tab == std::string::npos) return {text, ""};
    return {text.substr(0, tab), text.substr(tab + 1)};
}

SIZE TextSize(HDC dc, const std::string& text, bool bold) {
    if (text.empty()) return SIZE{0, 0};
    HFONT font = MenuFont(bold);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, old);
    DeleteObject(font);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

int LineHeight(HDC dc) {
    HFONT font = MenuFont(false);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(font);
    return tm.tmHeight;
}

bool SystemBitmap(HBITMAP b) {
    return reinterpret_cast<uintptr_t>(b) <= 11;
}

SIZE BitmapSize(HBITMAP b) {
    if (SystemBitmap(b))
        return SIZE{GetSystemMetrics(SM_CXMENUSIZE), GetSystemMetrics(SM_CYMENUSIZE)};
    BITMAP bm{};
    GetObjectA(b, sizeof bm, &bm);
    return SIZE{bm.bmWidth, bm.bmHeight};
}

// What an owner-drawn item measures: asked of the owner once.
SIZE OwnerSize(HWND owner, HMENU menu, size_t pos) {
    UINT id;
    ULONG_PTR data;
    {
        Lock lock(TheTable().mu);
        Menu* m = FindMenu(menu);
        if (!m || pos >= m->items.size()) return SIZE{0, 0};
        if (m->items[pos].measured) return *m->items[pos].measured;
        id = m->items[pos].id;
        data = m->items[pos].data;
    }
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, id, 0, 0, data};
    SendMessageA(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    const SIZE size{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
    Lock lock(TheTable().mu);
    if (Menu* m = FindMenu(menu); m && pos < m->items.size()) m->items[pos].measured = size;
    return size;
}

// A copy of a menu's items (the layout sends messages, which may change the
// menu).
std::vector<MenuItem> ItemsOf(HMENU menu) {
    Lock lock(TheTable().mu);
    Menu* m = FindMenu(menu);
    return m ? m->items : std::vector<MenuItem>{};
}

void StoreRects(HMENU menu, const std::vector<RECT>& rects,
                const std::vector<int>& shortcutLefts = {}) {
    Lock lock(TheTable().mu);
    Menu* m = FindMenu(menu);
    if (!m) return;
    for (size_t i = 0; i < m->items.size() && i < rects.size(); ++i) {
        m->items[i].rect = rects[i];
        m->items[i].shortcutLeft = i < shortcutLefts.size() ? shortcutLefts[i] : 0;
    }
}

void FillColour(HDC dc, const RECT& r, int colour) {
    FillRect(dc, &r, GetSysColorBrush(colour));
}

void DrawSystemBitmap(HDC dc, HBITMAP b, RECT r, HWND owner) {
    if (b == HBMMENU_SYSTEM) {
        // The MDI child's small icon (or its class icon scaled down).
        HICON icon = reinterpret_cast<HICON>(GetClassLongPtrA(owner, GCL_HICONSM));
        if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrA(owner, GCL_HICON));
        const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
        if (icon)
            DrawIconEx(dc, (r.left + r.right - cx) / 2, (r.top + r.bottom - cy) / 2, icon, cx, cy,
                       0, nullptr, DI_NORMAL);
        return;
    }
    const UINT kind = b == HBMMENU_MBAR_CLOSE     ? DFCS_CAPTIONCLOSE
                      : b == HBMMENU_MBAR_RESTORE ? DFCS_CAPTIONRESTORE
                                                  : DFCS_CAPTIONMIN;
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    DrawFrameControl(dc, &r, DFC_CAPTION, kind);
}

// A bitmap centred vertically in `r` (and horizontally when asked).
void Blit(HDC dc, HBITMAP b, const RECT& r, bool centre) {
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, b);
    const SIZE s = BitmapSize(b);
    const LONG x = centre ? r.left + (r.right - r.left - s.cx) / 2 : r.left;
    BitBlt(dc, x, r.top + (r.bottom - r.top - s.cy) / 2, s.cx, s.cy, src, 0, 0, SRCCOPY);
    SelectObject(src, old);
    DeleteDC(src);
}

}  // namespace

char AccessKey(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

int LayOutBar(HWND owner, HMENU menu, POINT origin, int width) {
    const std::vector<MenuItem> items = ItemsOf(menu);
    const int line = GetSystemMetrics(SM_CYMENU);
    HDC dc = CreateCompatibleDC(nullptr);
    std::vector<SIZE> sizes;
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem& it = items[i];
        SIZE s{0, line};
        if (it.type & MFT_OWNERDRAW)
            s = OwnerSize(owner, menu, i);
        else if (it.type & MFT_BITMAP)
            s = SIZE{BitmapSize(it.bitmap).cx + 2, line};
        else if (!(it.type & MFT_SEPARATOR))
            s = SIZE{
                TextSize(dc, Split(it.text).first, (it.state & MF_DEFAULT) != 0).cx + 2 * kBarPad,
                line};
        s.cy = line;
        sizes.push_back(s);
    }
    DeleteDC(dc);
    std::vector<RECT> rects(items.size());
    const int right = origin.x + width;
    int x = origin.x, y = origin.y;
    size_t help = items.size();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].type & MF_HELP) {
            help = i;
            break;
        }
    auto newLine = [&] {
        x = origin.x;
        y += line;
    };
    for (size_t i = 0; i < help; ++i) {
        const bool breaks = (items[i].type & (MF_MENUBREAK | MF_MENUBARBREAK)) && x > origin.x;
        if (breaks || (x + sizes[i].cx > right && x > origin.x)) newLine();
        rects[i] = RECT{x, y, x + sizes[i].cx, y + line};
        x += sizes[i].cx;
    }
    // The help item and those after it go to the right end.
    int rest = 0;
    for (size_t i = help; i < items.size(); ++i) rest += sizes[i].cx;
    if (help < items.size()) {
        if (x + rest > right && x > origin.x) newLine();
        x = std::max(x, right - rest);
        for (size_t i = help; i < items.size(); ++i) {
            rects[i] = RECT{x, y, x + sizes[i].cx, y + line};
            x += sizes[i].cx;
        }
    }
    StoreRects(menu, rects);
    return items.empty() ? line : y + line - origin.y;
}

SIZE LayOutPopup(HWND owner, HMENU menu) {
    const std::vector<MenuItem> items = ItemsOf(menu);
    const int check = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    HDC dc = CreateCompatibleDC(nullptr);
    const int textHeight = std::max(LineHeight(dc) + 4, GetSystemMetrics(SM_CYMENUCHECK) + 4);
    struct Measure {
        int label = 0, shortcut = 0, height = 0;
    };
    std::vector<Measure> m(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem& it = items[i];
        if (it.type & MFT_SEPARATOR) {
            m[i].height = kSeparator;
        } else if (it.type & MFT_OWNERDRAW) {
            const SIZE s = OwnerSize(owner, menu, i);
            m[i] = Measure{static_cast<int>(s.cx), 0, static_cast<int>(s.cy)};
        } else if (it.type & MFT_BITMAP) {
            const SIZE s = BitmapSize(it.bitmap);
            m[i] = Measure{static_cast<int>(s.cx), 0, static_cast<int>(s.cy)};
        } else {
            auto [label, shortcut] = Split(it.text);
            const bool bold = (it.state & MF_DEFAULT) != 0;
            m[i] = Measure{static_cast<int>(TextSize(dc, label, bold).cx),
                           static_cast<int>(TextSize(dc, shortcut, bold).cx), textHeight};
        }
    }
    DeleteDC(dc);
    // Columns: each starts at an MF_MENUBREAK or MF_MENUBARBREAK item; an
    // item's width is its column's.
    std::vector<RECT> rects(items.size());
    // The shortcuts of a column start together, left-aligned, after its
    // widest text.
    std::vector<int> shortcutLefts(items.size());
    int x = kPopupEdge, height = 0;
    size_t start = 0;
    while (start < items.size() || (start == 0 && items.empty())) {
        size_t end = start + 1;
        while (end < items.size() && !(items[end].type & (MF_MENUBREAK | MF_MENUBARBREAK))) ++end;
        int label = 0, shortcut = 0, y = kPopupEdge;
        for (size_t i = start; i < end && i < items.size(); ++i) {
            label = std::max(label, m[i].label);
            shortcut = std::max(shortcut, m[i].shortcut);
        }
        const int w = check + label + (shortcut ? kShortcutGap + shortcut : 0) + check;
        for (size_t i = start; i < end && i < items.size(); ++i) {
            rects[i] = RECT{x, y, x + w, y + m[i].height};
            shortcutLefts[i] = check + label + kShortcutGap;
            y += m[i].height;
        }
        height = std::max(height, y);
        x += w;
        if (end < items.size()) x += kColumnGap;
        start = end;
        if (items.empty()) break;
    }
    StoreRects(menu, rects, shortcutLefts);
    return SIZE{x + kPopupEdge, std::max(height, 2 * kPopupEdge) + kPopupEdge};
}

void DrawMenuItem(HDC dc, HWND owner, HMENU menu, size_t pos, bool bar, UINT action) {
    MenuItem it;
    {
        Lock lock(TheTable().mu);
        Menu* m = FindMenu(menu);
        if (!m || pos >= m->items.size()) return;
        it = m->items[pos];
    }
    const RECT r = it.rect;
    const bool selected = (it.state & MF_HILITE) != 0;
    const bool grayed = (it.state & MF_GRAYED) != 0;
    if (it.type & MFT_OWNERDRAW) {
        UINT state = 0;
        if (selected) state |= ODS_SELECTED;
        if (it.state & MF_GRAYED) state |= ODS_GRAYED;
        if (it.state & MF_DISABLED) state |= ODS_DISABLED;
        if (it.state & MF_CHECKED) state |= ODS_CHECKED;
        if (it.state & MF_DEFAULT) state |= ODS_DEFAULT;
        DRAWITEMSTRUCT dis{ODT_MENU, 0, it.id,  action, state, reinterpret_cast<HWND>(menu),
                           dc,       r, it.data};
        SendMessageA(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    if (it.type & MFT_SEPARATOR) {
        FillColour(dc, r, COLOR_MENU);
        RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    FillColour(dc, r, selected ? COLOR_HIGHLIGHT : COLOR_MENU);
    if (it.type & MFT_BITMAP) {
        if (SystemBitmap(it.bitmap)) {
            DrawSystemBitmap(dc, it.bitmap, r, owner);
        } else {
            Blit(dc, it.bitmap, RECT{r.left + (bar ? 1 : 0), r.top, r.right, r.bottom}, false);
        }
        return;
    }
    const int check = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    // The check mark, or the item's own bitmap for either state.
    if (!bar) {
        const bool checked = (it.state & MF_CHECKED) != 0;
        RECT mark{r.left, r.top, r.left + check, r.bottom};
        if (HBITMAP own = checked ? it.checked : it.unchecked)
            Blit(dc, own, mark, true);
        else if (checked)
            DrawFrameControl(dc, &mark, DFC_MENU,
                             (it.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK);
    }
    if (!bar && it.sub) {
        RECT arrow{r.right - check, r.top, r.right, r.bottom};
        DrawFrameControl(dc, &arrow, DFC_MENU, DFCS_MENUARROW);
    }
    // Named references, not a structured binding: the lambda below uses
    // them, which clang 14 does not allow for bindings.
    const std::pair<std::string, std::string> parts = Split(it.text);
    const std::string &label = parts.first, &shortcut = parts.second;
    HFONT font = MenuFont((it.state & MF_DEFAULT) != 0);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    RECT text = bar ? r : RECT{r.left + check, r.top, r.right - check, r.bottom};
    const UINT format = DT_SINGLELINE | DT_VCENTER | (bar ? DT_CENTER : DT_LEFT);
    auto draw = [&](int colour, int offset) {
        SetTextColor(dc, GetSysColor(colour));
        RECT t{text.left + offset, text.top + offset, text.right + offset, text.bottom + offset};
        DrawTextA(dc, label.c_str(), static_cast<int>(label.size()), &t, format);
        if (!shortcut.empty()) {
            if (it.shortcutLeft > 0) t.left = r.left + it.shortcutLeft + offset;
            DrawTextA(dc, shortcut.c_str(), static_cast<int>(shortcut.size()), &t,
                      DT_SINGLELINE | DT_VCENTER | (it.shortcutLeft > 0 ? DT_LEFT : DT_RIGHT));
        }
    };
    if (grayed && !selected) {
        // Embossed: a light copy one pixel down and right under the shadow.
        draw(COLOR_3DHILIGHT, 1);
        draw(COLOR_3DSHADOW, 0);
    } else {
        draw(grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT, 0);
    }
    SelectObject(dc, old);
    DeleteObject(font);
}

void DrawPopup(HDC dc, HWND owner, HMENU menu, RECT client) {
    FillColour(dc, client, COLOR_MENU);
    RECT edge = client;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    const std::vector<MenuItem> items = ItemsOf(menu);
    for (size_t i = 0; i < items.size(); ++i) {
        if ((items[i].type & MF_MENUBARBREAK) && i > 0) {
            RECT line{items[i].rect.left - kColumnGap, kPopupEdge, items[i].rect.left,
                      client.bottom - kPopupEdge};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        }
        DrawMenuItem(dc, owner, menu, i, false, ODA_DRAWENTIRE);
    }
}

}  // namespace plat::user
