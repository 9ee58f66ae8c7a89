// Calls through the TCP/IP networking module (NetCall on the guest,
// NetServeGuest on the host, each a process of its own) against the same
// round trips over a plain TLS 1.3 connection written with OpenSSL
// (tls_reference.h), side by side in one run over 127.0.0.1:
// - 50,000 calls of 64 bytes;
// - 5,000 calls of 4,624 bytes.
// The counters give the time of each run and their ratio (target: at most
// 1.3).
//
// QX_BENCH_QUICK set: 500 and 50 calls, so that a run under ctest stays short.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/files/net_module.h"
#include "app/files/network_client.h"
#include "app/shell/engine_start.h"
#include "app/slots/slots.h"
#include "engine/records.h"
#include "side_by_side.h"
#include "tcp_run.h"
#include "tls_reference.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"
#include "win/modules.h"

namespace {

bool Quick() {
    return std::getenv("QX_BENCH_QUICK") != nullptr;
}

// Both sides' run folders, under one folder named before the host is forked
// and removed when the run ends.
const std::filesystem::path g_runRoot =
    std::filesystem::temp_directory_path() / ("tcp_module_" + std::to_string(::getpid()));

bool StartModule(const std::string& role) {
    return tcprun::Start(g_runRoot / role, role);
}

template <typename F>
F Control(const char* name) {
    return QxProcAs<F>(GetProcAddress(net::Entries().library, name));
}

std::vector<uint16_t> g_guests;
void WINAPI NewGuest(uint16_t id) {
    g_guests.push_back(id);
}
void WINAPI Echo(uint8_t*, uint16_t*) {}
void WINAPI NoWait(net::WaitRecord*) {}

// The host process: tells its port and fingerprint, then serves until its
// guest has gone.
[[noreturn]] void Host(int tell) {
    if (!StartModule("host")) _exit(1);
    char print[72];
    Control<void(WINAPI*)(char*)>("TcpHostFingerprint")(print);
    const std::string told =
        std::to_string(Control<uint16_t(WINAPI*)()>("TcpListeningPort")()) + " " + print + "\n";
    if (write(tell, told.data(), told.size()) != ssize_t(told.size())) _exit(1);
    close(tell);
    auto service = net::Bound<net::ServiceEntry>(3);
    auto accept = net::Bound<net::AcceptGuestsEntry>(19);
    auto serve = net::Bound<net::ServeGuestEntry>(20);
    while (g_guests.empty()) {
        service();
        accept(NewGuest);
    }
    for (;;) {
        for (uint16_t id : g_guests)
            if (serve(id, Echo) != 0) {
                UnloadNetworkModule();
                _exit(0);
            }
    }
}

struct Guest {
    bool ok = false;
    pid_t host = -1;
    uint16_t connection = 0;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(4624);
};

Guest& Setup() {
    static Guest guest = [] {
        Guest g;
        // Both servers are forked before this process starts any thread.
        if (!tlsref::StartServerAndConnect()) return g;
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return g;
        g.host = fork();
        if (g.host == 0) {
            close(pipeEnds[0]);
            Host(pipeEnds[1]);
        }
        close(pipeEnds[1]);
        char told[128] = {};
        FILE* in = fdopen(pipeEnds[0], "r");
        if (!in || !std::fgets(told, sizeof told, in)) return g;
        std::fclose(in);
        unsigned port = 0;
        char print[80] = {};
        if (std::sscanf(told, "%u %79s", &port, print) != 2) return g;
        if (!StartModule("guest")) return g;
        std::ofstream(std::string(std::getenv("QX_C_ROOT")) + "/HOSTS.TXT")
            << "127.0.0.1:" << port << " host " << print << "\n";
        uint8_t address[36] = {0, 4, uint8_t(port >> 8), uint8_t(port), 127, 0, 0, 1};
        net::WaitRecord wait{0, 0, 0};
        g.ok = net::Bound<net::ConnectEntry>(16)(address, &g.connection, NoWait, &wait) == 0;
        return g;
    }();
    return guest;
}

bool ModuleCalls(Guest& g, int calls, uint16_t size) {
    auto call = net::Bound<net::CallEntry>(18);
    net::WaitRecord wait{0, 0, 0};
    for (int i = 0; i < calls; ++i) {
        uint16_t length = size;
        if (call(g.connection, g.buffer.data(), &length, NoWait, &wait) != 0 || length != size)
            return false;
    }
    return true;
}

bool ReferenceCalls(int calls, size_t size) {
    for (int i = 0; i < calls; ++i)
        if (!tlsref::RoundTrip(size)) return false;
    return true;
}

void Run(benchmark::State& state, int calls, uint16_t size) {
    Guest& g = Setup();
    if (!g.ok) {
        state.SkipWithError("the connections could not be made");
        return;
    }
    bool ok = true;
    qxbench::SideBySide(
        state, "openssl", [&] { ok = ModuleCalls(g, calls, size) && ok; },
        [&] { ok = ReferenceCalls(calls, size) && ok; });
    if (!ok) state.SkipWithError("a call failed");
}

void BM_SmallCalls(benchmark::State& state) {
    Run(state, Quick() ? 500 : 50000, 64);
}
BENCHMARK(BM_SmallCalls)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LargeCalls(benchmark::State& state) {
    Run(state, Quick() ? 50 : 5000, 4624);
}
BENCHMARK(BM_LargeCalls)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Guest& g = Setup();
    if (g.connection) net::Bound<net::DisconnectEntry>(17)(g.connection, nullptr, 0);
    UnloadNetworkModule();
    tlsref::Stop();
    if (g.host > 0) waitpid(g.host, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(g_runRoot, ignored);
    return 0;
}
