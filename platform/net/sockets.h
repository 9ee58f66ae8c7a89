// The sockets' state (internal to the platform layer): each socket is a
// kernel object whose handle is its SOCKET value (kernel/handles.h: one
// table, values never reused), and the list of those open, under the
// sockets' lock.
//
// The lock guards every socket's state below, the list and the
// WSAAsyncSelect registrations. It is never held while a call waits on the
// network. Messages are posted while it is held (so that a closesocket that
// took it knows none follows), so it is taken before the window manager's.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "kernel/handles.h"
#include "net/endpoint.h"
#include "net/host_sockets.h"
#include "plat/net.h"
#include "win/winsock.h"

namespace plat::net {

class SocketsLock {
  public:
    void lock() {
        mu_.lock();
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    void unlock() {
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        mu_.unlock();
    }
    bool HeldByMe() const {
        return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

  private:
    std::mutex mu_;
    std::atomic<std::thread::id> owner_{};
};

SocketsLock& TheLock();
using Guard = std::lock_guard<SocketsLock>;

enum class Phase { Open, Listening, Connecting, Connected };

// A WSAAsyncSelect registration. Guarded by the lock.
struct AsyncSelect {
    HWND window = nullptr;
    UINT message = 0;
    long events = 0;  // FD_ bits asked for
    long armed = 0;   // those that may be posted now (a post disarms its bit)
};

class Socket final : public KernelObject {
  public:
    explicit Socket(int descriptor) : fd(descriptor) {}
    ~Socket() override;  // closes the descriptor: no call uses it any more

    bool ClosedByCloseHandle() const override { return false; }  // closesocket closes

    const int fd;
    SOCKET handle = 0;  // set under the lock before the handle is given out

    // Guarded by the lock.
    Phase phase = Phase::Open;
    bool bound = false;
    bool nonBlocking = false;
    bool sendShut = false;           // shutdown(SD_SEND)
    bool receiveShut = false;        // shutdown(SD_RECEIVE)
    bool readEnded = false;          // the stream's end or a reset was seen, nothing left to read
    bool connectFailed = false;      // the last non-blocking connect failed (exceptfds)
    bool connectUnreported = false;  // a non-blocking connect whose FD_CONNECT is not posted
    int connectResult = 0;           // WSA code of the last connect that ended (0: connected)
    int pendingError = 0;            // what SO_ERROR reports (and clears)
    int brokenWith = 0;              // the code every later transfer gives (a reset, a cut)
    AsyncSelect async;
    std::vector<std::pair<HWND, UINT>> postedTo;  // where messages for it may wait

    // Any thread, without the lock.
    std::atomic<int> blockedCalls{0};
    std::atomic<bool> closing{false};  // closesocket took the handle
    std::atomic<bool> watched{false};  // async.events != 0
};

// ---- Calls ---------------------------------------------------------------------
// Sets the thread's error and returns SOCKET_ERROR.
int Fail(int wsaError);
// The WSA code of a host error number (positive).
int WsaErrorOf(int hostError);
// WSAStartup is in force (else sets WSANOTINITIALISED).
bool Started();
// The socket of an open handle after WSAStartup; else nullptr, with
// WSANOTINITIALISED or WSAENOTSOCK set.
std::shared_ptr<Socket> Use(SOCKET s);
// A new handle for a socket on the descriptor, listed as open (INVALID_SOCKET
// and WSAEMFILE when the descriptor is bad: it is closed).
SOCKET Adopt(std::shared_ptr<Socket> socket);
// Closes the handle: WSAENOTSOCK when it names no open socket.
int Close(SOCKET s);
// Every socket open, closed (the last WSACleanup, ResetSockets).
void CloseAll();
int OpenCount();
extern std::atomic<int> startups;  // WSAStartup calls not yet cleaned up

// ---- Addresses -----------------------------------------------------------------
// A caller's sockaddr: WSAEFAULT when it is shorter than a sockaddr_in,
// WSAEAFNOSUPPORT for another family; else 0 and the endpoint.
int ReadAddress(const sockaddr* name, int namelen, Endpoint* out);
// Into a caller's buffer of *namelen bytes (WSAEFAULT when it is shorter
// than a sockaddr_in); *namelen becomes the length written.
int WriteAddress(Endpoint e, sockaddr* name, int* namelen);

// ---- Host controls (plat/net.h) -------------------------------------------------
// The error of a fault that fails this call (0: none); the call is counted.
int TakeFault(SocketOp op, SOCKET s);
// Whether the endpoint may be reached: under loopback only, one outside
// 127.0.0.0/8 is reported to the debug output as the call's (`what`) and
// refused.
bool Reachable(Endpoint e, const char* what);

// A call that may wait on the socket's descriptor. closesocket from another
// thread shuts the connection down, which ends the wait; the call then
// gives WSAEINTR.
class BlockingCall {
  public:
    explicit BlockingCall(Socket& s) : s_(s) { s_.blockedCalls.fetch_add(1); }
    ~BlockingCall() { s_.blockedCalls.fetch_sub(1); }
    BlockingCall(const BlockingCall&) = delete;
    BlockingCall& operator=(const BlockingCall&) = delete;
    bool Interrupted() const { return s_.closing.load(); }

  private:
    Socket& s_;
};

// A non-blocking connect that has ended is settled: the socket turns
// connected or open again with its error pending. `ready` is what a wait
// found on the descriptor (0: look now). Under the lock.
void SettleConnect(Socket& s, unsigned ready);

}  // namespace plat::net
