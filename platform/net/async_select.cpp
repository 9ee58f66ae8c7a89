// WSAAsyncSelect and its watcher thread: one thread of the platform waits on
// every registered socket's descriptor and posts the messages that come due.
//
// Each registration has the events asked for and those armed: a post
// disarms its event until the call that re-enables it (Rearm). Whether an
// event is due is decided under the lock on a fresh look at the descriptor,
// never on what an earlier wait found, so a recv made meanwhile cannot make
// data look like the end of the stream.
#include "net/async_select.h"

#include <map>
#include <mutex>
#include <thread>

#include "plat/assert.h"
#include "win/messages.h"
#include "win/user.h"

namespace plat::net {
namespace {

constexpr long kAllEvents = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;
constexpr unsigned kEnded = host::kPeerClosed | host::kHungUp | host::kFailed;

struct Watcher {
    std::once_flag started;
    int waker = -1;
    std::map<SOCKET, std::shared_ptr<Socket>> registered;  // guarded by the lock
    std::atomic<int> count{0};  // registered.size(), read without the lock
};
Watcher& TheWatcher() {
    static auto* watcher = new Watcher;
    return *watcher;
}

void Wake() {
    Watcher& w = TheWatcher();
    if (w.waker >= 0) host::Signal(w.waker);
}

// The read side is watched while something on it can be posted: not while
// FD_READ waits for a recv (the end of the stream is told after the data).
bool ReadSideWatched(const Socket& s) {
    const AsyncSelect& a = s.async;
    if (s.readEnded || s.brokenWith) return false;
    const bool readWaitsForRecv = (a.events & FD_READ) && !(a.armed & FD_READ);
    return (a.armed & FD_READ) || ((a.armed & FD_CLOSE) && !readWaitsForRecv);
}

// What to wait for on the socket's descriptor (0: nothing can come of it).
unsigned WatchMask(const Socket& s) {
    const long armed = s.async.armed;
    switch (s.phase) {
        case Phase::Listening:
            return (armed & FD_ACCEPT) ? host::kReadable : 0;
        case Phase::Connecting:
            return host::kWritable;
        case Phase::Connected: {
            unsigned mask = ((armed & FD_WRITE) && !s.brokenWith) ? host::kWritable : 0;
            if (ReadSideWatched(s))
                mask |= ((armed & FD_READ) ? host::kReadable : 0) | host::kPeerClosed;
            return mask;
        }
        case Phase::Open:
            return 0;
    }
    return 0;
}

struct Due {
    long events = 0;
    int connectError = 0;
    int closeError = 0;
};

// The events of the socket due now by its state and what a fresh look at
// its descriptor found; they are disarmed.
Due DueEvents(Socket& s, unsigned ready) {
    SettleConnect(s, ready);
    AsyncSelect& a = s.async;
    Due due;
    if (s.connectUnreported && s.phase != Phase::Connecting && (a.armed & FD_CONNECT)) {
        due.events |= FD_CONNECT;
        due.connectError = s.connectResult;
        s.connectUnreported = false;
    }
    if (s.phase == Phase::Listening && (ready & host::kReadable)) due.events |= FD_ACCEPT;
    if (s.phase == Phase::Connected) {
        if (!s.brokenWith && (ready & host::kWritable)) due.events |= FD_WRITE;
        if (!s.readEnded && s.brokenWith) {
            s.readEnded = true;
            due.events |= FD_CLOSE;
            due.closeError = s.brokenWith;
        } else if (!s.readEnded && (ready & (host::kReadable | kEnded))) {
            const int waiting = host::BytesWaiting(s.fd);
            if (waiting > 0) due.events |= FD_READ;
            // The end is told once every byte was read (or when the program
            // does not read by FD_READ).
            if ((ready & kEnded) && (waiting <= 0 || !(a.events & FD_READ))) {
                s.readEnded = true;
                due.events |= FD_CLOSE;
                if (const int error = host::TakeError(s.fd)) {
                    due.closeError = WsaErrorOf(error);
                    if (!s.brokenWith) s.brokenWith = due.closeError;
                }
            }
        }
    }
    due.events &= a.armed;
    a.armed &= ~due.events;
    return due;
}

// Posts the socket's due events, in the order a connection lives them.
bool Post(const Socket& s, const Due& due) {
    static constexpr long kOrder[] = {FD_CONNECT, FD_ACCEPT, FD_WRITE, FD_READ, FD_CLOSE};
    for (long event : kOrder) {
        if (!(due.events & event)) continue;
        const int error = event == FD_CONNECT ? due.connectError
                          : event == FD_CLOSE ? due.closeError
                                              : 0;
        PostMessageA(s.async.window, s.async.message, static_cast<WPARAM>(s.handle),
                     WSAMAKESELECTREPLY(event, error));
    }
    return due.events != 0;
}

// Looks at every registered socket now and posts what is due; `next` gets
// what to wait for afterwards. Under the lock.
bool DeliverLocked(std::vector<host::Watch>* next) {
    QX_ASSERT(TheLock().HeldByMe());
    Watcher& w = TheWatcher();
    std::vector<Socket*> sockets;
    std::vector<host::Watch> look;
    for (const auto& [handle, socket] : w.registered) {
        const unsigned mask = WatchMask(*socket);
        sockets.push_back(socket.get());
        look.push_back(host::Watch{mask ? socket->fd : -1, mask, 0});
    }
    host::Wait(look.data(), look.size(), 0);
    bool posted = false;
    for (size_t i = 0; i < sockets.size(); ++i)
        posted = Post(*sockets[i], DueEvents(*sockets[i], look[i].ready)) || posted;
    if (next) {
        next->clear();
        for (Socket* s : sockets) {
            const unsigned mask = WatchMask(*s);
            if (mask) next->push_back(host::Watch{s->fd, mask, 0});
        }
    }
    return posted;
}

// The watcher thread: waits on the registered sockets and its waker (which
// every change of a registration or of a socket's state signals).
void Run() {
    Watcher& w = TheWatcher();
    std::vector<host::Watch> watches;
    for (;;) {
        {
            Guard guard(TheLock());
            DeliverLocked(&watches);
        }
        watches.push_back(host::Watch{w.waker, host::kReadable, 0});
        host::Wait(watches.data(), watches.size(), -1);
        if (watches.back().ready) host::Drain(w.waker);
    }
}

void StartWatcher() {
    Watcher& w = TheWatcher();
    std::call_once(w.started, [&] {
        w.waker = host::OpenWaker();
        QX_ASSERT(w.waker >= 0);
        std::thread(Run).detach();
    });
}

// Under the lock.
void Register(const std::shared_ptr<Socket>& socket, HWND window, UINT message, long events) {
    QX_ASSERT(TheLock().HeldByMe());
    Watcher& w = TheWatcher();
    socket->async = AsyncSelect{window, message, events, events};
    socket->watched.store(events != 0);
    if (events) {
        const std::pair<HWND, UINT> target{window, message};
        bool known = false;
        for (const auto& p : socket->postedTo) known = known || p == target;
        if (!known) socket->postedTo.push_back(target);
        w.registered[socket->handle] = socket;
    } else {
        w.registered.erase(socket->handle);
    }
    w.count.store(static_cast<int>(w.registered.size()));
}

}  // namespace

void Rearm(Socket& s, long event) {
    if (!s.watched.load()) return;
    Guard guard(TheLock());
    if ((s.async.events & event) && !(s.async.armed & event)) {
        s.async.armed |= event;
        Wake();
    }
}

void Changed(Socket& s) {
    if (s.watched.load()) Wake();
}

void Unwatch(Socket& s) {
    QX_ASSERT(TheLock().HeldByMe());
    if (!s.watched.load()) return;
    Watcher& w = TheWatcher();
    w.registered.erase(s.handle);
    w.count.store(static_cast<int>(w.registered.size()));
    s.async = AsyncSelect{};
    s.watched.store(false);
    Wake();
}

void Inherit(const Socket& listener, const std::shared_ptr<Socket>& accepted) {
    Guard guard(TheLock());
    const AsyncSelect a = listener.async;
    if (!a.events) return;
    Register(accepted, a.window, a.message, a.events);
    Wake();
}

bool DeliverDueEvents() {
    if (TheWatcher().count.load() == 0) return false;
    Guard guard(TheLock());
    return DeliverLocked(nullptr);
}

}  // namespace plat::net

using namespace plat::net;

int WINAPI WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent) {
    auto socket = Use(s);
    if (!socket) return SOCKET_ERROR;
    if (lEvent & ~kAllEvents) return Fail(WSAEINVAL);
    if (lEvent && !IsWindow(hWnd)) return Fail(WSAEINVAL);
    if (lEvent) StartWatcher();
    Guard guard(TheLock());
    if (const int r = host::SetNonBlocking(socket->fd, true); r < 0) return Fail(WsaErrorOf(-r));
    socket->nonBlocking = true;
    Register(socket, hWnd, wMsg, lEvent);
    Wake();
    return 0;
}
