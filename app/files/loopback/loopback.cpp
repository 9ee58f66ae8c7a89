// LOOPBACK.NET: a networking module whose guests are this process itself.
// Every connection made with NetConnect is accepted by this copy as host;
// NetCall queues the request on its connection and calls the caller's wait
// call-back, whose polling step serves it (NetAcceptGuests, NetServeGuest).
// A request still unserved after kWaitCalls wait calls fails the exchange.
// The network has one zone, "Loopback" (this station's), with one host,
// this copy, which advertises the files this copy published.
//
// Test controls, exported by name and never used by the program: a hook
// called before each wait call, a failing k-th exchange, a hex record of
// the requests and replies as they cross the module, a guest that reads no
// notices, the count of window messages the program handed over, and
// further hosts with the file lists they answer.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/files/net_entries.h"
#include "win/modules.h"

namespace {

// Bytes of a request or reply buffer.
constexpr uint16_t kBufferSize = 4624;
// Wait calls before an unserved request fails.
constexpr int kWaitCalls = 64;
// Errors of NetCall and NetConnect.
constexpr int16_t kConnectionGone = -1070;
constexpr int16_t kNoReply = -1072;

struct Connection {
    bool accepted = false;
    bool closed = false;
    bool pending = false;  // a request waits to be served
    bool replied = false;  // its reply is in `buffer`
    uint16_t length = 0;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kBufferSize);
    std::deque<std::vector<uint8_t>> notices;  // from the host, undelivered
};

std::map<uint16_t, Connection> g_connections;
uint16_t g_nextId = 1;

void(WINAPI* g_waitHook)() = nullptr;
// The guest that reads no notices (0: none): a notice to it waits, the
// step and the program's wait call-back called in turn, until the program
// closes the connection or kStallCalls calls have passed.
uint16_t g_stalled = 0;
void(WINAPI* g_stallStep)() = nullptr;
constexpr int kStallCalls = 100000;
std::vector<uint8_t> g_published;  // the last list handed to NetPublishFiles
int16_t g_publishError = 0;        // what NetPublishFiles answers

// Hosts the tests add after this copy's own: each a 76-byte host entry as
// the list carries it and the file list it answers, as given.
struct ExtraHost {
    std::vector<uint8_t> entry;
    std::vector<uint8_t> files;
};
std::vector<ExtraHost> g_extraHosts;

// Bytes of the list entries.
constexpr size_t kZoneEntry = 34;
constexpr size_t kHostEntry = 76;
constexpr size_t kAddressBytes = net::kAddressSize;
constexpr char kZoneName[] = "Loopback";
constexpr char kHostName[] = "Loopback";
// The host's address: not this machine's local address (second byte set).
constexpr uint8_t kHostAddress[kAddressBytes] = {0, 1, 'L', 'O', 'O', 'P'};
// The format word of a file list.
constexpr uint16_t kFileListFormat = 0x200;

uint32_t g_failAt = 0;  // the exchange that fails, counting from 1; 0 none
uint32_t g_exchanges = 0;
bool g_recording = false;
std::string g_record;

void Record(char direction, const uint8_t* bytes, uint16_t length) {
    if (!g_recording) return;
    static const char kHex[] = "0123456789ABCDEF";
    g_record += direction;
    g_record += ' ';
    for (uint16_t i = 0; i < length; ++i) {
        g_record += kHex[bytes[i] >> 4];
        g_record += kHex[bytes[i] & 15];
    }
    g_record += '\n';
}

Connection* Find(uint16_t id) {
    auto it = g_connections.find(id);
    return it == g_connections.end() ? nullptr : &it->second;
}

void WINAPI NetIdentity(uint8_t* out) {
    static const char kIdentity[] = "LOOPBACK";
    out[0] = uint8_t(sizeof kIdentity - 1);
    std::memcpy(out + 1, kIdentity, sizeof kIdentity - 1);
}

// Its protocol byte: 2 (TCPIP.NET answers 1).
BOOL WINAPI NetStart(HWND, uint8_t*, uint8_t*) {
    return 2;
}

void WINAPI NetShutdown() {
    g_connections.clear();
    g_extraHosts.clear();
    g_published.clear();
    g_publishError = 0;
}

void WINAPI NetService() {}

BOOL WINAPI NetSameAddress(const uint8_t* a, const uint8_t* b) {
    return std::memcmp(a, b, net::kAddressSize) == 0;
}

// The window messages handed to the module, counted for the tests.
uint32_t g_windowMessages = 0;

BOOL WINAPI NetWindowMessage(UINT, WPARAM, LPARAM) {
    ++g_windowMessages;
    return FALSE;
}

void WINAPI NetCloseGuest(uint16_t connection) {
    if (Connection* c = Find(connection)) c->closed = true;
}

void WINAPI NetSendNotice(uint16_t connection, const uint8_t* notice, uint16_t length,
                          net::NoticeWaitProc wait, net::NoticeWaitRecord* record) {
    Connection* c = Find(connection);
    if (!c || c->closed) return;
    if (connection != g_stalled) {
        c->notices.emplace_back(notice, notice + length);
        return;
    }
    for (int i = 0; i < kStallCalls && (c = Find(connection)) && !c->closed; ++i) {
        if (g_stallStep) g_stallStep();
        if (wait) wait(record);
    }
}

void WINAPI NetReceiveNotices(uint8_t* buffer, int16_t room, net::NoticeProc notice, net::WaitProc,
                              net::WaitRecord*) {
    for (auto& [id, c] : g_connections) {
        while (!c.notices.empty()) {
            const std::vector<uint8_t> n = std::move(c.notices.front());
            c.notices.pop_front();
            if (room <= 0 || n.size() > size_t(room)) continue;
            std::memcpy(buffer, n.data(), n.size());
            notice(id, buffer, uint16_t(n.size()));
        }
    }
}

int16_t WINAPI NetConnect(const uint8_t*, uint16_t* connection, net::WaitProc, net::WaitRecord*) {
    const uint16_t id = g_nextId++;
    g_connections[id];
    *connection = id;
    return 0;
}

void WINAPI NetDisconnect(uint16_t connection, net::BrowseProc, int32_t) {
    if (Connection* c = Find(connection)) c->closed = true;
}

int16_t WINAPI NetCall(uint16_t connection, uint8_t* buffer, uint16_t* length, net::WaitProc wait,
                       net::WaitRecord* record) {
    Connection* c = Find(connection);
    if (!c || c->closed || *length > kBufferSize) return kConnectionGone;
    if (++g_exchanges == g_failAt) {
        c->closed = true;
        return kConnectionGone;
    }
    Record('>', buffer, *length);
    std::memcpy(c->buffer.data(), buffer, *length);
    c->length = *length;
    c->pending = true;
    c->replied = false;
    for (int i = 0; i < kWaitCalls && !c->replied && !c->closed; ++i) {
        if (g_waitHook) g_waitHook();
        wait(record);
    }
    c->pending = false;
    if (!c->replied || c->closed) return c->closed ? kConnectionGone : kNoReply;
    c->replied = false;
    *length = c->length;
    std::memcpy(buffer, c->buffer.data(), *length);
    Record('<', buffer, *length);
    return 0;
}

void WINAPI NetAcceptGuests(net::NewGuestProc newGuest) {
    for (auto& [id, c] : g_connections)
        if (!c.accepted && !c.closed) {
            c.accepted = true;
            newGuest(id);
        }
}

int16_t WINAPI NetServeGuest(uint16_t connection, net::ServeProc serve) {
    Connection* c = Find(connection);
    if (!c || c->closed) return kConnectionGone;
    if (!c->pending || c->replied) return 0;
    serve(c->buffer.data(), &c->length);
    if (c->length > kBufferSize) c->length = 0;
    c->replied = true;
    return 0;
}

// A list the program frees through the module: a count or format word in
// the machine's order, then the entries.
uint8_t* NewList(uint16_t word, size_t bytes) {
    auto* list = static_cast<uint8_t*>(std::calloc(1, 2 + bytes));
    if (list) std::memcpy(list, &word, sizeof word);
    return list;
}

void WINAPI NetFreeList(uint8_t* list) {
    std::free(list);
}

bool SameText(const uint8_t* pascal, const char* text) {
    const size_t n = std::strlen(text);
    if (pascal[0] != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(pascal[1 + i]) != std::toupper(uint8_t(text[i]))) return false;
    return true;
}

uint8_t* WINAPI NetListZones(int16_t* current, net::BrowseProc, int32_t) {
    uint8_t* list = NewList(1, kZoneEntry);
    if (!list) return nullptr;
    list[2] = uint8_t(sizeof kZoneName - 1);
    std::memcpy(list + 3, kZoneName, sizeof kZoneName - 1);
    if (current) *current = 1;
    return list;
}

uint8_t* WINAPI NetListHosts(const uint8_t* zone, net::BrowseProc, int32_t) {
    if (!zone || !(SameText(zone, kZoneName) || SameText(zone, "*"))) return nullptr;
    uint8_t* list =
        NewList(uint16_t(1 + g_extraHosts.size()), kHostEntry * (1 + g_extraHosts.size()));
    if (!list) return nullptr;
    std::memcpy(list + 2, kHostAddress, kAddressBytes);
    list[2 + kAddressBytes] = uint8_t(sizeof kHostName - 1);
    std::memcpy(list + 3 + kAddressBytes, kHostName, sizeof kHostName - 1);
    for (size_t i = 0; i < g_extraHosts.size(); ++i)
        std::memcpy(list + 2 + (i + 1) * kHostEntry, g_extraHosts[i].entry.data(), kHostEntry);
    return list;
}

const ExtraHost* FindExtraHost(const uint8_t* address) {
    for (const ExtraHost& h : g_extraHosts)
        if (std::memcmp(h.entry.data(), address, kAddressBytes) == 0) return &h;
    return nullptr;
}

int16_t WINAPI NetPublishFiles(const uint8_t* list, uint32_t length, net::BrowseProc, int32_t) {
    g_published.assign(list, list + length);
    return g_publishError;
}

uint8_t* WINAPI NetListHostFiles(const uint8_t* address, uint16_t* length, net::BrowseProc,
                                 int32_t) {
    if (length) *length = 0;
    if (const ExtraHost* extra = address ? FindExtraHost(address) : nullptr) {
        auto* copy = static_cast<uint8_t*>(std::malloc(std::max<size_t>(extra->files.size(), 1)));
        if (!copy) return nullptr;
        std::memcpy(copy, extra->files.data(), extra->files.size());
        if (length) *length = uint16_t(extra->files.size());
        return copy;
    }
    if (!address || std::memcmp(address, kHostAddress, kAddressBytes) != 0) return nullptr;
    const size_t entries = g_published.size() > 2 ? g_published.size() - 2 : 0;
    uint8_t* list = NewList(kFileListFormat, entries);
    if (!list) return nullptr;
    if (entries) std::memcpy(list + 2, g_published.data() + 2, entries);
    if (length) *length = uint16_t(2 + entries);
    return list;
}

BOOL WINAPI Entry(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

}  // namespace

QX_MODULE_ENTRY(Entry)
QX_NET_MODULE_ORDINAL_TABLE();

#ifndef QX_LOOPBACK_WITHOUT_PRIVACY
// The guests are this process: nothing leaves it.
QX_EXPORT BOOL WINAPI NetConnectionIsPrivate(uint16_t connection) {
    return Find(connection) != nullptr;
}
#endif

// ---- Test controls ----------------------------------------------------------------------

// Called before each wait call of NetCall (none: nothing).
QX_EXPORT void WINAPI LoopbackSetWaitHook(void(WINAPI* hook)()) {
    g_waitHook = hook;
}
// The k-th exchange from now fails and its connection is gone (0: none).
QX_EXPORT void WINAPI LoopbackFailExchange(uint32_t k) {
    g_exchanges = 0;
    g_failAt = k;
}
// The connection whose guest reads no notices from now (0: none), and the
// step called before each wait call while a notice waits for it.
QX_EXPORT void WINAPI LoopbackStallGuest(uint16_t connection, void(WINAPI* step)()) {
    g_stalled = connection;
    g_stallStep = step;
}
// The window messages (0x419 to 0x432) handed to the module so far.
QX_EXPORT uint32_t WINAPI LoopbackWindowMessages() {
    return g_windowMessages;
}
// What publishing the shared files answers from now (0: done).
QX_EXPORT void WINAPI LoopbackFailPublish(int16_t error) {
    g_publishError = error;
}
// Starts (and empties) or stops the record.
QX_EXPORT void WINAPI LoopbackRecordHex(BOOL on) {
    g_recording = on != FALSE;
    if (g_recording) g_record.clear();
}
// The record so far: a line per exchange, "> " and the request's bytes in
// hex, "< " and the reply's. Copies at most room - 1 characters and a zero;
// answers the whole record's length.
QX_EXPORT uint32_t WINAPI LoopbackRecording(char* out, uint32_t room) {
    if (room > 0) {
        const size_t n = std::min<size_t>(g_record.size(), room - 1);
        std::memcpy(out, g_record.data(), n);
        out[n] = 0;
    }
    return uint32_t(g_record.size());
}

// Adds a host after this copy's own: its 76-byte list entry (address and
// name) and the bytes its file list answers, kept as given (a list that
// breaks the rules is the point of some tests). Null entry: none any more.
QX_EXPORT void WINAPI LoopbackAddHost(const uint8_t* entry, const uint8_t* files, uint16_t length) {
    if (!entry) {
        g_extraHosts.clear();
        return;
    }
    ExtraHost h;
    h.entry.assign(entry, entry + kHostEntry);
    h.files.assign(files, files + length);
    g_extraHosts.push_back(std::move(h));
}
