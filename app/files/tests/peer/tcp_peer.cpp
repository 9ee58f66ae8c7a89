// A copy of the program's networking side as a process of its own, for
// tests that run a host and its guests apart: the engine and TCPIP.NET
// started on a C: root of its own, listening on a free port of 127.0.0.1.
//
//   qxt_tcp_peer ROOT DEADLINE_SECONDS
//
// Commands, one a line on standard input; each answers one line:
//   host                 -> "host PORT sha256:..." (the port and fingerprint)
//   trust PORT PRINT     -> "trusted" (a hosts-file line for 127.0.0.1:PORT)
//   connect PORT         -> "connected" or "error CODE"
//   call HEX             -> "reply HEX" or "error CODE"
//   notices              -> waits for a notice: "notice HEX" for each queued
//   notice HEX           -> "sent N" (to each guest N of this host)
//   stall                -> "stalled": calls are no longer served, and
//                           "waiting" follows once one is queued
//   disconnect           -> "disconnected"
//   open NAME            -> "opened" or "error CODE": a new multi-user
//                           database file NAME in its root, opened and
//                           offered to guests
//   close                -> "closed": that file closed
//   fill N               -> "filled N": N records of ten fields put into
//                           that file by the host itself (record i under
//                           {5, i as 4 bytes big-endian}, field f under
//                           {5, i, f}, a value of 8 to 40 letters fixed by
//                           i and f), then flushed to disk
//   password TEXT BITS   -> "passworded N": a password with the privilege
//                           bits (hexadecimal) added to that file as entry
//                           N (1, 2, ...), its check stored anew; guests
//                           admitted from then on need one
//   spin                 -> "spinning": from then on the peer serves
//                           without pausing for its input between steps
//                           (a timed guest then waits for the network and
//                           the host's work, not for the peer's pause)
//   eager                -> "eager": from then on the peer sleeps until its
//                           sockets (the module's messages to a window of
//                           its own) or its input wake it, as the program
//                           sleeps in its message loop
//   guest PORT PRINT NAME -> "joined" or "error CODE": the file NAME of the
//                           host at 127.0.0.1:PORT opened as a guest
//   load TAG N K         -> "loaded C": as that guest, N records made with a
//                           value "TAG-i" in field 1 and edited to
//                           "TAG-i+", then the counter (top key "ct", a
//                           decimal text) raised K times under its lock; C
//                           the records whose commits were answered.
//                           "editing" and "counting" say when those passes
//                           begin.
//   reports              -> "reports N open|closed": how often the loss of
//                           the host was reported, and whether the guest's
//                           file is still open
// As host it serves between commands, answering each request with its
// first byte raised by one, and says "guest ID" when a guest arrives and
// "gone ID" when one has left. Once it has opened a file it is a real
// host instead: the program's polling step serves the guests' requests,
// also after the file is closed again. It ends when its input closes (exit 0) or at its deadline
// (exit 3).
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/access_privileges.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/host_locks.h"
#include "app/files/net_module.h"
#include "app/files/network_client.h"
#include "app/files/open_files.h"
#include "app/files/sharing.h"
#include "app/shell/engine_start.h"
#include "app/slots/slots.h"
#include "app/support/alerts.h"
#include "app/support/dialog_manager.h"
#include "app/support/errors.h"
#include "app/support/toolbox_context.h"
#include "engine/key_path.h"
#include "engine/records.h"
#include "multi_user_files.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"
#include "win/controls.h"
#include "win/messages.h"
#include "win/modules.h"
#include "win/windows.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

Clock::time_point g_deadline;
std::string g_root;
bool g_stalled = false;
bool g_toldWaiting = false;
bool g_spinning = false;  // no pause between steps
bool g_eager = false;     // woken by the sockets' messages, no pause between steps
std::vector<uint16_t> g_guests;
uint16_t g_connection = 0;
std::vector<Bytes> g_notices;
DocumentRecord* g_hosted = nullptr;  // the file this peer hosts, once opened
// Once a file was hosted, the program's polling step serves the guests to
// the end (a guest of a file closed meanwhile is answered and dropped).
bool g_hostedOnce = false;
DocumentRecord* g_joined = nullptr;  // the file this peer opened as a guest
int g_lossReports = 0;               // error 3952 told (the host lost)

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void CheckDeadline() {
    if (Clock::now() > g_deadline) {
        Say("deadline");
        _exit(3);
    }
}

std::string Hex(const uint8_t* bytes, size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

Bytes FromHex(const std::string& text) {
    Bytes out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
    return out;
}

template <typename F>
F Control(const char* name) {
    return QxProcAs<F>(GetProcAddress(net::Entries().library, name));
}

bool Start() {
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(g_root) / "TEMP");
    // The maker's folder an installation makes: the key and the known hosts
    // go there, never beside the program.
    fs::create_directories(fs::path(g_root) / "WINDOWS" / "Orlesk");
    setenv("QX_C_ROOT", g_root.c_str(), 1);
    setenv("TEMP", "C:\\TEMP", 1);
    MemInitZone();
    HINSTANCE resources = LoadLibraryA("QXRSRC.DLL");
    if (!resources || !SetQXToolsResourceInstance(resources)) {
        std::fprintf(stderr, "the resources did not load\n");
        return false;
    }
    ResourceInstance = resources;
    ML_WriteOrleskProfileString("4.0 Preferences", "Network Protocol", "TCPIP.NET");
    ML_WriteOrleskProfileString("4.0 TCP", "Port", "0");
    ML_WriteOrleskProfileString("4.0 TCP", "Listen Address", "127.0.0.1");
    ML_WriteOrleskProfileString("4.0 TCP", "Location Of Hosts File", "C:\\HOSTS.TXT");
    StartEngine();
    SetErrorReportHookForTest([](int16_t code) { g_lossReports += code == 3952 ? 1 : 0; });
    uint8_t name[256] = {4, 'P', 'e', 'e', 'r'};
    // The module tells a window of its sockets' events, as it tells the
    // program's frame; the window is the module's alone, the program's
    // other windows stay none.
    FrameWindow =
        CreateWindowExA(0, "Static", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    const bool started = SlotState().lastEngineError == 0 && StartNetworkClient(name);
    FrameWindow = nullptr;
    if (!started) {
        std::fprintf(stderr, "the module did not start: %.*s\n", name[0],
                     reinterpret_cast<const char*>(name + 1));
        return false;
    }
    return true;
}

void WINAPI NewGuest(uint16_t id) {
    g_guests.push_back(id);
    Say("guest " + std::to_string(id));
}
void WINAPI Echo(uint8_t* buffer, uint16_t*) {
    ++buffer[0];
}
void WINAPI OnNotice(uint16_t, const uint8_t* notice, uint16_t length) {
    g_notices.emplace_back(notice, notice + length);
}

// One step of the host's side: new guests announced, waiting calls served
// (unless stalled), guests that left closed; the program's own polling
// step once a file is hosted.
void HostStep() {
    if (g_hostedOnce) {
        PollHostConnections(0);
        return;
    }
    net::Bound<net::ServiceEntry>(3)();
    net::Bound<net::AcceptGuestsEntry>(19)(NewGuest);
    if (g_stalled) {
        if (!g_toldWaiting && net::Bound<net::WindowMessageEntry>(5)(0x41A, 0, 0)) {
            g_toldWaiting = true;
            Say("waiting");
        }
        return;
    }
    for (auto it = g_guests.begin(); it != g_guests.end();) {
        if (net::Bound<net::ServeGuestEntry>(20)(*it, Echo) != 0) {
            net::Bound<net::CloseGuestEntry>(9)(*it);
            Say("gone " + std::to_string(*it));
            it = g_guests.erase(it);
        } else {
            ++it;
        }
    }
}

// A new database file whose stored window settings say multi-user, opened
// hidden: the open offers it to guests.
std::string OpenHosted(const std::string& name) {
    FileSpec spec{};
    spec.bytes[0] = uint8_t(name.size());
    std::memcpy(spec.bytes + 1, name.data(), name.size());
    SetFileSpecKind(&spec, kFileSpecLocal);
    SetFileSpecFolder(&spec, "C:\\");
    if (!MakeMultiUserDatabase(spec)) return "error create";
    DocumentRecord* d = nullptr;
    const int16_t error =
        OpenDocument(&d, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr, nullptr);
    if (error != 0 || !d) return "error " + std::to_string(error);
    d->hosted = 1;
    g_hosted = d;
    g_hostedOnce = true;
    return "opened";
}

// The host's file opened as a guest.
std::string Join(unsigned port, const std::string& print, const std::string& name) {
    std::ofstream(g_root + "/HOSTS.TXT", std::ios::app)
        << "127.0.0.1:" << port << " host " << print << "\n";
    FileSpec spec{};
    spec.bytes[0] = uint8_t(name.size());
    std::memcpy(spec.bytes + 1, name.data(), name.size());
    SetFileSpecKind(&spec, kFileSpecHost);
    const uint8_t address[8] = {0, 4, uint8_t(port >> 8), uint8_t(port), 127, 0, 0, 1};
    std::memcpy(spec.bytes + file_spec::kAddress, address, sizeof address);
    DocumentRecord* d = nullptr;
    const int16_t error =
        OpenDocument(&d, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr, nullptr);
    if (error != 0 || !d) return "error " + std::to_string(error);
    g_joined = d;
    return "joined";
}

// A record's field 1: {5, id, 1} as a key path; its lock path {5, id}.
Bytes RecordLock(const uint8_t* id) {
    Bytes p = {uint8_t(2 + 1 + id[0]), 1, 5};
    p.insert(p.end(), id, id + 1 + id[0]);
    return p;
}
Bytes FieldOne(const uint8_t* id) {
    Bytes p = RecordLock(id);
    p.insert(p.end(), {1, 1});
    p[0] = uint8_t(p[0] + 2);
    return p;
}
void PutText(slots::Slot slot, const Bytes& key, const std::string& text) {
    uint8_t value[256] = {uint8_t(text.size())};
    std::memcpy(value + 1, text.data(), text.size());
    SlotPut(slot, key.data(), value);
}

std::string Fill(uint32_t records) {
    if (!g_hosted) return "error no file";
    const slots::Slot slot = g_hosted->workingFile;
    for (uint32_t id = 0; id < records; ++id) {
        const std::array<uint8_t, 4> key = {uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8),
                                            uint8_t(id)};
        for (uint8_t f = 1; f <= 10; ++f) {
            uint8_t value[256];
            value[0] = uint8_t(8 + (id * 7 + f * 13u) % 33);
            for (uint8_t i = 0; i < value[0]; ++i) value[1 + i] = uint8_t('a' + (id + f + i) % 26);
            SlotPut(slot, KeyPath().Add(uint8_t(5)).Add(key).Add(f).data(), value);
        }
        if (id % 1000 == 0) CheckDeadline();
    }
    LocalFlushFile(SlotEntry(slot).handle);
    return "filled " + std::to_string(records);
}

std::string AddPassword(const std::string& text, uint16_t bits) {
    if (!g_hosted || text.size() > kPasswordMaxLength) return "error no file";
    static uint8_t entries = 0;
    std::array<uint8_t, 32> typed{uint8_t(text.size())};
    std::memcpy(typed.data() + 1, text.data(), text.size());
    std::array<uint8_t, kHashedRecordBytes> record{};
    if (!BuildPasswordRecord(typed.data(), bits, &record, g_hosted->fileKey)) return "error hash";
    const slots::Slot slot = g_hosted->workingFile;
    SlotPutSized(slot, KeyPath{23, 5, 5}.Add(++entries).Add(1).data(), record);
    StorePasswordCheck(slot);
    LocalFlushFile(SlotEntry(slot).handle);
    return "passworded " + std::to_string(entries);
}

std::string Load(const std::string& tag, int records, int increments) {
    if (!g_joined) return "error no file";
    const slots::Slot slot = g_joined->workingFile;
    std::vector<std::array<uint8_t, 256>> ids;
    int committed = 0;
    const uint8_t noLevel[1] = {0};
    for (int i = 0; i < records && !g_joined->connectionLost; ++i) {
        std::array<uint8_t, 256> id{};
        RequestNewObjectLock(slot, noLevel, id.data(), nullptr);
        if (id[0] == 0) break;
        const Bytes lock = RecordLock(id.data());
        PutText(slot, FieldOne(id.data()), tag + "-" + std::to_string(i));
        UnlockHostKey(slot, lock.data());
        ids.push_back(id);
    }
    Say("editing");
    for (size_t i = 0; i < ids.size() && !g_joined->connectionLost; ++i) {
        const Bytes lock = RecordLock(ids[i].data());
        if (!LockHostKey(slot, lock.data(), kLockExclusive)) break;
        PutText(slot, FieldOne(ids[i].data()), tag + "-" + std::to_string(i) + "+");
        ReleaseHostLock(slot, lock.data());
        if (!g_joined->connectionLost) ++committed;
    }
    Say("counting");
    const Bytes counterLock = {3, 2, 'c', 't'};
    const Bytes counter = {3, 2, 'c', 't'};
    for (int k = 0; k < increments && !g_joined->connectionLost; ++k) {
        if (!LockHostKey(slot, counterLock.data(), kLockExclusive)) break;
        uint8_t value[256] = {};
        const long was =
            SlotGet(slot, counter.data(), value)
                ? std::strtol(std::string(value + 1, value + 1 + value[0]).c_str(), nullptr, 10)
                : 0;
        PutText(slot, counter, std::to_string(was + 1));
        ReleaseHostLock(slot, counterLock.data());
    }
    return "loaded " + std::to_string(committed);
}

void WINAPI WhileWaiting(net::WaitRecord*) {
    CheckDeadline();
    HostStep();
}

void Run(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    net::WaitRecord wait{2, 0, 0};
    if (command == "host") {
        char print[72] = {};
        Control<void(WINAPI*)(char*)>("TcpHostFingerprint")(print);
        Say("host " + std::to_string(Control<uint16_t(WINAPI*)()>("TcpListeningPort")()) + " " +
            print);
    } else if (command == "trust") {
        std::string port, print;
        in >> port >> print;
        std::ofstream(g_root + "/HOSTS.TXT", std::ios::app)
            << "127.0.0.1:" << port << " host " << print << "\n";
        Say("trusted");
    } else if (command == "connect") {
        unsigned port = 0;
        in >> port;
        uint8_t address[36] = {0, 4, uint8_t(port >> 8), uint8_t(port), 127, 0, 0, 1};
        const int16_t error =
            net::Bound<net::ConnectEntry>(16)(address, &g_connection, WhileWaiting, &wait);
        Say(error ? "error " + std::to_string(error) : "connected");
    } else if (command == "call") {
        std::string hex;
        in >> hex;
        Bytes buffer = FromHex(hex);
        uint16_t length = uint16_t(buffer.size());
        buffer.resize(4624);
        const int16_t error = net::Bound<net::CallEntry>(18)(g_connection, buffer.data(), &length,
                                                             WhileWaiting, &wait);
        Say(error ? "error " + std::to_string(error) : "reply " + Hex(buffer.data(), length));
    } else if (command == "notices") {
        static uint8_t room[4624];
        while (g_notices.empty()) {
            CheckDeadline();
            net::Bound<net::ReceiveNoticesEntry>(15)(room, int16_t(sizeof room), OnNotice,
                                                     WhileWaiting, &wait);
            if (g_notices.empty()) poll(nullptr, 0, 1);
        }
        for (const Bytes& n : g_notices) Say("notice " + Hex(n.data(), n.size()));
        g_notices.clear();
    } else if (command == "notice") {
        std::string hex;
        in >> hex;
        const Bytes notice = FromHex(hex);
        for (uint16_t id : g_guests)
            net::Bound<net::SendNoticeEntry>(14)(id, notice.data(), uint16_t(notice.size()),
                                                 nullptr, nullptr);
        Say("sent " + std::to_string(g_guests.size()));
    } else if (command == "stall") {
        g_stalled = true;
        Say("stalled");
    } else if (command == "open") {
        std::string name;
        in >> name;
        Say(OpenHosted(name));
    } else if (command == "guest") {
        unsigned port = 0;
        std::string print, name;
        in >> port >> print >> name;
        Say(Join(port, print, name));
    } else if (command == "fill") {
        uint32_t records = 0;
        in >> records;
        Say(Fill(records));
    } else if (command == "password") {
        std::string text;
        unsigned bits = 0;
        in >> text >> std::hex >> bits >> std::dec;
        Say(AddPassword(text, uint16_t(bits)));
    } else if (command == "spin") {
        g_spinning = true;
        Say("spinning");
    } else if (command == "eager") {
        g_eager = true;
        Say("eager");
    } else if (command == "load") {
        std::string tag;
        int records = 0, increments = 0;
        in >> tag >> records >> increments;
        Say(Load(tag, records, increments));
    } else if (command == "reports") {
        bool open = false;
        for (DocumentRecord* d = OpenFileListHead(); d; d = d->next) open = open || d == g_joined;
        Say("reports " + std::to_string(g_lossReports) + (open ? " open" : " closed"));
    } else if (command == "close") {
        if (g_hosted) CloseDocumentFile(g_hosted);
        g_hosted = nullptr;
        Say("closed");
    } else if (command == "disconnect") {
        net::Bound<net::DisconnectEntry>(17)(g_connection, nullptr, 0);
        g_connection = 0;
        Say("disconnected");
    } else {
        Say("unknown " + command);
    }
}

}  // namespace

// Unattended: an alert or dialog that waits is answered by its default
// item, as a user pressing Return would.
static void CALLBACK AnswerWaitingDialog(HWND, UINT, UINT_PTR, DWORD) {
    if (DialogPtr d = GetCurrentDialog(); d && IsWindowVisible(d))
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(DialogDefaultItem(d), BN_CLICKED), 0);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ROOT DEADLINE_SECONDS\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    g_deadline = Clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    if (!Start()) return 1;
    SetTimer(nullptr, 0, 50, AnswerWaitingDialog);
    // Eager, a message wakes the peer: the module's for its sockets, or this
    // timer's, so that the input is looked at every 2 ms.
    SetTimer(nullptr, 0, 2, nullptr);
    SetNoAlertsMode(true);  // alerts answer "none" at once
    std::string pending;
    for (;;) {
        CheckDeadline();
        HostStep();
        MSG message{};
        if (g_eager && GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        pollfd input{0, POLLIN, 0};
        if (poll(&input, 1, g_eager || g_spinning ? 0 : 2) <= 0) continue;
        char bytes[4096];
        const ssize_t got = read(0, bytes, sizeof bytes);
        if (got <= 0) break;
        pending.append(bytes, size_t(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty()) Run(line);
        }
    }
    if (g_connection) net::Bound<net::DisconnectEntry>(17)(g_connection, nullptr, 0);
    if (g_joined) CloseDocumentFile(g_joined);
    if (g_hosted) CloseDocumentFile(g_hosted);
    UnloadNetworkModule();
    return 0;
}
