// The host's TCP sockets in plain types (the only file of the sockets that
// includes the Linux socket headers). Calls interrupted by a signal are
// made again.
#include "net/host_sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>

namespace plat::net::host {
namespace {

int Result(long r) {
    return r < 0 ? -errno : static_cast<int>(r);
}

template <class Call>
long Again(Call call) {
    long r;
    do r = call();
    while (r < 0 && errno == EINTR);
    return r;
}

sockaddr_in ToHost(Endpoint e) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(e.port);
    a.sin_addr.s_addr = htonl(e.address);
    return a;
}

Endpoint FromHost(const sockaddr_in& a) {
    return Endpoint{ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
}

template <class Call>
int NameOf(int fd, Endpoint* out, Call call) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    if (call(fd, reinterpret_cast<sockaddr*>(&a), &length) < 0) return -errno;
    *out = FromHost(a);
    return 0;
}

struct OptionName {
    int level, name;
};
OptionName NameOf(Option option) {
    switch (option) {
        case Option::ReuseAddress:
            return {SOL_SOCKET, SO_REUSEADDR};
        case Option::KeepAlive:
            return {SOL_SOCKET, SO_KEEPALIVE};
        case Option::NoDelay:
            return {IPPROTO_TCP, TCP_NODELAY};
        case Option::SendBuffer:
            return {SOL_SOCKET, SO_SNDBUF};
        case Option::ReceiveBuffer:
            return {SOL_SOCKET, SO_RCVBUF};
    }
    return {SOL_SOCKET, SO_REUSEADDR};
}

}  // namespace

int OpenStream() {
    return Result(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
}

void Close(int fd) {
    ::close(fd);  // closed whatever the answer; EINTR does not leave it open on Linux
}

int SetNonBlocking(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return -errno;
    return Result(::fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK));
}

int Bind(int fd, Endpoint at) {
    const sockaddr_in a = ToHost(at);
    return Result(::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a));
}

int Listen(int fd, int backlog) {
    return Result(::listen(fd, backlog < 0 ? SOMAXCONN : backlog));
}

int Accept(int fd, Endpoint* peer, bool nonBlocking) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    const int flags = SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0);
    const long r =
        Again([&] { return ::accept4(fd, reinterpret_cast<sockaddr*>(&a), &length, flags); });
    if (r >= 0) *peer = FromHost(a);
    return Result(r);
}

int Connect(int fd, Endpoint to) {
    const sockaddr_in a = ToHost(to);
    const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    // Interrupted, the connection goes on being made, as when in progress.
    if (r < 0 && errno == EINTR) return -EINPROGRESS;
    return Result(r);
}

int Reset(int fd) {
    // Connecting to no address drops a TCP connection with a reset.
    sockaddr none{};
    none.sa_family = AF_UNSPEC;
    return Result(::connect(fd, &none, sizeof none));
}

int Shutdown(int fd, Direction how) {
    const int h = how == Direction::Receive ? SHUT_RD
                  : how == Direction::Send  ? SHUT_WR
                                            : SHUT_RDWR;
    return Result(::shutdown(fd, h));
}

long Send(int fd, const void* data, size_t length, bool dontWait) {
    const int flags = MSG_NOSIGNAL | (dontWait ? MSG_DONTWAIT : 0);
    const long r = Again([&] { return ::send(fd, data, length, flags); });
    return r < 0 ? -errno : r;
}

long Receive(int fd, void* data, size_t length, bool peek, bool dontWait) {
    const int flags = (peek ? MSG_PEEK : 0) | (dontWait ? MSG_DONTWAIT : 0);
    const long r = Again([&] { return ::recv(fd, data, length, flags); });
    return r < 0 ? -errno : r;
}

int BytesWaiting(int fd) {
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) < 0 ? -errno : n;
}

int TakeError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0) return errno;
    return error;
}

int SetOption(int fd, Option option, int value) {
    const OptionName n = NameOf(option);
    return Result(::setsockopt(fd, n.level, n.name, &value, sizeof value));
}

int GetOption(int fd, Option option) {
    const OptionName n = NameOf(option);
    int value = 0;
    socklen_t length = sizeof value;
    if (::getsockopt(fd, n.level, n.name, &value, &length) < 0) return -errno;
    return value;
}

int SetLinger(int fd, int seconds) {
    const ::linger l{seconds >= 0 ? 1 : 0, seconds >= 0 ? seconds : 0};
    return Result(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l));
}

int GetLinger(int fd, int* seconds) {
    ::linger l{};
    socklen_t length = sizeof l;
    if (::getsockopt(fd, SOL_SOCKET, SO_LINGER, &l, &length) < 0) return -errno;
    *seconds = l.l_onoff ? l.l_linger : -1;
    return 0;
}

int LocalEndpoint(int fd, Endpoint* out) {
    return NameOf(fd, out, ::getsockname);
}

int PeerEndpoint(int fd, Endpoint* out) {
    return NameOf(fd, out, ::getpeername);
}

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) < 0) return "localhost";
    return name;
}

std::vector<uint32_t> Resolve(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<uint32_t> out;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return out;
    for (addrinfo* a = found; a; a = a->ai_next) {
        const uint32_t address =
            ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
        bool seen = false;
        for (uint32_t o : out) seen = seen || o == address;
        if (!seen) out.push_back(address);
    }
    ::freeaddrinfo(found);
    return out;
}

bool ParseDotted(const char* text, uint32_t* address) {
    in_addr a{};
    if (!::inet_aton(text, &a)) return false;
    *address = ntohl(a.s_addr);
    return true;
}

int Wait(Watch* watches, size_t count, int timeoutMs) {
    constexpr size_t kOnStack = 72;
    pollfd onStack[kOnStack];
    std::vector<pollfd> onHeap;
    pollfd* fds = onStack;
    if (count > kOnStack) {
        onHeap.resize(count);
        fds = onHeap.data();
    }
    for (size_t i = 0; i < count; ++i) {
        const unsigned w = watches[i].wanted;
        fds[i] = pollfd{
            watches[i].fd,
            static_cast<short>(((w & kReadable) ? POLLIN : 0) | ((w & kWritable) ? POLLOUT : 0) |
                               ((w & kPeerClosed) ? POLLRDHUP : 0)),
            0};
    }
    const long r = Again([&] { return ::poll(fds, count, timeoutMs); });
    if (r < 0) return -errno;
    for (size_t i = 0; i < count; ++i) {
        const short e = fds[i].revents;
        watches[i].ready = ((e & POLLIN) ? kReadable : 0u) | ((e & POLLOUT) ? kWritable : 0u) |
                           ((e & POLLRDHUP) ? kPeerClosed : 0u) | ((e & POLLHUP) ? kHungUp : 0u) |
                           ((e & POLLERR) ? kFailed : 0u);
    }
    return static_cast<int>(r);
}

int OpenWaker() {
    return Result(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
}

void Signal(int waker) {
    const uint64_t one = 1;
    Again([&] { return ::write(waker, &one, sizeof one); });
}

void Drain(int waker) {
    uint64_t count;
    Again([&] { return ::read(waker, &count, sizeof count); });
}

}  // namespace plat::net::host
