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
// As host it serves between commands, answering each request with its
// first byte raised by one, and says "guest ID" when a guest arrives and
// "gone ID" when one has left. It ends when its input closes (exit 0) or
// at its deadline (exit 3).
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/net_module.h"
#include "app/files/network_client.h"
#include "app/shell/engine_start.h"
#include "app/slots/slots.h"
#include "engine/records.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"
#include "win/modules.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

Clock::time_point g_deadline;
std::string g_root;
bool g_stalled = false;
bool g_toldWaiting = false;
std::vector<uint16_t> g_guests;
uint16_t g_connection = 0;
std::vector<Bytes> g_notices;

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
    ML_WriteOrleskProfileString("4.0 Preferences", "Network Protocol", "TCPIP.NET");
    ML_WriteOrleskProfileString("4.0 TCP", "Port", "0");
    ML_WriteOrleskProfileString("4.0 TCP", "Listen Address", "127.0.0.1");
    ML_WriteOrleskProfileString("4.0 TCP", "Location Of Hosts File", "C:\\HOSTS.TXT");
    StartEngine();
    uint8_t name[256] = {4, 'P', 'e', 'e', 'r'};
    if (SlotState().lastEngineError != 0 || !StartNetworkClient(name)) {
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
// (unless stalled), guests that left closed.
void HostStep() {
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
    } else if (command == "disconnect") {
        net::Bound<net::DisconnectEntry>(17)(g_connection, nullptr, 0);
        g_connection = 0;
        Say("disconnected");
    } else {
        Say("unknown " + command);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ROOT DEADLINE_SECONDS\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    g_deadline = Clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    if (!Start()) return 1;
    std::string pending;
    for (;;) {
        CheckDeadline();
        HostStep();
        pollfd input{0, POLLIN, 0};
        if (poll(&input, 1, 2) <= 0) continue;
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
    UnloadNetworkModule();
    return 0;
}
