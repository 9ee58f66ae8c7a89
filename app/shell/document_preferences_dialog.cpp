// The Document Preferences dialog: the current file's preferences record.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "app/files/document_preferences.h"
#include "app/files/documents.h"
#include "app/files/layout_records.h"
#include "app/layout/layout_names.h"
#include "app/layout/layout_queries.h"
#include "app/scripts/script_names.h"
#include "app/shell/preferences_dialogs.h"
#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/errors.h"
#include "app/support/menu_calls.h"
#include "app/support/resource_access.h"
#include "app/support/tab_panels.h"
#include "shell/preferences_panels.h"
#include "toolbox/menus.h"
#include "win/user.h"

namespace {

constexpr int16_t kDialogId = 720, kPanelsId = 720;
enum : int16_t { kDone = 1, kTabs = 3 };
enum : int16_t {
    kSmartQuotes = 4,
    kCompatibleGraphics = 5,
    kTryPassword = 7,
    kPassword = 8,
    kSwitchLayout = 9,
    kLayoutPopup = 10,
    kOpeningScript = 11,
    kOpeningPopup = 12,
    kClosingScript = 14,
    kClosingPopup = 15,
};
constexpr int16_t kGeneralTab = 0;
constexpr int16_t kOpeningMenu = 10100, kClosingMenu = 10101, kLayoutMenu = 10103;
constexpr int16_t kNoFileList = 25000, kNoFileWord = 14, kNotAllowed = 3551;
constexpr int16_t kPasswordMax = 31;

using preferences::kLeaving;
using preferences::PopupMenu;

// State shared by ShowDocumentPreferences and GeneralPanel. It lives on the stack of the former
// and reaches the panel as a bare reference pointer, so it must outlast the panel run. A null
// document goes with editable false, and that pairing keeps the panel from writing a record for no
// file.
struct Run {
    DocumentRecord* document = nullptr;
    bool editable = false;
    DocumentPreferences prefs;
    std::vector<ScriptListEntry> scripts;
    // The menu handles start out null. The fill routines build a menu the first time they meet a
    // null handle and reuse it when the panel is built again.
    PopupMenu opening{kOpeningMenu}, closing{kClosingMenu}, layouts{kLayoutMenu};
};

template <size_t N>
bool SameKey(const std::array<uint8_t, N>& a, const uint8_t* b) {
    // Names and keys here are length-prefixed: byte 0 is the count and the characters follow.
    // Comparing the counts first means the memcmp covers exactly a[0] characters, so whatever lies
    // behind a shorter key has no influence.
    return a[0] == b[0] && std::memcmp(a.data() + 1, b + 1, a[0]) == 0;
}

// A menu of names (placeholders first: no character of a name is item
// syntax).
void AppendName(MenuHandle menu, const uint8_t* name) {
    static const uint8_t kPlaceholder[] = {1, 'x'};
    M_AppendMenu(menu, kPlaceholder);
    // The placeholder was appended at the end, so the item count is also its number.
    SetItem(menu, CountMItems(menu), name);
}

// Builds the menu once, in the order of run.scripts, then selects the stored script on every call.
// TakeScript turns the popup value back into an index of the same list, so menu and list must keep
// the same order.
void FillScripts(Run& run, PopupMenu& menu, int16_t item, const std::array<uint8_t, 6>& stored) {
    static const uint8_t kTitle[] = {1, 'x'};
    if (!menu.handle) {
        menu.handle = NewMenu(menu.id, kTitle);
        for (const ScriptListEntry& s : run.scripts) AppendName(menu.handle, s.name.data());
    }
    // Popup values count from 1: a stored key found at index 2 gives value 3. An empty or unknown
    // key leaves item 1 selected, and if two entries had the same key the later one would win.
    int16_t value = 1;
    for (size_t i = 0; i < run.scripts.size(); ++i)
        if (stored[0] && SameKey(stored, run.scripts[i].key.data())) value = int16_t(i + 1);
    SetItemPopupMenu(item, 0, value, menu.handle, 1, 0, 1);
}

// Like FillScripts, but the items stand for layout numbers from 1 to the count, so the popup value
// is itself a layout position. Without a document the menu stays empty.
void FillLayouts(Run& run) {
    static const uint8_t kTitle[] = {1, 'x'};
    if (!run.layouts.handle) {
        run.layouts.handle = NewMenu(kLayoutMenu, kTitle);
        const int32_t count = run.document ? CountLayouts(run.document->workingFile) : 0;
        for (int32_t n = 1; n <= count; ++n) {
            uint8_t name[256] = {};
            (void)FindLayoutByName(run.document, n, name);
            AppendName(run.layouts.handle, name);
        }
    }
    // A layout deleted meanwhile is shown as its neighbour.
    int16_t value = 1;
    // The stored key is copied into a zeroed 256-byte buffer for the query. Any result below 1 is
    // raised to 1, so that the popup has a usable value.
    if (run.document && run.prefs.openingLayout[0]) {
        uint8_t key[256] = {};
        std::memcpy(key, run.prefs.openingLayout.data(), run.prefs.openingLayout.size());
        value = std::max<int16_t>(1, HostQueryLayout(run.document, key));
    }
    SetItemPopupMenu(kLayoutPopup, 0, value, run.layouts.handle, 1, 0, 1);
}

// Each check box governs one partner item. The box follows editable alone, while the partner also
// needs the box ticked: an editable file with the opening script box clear gives a live box and a
// dead popup. The boxes must therefore be set before this is called.
void EnablePopups(bool editable) {
    const std::pair<int16_t, int16_t> pairs[] = {{kTryPassword, kPassword},
                                                 {kSwitchLayout, kLayoutPopup},
                                                 {kOpeningScript, kOpeningPopup},
                                                 {kClosingScript, kClosingPopup}};
    for (const auto& [box, item] : pairs) {
        SetItemEnabled(box, editable);
        SetItemEnabled(item, editable && GetCheckBox(box));
    }
    SetItemEnabled(kSmartQuotes, editable);
    SetItemEnabled(kCompatibleGraphics, editable);
}

// Reads one script popup back into a stored key. The key is cleared first, so an unticked box or a
// value outside the list stores an empty key, which GeneralPanel shows as an unticked box when it
// is next built.
template <size_t N>
void TakeScript(const Run& run, int16_t box, int16_t popup, std::array<uint8_t, N>* key) {
    *key = {};
    const int16_t chosen = GetPopupValue(popup);
    if (!GetCheckBox(box) || chosen < 1 || size_t(chosen) > run.scripts.size()) return;
    // Popup value 1 is index 0. The length is cut to N - 1 because the first byte holds the count:
    // a six-byte key keeps at most five characters.
    const auto& from = run.scripts[size_t(chosen - 1)].key;
    (*key)[0] = std::min<uint8_t>(from[0], uint8_t(N - 1));
    std::memcpy(key->data() + 1, from.data() + 1, (*key)[0]);
}

// The layout counterpart of TakeScript: an empty key means that no layout is switched to. The
// position goes to the query by address, so it is a variable and not a constant.
void TakeLayout(Run& run) {
    run.prefs.openingLayout = {};
    int16_t position = GetPopupValue(kLayoutPopup);
    if (!GetCheckBox(kSwitchLayout) || position < 1) return;
    uint8_t key[256] = {};
    HostQueryLayoutEntry(run.document, &position, key);
    // At most five characters are kept after the length byte, whatever length the query put in its
    // buffer.
    run.prefs.openingLayout[0] = std::min<uint8_t>(key[0], 5);
    std::memcpy(run.prefs.openingLayout.data() + 1, key + 1, run.prefs.openingLayout[0]);
}

// Moves the preferences between the record and the dialog's items. The build message loads the
// items, a click on a governing box refreshes the partners, and the leaving item stores everything
// with one write. It returns 0 in all cases.
int16_t GeneralPanel(DialogPtr, int16_t item, int16_t message, void* reference) {
    Run& run = *static_cast<Run*>(reference);
    DocumentPreferences& p = run.prefs;
    if (message == kPanelBuilt) {
        SetCheckBox(kSmartQuotes, p.flags & kDocPrefSmartQuotes);
        // This bit is stored inverted: the box is ticked while the bit is clear, so flags of 0
        // show it on. The storing branch turns it round again.
        SetCheckBox(kCompatibleGraphics, !(p.flags & kDocPrefNoCompatibleGraphics));
        SetCheckBox(kTryPassword, p.flags & kDocPrefTryPassword);
        // The limit re-creates the item empty: before its text.
        SetEditItemLimit(kPassword, kPasswordMax);
        SetItemText(kPassword, p.defaultPassword.data());
        SetCheckBox(kSwitchLayout, p.openingLayout[0] != 0);
        SetCheckBox(kOpeningScript, p.openingScript[0] != 0);
        SetCheckBox(kClosingScript, p.closingScript[0] != 0);
        FillLayouts(run);
        FillScripts(run, run.opening, kOpeningPopup, p.openingScript);
        FillScripts(run, run.closing, kClosingPopup, p.closingScript);
        EnablePopups(run.editable);
        return 0;
    }
    if (item == kTryPassword || item == kSwitchLayout || item == kOpeningScript ||
        item == kClosingScript)
        EnablePopups(run.editable);
    // A file opened without full access stops here, so its items can be looked at but nothing is
    // written back.
    if (item != kLeaving || !run.editable) return 0;
    // The record is made anew; the option bits the dialog does not edit
    // are the file's own.
    uint16_t flags = uint16_t(
        p.flags & ~(kDocPrefSmartQuotes | kDocPrefNoCompatibleGraphics | kDocPrefTryPassword));
    if (GetCheckBox(kSmartQuotes)) flags |= kDocPrefSmartQuotes;
    if (!GetCheckBox(kCompatibleGraphics)) flags |= kDocPrefNoCompatibleGraphics;
    if (GetCheckBox(kTryPassword)) flags |= kDocPrefTryPassword;
    p.flags = flags;
    // The text is fetched into a full 256-byte buffer, then cut to 31 characters for the record.
    uint8_t password[256] = {};
    GetItemText(kPassword, password);
    // Clearing the whole field first keeps the end of a longer old password from staying in the
    // record behind a shorter new one.
    p.defaultPassword = {};
    p.defaultPassword[0] = std::min<uint8_t>(password[0], kPasswordMax);
    std::memcpy(p.defaultPassword.data() + 1, password + 1, p.defaultPassword[0]);
    TakeLayout(run);
    TakeScript(run, kOpeningScript, kOpeningPopup, &p.openingScript);
    TakeScript(run, kClosingScript, kClosingPopup, &p.closingScript);
    (void)WriteDocumentPreferences(run.document, p);
    return 0;
}

}  // namespace

// Runs the dialog from reading the record to redrawing the window. With no window it still opens,
// showing a fixed text in place of the file name, empty menus and disabled items.
void ShowDocumentPreferences(DocumentRecord* window, int16_t firstTab) {
    Run run;
    run.document = window;
    uint8_t name[256] = {};
    if (window) {
        GetFileDisplayName(&window->spec, name);
        run.editable = (window->privileges & kPrivilegeFullAccess) != 0;
        (void)ReadDocumentPreferences(window, &run.prefs);
        run.scripts = ListScripts(window);
    } else {
        GetIndexedString(name, kNoFileList, kNoFileWord);
    }
    ParamText(name, nullptr, nullptr, nullptr);
    // The message does not end the command: the dialog opens afterwards with its items disabled.
    if (window && !run.editable) ReportError(kNotAllowed);
    DialogPtr dialog = OpenDialog(kDialogId, 0);
    if (!dialog) return;
    TabPanelsHandle panels = nullptr;
    // The first tab is forced into 0 to 1, so a request for 5 opens tab 1. If the panels cannot be
    // made, the dialog already open has to be disposed of here.
    if (!CreateTabPanels(kTabs, &panels, kPanelsId, std::clamp<int16_t>(firstTab, 0, 1))) {
        DisposeDialog(&dialog);
        return;
    }
    SetTabPanelProc(kTabs, panels, kGeneralTab, &run, GeneralPanel);
    preferences::RunPanels(dialog, panels, &run);
    // The panels are released while their dialog still exists, then the dialog goes.
    ReleaseTabPanels(&panels);
    DisposeDialog(&dialog);
    // A null rectangle marks the whole client area, and TRUE has it erased before it is redrawn.
    if (window && window->window) InvalidateRect(window->window, nullptr, TRUE);
}
