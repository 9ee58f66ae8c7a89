// The File Sharing dialog and the message to a file's guests.
#include "app/commands/file_sharing.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/commands/web_view_setup.h"
#include "app/docwindow/window_commands.h"
#include "app/exchange/plugin_events.h"
#include "app/exchange/plugin_sharing.h"
#include "app/files/documents.h"
#include "app/files/files_state.h"
#include "app/files/host_facts.h"
#include "app/files/hosting.h"
#include "app/files/net_module.h"
#include "app/files/network_client.h"
#include "app/files/sharing.h"
#include "app/files/sharing_settings.h"
#include "app/scripts/script_state.h"
#include "app/support/call_log.h"
#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/errors.h"
#include "app/support/list_control.h"
#include "app/support/resource_access.h"
#include "toolbox/datetime.h"
#include "toolbox/file_spec.h"
#include "win/messages.h"

namespace {

// Runs two modal dialogs: one sets whether an open file is multi-user and which plug-ins share it,
// the other sends a text to the file's guests. A SharingRun carries the state of the first:
// SetUpDialog fills it, the item handlers keep status line and buttons in step with it, and Apply
// writes the choices on OK. A window timer and RecountFilter together produce a periodic hit that
// makes Recount refresh the number of guests. Networking may already be started during set-up,
// before OK is chosen.
constexpr int16_t kSharingDialog = 650, kSharingStrings = 650;
// The two radio buttons and their notes are consecutive, 5 to 8, and SetUpDialog enables them in
// one loop over that range.
enum : int16_t {
    kOkItem = 1,
    kCancelItem = 2,
    kSingleUserItem = 5,
    kMultiUserItem = 6,
    kSingleUserNote = 7,
    kMultiUserNote = 8,
    kSendMessageItem = 9,
    kStatusItem = 10,
    kPluginListItem = 15,
    kPluginHelpItem = 16,
    kSetupItem = 17,
    kRecountItem = 99,  // the filter's, every 300 ticks
};
// STR_ 650.
enum : int16_t {
    kSetupViewsText = 2,
    kSelectMultiUserText = 3,
    kWillBeSharedText = 4,
    kBeingSharedText = 5,
    kCannotShareText = 6,
    kEnablePluginsText = 7,
    kGuestOfText = 8,
};
// At 60 ticks a second this is five seconds.
constexpr uint32_t kRecountTicks = 300;
constexpr UINT_PTR kSharingTimer = 650;
// Fires more often than the recount is due: its messages give the filter a chance to run while the
// user does nothing.
constexpr UINT kSharingTimerMillis = 1000;
// The check column's bitmap and its two states.
constexpr int16_t kCheckBitmap = 540, kCheckStates = 2;
constexpr int16_t kEnabledRow = 0, kCheckedState = 1;

// Dialog 8407 and its texts: ^0 string 23 of list 8400 with ^1 the name.
constexpr int16_t kMessageDialog = 8407, kMessageField = 5;
constexpr int16_t kAdminStrings = 8400, kGuestsOfText = 23;

// The state of one showing of the dialog. The two byte arrays are Pascal strings that ShowStatus
// puts into the status text, so they must be set before it is called.
struct SharingRun {
    DocumentRecord* file = nullptr;
    bool guest = false;
    bool sharingOn = false;
    bool startedHere = false;  // the networking module started from this dialog
    int guests = 0;
    ListHandle list = nullptr;
    // Row and element numbers must agree. If plug-ins 0, 2 and 5 can share, row 1 stands for
    // plug-in 2.
    std::vector<int16_t> plugins;  // plug-in index of each row
    std::array<uint8_t, 256> moduleName{};
    std::array<uint8_t, 256> second{};  // ^2: the count, the host or the reason
};

// Kept outside SharingRun because the filter is not given the run.
uint32_t g_lastRecount = 0;

bool RecountFilter(DialogPtr, UINT, WPARAM, LPARAM, int16_t* hit) {
    // The unsigned difference survives a wrap of the counter: from 0xFFFFFF00 to 0x40 is 320
    // ticks, so a recount is due.
    if (TickCount() - g_lastRecount < kRecountTicks) return false;
    g_lastRecount = TickCount();
    *hit = kRecountItem;
    // True ends this ModalDialog call with the recount item as its hit.
    return true;
}

// Writes a length byte and at most 255 characters, so out needs 256 bytes; a text of 300
// characters is cut to its first 255.
void PStr(const std::string& text, uint8_t* out) {
    out[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::copy_n(text.data(), out[0], out + 1);
}

// The parameters are set anew at each call: ^0 the file, ^1 the networking module, ^2 whatever
// r.second holds for this message.
void ShowStatus(const SharingRun& r, int16_t which) {
    uint8_t text[256];
    GetIndexedString(text, kSharingStrings, which);
    ParamText(FileSpecName(&r.file->spec), r.moduleName.data(), r.second.data(), nullptr);
    SubstituteParams(text);
    SetItemText(kStatusItem, text);
}

void ShowGuestCount(SharingRun& r) {
    PStr(std::to_string(r.guests), r.second.data());
    ShowStatus(r, kBeingSharedText);
}

bool MultiUserChosen() {
    return GetRadioGroup(kSingleUserItem, kMultiUserItem) == kMultiUserItem;
}

// Step 4 of the dialog's set-up: what sharing is doing now.
void SetUpStatus(SharingRun& r) {
    // Starts networking when it is not loaded yet. The outcome decides the status text and,
    // through sharingOn and startedHere, which later actions are open.
    r.sharingOn = sharing::NetworkLoaded();
    if (!r.sharingOn) {
        std::array<uint8_t, 256> name{};
        // A writable copy, because StartNetworkClient leaves the reason in the same buffer when it
        // fails. The 1u adds the length byte.
        std::copy_n(HostUserName(), 1u + HostUserName()[0], name.data());
        r.sharingOn = StartNetworkClient(name.data());
        if (!r.sharingOn) {
            r.second = name;  // the reason
            ShowStatus(r, kCannotShareText);
            return;
        }
        r.startedHere = true;
    }
    const uint8_t* module = net::ProtocolDisplayName();
    std::copy_n(module, 1u + module[0], r.moduleName.data());
    // The guest test comes first because SetUpDialog shows a guest's file as multi-user, which
    // would otherwise lead to the branches for a local file.
    if (r.guest) {
        FileHostUserName(r.file, r.second.data());
        ShowStatus(r, kGuestOfText);
    } else if (!MultiUserChosen()) {
        ShowStatus(r, kSelectMultiUserText);
    } else if (r.startedHere) {
        ShowStatus(r, kWillBeSharedText);
    } else {
        r.guests = ListGuests(r.file, nullptr);
        ShowGuestCount(r);
    }
}

void UpdateSendMessage(const SharingRun& r) {
    // Needs a local file that is already multi-user and still chosen so, networking that ran
    // before the dialog opened, and at least one guest. Choosing multi-user is not enough, since
    // that takes effect with OK.
    SetItemEnabled(kSendMessageItem, !r.guest && r.sharingOn && !r.startedHere &&
                                         !r.file->singleUser && MultiUserChosen() && r.guests > 0);
}

void FillPluginList(SharingRun& r) {
    for (int16_t i = 0; i < PluginCount(); ++i) {
        const PluginRecord* p = PluginRecordAt(i);
        if (PluginSharingKind(p) == kNotSharing) continue;
        uint8_t name[256] = {0};
        LoadPluginString(p, kPluginNameString, name);
        const int32_t row = CountListRows(r.list);
        // A row that could not be added is skipped before push_back, so rows and r.plugins stay in
        // step.
        if (!AddListRows(r.list, row, 1)) continue;
        SetListCell(r.list, row, name);
        r.plugins.push_back(i);
        // A disabled plug-in is still listed, but its row can be neither selected nor checked.
        if (!p->enabled) {
            SetListRowFlag(r.list, row, shell::kRowNotSelectable, 1);
            SetListRowFlag(r.list, row, shell::kRowCheckFixed, 1);
        } else if (IsSharedThroughPlugin(r.file, name)) {
            SetListRowFlag(r.list, row, shell::kRowCheckState, kCheckedState);
        }
    }
}

// Maps the selected row to its plug-in; null when nothing is selected or the row has no entry in
// r.plugins.
const PluginRecord* SelectedPlugin(const SharingRun& r) {
    int32_t row = -1;
    if (!GetListSelection(r.list, &row) || row < 0 || size_t(row) >= r.plugins.size())
        return nullptr;
    return PluginRecordAt(r.plugins[size_t(row)]);
}

// The help text and the set-up button of the plug-in selected.
void ShowSelectedPlugin(const SharingRun& r) {
    const PluginRecord* p = SelectedPlugin(r);
    uint8_t text[256] = {0}, button[256] = {0};
    // The standard button text; a plug-in with its own setup replaces it below.
    GetIndexedString(button, kSharingStrings, kSetupViewsText);
    if (!p) {
        // The hint to enable plug-ins appears only if there are rows; for an empty list the help
        // text is cleared.
        if (CountListRows(r.list) > 0) GetIndexedString(text, kSharingStrings, kEnablePluginsText);
        SetItemText(kPluginHelpItem, text);
        SetItemEnabled(kSetupItem, false);
        return;
    }
    LoadPluginString(p, kPluginSharingHelpString, text);
    SetItemText(kPluginHelpItem, text);
    const int16_t kind = PluginSharingKind(p);
    if (kind == kSharesWithOwnSetup) LoadPluginString(p, kPluginSetupButtonString, button);
    SetItemText(kSetupItem, button);
    SetItemEnabled(kSetupItem, kind != kSharesPlainly && p->enabled);
}

void SetUpPlugin(const SharingRun& r) {
    const PluginRecord* p = SelectedPlugin(r);
    if (!p) return;
    // Every other kind takes the web view setup. Plug-ins that share plainly have nothing to set
    // up, and ShowSelectedPlugin disables the button for them.
    if (PluginSharingKind(p) == kSharesWithOwnSetup)
        SendPluginSetupCall(p, false, r.file);
    else
        ShowWebViewSetup(r.file, p);
}

void Recount(SharingRun& r) {
    // These are the cases in which the status line shows something other than a count, so a
    // recount must not overwrite it.
    if (r.guest || !r.sharingOn || r.startedHere || r.file->singleUser || !MultiUserChosen())
        return;
    const int now = ListGuests(r.file, nullptr);
    // An unchanged count leaves the status line and the button as they are.
    if (now == r.guests) return;
    r.guests = now;
    ShowGuestCount(r);
    UpdateSendMessage(r);
}

void ChooseRadio(SharingRun& r, int16_t item) {
    SetRadioGroup(kSingleUserItem, kMultiUserItem, item);
    // Without networking the status line goes on showing why sharing failed.
    if (!r.sharingOn) return;
    if (item == kSingleUserItem) {
        ShowStatus(r, kSelectMultiUserText);
    } else if (r.file->singleUser || r.startedHere) {
        // The choice is not applied until OK, so a file that is still single-user is only
        // announced as about to be shared.
        ShowStatus(r, kWillBeSharedText);
    } else {
        r.guests = ListGuests(r.file, nullptr);
        ShowGuestCount(r);
    }
    // Comes last because the button depends on the guest count just taken.
    UpdateSendMessage(r);
}

// OK: the multi-user state of a local file, then each plug-in's key.
void Apply(SharingRun& r) {
    // A guest cannot change the multi-user state, but the plug-in choices below are applied for
    // guests as well.
    if (!r.guest) {
        const bool multi = MultiUserChosen();
        // Sharing just started: the file is announced afresh.
        if (multi && r.startedHere) {
            r.file->hosted = 0;
            if (!r.file->singleUser) AcquireDefinitionAccess(r.file, false);
        }
        static_cast<void>(SetFileMultiUser(r.file, false, multi));
    }
    for (size_t row = 0; row < r.plugins.size(); ++row) {
        const PluginRecord* p = PluginRecordAt(r.plugins[row]);
        uint8_t name[256] = {0};
        LoadPluginString(p, kPluginNameString, name);
        const bool checked =
            GetListRowFlag(r.list, int32_t(row), shell::kRowCheckState) == kCheckedState;
        // The plug-ins are told only when SetSharedThroughPlugin returns true: -1 for a checked
        // row, 0 for an unchecked one.
        if (SetSharedThroughPlugin(r.file, name, checked))
            SendPluginNumberEvent(kPluginSharingEvent, r.file, checked ? -1 : 0);
    }
}

// The order matters: SetUpStatus reads the radio buttons, and the enabling after it needs the
// sharingOn it finds.
void SetUpDialog(SharingRun& r) {
    r.guest = SlotEntry(r.file->workingFile).kind == slots::SlotKind::kGuest;
    SetRadioGroup(kSingleUserItem, kMultiUserItem,
                  r.guest || !r.file->singleUser ? kMultiUserItem : kSingleUserItem);
    r.list = NewListControl(GetCurrentDialog(), nullptr, kPluginListItem, -1, -1, 0,
                            shell::kListVerticalBar, false);
    if (r.list) {
        r.list->style = shell::kListStoredRows | shell::kListCheckColumn | shell::kListDisabledRows;
        r.list->clickOptions = shell::kClickSelects | shell::kClickRowChecks;
        SetListCheckStates(r.list, kCheckBitmap, kCheckStates);
        InstallUserItem(kPluginListItem, r.list);
        FillPluginList(r);
    }
    SetUpStatus(r);
    const bool switchable = !r.guest && r.sharingOn && !CurrentScript().paused;
    // For a local file without networking, items 5 and 7 are enabled and 6 and 8 disabled, so it
    // can only be single-user; a paused script has the same effect. For a guest all four are
    // disabled.
    for (int16_t item = kSingleUserItem; item <= kMultiUserNote; ++item)
        SetItemEnabled(
            item, !r.guest && (item == kSingleUserItem || item == kSingleUserNote || switchable));
    UpdateSendMessage(r);
    ShowSelectedPlugin(r);
}

}  // namespace

void ShowFileSharing(DocumentRecord* file) {
    LogCall("ShowFileSharing");
    if (!file) return;
    if (!(file->privileges & kPrivilegeExport)) {
        ReportError(2017);
        return;
    }
    ParamText(FileSpecName(&file->spec), nullptr, nullptr, nullptr);
    DialogPtr dialog = OpenDialog(kSharingDialog, 0);
    if (!dialog) return;
    SharingRun r;
    r.file = file;
    SetUpDialog(r);
    SetDialogFilterProc(RecountFilter);
    // Counting starts at the opening, so the first recount is due 300 ticks later, not at once.
    g_lastRecount = TickCount();
    ShowDialog(dialog);
    SetTimer(dialog, kSharingTimer, kSharingTimerMillis, nullptr);
    int16_t item = 0;
    while (item != kOkItem && item != kCancelItem) {
        ModalDialog(dialog, &item);
        switch (item) {
            case kSingleUserItem:
            case kMultiUserItem:
                ChooseRadio(r, item);
                break;
            case kSendMessageItem:
                SendMessageToGuests(file);
                break;
            case kPluginListItem:
                ShowSelectedPlugin(r);
                break;
            case kSetupItem:
                SetUpPlugin(r);
                break;
            case kRecountItem:
                Recount(r);
                break;
            default:
                break;
        }
    }
    // Apply reads the radio buttons and list rows, so it must run before the list and dialog are
    // disposed of.
    if (item == kOkItem) Apply(r);
    KillTimer(dialog, kSharingTimer);
    DisposeListControl(&r.list);
    DisposeDialog(&dialog);
}

// The user's name takes up part of the message's room: a name of 10 characters leaves
// kHostMessageMax - 12.
int16_t GuestMessageLimit() {
    return int16_t(sharing::kHostMessageMax - FilesState().sharing.userName[0] - 2);
}

void SendMessageToGuests(DocumentRecord* file) {
    uint8_t guestsOf[256] = {0};
    GetIndexedString(guestsOf, kAdminStrings, kGuestsOfText);
    ParamText(nullptr, FileSpecName(&file->spec), nullptr, nullptr);
    // Substitution happens in two stages: the file name goes into the string here, and the
    // finished string then becomes ^0 of the dialog.
    SubstituteParams(guestsOf);
    ParamText(guestsOf, FileSpecName(&file->spec), nullptr, nullptr);
    DialogPtr dialog = OpenDialog(kMessageDialog, 0);
    if (!dialog) return;
    SetEditItemLimit(kMessageField, GuestMessageLimit());
    // A hit of 0 (the dialog drawn, an item without meaning) keeps it up.
    int16_t item = 0;
    while (item != kOkItem && item != kCancelItem) ModalDialog(dialog, &item);
    if (item == kOkItem) {
        uint8_t text[256];
        GetItemText(kMessageField, text);
        // Lowering the length byte cuts the text, so the limit holds whatever the field returned.
        text[0] = uint8_t(std::min<int>(text[0], GuestMessageLimit()));
        NotifyHostMessage(file->workingFile, text);
    }
    DisposeDialog(&dialog);
}
