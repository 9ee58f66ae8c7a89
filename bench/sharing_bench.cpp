// Reads of a shared file through guest slots, over the loopback networking
// module to this same copy as host, against the same reads through the
// host's local slots, in one run on the slots benchmark's workload: N
// records, each a sub-level under a 4-byte record key holding ten field
// values of 8 to 40 bytes keyed by field id, loaded once through the local
// slot. Timed: random reads of one field and a full ordered scan, each side
// the best of three rounds. Each phase prints its times and the ratio
// guest/local (target: at most 10).
//
// QX_BENCH_QUICK set: 2,000 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/files/access_privileges.h"
#include "app/files/documents.h"
#include "app/slots/slots.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "records_workload.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace workload;

constexpr int kRounds = 3;
constexpr int kCacheKilobytes = 4096;

uint32_t g_records = 200000;
fs::path g_dir;

FileSpec LocalSpec(const std::string& name) {
    return workload::Spec(g_dir, name);
}

double Reads(slots::Slot file, size_t* bytes) {
    std::mt19937 rng(7);
    const auto start = Clock::now();
    uint8_t value[256];
    for (uint32_t i = 0; i < g_records; ++i) {
        const uint32_t id = uint32_t(rng() % g_records);
        const int f = int(1 + rng() % kFields);
        if (SlotGet(file, KeyPath().Add(RecordKey(id)).Add(uint8_t(f)).data(), value))
            *bytes += value[0];
    }
    return Seconds(start);
}

double Scan(slots::Slot file, size_t* bytes) {
    slots::Slot cursor = slots::kNoSlot, record = slots::kNoSlot;
    NewSlot(&cursor);
    NewSlot(&record);
    const auto start = Clock::now();
    SlotCopyPtr(file, cursor);
    SlotCheckRootKey(cursor);  // before the first entry
    ReturnedKey top, key;
    uint8_t value[256];
    while (SlotNext(cursor, top.data(), value)) {
        if (top.key()->size() != 4) continue;  // the version record
        if (!SlotFindLevel(cursor, top.path().data(), record)) continue;
        while (SlotNext(record, key.data(), value)) *bytes += value[0];
    }
    const double s = Seconds(start);
    SlotFreeId(record);
    SlotFreeId(cursor);
    return s;
}

void Print(const char* phase, double guest, double local) {
    std::printf("%-26s guest %8.3f s  local %8.3f s  guest/local %5.2f\n", phase, guest, local,
                guest / local);
}

void Workload(benchmark::State& state, DocumentRecord* host, DocumentRecord* guest) {
    for (auto _ : state) {
        double g = 1e9, l = 1e9;
        size_t guestBytes = 0, localBytes = 0;
        for (int round = 0; round < kRounds; ++round) {
            l = std::min(l, Reads(host->workingFile, &localBytes));
            g = std::min(g, Reads(guest->workingFile, &guestBytes));
        }
        Print("random reads of one field", g, l);
        g = l = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            localBytes = guestBytes = 0;
            l = std::min(l, Scan(host->workingFile, &localBytes));
            g = std::min(g, Scan(guest->workingFile, &guestBytes));
        }
        Print("full ordered scan", g, l);
        if (localBytes != guestBytes)
            std::fprintf(stderr, "scans differ: %zu %zu\n", guestBytes, localBytes), std::exit(1);
        benchmark::DoNotOptimize(guestBytes);
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_records = benchhost::RecordCount(g_records);
    g_dir = loopbackrun::Start("qx_sharing_bench", kCacheKilobytes);
    if (g_dir.empty()) return 1;

    // The file, loaded through a local slot, then opened here and as a guest.
    FileSpec spec = LocalSpec("SHARED.DB");
    {
        FileRecord file{};
        slots::Slot s = slots::kNoSlot;
        NewSlot(&s);
        if (!CreateFileSlot(s, &spec, &file)) return std::fprintf(stderr, "create\n"), 1;
        GiveEmptyPasswords(s);
        for (uint32_t id = 0; id < g_records; ++id)
            for (int f = 1; f <= kFields; ++f)
                SlotPut(s, KeyPath().Add(RecordKey(id)).Add(uint8_t(f)).data(),
                        FieldValue(id, f).data());
        CloseFileSlot(s);
        SlotFreeId(s);
    }
    DocumentRecord* host = nullptr;
    DocumentRecord* guest = nullptr;
    if (!loopbackrun::OpenHostAndGuest(spec, &host, &guest)) return 1;

    benchmark::RegisterBenchmark("guest_vs_local_slots", Workload, host, guest)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    return loopbackrun::Finish(host, guest, g_dir);
}
