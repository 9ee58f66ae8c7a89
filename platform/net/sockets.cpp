// The sockets' lock and list, handles, WSAStartup and the calling thread's
// error.
#include "net/sockets.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "kernel/resets.h"
#include "net/async_select.h"
#include "plat/assert.h"
#include "plat/net.h"
#include "user/queue.h"
#include "win/errors.h"

namespace plat::net {

// Keeps the life of every socket, from Adopt, which gives it a handle and lists it, to Close,
// which takes both away. The calls pass through Use, which demands a WSAStartup in force and
// returns a shared reference; the descriptor closes when the last reference goes. The startup
// count decides when everything ends: the WSACleanup that brings it to zero closes all sockets
// still listed. State changes happen under TheLock, the count and the closing flags being atomics.
std::atomic<int> startups{0};  // WSAStartup calls not yet cleaned up

namespace {

// Never destroyed: static objects of other modules may close sockets while
// the process exits.
std::map<SOCKET, std::shared_ptr<Socket>>& OpenList() {
    static auto* list = new std::map<SOCKET, std::shared_ptr<Socket>>;
    return *list;
}

// Handed to ReleaseHandle so that closesocket cannot release a handle of some other kernel object,
// as all share one table.
bool IsSocket(const KernelObject& o) {
    return dynamic_cast<const Socket*>(&o) != nullptr;
}

}  // namespace

SocketsLock& TheLock() {
    static auto* lock = new SocketsLock;
    return *lock;
}

// Runs when the last reference goes, so a call still using the descriptor cannot find its number
// reused for another connection.
Socket::~Socket() {
    host::Close(fd);
}

int Fail(int wsaError) {
    SetLastError(static_cast<DWORD>(wsaError));
    return SOCKET_ERROR;
}

bool Started() {
    if (startups.load() > 0) return true;
    Fail(WSANOTINITIALISED);
    return false;
}

std::shared_ptr<Socket> Use(SOCKET s) {
    if (!Started()) return nullptr;
    auto socket = FindHandleOf<Socket>(reinterpret_cast<HANDLE>(s));
    if (!socket) Fail(WSAENOTSOCK);
    return socket;
}

SOCKET Adopt(std::shared_ptr<Socket> socket) {
    Guard guard(TheLock());
    const auto s = reinterpret_cast<SOCKET>(NewHandle(socket));
    // Set before the move below empties the pointer.
    socket->handle = s;
    OpenList().emplace(s, std::move(socket));
    return s;
}

int Close(SOCKET s) {
    // Looked up directly instead of through Use: WSACleanup has already lowered the count to zero
    // when CloseAll gets here.
    auto socket = FindHandleOf<Socket>(reinterpret_cast<HANDLE>(s));
    if (!socket || ReleaseHandle(reinterpret_cast<HANDLE>(s), IsSocket) != ERROR_SUCCESS)
        return Fail(WSAENOTSOCK);
    std::vector<std::pair<HWND, UINT>> postedTo;
    {
        Guard guard(TheLock());
        OpenList().erase(s);
        // Stored before blockedCalls is read below, while a BlockingCall raises that count before
        // it looks at closing. Whichever comes first, either the call sees the flag or Close sees
        // the call and shuts the connection down.
        socket->closing.store(true);
        Unwatch(*socket);
        postedTo.swap(socket->postedTo);
    }
    // No message for it is posted from now on; those waiting are dropped.
    for (const auto& [window, message] : postedTo)
        user::DropPosted(window, message, static_cast<WPARAM>(s));
    // A call blocked on it ends (the descriptor itself is closed when the
    // last call using it returns).
    if (socket->blockedCalls.load() > 0) host::Shutdown(socket->fd, host::Direction::Both);
    return 0;
}

void CloseAll() {
    // Copied out first, since Close takes the same non-recursive lock and erases from the list.
    std::vector<SOCKET> open;
    {
        Guard guard(TheLock());
        for (const auto& [s, socket] : OpenList()) open.push_back(s);
    }
    for (SOCKET s : open) Close(s);
}

void SettleConnect(Socket& s, unsigned ready) {
    QX_ASSERT(TheLock().HeldByMe());
    if (s.phase != Phase::Connecting) return;
    if (!ready) {
        host::Watch w{s.fd, host::kWritable, 0};
        // A timeout of 0 only looks, so the lock is never held through a wait.
        if (host::Wait(&w, 1, 0) <= 0) return;
        ready = w.ready;
    }
    if (!(ready & (host::kWritable | host::kHungUp | host::kFailed))) return;
    // Taking the error clears it at the host, so it is kept in pendingError for SO_ERROR to
    // report.
    const int error = host::TakeError(s.fd);
    s.connectResult = error ? WsaErrorOf(error) : 0;
    // A failed connect leaves the socket open rather than closed.
    s.phase = error ? Phase::Open : Phase::Connected;
    s.connectFailed = error != 0;
    s.pendingError = s.connectResult;
}

int OpenCount() {
    Guard guard(TheLock());
    return static_cast<int>(OpenList().size());
}

}  // namespace plat::net

using namespace plat::net;

namespace {

constexpr WORD kVersion = MAKEWORD(1, 1);

void Describe(LPWSADATA data) {
    *data = WSADATA{};
    data->wVersion = kVersion;
    data->wHighVersion = kVersion;
    std::snprintf(data->szDescription, sizeof data->szDescription,
                  "Windows Sockets 1.1 over the host's TCP/IP");
    std::snprintf(data->szSystemStatus, sizeof data->szSystemStatus, "Running");
    data->iMaxSockets = 32767;
    data->iMaxUdpDg = 0;  // no datagrams
}

}  // namespace

int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
    if (!lpWSAData) return WSAEFAULT;
    Describe(lpWSAData);
    const int major = LOBYTE(wVersionRequested), minor = HIBYTE(wVersionRequested);
    // The major version is the low byte: 0x0101 (1.1) and 0x0002 (2.0) pass and are offered 1.1,
    // 0x0001 (1.0) is refused.
    if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
    startups.fetch_add(1);
    return 0;
}

int WINAPI WSACleanup(void) {
    int now = startups.load();
    do {
        // A failed exchange reloads now, so the zero check is repeated and the count cannot drop
        // below zero.
        if (now == 0) return Fail(WSANOTINITIALISED);
    } while (!startups.compare_exchange_weak(now, now - 1));
    // now is the count before this call, so 1 means the last startup has just been undone.
    if (now == 1) CloseAll();
    return 0;
}

int WINAPI WSAGetLastError(void) {
    // Socket errors share the thread's ordinary last error, so any later call that sets it
    // replaces them.
    return static_cast<int>(GetLastError());
}

void WINAPI WSASetLastError(int iError) {
    SetLastError(static_cast<DWORD>(iError));
}

namespace plat {

int OpenSocketCount() {
    return net::OpenCount();
}

void ResetSockets() {
    net::CloseAll();
    // Zeroed whatever the count was; CloseAll works without a startup in force.
    net::startups.store(0);
    ClearSocketFaults();
    SetLoopbackOnly(true);
}

namespace {
const ResetRegistration kSocketsReset{ResetStage::Sockets, ResetSockets};
}  // namespace

}  // namespace plat
