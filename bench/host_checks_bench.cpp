// The host's check of a guest's requests: two peers on one hosted file over
// the loopback networking module, one admitted with a password that may
// browse and edit but whose group is denied fields 6 to 10 of the ten, one
// with the whole file (which the host does not check). Each sends, timed,
// the same random reads of one allowed field (request 8) and edits of one
// (request 9) of N records. Prints both times and the ratio
// limited/whole file (target: at most 1.1).
//
// QX_BENCH_QUICK set: 2,000 records; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/files/access_privileges.h"
#include "app/files/documents.h"
#include "app/files/net_module.h"
#include "app/files/open_files.h"
#include "app/files/sharing.h"
#include "app/slots/slots.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "records_workload.h"
#include "toolbox/datetime.h"

namespace {

using namespace workload;
using Bytes = std::vector<uint8_t>;

// Workload keeps the fastest of these rounds for each peer, which damps passing load on the
// machine.
constexpr int kRounds = 3;
// Main marks the fields above this number and Work asks only for those up to it, so both loops
// must keep using the same constant.
constexpr int kAllowedFields = kFields / 2;
uint32_t g_records = 200000;

// Sends the request and, on success, replaces it with the answer. The request must fit the
// 4624-byte buffer, as the copy does not check. The length goes in as the request's size and comes
// back as the answer's. On failure the request is left as it was.
bool Call(uint16_t connection, Bytes* request) {
    Bytes b(4624);
    std::copy(request->begin(), request->end(), b.begin());
    uint16_t length = uint16_t(request->size());
    net::WaitRecord wait{2, 0, TickCount()};
    if (net::Bound<net::CallEntry>(18)(connection, b.data(), &length, sharing::WaitForHost,
                                       &wait) != 0)
        return false;
    b.resize(length);
    *request = std::move(b);
    return true;
}

// A peer connection with the file open and admitted by the password: its
// connection and slot.
std::pair<uint16_t, uint8_t> Peer(const std::string& password) {
    uint16_t connection = 0;
    net::WaitRecord wait{2, 0, TickCount()};
    net::Bound<net::ConnectEntry>(16)(nullptr, &connection, sharing::WaitForHost, &wait);
    Bytes r = {0x80, 0x80, 32, 0, 4, 'P', 'e', 'e', 'r', 0, 0};
    Call(connection, &r);
    // The file name is preceded by its length, 9. The answer must be six bytes ending in 0, and
    // its first byte is the slot that later requests name.
    r = {0x80, 0x80, 0, 0, 9, 'C', 'H', 'E', 'C', 'K', 'S', '.', 'D', 'B'};
    if (!Call(connection, &r) || r.size() != 6 || r[5] != 0)
        std::fprintf(stderr, "open\n"), std::exit(1);
    const uint8_t slot = r[0];
    r = {slot, slot, 57, 0, 0x80, uint8_t(password.size())};
    r.insert(r.end(), password.begin(), password.end());
    // Admission needs an answer of at least four bytes that starts with two zeros; anything else
    // ends the program before timing starts.
    if (!Call(connection, &r) || r.size() < 4 || r[0] != 0 || r[1] != 0)
        std::fprintf(stderr, "admission\n"), std::exit(1);
    return {connection, slot};
}

// The key path carries its own length in its first byte, so one byte more than that is copied. The
// path is built just as main builds it when storing the values.
Bytes FieldPath(uint32_t id, int field) {
    const KeyPath p = KeyPath{5}.Add(RecordKey(id)).Add(uint8_t(field));
    return Bytes(p.data(), p.data() + 1 + p.data()[0]);
}

double Work(std::pair<uint16_t, uint8_t> peer, bool edits, size_t* bytes) {
    // The fixed seed makes every call ask for the same records and fields in the same order, so
    // both peers do equal work in each round.
    std::mt19937 rng(11);
    const uint8_t s = peer.second;
    // Extends the slot's sign into the second byte: 0x05 is sent as 05 00, and 0x81 as 81 FF.
    const uint8_t high = s & 0x80 ? 0xFF : 0;
    const auto start = Clock::now();
    for (uint32_t i = 0; i < g_records; ++i) {
        const uint32_t id = uint32_t(rng() % g_records);
        const int field = int(1 + rng() % kAllowedFields);
        const Bytes path = FieldPath(id, field);
        Bytes r = {s, high, uint8_t(edits ? 9 : 8), 0};
        if (edits) r.insert(r.end(), {0, 4});
        r.insert(r.end(), path.begin(), path.end());
        if (edits) r.insert(r.end(), {'e', 'd', 'i', 't'});
        // Call has put the answer in r, so the size added below is the answer's, not the
        // request's. What the answer says is not looked at here; Workload compares the totals.
        if (!Call(peer.first, &r)) std::fprintf(stderr, "call\n"), std::exit(1);
        *bytes += r.size();
    }
    return Seconds(start);
}

void Workload(benchmark::State& state, std::pair<uint16_t, uint8_t> limited,
              std::pair<uint16_t, uint8_t> whole) {
    for (auto _ : state) {
        // Reads go first, so in this single iteration they run before any edit has been sent.
        for (const bool edits : {false, true}) {
            double l = 1e9, w = 1e9;
            size_t limitedBytes = 0, wholeBytes = 0;
            for (int round = 0; round < kRounds; ++round) {
                // The peers take turns within each round, so a slow change in machine load touches
                // both times rather than one.
                w = std::min(w, Work(whole, edits, &wholeBytes));
                l = std::min(l, Work(limited, edits, &limitedBytes));
            }
            // The totals cover all three rounds. Since both peers send identical requests, a
            // different total means that they were answered differently, and the times could not
            // be compared.
            if (limitedBytes != wholeBytes) std::fprintf(stderr, "answers differ\n"), std::exit(1);
            std::printf("%-22s limited %8.3f s  whole file %8.3f s  limited/whole %5.2f\n",
                        edits ? "edits of one field" : "reads of one field", l, w, l / w);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_records = benchhost::RecordCount(g_records);
    const auto dir = loopbackrun::Start("qx_host_checks_bench", 4096);
    if (dir.empty()) return 1;
    FileSpec spec = Spec(dir, "CHECKS.DB");
    DocumentRecord* host = nullptr;
    {
        // The file is built directly through a slot, which is closed and freed before OpenDocument
        // opens the same file as the host's document.
        FileRecord file{};
        slots::Slot s = slots::kNoSlot;
        NewSlot(&s);
        if (!CreateFileSlot(s, &spec, &file)) return std::fprintf(stderr, "create\n"), 1;
        GiveEmptyPasswords(s);
        for (uint32_t id = 0; id < g_records; ++id)
            for (int f = 1; f <= kFields; ++f)
                SlotPut(s, KeyPath{5}.Add(RecordKey(id)).Add(uint8_t(f)).data(),
                        FieldValue(id, f).data());
        for (int f = 1; f <= kFields; ++f) {
            // A one-character name preceded by its length: field 1 is "A", field 2 is "B" and so
            // on.
            const uint8_t name[] = {1, uint8_t('@' + f)};
            SlotPut(s, KeyPath{3, 5, uint8_t(f), 1}.data(), name);
            // Only the fields above kAllowedFields get this key, so the limited peer's requests
            // stay within fields that lack it.
            if (f > kAllowedFields) SlotPutKey(s, KeyPath{3, 5, uint8_t(f), 14, 0}.data());
        }
        CloseFileSlot(s);
        SlotFreeId(s);
    }
    if (OpenDocument(&host, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                     nullptr) != 0)
        return std::fprintf(stderr, "open\n"), 1;
    host->hosted = 1;
    // Boss has the whole file; Clerk browses and edits in group 1.
    const struct {
        uint8_t entry;
        const char* text;
        uint16_t bits;
    } passwords[] = {{1, "Boss", kNoPasswordsPrivileges}, {2, "Clerk", 0x0003}};
    for (const auto& p : passwords) {
        // The password is laid out as a length byte followed by its characters, so at most 31
        // characters fit.
        std::array<uint8_t, 32> typed{};
        typed[0] = uint8_t(std::strlen(p.text));
        std::memcpy(typed.data() + 1, p.text, typed[0]);
        std::array<uint8_t, kHashedRecordBytes> record{};
        // The record is built with the open document's fileKey, so this cannot move ahead of
        // OpenDocument.
        BuildPasswordRecord(typed.data(), p.bits, &record, host->fileKey);
        SlotPutSized(host->workingFile, KeyPath{23, 5, 5, p.entry, 1}.data(), record);
    }
    // The 2 is Clerk's entry number from the table above; Boss gets no such key.
    SlotPutKey(host->workingFile, KeyPath{23, 5, 5, 2, 14, 1}.data());
    StorePasswordCheck(host->workingFile);
    // Both peers connect after the passwords are stored and before the benchmark is registered, so
    // opening and admission stay out of the measured times.
    const auto limited = Peer("Clerk");
    const auto whole = Peer("Boss");

    // One iteration is enough, because Workload repeats and times its own rounds; more would run
    // all the requests again and print the lines again.
    benchmark::RegisterBenchmark("limited_vs_whole_file", Workload, limited, whole)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return loopbackrun::Finish(host, nullptr, dir);
}
