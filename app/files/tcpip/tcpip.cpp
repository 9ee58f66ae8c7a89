// TCPIP.NET: a networking module over TCP on IPv4, every connection inside
// TLS 1.3. A host listens (settings "4.0 TCP") with a key pair made at its
// first start; a guest connects only to hosts of the user's hosts file and
// accepts a host whose certificate's SHA-256 is the one listed there, or
// one the user accepted before (asked once, remembered). Requests, replies
// and notices travel as frames (session.h). The network has no zones: its
// hosts are the hosts file's.
//
// Test controls, exported by name and never used by the program: a hex
// record of the frames' payloads, a failing k-th exchange, the listening
// port and the host's fingerprint.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/files/net_entries.h"
#include "connections.h"
#include "host_list.h"
#include "tls_link.h"
#include "win/dialogs.h"
#include "win/modules.h"

namespace {

using namespace tcpnet;
using std::chrono::milliseconds;

// Errors the program knows.
constexpr int16_t kRefused = -1068;
constexpr int16_t kConnectionGone = -1070;
constexpr int16_t kFailed = -1071;
constexpr int16_t kNoReply = -1072;
// The module's window messages to the frame.
constexpr UINT kListenMessage = 0x419;
constexpr UINT kConnectionMessage = 0x41A;
constexpr long kConnectionEvents = FD_READ | FD_WRITE | FD_CLOSE;
// The wait call-back runs at least this often while a call waits.
constexpr milliseconds kTick(16);
// A published list: its format word, its entries, at most so many of them.
constexpr uint16_t kFileListFormat = 0x200;
constexpr size_t kFileEntry = 36;
constexpr size_t kMaxPublished = 50;
constexpr size_t kHostEntry = 76;

struct Module {
    Settings settings;
    HWND frame = nullptr;
    SOCKET listener = INVALID_SOCKET;
    ssl_ctx_st* hostContext = nullptr;
    ssl_ctx_st* guestContext = nullptr;
    std::string fingerprint;
    std::map<uint16_t, std::unique_ptr<Connection>> connections;
    uint16_t nextId = 1;
    // Nothing published yet: the format word alone, little-endian as a
    // published list brings it.
    std::vector<uint8_t> published{0x00, 0x02};
    bool started = false;
};
Module g;

// Test controls.
uint32_t g_failAt = 0;
uint32_t g_exchanges = 0;
bool g_recording = false;
std::string g_record;

void RecordFrame(char direction, FrameType type, std::span<const uint8_t> payload) {
    if (!g_recording) return;
    static const char kHex[] = "0123456789ABCDEF";
    g_record += direction;
    g_record += ' ';
    g_record += char('0' + int(type));
    g_record += ' ';
    for (uint8_t b : payload) {
        g_record += kHex[b >> 4];
        g_record += kHex[b & 15];
    }
    g_record += '\n';
}

std::string StationIdentity() {
    char name[256] = {};
    if (gethostname(name, sizeof name) != 0) return "TCP/IP";
    return std::string(name).substr(0, 31);
}

Connection* Find(uint16_t id) {
    auto it = g.connections.find(id);
    return it == g.connections.end() ? nullptr : it->second.get();
}

uint16_t NewId() {
    while (g.nextId == 0 || g.connections.count(g.nextId)) ++g.nextId;
    return g.nextId++;
}

void SetReason(uint8_t* buffer, const std::string& text) {
    const size_t n = std::min<size_t>(text.size(), 255);
    buffer[0] = uint8_t(n);
    std::memcpy(buffer + 1, text.data(), n);
}

// Host side: new connections taken, every connection moved on, the
// hellos answered; a connection gone before the program knew of it is
// forgotten here.
void AcceptPending() {
    if (g.listener == INVALID_SOCKET) return;
    for (;;) {
        SOCKET s = accept(g.listener, nullptr, nullptr);
        if (s == INVALID_SOCKET) break;
        auto c = std::make_unique<Connection>(NewId(), s, true);
        c->deadline = Clock::now() + kConnectTime;
        if (!PrepareSocket(s, g.frame, kConnectionMessage, kConnectionEvents) ||
            !c->tls.Start(g.hostContext, true))
            continue;
        const uint16_t id = c->id;
        g.connections[id] = std::move(c);
    }
}

void AnswerListQuestions(Connection& c) {
    for (; c.session.listQuestions > 0; --c.session.listQuestions)
        SendFrame(c, FrameType::kListAnswer, g.published);
}

void Service() {
    AcceptPending();
    for (auto it = g.connections.begin(); it != g.connections.end();) {
        Connection& c = *it->second;
        Pump(c);
        if (c.hostSide && c.session.helloReceived() && !c.helloSent)
            SendHello(c, StationIdentity());
        if (c.hostSide) AnswerListQuestions(c);
        if (c.hostSide && c.gone && !c.announced)
            it = g.connections.erase(it);
        else
            ++it;
    }
}

bool SomethingWaits() {
    for (auto& [id, c] : g.connections) {
        if (c->hostSide && (!c->session.calls().empty() || (c->gone && c->announced) ||
                            (c->session.helloReceived() && !c->announced)))
            return true;
        if (!c->hostSide && !c->session.notices().empty()) return true;
    }
    return false;
}

// Whether the user trusts this host's key: the hosts file's fingerprint,
// else one accepted before; a host never seen is asked about once (then
// `asked`). A key that differs from what is known is refused without asking.
bool Trusted(const HostEntry& host, const std::string& fingerprint, bool* asked) {
    if (fingerprint.empty()) return false;
    if (!host.fingerprint.empty()) return host.fingerprint == fingerprint;
    const std::string known = KnownFingerprint(host.address.data());
    if (!known.empty()) return known == fingerprint;
    const std::string text = "The host \"" + host.name +
                             "\" is not yet known. Its key's fingerprint is\n" + fingerprint +
                             "\nConnect to it and remember its key?";
    *asked = true;
    const bool yes =
        MessageBoxA(g.frame, text.c_str(), "TCP/IP", MB_YESNO | MB_ICONQUESTION) == IDYES;
    return yes && RememberFingerprint(host.address.data(), fingerprint);
}

// Waits for `done` while the caller's tick runs; false at the deadline or
// when the connection is gone.
template <typename Done, typename Tick>
bool WaitFor(Connection& c, Clock::time_point deadline, Done done, Tick tick) {
    for (;;) {
        Pump(c);
        if (done()) return true;
        if (c.gone || Clock::now() > deadline) return false;
        tick();
        Pump(c);
        if (done()) return true;
        WaitForSockets({&c}, kTick);
    }
}

// A guest's connection to a listed host, secured, pinned and greeted.
template <typename Tick>
int16_t OpenConnection(const uint8_t* address, Tick tick, std::unique_ptr<Connection>& out) {
    const auto host = FindHost(g.settings, address);
    if (!host) return kRefused;  // only hosts the user listed
    const auto endpoint = ReadAddress(address);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return kFailed;
    auto c = std::make_unique<Connection>(NewId(), s, false);
    c->deadline = Clock::now() + kConnectTime;
    if (!PrepareSocket(s, nullptr, 0, 0)) return kFailed;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(endpoint->second);
    to.sin_addr.s_addr = htonl(endpoint->first);
    if (connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 &&
        WSAGetLastError() != WSAEWOULDBLOCK)
        return kFailed;
    for (;;) {
        fd_set writable{}, failed{};
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        const timeval wait{0, long(kTick.count()) * 1000};
        if (select(0, nullptr, &writable, &failed, &wait) > 0) {
            if (FD_ISSET(s, &failed)) return kFailed;
            break;
        }
        if (Clock::now() > c->deadline) return kFailed;
        tick();
    }
    int error = 0, size = sizeof error;
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    if (error != 0 || !c->tls.Start(g.guestContext, false)) return kFailed;
    c->tls.Handshake();
    Connection& link = *c;
    if (!WaitFor(
            link, c->deadline, [&] { return link.secured; }, tick))
        return kFailed;
    bool asked = false;
    if (!Trusted(*host, link.tls.PeerFingerprint(), &asked)) return kRefused;
    // The user may read the fingerprint longer than the host waits for the
    // hello: after a yes, connect again, the key now known.
    if (asked) return OpenConnection(address, tick, out);
    SendHello(link, StationIdentity());
    if (!WaitFor(
            link, c->deadline, [&] { return link.session.helloReceived(); }, tick))
        return kFailed;
    // From now on the frame hears of what arrives on it.
    if (g.frame) PrepareSocket(s, g.frame, kConnectionMessage, kConnectionEvents);
    out = std::move(c);
    return 0;
}

void Close(Connection& c) {
    if (!c.gone && c.secured) SendFrame(c, FrameType::kGoodbye, {});
}

// ---- The entries --------------------------------------------------------------------------

void WINAPI NetIdentity(uint8_t* out) {
    const std::string identity = StationIdentity();
    out[0] = uint8_t(identity.size());
    std::memcpy(out + 1, identity.data(), identity.size());
}

void StopEverything() {
    for (auto& [id, c] : g.connections) Close(*c);
    g.connections.clear();
    if (g.listener != INVALID_SOCKET) closesocket(g.listener);
    g.listener = INVALID_SOCKET;
    FreeContext(g.hostContext);
    FreeContext(g.guestContext);
    g.hostContext = g.guestContext = nullptr;
    if (g.started) WSACleanup();
    g = Module{};
}

BOOL WINAPI NetStart(HWND frame, uint8_t* nameBuffer, uint8_t*) {
    StopEverything();
    g.settings = ReadSettings();
    g.frame = frame;
    WSADATA data{};
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) {
        SetReason(nameBuffer, "the TCP/IP network is not available");
        return FALSE;
    }
    g.started = true;
    const std::string pem = HostIdentityPem();
    g.hostContext = pem.empty() ? nullptr : HostContext(pem);
    g.guestContext = GuestContext();
    g.fingerprint = pem.empty() ? std::string() : PemFingerprint(pem);
    if (!g.hostContext || !g.guestContext) {
        StopEverything();
        SetReason(nameBuffer, "the TCP/IP module could not make or read its key");
        return FALSE;
    }
    g.listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(g.settings.port);
    at.sin_addr.s_addr = htonl(g.settings.listenAddress);
    if (g.listener == INVALID_SOCKET ||
        bind(g.listener, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        listen(g.listener, SOMAXCONN) != 0 ||
        !PrepareSocket(g.listener, frame, kListenMessage, FD_ACCEPT)) {
        const std::string port = std::to_string(g.settings.port);
        StopEverything();
        SetReason(nameBuffer, "the TCP/IP port " + port + " is in use");
        return FALSE;
    }
    SetFrameObserver(RecordFrame);
    return TRUE;
}

void WINAPI NetShutdown() {
    StopEverything();
}

void WINAPI NetService() {
    Service();
}

BOOL WINAPI NetSameAddress(const uint8_t* a, const uint8_t* b) {
    return ReadAddress(a) && ReadAddress(b) && SameAddress(a, b);
}

BOOL WINAPI NetWindowMessage(UINT message, WPARAM, LPARAM) {
    if (message != kListenMessage && message != kConnectionMessage) return FALSE;
    Service();
    return SomethingWaits();
}

void WINAPI NetFreeList(uint8_t* list) {
    std::free(list);
}

void WINAPI NetCloseGuest(uint16_t connection) {
    Connection* c = Find(connection);
    if (!c || !c->hostSide) return;
    Close(*c);
    g.connections.erase(connection);
}

uint8_t* WINAPI NetListZones(int16_t* current, net::BrowseProc, int32_t) {
    if (current) *current = 0;
    return nullptr;
}

uint8_t* WINAPI NetListHosts(const uint8_t*, net::BrowseProc, int32_t) {
    const std::vector<HostEntry> hosts = ReadHosts(g.settings);
    auto* list = static_cast<uint8_t*>(std::calloc(1, 2 + hosts.size() * kHostEntry));
    if (!list) return nullptr;
    const auto count = uint16_t(hosts.size());
    std::memcpy(list, &count, sizeof count);
    uint8_t* entry = list + 2;
    for (const HostEntry& h : hosts) {
        std::memcpy(entry, h.address.data(), h.address.size());
        entry[36] = uint8_t(h.name.size());
        std::memcpy(entry + 37, h.name.data(), h.name.size());
        entry += kHostEntry;
    }
    return list;
}

int16_t WINAPI NetPublishFiles(const uint8_t* list, uint32_t length, net::BrowseProc, int32_t) {
    if (!list || length < 2 || (length - 2) % kFileEntry != 0 ||
        uint16_t(list[0] | list[1] << 8) != kFileListFormat)
        return kFailed;
    std::vector<std::vector<uint8_t>> entries;
    for (uint32_t at = 2; at < length; at += kFileEntry) {
        if (list[at] > 31) return kFailed;
        entries.emplace_back(list + at, list + at + kFileEntry);
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.begin() + 1, a.begin() + 1 + a[0], b.begin() + 1,
                                            b.begin() + 1 + b[0]);
    });
    if (entries.size() > kMaxPublished) entries.resize(kMaxPublished);
    // The list goes out as it came: the format word in the machine's order.
    g.published.assign(list, list + 2);
    for (const auto& e : entries) g.published.insert(g.published.end(), e.begin(), e.end());
    return 0;
}

uint8_t* WINAPI NetListHostFiles(const uint8_t* address, uint16_t* length, net::BrowseProc browse,
                                 int32_t) {
    if (length) *length = 0;
    auto tick = [browse] {
        if (browse) browse(nullptr);
    };
    std::unique_ptr<Connection> c;
    if (OpenConnection(address, tick, c) != 0) return nullptr;
    SendFrame(*c, FrameType::kListQuestion, {});
    Connection& link = *c;
    const bool answered = WaitFor(
        link, Clock::now() + milliseconds(g.settings.requestTimeoutMs),
        [&] { return link.session.listAnswered(); }, tick);
    Close(link);
    const std::vector<uint8_t>& answer = link.session.listAnswer();
    if (!answered || answer.size() < 2 || (answer.size() - 2) % kFileEntry != 0) return nullptr;
    auto* list = static_cast<uint8_t*>(std::malloc(answer.size()));
    if (!list) return nullptr;
    std::memcpy(list, answer.data(), answer.size());
    if (length) *length = uint16_t(answer.size());
    return list;
}

void WINAPI NetSendNotice(uint16_t connection, const uint8_t* notice, uint16_t length,
                          net::NoticeWaitProc wait, net::NoticeWaitRecord* record) {
    Connection* c = Find(connection);
    if (!c || !c->hostSide || c->gone) return;
    SendFrame(*c, FrameType::kNotice, std::span(notice, length));
    // While the guest's socket is full the program decides whether to wait;
    // a guest that reads nothing for a whole request time-out is given up,
    // so that no guest holds its host for ever.
    const auto deadline = Clock::now() + milliseconds(g.settings.requestTimeoutMs);
    while ((c = Find(connection)) && !c->gone && !c->outgoing.empty()) {
        if (Clock::now() > deadline) {
            c->gone = true;
            return;
        }
        if (wait) wait(record);
        if (!(c = Find(connection))) return;
        WaitForSockets({c}, kTick);
        Pump(*c);
    }
}

void WINAPI NetReceiveNotices(uint8_t* buffer, int16_t room, net::NoticeProc notice, net::WaitProc,
                              net::WaitRecord*) {
    Service();
    std::vector<uint16_t> guests;
    for (auto& [id, c] : g.connections)
        if (!c->hostSide) guests.push_back(id);
    for (uint16_t id : guests) {
        while (Connection* c = Find(id)) {
            auto& queue = c->session.notices();
            if (queue.empty()) break;
            const std::vector<uint8_t> n = std::move(queue.front());
            queue.pop_front();
            if (room <= 0 || n.size() > size_t(room)) continue;
            std::memcpy(buffer, n.data(), n.size());
            notice(id, buffer, uint16_t(n.size()));
        }
    }
}

int16_t WINAPI NetConnect(const uint8_t* address, uint16_t* connection, net::WaitProc wait,
                          net::WaitRecord* record) {
    *connection = 0;
    std::unique_ptr<Connection> c;
    const int16_t error = OpenConnection(
        address, [&] { wait(record); }, c);
    if (error != 0) return error;
    *connection = c->id;
    g.connections[c->id] = std::move(c);
    return 0;
}

void WINAPI NetDisconnect(uint16_t connection, net::BrowseProc, int32_t) {
    Connection* c = Find(connection);
    if (!c || c->hostSide) return;
    Close(*c);
    g.connections.erase(connection);
}

int16_t WINAPI NetCall(uint16_t connection, uint8_t* buffer, uint16_t* length, net::WaitProc wait,
                       net::WaitRecord* record) {
    Connection* c = Find(connection);
    if (!c || c->hostSide || c->gone || *length > kMaxPayload || c->session.callOutstanding())
        return kConnectionGone;
    if (++g_exchanges == g_failAt) {
        c->gone = true;
        return kConnectionGone;
    }
    c->session.NoteCallSent();
    if (!SendFrame(*c, FrameType::kCall, std::span(buffer, *length))) return kConnectionGone;
    const auto deadline = Clock::now() + milliseconds(g.settings.requestTimeoutMs);
    // The reply is waited for on the socket itself, blocking; the wait
    // call-back (the program's polling step, its cursor and its cancel)
    // runs after each tick without one, so that a reply that comes at once
    // costs no polling step. The call-back may serve this copy's own
    // guests: the connection is looked up again after each.
    for (;;) {
        WaitForSockets({c}, kTick);
        Pump(*c);
        if (c->session.replyReady()) break;
        if (!c->gone) {
            wait(record);
            if (!(c = Find(connection))) return kConnectionGone;
            if (c->session.replyReady()) break;
        }
        if (c->gone) return kConnectionGone;
        if (Clock::now() > deadline) {
            // A host that does not answer in time is given up.
            c->gone = true;
            return kNoReply;
        }
    }
    const std::vector<uint8_t> reply = c->session.TakeReply();
    RecordFrame('<', FrameType::kReply, reply);
    *length = uint16_t(reply.size());
    std::copy(reply.begin(), reply.end(), buffer);
    return 0;
}

void WINAPI NetAcceptGuests(net::NewGuestProc newGuest) {
    Service();
    std::vector<uint16_t> fresh;
    for (auto& [id, c] : g.connections)
        if (c->hostSide && !c->announced && !c->gone && c->session.helloReceived()) {
            c->announced = true;
            fresh.push_back(id);
        }
    for (uint16_t id : fresh) newGuest(id);
}

int16_t WINAPI NetServeGuest(uint16_t connection, net::ServeProc serve) {
    Connection* c = Find(connection);
    if (!c || !c->hostSide) return kConnectionGone;
    Pump(*c);
    // The serve call-back's transfer buffer, a whole request's room.
    static std::array<uint8_t, kMaxPayload> buffer;
    while (!c->gone && !c->session.calls().empty()) {
        std::vector<uint8_t> call = std::move(c->session.calls().front());
        c->session.calls().pop_front();
        RecordFrame('<', FrameType::kCall, call);
        std::copy(call.begin(), call.end(), buffer.begin());
        uint16_t length = uint16_t(call.size());
        serve(buffer.data(), &length);
        if (!(c = Find(connection))) return kConnectionGone;
        if (length > kMaxPayload) length = 0;
        SendFrame(*c, FrameType::kReply, std::span(buffer.data(), length));
        Pump(*c);
    }
    return c->gone ? kConnectionGone : int16_t(0);
}

BOOL WINAPI Entry(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

}  // namespace

QX_MODULE_ENTRY(Entry)
QX_NET_MODULE_ORDINAL_TABLE();

// Every connection this module makes runs inside TLS with the host's
// pinned certificate: true for any connection it holds.
QX_EXPORT BOOL WINAPI NetConnectionIsPrivate(uint16_t connection) {
    return Find(connection) != nullptr;
}

// ---- Test controls ----------------------------------------------------------------------

// Starts (and empties) or stops the record.
QX_EXPORT void WINAPI TcpRecordHex(BOOL on) {
    g_recording = on != FALSE;
    if (g_recording) g_record.clear();
}
// The record so far: a line per frame, "> " sent or "< " taken, the frame's
// type digit, a space and its payload in hex. Copies at most room - 1
// characters and a zero; answers the whole record's length.
QX_EXPORT uint32_t WINAPI TcpRecording(char* out, uint32_t room) {
    if (room > 0) {
        const size_t n = std::min<size_t>(g_record.size(), room - 1);
        std::memcpy(out, g_record.data(), n);
        out[n] = 0;
    }
    return uint32_t(g_record.size());
}
// The k-th call from now fails and its connection is gone (0: none).
QX_EXPORT void WINAPI TcpFailExchange(uint32_t k) {
    g_exchanges = 0;
    g_failAt = k;
}
// The port the host listens on (0 when not started).
QX_EXPORT uint16_t WINAPI TcpListeningPort() {
    sockaddr_in at{};
    int size = sizeof at;
    if (g.listener == INVALID_SOCKET ||
        getsockname(g.listener, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        return 0;
    return ntohs(at.sin_port);
}
// The host's fingerprint ("sha256:" and hex), zero-ended, in 72 bytes.
QX_EXPORT void WINAPI TcpHostFingerprint(char* out72) {
    const size_t n = std::min<size_t>(g.fingerprint.size(), 71);
    std::memcpy(out72, g.fingerprint.data(), n);
    out72[n] = 0;
}
