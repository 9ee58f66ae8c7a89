// The Hosts dialog, which browses the database files other copies share
// (and the servers that may be administered), and the search for a file on
// its host.
#include <algorithm>
#include <array>
#include <cstring>

#include "app/files/host_lookups.h"
#include "app/files/net_module.h"
#include "app/files/open_dialogs.h"
#include "app/files/record_services.h"
#include "app/files/sharing.h"
#include "app/files/sharing_header.h"
#include "app/support/cursors.h"
#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/list_control.h"
#include "app/support/toolbox_calls.h"
#include "engine/file_layer.h"
#include "toolbox/strings.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/user.h"

namespace {

// Lists the hosts reachable over the network with their files, lets one be picked, and finds a
// file on its host without asking. HostsDialog keeps its whole state in one HostsRun: the zones
// are read first because they set the filter for the first listing, then NextHit feeds the loop
// until Open succeeds or Cancel is hit. Host rows carry no data of their own, so a choice is
// turned back into a host or file by its row number and the HostList the rows were built from.
// LocateFileThroughHost works on a file spec alone and shares the listing and matching calls, not
// the dialog's state.
constexpr int16_t kHostsDialog = 5034, kZonedHostsDialog = 5035;
constexpr int16_t kOpenItem = 1, kCancelItem = 2, kHostListItem = 5, kZoneListItem = 6;
constexpr int16_t kBusyCursorKind = 5;
constexpr int16_t kMouseEvents = 0x0006;  // mouse down and up
constexpr UINT_PTR kZoneTimer = 5035;
const HostName kAnyZone{1, '*'};

// The lists may be null when a control could not be made or no zones exist, and the code checks
// for that. The rows in hosts mirror list, so whoever replaces list must refill the rows.
struct HostsRun {
    DialogPtr dialog = nullptr;
    ListHandle hosts = nullptr;
    ListHandle zones = nullptr;
    HostList list;
    ZoneList zoneList;
    HostName filter = kAnyZone;
    // Stays -1 when the current zone is not the station's own, so that OpenRow then writes the
    // zone's name instead of "*".
    int32_t stationZone = -1;  // the row of the station's own zone
    uint8_t options = 0;
};

ListHandle MakeList(DialogPtr dialog, int16_t item) {
    ListHandle list =
        NewListControl(dialog, nullptr, item, -1, -1, 0, shell::kListVerticalBar, false);
    if (!list) return nullptr;
    list->style = shell::kListStoredRows;
    InstallUserItem(item, list);
    return list;
}

void AddRow(ListHandle list, const uint8_t* text) {
    // The count before adding is the index of the new row. When no row can be added, the text is
    // dropped.
    const int32_t row = CountListRows(list);
    if (AddListRows(list, row, 1)) SetListCell(list, row, text);
}

// Open is offered, and the default, only while a row is selected.
void UpdateOpen(const HostsRun& run) {
    int32_t row = -1;
    const bool selected = GetListSelection(run.hosts, &row) && row >= 0;
    SetItemEnabled(kOpenItem, selected);
    SetDefaultButton(selected ? kOpenItem : kCancelItem);
}

// One row per host (a header row unless it is a server that may be
// chosen), then one per file; the first file selected.
void FillHostsList(HostsRun& run) {
    DeleteListRows(run.hosts, 0, -1);
    // Stays -1 when no host has a file. Nothing is then selected here and UpdateOpen makes Cancel
    // the default.
    int32_t firstFile = -1;
    const bool servers = run.options & kOpenDialogServers;
    for (const HostEntry& host : run.list.hosts) {
        const int32_t row = CountListRows(run.hosts);
        AddRow(run.hosts, host.name.data());
        if (servers && host.IsServer())
            SetListRowFlag(run.hosts, row, shell::kRowHeader, 1);
        else
            SetListRowFlag(run.hosts, row, shell::kRowNotSelectable, 1);
        for (const HostName& file : host.files) {
            std::array<uint8_t, 256> text{};
            // Files are indented by three spaces under their host: a name of 8 bytes gets length
            // byte 11, blanks at 1 to 3 and its text from 4.
            text[0] = uint8_t(file[0] + 3);
            std::memset(text.data() + 1, ' ', 3);
            std::memcpy(text.data() + 4, file.data() + 1, file[0]);
            // Taken before AddRow, while the row count still equals the index this file is about
            // to get.
            if (firstFile < 0) firstFile = CountListRows(run.hosts);
            AddRow(run.hosts, text.data());
        }
    }
    SetListRowCount(run.hosts, CountListRows(run.hosts));
    if (firstFile >= 0) SelectListRow(run.hosts, firstFile, 1);
    DrawListFocus(run.hosts);
    UpdateOpen(run);
}

void ListFor(HostsRun& run, const HostName& zone) {
    // The old list is released before the assignment overwrites it. The filter is kept because
    // OpenRow later writes it into the spec as the address text.
    DisposeHostList(&run.list);
    run.filter = zone;
    run.list = ListHosts(zone.data(), run.options & kOpenDialogHideHidden);
}

// A zone chosen: its hosts listed; a zone text the module changed while
// listing is added to the zone list and selected.
void ZoneChosen(HostsRun& run) {
    int32_t row = -1;
    if (!GetListSelection(run.zones, &row) || row < 0) return;
    std::array<uint8_t, 256> text{};
    GetListCell(run.zones, row, text.data());
    HostName zone{};
    // Cell text can be up to 255 bytes long but a HostName is smaller, so the length is cut before
    // the copy.
    zone[0] = std::min<uint8_t>(text[0], net::kListNameMost);
    std::memcpy(zone.data() + 1, text.data() + 1, zone[0]);
    ListFor(run, zone);
    FillHostsList(run);
}

// The choice of row: the location filled, its address text the zone's ("*" for
// the station's own zone), kind 3.
bool OpenRow(HostsRun& run, FileSpec* spec, OpenChoice* choice) {
    int32_t row = -1;
    if (!GetListSelection(run.hosts, &row) || row < 0) return false;
    // Only the row number and the list are passed, so the row layout of FillHostsList and the
    // counting in FindHostFile must agree: one row per host, then one per file.
    const HostPick pick =
        FindHostFile(row, run.list, spec, (run.options & kOpenDialogServers) != 0);
    if (pick == HostPick::kNone) return false;
    int32_t zoneRow = -1;
    const bool own =
        !run.zones || (GetListSelection(run.zones, &zoneRow) && zoneRow == run.stationZone);
    const HostName& text = own ? kAnyZone : run.filter;
    // The whole field is zeroed first, so a shorter text leaves no tail of an older one. For "*"
    // just two bytes are then copied, the length and the character.
    std::memset(spec->bytes + file_spec::kZone, 0, file_spec::kZoneMax + 1);
    std::memcpy(spec->bytes + file_spec::kZone, text.data(), text[0] + 1u);
    SetFileSpecKind(spec, kFileSpecHost);
    *choice = pick == HostPick::kServer ? OpenChoice::kServer : OpenChoice::kHostFile;
    return true;
}

// The zones: the station's own becomes the filter; a negative answer
// selects a zone without making it the station's.
void SetUpZones(HostsRun& run) {
    run.zoneList = ListZones();
    if (run.zoneList.current >= 0) {
        run.filter = run.zoneList.zones[size_t(run.zoneList.current)];
        if (run.zoneList.stationsOwn) run.stationZone = run.zoneList.current;
    }
}

void FillZones(HostsRun& run) {
    for (const HostName& zone : run.zoneList.zones) AddRow(run.zones, zone.data());
    SetListRowCount(run.zones, CountListRows(run.zones));
    if (run.zoneList.current >= 0) {
        SelectListRow(run.zones, run.zoneList.current, 1);
        ScrollListToSelection(run.zones);
    }
    // The names now live in the list rows, where ZoneChosen reads them. HostsDialog tests for
    // zones before this call, since the vector is empty afterwards.
    run.zoneList.zones.clear();
}

// The loop: a hit on the zone list is held for the double-click interval
// (a hit on another item meanwhile comes first), so a double click lists
// the zone's hosts once.
int16_t NextHit(HostsRun& run, bool* zonePending, DWORD* zoneSince) {
    for (;;) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
        // 0x00000100 it gives 512.
        if (*zonePending && GetTickCount() - *zoneSince >= GetDoubleClickTime()) {
            *zonePending = false;
            KillTimer(run.dialog, kZoneTimer);
            return kZoneListItem;
        }
        int16_t hit = 0;
        // False means no item was hit. WaitMessage does not wake for input the queue has already
        // reported, so the high word of GetQueueStatus is tested first and the thread sleeps only
        // when nothing is left in the queue.
        if (!DialogEventStep(run.dialog, nullptr, &hit)) {
            // A held zone hit wakes the loop through the timer.
            if (!(GetQueueStatus(QS_ALLINPUT) >> 16)) WaitMessage();
            continue;
        }
        if (hit == kZoneListItem) {
            // Only the first click starts the clock. With an interval of 500 ms, clicks at 1000
            // and 1200 give one hit, returned at about 1500.
            if (!*zonePending) {
                *zoneSince = GetTickCount();
                SetTimer(run.dialog, kZoneTimer, GetDoubleClickTime(), nullptr);
            }
            *zonePending = true;
            continue;
        }
        // A pending zone hit survives this return, because its flag and start time belong to the
        // caller and are passed in again.
        return hit;
    }
}

}  // namespace

bool HostsDialog(FileSpec* spec, uint8_t options, OpenChoice* choice) {
    HostsRun run;
    run.options = options;
    // Pushed before the listings, and popped on the single way out, also when the dialog could not
    // be opened.
    PushCursor(kBusyCursorKind);
    SetUpZones(run);
    run.list = ListHosts(run.filter.data(), options & kOpenDialogHideHidden);
    const bool zoned = !run.zoneList.zones.empty();
    run.dialog = OpenDialog(zoned ? kZonedHostsDialog : kHostsDialog, 0);
    bool chosen = false;
    if (run.dialog) {
        run.hosts = MakeList(run.dialog, kHostListItem);
        if (zoned && (run.zones = MakeList(run.dialog, kZoneListItem))) FillZones(run);
        if (run.hosts) FillHostsList(run);
        ShowDialog(run.dialog);
        // Clicks made while the hosts were being listed are dropped, so they do not act on a
        // dialog the user had not yet seen.
        FlushEvents(kMouseEvents, 0);
        bool zonePending = false;
        DWORD zoneSince = 0;
        for (;;) {
            const int16_t hit = NextHit(run, &zonePending, &zoneSince);
            if (hit == kCancelItem) break;
            if (hit == kOpenItem) {
                // OpenRow writes into a copy, so the caller's spec changes only when a row was
                // really chosen. Otherwise the dialog stays open.
                FileSpec candidate = *spec;
                if (run.hosts && OpenRow(run, &candidate, choice)) {
                    *spec = candidate;
                    chosen = true;
                    break;
                }
                continue;
            }
            if (hit == kZoneListItem && run.zones) ZoneChosen(run);
            // Runs after a zone change and after a plain click in the host list, since either can
            // change what is selected.
            if (run.hosts) UpdateOpen(run);
        }
        // The lists go before the dialog that holds them.
        DisposeListControl(&run.zones);
        DisposeListControl(&run.hosts);
        DisposeDialog(&run.dialog);
    }
    DisposeHostList(&run.list);
    PopCursor();
    return chosen;
}

namespace {

// Steps 4 and 5: the hosts of the address text, the file by its name, then
// by its alternate name.
bool FindOnHostsOf(FileSpec* spec, bool tryAlternateName) {
    HostName text{};
    const uint8_t* zone = spec->bytes + file_spec::kZone;
    text[0] = std::min<uint8_t>(zone[0], net::kListNameMost);
    std::memcpy(text.data() + 1, zone + 1, text[0]);
    HostList hosts = ListHosts(text.data(), 0);
    // Row -1 stands for no chosen row, so the match goes by the spec's file name. Servers are not
    // accepted here.
    bool found = FindHostFile(-1, hosts, spec, false) == HostPick::kFile;
    if (!found && tryAlternateName) {
        std::array<uint8_t, 256> name{};
        std::memcpy(name.data(), FileSpecName(spec), FileSpecName(spec)[0] + 1u);
        if (RecordLayer().ToggleDatabaseExtension(name.data())) {
            // The second name is tried against the same host list, without another listing, and
            // reaches the caller's spec only on a match.
            FileSpec alternate = *spec;
            SetFileSpecName(&alternate, name.data());
            found = FindHostFile(-1, hosts, &alternate, false) == HostPick::kFile;
            if (found) *spec = alternate;
        }
    }
    DisposeHostList(&hosts);
    return found;
}

void SetAddressText(FileSpec* spec, const uint8_t* text) {
    std::memset(spec->bytes + file_spec::kZone, 0, file_spec::kZoneMax + 1);
    // A text longer than the field is cut to kZoneMax, and the length byte is the cut length.
    const uint8_t n = std::min<uint8_t>(text[0], file_spec::kZoneMax);
    spec->bytes[file_spec::kZone] = n;
    std::memcpy(spec->bytes + file_spec::kZone + 1, text + 1, n);
}

}  // namespace

bool LocateFileThroughHost(FileSpec* spec, bool tryAlternateName) {
    if (!sharing::NetworkLoaded()) return false;
    // Restored when the first search fails, so a false return leaves the spec as it came in.
    const FileSpec kept = *spec;
    const uint8_t kind = FileSpecKind(spec);
    // A candidate has no host address text yet: a local file, or a host spec with an empty zone.
    // Other host specs are searched with the address they carry.
    const bool candidate =
        kind == kFileSpecLocal || (kind == kFileSpecHost && spec->bytes[file_spec::kZone] == 0);
    std::array<uint8_t, 256> address{1, '*'};
    if (candidate) {
        std::array<uint8_t, 256> name{};
        std::memcpy(name.data(), FileSpecName(spec), FileSpecName(spec)[0] + 1u);
        std::array<uint8_t, 256> text{};
        // The name buffer starts as the spec's own name. The header's address replaces "*", and
        // its name is taken unless empty.
        if (kind == kFileSpecLocal && ReadSharingHeader(spec, text.data(), name.data())) {
            address = text;
            if (name[0] != 0) SetFileSpecName(spec, name.data());
        }
        SetFileSpecKind(spec, kFileSpecHost);
        SetAddressText(spec, address.data());
        // Address and host name are cleared so the search starts from the address text, not from
        // an earlier host.
        std::memset(spec->bytes + file_spec::kAddress, 0, file_spec::kAddressSize);
        std::memset(spec->bytes + file_spec::kHostName, 0, file_spec::kHostNameMax + 1);
    }
    if (FindFileOnItsHost(spec) || FindOnHostsOf(spec, tryAlternateName)) return true;
    *spec = kept;
    static const uint8_t kAny[] = {1, '*'};
    const uint8_t* station = net::StationText();
    // A wider search with "*" is made only if the first used some other zone. For "*" or the
    // station's own text it would repeat the same listing. Case is ignored.
    if (candidate && !EqualString(address.data(), kAny, false, true) &&
        !EqualString(address.data(), station, false, true)) {
        // Starts from the spec as passed in, so a name taken from the sharing header is not used
        // in this pass.
        FileSpec anywhere = kept;
        SetFileSpecKind(&anywhere, kFileSpecHost);
        SetAddressText(&anywhere, kAny);
        std::memset(anywhere.bytes + file_spec::kAddress, 0, file_spec::kAddressSize);
        std::memset(anywhere.bytes + file_spec::kHostName, 0, file_spec::kHostNameMax + 1);
        if (FindOnHostsOf(&anywhere, tryAlternateName)) {
            *spec = anywhere;
            return true;
        }
    }
    return false;
}
