// The status area's pop-up menus and the Omit box.
#include "app/docwindow/status_popups.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_window_calls.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/status_controls.h"
#include "app/docwindow/status_metrics.h"
#include "app/docwindow/tool_icons.h"
#include "app/docwindow/view_arithmetic.h"
#include "app/docwindow/window_geometry.h"
#include "app/docwindow/window_modes.h"
#include "app/layout/layout_queries.h"
#include "app/layout/layouts_menu.h"
#include "app/records/record_loops.h"
#include "app/support/menu_calls.h"
#include "app/support/menu_state_services.h"
#include "app/support/resource_access.h"
#include "toolbox/port_coords.h"
#include "win/user.h"

namespace {

constexpr int16_t kSymbolStrings = 300, kSymbolCount = 13;
constexpr int16_t kModeItems = 4;
constexpr int16_t kLeftButton = 2;

// chosen starts at 0 and the call's own result is ignored, so callers take 0 to mean that nothing
// was picked.
int16_t TrackForReal(MenuHandle menu, const Rect& item, Point screen, int16_t flags, HWND window) {
    int16_t chosen = 0;
    (void)TrackPopUpMenu(0, &item, menu, screen, &chosen, kLeftButton, flags, window, true);
    return chosen;
}

// The pop-ups here open through this pointer, so a replacement can supply the choice itself
// without a menu on screen.
StatusMenuTracker g_tracker = TrackForReal;

// The bottom-left corner of a rectangle of the window, on the screen.
Point BelowLeft(const DocumentRecord* d, const Rect& r) {
    // Without a window there is nothing to convert against, and the point stays in window
    // coordinates.
    POINT p{r.left, r.bottom};
    if (d->window) ClientToScreen(d->window, &p);
    return MakePoint(int16_t(p.x), int16_t(p.y));
}

std::string ItemText(MenuHandle menu, int16_t item) {
    uint8_t text[256] = {};
    GetItem(menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Makes a counted string, cut at 255 bytes because the length has one byte. The rest of the array
// is zero.
std::array<uint8_t, 256> Counted(const std::string& text) {
    std::array<uint8_t, 256> s{};
    s[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::copy_n(text.begin(), s[0], s.begin() + 1);
    return s;
}

// A temporary pop-up of the texts, listed for tracking and removed after.
class TemporaryMenu {
  public:
    // NewMenu may give no menu, so users test get() before adding items.
    explicit TemporaryMenu(int16_t id) : id_(id), menu_(NewMenu(id, Counted(" ").data())) {}
    ~TemporaryMenu() {
        if (!menu_) return;
        // The menu leaves the menu list before it is disposed of, so the list does not keep a dead
        // handle.
        DeleteMenu(id_);
        M_DisposeMenu(menu_);
    }
    TemporaryMenu(const TemporaryMenu&) = delete;
    TemporaryMenu& operator=(const TemporaryMenu&) = delete;
    MenuHandle get() const { return menu_; }
    // An item whose text is taken as it stands (no metacharacters).
    void Add(const std::string& text) {
        // A blank item is appended and its text set afterwards. If the append fails SetItem must
        // be skipped, since CountMItems would then name the previous item and its text would be
        // overwritten.
        if (M_AppendMenu(menu_, Counted(" ").data()) == noErr)
            SetItem(menu_, CountMItems(menu_), Counted(text).data());
    }

  private:
    int16_t id_;
    MenuHandle menu_;
};

}  // namespace

// Opens the menu at the bottom-left corner of item, given in window coordinates, and returns the
// chosen item or 0.
int16_t TrackStatusPopUp(DocumentRecord* d, MenuHandle menu, const Rect& item, int16_t flags) {
    return g_tracker(menu, item, BelowLeft(d, item), flags, d->window);
}

// Hands back the tracker in use until now so that the caller can restore it; a null pointer brings
// back the real one.
StatusMenuTracker SetStatusMenuTracker(StatusMenuTracker tracker) {
    StatusMenuTracker previous = g_tracker;
    g_tracker = tracker ? tracker : TrackForReal;
    return previous;
}

// Turns a place in the layout order into a name and switches by that name. The query may change
// position; a different place or an empty name means there is no such layout, and nothing happens.
void SwitchToLayoutAt(DocumentRecord* d, int16_t item) {
    std::array<uint8_t, 256> key{};
    int16_t position = item;
    HostQueryLayoutEntry(d, &position, key.data());
    if (position != item || key[0] == 0) return;
    SetCurrentLayoutByName(d, key.data());
}

namespace {

// Outside Layout the layouts hidden from the menu are left out of the
// pop-up (the current one stays, shown checked); a choice maps back to its
// place in the layout order.
void VisibleLayoutsPopUp(DocumentRecord* d, MenuHandle menu, const Rect& hot) {
    TemporaryMenu popUp(kLayoutsMenuId);
    if (!popUp.get()) return;
    const int16_t current = d->currentLayoutPosition;
    // places[n - 1] is the layout position behind pop-up item n. With four layouts, the second
    // hidden and the third current, it holds 1, 3, 4: choosing item 3 goes to layout 4, while item
    // 2 is the current layout and just redraws the area.
    std::vector<int16_t> places;
    for (int16_t i = 1; i <= CountMItems(menu); ++i) {
        // In the document's own menu a check marks a layout as hidden, whereas in the pop-up it
        // marks the current one.
        if (i != current && ItemChecked(menu, i)) continue;
        popUp.Add(ItemText(menu, i));
        places.push_back(i);
        if (i == current) CheckItem(popUp.get(), int16_t(places.size()), true);
    }
    const int16_t chosen =
        g_tracker(popUp.get(), hot, BelowLeft(d, hot), kLayoutsPopUpFlags, d->window);
    // No choice, or one outside the list, becomes place 0, which no layout has.
    const int16_t place =
        chosen >= 1 && size_t(chosen) <= places.size() ? places[size_t(chosen - 1)] : 0;
    if (place >= 1 && place != current)
        SwitchToLayoutAt(d, place);
    else
        InvalidateStatusArea(d);
}

}  // namespace

void LayoutPopUpClick(DocumentRecord* d) {
    // The menu is built on demand: when none exists yet or when a change has flagged it as out of
    // date.
    if ((d->pendingFlags2 & kPending2LayoutsMenu) || !d->layoutsMenu) BuildLayoutsMenu(d);
    MenuHandle menu = d->layoutsMenu;
    if (!menu) return;
    Rect hot = StatusGeometry().table.items[kItemLayoutsPopUp];
    if (InListView(d)) hot.bottom = int16_t(hot.bottom - 4);
    if (d->windowMode != kModeLayout) {
        VisibleLayoutsPopUp(d, menu, hot);
        return;
    }
    // In Layout every layout is offered, those hidden from the menu marked.
    // The current layout is checked while the menu is open; the marks of
    // the others are the menu's own and come back afterwards.
    const int16_t current = d->currentLayoutPosition;
    const int16_t count = CountMItems(menu);
    // The current layout may itself carry the hidden mark, so its state is saved before the check
    // is borrowed and put back once tracking ends. Both steps are skipped if the position lies
    // outside the menu.
    const bool wasChecked = current >= 1 && current <= count && ItemChecked(menu, current);
    if (current >= 1 && current <= count) CheckItem(menu, current, true);
    const int16_t chosen =
        g_tracker(menu, hot, BelowLeft(d, hot), kLayoutsPopUpFlagsLayout, d->window);
    if (current >= 1 && current <= count) CheckItem(menu, current, wasChecked);
    // Takes the menu off the menu list without disposing of it; the document keeps the handle for
    // the next use.
    DeleteMenu(kLayoutsMenuId);
    if (chosen >= 1 && chosen != current)
        SwitchToLayoutAt(d, chosen);
    else
        InvalidateStatusArea(d);
}

// Turns a menu item's text into a plain label by dropping the mnemonic marks and everything from
// the first tab on: "&Find\tCtrl+F" becomes "Find", and "A && B" becomes "A & B".
std::string PopUpItemText(const std::string& menuText) {
    std::string out;
    for (size_t i = 0; i < menuText.size() && menuText[i] != '\t'; ++i) {
        // "&&" stands for one ampersand; a single one marks the mnemonic.
        if (menuText[i] == '&') {
            if (i + 1 < menuText.size() && menuText[i + 1] == '&') out += menuText[++i];
            continue;
        }
        out += menuText[i];
    }
    return out;
}

// Drawing the label can itself build the menu. The label is empty when there is no menu or the
// current position is outside it.
std::string LayoutsPopUpLabel(DocumentRecord* d) {
    if ((d->pendingFlags2 & kPending2LayoutsMenu) || !d->layoutsMenu) BuildLayoutsMenu(d);
    MenuHandle menu = d->layoutsMenu;
    const int16_t current = d->currentLayoutPosition;
    if (!menu || current < 1 || current > CountMItems(menu)) return {};
    return ItemText(menu, current);
}

// Prefers the wording of the mode menu. The built-in names step in when that menu is missing or
// too short, with the index held between 0 and 3.
std::string ModePopUpLabel(const DocumentRecord* d) {
    static constexpr const char* kModes[] = {"Browse", "Find", "Layout", "Preview"};
    const int16_t item = ModeMenuItem(d->windowMode);
    MenuHandle mode = ModeMenuOf(d);
    if (mode && item <= CountMItems(mode)) return PopUpItemText(ItemText(mode, item));
    return kModes[std::clamp<int16_t>(int16_t(item - 1), 0, 3)];
}

void ModePopUpClick(DocumentRecord* d, const Rect& item) {
    if (TabOrderToolOn()) return;
    // The mode menu is brought up to date first, because its enabled states are copied into the
    // pop-up below.
    if (InstalledServices<MenuStateServices>::Installed()) MenuState().AdjustMenus(d, 0);
    MenuHandle mode = ModeMenuOf(d);
    if (!mode) return;
    TemporaryMenu popUp(kModePopUpMenuId);
    if (!popUp.get()) return;
    // Just the first four items of the mode menu are taken, or fewer if it is shorter. They keep
    // their numbers, so a choice in the pop-up is also the item number in the mode menu.
    const int16_t items = std::min<int16_t>(kModeItems, CountMItems(mode));
    for (int16_t i = 1; i <= items; ++i) {
        popUp.Add(PopUpItemText(ItemText(mode, i)));
        if (!ItemEnabled(mode, i)) DisableItem(popUp.get(), i);
    }
    const int16_t current = ModeMenuItem(d->windowMode);
    CheckItem(popUp.get(), current, true);
    const int16_t chosen = g_tracker(popUp.get(), item, BelowLeft(d, item), 0, d->window);
    // The choice is run as a command of the mode menu, under that menu's id and not the pop-up's.
    // Picking the current mode does nothing, nor does anything happen without the menu services.
    if (chosen >= 1 && chosen <= items && chosen != current &&
        InstalledServices<MenuStateServices>::Installed())
        MenuState().RunCommand(d, GetMenuID(mode), chosen);
}

// Fills the pop-up from the string list in order, so the chosen item number is also the symbol's
// number and goes to InsertFindSymbol unchanged. A choice of 0 inserts nothing.
void SymbolsPopUp(DocumentRecord* d) {
    TemporaryMenu popUp(kSymbolsPopUpMenuId);
    if (!popUp.get()) return;
    for (int16_t i = 1; i <= kSymbolCount; ++i) {
        uint8_t s[256] = {};
        GetIndexedString(s, kSymbolStrings, i);
        popUp.Add(std::string(reinterpret_cast<const char*>(s + 1), s[0]));
    }
    const Rect item = StatusGeometry().table.items[kItemSymbolsPopUp];
    const int16_t chosen = g_tracker(popUp.get(), item, BelowLeft(d, item), 0, d->window);
    if (chosen >= 1) (void)InsertFindSymbol(d, chosen);
}

// The mode and the request are tested first, so the flag is looked up for an existing request in
// Find mode and the answer is false otherwise.
bool RequestOmits(const DocumentRecord* d) {
    return d->windowMode == kModeFind && d->requestInstance &&
           HasRecordFlagEntry(d->requestInstance);
}

void OmitBoxClick(DocumentRecord* d) {
    if (d->windowMode != kModeFind || !d->requestInstance) return;
    // The field being edited must be left first; if that is refused, the request's flag stays
    // untouched.
    if (!ExitCurrentField(0)) return;
    (void)SetRecordFlagEntry(d->requestInstance, 1, 0);
    // The flag shows in the status area, so the area is marked for redrawing.
    InvalidateStatusArea(d);
}
