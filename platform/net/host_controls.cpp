// The sockets' host controls: loopback only, faults and cut connections.
#include <mutex>
#include <string>

#include "net/async_select.h"
#include "net/sockets.h"
#include "plat/net.h"
#include "win/debug.h"

namespace plat::net {
namespace {

std::atomic<bool> loopbackOnly{false};

struct ActiveFault {
    SocketFault fault;
    unsigned seen = 0;
    unsigned hits = 0;
};
struct Faults {
    std::mutex mu;
    std::vector<ActiveFault> list;
    std::atomic<bool> any{false};  // lets calls skip the lock while there are none
};
Faults& TheFaults() {
    static auto* faults = new Faults;
    return *faults;
}

}  // namespace

int TakeFault(SocketOp op, SOCKET s) {
    Faults& f = TheFaults();
    if (!f.any.load(std::memory_order_relaxed)) return 0;
    std::lock_guard lock(f.mu);
    int error = 0;
    for (ActiveFault& a : f.list) {
        if (a.fault.op != op || (a.fault.socket && a.fault.socket != s)) continue;
        if (++a.seen != a.fault.nth) continue;
        ++a.hits;
        if (!error) error = a.fault.error;
    }
    return error;
}

bool Reachable(Endpoint e, const char* what) {
    if (!loopbackOnly.load() || e.IsLoopback()) return true;
    const std::string report = std::string("sockets: ") + what + " " + DottedQuad(e.address) +
                               " refused: only the loopback network is reachable here\n";
    OutputDebugStringA(report.c_str());
    return false;
}

}  // namespace plat::net

namespace plat {

void SetLoopbackOnly(bool on) {
    net::loopbackOnly.store(on);
}

bool LoopbackOnly() {
    return net::loopbackOnly.load();
}

int AddSocketFault(const SocketFault& fault) {
    net::Faults& f = net::TheFaults();
    std::lock_guard lock(f.mu);
    f.list.push_back(net::ActiveFault{fault});
    f.any.store(true);
    return static_cast<int>(f.list.size()) - 1;
}

unsigned SocketFaultHits(int fault) {
    net::Faults& f = net::TheFaults();
    std::lock_guard lock(f.mu);
    return fault >= 0 && static_cast<size_t>(fault) < f.list.size()
               ? f.list[static_cast<size_t>(fault)].hits
               : 0;
}

void ClearSocketFaults() {
    net::Faults& f = net::TheFaults();
    std::lock_guard lock(f.mu);
    f.list.clear();
    f.any.store(false);
}

BOOL CutConnection(SOCKET s) {
    auto socket = FindHandleOf<net::Socket>(reinterpret_cast<HANDLE>(s));
    if (!socket) return FALSE;
    {
        net::Guard guard(net::TheLock());
        if (socket->phase != net::Phase::Connected || socket->brokenWith) return FALSE;
        socket->brokenWith = WSAECONNRESET;
        net::host::Reset(socket->fd);
    }
    net::Changed(*socket);
    return TRUE;
}

}  // namespace plat
