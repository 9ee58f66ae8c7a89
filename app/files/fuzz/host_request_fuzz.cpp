// Fuzz target: a guest's requests as the host receives them. A small local
// database with passwords is opened and offered to guests; three guest
// connections open it once: one admitted with the whole file, one admitted
// with a password that may only browse and whose group is denied a field,
// one never admitted. Each input is one request, or two separated by the
// bytes FF FE: a request's first byte picks the connection (bits 6-7: 0
// the whole file, 2 the unadmitted one, 3 the limited one) and the request
// code (bits 0-5: one of the executor's, else the code itself), the rest
// are the bytes received, converted from the wire's order and carried out
// by ExecuteHostRequest. No request may crash or read outside the transfer
// buffer, the host's file checks sound after each, and a request the host's
// check refuses changes no byte of the file. With $QX_FUZZ_PRINT_REPLIES
// set, each request's code and reply (its length, then the bytes) are
// printed, so that two builds' replies can be compared.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/files/access_privileges.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/files_state.h"
#include "app/files/host_checks.h"
#include "app/files/layout_records.h"
#include "app/files/open_files.h"
#include "app/files/sharing.h"
#include "app/shell/test_reset.h"
#include "app/slots/host_call.h"
#include "app/slots/slots.h"
#include "engine/file_layer.h"
#include "engine/records.h"
#include "files/wire_order.h"
#include "fuzz_target.h"
#include "plat/control.h"
#include "testing/records_fuzz_start.h"
#include "toolbox/memory.h"

const long kFuzzReplayRuns = 30000;

namespace {

using Buffer = std::array<uint8_t, hostcall::kTransferBufferSize>;

constexpr uint16_t kConnection = 7;         // the whole file
constexpr uint16_t kLimitedConnection = 8;  // browse only, a field denied
constexpr uint16_t kOutsider = 9;           // never admitted
constexpr const char* kHostName = "H.QZ3";

// The codes the executor carries out; an input's first byte below their
// count picks one, any other byte is the code itself.
// (40, 42 and 43, then 37 and 38, then 57, come last, so that older seeds
// keep their codes).
constexpr std::array<uint8_t, 44> kCodes = {
    0,  1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 24,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 41, 44, 45, 46, 53, 40, 42, 43, 37, 38, 57};

DocumentRecord* host = nullptr;
uint8_t guestSlot = 0;    // the host slot of the whole-file guest's first open
uint8_t limitedSlot = 0;  // the limited guest's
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

sharing::GuestConnection* Guest(uint16_t id = kConnection) {
    for (sharing::GuestConnection* c = FilesState().sharing.connections; c; c = c->next)
        if (c->id == id) return c;
    std::abort();
}

// One request as ServeGuestRequest carries it out: the slot at 0, the
// fields converted from the wire's order; the reply's length is returned.
uint16_t Execute(uint8_t code, const uint8_t* bytes, size_t size, Buffer* b,
                 uint16_t connection = kConnection) {
    b->fill(0);
    const size_t n = std::min(size, b->size());
    if (n) std::memcpy(b->data(), bytes, n);
    uint16_t length = static_cast<uint16_t>(n);
    sharing::GuestConnection* c = Guest(connection);
    FilesState().sharing.current = c;
    FilesState().sharing.currentConnection = connection;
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

// The host's file as it stands on disk, every block written.
std::vector<uint8_t> FileBytes() {
    LocalFlushFile(SlotEntry(host->workingFile).handle);
    HANDLE f = nullptr;
    SlotOSFile(host->workingFile, &f);
    uint32_t size = 0;
    if (!f || OSGetEOF(f, &size) != 0) std::abort();
    std::vector<uint8_t> bytes(size);
    int32_t n = int32_t(size);
    if (OSRead(f, bytes.data(), &n, 0) != 0) std::abort();
    return bytes;
}

// A connection's open and, with a password, its admission.
uint8_t OpenAs(uint16_t connection, const char* password) {
    sharing::AddGuestConnection(connection);
    Buffer b{};
    const uint8_t open[] = {0x80, 0x80, 0, 0, 5, 'H', '.', 'Q', 'Z', '3'};
    if (Execute(0, open, sizeof open, &b, connection) != 6 || b[4] != 0 || b[5] != 0) std::abort();
    const uint8_t slot = b[0];
    if (!password) return slot;
    std::vector<uint8_t> admit = {slot, slot, 57, 0, 0x80, uint8_t(std::strlen(password))};
    admit.insert(admit.end(), password, password + std::strlen(password));
    if (Execute(57, admit.data(), admit.size(), &b, connection) < 4 || b[0] != 0 || b[1] != 0)
        std::abort();
    return slot;
}

// One request of an input: its connection and code from the first byte.
void RunOne(const uint8_t* data, size_t size) {
    static constexpr uint16_t kByTag[] = {kConnection, kConnection, kOutsider, kLimitedConnection};
    const uint16_t connection = kByTag[data[0] >> 6];
    const uint8_t pick = data[0] & 0x3F;
    const uint8_t code = pick < kCodes.size() ? kCodes[pick] : pick;
    static Buffer b;
    // Whether the host's check refuses it, asked as the executor will.
    bool refused = false;
    if (connection == kLimitedConnection && size > 1) {
        b.fill(0);
        const size_t n = std::min(size - 1, b.size());
        std::memcpy(b.data(), data + 1, n);
        sharing::SwapRequestFields(code, b, uint16_t(n));
        for (HostParticipantRecord* l = Guest(connection)->links; l; l = l->next)
            refused = refused ||
                      sharing::CheckGuestRequest(*l, b, slots::Slot(b[0]), code, uint16_t(n)) ==
                          sharing::HostVerdict::kRefuse;
    }
    const std::vector<uint8_t> before = refused ? FileBytes() : std::vector<uint8_t>();
    const uint16_t length = Execute(code, data + 1, size - 1, &b, connection);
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
    if (refused && FileBytes() != before) {
        std::fprintf(stderr, "a refused request %d changed the host's file\n", code);
        std::abort();
    }
}

uint8_t Pick(uint8_t code) {
    for (size_t i = 0; i < kCodes.size(); ++i)
        if (kCodes[i] == code) return static_cast<uint8_t>(i);
    std::abort();
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    const uint8_t s = guestSlot;
    const uint8_t l = limitedSlot;
    constexpr uint8_t kLimited = 0xC0, kOut = 0x80;
    return {
        Request(Pick(0), {0x80, 0x80, 0, 0, 5, 'H', '.', 'Q', 'Z', '3'}),
        // The limited link: a denied field read and written, a record made,
        // a privileges record read; the unadmitted one reads; a pair.
        Request(kLimited | Pick(8), {l, l, 8, 0, 6, 1, 5, 2, 'a', 'b', 1, 2}),
        Request(kLimited | Pick(9), {l, l, 9, 0, 0, 1, 6, 1, 5, 2, 'a', 'b', 1, 1, 'x'}),
        Request(kLimited | Pick(30), {l, l, 30, 0, 2, 0, 0}),
        Request(kLimited | Pick(8), {l, l, 8, 0, 10, 1, 23, 1, 5, 1, 5, 1, 1, 1, 1}),
        Request(kOut | Pick(8), {l, l, 8, 0, 2, 'a', 'b'}),
        Request(kLimited | Pick(18),
                {l, l, 18, 0, 0xFF, 0xFE, uint8_t(kLimited | Pick(18)), l, l, 18, 0}),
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
    // Passwords: Boss the whole file, Clerk browse only in group 1, which
    // field {2} of record {5}{ab} denies.
    const slots::Slot f = host->workingFile;
    const struct {
        uint8_t entry;
        const char* text;
        uint16_t bits;
    } passwords[] = {{1, "Boss", kNoPasswordsPrivileges}, {2, "Clerk", 0x0001}};
    for (const auto& p : passwords) {
        std::array<uint8_t, 32> typed{};
        typed[0] = uint8_t(std::strlen(p.text));
        std::memcpy(typed.data() + 1, p.text, typed[0]);
        std::array<uint8_t, kHashedRecordBytes> record{};
        if (!BuildPasswordRecord(typed.data(), p.bits, &record, host->fileKey)) std::abort();
        const uint8_t key[] = {10, 1, 23, 1, 5, 1, 5, 1, p.entry, 1, 1};
        if (!SlotPutSized(f, key, record)) std::abort();
    }
    const uint8_t inGroup[] = {12, 1, 23, 1, 5, 1, 5, 1, 2, 1, 14, 1, 1};
    const uint8_t denied[] = {10, 1, 3, 1, 5, 1, 2, 1, 14, 1, 0};
    const uint8_t fieldName[] = {8, 1, 3, 1, 5, 1, 2, 1, 1};
    const uint8_t deniedValue[] = {7, 1, 5, 2, 'a', 'b', 1, 2};
    SlotPutKey(f, inGroup);
    SlotPutKey(f, denied);
    SlotPutSized(f, fieldName, value);
    SlotPutSized(f, deniedValue, value);
    StorePasswordCheck(f);

    sharing::SetEngineRunning(true);
    guestSlot = OpenAs(kConnection, "Boss");
    limitedSlot = OpenAs(kLimitedConnection, "Clerk");
    OpenAs(kOutsider, nullptr);
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Two requests in one input: the bytes FF FE between them.
    static const uint8_t kSplit[] = {0xFF, 0xFE};
    const uint8_t* split = std::search(data + 1, data + size, kSplit, kSplit + 2);
    RunOne(data, size_t(split - data));
    if (split + 2 < data + size) RunOne(split + 2, size_t(data + size - split - 2));
    return 0;
}
