// Fuzz target: a guest's requests as the host receives them. A small local
// database is opened and offered to guests, and one guest connection opens
// it once; each input is then one request on that connection: its first
// byte picks the request code (one of the executor's, or any code), the
// rest are the bytes received, converted from the wire's order and carried
// out by ExecuteHostRequest. No request may crash or read outside the
// transfer buffer, and the host's file checks sound after each. With
// $QX_FUZZ_PRINT_REPLIES set, each request's code and reply (its length,
// then the bytes) are printed, so that two builds' replies can be compared.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/files/access_privileges.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/files_state.h"
#include "app/files/layout_records.h"
#include "app/files/open_files.h"
#include "app/files/sharing.h"
#include "app/shell/test_reset.h"
#include "app/slots/host_call.h"
#include "app/slots/slots.h"
#include "files/wire_order.h"
#include "fuzz_target.h"
#include "plat/control.h"
#include "testing/records_fuzz_start.h"
#include "toolbox/memory.h"

const long kFuzzReplayRuns = 30000;

namespace {

using Buffer = std::array<uint8_t, hostcall::kTransferBufferSize>;

constexpr uint16_t kConnection = 7;
constexpr const char* kHostName = "H.QZ3";

// The codes the executor carries out; an input's first byte below their
// count picks one, any other byte is the code itself.
// (40, 42 and 43, then 37 and 38, then 57, come last, so that older seeds
// keep their codes).
constexpr std::array<uint8_t, 44> kCodes = {
    0,  1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 24,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 41, 44, 45, 46, 53, 40, 42, 43, 37, 38, 57};

DocumentRecord* host = nullptr;
uint8_t guestSlot = 0;  // the host slot of the guest's first open
uint8_t guestName[33] = {5, 'G', 'u', 'e', 's', 't'};

FileSpec HostSpec() {
    FileSpec s{};
    const size_t n = std::strlen(kHostName);
    s.bytes[0] = static_cast<uint8_t>(n);
    std::memcpy(s.bytes + 1, kHostName, n);
    SetFileSpecKind(&s, kFileSpecLocal);
    SetFileSpecFolder(&s, "C:\\");
    return s;
}

sharing::GuestConnection* Guest() {
    for (sharing::GuestConnection* c = FilesState().sharing.connections; c; c = c->next)
        if (c->id == kConnection) return c;
    std::abort();
}

// One request as ServeGuestRequest carries it out: the slot at 0, the
// fields converted from the wire's order; the reply's length is returned.
uint16_t Execute(uint8_t code, const uint8_t* bytes, size_t size, Buffer* b) {
    b->fill(0);
    const size_t n = std::min(size, b->size());
    if (n) std::memcpy(b->data(), bytes, n);
    uint16_t length = static_cast<uint16_t>(n);
    sharing::GuestConnection* c = Guest();
    FilesState().sharing.current = c;
    FilesState().sharing.currentConnection = kConnection;
    FilesState().sharing.currentGuestName = guestName;
    sharing::SwapRequestFields(code, *b, length);
    const bool accepted =
        ExecuteHostRequest(&c->links, *b, slots::Slot(n ? (*b)[0] : 0x80), code, &length);
    FilesState().sharing.current = nullptr;
    FilesState().sharing.currentConnection = 0;
    FilesState().sharing.currentGuestName = nullptr;
    return accepted ? length : 0;
}

FuzzInput Request(uint8_t pick, std::initializer_list<uint8_t> body) {
    FuzzInput r(1 + body.size(), pick);
    std::copy(body.begin(), body.end(), r.begin() + 1);
    return r;
}

uint8_t Pick(uint8_t code) {
    for (size_t i = 0; i < kCodes.size(); ++i)
        if (kCodes[i] == code) return static_cast<uint8_t>(i);
    std::abort();
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    const uint8_t s = guestSlot;
    return {
        Request(Pick(0), {0x80, 0x80, 0, 0, 5, 'H', '.', 'Q', 'Z', '3'}),
        Request(Pick(8), {s, s, 8, 0, 2, 'a', 'b'}),
        Request(Pick(9), {s, s, 9, 0, 0, 3, 2, 'k', '1', 'x', 'y', 'z'}),
        Request(Pick(11), {s, s, 11, 0}),
        Request(Pick(13), {s, s, 13, 0, 0x80, 0x80, 2, 'L', 'v'}),
        Request(Pick(2), {s, s, 2, 0}),
        Request(Pick(4), {s, s, 4, 0, 1, 0, 5, 'v', 'a', 'l', 'u', 'e', 2, 1, 2, 0}),
        // A layout key that is gone, and the layout at a place beyond the order.
        Request(Pick(37), {s, s, 37, 0, 2, 1, 3}),
        Request(Pick(38), {s, s, 38, 0, 0, 0, 0, 9, 2, 1, 1}),
        // The automatic admission, and a typed password.
        Request(Pick(57), {s, s, 57, 0, 0, 0}),
        Request(Pick(57), {s, s, 57, 0, 0x80, 2, 'p', 'w'}),
    };
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartRecordsLayerForFuzz();

    // A small database: a few records and a level.
    FileSpec spec = HostSpec();
    FileRecord file{};
    slots::Slot made = slots::kNoSlot;
    NewSlot(&made);
    if (!CreateFileSlot(made, &spec, &file)) std::abort();
    GiveEmptyPasswords(made);
    const uint8_t keys[][4] = {{2, 'a', 'b'}, {2, 'c', 'd'}, {3, 'e', 'f', 'g'}};
    const uint8_t value[] = {'v', 'a', 'l', 'u', 'e'};
    for (const auto& key : keys) SlotPutSized(made, key, value);
    // Two layouts, for the layout requests to find.
    const uint8_t layouts[][2] = {{1, 2}, {1, 4}};
    for (const auto& id : layouts) CreateLayoutRecords(made, id, nullptr);
    CloseFileSlot(made);
    SlotFreeId(made);
    if (OpenDocument(&host, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                     nullptr) != 0 ||
        !host)
        std::abort();
    host->hosted = 1;

    sharing::SetEngineRunning(true);
    sharing::AddGuestConnection(kConnection);
    Buffer b{};
    const FuzzInput open = FuzzSeeds()[0];
    if (Execute(0, open.data() + 1, open.size() - 1, &b) != 6 || b[4] != 0 || b[5] != 0)
        std::abort();
    guestSlot = b[0];
    // The guest is admitted (the file has no passwords), as its open does.
    const uint8_t admit[] = {guestSlot, guestSlot, 57, 0, 0, 0};
    if (Execute(57, admit, sizeof admit, &b) < 4 || b[0] != 0 || b[1] != 0) std::abort();
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t code = data[0] < kCodes.size() ? kCodes[data[0]] : data[0];
    static Buffer b;
    const uint16_t length = Execute(code, data + 1, size - 1, &b);
    static const bool print = std::getenv("QX_FUZZ_PRINT_REPLIES") != nullptr;
    if (print) {
        std::printf("%d %d:", code, length);
        for (size_t i = 0; i < std::min<size_t>(length, b.size()); ++i) std::printf(" %02x", b[i]);
        std::printf("\n");
    }
    if (!SlotVerify(host->workingFile)) {
        std::fprintf(stderr, "the host's file no longer checks sound after request %d\n", code);
        std::abort();
    }
    return 0;
}
