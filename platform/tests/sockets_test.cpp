// The Windows Sockets calls over 127.0.0.1: start and clean-up, connections
// and their errors, select, options, names, and bad arguments.
#include <cstring>
#include <functional>
#include <thread>

#include "plat/control.h"
#include "socket_fixture.h"
#include "win/files.h"
#include "win/handles.h"

namespace {

using Sockets = qxtest::Sockets;

TEST_F(Sockets, StartupGrantsOneOneToRequestsOfOneOneOrMore) {
    struct Case {
        // The major version is the low byte: MAKEWORD(1, 0) is 0x0001, version 1.0, and
        // MAKEWORD(0, 9) is 0x0900, version 0.9.
        WORD requested;
        int result;
    } const cases[] = {
        {MAKEWORD(1, 1), 0},
        {MAKEWORD(2, 2), 0},
        {MAKEWORD(1, 0), WSAVERNOTSUPPORTED},
        {MAKEWORD(0, 9), WSAVERNOTSUPPORTED},
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so the versions checked below must have been written by this call,
        // also when the request is refused.
        WSADATA data{};
        EXPECT_EQ(WSAStartup(c.requested, &data), c.result) << std::hex << c.requested;
        EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
        EXPECT_EQ(data.wHighVersion, MAKEWORD(1, 1));
    }
    // A refused start-up adds nothing to the count, so neither this one nor the two refused in the
    // table needs a clean-up below.
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), nullptr), WSAEFAULT);

    // Two granted here and one by the fixture: the third clean-up is the
    // last, and it closes what is still open.
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(plat::OpenSocketCount(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    WSADATA data;
    // Brings back the one start-up the test began with. The old handle must stay dead across it:
    // the error is now WSAENOTSOCK, not WSANOTINITIALISED.
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(Sockets, CallsBeforeStartupGiveNotInitialised) {
    // Made while the library is started, so the calls below get a handle that was once good and
    // fail for want of a start-up.
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(WSACleanup(), 0);  // the last: s is closed
    const sockaddr_in to = Loopback(1);
    char buffer[8];
    fd_set set;
    FD_ZERO(&set);
    // The set holds a socket because select over no sockets fails with WSAEINVAL, which would hide
    // the error looked for.
    FD_SET(s, &set);
    const timeval none{0, 0};
    // Each entry is true when its call gives its own sign of failure, be it INVALID_SOCKET,
    // SOCKET_ERROR or a null pointer, so one loop can check them all.
    const std::function<bool()> calls[] = {
        [&] { return socket(AF_INET, SOCK_STREAM, 0) == INVALID_SOCKET; },
        [&] { return connect(s, Name(to), sizeof to) == SOCKET_ERROR; },
        [&] { return send(s, "x", 1, 0) == SOCKET_ERROR; },
        [&] { return recv(s, buffer, 1, 0) == SOCKET_ERROR; },
        [&] { return select(0, &set, nullptr, nullptr, &none) == SOCKET_ERROR; },
        [&] { return closesocket(s) == SOCKET_ERROR; },
        [&] { return gethostname(buffer, sizeof buffer) == SOCKET_ERROR; },
        [&] { return gethostbyname("localhost") == nullptr; },
        [&] { return WSAAsyncSelect(s, Window(), kSocketMessage, FD_READ) == SOCKET_ERROR; },
        [&] { return WSACleanup() == SOCKET_ERROR; },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        // Cleared before each call; otherwise the error left by the call before it would pass for
        // this one's.
        WSASetLastError(0);
        EXPECT_TRUE(calls[i]()) << "call " << i;
        EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED) << "call " << i;
    }
    WSADATA data;
    // Puts back the start-up that the clean-up at the top took away.
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
}

TEST_F(Sockets, ConnectToAClosedPortIsRefused) {
    u_short port;
    // Binding and closing at once yields a port number on which nothing listens any more.
    closesocket(Listener(&port));
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in to = Loopback(port);
    EXPECT_EQ(connect(s, Name(to), sizeof to), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    Close({s});
}

TEST_F(Sockets, NonBlockingConnectWouldBlockThenTurnsWritable) {
    u_short port;
    SOCKET listener = Listener(&port);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    // Must come before the connect, which would otherwise wait for the connection and return 0.
    SetNonBlocking(s);
    const sockaddr_in to = Loopback(port);
    ASSERT_EQ(connect(s, Name(to), sizeof to), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(s, &writable);
    const timeval wait{5, 0};
    // The connection completes although accept is called only further down: the listener's queue
    // takes it.
    EXPECT_EQ(select(0, nullptr, &writable, nullptr, &wait), 1);
    EXPECT_TRUE(FD_ISSET(s, &writable));
    // Starts at -1, so the 0 expected below must have been written by the call.
    int error = -1, length = sizeof error;
    EXPECT_EQ(getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length), 0);
    EXPECT_EQ(error, 0);
    // A second connect on the same socket tells that the first one succeeded.
    EXPECT_EQ(connect(s, Name(to), sizeof to), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEISCONN);

    // Both ends name each other.
    SOCKET server = accept(listener, nullptr, nullptr);
    sockaddr_in peer{};
    int peerLength = sizeof peer;
    ASSERT_EQ(getpeername(server, reinterpret_cast<sockaddr*>(&peer), &peerLength), 0);
    // The address holds the port in network order, and PortOf is compared as a host number, hence
    // ntohs.
    EXPECT_EQ(ntohs(peer.sin_port), PortOf(s));
    EXPECT_STREQ(inet_ntoa(peer.sin_addr), "127.0.0.1");
    Close({s, server, listener});
}

TEST_F(Sockets, AFailedNonBlockingConnectShowsInExceptfds) {
    u_short port;
    closesocket(Listener(&port));
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    SetNonBlocking(s);
    const sockaddr_in to = Loopback(port);
    ASSERT_EQ(connect(s, Name(to), sizeof to), SOCKET_ERROR);
    ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    const timeval wait{5, 0};
    // The socket is in two sets but counts once: a failed connect shows in exceptfds alone. Under
    // POSIX it would turn writable, so the two must be told apart.
    EXPECT_EQ(select(0, nullptr, &writable, &failed, &wait), 1);
    EXPECT_EQ(writable.fd_count, 0u);
    EXPECT_TRUE(FD_ISSET(s, &failed));
    // Starts at 0, the value for no error, so the refusal has to come from the call.
    int error = 0, length = sizeof error;
    EXPECT_EQ(getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length), 0);
    EXPECT_EQ(error, WSAECONNREFUSED);
    Close({s});
}

TEST_F(Sockets, NonBlockingRecvWithNothingWaitingWouldBlock) {
    Pair p = Connected();
    SetNonBlocking(p.server);
    char buffer[16];
    // Starts at a number that cannot be right, so the 0 must have been written.
    u_long waiting = 99;
    EXPECT_EQ(ioctlsocket(p.server, FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 0u);
    EXPECT_EQ(recv(p.server, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    SendAll(p.client, "hello");
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(p.server, &readable);
    const timeval wait{5, 0};
    // A send that has returned does not mean the bytes have arrived. Without this wait the count
    // could still be 0 and the non-blocking recv could fail.
    ASSERT_EQ(select(0, &readable, nullptr, nullptr, &wait), 1);
    EXPECT_EQ(ioctlsocket(p.server, FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 5u);
    // A peek leaves the bytes for the recv after it.
    EXPECT_EQ(recv(p.server, buffer, 2, MSG_PEEK), 2);
    // All five bytes come, including the two that were peeked at.
    EXPECT_EQ(recv(p.server, buffer, sizeof buffer, 0), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    Close({p.client, p.server});
}

TEST_F(Sockets, APeersCloseGivesRecvZero) {
    Pair p = Connected();
    SendAll(p.client, "last words");
    Close({p.client});
    // Asks for 100 though only 10 were sent, so the read has to end at the peer's close and still
    // give what came before it.
    EXPECT_EQ(ReceiveUpTo(p.server, 100), "last words");
    char c;
    EXPECT_EQ(recv(p.server, &c, 1, 0), 0);
    Close({p.server});
}

TEST_F(Sockets, ASendAfterThePeersResetGivesConnResetAndTheProcessLives) {
    // The peer resets (linger 0) or closes and then resets what comes after.
    for (bool abortive : {true, false}) {
        Pair p = Connected();
        if (abortive) {
            // Lingering switched on with a time of 0 makes closesocket send a reset instead of an
            // orderly end.
            const linger now{1, 0};
            ASSERT_EQ(setsockopt(p.server, SOL_SOCKET, SO_LINGER,
                                 reinterpret_cast<const char*>(&now), sizeof now),
                      0);
        }
        Close({p.server});
        // Gives the reset or the end time to reach the client before it sends.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        int result = 0;
        // After an orderly close the first send can still succeed, as the peer's reset only comes
        // in answer to it. So it sends until one fails, 100 times at most.
        for (int i = 0; i < 100 && result != SOCKET_ERROR; ++i) result = send(p.client, "x", 1, 0);
        EXPECT_EQ(result, SOCKET_ERROR) << "abortive " << abortive;
        EXPECT_EQ(WSAGetLastError(), WSAECONNRESET) << "abortive " << abortive;
        // The error has to last. On a POSIX system a further send gives EPIPE, and by default a
        // SIGPIPE that ends the process; here it must be WSAECONNRESET again.
        EXPECT_EQ(send(p.client, "x", 1, 0), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
        Close({p.client});
    }
}

TEST_F(Sockets, BindingAnAddressInUseGivesAddrInUse) {
    u_short port;
    SOCKET listener = Listener(&port);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in at = Loopback(port);
    EXPECT_EQ(bind(s, Name(at), sizeof at), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
    // The socket stays usable: bound elsewhere, it listens.
    const sockaddr_in other = Loopback(0);
    // Port 0 lets the system choose a free one, so this cannot meet the listener's port.
    EXPECT_EQ(bind(s, Name(other), sizeof other), 0);
    EXPECT_EQ(listen(s, 1), 0);
    // This time the address is not the trouble: a socket that is bound cannot be bound again,
    // hence WSAEINVAL and not WSAEADDRINUSE.
    EXPECT_EQ(bind(s, Name(other), sizeof other), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    Close({s, listener});
}

TEST_F(Sockets, SelectWorksOverSixtyFourSockets) {
    u_short port;
    SOCKET listener = Listener(&port);
    std::vector<SOCKET> clients, servers;
    // Each connection is accepted before the next is made, so servers[i] is the other end of
    // clients[i] and the listener's queue never holds more than one.
    for (int i = 0; i < FD_SETSIZE; ++i) {
        clients.push_back(ConnectTo(port));
        servers.push_back(accept(listener, nullptr, nullptr));
    }
    // Takes 0, 3, 6 and so on up to 63, which makes 22 clients.
    for (size_t i = 0; i < clients.size(); i += 3) SendAll(clients[i], "x");
    fd_set readable, writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    for (SOCKET s : servers) FD_SET(s, &readable);
    for (SOCKET s : clients) FD_SET(s, &writable);
    EXPECT_EQ(readable.fd_count, 64u);
    const timeval wait{5, 0};
    // Every client can send; the servers whose client sent are readable
    // (all of them by the time the wait ends, as loopback delivers at once).
    EXPECT_EQ(select(0, &readable, &writable, nullptr, &wait), 64 + 22);
    ASSERT_EQ(readable.fd_count, 22u);
    // The sockets left in the set keep the order in which they were added: entry 2 is servers[6].
    for (u_int i = 0; i < readable.fd_count; ++i) EXPECT_EQ(readable.fd_array[i], servers[3 * i]);
    EXPECT_EQ(writable.fd_count, 64u);

    // Nothing to read any more once taken: the timeout passes.
    char c;
    for (size_t i = 0; i < servers.size(); i += 3) ASSERT_EQ(recv(servers[i], &c, 1, 0), 1);
    // The set was cut down to 22 by the select above, so all 64 are put in again.
    FD_ZERO(&readable);
    for (SOCKET s : servers) FD_SET(s, &readable);
    // The second field is in microseconds: 20 milliseconds.
    const timeval brief{0, 20000};
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &brief), 0);
    EXPECT_EQ(readable.fd_count, 0u);
    for (SOCKET s : clients) closesocket(s);
    for (SOCKET s : servers) closesocket(s);
    closesocket(listener);
}

TEST_F(Sockets, HandlesThatAreNoSocketsGiveNotSock) {
    SOCKET closed = socket(AF_INET, SOCK_STREAM, 0);
    Close({closed});
    HANDLE file = CreateFileA("C:\\sock.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A number made up, the two special values, a socket already closed, and a handle that is open
    // but belongs to a file. Each must be told from a socket without harm to what it names.
    const SOCKET madeUp[] = {0x12345678, INVALID_SOCKET, 0, closed, reinterpret_cast<SOCKET>(file)};
    char c;
    for (SOCKET s : madeUp) {
        EXPECT_EQ(closesocket(s), SOCKET_ERROR) << s;
        EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK) << s;
        EXPECT_EQ(recv(s, &c, 1, 0), SOCKET_ERROR) << s;
        EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK) << s;
    }
    // The file's handle is still open: the closesocket refused above did not close it.
    EXPECT_TRUE(CloseHandle(file));
    // A socket is closed by closesocket, not CloseHandle.
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    // The refusal must leave the socket open, as it is closed in the proper way below.
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(s)));
    EXPECT_NE(s, closed);  // never reused
    Close({s});
}

TEST_F(Sockets, NamesAndAddresses) {
    const hostent* h = gethostbyname("localhost");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->h_addrtype, AF_INET);
    EXPECT_EQ(h->h_length, 4);
    in_addr a;
    // Copied out because the hostent belongs to the library and the next lookup may overwrite it.
    // The four bytes are in network order.
    std::memcpy(&a, h->h_addr, 4);
    EXPECT_STREQ(inet_ntoa(a), "127.0.0.1");
    // A null pointer ends the list, so there is exactly one address.
    EXPECT_EQ(h->h_addr_list[1], nullptr);

    char name[256];
    ASSERT_EQ(gethostname(name, sizeof name), 0);
    // One byte has no room for a name and its final zero.
    EXPECT_EQ(gethostname(name, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    // Asked again so that the name is whole, whatever the short call left in the buffer.
    ASSERT_EQ(gethostname(name, sizeof name), 0);
    h = gethostbyname(name);  // this machine, on the loopback network only
    ASSERT_NE(h, nullptr);
    std::memcpy(&a, h->h_addr, 4);
    EXPECT_EQ(a.s_addr, htonl(INADDR_LOOPBACK));
    // The .invalid domain is reserved and never resolves, so no name server can make this succeed.
    EXPECT_EQ(gethostbyname("no-such-host.invalid"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);

    struct Dotted {
        // The last number fills all the bytes that are left: in "1.2.3" the 3 takes two, giving
        // 0x01020003, and in "0x7f.1" the 1 takes three. A leading 0x means hexadecimal, and 300
        // is too large for one byte.
        const char* text;
        ULONG address;  // host order; INADDR_NONE: refused
    } const dotted[] = {
        {"127.0.0.1", 0x7f000001}, {"10.1.2.3", 0x0a010203},   {"0x7f.1", 0x7f000001},
        {"1.2.3", 0x01020003},     {"300.1.1.1", INADDR_NONE}, {"", INADDR_NONE},
        {"abc", INADDR_NONE},
    };
    for (const Dotted& d : dotted) {
        EXPECT_EQ(inet_addr(d.text), d.address == INADDR_NONE ? INADDR_NONE : htonl(d.address))
            << d.text;
        // Texts that are no address would be looked up as host names, so only the good ones go on
        // to gethostbyname.
        if (d.address == INADDR_NONE) continue;
        h = gethostbyname(d.text);
        ASSERT_NE(h, nullptr) << d.text;
        std::memcpy(&a, h->h_addr, 4);
        EXPECT_EQ(ntohl(a.s_addr), d.address) << d.text;
    }
    EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
    EXPECT_EQ(htons(0x1234), ntohs(0x1234));
    const u_short port = htons(0x1234);
    // The round trip above would also pass if neither function did anything. This looks at the
    // bytes in memory, where the high one must come first on any machine.
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&port)[0], 0x12);
    const ULONG address = htonl(0x7f000001);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&address)[0], 0x7f);
}

TEST_F(Sockets, ANonLoopbackAddressIsRefusedUnderTheSandbox) {
    // The refusals below depend on this setting, so it is checked first.
    EXPECT_TRUE(plat::LoopbackOnly());
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in far = Loopback(80);
    far.sin_addr.s_addr = inet_addr("10.1.2.3");
    // Empties what was written before, so the address found below comes from this connect.
    plat::TakeDebugOutput();
    EXPECT_EQ(connect(s, Name(far), sizeof far), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENETUNREACH);
    EXPECT_NE(plat::TakeDebugOutput().find("10.1.2.3"), std::string::npos);
    // With port 0 any port will do, so the refusal can only be about the address.
    far.sin_port = 0;
    EXPECT_EQ(bind(s, Name(far), sizeof far), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENETUNREACH);

    // Any address is the loopback one on such a machine.
    sockaddr_in any = Loopback(0);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    // The same socket is used after two refusals, which must have left it unbound.
    ASSERT_EQ(bind(s, Name(any), sizeof any), 0);
    sockaddr_in at{};
    int length = sizeof at;
    ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&at), &length), 0);
    EXPECT_STREQ(inet_ntoa(at.sin_addr), "127.0.0.1");
    Close({s});
}

TEST_F(Sockets, OptionsReadBackWhatWasSet) {
    Pair p = Connected();
    struct Flag {
        int level, name;
    } const flags[] = {
        {SOL_SOCKET, SO_REUSEADDR}, {SOL_SOCKET, SO_KEEPALIVE}, {IPPROTO_TCP, TCP_NODELAY}};
    for (const Flag& f : flags) {
        // Both values are set in turn, so an option that merely reports its default fails one of
        // the two.
        for (BOOL value : {TRUE, FALSE}) {
            ASSERT_EQ(setsockopt(p.client, f.level, f.name, reinterpret_cast<const char*>(&value),
                                 sizeof value),
                      0);
            // Neither TRUE nor FALSE, so a call that writes nothing is noticed.
            BOOL read = -1;
            int length = sizeof read;
            ASSERT_EQ(
                getsockopt(p.client, f.level, f.name, reinterpret_cast<char*>(&read), &length), 0);
            EXPECT_EQ(read, value) << f.name;
        }
    }
    for (int name : {SO_SNDBUF, SO_RCVBUF}) {
        const int size = 65536;
        ASSERT_EQ(setsockopt(p.client, SOL_SOCKET, name, reinterpret_cast<const char*>(&size),
                             sizeof size),
                  0);
        int read = 0, length = sizeof read;
        ASSERT_EQ(getsockopt(p.client, SOL_SOCKET, name, reinterpret_cast<char*>(&read), &length),
                  0);
        // The size must come back just as it was set. Linux doubles the value it is given and
        // reports the double, here 131072, so the kernel's own answer would not do.
        EXPECT_EQ(read, size) << name;
    }
    const linger l{1, 7};
    ASSERT_EQ(
        setsockopt(p.client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l),
        0);
    linger back{};
    int length = sizeof back;
    ASSERT_EQ(getsockopt(p.client, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&back), &length),
              0);
    EXPECT_EQ(back.l_onoff, 1);
    EXPECT_EQ(back.l_linger, 7);
    int type = 0;
    // The length goes in as the room there is and comes out as the size written, so it is set
    // again for a value of another type.
    length = sizeof type;
    ASSERT_EQ(getsockopt(p.client, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length),
              0);
    EXPECT_EQ(type, SOCK_STREAM);

    // Too short a value, an unknown option, one to read only.
    const char small = 1;
    // The option takes a four-byte BOOL, and only one byte is offered.
    EXPECT_EQ(setsockopt(p.client, SOL_SOCKET, SO_KEEPALIVE, &small, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(setsockopt(p.client, SOL_SOCKET, 0x7777, &small, 4), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
    EXPECT_EQ(setsockopt(p.client, SOL_SOCKET, SO_ERROR, reinterpret_cast<const char*>(&type), 4),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
    Close({p.client, p.server});
}

TEST_F(Sockets, ShutdownEndsOneDirection) {
    Pair p = Connected();
    ASSERT_EQ(shutdown(p.client, SD_SEND), 0);
    // The failure comes from our own end: the socket remembers that its sending was shut down.
    EXPECT_EQ(send(p.client, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);
    char c;
    EXPECT_EQ(recv(p.server, &c, 1, 0), 0);  // the peer sees the end
    SendAll(p.server, "still open");         // the other direction is
    EXPECT_EQ(ReceiveUpTo(p.client, 10), "still open");
    ASSERT_EQ(shutdown(p.client, SD_RECEIVE), 0);
    // Reading after SD_RECEIVE is an error here, not the 0 that stands for a peer's close.
    EXPECT_EQ(recv(p.client, &c, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);
    // The directions are 0, 1 and 2, so 3 is the first value past them.
    EXPECT_EQ(shutdown(p.client, 3), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    Close({p.client, p.server});
}

TEST_F(Sockets, CallsNeverReachOutsideTheCallersStructures) {
    Pair p = Connected();
    char buffer[4];
    fd_set tooMany;
    FD_ZERO(&tooMany);
    FD_SET(p.client, &tooMany);
    tooMany.fd_count = FD_SETSIZE + 1;  // as a program that wrote past the set
    // With no time to wait, the select calls return at once even if their arguments were let
    // through.
    const timeval none{0, 0};
    struct Case {
        const char* what;
        // Gives SOCKET_ERROR on failure whatever the call's own type, so that one loop can run the
        // table.
        std::function<int()> call;
        int error;
    } const cases[] = {
        {"recv of a negative length", [&] { return recv(p.server, buffer, -1, 0); }, WSAEINVAL},
        {"recv into no buffer", [&] { return recv(p.server, nullptr, 4, 0); }, WSAEINVAL},
        {"send of a negative length", [&] { return send(p.client, buffer, -5, 0); }, WSAEINVAL},
        {"send from no buffer", [&] { return send(p.client, nullptr, 4, 0); }, WSAEINVAL},
        {"select over a set of 65", [&] { return select(0, &tooMany, nullptr, nullptr, &none); },
         WSAEINVAL},
        {"select over no sockets", [&] { return select(0, nullptr, nullptr, nullptr, &none); },
         WSAEINVAL},
        {"recv of out-of-band data", [&] { return recv(p.server, buffer, 4, MSG_OOB); },
         WSAEOPNOTSUPP},
        {"bind with a short name",
         [&] {
             const sockaddr_in at = Loopback(0);
             // The name's length, 8, is less than the 16 bytes of a sockaddr_in. The socket is
             // already bound, so WSAEFAULT also shows that the length is looked at before that.
             return bind(p.client, Name(at), 8);
         },
         WSAEFAULT},
        {"accept into a short name",
         [&] {
             sockaddr_in at;
             int length = 4;
             // The socket is not listening either, yet the error expected is the one for the short
             // buffer, so that check comes first.
             return accept(p.server, reinterpret_cast<sockaddr*>(&at), &length) == INVALID_SOCKET
                        ? SOCKET_ERROR
                        : 0;
         },
         WSAEFAULT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), SOCKET_ERROR) << c.what;
        EXPECT_EQ(WSAGetLastError(), c.error) << c.what;
    }
    // A zero length with no buffer is no fault.
    EXPECT_EQ(send(p.client, nullptr, 0, 0), 0);
    Close({p.client, p.server});
}

// A call blocked on a socket that another thread closes ends with WSAEINTR.
TEST_F(Sockets, ABlockingCallEndsWhenAnotherThreadClosesItsSocket) {
    // The send can end only if the peer reads, which it never does here: 32 MiB do not fit in the
    // buffers of both ends.
    const std::string block(32 << 20, 'x');  // more than the connection holds
    struct Case {
        const char* what;
        // Makes the socket to close and what blocks on it; sockets it made
        // besides go to `others`.
        std::function<SOCKET(std::vector<SOCKET>* others)> make;
        std::function<int(SOCKET)> block;
    };
    const Case cases[] = {
        {"recv",
         [&](std::vector<SOCKET>* others) {
             Pair p = Connected();
             others->push_back(p.client);
             return p.server;
         },
         [](SOCKET s) {
             char c;
             return recv(s, &c, 1, 0);
         }},
        {"accept",
         [&](std::vector<SOCKET>*) {
             u_short port;
             // Nobody connects to this port, so the accept has nothing to return.
             return Listener(&port);
         },
         [](SOCKET s) { return accept(s, nullptr, nullptr) == INVALID_SOCKET ? SOCKET_ERROR : 0; }},
        {"send to a peer that reads nothing",
         [&](std::vector<SOCKET>* others) {
             Pair p = Connected();
             others->push_back(p.server);
             return p.client;
         },
         [&](SOCKET s) { return send(s, block.data(), static_cast<int>(block.size()), 0); }},
        {"select",
         [&](std::vector<SOCKET>* others) {
             Pair p = Connected();
             others->push_back(p.client);
             return p.server;
         },
         [](SOCKET s) {
             fd_set readable;
             FD_ZERO(&readable);
             FD_SET(s, &readable);
             // A null timeout waits without end, so only the close can finish this call.
             return select(0, &readable, nullptr, nullptr, nullptr);
         }},
    };
    for (const Case& c : cases) {
        std::vector<SOCKET> others;
        const SOCKET s = c.make(&others);
        // Both start at 0, which neither check below accepts, so the thread must have written
        // them.
        int result = 0, error = 0;
        std::thread blocked([&] {
            result = c.block(s);
            // The last error is kept for each thread, so it has to be read here and not after the
            // join.
            error = WSAGetLastError();
        });
        // Time for the thread to get into its call. A close that came sooner would find nothing
        // blocked to wake.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(closesocket(s), 0) << c.what;
        // The join comes before the results are read, as the thread writes them. If the close did
        // not end the call, the test would hang here.
        blocked.join();
        EXPECT_EQ(result, SOCKET_ERROR) << c.what;
        EXPECT_EQ(error, WSAEINTR) << c.what;
        // Closed only now: a peer's close while the call was blocked could have ended it instead.
        for (SOCKET o : others) closesocket(o);
    }
}

}  // namespace
