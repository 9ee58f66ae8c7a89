// The client of remote administration: a database server (outside this
// program) picked in the Hosts dialog is logged in to with its
// administration password and shown in one dialog, its usage, folders,
// databases and guests refreshed every 15 seconds; from there a database
// is opened on the server, databases closed, guests disconnected and sent
// messages. The requests (47 to 51 of the sharing protocol) and the
// replies read are those of docs/NETWORKING.md's "Remote administration".
//
// The password travels only scrambled (the server reads that form), only
// over a connection the networking module calls private (else the user is
// asked first), lives in the record only while the administration runs
// and is wiped from the record and from every request buffer that held it.
// Every reply is read within its length: names cut to 31 characters, a
// bitmap to 100 bytes, a count beyond the bytes that follow ends the parse
// (the lists keep what was read).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "app/files/host_lookups.h"
#include "app/slots/slots.h"
#include "app/support/dialog_manager.h"
#include "app/support/list_control.h"
#include "toolbox/menus.h"
#include "toolbox/types.h"

namespace admin {

// Request codes.
enum : uint8_t { kState = 47, kCommand = 48, kLogin = 49, kOpenFile = 50, kListFiles = 51 };
// Sub-operations of request 49.
enum : uint8_t { kAskAdmission = 0, kLogIn = 1, kProbe = 2 };
// The status of the last refresh: these three, or another negative value
// for the server's own errors; 0 when the last refresh went through.
enum : uint8_t { kNoReply = 0x93, kRefreshing = 0x94, kRefused = 0x9D };
// The reply byte of a transport failure (a failed exchange).
constexpr uint8_t kTransportFailed = 0x80;

constexpr size_t kMostEntries = 100;
constexpr size_t kBitmapMost = 100;
constexpr uint16_t kFewestGuests = 25, kMostGuests = 250, kDefaultGuests = 100;
constexpr uint8_t kDefaultLevel = 3;
constexpr uint8_t kPasswordMost = 31;
// Table marks of a guest's databases.
enum : uint8_t { kUses = 1, kUsesSecond = 2 };

struct Database {
    uint8_t guests = 0;  // guests using it, counted when the lists are read
    HostName name{};
    uint8_t folder = 0;
    bool flag = false;
};
struct Guest {
    HostName name{};
    uint16_t connectedFor = 0, idleFor = 0;  // minutes
    std::array<uint8_t, kBitmapMost> uses{};
    bool flag = false;
};

// Views of the server dialog.
enum class AdminView : uint8_t { kByGuest, kByDatabase };

struct AdminRecord {
    // The connection and the slot every request goes through.
    uint16_t connection = 0;
    slots::Slot slot = slots::kNoSlot;
    // The server's limits (from the probe).
    uint16_t maxGuests = kDefaultGuests;
    uint8_t level = kDefaultLevel;
    // The password, scrambled and length-prefixed; wiped on every way out.
    std::array<uint8_t, 32> password{};
    HostName serverName{};
    // The state as the server last reported it.
    uint16_t generation = 0;
    int8_t continuation = 0;
    uint8_t status = 0;
    std::vector<HostName> folders;
    std::vector<bool> expanded;
    std::vector<Database> databases;
    std::vector<Guest> guests;
    std::array<uint16_t, 3> usage{};  // current, average, peak
    // The dialog's state.
    DialogPtr dialog = nullptr;
    ListHandle list = nullptr;
    uint32_t lastRefresh = 0;  // ticks; 0xFFFFFFFF stops refreshing
    uint8_t statistic = 0;     // 0 to 6
    AdminView view = AdminView::kByGuest;
    uint8_t guestFilter = 0, databaseFilter = 0;  // 0 all, else entry + 1
    uint8_t selectedDatabase = 0;                 // database or folder + 1, 0 none
    uint8_t selectedGuest = 0;                    // guest + 1, 0 none, 255 a folder
    uint8_t minutes = 5;                          // before guests are forced off
    // Row kinds of the list, as filled (for the selection).
    struct Row {
        uint8_t kind = 0;  // 1 folder, 2 database, 3 guest
        uint8_t index = 0;
        uint8_t parentKind = 0, parent = 0;  // the row it is shown below
    };
    // The pop-ups' menus: statistic, guest filter, database filter.
    std::array<MenuHandle, 3> menus{};
    std::vector<Row> rows;

    AdminRecord() = default;
    AdminRecord(const AdminRecord&) = delete;
    AdminRecord& operator=(const AdminRecord&) = delete;
    ~AdminRecord();
    // The password and every copy of the record's state that held it gone.
    void WipePassword();
    bool Over() const { return status == kRefused; }
    bool Unavailable() const { return int8_t(status) < 0; }
};

// ---- Requests ------------------------------------------------------------------------
// Each sends one request through the record's slot in a buffer of its own,
// which is wiped after the reply was read. False when the server refused
// (0x9D: the administration is over) or the exchange failed.

// The probe and the admission: true when admitted; *needsPassword when the
// server asks for the password, *refused when administration is not allowed.
bool Probe(AdminRecord* r, bool* needsPassword, bool* refused);
// Request 49, sub-operation 1: true when logged in.
bool LogIn(AdminRecord* r);
// The typed password kept scrambled in the record (cut to 31 characters).
void ScramblePassword(AdminRecord* r, const uint8_t* typed);
// Request 47 until the continuation byte is no longer positive; the lists
// updated. The status becomes 0, or kNoReply / kRefused / the server's error.
void RefreshState(AdminRecord* r);
// One reply of request 47 read into the record: false when the parse ended
// early (what was read is kept).
bool ReadStateReply(AdminRecord* r, std::span<const uint8_t> reply, bool firstPart);
// Request 48: command 3 close, 4 disconnect, 5 message.
bool SendCommand(AdminRecord* r, int16_t command, const uint8_t* message);
// Request 51: the server's files (names cut to 31).
bool ListServerFiles(AdminRecord* r, std::vector<HostName>* files);
// Its reply read: a count, then the names; a name past the reply's end
// ends the list. False when the reply has no count.
bool ReadFileList(std::span<const uint8_t> reply, std::vector<HostName>* files);
// Request 50.
bool OpenServerFile(AdminRecord* r, const uint8_t* name);

// ---- Dialogs -------------------------------------------------------------------------

// The whole administration of the server at the address (36 bytes).
void OpenServerAdministration(const uint8_t* address, const uint8_t* serverName);
// Dialog 8400: true on OK with the typed password (length-prefixed, at
// most 31 characters).
bool AskAdminPassword(const uint8_t* serverName, uint8_t* password);
// The server dialog 8403, run until Done.
void RunServerDialog(AdminRecord* r);
// Dialog 8402: a database of the server opened there.
void OpenServerFileDialog(AdminRecord* r);
// Dialogs 8406 (close 3, disconnect 4) and 8407 (message 5).
void ServerCommandDialog(AdminRecord* r, int16_t command);
// A time of minutes as the dialog shows it: hours, the system's time
// separator and two-digit minutes; from 1,440 minutes on, days and a blank
// first and two-digit hours.
void FormatAdminTime(uint16_t minutes, uint8_t* text);

// Tests: a hook that sees each request as sent, and one that sees each
// region that held the password once it was wiped (the record's, each
// request buffer, the password dialog's text).
struct TestHooks {
    void (*sent)(std::span<const uint8_t> request) = nullptr;
    void (*wiped)(std::span<const uint8_t> region) = nullptr;
};
void SetTestHooks(TestHooks hooks);

}  // namespace admin

using admin::OpenServerAdministration;
