// The Application Preferences dialog and its panels.
#include "app/shell/preferences_dialogs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/commands/preferences_services.h"
#include "app/files/documents.h"
#include "app/files/file_flushes.h"
#include "app/files/net_module.h"
#include "app/files/recent_files.h"
#include "app/files/sharing.h"
#include "app/shell/application.h"
#include "app/shell/online_help.h"
#include "app/shell/shell_services.h"
#include "app/support/app_preferences.h"
#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/errors.h"
#include "app/support/menu_calls.h"
#include "app/support/resource_access.h"
#include "app/support/tab_panels.h"
#include "engine/block_cache.h"
#include "shell/preferences_panels.h"
#include "toolbox/menus.h"
#include "win/user.h"

namespace {

// Shows the Application Preferences dialog as a set of tab panels and stores what the user sets in
// them. ShowApplicationPreferences gives each tab its procedure and leaves the rest to RunPanels,
// which sends hits to the current panel. A procedure fills its items on kPanelBuilt, follows
// single hits, and on kLeaving reads the items back, stores them and answers 0, or non-zero to
// stay. One Run object carries the menus and the modem and dialling working copies between these
// calls. Values are stored panel by panel as each is left, so there is no common cancel.
constexpr int16_t kDialogId = 700, kSystemDialingPanels = 699, kOwnDialingPanels = 700;
enum : int16_t { kDone = 1, kTabs = 3 };
enum : int16_t {
    kGeneralPanel = 701,
    kLayoutPanel = 703,
    kMemoryPanel = 704,
    kModemPanel = 705,
    kDialingPanel = 706,
    kPluginsPanel = 707,
};
using preferences::kLeaving;
using preferences::PopupMenu;

// Item numbers of the General panel. Panel items come after the dialog's own, which end at kTabs,
// 3; RunPanels relies on this to tell them apart. The panels below use the same numbers again, so
// a number means something only together with its panel.
enum : int16_t {
    kMacAccelerators = 4,
    kDragText = 5,
    kTemplates = 7,
    kStatusBar = 8,
    kRecentBox = 9,
    kRecentNumber = 10,
    kUserName = 12,
    kProtocol = 14,
};
enum : int16_t { kLockTools = 4, kAddFields = 5, kRounded = 6, kRectangular = 7 };
enum : int16_t { kIdleSave = 5, kEverySave = 6, kIntervalPopup = 7, kCacheSize = 9 };
enum : int16_t { kSetup = 5, kPrefix = 7, kHangup = 9, kPort = 11, kSpeed = 13, kDefaults = 14 };
// From kFirstRule on, four rows take two items each, 8 to 15; item 16 is no edit item, and kAppend
// is 17.
enum : int16_t { kLocation = 5, kFirstRule = 8, kAppend = 17 };

constexpr int16_t kIntervalMenu = 10003, kSpeedMenu = 10004, kPortMenu = 10006;
constexpr int16_t kLocationMenu = 10007, kProtocolMenu = 10102;
constexpr int16_t kWordsList = 11, kNoneWord = 25;
constexpr int16_t kUserNameMax = 31, kModemTextMax = 40, kRuleTextMax = 50;
constexpr int16_t kProtocolChanged = 3550, kNeedsOle = 3552;

// Item texts are Pascal strings: a length byte, then up to 255 characters. The zeroed buffer reads
// as an empty string if nothing is put in it.
std::string ItemString(int16_t item) {
    uint8_t text[256] = {};
    GetItemText(item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The length byte holds 255 at most, so a longer text is cut: of 300 characters the first 255 are
// shown.
void SetItemString(int16_t item, const std::string& text) {
    uint8_t pascal[256];
    pascal[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::memcpy(pascal + 1, text.data(), pascal[0]);
    SetItemText(item, pascal);
}

// The menu item whose text is the value; 0 for none.
int16_t ItemOfText(MenuHandle menu, const std::string& value) {
    // The comparison is exact, case included, and the first match wins. A null menu ends the loop
    // at once and gives 0, which callers replace with an item of their own choice.
    for (int16_t i = 1; menu && i <= CountMItems(menu); ++i) {
        uint8_t text[256] = {};
        GetItem(menu, i, text);
        if (value == std::string(reinterpret_cast<const char*>(text + 1), text[0])) return i;
    }
    return 0;
}

std::string MenuText(MenuHandle menu, int16_t item) {
    uint8_t text[256] = {};
    if (menu && item > 0) GetItem(menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Changes the flags in memory only; the panels call SavePreferences after their last SetFlag.
// Clearing leaves the other bits alone: 0x0006 without 0x0002 is 0x0004.
void SetFlag(uint16_t flag, bool on) {
    AppPreferences& p = AppPrefs();
    p.flags = on ? uint16_t(p.flags | flag) : uint16_t(p.flags & ~flag);
}

// What the panels share while the dialog is up.
struct Run {
    // Kept in menu order: the module at index i is item i + 1 of the protocol pop-up.
    // FillProtocols and StoreProtocol both count on it.
    std::vector<NetworkModuleChoice> modules;
    // The handles stay null until a panel that needs them is first built. Later visits use the
    // same menu, and the destructors let them go with the Run.
    PopupMenu protocols{kProtocolMenu}, intervals{kIntervalMenu}, ports{kPortMenu},
        speeds{kSpeedMenu}, locations{kLocationMenu};
    int16_t noneItem = 0;         // "<none>" in the protocol pop-up
    bool protocolChosen = false;  // the user chose in the pop-up
    ModemSettings modem;
    // Holds the rules of every location, so that edits made to several of them are saved together
    // when the panel is left.
    DialingSettings dialing;
};

// ---- General -----------------------------------------------------------------------

void FillProtocols(Run& run) {
    // Built once for each Run. Coming back to the tab only sets the shown value again, further
    // down.
    if (!run.protocols.handle) {
        static const uint8_t kTitle[] = {1, 'x'}, kPlaceholder[] = {1, 'x'};
        static const uint8_t kSeparator[] = {2, '(', '-'};
        run.modules = ListNetworkModules();
        run.protocols.handle = NewMenu(kProtocolMenu, kTitle);
        if (!run.protocols.handle) return;
        for (const NetworkModuleChoice& module : run.modules) {
            // M_AppendMenu reads some characters as instructions, as the "(-" of the separator
            // shows. A plain placeholder is appended first and SetItem then puts in the real name,
            // so a module name is taken literally.
            M_AppendMenu(run.protocols.handle, kPlaceholder);
            SetItem(run.protocols.handle, CountMItems(run.protocols.handle),
                    module.displayName.data());
        }
        M_AppendMenu(run.protocols.handle, kSeparator);
        uint8_t none[256];
        GetIndexedString(none, kWordsList, kNoneWord);
        M_AppendMenu(run.protocols.handle, kPlaceholder);
        // With three modules the separator is item 4 and this one is 5. The number is kept because
        // it depends on how many modules were found.
        run.noneItem = CountMItems(run.protocols.handle);
        SetItem(run.protocols.handle, run.noneItem, none);
    }
    // A stored module whose file is gone shows as none, and keeps its name
    // until the user chooses.
    const uint8_t* stored = AppPrefs().networkProtocol;
    const std::string storedName(reinterpret_cast<const char*>(stored + 1), stored[0]);
    int16_t value = run.noneItem;
    // Until a module matches, the none item stands. The search does not stop at a match, so of two
    // modules with the same file name the later one is shown.
    for (size_t i = 0; i < run.modules.size(); ++i)
        if (!storedName.empty() && SameTextIgnoringCase(run.modules[i].fileName, storedName))
            value = int16_t(i + 1);
    SetItemPopupMenu(kProtocol, 0, value, run.protocols.handle, 1, 0, 1);
}

// The chosen module's file name; nothing when the user did not choose.
bool StoreProtocol(Run& run) {
    // Without a choice the stored name stays untouched, even if its module is missing and the
    // pop-up shows none.
    if (!run.protocolChosen) return false;
    const int16_t chosen = GetPopupValue(kProtocol);
    std::string name;
    // The none item lies beyond the modules, so it leaves the name empty, and that is how "no
    // protocol" is stored.
    if (chosen >= 1 && size_t(chosen) <= run.modules.size())
        name = run.modules[size_t(chosen - 1)].fileName;
    uint8_t* stored = AppPrefs().networkProtocol;
    if (name == std::string(reinterpret_cast<const char*>(stored + 1), stored[0])) return false;
    stored[0] = uint8_t(std::min<size_t>(name.size(), 31));
    std::memcpy(stored + 1, name.data(), stored[0]);
    // True asks the caller to report the change. Going to none while no network client has started
    // changes nothing that is running, so it stays silent.
    return ApplicationFlags().networkClientStarted || !name.empty();
}

int16_t GeneralPanel(DialogPtr dialog, int16_t item, int16_t message, void* reference) {
    Run& run = *static_cast<Run*>(reference);
    PreferencesState& s = Preferences();
    if (message == kPanelBuilt) {
        TakePreferencesSnapshot();
        SetCheckBox(kMacAccelerators, PrefFlag(kPrefMacAccelerators));
        SetCheckBox(kDragText, PrefFlag(kPrefDragText));
        // This flag and the status help flag are stored as "hide" while the boxes say "show",
        // hence the negation here and again on leaving.
        SetCheckBox(kTemplates, !PrefFlag(kPrefHideTemplates));
        SetCheckBox(kStatusBar, !PrefFlag(kPrefHideStatusHelp));
        SetCheckBox(kRecentBox, PrefFlag(kPrefShowRecentFiles));
        // A limit re-creates its edit item empty: limits come before texts.
        SetEditItemLimit(kRecentNumber, 1);
        SetItemIntegerRange(kRecentNumber, s.recentFilesMax, kRecentFilesLeast, kRecentFilesMost);
        SetItemEnabled(kRecentNumber, PrefFlag(kPrefShowRecentFiles));
        SetEditItemLimit(kUserName, kUserNameMax);
        SetItemText(kUserName, AppPrefs().userName);
        // Cleared at each build, so a choice counts only for the visit in which it was made.
        run.protocolChosen = false;
        FillProtocols(run);
        // The name is what a user comes here for most.
        SelectEditText(dialog, kUserName, 0, 32767);
        return 0;
    }
    if (item == kRecentBox) SetItemEnabled(kRecentNumber, GetCheckBox(kRecentBox));
    if (item == kProtocol) run.protocolChosen = true;
    if (item != kLeaving) return 0;

    int32_t recent = s.recentFilesMax;
    // The number is checked only while its box is ticked; otherwise the old maximum stays in
    // force. The refusal comes before the first store, so a bad number leaves all of the panel's
    // preferences as they were.
    if (GetCheckBox(kRecentBox) && (!GetItemWholeNumber(kRecentNumber, &recent) ||
                                    recent < kRecentFilesLeast || recent > kRecentFilesMost))
        return 1;
    SetFlag(kPrefMacAccelerators, GetCheckBox(kMacAccelerators));
    const bool dragWanted = GetCheckBox(kDragText);
    // Only switching the option on needs drag support to be ready; one already on is kept. On
    // failure the box is unticked and the flag stays off, but the rest of the panel is still
    // stored.
    if (dragWanted && !PrefFlag(kPrefDragText) && !ApplicationFlags().dragReady) {
        ReportError(kNeedsOle);
        SetCheckBox(kDragText, false);
    } else {
        SetFlag(kPrefDragText, dragWanted);
    }
    SetFlag(kPrefHideTemplates, !GetCheckBox(kTemplates));
    SetFlag(kPrefHideStatusHelp, !GetCheckBox(kStatusBar));
    ShowStatusBar(GetCheckBox(kStatusBar));
    const bool shown = GetCheckBox(kRecentBox);
    // Must come before the two stores below, after which old and new values would be equal and the
    // menu would not be marked. A new maximum matters only while the files are shown.
    if (shown != PrefFlag(kPrefShowRecentFiles) || (shown && recent != s.recentFilesMax))
        MarkRecentFileMenu(false);
    SetFlag(kPrefShowRecentFiles, shown);
    s.recentFilesMax = int16_t(recent);
    uint8_t name[256];
    GetItemText(kUserName, name);
    name[0] = uint8_t(std::min<int>(name[0], kUserNameMax));
    // The length byte travels with the text, hence the + 1: a name of five letters copies six
    // bytes. The cut above keeps this within 32.
    std::memcpy(AppPrefs().userName, name, size_t(name[0]) + 1);
    SetShellUserName(AppPrefs().userName);
    // Hosts connected from now on are told the new name.
    if (ApplicationFlags().networkClientStarted) sharing::SetUserName(Shell().userName);
    // StoreProtocol writes into the preferences, so it has to run before SavePreferences.
    if (StoreProtocol(run)) ReportError(kProtocolChanged);
    SavePreferences(kPreferencesApp);
    return 0;
}

// ---- Layout ------------------------------------------------------------------------

int16_t LayoutPanel(DialogPtr, int16_t item, int16_t message, void*) {
    if (message == kPanelBuilt) {
        TakePreferencesSnapshot();
        SetCheckBox(kLockTools, PrefFlag(kPrefLockTools));
        SetCheckBox(kAddFields, PrefFlag(kPrefAddFieldsToLayout));
        SetRadioGroup(kRounded, kRectangular,
                      PrefFlag(kPrefRoundedButtons) ? kRounded : kRectangular);
        return 0;
    }
    // The radio buttons do not switch by themselves: the hit one is set here and the other
    // cleared.
    if (item == kRounded || item == kRectangular) SetRadioGroup(kRounded, kRectangular, item);
    if (item != kLeaving) return 0;
    SetFlag(kPrefLockTools, GetCheckBox(kLockTools));
    SetFlag(kPrefAddFieldsToLayout, GetCheckBox(kAddFields));
    SetFlag(kPrefRoundedButtons, GetRadioGroup(kRounded, kRectangular) == kRounded);
    SavePreferences(kPreferencesApp);
    return 0;
}

// ---- Memory ------------------------------------------------------------------------

int16_t MemoryPanel(DialogPtr, int16_t item, int16_t message, void* reference) {
    Run& run = *static_cast<Run*>(reference);
    AppPreferences& p = AppPrefs();
    if (message == kPanelBuilt) {
        TakePreferencesSnapshot();
        if (!run.intervals.handle) run.intervals.handle = GetMenuResource(kIntervalMenu);
        // The stored interval is either kSaveIdle or the item number of the interval pop-up, so
        // one value gives both the radio button and the menu choice.
        const bool every = p.saveInterval != kSaveIdle;
        SetRadioGroup(kIdleSave, kEverySave, every ? kEverySave : kIdleSave);
        // In idle mode the pop-up is disabled but already shows kSaveEvery10, which is what a user
        // gets on switching to the other button without choosing further.
        SetItemPopupMenu(kIntervalPopup, 0, int16_t(every ? p.saveInterval : uint8_t(kSaveEvery10)),
                         run.intervals.handle, 1, 0, 1);
        SetItemEnabled(kIntervalPopup, every);
        SetEditItemLimit(kCacheSize, 5);
        SetItemIntegerRange(kCacheSize, p.cacheSize, 0, kCacheSizeMost);
        return 0;
    }
    if (item == kIdleSave || item == kEverySave) {
        SetRadioGroup(kIdleSave, kEverySave, item);
        SetItemEnabled(kIntervalPopup, item == kEverySave);
    }
    if (item != kLeaving) return 0;
    int32_t cache = 0;
    // Text that is no whole number, or one outside 0 to kCacheSizeMost, keeps the panel up, and
    // nothing has been stored by then.
    if (!GetItemWholeNumber(kCacheSize, &cache) || cache < 0 || cache > kCacheSizeMost) return 1;
    p.cacheSize = int16_t(cache);
    // The clamp keeps a pop-up value outside the menu, such as 0, from being stored as an
    // interval.
    p.saveInterval = GetRadioGroup(kIdleSave, kEverySave) == kEverySave
                         ? uint8_t(std::clamp<int16_t>(GetPopupValue(kIntervalPopup), kSaveEvery10,
                                                       kSaveEveryHour))
                         : uint8_t(kSaveIdle);
    // The new interval takes effect at once: the ticks are worked out from the stored value and
    // handed to the flush timer.
    Preferences().idleSaveTicks = IdleSaveTicks(p.saveInterval);
    SetFlushInterval(Preferences().idleSaveTicks);
    SavePreferences(kPreferencesApp);
    return 0;
}

// ---- Modem -------------------------------------------------------------------------

void ShowModem(Run& run, const ModemSettings& modem) {
    SetItemString(kSetup, modem.setup);
    SetItemString(kPrefix, modem.prefix);
    SetItemString(kHangup, modem.hangup);
    // A port that is not in the menu gives 0, which the max turns into the first item.
    SetItemPopupMenu(kPort, 0, std::max<int16_t>(1, ItemOfText(run.ports.handle, modem.port)),
                     run.ports.handle, 1, 0, 1);
    // Speeds are matched by their text: 9600 looks for an item reading "9600". If there is none,
    // the item for 2400 is shown.
    const int16_t speed = ItemOfText(run.speeds.handle, std::to_string(modem.speed));
    SetItemPopupMenu(kSpeed, 0, speed ? speed : ItemOfText(run.speeds.handle, "2400"),
                     run.speeds.handle, 1, 0, 1);
}

int16_t ModemPanel(DialogPtr, int16_t item, int16_t message, void* reference) {
    Run& run = *static_cast<Run*>(reference);
    if (message == kPanelBuilt) {
        // Both menus have to be there before ShowModem, which looks up the port and speed by item
        // text.
        if (!run.ports.handle) run.ports.handle = GetMenuResource(kPortMenu);
        if (!run.speeds.handle) run.speeds.handle = GetMenuResource(kSpeedMenu);
        LoadModemSettings(&run.modem);
        // Setting a limit empties the item, so this too comes before ShowModem fills in the texts.
        for (int16_t field : {kSetup, kPrefix, kHangup}) SetEditItemLimit(field, kModemTextMax);
        ShowModem(run, run.modem);
        return 0;
    }
    // Defaults change only what the dialog shows; run.modem takes them over on leaving, like typed
    // values.
    if (item == kDefaults) ShowModem(run, DefaultModemSettings());
    if (item != kLeaving) return 0;
    ModemSettings& m = run.modem;
    m.setup = ItemString(kSetup);
    m.prefix = ItemString(kPrefix);
    m.hangup = ItemString(kHangup);
    // The item's text is kept, not its number, so the setting does not depend on the order of the
    // menu.
    m.port = MenuText(run.ports.handle, GetPopupValue(kPort));
    m.speed = std::atoi(MenuText(run.speeds.handle, GetPopupValue(kSpeed)).c_str());
    SaveModemSettings(m);
    return 0;
}

// ---- Dialing -----------------------------------------------------------------------

void ShowRules(const DialingRules& rules) {
    // Each row is a pair, remove then insert: row 0 is items 8 and 9, row 3 is 14 and 15.
    // TakeRules reads by the same sums, so the two must change together.
    for (int16_t row = 0; row < 4; ++row) {
        SetItemString(int16_t(kFirstRule + 2 * row), rules.remove[size_t(row)]);
        SetItemString(int16_t(kFirstRule + 2 * row + 1), rules.insert[size_t(row)]);
    }
    SetItemString(kAppend, rules.append);
}

void TakeRules(DialingRules* rules) {
    for (int16_t row = 0; row < 4; ++row) {
        rules->remove[size_t(row)] = ItemString(int16_t(kFirstRule + 2 * row));
        rules->insert[size_t(row)] = ItemString(int16_t(kFirstRule + 2 * row + 1));
    }
    rules->append = ItemString(kAppend);
}

int16_t DialingPanel(DialogPtr, int16_t item, int16_t message, void* reference) {
    Run& run = *static_cast<Run*>(reference);
    DialingSettings& d = run.dialing;
    if (message == kPanelBuilt) {
        if (!run.locations.handle) run.locations.handle = GetMenuResource(kLocationMenu);
        LoadDialingSettings(&d);
        // Locations count from 0 and menu items from 1: location 2 shows as item 3.
        SetItemPopupMenu(kLocation, 0, int16_t(d.location + 1), run.locations.handle, 1, 0, 1);
        // Items 8 to 17 get the limit except 16, which lies between the last row and the append
        // text. ShowRules follows, since a limit empties its item.
        for (int16_t field = kFirstRule; field <= kAppend; ++field)
            if (field != kAppend - 1) SetEditItemLimit(field, kRuleTextMax);
        ShowRules(d.rules[size_t(d.location)]);
        return 0;
    }
    if (item == kLocation) {
        // The location left keeps what was typed for it.
        TakeRules(&d.rules[size_t(d.location)]);
        // The pop-up already holds the new location while d.location is still the old one, so this
        // may change only after TakeRules has read the items. Clamping before the 1 is taken off
        // keeps the index within the rules.
        d.location =
            int16_t(std::clamp<int16_t>(GetPopupValue(kLocation), 1, kDialingLocations) - 1);
        ShowRules(d.rules[size_t(d.location)]);
    }
    if (item != kLeaving) return 0;
    // What is typed for the location on show is not in the working copy yet; it is taken here,
    // then all locations are saved in one go.
    TakeRules(&d.rules[size_t(d.location)]);
    SaveDialingSettings(d);
    return 0;
}

// A null procedure is allowed: RunPanels sends such a panel no hits and lets Done close the dialog
// from it.
TabPanelProc ProcedureOf(int16_t panelTemplate) {
    switch (panelTemplate) {
        case kGeneralPanel:
            return GeneralPanel;
        case kLayoutPanel:
            return LayoutPanel;
        case kMemoryPanel:
            return MemoryPanel;
        case kModemPanel:
            return ModemPanel;
        case kDialingPanel:
            return DialingPanel;
        default:
            return nullptr;  // Plug-Ins: shown, nothing stored yet
    }
}

// Passes the service calls on to the free functions. The leading :: is needed, as the plain name
// would find the member itself and call it without end.
class PreferencesDialogsLayer final : public PreferencesDialogServices {
  public:
    void ShowApplicationPreferences(DocumentRecord* window) override {
        ::ShowApplicationPreferences(window);
    }
    void ShowDocumentPreferences(DocumentRecord* window) override {
        ::ShowDocumentPreferences(window);
    }
};
PreferencesDialogsLayer g_layer;

}  // namespace

// The two panel lists differ by dialling mode, which is read anew each time the dialog is opened.
int16_t ApplicationPreferencesPanels() {
    return UseSystemDialing() ? kSystemDialingPanels : kOwnDialingPanels;
}

void ShowApplicationPreferences(DocumentRecord* window, int16_t firstTab) {
    // The cache size in K goes in as the first ParamText string, set before the dialog opens so
    // that its text can show it: 524288 bytes become "512" with a length byte of 3.
    const std::string cacheK = std::to_string(HBGetCurCacheSize() / 1024);
    uint8_t size[16];
    size[0] = uint8_t(cacheK.size());
    std::memcpy(size + 1, cacheK.data(), size[0]);
    ParamText(size, nullptr, nullptr, nullptr);
    DialogPtr dialog = OpenDialog(kDialogId, 0);
    if (!dialog) return;
    TabPanelsHandle panels = nullptr;
    // A first tab out of range is brought to the nearest end, so 9 opens tab 5.
    if (!CreateTabPanels(kTabs, &panels, ApplicationPreferencesPanels(),
                         std::clamp<int16_t>(firstTab, 0, 5))) {
        DisposeDialog(&dialog);
        return;
    }
    // The tabs keep this object's address, so it has to outlive RunPanels. Its menus are let go at
    // the end of the function, after the dialog that shows them.
    Run run;
    for (size_t tab = 0; tab < panels->tabs.size(); ++tab)
        SetTabPanelProc(kTabs, panels, int16_t(tab), &run,
                        ProcedureOf(panels->tabs[tab].panelTemplate));
    preferences::RunPanels(dialog, panels, &run);
    ReleaseTabPanels(&panels);
    DisposeDialog(&dialog);
    if (window && window->window) InvalidateRect(window->window, nullptr, TRUE);
}

namespace preferences {

void RunPanels(DialogPtr dialog, TabPanelsHandle panels, void* reference) {
    for (;;) {
        int16_t hit = 0;
        ModalDialog(dialog, &hit);
        // Looked up again on each pass, because a tab switch changes which panel is current.
        const TabPanel& current = panels->tabs[size_t(panels->current)];
        // Hits 0 and 2 match no branch and just start the next pass. A hit on the tab already
        // shown does nothing either, so its panel is not stored or built again.
        if (hit == kTabs) {
            const int16_t tab = GetCurrentTab(kTabs);
            if (tab != panels->current) (void)SelectTabPanel(kTabs, panels, tab, reference);
        } else if (hit == kDone) {
            // A panel that refuses its values keeps the dialog up.
            if (!current.procedure ||
                current.procedure(dialog, kLeaving, kPanelItem, reference) == 0)
                return;
        } else if (hit > kTabs && current.procedure) {  // 0: the dialog was drawn
            (void)current.procedure(dialog, hit, kPanelItem, reference);
        }
    }
}

}  // namespace preferences

// Only the address is handed over; g_layer is static, so it stays valid as long as the program
// runs.
void InstallPreferencesDialogsLayer() {
    InstallPreferencesDialogServices(&g_layer);
}
