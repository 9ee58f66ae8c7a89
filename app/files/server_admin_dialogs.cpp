// The administration of a database server as the user sees it: the
// password, the privacy question, the server dialog with its refresh, and
// the open-file and command dialogs.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/files/net_module.h"
#include "app/files/open_files.h"
#include "app/files/server_admin.h"
#include "app/support/alerts.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/menu_calls.h"
#include "app/support/pascal_strings.h"
#include "app/support/resource_access.h"
#include "app/support/scrambling.h"
#include "toolbox/datetime.h"
#include "toolbox/menus.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/nls.h"
#include "win/user.h"

namespace admin {
namespace {

// Carries an administrator's session with one server from connection to release.
// OpenServerAdministration acquires the connection and slot, gets the user admitted, and hands
// over to RunServerDialog, which loops over hits until Done. One AdminRecord holds the shared
// state; HandleHit changes it and returns true when Refresh must fetch the server's state and
// rebuild the dialog. The record's rows run parallel to the list and lead from a clicked line back
// to its guest, database or folder. Selections and filters hold an index plus one, with 0 for none
// or all, and a selectedGuest of 255 means that selectedDatabase counts folders.
constexpr int16_t kStrings = 8400;
constexpr int16_t kPasswordDialog = 8400, kOpenFileDialog = 8402, kServerDialog = 8403;
constexpr int16_t kCommandDialog = 8406, kMessageDialog = 8407, kPrivacyAlert = 8409;
constexpr int16_t kGeneralAlert = 10000;
// Strings of list 8400.
enum : int16_t {
    kTryAgain = 7,
    kNone = 8,
    kCloseFile = 9,
    kCommandFailed = 10,
    kDisconnectAll = 11,
    kDisconnectFrom = 12,
    kUnavailable = 13,
    kOpenFailed = 14,
    kStartOver = 15,
    kNotAvailable = 16,
    kMessageToAll = 18,
    kMessageToGuest = 19,
    kMinutesAll = 20,
    kMinutesGuest = 21,
    kToGuest = 22,
    kToDatabase = 23,
    kToAll = 24,
    kCloseFolder = 25,
    kToFolder = 26,
    kNotPrivate = 27,
};
// Items of the server dialog.
enum : int16_t {
    kDone = 1,
    kOpenDatabase = 2,
    kCloseDatabase = 3,
    kDisconnect = 4,
    kSendMessage = 5,
    kList = 6,
    kStatistic = 7,
    kDatabasesCount = 12,
    kGuestsCount = 13,
    kByGuest = 15,
    kByDatabase = 16,
    kGuestFilter = 20,
    kDatabaseFilter = 21,
    kRefreshItem = 22,
    kDoubleClickItem = 23,
    kFirstUsage = 28,
};
// In TickCount units; at the Toolbox's sixty a second, 900 is 15 seconds.
constexpr uint32_t kRefreshTicks = 900;
// The timer's messages end the WaitMessage in NextHit, so the refresh time is checked even while
// the user does nothing. An automatic refresh can therefore come about 2.5 seconds late.
constexpr UINT kTimerMillis = 2500;
constexpr UINT_PTR kTimerId = 8403;
// Kept in lastRefresh once the session is over, which stops the automatic refresh.
constexpr uint32_t kNoRefresh = 0xFFFFFFFF;
constexpr int kTries = 3;
constexpr uint16_t kMinutesPerDay = 1440;

using Text = std::array<uint8_t, 256>;

Text ListString(int16_t index) {
    Text text{};
    GetIndexedString(text.data(), kStrings, index);
    return text;
}

// The string with ^1 and ^2 replaced by the texts given.
Text Expanded(int16_t index, const uint8_t* one, const uint8_t* two = nullptr) {
    // Pascal strings: byte 0 is the length and the text starts at byte 1, so the loop runs from 1
    // to the length inclusive.
    const Text pattern = ListString(index);
    std::string out;
    for (int i = 1; i <= pattern[0]; ++i) {
        // A caret in the last position has nothing after it and is copied as it stands, as is one
        // followed by another character. A placeholder whose text is null disappears: "Close ^1"
        // becomes "Close ".
        if (pattern[size_t(i)] == '^' && i < pattern[0] &&
            (pattern[size_t(i) + 1] == '1' || pattern[size_t(i) + 1] == '2')) {
            const uint8_t* value = pattern[size_t(i) + 1] == '1' ? one : two;
            if (value) out.append(reinterpret_cast<const char*>(value + 1), value[0]);
            ++i;
            continue;
        }
        out += char(pattern[size_t(i)]);
    }
    Text text{};
    // Cut to 255 because the length must fit in one byte.
    PStrFromText(out.substr(0, 255), text.data());
    return text;
}

void ShowAlert(int16_t index, const uint8_t* one) {
    const Text text = Expanded(index, one);
    ParamText(text.data(), nullptr, nullptr, nullptr);
    Alert(kGeneralAlert, kStopIcon);
}

Text NumberText(uint32_t n) {
    Text text{};
    PStrFromText(std::to_string(n), text.data());
    return text;
}

// ---- The privacy of the connection ---------------------------------------------------

// The password goes only over a private connection; for a module that
// does not say, the user decides (Cancel the default).
bool MaySendPassword(const AdminRecord& r) {
    switch (ConnectionPrivacyOf(r.connection)) {
        case ConnectionPrivacy::kPrivate:
            return true;
        case ConnectionPrivacy::kOpen:
            ShowAlert(kNotPrivate, r.serverName.data());
            return false;
        case ConnectionPrivacy::kUnknown:
            break;
    }
    ParamText(r.serverName.data(), nullptr, nullptr, nullptr);
    // Item 1 alone permits sending; any other result, the default item 2 included, refuses.
    return RunPreparedAlert(kPrivacyAlert, kCautionIcon, [] { SetDefaultButton(2); }) == 1;
}

// Up to three tries; true when logged in.
bool LogInWithPassword(AdminRecord* r) {
    // Settled once before the first question, so nobody types a password that may not be sent.
    if (!MaySendPassword(*r)) return false;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        Text typed{};
        const bool ok = AskAdminPassword(r->serverName.data(), typed.data());
        // The record receives the password through ScramblePassword alone, and the typed text is
        // cleared at once on both paths, before any return.
        if (ok) ScramblePassword(r, typed.data());
        std::fill(typed.begin(), typed.end(), uint8_t(0));
        // Cancel ends the tries without an alert.
        if (!ok) return false;
        if (LogIn(r)) return true;
        // A rejected password does not stay in the record, neither for the next try nor after the
        // last.
        r->WipePassword();
        // Tries 1 and 2 end with kTryAgain, the third with kStartOver.
        ShowAlert(attempt < kTries ? kTryAgain : kStartOver, r->serverName.data());
    }
    return false;
}

// ---- The server dialog's rows ----------------------------------------------------------

enum : uint8_t { kFolderRow = 1, kDatabaseRow = 2, kGuestRow = 3 };

// Appends one line to the list and its meaning to rows. Both must grow together, since a row
// number from the list is used directly as an index into rows; when the list cannot grow, nothing
// is pushed. The default parentKind of 0 matches no row kind, so RowSelected ignores it.
void AddRow(AdminRecord* r, const std::string& text, uint8_t kind, uint8_t index,
            uint8_t parentKind = 0, uint8_t parent = 0) {
    const int32_t row = CountListRows(r->list);
    if (!AddListRows(r->list, row, 1)) return;
    Text cell{};
    PStrFromText(text.substr(0, 250), cell.data());
    SetListCell(r->list, row, cell.data());
    r->rows.push_back({kind, index, parentKind, parent});
}

std::string Name(const HostName& name) {
    return std::string(reinterpret_cast<const char*>(name.data() + 1), name[0]);
}

std::string TimeText(uint16_t minutes) {
    Text text{};
    FormatAdminTime(minutes, text.data());
    return std::string(reinterpret_cast<const char*>(text.data() + 1), text[0]);
}

// A filter of 0 lets every guest through; a filter of 3 shows only the guest at index 2.
bool GuestShown(const AdminRecord& r, size_t g) {
    return r.guestFilter == 0 || r.guestFilter == g + 1;
}
bool DatabaseShown(const AdminRecord& r, size_t d) {
    return r.databaseFilter == 0 || r.databaseFilter == d + 1;
}

// Each guest shown is followed by the databases it uses, indented. Those lines carry the guest as
// parent, so a click on one selects both the database and the guest.
void FillByGuest(AdminRecord* r) {
    for (size_t g = 0; g < r->guests.size(); ++g) {
        if (!GuestShown(*r, g)) continue;
        const Guest& guest = r->guests[g];
        AddRow(
            r,
            Name(guest.name) + "\t" + TimeText(guest.connectedFor) + "\t" + TimeText(guest.idleFor),
            kGuestRow, uint8_t(g));
        for (size_t d = 0; d < r->databases.size(); ++d)
            if (guest.uses[d] != 0)
                AddRow(r, "   " + Name(r->databases[d].name), kDatabaseRow, uint8_t(d), kGuestRow,
                       uint8_t(g));
    }
}

// Adds a database and below it the guests that use it and pass the guest filter. The database line
// stays even when no guest follows it.
void AddDatabase(AdminRecord* r, size_t d, const std::string& indent) {
    if (!DatabaseShown(*r, d)) return;
    AddRow(r, indent + Name(r->databases[d].name), kDatabaseRow, uint8_t(d));
    for (size_t g = 0; g < r->guests.size(); ++g)
        if (r->guests[g].uses[d] != 0 && GuestShown(*r, g))
            AddRow(r, indent + "   " + Name(r->guests[g].name), kGuestRow, uint8_t(g), kDatabaseRow,
                   uint8_t(d));
}

void FillByDatabase(AdminRecord* r) {
    for (size_t f = 0; f < r->folders.size(); ++f) {
        // expanded may be shorter than folders; a folder without an entry counts as closed.
        const bool open = f < r->expanded.size() && r->expanded[f];
        AddRow(r, std::string(open ? "- " : "+ ") + Name(r->folders[f]), kFolderRow, uint8_t(f));
        if (!open) continue;
        // A database's folder is an index plus one: those in folders[0] carry 1.
        for (size_t d = 0; d < r->databases.size(); ++d)
            if (r->databases[d].folder == f + 1) AddDatabase(r, d, "   ");
    }
    // Databases with no folder, or with a folder number beyond the list, go to the top level; the
    // loop above would never show the latter.
    for (size_t d = 0; d < r->databases.size(); ++d)
        if (r->databases[d].folder == 0 || r->databases[d].folder > r->folders.size())
            AddDatabase(r, d, "");
}

// A filter's menu: its first item ("All ..."), then the names.
void FillFilterMenu(int16_t item, MenuHandle menu, uint8_t value,
                    const std::vector<HostName>& names) {
    if (!menu) return;
    static const uint8_t kPlaceholder[] = {1, 'x'};
    // Deleting from the end keeps the numbers of the remaining items valid and stops before item
    // 1.
    for (int16_t n = CountMItems(menu); n > 1; --n) DelMenuItem(menu, n);
    for (const HostName& name : names) {
        // The name is set in a second step because the Toolbox's AppendMenu gives some characters
        // in its text a special meaning, and a name could contain them.
        M_AppendMenu(menu, kPlaceholder);
        SetItem(menu, CountMItems(menu), name.data());
    }
    // Filter 0 selects item 1, and filter 2 selects item 3, which is the second name.
    SetItemPopupMenu(item, 32767, int16_t(value + 1), menu, 1, 0, 1);
}

void DisposeMenus(AdminRecord* r) {
    // In the order in which RunServerDialog fills r->menus; the two lists must change together.
    static constexpr int16_t kIds[] = {kServerDialog, 8404, 8405};
    for (size_t i = 0; i < r->menus.size(); ++i)
        if (r->menus[i]) {
            // The menu leaves the menu list before its memory goes, and the cleared handle makes a
            // second call skip it.
            DeleteMenu(kIds[i]);
            M_DisposeMenu(r->menus[i]);
            r->menus[i] = nullptr;
        }
}

void UpdateButtons(const AdminRecord& r) {
    const bool on = !r.Unavailable();
    for (int16_t item : {kOpenDatabase, kSendMessage, kList, kStatistic, kByGuest, kByDatabase,
                         kGuestFilter, kDatabaseFilter})
        SetItemEnabled(item, on);
    // Also on for a folder, whose number is kept in selectedDatabase.
    SetItemEnabled(kCloseDatabase, on && r.selectedDatabase != 0);
    // 255 marks a folder and not a guest, so it does not enable Disconnect.
    SetItemEnabled(kDisconnect, on && r.selectedGuest != 0 && r.selectedGuest != 255);
}

// The dialog filled from the record.
void FillDialog(AdminRecord* r) {
    // The list and rows are emptied together; AddRow takes its row number from the list's count,
    // which must match the size of rows.
    DeleteListRows(r->list, 0, -1);
    r->rows.clear();
    if (r->Unavailable()) {
        static const uint8_t kDash[] = {1, '-'}, kEmpty[] = {0};
        for (int16_t i = 0; i < 3; ++i) SetItemText(int16_t(kFirstUsage + i), kDash);
        SetItemText(kDatabasesCount, ListString(kUnavailable).data());
        SetItemText(kGuestsCount, kEmpty);
        // No rows are left for a selection to refer to.
        r->selectedDatabase = r->selectedGuest = 0;
    } else {
        // The three usage figures go to items 28, 29 and 30.
        for (int16_t i = 0; i < 3; ++i)
            SetItemText(int16_t(kFirstUsage + i), NumberText(r->usage[size_t(i)]).data());
        Text count{};
        PStrFromText("Databases: " + std::to_string(r->databases.size()), count.data());
        SetItemText(kDatabasesCount, count.data());
        PStrFromText("Guests: " + std::to_string(r->guests.size()), count.data());
        SetItemText(kGuestsCount, count.data());
        // The names keep the order of the record's vectors, because a filter value chosen from the
        // menu is used as a position in them.
        std::vector<HostName> guests, databases;
        for (const Guest& g : r->guests) guests.push_back(g.name);
        for (const Database& d : r->databases) databases.push_back(d.name);
        FillFilterMenu(kGuestFilter, r->menus[1], r->guestFilter, guests);
        FillFilterMenu(kDatabaseFilter, r->menus[2], r->databaseFilter, databases);
        if (r->view == AdminView::kByGuest)
            FillByGuest(r);
        else
            FillByDatabase(r);
    }
    SetListRowCount(r->list, CountListRows(r->list));
    DrawListFocus(r->list);
    UpdateButtons(*r);
}

// Fetches the state and then redraws everything from it. The time is taken after the fetch, so a
// slow answer does not shorten the wait before the next refresh.
void Refresh(AdminRecord* r) {
    RefreshState(r);
    r->lastRefresh = r->Over() ? kNoRefresh : TickCount();
    FillDialog(r);
}

// A click on a row: the database (or folder) and the guest the commands
// apply to.
void RowSelected(AdminRecord* r) {
    int32_t row = -1;
    // Cleared first, so a click that selects no row leaves nothing for the commands to apply to.
    r->selectedDatabase = r->selectedGuest = 0;
    if (GetListSelection(r->list, &row) && row >= 0 && size_t(row) < r->rows.size()) {
        const AdminRecord::Row& at = r->rows[size_t(row)];
        // Looks at the row itself and then at its parent. A database row with index 2 below the
        // guest with index 0 gives selectedDatabase 3 and selectedGuest 1.
        for (auto [kind, index] : {std::pair{at.kind, at.index}, {at.parentKind, at.parent}}) {
            if (kind == kFolderRow) {
                // The folder's number takes the place of the database's; the 255 tells
                // ServerCommandDialog to look it up in folders.
                r->selectedDatabase = uint8_t(index + 1);
                r->selectedGuest = 255;
            } else if (kind == kDatabaseRow) {
                r->selectedDatabase = uint8_t(index + 1);
            } else if (kind == kGuestRow) {
                r->selectedGuest = uint8_t(index + 1);
            }
        }
    }
    UpdateButtons(*r);
}

// Returns true only when a folder was opened or closed; HandleHit passes this on, and the refresh
// then rebuilds the rows.
bool ToggleFolder(AdminRecord* r) {
    int32_t row = -1;
    if (!GetListSelection(r->list, &row) || row < 0 || size_t(row) >= r->rows.size()) return false;
    const AdminRecord::Row& at = r->rows[size_t(row)];
    if (at.kind != kFolderRow || at.index >= r->expanded.size()) return false;
    r->expanded[at.index] = !r->expanded[at.index];
    return true;
}

// One event of the server dialog: true when it changed something.
bool HandleHit(AdminRecord* r, int16_t hit) {
    switch (hit) {
        case kOpenDatabase:
            OpenServerFileDialog(r);
            return true;
        case kCloseDatabase:
        case kDisconnect:
        case kSendMessage:
            // False, because ServerCommandDialog calls Refresh itself when the command needs it.
            ServerCommandDialog(r, hit);
            return false;
        case kByGuest:
        case kByDatabase:
            r->view = hit == kByGuest ? AdminView::kByGuest : AdminView::kByDatabase;
            SetRadioGroup(kByGuest, kByDatabase, hit);
            return true;
        case kGuestFilter:
            // Popup item 1 stands for all and becomes 0; item 3 becomes 2. The lower bound keeps a
            // popup value of 0 from turning into 255 in the byte.
            r->guestFilter = uint8_t(std::max<int16_t>(GetPopupValue(kGuestFilter) - 1, 0));
            return true;
        case kDatabaseFilter:
            r->databaseFilter = uint8_t(std::max<int16_t>(GetPopupValue(kDatabaseFilter) - 1, 0));
            return true;
        // Popup items 1 to 7 become statistics 0 to 6.
        case kStatistic:
            // The other statistics' numbers are not kept.
            r->statistic = uint8_t(std::clamp<int16_t>(GetPopupValue(kStatistic) - 1, 0, 6));
            r->usage.fill(0);
            return true;
        case kList:
            // A selection changes only the buttons, so nothing has to be fetched.
            RowSelected(r);
            return false;
        case kDoubleClickItem:
            return ToggleFolder(r);
        case kRefreshItem:
            return true;
        default:
            return false;
    }
}

int16_t NextHit(AdminRecord* r) {
    for (;;) {
        // The unsigned difference stays right when the tick counter wraps. A due refresh is
        // returned as an ordinary hit and so takes the same path through HandleHit as the user's
        // own actions.
        if (r->lastRefresh != kNoRefresh && TickCount() - r->lastRefresh >= kRefreshTicks)
            return kRefreshItem;
        int16_t hit = 0;
        if (DialogEventStep(r->dialog, nullptr, &hit)) return hit;
        // The high word tells which messages are in the queue now. WaitMessage does not return for
        // messages that an earlier look at the queue has already seen, so it is called only when
        // none are waiting.
        if (!(GetQueueStatus(QS_ALLINPUT) >> 16)) WaitMessage();
    }
}

int16_t MinutesFrom(int16_t item, uint8_t fallback) {
    int32_t value = 0;
    // An entry that is no whole number keeps the earlier value. Others are brought into 2 to 255,
    // so 0 becomes 2 and 1000 becomes 255, and the result fits the record's byte.
    if (!GetItemWholeNumber(item, &value)) return fallback;
    return int16_t(std::clamp<int32_t>(value, 2, 255));
}

}  // namespace

void FormatAdminTime(uint16_t minutes, uint8_t* text) {
    char separator[8] = ":";
    // The call returns 0 when it fails, for example for a separator longer than the buffer; the
    // colon is then put back.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, separator, sizeof separator) <= 0)
        std::strcpy(separator, ":");
    const unsigned days = minutes / kMinutesPerDay;
    const unsigned hours = (minutes % kMinutesPerDay) / 60, rest = minutes % 60;
    char out[40];
    // 1505 minutes are 1 day, 1 hour and 5 minutes and give "1 01:05"; 65 minutes give "1:05".
    // Hours are padded only after a day count.
    if (days > 0)
        std::snprintf(out, sizeof out, "%u %02u%s%02u", days, hours, separator, rest);
    else
        std::snprintf(out, sizeof out, "%u%s%02u", hours, separator, rest);
    PStrFromText(out, text);
}

bool AskAdminPassword(const uint8_t* serverName, uint8_t* password) {
    // Empty from the start, so the caller has a valid string even when the dialog does not open.
    password[0] = 0;
    ParamText(serverName, nullptr, nullptr, nullptr);
    DialogPtr dialog = OpenDialog(kPasswordDialog, 0);
    if (!dialog) return false;
    constexpr int16_t kEntry = 3;
    SetEditItemLimit(kEntry, kPasswordMost);
    int16_t hit = 0;
    while (hit != 1 && hit != 2) ModalDialog(dialog, &hit);
    Text typed{};
    if (hit == 1) GetItemText(kEntry, typed.data());
    // After Cancel the typed text is still empty and the password gets length 0. The cap bounds
    // the copy, so the caller's buffer needs kPasswordMost + 1 bytes.
    password[0] = std::min<uint8_t>(typed[0], kPasswordMost);
    std::memcpy(password + 1, typed.data() + 1, password[0]);
    std::fill(typed.begin(), typed.end(), uint8_t(0));
    // The item's own text goes before the dialog does.
    static const uint8_t kEmpty[1] = {0};
    SetItemText(kEntry, kEmpty);
    DisposeDialog(&dialog);
    return hit == 1;
}

// Acquires the connection, then the slot, and binds the two before Probe uses them. Each early
// return gives back what was acquired so far, and the end releases the slot before the connection.
void OpenServerAdministration(const uint8_t* address, const uint8_t* serverName) {
    AdminRecord r;
    r.serverName[0] = std::min<uint8_t>(serverName[0], net::kListNameMost);
    std::memcpy(r.serverName.data() + 1, serverName + 1, r.serverName[0]);
    if (GetHostConnection(address, &r.connection) != 0 || r.connection == 0) {
        ShowAlert(kNotAvailable, r.serverName.data());
        return;
    }
    NewSlot(&r.slot);
    if (r.slot == slots::kNoSlot) {
        ReleaseHostConnection(nullptr, r.connection);
        ShowAlert(kNotAvailable, r.serverName.data());
        return;
    }
    BindHostSlot(r.slot, r.connection);
    bool needsPassword = false, refused = false;
    bool admitted = Probe(&r, &needsPassword, &refused);
    // A password is asked for only when Probe reports the need. LogInWithPassword shows its own
    // alerts, so its failure adds none here.
    if (!admitted && needsPassword)
        admitted = LogInWithPassword(&r);
    else if (!admitted)
        ShowAlert(kNotAvailable, r.serverName.data());
    if (admitted) RunServerDialog(&r);
    // Reached whether or not the user was admitted.
    r.WipePassword();
    SlotFreeId(r.slot);
    ReleaseHostConnection(nullptr, r.connection);
}

void RunServerDialog(AdminRecord* r) {
    ParamText(nullptr, nullptr, nullptr, r->serverName.data());
    r->dialog = OpenDialog(kServerDialog, 0);
    if (!r->dialog) return;
    r->list = NewListControl(r->dialog, nullptr, kList, -1, -1, 0, shell::kListVerticalBar, false);
    if (r->list) {
        r->list->style = shell::kListStoredRows;
        InstallUserItem(kList, r->list);
        SetListDoubleClickItem(r->list, kDoubleClickItem);
    }
    // menus[0] holds the statistics, menus[1] the guest filter and menus[2] the database filter;
    // FillDialog relies on these positions.
    r->menus = {GetMenuResource(kServerDialog), GetMenuResource(8404), GetMenuResource(8405)};
    if (r->menus[0])
        SetItemPopupMenu(kStatistic, 32767, int16_t(r->statistic + 1), r->menus[0], 1, 0, 1);
    r->view = AdminView::kByGuest;
    SetRadioGroup(kByGuest, kByDatabase, kByGuest);
    // The starting value for the command dialog, which stores the user's last choice here for the
    // rest of the session.
    r->minutes = 5;
    r->generation = 0;
    // Filled before it is shown, so the user does not see an empty dialog during the first fetch.
    Refresh(r);
    ShowDialog(r->dialog);
    SetTimer(r->dialog, kTimerId, kTimerMillis, nullptr);
    for (int16_t hit = NextHit(r); hit != kDone; hit = NextHit(r))
        if (HandleHit(r, hit)) Refresh(r);
    // The timer belongs to the dialog's window and the list and menus are used by its items, so
    // all of them go before the dialog.
    KillTimer(r->dialog, kTimerId);
    DisposeListControl(&r->list);
    DisposeMenus(r);
    DisposeDialog(&r->dialog);
}

void OpenServerFileDialog(AdminRecord* r) {
    std::vector<HostName> files;
    const bool listed = ListServerFiles(r, &files);
    // The session can end during the request; the caller's refresh follows in any case.
    if (r->Over()) return;
    DialogPtr dialog = OpenDialog(kOpenFileDialog, 0);
    if (!dialog) return;
    constexpr int16_t kOk = 1, kCancel = 2, kFiles = 4;
    MenuHandle menu = NewMenu(kOpenFileDialog, ListString(kNone).data());
    static const uint8_t kPlaceholder[] = {1, 'x'};
    // Without files the menu holds a single "none" item, and OK and the popup are disabled, which
    // leaves Cancel.
    if (!listed || files.empty()) {
        M_AppendMenu(menu, kPlaceholder);
        SetItem(menu, 1, ListString(kNone).data());
    }
    for (const HostName& name : files) {
        M_AppendMenu(menu, kPlaceholder);
        SetItem(menu, CountMItems(menu), name.data());
    }
    SetItemPopupMenu(kFiles, 32767, 1, menu, 1, 0, 1);
    SetItemEnabled(kFiles, !files.empty());
    SetItemEnabled(kOk, !files.empty());
    int16_t hit = 0;
    while (hit != kOk && hit != kCancel) ModalDialog(dialog, &hit);
    // Read while the dialog still exists.
    const int16_t chosen = GetPopupValue(kFiles);
    if (menu) {
        DeleteMenu(kOpenFileDialog);
        M_DisposeMenu(menu);
    }
    DisposeDialog(&dialog);
    if (hit != kOk || chosen < 1 || size_t(chosen) > files.size()) return;
    const HostName& name = files[size_t(chosen - 1)];
    // No alert when the session is over, since the failure is then not about this file.
    if (!OpenServerFile(r, name.data()) && !r->Over()) ShowAlert(kOpenFailed, name.data());
}

void ServerCommandDialog(AdminRecord* r, int16_t command) {
    // Turns the selection into names. With selectedGuest 255 and selectedDatabase 2 the place is
    // folders[1]; otherwise the numbers refer to guests and databases. Each number is checked
    // against its vector's current size before use.
    const bool folder = r->selectedGuest == 255;
    const bool guest =
        r->selectedGuest >= 1 && r->selectedGuest != 255 && r->selectedGuest <= r->guests.size();
    const bool database =
        !folder && r->selectedDatabase >= 1 && r->selectedDatabase <= r->databases.size();
    // place and who point into the record's vectors, so they must not be used after Refresh has
    // replaced the contents.
    const uint8_t* place = nullptr;
    if (folder && r->selectedDatabase >= 1 && r->selectedDatabase <= r->folders.size())
        place = r->folders[r->selectedDatabase - 1u].data();
    else if (database)
        place = r->databases[r->selectedDatabase - 1u].name.data();
    const uint8_t* who = guest ? r->guests[r->selectedGuest - 1u].name.data() : nullptr;
    constexpr int16_t kOk = 1, kCancel = 2, kLabel = 3, kMessage = 4, kMinutesLabel = 5,
                      kMinutes = 6;
    const bool message = command == kSendMessage;
    if (message) {
        // A guest goes before a database: with a guest selected below a database, the message is
        // for that guest alone.
        const int16_t whom = folder     ? kToFolder
                             : guest    ? kToGuest
                             : database ? kToDatabase
                                        : kToAll;
        // ^1 is the folder or database and ^2 the guest.
        const Text text = Expanded(whom, place, who);
        ParamText(text.data(), nullptr, nullptr, nullptr);
    }
    DialogPtr dialog = OpenDialog(message ? kMessageDialog : kCommandDialog, 0);
    if (!dialog) return;
    // The message dialog is the one a host sends its guests' messages with:
    // its text item is 5.
    const int16_t textItem = message ? int16_t(5) : kMessage;
    SetEditItemLimit(textItem, 255);
    if (!message) {
        const int16_t title = command == kCloseDatabase
                                  ? (folder ? kCloseFolder : kCloseFile)
                                  : (database ? kDisconnectFrom : kDisconnectAll);
        const Text caption = Expanded(title, place, who);
        SetWindowTextMapped(dialog, caption.data());
        SetItemText(kLabel, ListString(guest ? kMessageToGuest : kMessageToAll).data());
        SetItemText(kMinutesLabel, ListString(guest ? kMinutesGuest : kMinutesAll).data());
        SetItemNumberText(kMinutes, r->minutes);
    }
    int16_t hit = 0;
    while (hit != kOk && hit != kCancel) ModalDialog(dialog, &hit);
    Text typed{};
    GetItemText(textItem, typed.data());
    // Read before the dialog goes, and kept only on OK.
    if (!message && hit == kOk) r->minutes = uint8_t(MinutesFrom(kMinutes, r->minutes));
    DisposeDialog(&dialog);
    if (hit != kOk) return;
    if (!SendCommand(r, command, typed.data()) && !r->Over()) ShowAlert(kCommandFailed, nullptr);
    // A message changes nothing that the dialog shows, so it leads to a refresh only when the
    // session has ended. The other commands refresh even after a failure.
    if (!message || r->Over()) Refresh(r);
}

}  // namespace admin
