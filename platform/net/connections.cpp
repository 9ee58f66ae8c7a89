// Making and ending connections: socket, bind, listen, accept, connect,
// shutdown and closesocket.
#include <algorithm>
#include <cerrno>

#include "net/async_select.h"
#include "net/sockets.h"

using namespace plat::net;

namespace {

SOCKET Refuse(int wsaError) {
    Fail(wsaError);
    return INVALID_SOCKET;
}

// The descriptor is already non-blocking: the connection is made, or under
// way (WSAEWOULDBLOCK; FD_CONNECT tells how it ended).
int ConnectNow(Socket& s, Endpoint to) {
    const int r = host::Connect(s.fd, to);
    if (r < 0 && r != -EINPROGRESS) return Fail(WsaErrorOf(-r));
    {
        Guard guard(TheLock());
        s.bound = true;
        s.connectFailed = false;
        s.connectUnreported = true;
        s.connectResult = 0;
        s.phase = r == 0 ? Phase::Connected : Phase::Connecting;
    }
    Changed(s);
    return r == 0 ? 0 : Fail(WSAEWOULDBLOCK);
}

// Waits until the connection is made or refused; a closesocket from another
// thread ends the wait (its shutdown drops the attempt).
int ConnectAndWait(Socket& s, Endpoint to) {
    BlockingCall call(s);
    if (call.Interrupted()) return Fail(WSAEINTR);
    host::SetNonBlocking(s.fd, true);
    const int r = host::Connect(s.fd, to);
    host::SetNonBlocking(s.fd, false);
    if (r < 0 && r != -EINPROGRESS) return Fail(WsaErrorOf(-r));
    {
        Guard guard(TheLock());
        s.bound = true;
        s.phase = r == 0 ? Phase::Connected : Phase::Connecting;
    }
    for (bool waiting = r != 0; waiting && !call.Interrupted();) {
        host::Watch w{s.fd, host::kWritable, 0};
        const int n = host::Wait(&w, 1, -1);
        Guard guard(TheLock());
        SettleConnect(s, n > 0 ? w.ready : 0);
        waiting = s.phase == Phase::Connecting;
    }
    if (call.Interrupted()) return Fail(WSAEINTR);
    Guard guard(TheLock());
    // The error is this call's answer, not left pending.
    s.pendingError = 0;
    s.connectFailed = false;
    return s.phase == Phase::Connected ? 0 : Fail(s.connectResult);
}

}  // namespace

SOCKET WINAPI socket(int af, int type, int protocol) {
    if (!Started()) return INVALID_SOCKET;
    if (af != AF_INET) return Refuse(WSAEAFNOSUPPORT);
    if (type != SOCK_STREAM) return Refuse(WSAESOCKTNOSUPPORT);
    if (protocol != 0 && protocol != IPPROTO_TCP) return Refuse(WSAEPROTONOSUPPORT);
    const int fd = host::OpenStream();
    if (fd < 0) return Refuse(WsaErrorOf(-fd));
    return Adopt(std::make_shared<Socket>(fd));
}

int WINAPI bind(SOCKET s, const sockaddr* name, int namelen) {
    auto socket = Use(s);
    if (!socket) return SOCKET_ERROR;
    Endpoint at;
    if (const int error = ReadAddress(name, namelen, &at)) return Fail(error);
    // A machine of only the loopback network listens on it alone.
    if (plat::LoopbackOnly() && at.IsAny()) at.address = kLoopbackAddress;
    if (!Reachable(at, "bind to")) return Fail(WSAENETUNREACH);
    Guard guard(TheLock());
    if (socket->bound) return Fail(WSAEINVAL);
    if (const int r = host::Bind(socket->fd, at); r < 0) return Fail(WsaErrorOf(-r));
    socket->bound = true;
    return 0;
}

int WINAPI listen(SOCKET s, int backlog) {
    auto socket = Use(s);
    if (!socket) return SOCKET_ERROR;
    {
        Guard guard(TheLock());
        if (socket->phase == Phase::Connected || socket->phase == Phase::Connecting)
            return Fail(WSAEISCONN);
        if (!socket->bound) return Fail(WSAEINVAL);
        const int r = host::Listen(socket->fd, backlog >= SOMAXCONN ? -1 : std::max(backlog, 1));
        if (r < 0) return Fail(WsaErrorOf(-r));
        socket->phase = Phase::Listening;
    }
    Changed(*socket);
    return 0;
}

SOCKET WINAPI accept(SOCKET s, sockaddr* addr, int* addrlen) {
    auto socket = Use(s);
    if (!socket) return INVALID_SOCKET;
    if (addr && (!addrlen || *addrlen < static_cast<int>(sizeof(sockaddr_in))))
        return Refuse(WSAEFAULT);
    bool nonBlocking;
    {
        Guard guard(TheLock());
        if (socket->phase != Phase::Listening) return Refuse(WSAEINVAL);
        nonBlocking = socket->nonBlocking;
    }
    Endpoint peer;
    int fd;
    {
        BlockingCall call(*socket);
        fd = call.Interrupted() ? -EINTR : host::Accept(socket->fd, &peer, nonBlocking);
        if (call.Interrupted()) {
            if (fd >= 0) host::Close(fd);
            fd = -EINTR;
        }
    }
    Rearm(*socket, FD_ACCEPT);
    if (fd < 0) return Refuse(WsaErrorOf(-fd));

    // The new socket has the listening one's mode and registration.
    auto made = std::make_shared<Socket>(fd);
    made->phase = Phase::Connected;
    made->bound = true;
    made->nonBlocking = nonBlocking;
    const SOCKET accepted = Adopt(made);
    Inherit(*socket, made);
    if (addr) WriteAddress(peer, addr, addrlen);
    return accepted;
}

int WINAPI connect(SOCKET s, const sockaddr* name, int namelen) {
    auto socket = Use(s);
    if (!socket) return SOCKET_ERROR;
    Endpoint to;
    if (const int error = ReadAddress(name, namelen, &to)) return Fail(error);
    if (to.IsAny() || to.port == 0) return Fail(WSAEADDRNOTAVAIL);
    if (!Reachable(to, "connect to")) return Fail(WSAENETUNREACH);
    bool nonBlocking;
    {
        Guard guard(TheLock());
        SettleConnect(*socket, 0);
        switch (socket->phase) {
            case Phase::Listening:
                return Fail(WSAEINVAL);
            case Phase::Connecting:
                return Fail(WSAEALREADY);
            case Phase::Connected:
                return Fail(WSAEISCONN);
            case Phase::Open:
                break;
        }
        nonBlocking = socket->nonBlocking;
    }
    if (const int error = TakeFault(plat::SocketOp::Connect, s)) return Fail(error);
    return nonBlocking ? ConnectNow(*socket, to) : ConnectAndWait(*socket, to);
}

int WINAPI shutdown(SOCKET s, int how) {
    auto socket = Use(s);
    if (!socket) return SOCKET_ERROR;
    if (how < SD_RECEIVE || how > SD_BOTH) return Fail(WSAEINVAL);
    Guard guard(TheLock());
    SettleConnect(*socket, 0);
    if (socket->phase != Phase::Connected) return Fail(WSAENOTCONN);
    // After a reset the host has nothing left to shut down; the directions
    // still end here.
    if (!socket->brokenWith)
        host::Shutdown(socket->fd, how == SD_RECEIVE ? host::Direction::Receive
                                   : how == SD_SEND  ? host::Direction::Send
                                                     : host::Direction::Both);
    if (how != SD_SEND) socket->receiveShut = true;
    if (how != SD_RECEIVE) socket->sendShut = true;
    return 0;
}

int WINAPI closesocket(SOCKET s) {
    if (!Started()) return SOCKET_ERROR;
    return Close(s);
}
