// A shared file over TCP between two processes: a peer program hosts a
// database file of N records of ten fields (record i under {5, i}, field f
// under {5, i, f}), and this process opens it as a guest through TCPIP.NET
// on 127.0.0.1. Timed, in one run:
// - 100,000 random reads of one field (request 8 each);
// - 10,000 edits of one field of a random record: its exclusive lock, the
//   new value, the lock released (the host flushes the file before it
//   answers, so the commit is durable).
// Compared with:
// - the same calls on local slots: the same file, closed by its host and
//   opened by this process (the ratio guest/local is printed);
// - PostgreSQL over TCP on 127.0.0.1 with TLS (pg_reference.h): a prepared
//   SELECT of one column by key, and an autocommit UPDATE of one column by
//   key (durable commits). Without the server programs or the client
//   library the reason is printed and only the local comparison runs.
// Targets: reads within 1.5x and edits within 2x of PostgreSQL.
//
// QX_BENCH_QUICK set: 2,000 records, 1,000 reads and 100 edits;
// QX_BENCH_RECORDS sets another record count.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>

#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/host_locks.h"
#include "app/files/net_module.h"
#include "app/files/network_client.h"
#include "app/files/open_files.h"
#include "app/slots/slots.h"
#include "engine/key_path.h"
#include "engine/records.h"
#include "engine_host.h"
#include "peer_process.h"
#include "pg_reference.h"
#include "records_workload.h"
#include "tcp_run.h"

namespace {

namespace fs = std::filesystem;
using workload::Clock;
using workload::RecordKey;
using workload::Seconds;

constexpr char kFileName[] = "SHARED.QZ3";
constexpr uint8_t kRecords = 5;  // the records' top key
constexpr uint8_t kField = 3;    // the one field read and edited

uint32_t g_records = 200000;
int g_reads = 100000;
int g_edits = 10000;

bool Quick() {
    return std::getenv("QX_BENCH_QUICK") != nullptr;
}

KeyPath RecordLock(uint32_t id) {
    return KeyPath().Add(kRecords).Add(RecordKey(id));
}
KeyPath FieldPath(uint32_t id) {
    return RecordLock(id).Add(kField);
}

// The same id sequences on every side (PostgreSQL's too: seeds 7 and 11).
double Reads(slots::Slot file) {
    std::mt19937 rng(7);
    uint8_t value[256];
    const auto start = Clock::now();
    for (int i = 0; i < g_reads; ++i)
        if (!SlotGet(file, FieldPath(uint32_t(rng() % g_records)).data(), value)) return -1;
    return Seconds(start);
}

double Edits(slots::Slot file) {
    std::mt19937 rng(11);
    const auto start = Clock::now();
    for (int i = 0; i < g_edits; ++i) {
        const uint32_t id = uint32_t(rng() % g_records);
        const std::string text = "edit " + std::to_string(i);
        uint8_t value[256] = {uint8_t(text.size())};
        std::memcpy(value + 1, text.data(), text.size());
        const KeyPath lock = RecordLock(id);
        if (!LockHostKey(file, lock.data(), kLockExclusive)) return -1;
        SlotPut(file, FieldPath(id).data(), value);
        ReleaseHostLock(file, lock.data());
    }
    return Seconds(start);
}

DocumentRecord* Open(FileSpec spec) {
    DocumentRecord* d = nullptr;
    const int16_t error =
        OpenDocument(&d, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr, nullptr);
    if (error != 0 || !d) return std::fprintf(stderr, "open: %d\n", error), nullptr;
    return d;
}

// The host's file opened as a guest, the host's certificate trusted.
DocumentRecord* OpenAsGuest(const fs::path& dir, const std::pair<std::string, std::string>& host) {
    std::ofstream(dir / "c" / "HOSTS.TXT")
        << "127.0.0.1:" << host.first << " host " << host.second << "\n";
    const unsigned port = unsigned(std::stoul(host.first));
    FileSpec spec{};
    spec.bytes[0] = uint8_t(std::strlen(kFileName));
    std::memcpy(spec.bytes + 1, kFileName, spec.bytes[0]);
    SetFileSpecKind(&spec, kFileSpecHost);
    const uint8_t address[8] = {0, 4, uint8_t(port >> 8), uint8_t(port), 127, 0, 0, 1};
    std::memcpy(spec.bytes + file_spec::kAddress, address, sizeof address);
    return Open(spec);
}

struct Times {
    double reads = -1;
    double edits = -1;
};

void Print(const char* phase, double guest, double local, double pg, double target) {
    std::printf("%-28s guest %8.3f s  local %8.3f s  guest/local %6.2f", phase, guest, local,
                guest / local);
    if (pg > 0)
        std::printf("  postgres %8.3f s  guest/postgres %5.2f (target %.1f)", pg, guest / pg,
                    target);
    std::printf("\n");
}

struct Run {
    Times guest, local, pg;
    std::string pgWhy;
};

void Report(benchmark::State& state, const Run* run) {
    for (auto _ : state) {
        Print("random reads of one field", run->guest.reads, run->local.reads, run->pg.reads, 1.5);
        Print("edits with lock and commit", run->guest.edits, run->local.edits, run->pg.edits, 2.0);
        if (!run->pgWhy.empty()) std::printf("PostgreSQL not compared: %s\n", run->pgWhy.c_str());
    }
    state.counters["guest_reads_s"] = run->guest.reads;
    state.counters["local_reads_s"] = run->local.reads;
    state.counters["guest_edits_s"] = run->guest.edits;
    state.counters["local_edits_s"] = run->local.edits;
    if (run->pg.reads > 0) {
        state.counters["reads_vs_postgres"] = run->guest.reads / run->pg.reads;
        state.counters["edits_vs_postgres"] = run->guest.edits / run->pg.edits;
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_records = benchhost::RecordCount(g_records);
    if (Quick()) g_reads = 1000, g_edits = 100;
    const int deadline = Quick() ? 60 : 900;  // the peer ends by itself after this
    // Taken before this process points TEMP at its drive C:.
    const fs::path temp = fs::temp_directory_path();
    const fs::path dir = temp / ("sharing_tcp_" + std::to_string(getpid()));
    Run run;

    // The host: a peer process with the file filled (before this process
    // starts its engine, so that the peer inherits nothing of it).
    // PostgreSQL's cluster is made meanwhile (an idle server while the
    // others are timed).
    peertest::Peer host(QX_TCP_PEER, "sharing_tcp_host", deadline);
    host.Send(std::string("open ") + kFileName);
    host.Send("fill " + std::to_string(g_records));
    const bool pgReady = pgref::Start(temp.string(), int(g_records));
    if (host.Expect("", deadline) != "opened")
        return std::fprintf(stderr, "the peer did not host the file\n"), 1;
    if (host.Expect("", deadline) != "filled " + std::to_string(g_records))
        return std::fprintf(stderr, "the peer did not fill the file\n"), 1;
    const auto where = host.Host();
    // Eager (asleep until a request) or spinning, as QX_SHARING_HOST says.
    const char* mode = std::getenv("QX_SHARING_HOST");
    if (mode && std::string(mode) == "eager")
        host.Ask("eager", "eager");
    else
        host.Ask("spin", "spinning");

    if (!tcprun::Start(dir, "guest", true)) return 1;
    DocumentRecord* guest = OpenAsGuest(dir, where);
    if (!guest) return 1;
    run.guest = {Reads(guest->workingFile), Edits(guest->workingFile)};
    CloseDocumentFile(guest);
    if (host.Ask("close", "closed", deadline) != "closed")
        return std::fprintf(stderr, "the peer did not close the file\n"), 1;

    // The same calls on the same file opened here.
    DocumentRecord* local = Open(workload::Spec(host.root(), kFileName));
    if (!local) return 1;
    run.local = {Reads(local->workingFile), Edits(local->workingFile)};
    CloseDocumentFile(local);

    if (pgReady) {
        run.pg = {pgref::Reads(g_reads, int(g_records)), pgref::Edits(g_edits, int(g_records))};
        pgref::Stop();
        if (run.pg.reads < 0 || run.pg.edits < 0) run.pgWhy = "a statement failed";
    } else {
        run.pgWhy = pgref::Unavailable();
    }

    const bool ok =
        run.guest.reads > 0 && run.guest.edits > 0 && run.local.reads > 0 && run.local.edits > 0;
    benchmark::RegisterBenchmark("sharing_tcp", Report, &run)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    UnloadNetworkModule();
    fs::remove_all(dir);
    if (!ok) std::fprintf(stderr, "a read or an edit failed\n");
    return ok ? 0 : 1;
}
