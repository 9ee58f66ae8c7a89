// Moving one connection on.
#include "connections.h"

#include <algorithm>

namespace tcpnet {
namespace {

// Moves a TLS connection forward without waiting on the socket. Pump carries received bytes
// through the TLS link into the session; SendFrame goes the other way, through the TLS link into
// the outgoing buffer, which Flush empties as far as the socket allows. Failures are recorded in
// the connection's gone flag, after which Pump and SendFrame do nothing more.
FrameObserver g_observer;

void Flush(Connection& c) {
    c.tls.TakeCipher(c.outgoing);
    size_t sent = 0;
    // Whatever the socket refuses stays at the front of outgoing, so the next Flush continues with
    // the right byte of the TLS stream.
    while (sent < c.outgoing.size()) {
        const int n = send(c.socket, reinterpret_cast<const char*>(c.outgoing.data() + sent),
                           int(std::min<size_t>(c.outgoing.size() - sent, 1 << 20)), 0);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (WSAGetLastError() != WSAEWOULDBLOCK) c.gone = true;
        break;
    }
    c.outgoing.erase(c.outgoing.begin(), c.outgoing.begin() + std::ptrdiff_t(sent));
}

}  // namespace

Connection::~Connection() {
    if (socket != INVALID_SOCKET) closesocket(socket);
}

void SetFrameObserver(FrameObserver observer) {
    g_observer = std::move(observer);
}

void Pump(Connection& c) {
    if (c.gone) return;
    bool ended = false;
    uint8_t buffer[16384];
    for (;;) {
        const int n = recv(c.socket, reinterpret_cast<char*>(buffer), sizeof buffer, 0);
        if (n > 0) {
            c.tls.PutCipher(buffer, size_t(n));
            // A short read took all that waited: the next would block.
            if (size_t(n) < sizeof buffer) break;
            continue;
        }
        // The end is only noted here, so that bytes received before it are still decrypted and
        // given to the session below.
        ended = n == 0 || WSAGetLastError() != WSAEWOULDBLOCK;
        break;
    }
    if (!c.secured) {
        const int step = c.tls.Handshake();
        if (step < 0) c.gone = true;
        c.secured = step > 0;
    }
    // Runs in the same pass that finishes the handshake, since frames may have arrived right
    // behind it.
    if (c.secured && !c.gone) {
        std::vector<uint8_t> plain;
        const bool open = c.tls.ReadPlain(plain);
        if (!c.session.Receive(plain)) c.gone = true;
        if (!open || c.session.goodbyeReceived()) ended = true;
    }
    if (!c.gone) Flush(c);
    if (ended) c.gone = true;
    // The deadline stops counting once the peer's hello is in.
    if (!c.session.helloReceived() && Clock::now() > c.deadline) c.gone = true;
}

bool SendFrame(Connection& c, FrameType type, std::span<const uint8_t> payload) {
    // A frame before the handshake is refused, not queued.
    if (c.gone || !c.secured || payload.size() > kMaxPayload) return false;
    if (g_observer) g_observer('>', type, payload);
    const std::vector<uint8_t> frame = EncodeFrame(type, payload);
    if (!c.tls.WritePlain(frame.data(), frame.size())) c.gone = true;
    if (!c.gone) Flush(c);
    // True may still leave bytes in outgoing; a later Pump sends them.
    return !c.gone;
}

bool SendHello(Connection& c, const std::string& identity) {
    std::vector<uint8_t> hello{uint8_t(kModuleVersion >> 8), uint8_t(kModuleVersion & 0xFF)};
    const size_t n = std::min<size_t>(identity.size(), 63);
    hello.push_back(uint8_t(n));
    hello.insert(hello.end(), identity.begin(), identity.begin() + std::ptrdiff_t(n));
    c.helloSent = true;
    return SendFrame(c, FrameType::kHello, hello);
}

void WaitForSockets(const std::vector<Connection*>& connections, std::chrono::milliseconds wait) {
    fd_set readable{}, writable{};
    for (const Connection* c : connections) {
        if (c->gone || readable.fd_count >= FD_SETSIZE) continue;
        FD_SET(c->socket, &readable);
        if (!c->outgoing.empty()) FD_SET(c->socket, &writable);
    }
    // Winsock's select fails when given no sockets, so this returns at once without waiting.
    if (readable.fd_count == 0) return;
    const long micros = long(std::chrono::duration_cast<std::chrono::microseconds>(wait).count());
    const timeval timeout{micros / 1000000, micros % 1000000};
    select(0, &readable, writable.fd_count ? &writable : nullptr, nullptr, &timeout);
}

bool PrepareSocket(SOCKET s, HWND frame, UINT message, long events) {
    const BOOL on = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    // WSAAsyncSelect makes the socket non-blocking by itself; the ioctl below serves sockets
    // without a window or when that call fails.
    if (frame && WSAAsyncSelect(s, frame, message, events) == 0) return true;
    u_long nonBlocking = 1;
    return ioctlsocket(s, FIONBIO, &nonBlocking) == 0;
}

}  // namespace tcpnet
