// Laying a custom pop-up menu out: its visible items in columns (or rows,
// for row-major menus), one item window each, linked to their neighbours
// for the arrow keys, and the pop-up sized and moved onto the screen.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/library_state.h"
#include "toolbox/popup_menus.h"
#include "ui/menu_items.h"
#include "ui/popup_internal.h"
#include "win/windows.h"

namespace popups {
namespace {

struct Placed {
    int position;
    SIZE size;  // cx width, cy height
    bool submenu;
    HWND window = nullptr;
};

// One column (or row) at a time: its items and its extent across.
struct Line {
    std::vector<Placed> items;
    int across = 0;  // column width, row height
};

// Column-major and row-major layouts differ only in which axis runs along
// a line; these read a size along and across it.
int Along(const SIZE& s, bool rows) {
    return rows ? s.cx : s.cy;
}
int Across(const SIZE& s, bool rows) {
    return rows ? s.cy : s.cx;
}

void Link(HWND from, ItemValue index, HWND to) {
    if (from) SetValue(from, index, reinterpret_cast<LONG_PTR>(to));
}

class Layout {
  public:
    Layout(HWND popup, bool rows) : popup_(popup), rows_(rows) {
        margin_ = qxtools::Library().version4OrLater ? 2 : 0;
        HDC screen = GetDC(nullptr);
        limit_ = GetDeviceCaps(screen, rows ? HORZRES : VERTRES);
        ReleaseDC(nullptr, screen);
        along_ = margin_;
        start_ = margin_;
    }

    void Add(const Placed& item) {
        const int length = Along(item.size, rows_);
        if (!line_.items.empty() && along_ + length > limit_) End();
        line_.items.push_back(item);
        line_.across = std::max(line_.across, Across(item.size, rows_));
        along_ += length;
        extent_ = std::max(extent_, along_);
    }
    void End() {
        if (line_.items.empty()) return;
        MakeWindows();
        LinkWithin();
        LinkWithPrevious();
        start_ += line_.across;
        previous_ = std::move(line_);
        if (first_.empty()) first_ = previous_.items;
        line_ = Line{};
        along_ = margin_;
    }
    // The first item's backward link, and the last line's first item's
    // forward link to the first item.
    void Close(HWND opener) {
        if (first_.empty()) return;
        HWND first = first_.front().window;
        HWND lastFirst = previous_.items.front().window;
        Link(first, rows_ ? kItemAbove : kItemLeft, opener ? opener : lastFirst);
        if (!previous_.items.front().submenu)
            Link(lastFirst, rows_ ? kItemBelow : kItemRight, first);
    }
    SIZE Area() const {
        const int along = extent_ + margin_;
        const int across = start_ + margin_;
        return rows_ ? SIZE{along, across} : SIZE{across, along};
    }
    uint32_t Count() const { return count_; }
    HWND First() const { return first_.empty() ? nullptr : first_.front().window; }

  private:
    void MakeWindows() {
        int at = margin_;
        std::vector<Placed> made;
        for (Placed& item : line_.items) {
            const int length = Along(item.size, rows_);
            const int x = rows_ ? at : start_, y = rows_ ? start_ : at;
            const int w = rows_ ? length : line_.across, h = rows_ ? line_.across : length;
            at += length;
            if (length <= 0) continue;
            item.window =
                CreateWindowExA(WS_EX_NOPARENTNOTIFY, kItemClass, "", WS_CHILD | WS_VISIBLE, x, y,
                                w, h, popup_, nullptr, nullptr, nullptr);
            if (!item.window) continue;  // left out of the layout
            SetValue(item.window, kItemPosition, item.position);
            made.push_back(item);
            ++count_;
        }
        line_.items = std::move(made);
    }
    // Neighbours along the line, wrapping from the first to the last.
    void LinkWithin() {
        const ItemValue back = rows_ ? kItemLeft : kItemAbove;
        const ItemValue forward = rows_ ? kItemRight : kItemBelow;
        auto& items = line_.items;
        for (size_t i = 0; i < items.size(); ++i) {
            Link(items[i].window, back, items[(i + items.size() - 1) % items.size()].window);
            Link(items[i].window, forward, items[(i + 1) % items.size()].window);
        }
    }
    // Each item's backward link across lines is the item at the same place
    // in the previous line (its last item when that one is shorter), whose
    // forward link comes back unless it opens a submenu.
    void LinkWithPrevious() {
        if (previous_.items.empty() || line_.items.empty()) return;
        const ItemValue back = rows_ ? kItemAbove : kItemLeft;
        const ItemValue forward = rows_ ? kItemBelow : kItemRight;
        for (size_t i = 0; i < line_.items.size(); ++i) {
            const Placed& before = previous_.items[std::min(i, previous_.items.size() - 1)];
            Link(line_.items[i].window, back, before.window);
            if (!before.submenu && i < previous_.items.size())
                Link(before.window, forward, line_.items[i].window);
        }
    }

    HWND popup_;
    bool rows_;
    int margin_ = 0, limit_ = 0;
    int along_ = 0, start_ = 0, extent_ = 0;
    Line line_, previous_;
    std::vector<Placed> first_;
    uint32_t count_ = 0;
};

// Moves the rectangle up (left) to end one pixel inside the screen, never
// past 0.
int FitOnScreen(int at, int size, int screen) {
    if (at + size > screen) at = screen - size - 1;
    return std::max(at, 0);
}

}  // namespace

ItemFacts FactsOf(MenuHandle menu, int position) {
    using namespace menus;
    const ItemEntry& entry = EntryOf(menu, int16_t(position + 1));
    ItemFacts facts{entry.flags, true, nullptr};
    if ((entry.flags & kMenuItemHidden) && !(Track().flags & kPopupShowHidden)) facts.shown = false;
    if (entry.flags & kMenuItemSubmenu)
        facts.submenu = ListedMenu(Record(menu)->menuList, int16_t(entry.mark));
    return facts;
}

void ItemText(MenuHandle menu, int position, char* text, size_t size) {
    char raw[512];
    GetMItemText(menus::Record(menu)->itemStore, menus::Keys(menu)[position], raw, true);
    size_t n = 0;
    for (size_t i = 0; raw[i] && n + 1 < size; ++i) {
        if (raw[i] == '\t' && (Track().flags & kPopupDropShortcuts)) break;
        // A single marker goes; a doubled one stands for one "&".
        if (raw[i] == '&' && (Track().flags & kPopupDropAccessKeys)) {
            if (raw[i + 1] != '&') continue;
            ++i;
        }
        text[n++] = raw[i];
    }
    text[n] = 0;
}

uint32_t LayOut(HWND popup, MenuHandle menu, int x, int y, HWND opener) {
    const bool rows = (menus::Record(menu)->flags & kMenuFlagRowMajor) != 0;
    Layout layout(popup, rows);
    const int count = menus::Record(menu)->itemCount;
    for (int position = 0; position < count; ++position) {
        const ItemFacts facts = FactsOf(menu, position);
        if (!facts.shown) continue;
        const SIZE size = MeasureItem(popup, menu, position);
        layout.Add(Placed{position, size, (facts.flags & kMenuItemSubmenu) != 0});
        if (facts.flags & kMenuItemBreak) layout.End();
    }
    layout.End();
    layout.Close(opener);
    SetValue(popup, kFirstItem, reinterpret_cast<LONG_PTR>(layout.First()));
    SIZE area = layout.Area();
    if (qxtools::Library().version4OrLater) {
        area.cx += 2;
        area.cy += 2;
    } else {
        area.cx += 2 * GetSystemMetrics(SM_CXBORDER);
        area.cy += 2 * GetSystemMetrics(SM_CYBORDER);
    }
    HDC screen = GetDC(nullptr);
    x = FitOnScreen(x, area.cx, GetDeviceCaps(screen, HORZRES));
    y = FitOnScreen(y, area.cy, GetDeviceCaps(screen, VERTRES));
    ReleaseDC(nullptr, screen);
    SetWindowPos(popup, nullptr, x, y, area.cx, area.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    return layout.Count();
}

}  // namespace popups
