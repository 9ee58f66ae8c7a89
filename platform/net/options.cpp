// ioctlsocket, setsockopt and getsockopt.
#include <cstring>

#include "net/sockets.h"

using namespace plat::net;

namespace {

// How an option's value is held in the caller's buffer, and where it lives.
enum class Kind { Flag, Size, Linger, DontLinger, Error, Type, Listening };
struct OptionRow {
    int level, name;
    Kind kind;
    host::Option option;  // for Flag and Size
    bool readOnly;
};
// An option missing here is refused with WSAENOPROTOOPT in both directions. The rows with {} hold
// the enum's zero value, which is ReuseAddress, so only the Flag and Size cases may read that
// field.
constexpr OptionRow kOptions[] = {
    {SOL_SOCKET, SO_REUSEADDR, Kind::Flag, host::Option::ReuseAddress, false},
    {SOL_SOCKET, SO_KEEPALIVE, Kind::Flag, host::Option::KeepAlive, false},
    {SOL_SOCKET, SO_SNDBUF, Kind::Size, host::Option::SendBuffer, false},
    {SOL_SOCKET, SO_RCVBUF, Kind::Size, host::Option::ReceiveBuffer, false},
    {SOL_SOCKET, SO_LINGER, Kind::Linger, {}, false},
    {SOL_SOCKET, SO_DONTLINGER, Kind::DontLinger, {}, false},
    {SOL_SOCKET, SO_ERROR, Kind::Error, {}, true},
    {SOL_SOCKET, SO_TYPE, Kind::Type, {}, true},
    {SOL_SOCKET, SO_ACCEPTCONN, Kind::Listening, {}, true},
    {IPPROTO_TCP, TCP_NODELAY, Kind::Flag, host::Option::NoDelay, false},
};

// Matches level and name together, since option numbers are only unique within a level. The row is
// static, so the pointer stays good.
const OptionRow* FindOption(int level, int name) {
    for (const OptionRow& row : kOptions)
        if (row.level == level && row.name == name) return &row;
    return nullptr;
}

// Both the least buffer a caller must give and the length getsockopt reports back.
size_t SizeOf(Kind kind) {
    return kind == Kind::Linger ? sizeof(linger) : sizeof(int);
}

// The caller's buffer may be unaligned, hence the copy. setsockopt has already checked that it
// holds at least an int.
int ReadInt(const char* optval) {
    int v;
    std::memcpy(&v, optval, sizeof v);
    return v;
}

// Gives the host's result, a negative errno on failure, which setsockopt turns into a WSA code.
int Set(Socket& s, const OptionRow& row, const char* optval) {
    switch (row.kind) {
        case Kind::Flag:
            // Any non-zero value counts as on and reaches the host as 1.
            return host::SetOption(s.fd, row.option, ReadInt(optval) ? 1 : 0);
        case Kind::Size:
            return host::SetOption(s.fd, row.option, ReadInt(optval));
        case Kind::Linger: {
            linger l;
            std::memcpy(&l, optval, sizeof l);
            // With l_onoff zero the timeout is ignored and -1 turns lingering off; {1, 5} lingers
            // for 5 seconds.
            return host::SetLinger(s.fd, l.l_onoff ? l.l_linger : -1);
        }
        case Kind::DontLinger: {
            // Turns lingering off, or back on with the timeout it had.
            int seconds = -1;
            if (const int r = host::GetLinger(s.fd, &seconds); r < 0) return r;
            return host::SetLinger(s.fd, ReadInt(optval) ? -1 : seconds < 0 ? 0 : seconds);
        }
        // Only the read-only kinds get here, and setsockopt refuses those before calling Set.
        default:
            return 0;
    }
}

// The option's value as the caller's buffer holds it, or a host error (< 0).
int Get(Socket& s, const OptionRow& row, linger* lingerOut) {
    switch (row.kind) {
        case Kind::Flag: {
            const int v = host::GetOption(s.fd, row.option);
            // Reduced to 0 or 1, while a negative value still means a host error.
            return v < 0 ? v : v != 0;
        }
        case Kind::Size: {
            // The host reports twice what was asked (its own bookkeeping
            // included); the program gets back what it set.
            const int v = host::GetOption(s.fd, row.option);
            // A buffer set to 8192 is reported by the host as 16384 and comes back as 8192.
            return v < 0 ? v : v / 2;
        }
        case Kind::Linger:
        case Kind::DontLinger: {
            int seconds = -1;
            if (const int r = host::GetLinger(s.fd, &seconds); r < 0) return r;
            *lingerOut = linger{static_cast<u_short>(seconds >= 0),
                                static_cast<u_short>(seconds >= 0 ? seconds : 0)};
            // This is the SO_DONTLINGER answer, 1 when lingering is off. With 5 seconds set,
            // lingerOut becomes {1, 5} and the result is 0; with -1 they are {0, 0} and 1.
            return seconds < 0;
        }
        case Kind::Error: {
            Guard guard(TheLock());
            // Settled first, so that the error of a connect that has just failed is already in
            // pendingError when it is read.
            SettleConnect(s, 0);
            const int error = s.pendingError;
            // Read and cleared under one lock, so two threads asking at once cannot both get the
            // same error.
            s.pendingError = 0;
            return error;
        }
        case Kind::Type:
            return SOCK_STREAM;
        case Kind::Listening: {
            Guard guard(TheLock());
            return s.phase == Phase::Listening;
        }
    }
    return 0;
}

}  // namespace

int WINAPI setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
    auto socket = Use(s);
    if (!socket) return SOCKET_ERROR;
    const OptionRow* row = FindOption(level, optname);
    // A read-only option gets the same code as an unknown one.
    if (!row || row->readOnly) return Fail(WSAENOPROTOOPT);
    // A longer buffer is accepted; only the first SizeOf bytes are read.
    if (!optval || optlen < static_cast<int>(SizeOf(row->kind))) return Fail(WSAEFAULT);
    if (const int r = Set(*socket, *row, optval); r < 0) return Fail(WsaErrorOf(-r));
    return 0;
}

int WINAPI getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
    auto socket = Use(s);
    if (!socket) return SOCKET_ERROR;
    const OptionRow* row = FindOption(level, optname);
    if (!row) return Fail(WSAENOPROTOOPT);
    const size_t size = SizeOf(row->kind);
    // Checked before Get, because reading SO_ERROR clears it: a call with too small a buffer must
    // not lose the error.
    if (!optval || !optlen || *optlen < static_cast<int>(size)) return Fail(WSAEFAULT);
    linger l{};
    const int v = Get(*socket, *row, &l);
    if (v < 0) return Fail(WsaErrorOf(-v));
    // For SO_LINGER the answer is the structure Get filled, and v only tells that it did not fail.
    if (row->kind == Kind::Linger)
        std::memcpy(optval, &l, sizeof l);
    else
        std::memcpy(optval, &v, sizeof v);
    *optlen = static_cast<int>(size);
    return 0;
}

int WINAPI ioctlsocket(SOCKET s, long cmd, u_long* argp) {
    auto socket = Use(s);
    if (!socket) return SOCKET_ERROR;
    if (!argp) return Fail(WSAEFAULT);
    if (cmd == FIONBIO) {
        // Held across the check, the host call and the flag, so that nonBlocking agrees with the
        // descriptor and no registration changes in between.
        Guard guard(TheLock());
        const bool on = *argp != 0;
        // WSAAsyncSelect keeps the socket non-blocking until it is turned off.
        if (!on && socket->async.events) return Fail(WSAEINVAL);
        if (const int r = host::SetNonBlocking(socket->fd, on); r < 0) return Fail(WsaErrorOf(-r));
        // Set only once the host has agreed. send and recv choose between waiting and returning at
        // once by this flag.
        socket->nonBlocking = on;
        return 0;
    }
    // Needs no lock: the descriptor number is const and the socket reference keeps it open.
    if (cmd == FIONREAD) {
        const int n = host::BytesWaiting(socket->fd);
        if (n < 0) return Fail(WsaErrorOf(-n));
        *argp = static_cast<u_long>(n);
        return 0;
    }
    return Fail(WSAEINVAL);
}
