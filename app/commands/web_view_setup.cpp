// The web view set-up dialog: the frame, its layout panels and its Sort
// panel.
#include "app/commands/web_view_setup.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/commands/layout_field_lists.h"
#include "app/commands/sort_dialog.h"
#include "app/docwindow/redraw_calls.h"
#include "app/exchange/plugin_sharing.h"
#include "app/files/documents.h"
#include "app/files/sharing_settings.h"
#include "app/layout/layout_names.h"
#include "app/layout/layout_queries.h"
#include "app/records/field_names.h"
#include "app/records/relationships.h"
#include "app/records/sort_orders.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/dialog_items.h"
#include "app/support/menu_calls.h"
#include "app/support/resource_access.h"
#include "app/support/tab_panels.h"
#include "engine/key_path.h"

namespace {

// Runs the web view dialog, whose first three tabs share LayoutPanel and whose last is SortPanel.
// RunDialog passes item hits to the current tab's procedure, which edits the SharingSettings copy
// in WebViewRun; ShowWebViewSetup reads that copy at the start and stores it at the end. The
// layout panels also work through the shared state of WebViewPanels, whose panelNumber must name a
// layout panel before it is built. The sort fields are kept apart from the copy, in a level of the
// file that the Sort dialog is given directly.
constexpr int16_t kFrameDialog = 750, kPanels = 750, kFirstLayoutPanel = 751;
enum : int16_t { kDoneItem = 1, kTabsItem = 3, kConfigureItem = 4 };
// Tabs 0 to 2 are layout panels: the tab number indexes settings.layouts and is added to 751, so
// kSearchTab has panel 753.
enum : int16_t { kTableTab = 0, kSearchTab = 2, kSortTab = 3 };
constexpr int16_t kLayoutMenu = 650;
// STR_ 751: 2 the pop-up's first item; STR_ 4.3 a layout without a name.
constexpr int16_t kPanelStrings = 751, kAllFieldsText = 2;
constexpr int16_t kStatusStrings = 4, kUnnamedLayout = 3;
constexpr KeyPath kFieldListLevel{catalog::scratch::kFieldList};
constexpr uint8_t kSeparator[] = {2, '(', '-'};

// The Sort panel's items.
enum : int16_t {
    // The three radio items must stay consecutive and in the order of the sort modes, as the mode
    // is the item less 8: item 10 gives mode 2.
    kNoSortItem = 8,
    kUserSortItem = 9,
    kPredefinedItem = 10,
    kSortGroupItem = 14,
    kSortListItem = 17,
    kSpecifyItem = 18,
};
// The Sort dialog's options: no summary box, Specify, no language; in the
// browser's own sorting also without orders.
constexpr uint8_t kPredefinedOptions = kSortNoSummaryBox | kSortSpecify | kSortNoLanguage;
constexpr uint8_t kUserOptions = kPredefinedOptions | kSortNoOrderOptions;

struct WebViewRun {
    DocumentRecord* file = nullptr;
    const PluginRecord* plugin = nullptr;
    SharingSettings settings;
    WebViewPanelContext context;
    ListHandle sortList = nullptr;
    // Kept apart from panelNumber, which already names the next tab when the panel being left is
    // told to keep its choice.
    size_t layoutView = 0;  // the view of the layout panel shown
};

// Menu 650: all fields, a separator, then one item per layout in order.
MenuHandle BuildLayoutMenu(DocumentRecord* file) {
    MenuHandle menu = GetMenuResource(kLayoutMenu);
    if (!menu) return nullptr;
    std::array<uint8_t, 256> text{};
    GetIndexedString(text.data(), kPanelStrings, kAllFieldsText);
    M_AppendMenu(menu, text.data());
    M_AppendMenu(menu, kSeparator);
    // The position reached past the order is the number of layouts.
    int16_t count = 0;
    std::array<uint8_t, 256> key{};
    HostQueryLayoutEntry(file, &count, key.data());
    // Layout n lands on item n + 2, after the all-fields item and the separator. An unnamed layout
    // still gets an item, or the later ones would shift out of step.
    for (int16_t n = 1; n <= count; ++n) {
        if (!FindLayoutByName(file, n, text.data()) || text[0] == 0)
            GetIndexedString(text.data(), kStatusStrings, kUnnamedLayout);
        M_AppendMenu(menu, text.data());
    }
    return menu;
}

// ---- Layout panels --------------------------------------------------------------------------

int16_t LayoutPanel(DialogPtr, int16_t item, int16_t message, void* reference) {
    WebViewRun& run = *static_cast<WebViewRun*>(reference);
    WebViewPanelState& panels = WebViewPanels();
    if (message == kPanelBuilt) run.layoutView = size_t(panels.panelNumber - kFirstLayoutPanel);
    // A reference into the settings copy, so assigning to it below is what saves the panel's
    // layout.
    auto& key = run.settings.layouts[run.layoutView];
    if (message == kPanelBuilt) {
        // The context holds one field list at a time, so the previous panel's list goes before a
        // new one is set up.
        DisposeListControl(&run.context.list);
        panels.layoutKey = key;
        SetUpLayoutFieldPanel(&run.context);
    } else if (item == kWebPanelLayoutPopup) {
        FillLayoutFieldList(&run.context);
    } else if (item == kDoneItem) {
        // Leaving the panel (another tab, or Done) keeps its choice.
        ReadChosenLayout(&run.context);
        // The choice is read first, then the level is cleared and the key copied into the
        // settings.
        ClearLayoutFieldLevel(&run.context);
        key = panels.layoutKey;
    }
    return 0;
}

// ---- Sort panel -----------------------------------------------------------------------------

std::string PText(const uint8_t* p) {
    // The first byte of the text is its length, not a character.
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

KeyPath PredefinedSortPath() {
    return KeyPath(kSharingSettingsLevel).Add(kPredefinedSortKey.view());
}

// One row per stored sort field: its name, a related field as
// "relationship::field".
void FillSortList(WebViewRun& run) {
    // Emptied before the lookup, so a file with no stored sort order shows an empty list.
    DeleteListRows(run.sortList, 0, -1);
    WorkSlot level;
    if (!SlotFindLevel(run.file->writableFile, PredefinedSortPath().data(), level.slot)) return;
    std::array<uint8_t, 256> key{};
    std::array<uint8_t, kSortEntryBytes> bytes{};
    uint16_t length = 0;
    while (SlotNextSized(level.slot, key.data(), bytes, &length)) {
        const SortEntry entry = ReadSortEntry(bytes);
        // Cleared once the entry has been read, so a shorter one next time finds zeros past its
        // end, not leftovers.
        bytes.fill(0);
        std::array<uint8_t, 256> relation{}, field{}, name{};
        std::string shown;
        // Without a relationship key, or when its name is not found, the field name stands alone.
        if (entry.relationKey[0] != 0 &&
            RelationshipName(run.file, entry.relationKey.data(), relation.data()))
            shown = PText(relation.data()) + "::";
        GetFieldName(run.file, entry.fieldKey.data(), field.data());
        shown += PText(field.data());
        // The row text carries its length in one byte, so a longer name is cut at 255;
        // "Orders::Date" gets 12.
        name[0] = uint8_t(std::min<size_t>(shown.size(), 255));
        std::copy_n(shown.data(), name[0], name.data() + 1);
        const int32_t row = CountListRows(run.sortList);
        if (AddListRows(run.sortList, row, 1)) SetListCell(run.sortList, row, name.data());
    }
}

void ShowSortMode(WebViewRun& run, uint8_t mode) {
    // Remembered before it is overwritten: the list is filled on leaving no sorting or when it is
    // empty. Switching between the two sorting modes keeps the rows, since both show the same
    // stored fields.
    const uint8_t was = run.settings.sortMode;
    run.settings.sortMode = mode;
    SetRadioGroup(kNoSortItem, kPredefinedItem, int16_t(kNoSortItem + mode));
    const bool fields = mode != kWebNoSort;
    for (const int16_t item : {kSortGroupItem, kSortListItem, kSpecifyItem})
        SetItemEnabled(item, fields);
    // No sorting empties the list; the stored fields stay for later.
    if (!fields)
        DeleteListRows(run.sortList, 0, -1);
    else if (was == kWebNoSort || CountListRows(run.sortList) == 0)
        FillSortList(run);
}

int16_t SortPanel(DialogPtr dialog, int16_t item, int16_t message, void* reference) {
    WebViewRun& run = *static_cast<WebViewRun*>(reference);
    if (message == kPanelBuilt) {
        // The panel may be built again on a later visit, so the list from the last one is freed
        // first.
        DisposeListControl(&run.sortList);
        run.sortList = NewListControl(dialog, nullptr, kSortListItem, -1, -1, 0,
                                      shell::kListVerticalBar, false);
        if (run.sortList) {
            run.sortList->style = shell::kListStoredRows;
            InstallUserItem(kSortListItem, run.sortList);
        }
        // The mode is set to none first, so ShowSortMode sees a change and fills the new list. A
        // stored mode above kWebPredefinedSort is shown, and later stored, as no sorting.
        const uint8_t mode = run.settings.sortMode;
        run.settings.sortMode = kWebNoSort;
        ShowSortMode(run, mode > kWebPredefinedSort ? uint8_t(kWebNoSort) : mode);
    } else if (item >= kNoSortItem && item <= kPredefinedItem) {
        ShowSortMode(run, uint8_t(item - kNoSortItem));
    } else if (item == kSpecifyItem) {
        const KeyPath path = PredefinedSortPath();
        int16_t action = kSortNothing;
        // The result is not needed, because the list is refilled from the stored order whatever
        // happened in the dialog.
        static_cast<void>(RunSortDialog(
            run.file, run.file->writableFile, path.data(),
            run.settings.sortMode == kWebUserSort ? kUserOptions : kPredefinedOptions, &action));
        FillSortList(run);
    }
    return 0;
}

void RunDialog(DialogPtr dialog, TabPanelsHandle panels, WebViewRun& run) {
    for (;;) {
        int16_t hit = 0;
        ModalDialog(dialog, &hit);
        // Looked up anew on each pass, as the last hit may have changed the tab.
        const TabPanel& current = panels->tabs[size_t(panels->current)];
        if (hit == kTabsItem) {
            const int16_t tab = GetCurrentTab(kTabsItem);
            // A click on the tab already shown does nothing, so its panel is not rebuilt.
            if (tab != panels->current) {
                // Set before the switch, because LayoutPanel takes its view from this number while
                // it is being built.
                WebViewPanels().panelNumber = int16_t(kFirstLayoutPanel + tab);
                (void)SelectTabPanel(kTabsItem, panels, tab, &run);
            }
        } else if (hit == kDoneItem) {
            // Lets a layout panel put its choice into the settings before the loop ends; SortPanel
            // has already stored its mode on each click.
            if (current.procedure) (void)current.procedure(dialog, kDoneItem, kPanelItem, &run);
            return;
        } else if (hit == kConfigureItem) {
            SendPluginSetupCall(run.plugin, true, run.file);
        } else if (hit > kConfigureItem && current.procedure) {
            (void)current.procedure(dialog, hit, kPanelItem, &run);
        }
    }
}

}  // namespace

void ShowWebViewSetup(DocumentRecord* file, const PluginRecord* plugin) {
    if (!file) return;
    WebViewRun run;
    run.file = file;
    run.plugin = plugin;
    GetSharingSettings(file, &run.settings);
    run.context.document = file;
    NewSlot(&run.context.listSlot);
    // A scratch level for the field lists, deleted again at the end together with its slot id.
    SlotCreateLevel(file->scratchFile, kFieldListLevel.data(), run.context.listSlot);
    WebViewPanelState& panels = WebViewPanels();
    // The panel state is shared and outlives the dialog, so it is reset both before and after use.
    panels = WebViewPanelState{};
    panels.layoutMenu = BuildLayoutMenu(file);
    panels.panelNumber = kFirstLayoutPanel;

    DialogPtr dialog = OpenDialog(kFrameDialog, 0);
    TabPanelsHandle tabs = nullptr;
    if (dialog && CreateTabPanels(kTabsItem, &tabs, kPanels, kTableTab)) {
        SetItemEnabled(kConfigureItem,
                       plugin && plugin->enabled && PluginOffersPreferences(plugin));
        // The current tab's panel is built as its procedure is set.
        SetTabPanelProc(kTabsItem, tabs, kSortTab, &run, SortPanel);
        // Counts down so that kTableTab, the current tab, comes last: its panel is built with
        // panelNumber at 751, which also stays as the final value.
        for (int16_t tab = kSearchTab; tab >= kTableTab; --tab) {
            panels.panelNumber = int16_t(kFirstLayoutPanel + tab);
            SetTabPanelProc(kTabsItem, tabs, tab, &run, LayoutPanel);
        }
        RunDialog(dialog, tabs, run);
        ReleaseTabPanels(&tabs);
    }
    if (dialog) DisposeDialog(&dialog);
    DisposeListControl(&run.context.list);
    DisposeListControl(&run.sortList);
    // Has to come before the state is reset below, which would lose the only handle to the menu.
    if (panels.layoutMenu) {
        DeleteMenu(kLayoutMenu);
        M_DisposeMenu(panels.layoutMenu);
    }
    panels = WebViewPanelState{};
    // Reached on every path past the null check, as the dialog has no cancel; if it could not
    // open, the settings go back as they were read.
    PutSharingSettings(file, run.settings);
    InvalidateContent(file);
    SlotDelete(file->scratchFile, kFieldListLevel.data());
    SlotFreeId(run.context.listSlot);
}
