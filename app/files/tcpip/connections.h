// One TCP connection inside TLS: its socket, its TLS link and the
// conversation, moved forward by Pump without ever blocking.
//
// Thread: the program's main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "session.h"
#include "tls_link.h"
#include "win/winsock.h"

namespace tcpnet {

using Clock = std::chrono::steady_clock;
// Connecting, the handshake and the hellos.
constexpr auto kConnectTime = std::chrono::seconds(5);

struct Connection {
    Connection(uint16_t connectionId, SOCKET s, bool host)
        : id(connectionId),
          socket(s),
          hostSide(host),
          session(host ? Session::Role::kHost : Session::Role::kGuest) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    uint16_t id;
    SOCKET socket;
    bool hostSide;
    TlsLink tls;
    Session session;
    std::vector<uint8_t> outgoing;  // TLS bytes the socket has not taken yet
    bool secured = false;           // handshake done
    bool helloSent = false;
    bool announced = false;  // host side: handed to the program as a guest
    bool gone = false;
    Clock::time_point deadline;  // for the handshake and the hellos
};

// Called for each frame sent, with its payload (the test record).
using FrameObserver = std::function<void(char direction, FrameType, std::span<const uint8_t>)>;
void SetFrameObserver(FrameObserver observer);

// Reads what waits, moves TLS and the conversation on, sends what it can.
// A broken protocol, a TLS failure, the peer's end or a missed deadline
// before the hellos mark the connection gone.
void Pump(Connection& c);
// Queues a frame and sends what the socket takes; false when gone.
bool SendFrame(Connection& c, FrameType type, std::span<const uint8_t> payload);
// The hello: the module's version and this station's identity.
bool SendHello(Connection& c, const std::string& identity);
// Waits up to `wait` for a socket to become readable (or writable while
// bytes wait to be sent); the sockets are not changed.
void WaitForSockets(const std::vector<Connection*>& connections, std::chrono::milliseconds wait);
// Non-blocking, with the module's messages to the frame window when it has one.
bool PrepareSocket(SOCKET s, HWND frame, UINT message, long events);

}  // namespace tcpnet
