// Tab panels of the real dialogs: a tab control over a placeholder item,
// the PANL resource read from a copy within its size, and the panels'
// items brought in from their templates and taken out again.
#include "app/support/tab_panels.h"

#include <cstring>

#include "app/support/dialog_item_records.h"
#include "app/support/dialog_manager.h"
#include "app/support/item_drawing.h"
#include "app/support/memory_calls.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "support/item_classes.h"
#include "win/commctrl.h"
#include "win/controls.h"
#include "win/resources.h"

using namespace dialogs;

namespace {

constexpr uint32_t kPanelType = 0x4C4E4150;  // "PANL" in memory order
// The resource, little-endian: current tab, base item limit, tab count,
// names list, then per tab a reserved word, the panel template and a
// 32-bit procedure slot (0 in the file; the procedures are kept beside the
// copy).
constexpr size_t kHeaderSize = 8, kTabSize = 8;
// kTemplateAt counts from the start of a tab's record, the others from the start of the resource:
// the template of tab 1 is at 8 + 8 + 2 = 18.
constexpr size_t kCurrentAt = 0, kBaseLimitAt = 2, kCountAt = 4, kNamesAt = 6, kTemplateAt = 2;
constexpr int kPaddingX = 8, kPaddingY = 4;

// Does no bounds check of its own; ReadTabs checks the size of the copy first. The bytes 0x34,
// 0x12 give 0x1234, and 0xFF, 0xFF give -1.
int16_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    return int16_t(uint16_t(bytes[at] | bytes[at + 1] << 8));
}

void PutWord(std::vector<uint8_t>* bytes, size_t at, int16_t value) {
    (*bytes)[at] = uint8_t(uint16_t(value) & 0xFF);
    (*bytes)[at + 1] = uint8_t(uint16_t(value) >> 8);
}

bool TemplateExists(int16_t id) {
    return FindResourceA(ResourceInstance, MAKEINTRESOURCEA(id), RT_DIALOG) != nullptr;
}

// The PANL copy's tabs; false when the copy runs short or names a
// template that does not exist.
bool ReadTabs(TabPanels* made) {
    const std::vector<uint8_t>& bytes = made->copy;
    if (bytes.size() < kHeaderSize) return false;
    const int16_t count = Word(bytes, kCountAt);
    // The whole table is checked before any record is read: 3 tabs need 8 + 3 * 8 = 32 bytes. A
    // longer copy is accepted.
    if (count <= 0 || kHeaderSize + size_t(count) * kTabSize > bytes.size()) return false;
    const int16_t names = Word(bytes, kNamesAt);
    for (int16_t t = 0; t < count; ++t) {
        TabPanel tab;
        tab.panelTemplate = Word(bytes, kHeaderSize + size_t(t) * kTabSize + kTemplateAt);
        // Tabs already added stay in `made` on this return; CreateTabPanels then discards the
        // whole object.
        if (!TemplateExists(tab.panelTemplate)) return false;
        uint8_t name[256];
        // The names list counts from 1, the tabs from 0.
        GetIndexedString(name, names, int16_t(t + 1));
        tab.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
        made->tabs.push_back(tab);
    }
    return true;
}

// Puts a tab control in the placeholder's position and under its item number. The placeholder is
// destroyed only after the control exists, so a failed creation leaves the dialog's item in place.
HWND MakeTabControl(DialogPtr dialog, int16_t item, const TabPanels& panels) {
    HWND placeholder = GetDlgItem(dialog, item);
    if (!placeholder) return nullptr;
    RECT r;
    GetWindowRect(placeholder, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    HWND control =
        CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r.left, r.top,
                        r.right - r.left, r.bottom - r.top, dialog,
                        reinterpret_cast<HMENU>(intptr_t(item)), ResourceInstance, nullptr);
    if (!control) return nullptr;
    // The control is put directly behind the placeholder in the window order, which is also the
    // dialog's tab order, and so inherits its turn there. This needs the placeholder to be still
    // alive.
    SetWindowPos(control, placeholder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RemoveItemProperties(placeholder);
    DestroyWindow(placeholder);
    SetItemTypeOf(control, kUserItemType);
    SendMessageA(control, TCM_SETPADDING, 0, MAKELPARAM(kPaddingX, kPaddingY));
    if (DialogFont) SendMessageA(control, WM_SETFONT, WPARAM(DialogFont), FALSE);
    for (size_t t = 0; t < panels.tabs.size(); ++t) {
        // The name is converted in a copy, so the stored one stays as it was read.
        std::string name = panels.tabs[t].name;
        ToWindows(&name);
        TCITEMA tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = name.data();
        SendMessageA(control, TCM_INSERTITEMA, WPARAM(t), reinterpret_cast<LPARAM>(&tab));
    }
    return control;
}

// Setting the selection by message sends no selection-change notification, so correcting the mark
// from SelectTabPanel does not start another change.
void ShowTab(const TabPanels& panels, int16_t tab) {
    if (panels.control) SendMessageA(panels.control, TCM_SETCURSEL, WPARAM(tab), 0);
}

// Brings the template's items into the dialog, hidden, in order after each
// other in the tab order, each with its type read from its text.
bool BringInPanel(DialogPtr dialog, int16_t templateId) {
    // A temporary dialog lets the system build the controls from the template; its procedure
    // handles nothing, as the window serves only as a source of children.
    HWND panel = CreateDialogParamA(
        ResourceInstance, MAKEINTRESOURCEA(templateId), dialog,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    if (!panel) return false;
    // The children are gathered first, because SetParent takes each one out of the sibling chain
    // that GetWindow walks.
    std::vector<HWND> moved;
    for (HWND c = GetWindow(panel, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) moved.push_back(c);
    HWND after = HWND_TOP;
    for (HWND c : moved) {
        RECT rc;
        GetWindowRect(c, &rc);
        POINT at{rc.left, rc.top};
        // The place is read relative to the panel and reused unchanged in the dialog: a control at
        // 12,40 in the template lands at 12,40 in the dialog.
        ScreenToClient(panel, &at);
        ShowWindow(c, SW_HIDE);
        SetParent(c, dialog);
        // The first control goes to the top and each later one behind its predecessor, which keeps
        // the template's order.
        SetWindowPos(c, after, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        after = c;
    }
    // The panel has no children left by now, so destroying it does not take the moved controls
    // with it.
    DestroyWindow(panel);
    return true;
}

// Every item above `from` shown and made an item of the program's classes.
void ConvertPanelItems(DialogPtr dialog, int16_t from) {
    const int16_t last = DialogItemCount(dialog);
    // Item numbers with no window are skipped. With `from` at 6, the first item treated is 7.
    for (int16_t n = int16_t(from + 1); n <= last; ++n) {
        HWND w = GetDlgItem(dialog, n);
        if (!w) continue;
        ShowWindow(w, SW_SHOWNA);
        // Read after the item is shown, so the style carries WS_VISIBLE on to the button recreated
        // below.
        const LONG style = GetWindowLongA(w, GWL_STYLE);
        switch (ItemTypeOf(w)) {
            case kStaticItemType:
                // The dialog's own text style, left aligned.
                SetStaticTextStyle(
                    n,
                    int16_t((DialogStyle.bold ? 1 : 0) | (DialogStyle.italic ? 2 : 0) |
                            (DialogStyle.underline ? 4 : 0)),
                    0);
                break;
            case kCheckBoxItemType:
                SetButtonItemKind(n, 1);
                break;
            case kRadioItemType:
                SetButtonItemKind(n, 2);
                break;
            case kButtonItemType:
                if (HWND b = RecreateItem(dialog, w, "QX3DlogButton", DWORD(style) | WS_CHILD);
                    b && DialogFont)
                    SendMessageA(b, WM_SETFONT, WPARAM(DialogFont), FALSE);
                break;
            case kEditItemType:
            case kEditItemType + kDisabledItemMark:
                ItemRecord(dialog, n, kEditRecord, true);
                RecreateEditItem(n);
                break;
            default:
                break;
        }
    }
}

}  // namespace

// Builds everything in an owned object and hands it over only when complete; every failure leaves
// *panels null. No panel items are brought in yet: that happens in SelectTabPanel, which
// SetTabPanelProc calls for the current tab.
bool CreateTabPanels(int16_t item, TabPanelsHandle* panels, int16_t panelId, int16_t firstTab) {
    *panels = nullptr;
    DialogPtr dialog = GetCurrentDialog();
    Handle resource = GetAppResource(kPanelType, panelId);
    if (!dialog || !resource) {
        if (resource) ReleaseAppResource(resource);
        return false;
    }
    auto made = std::make_unique<TabPanels>();
    const auto* bytes = reinterpret_cast<const uint8_t*>(*resource);
    // Working from a copy lets the resource be released at once and the current tab and base limit
    // be written back into the copy.
    made->copy.assign(bytes, bytes + GetHandleSize(resource));
    ReleaseAppResource(resource);
    if (!ReadTabs(made.get())) return false;
    made->dialog = dialog;
    // A first tab out of range falls back to 0: with 3 tabs, both 3 and -1 select tab 0.
    made->current = firstTab >= 0 && size_t(firstTab) < made->tabs.size() ? firstTab : int16_t(0);
    // Counted before any panel is brought in, so items numbered above this limit belong to a panel
    // and are removed when tabs change.
    made->baseLimit = DialogItemCount(dialog);
    PutWord(&made->copy, kCurrentAt, made->current);
    PutWord(&made->copy, kBaseLimitAt, made->baseLimit);
    made->control = MakeTabControl(dialog, item, *made);
    if (!made->control) return false;
    ShowTab(*made, made->current);
    // Saves the parameter texts as they are before any panel; SelectTabPanel restores them before
    // each new panel is built.
    SaveDialogParamText(dialog);
    *panels = made.release();
    return true;
}

void SetTabPanelProc(int16_t item, TabPanelsHandle panels, int16_t tab, void* reference,
                     TabPanelProc procedure) {
    if (!panels || tab < 0 || size_t(tab) >= panels->tabs.size()) return;
    panels->tabs[size_t(tab)].procedure = procedure;
    // Giving the current tab its procedure also builds its panel at once, while for other tabs the
    // procedure is only stored. The outgoing check is skipped here, because the tab is not
    // changing.
    if (tab == panels->current) SelectTabPanel(item, panels, tab, reference);
}

// Leaves the old panel, then builds the new one; true only once the new items are in place. Both
// refusals come before anything is changed, so the old panel stays usable.
bool SelectTabPanel(int16_t item, TabPanelsHandle panels, int16_t tab, void* reference) {
    if (!panels || tab < 0 || size_t(tab) >= panels->tabs.size()) return false;
    DialogPtr dialog = panels->dialog;
    // The edit item being left is checked first; it may keep the focus.
    SelectDialogItem(item);
    if (State().currentEdit) {
        // The control may already mark the clicked tab, so a refusal has to put the mark back on
        // the tab that stays.
        ShowTab(*panels, panels->current);
        return false;
    }
    const TabPanel& outgoing = panels->tabs[size_t(panels->current)];
    // A non-zero answer from the outgoing procedure vetoes the change. Selecting the current tab
    // again does not ask it, but still rebuilds the panel.
    if (tab != panels->current && outgoing.procedure &&
        outgoing.procedure(dialog, 1, kPanelItem, reference) != 0) {
        ShowTab(*panels, panels->current);
        return false;
    }
    panels->current = tab;
    PutWord(&panels->copy, kCurrentAt, tab);
    ShowTab(*panels, tab);
    // The old items go before the new ones arrive, because both panels use the numbers above the
    // base limit.
    RemoveDialogItemsAbove(dialog, panels->baseLimit);
    RestoreDialogParamText(dialog);
    State().itemHitsEnabled = true;
    const TabPanel& incoming = panels->tabs[size_t(tab)];
    if (!BringInPanel(dialog, incoming.panelTemplate)) return false;
    // The types must be read first, since ConvertPanelItems decides by them what each item
    // becomes.
    ReadTypeDigits(dialog, int16_t(panels->baseLimit + 1));
    ConvertPanelItems(dialog, panels->baseLimit);
    // Called last, so that the procedure finds its items present, shown and converted.
    if (incoming.procedure) incoming.procedure(dialog, 0, kPanelBuilt, reference);
    return true;
}

// Without a control the answer is -1, the same value the control itself gives when no tab is
// selected.
int16_t GetCurrentTab(int16_t item) {
    HWND control = GetItemWindow(item);
    return control ? int16_t(SendMessageA(control, TCM_GETCURSEL, 0, 0)) : int16_t(-1);
}

// Clearing the caller's handle makes a repeated call do nothing, as does a call after a failed
// CreateTabPanels.
void ReleaseTabPanels(TabPanelsHandle* panels) {
    delete *panels;
    *panels = nullptr;
}
