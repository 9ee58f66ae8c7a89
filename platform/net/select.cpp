// select: waits on the sockets of up to three sets and keeps the ready ones.
#include <chrono>
#include <climits>
#include <deque>

#include "net/sockets.h"

using namespace plat::net;

namespace {

enum class Set { Read, Write, Except };

struct Entry {
    std::shared_ptr<Socket> socket;
    Set set;
    SOCKET handle;
    bool ready = false;
};

// What to wait for on the socket for its set; 0 leaves it out of the wait
// (an unconnected socket's descriptor reports a hang-up at once).
unsigned Wanted(const Socket& s, Set set) {
    if (s.phase == Phase::Connecting) return host::kWritable;
    switch (set) {
        case Set::Read:
            if (s.phase == Phase::Listening) return host::kReadable;
            return s.phase == Phase::Connected ? host::kReadable | host::kPeerClosed : 0;
        case Set::Write:
            return s.phase == Phase::Connected ? host::kWritable : 0;
        case Set::Except:
            return 0;
    }
    return 0;
}

// Whether the socket is ready for its set by what the wait found. Under the
// lock (a connect that ended is settled).
bool IsReady(Socket& s, Set set, unsigned ready) {
    SettleConnect(s, ready);
    const unsigned ended = host::kHungUp | host::kFailed;
    switch (set) {
        case Set::Read:
            if (s.phase == Phase::Listening) return (ready & host::kReadable) != 0;
            return s.phase == Phase::Connected &&
                   (s.brokenWith || (ready & (host::kReadable | host::kPeerClosed | ended)));
        case Set::Write:
            return s.phase == Phase::Connected &&
                   (s.brokenWith || (ready & (host::kWritable | ended)));
        case Set::Except:
            return s.connectFailed;
    }
    return false;
}

// Milliseconds of the timeout, rounded up (-1: none).
int MillisOf(const timeval* t) {
    if (!t) return -1;
    const long long ms = static_cast<long long>(t->tv_sec) * 1000 + (t->tv_usec + 999) / 1000;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

int WINAPI select(int /*nfds*/, fd_set* readfds, fd_set* writefds, fd_set* exceptfds,
                  const timeval* timeout) {
    if (!Started()) return SOCKET_ERROR;
    fd_set* const sets[] = {readfds, writefds, exceptfds};
    const Set kinds[] = {Set::Read, Set::Write, Set::Except};
    size_t total = 0;
    for (const fd_set* set : sets) {
        if (!set) continue;
        if (set->fd_count > FD_SETSIZE) return Fail(WSAEINVAL);
        total += set->fd_count;
    }
    if (total == 0 || (timeout && (timeout->tv_sec < 0 || timeout->tv_usec < 0)))
        return Fail(WSAEINVAL);

    std::vector<Entry> entries;
    std::deque<BlockingCall> calls;
    for (size_t k = 0; k < 3; ++k) {
        if (!sets[k]) continue;
        for (u_int i = 0; i < sets[k]->fd_count; ++i) {
            const SOCKET s = sets[k]->fd_array[i];
            auto socket = plat::FindHandleOf<Socket>(reinterpret_cast<HANDLE>(s));
            if (!socket) return Fail(WSAENOTSOCK);
            calls.emplace_back(*socket);
            entries.push_back(Entry{std::move(socket), kinds[k], s});
        }
    }

    using Clock = std::chrono::steady_clock;
    const int limit = MillisOf(timeout);
    const auto deadline = Clock::now() + std::chrono::milliseconds(limit < 0 ? 0 : limit);
    std::vector<host::Watch> watches(entries.size());
    int waitMs = 0;  // a first look without waiting
    int count = 0;
    for (;;) {
        {
            Guard guard(TheLock());
            for (size_t i = 0; i < entries.size(); ++i) {
                const unsigned wanted = Wanted(*entries[i].socket, entries[i].set);
                watches[i] = host::Watch{wanted ? entries[i].socket->fd : -1, wanted, 0};
            }
        }
        host::Wait(watches.data(), watches.size(), waitMs);
        for (const Entry& e : entries)
            if (e.socket->closing.load()) return Fail(WSAEINTR);
        {
            Guard guard(TheLock());
            for (size_t i = 0; i < entries.size(); ++i) {
                entries[i].ready = IsReady(*entries[i].socket, entries[i].set, watches[i].ready);
                count += entries[i].ready ? 1 : 0;
            }
        }
        if (count > 0) break;
        if (limit < 0) {
            waitMs = -1;
            continue;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        waitMs = static_cast<int>(left);
    }

    // Each set keeps its ready sockets, in their order.
    size_t at = 0;
    for (fd_set* set : sets) {
        if (!set) continue;
        u_int kept = 0;
        for (u_int i = 0; i < set->fd_count; ++i, ++at)
            if (entries[at].ready) set->fd_array[kept++] = entries[at].handle;
        set->fd_count = kept;
    }
    return count;
}
