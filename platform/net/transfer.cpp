// send and recv.
#include <cerrno>

#include "net/async_select.h"
#include "net/sockets.h"

using namespace plat::net;

namespace {

// What a transfer may do now: 0, or the code it fails with before reaching
// the host; and whether it waits.
int Check(Socket& s, bool sending, bool* nonBlocking) {
    Guard guard(TheLock());
    SettleConnect(s, 0);
    *nonBlocking = s.nonBlocking;
    if (s.phase != Phase::Connected) return WSAENOTCONN;
    if (sending ? s.sendShut : s.receiveShut) return WSAESHUTDOWN;
    return s.brokenWith;
}

// The code of a failed host transfer; a reset is kept, so that every later
// transfer gives it as well.
int Failed(Socket& s, long hostError, bool closedMeanwhile) {
    if (closedMeanwhile) return WSAEINTR;
    const int error = WsaErrorOf(static_cast<int>(-hostError));
    if (error == WSAECONNRESET || error == WSAECONNABORTED) {
        Guard guard(TheLock());
        if (!s.brokenWith) s.brokenWith = error;
    }
    return error;
}

bool BadBuffer(const char* buf, int len) {
    return len < 0 || (!buf && len > 0);
}

}  // namespace

int WINAPI send(SOCKET s, const char* buf, int len, int flags) {
    auto socket = Use(s);
    if (!socket) return SOCKET_ERROR;
    if (BadBuffer(buf, len)) return Fail(WSAEINVAL);
    if (flags & ~MSG_DONTROUTE) return Fail(WSAEOPNOTSUPP);
    bool nonBlocking;
    if (const int error = Check(*socket, true, &nonBlocking)) return Fail(error);
    if (const int error = TakeFault(plat::SocketOp::Send, s)) return Fail(error);
    const auto length = static_cast<size_t>(len);
    if (length == 0) return 0;
    if (nonBlocking) {
        const long n = host::Send(socket->fd, buf, length, true);
        if (n >= 0) return static_cast<int>(n);
        if (n == -EAGAIN || n == -EWOULDBLOCK) Rearm(*socket, FD_WRITE);
        return Fail(Failed(*socket, n, false));
    }
    // Blocking: every byte is handed over before the call returns.
    BlockingCall call(*socket);
    size_t sent = 0;
    while (sent < length) {
        const long n =
            call.Interrupted() ? -EINTR : host::Send(socket->fd, buf + sent, length - sent, false);
        if (n < 0) return Fail(Failed(*socket, n, call.Interrupted()));
        sent += static_cast<size_t>(n);
    }
    return static_cast<int>(sent);
}

int WINAPI recv(SOCKET s, char* buf, int len, int flags) {
    auto socket = Use(s);
    if (!socket) return SOCKET_ERROR;
    if (BadBuffer(buf, len)) return Fail(WSAEINVAL);
    if (flags & ~(MSG_PEEK | MSG_DONTROUTE)) return Fail(WSAEOPNOTSUPP);
    bool nonBlocking;
    if (const int error = Check(*socket, false, &nonBlocking)) return Fail(error);
    if (const int error = TakeFault(plat::SocketOp::Receive, s)) return Fail(error);
    long n;
    bool interrupted;
    {
        BlockingCall call(*socket);
        n = call.Interrupted() ? -EINTR
                               : host::Receive(socket->fd, buf, static_cast<size_t>(len),
                                               (flags & MSG_PEEK) != 0, nonBlocking);
        interrupted = !nonBlocking && call.Interrupted();
    }
    // recv re-enables FD_READ whatever it found; more waiting posts it again.
    Rearm(*socket, FD_READ);
    if (interrupted) return Fail(WSAEINTR);
    if (n < 0) return Fail(Failed(*socket, n, false));
    return static_cast<int>(n);
}
