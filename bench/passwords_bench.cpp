// Password records, in one run:
//
//   match: one match of a typed password against a hashed record (the
//     upper-casing, the Argon2id of the file key and the text at the
//     record's costs, time 2 and 19 MiB, and the comparison), against the
//     reference libargon2 hashing the same input with the same salt and
//     costs. Target: within 1.3x.
//   open: OpenDocument and close of a file of 20 passwords whose last one
//     is typed (every record is tried for the blank password, then for the
//     text), recorded.
#include <argon2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/docwindow/document_state.h"
#include "app/files/access_privileges.h"
#include "app/files/close_files.h"
#include "app/files/document_services.h"
#include "app/files/documents.h"
#include "app/files/open_files.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "records_workload.h"
#include "side_by_side.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFileKey = 0x5EC0DE11;
constexpr int kPasswords = 20;
const char* const kName = "GUARDED.QZ3";
fs::path g_dir;

std::array<uint8_t, 256> P(const std::string& text) {
    std::array<uint8_t, 256> p{};
    p[0] = uint8_t(text.size());
    std::memcpy(p.data() + 1, text.data(), text.size());
    return p;
}

void Match(benchmark::State& state) {
    const auto typed = P("Kingfisher 42");
    std::array<uint8_t, kHashedRecordBytes> record{};
    if (!BuildPasswordRecord(typed.data(), 0x07FF, &record, kFileKey)) std::exit(1);
    const StoredPassword stored = *ParsePasswordRecord(record);
    // The reference's input: the key big-endian and the upper-cased text.
    std::string input = {char(kFileKey >> 24), char(kFileKey >> 16), char(kFileKey >> 8),
                         char(kFileKey)};
    input += "KINGFISHER 42";
    uint8_t out[32];
    bool matched = true;
    qxbench::SideBySide(
        state, "libargon2",
        [&] { matched = matched && PasswordMatches(kFileKey, typed.data(), stored); },
        [&] {
            argon2id_hash_raw(stored.timeCost, stored.memoryKiB, 1, input.data(), input.size(),
                              stored.hashSalt.data(), stored.hashSalt.size(), out, sizeof out);
        });
    if (!matched || std::memcmp(out, stored.hash.data(), sizeof out) != 0)
        std::fprintf(stderr, "the reference's hash differs\n"), std::exit(1);
    std::printf("  one match: ours %.1f ms, libargon2 %.1f ms, ratio %.2f (target at most 1.3)\n",
                state.counters["ours_us"] / 1e3, state.counters["libargon2_us"] / 1e3,
                double(state.counters["ratio"]));
}

void Open(benchmark::State& state) {
    FileSpec spec = workload::Spec(g_dir, kName);
    {
        FileRecord record{};
        slots::Slot file = slots::kNoSlot;
        NewSlot(&file);
        if (!CreateFileSlot(file, &spec, &record)) std::exit(1);
        GiveEmptyPasswords(file);
        // The document state holds the file key (its creation time). A file
        // without one is given "now" at each open, so it is stored here as
        // a new database stores it; the passwords go in under that key.
        DocumentState stored;
        ReadDocumentState(file, &stored);
        WriteDocumentState(file, stored);
        CloseFileSlot(file);
        SlotFreeId(file);
    }
    {
        FileRecord record{};
        slots::Slot file = slots::kNoSlot;
        NewSlot(&file);
        if (!OpenFileSlot(file, &spec, &record, 0, 0)) std::exit(1);
        const uint32_t fileKey = DocumentLayer().DocumentCreationTime(file);
        for (int i = 1; i <= kPasswords; ++i) {
            std::array<uint8_t, kHashedRecordBytes> r{};
            BuildPasswordRecord(P("password " + std::to_string(i)).data(), 0x07FF, &r, fileKey);
            KeyPath path{23, 5, 5};
            path.Add(uint8_t(i)).Add(1);
            SlotPutSized(file, path.data(), r);
        }
        StorePasswordCheck(file);
        CloseFileSlot(file);
        SlotFreeId(file);
    }
    const auto last = P("PASSWORD " + std::to_string(kPasswords));
    double seconds = 0;
    for (auto _ : state) {
        const auto start = workload::Clock::now();
        DocumentRecord* d = nullptr;
        if (const int16_t e = OpenDocument(&d, nullptr, &spec, kOpenHidden, last.data(),
                                           kOpenIsDatabase, nullptr, nullptr);
            e != 0)
            std::fprintf(stderr, "open: %d\n", e), std::exit(1);
        CloseDocumentFile(d);
        seconds = workload::Seconds(start);
    }
    state.counters["open_s"] = seconds;
    std::printf("  open with the last of %d passwords: %.2f s\n", kPasswords, seconds);
}

void Run(benchmark::State& state) {
    Match(state);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_passwords_bench", 4096, false);
    if (g_dir.empty()) return 1;
    benchmark::RegisterBenchmark("match_vs_libargon2", Run)
        ->Iterations(std::getenv("QX_BENCH_QUICK") ? 1 : 10);
    benchmark::RegisterBenchmark("open_twenty_passwords", Open)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    DisposeVEZE();
    DisposeCache();
    benchhost::RemoveRunFolder(g_dir);
    return 0;
}
