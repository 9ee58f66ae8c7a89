// WSAAsyncSelect: which messages come, in what order, when events re-arm,
// and that none comes for a socket after its close.
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "plat/control.h"
#include "plat/ui_input.h"
#include "socket_fixture.h"
#include "win/process.h"

namespace {

using AsyncSelect = qxtest::Sockets;
using Event = qxtest::SocketEvent;
using Events = std::vector<Event>;
using namespace std::chrono_literals;

// FD_OOB is the one Winsock 1.1 event left out. Asking for all the others lets an unexpected
// message show up in the exact comparisons below.
constexpr long kAll = FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

TEST_F(AsyncSelect, ANonBlockingConnectPostsConnectThenWrite) {
    u_short port;
    SOCKET listener = Listener(&port);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(WSAAsyncSelect(s, Window(), kSocketMessage, kAll), 0);
    const sockaddr_in to = Loopback(port);
    // The registration has made the socket non-blocking, so connect reports an error at once and
    // the outcome comes as a message.
    ASSERT_EQ(connect(s, Name(to), sizeof to), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    // EventsUntil also returns what came before the awaited event, so comparing the whole list
    // checks the order and that nothing else was posted.
    EXPECT_EQ(EventsUntil(s, FD_WRITE), (Events{{s, FD_CONNECT, 0}, {s, FD_WRITE, 0}}));

    // Refused: FD_CONNECT carries the error, and nothing follows.
    Close({s, listener});
    // The listener is closed by now, so the port in `to` has nobody listening and the connection
    // is refused.
    SOCKET refused = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(WSAAsyncSelect(refused, Window(), kSocketMessage, kAll), 0);
    ASSERT_EQ(connect(refused, Name(to), sizeof to), SOCKET_ERROR);
    // Stops at the first message, then waits another 50 ms so that a stray FD_WRITE or FD_CLOSE
    // would end up in the list.
    EXPECT_EQ(EventsUntil([](const Events& e) { return !e.empty(); }, 50ms),
              (Events{{refused, FD_CONNECT, WSAECONNREFUSED}}));
    Close({refused});
}

TEST_F(AsyncSelect, ReadIsPostedAgainOnlyAfterARecv) {
    Pair p = Connected();
    ASSERT_EQ(WSAAsyncSelect(p.server, Window(), kSocketMessage, FD_READ | FD_CLOSE), 0);
    SendAll(p.client, "ab");
    EXPECT_EQ(EventsUntil(p.server, FD_READ), (Events{{p.server, FD_READ, 0}}));
    SendAll(p.client, "cd");  // more data, but no recv yet
    EXPECT_EQ(EventsWithin(50ms).size(), 0u);

    char buffer[8];
    // Four bytes, "abcd", are waiting. Taking one leaves three, which re-arms FD_READ; the next
    // recv takes those three, so nothing is left to announce.
    ASSERT_EQ(recv(p.server, buffer, 1, 0), 1);  // bytes remain: posted again
    EXPECT_EQ(EventsUntil(p.server, FD_READ), (Events{{p.server, FD_READ, 0}}));
    ASSERT_EQ(recv(p.server, buffer, sizeof buffer, 0), 3);  // none remain
    EXPECT_EQ(recv(p.server, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);  // made non-blocking

    // The peer's close comes once everything was read: FD_READ first.
    SendAll(p.client, "end");
    Close({p.client});
    EXPECT_EQ(EventsUntil(p.server, FD_READ), (Events{{p.server, FD_READ, 0}}));
    // FD_CLOSE is held back while "end" is unread, although the peer has already closed.
    EXPECT_EQ(EventsWithin(50ms).size(), 0u);
    ASSERT_EQ(recv(p.server, buffer, sizeof buffer, 0), 3);
    EXPECT_EQ(EventsUntil(p.server, FD_CLOSE), (Events{{p.server, FD_CLOSE, 0}}));
    // Zero bytes is how an orderly close reads; a reset gives SOCKET_ERROR instead.
    EXPECT_EQ(recv(p.server, buffer, sizeof buffer, 0), 0);
    Close({p.server});
}

TEST_F(AsyncSelect, AcceptIsPostedAgainAfterAnAcceptAndAcceptedSocketsInheritTheRegistration) {
    u_short port;
    SOCKET listener = Listener(&port);
    // FD_WRITE is of no use to the listener itself. It is there for the accepted sockets, whose
    // FD_WRITE messages prove that they took over the registration.
    ASSERT_EQ(WSAAsyncSelect(listener, Window(), kSocketMessage, FD_ACCEPT | FD_WRITE), 0);
    SOCKET a = ConnectTo(port);
    SOCKET b = ConnectTo(port);
    // Two connections are waiting but only one FD_ACCEPT comes; the next needs an accept first.
    EXPECT_EQ(EventsWithin(50ms), (Events{{listener, FD_ACCEPT, 0}}));
    SOCKET first = accept(listener, nullptr, nullptr);
    ASSERT_NE(first, INVALID_SOCKET);
    // One still waits; the accepted socket is writable at once.
    const Events got = EventsUntil([&](const Events& e) { return e.size() == 2; }, 20ms);
    // The listener's second FD_ACCEPT and the new socket's FD_WRITE may come in either order, so
    // the sockets are compared as a set.
    EXPECT_EQ(std::set<SOCKET>({got.at(0).socket, got.at(1).socket}),
              std::set<SOCKET>({listener, first}));
    SOCKET second = accept(listener, nullptr, nullptr);
    ASSERT_NE(second, INVALID_SOCKET);
    // No connection waits after this accept, so the listener posts nothing and FD_WRITE stands
    // alone.
    EXPECT_EQ(EventsUntil(second, FD_WRITE), (Events{{second, FD_WRITE, 0}}));
    EXPECT_EQ(accept(listener, nullptr, nullptr), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    Close({a, b, first, second, listener});
}

TEST_F(AsyncSelect, WriteIsPostedAgainOnlyAfterASendMetWouldBlock) {
    Pair p = Connected();
    // Small buffers at both ends let the send loop below fill the connection quickly.
    const int small = 4096;
    setsockopt(p.client, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), 4);
    setsockopt(p.server, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&small), 4);
    ASSERT_EQ(WSAAsyncSelect(p.client, Window(), kSocketMessage, FD_WRITE), 0);
    EXPECT_EQ(EventsUntil(p.client, FD_WRITE), (Events{{p.client, FD_WRITE, 0}}));
    const std::string block(1 << 16, 'x');
    size_t sent = 0;
    for (;;) {
        // A send may take only part of the block, so the bytes accepted are added up. The loop
        // ends only because the registration made the client non-blocking.
        const int n = send(p.client, block.data(), static_cast<int>(block.size()), 0);
        if (n == SOCKET_ERROR) break;
        sent += static_cast<size_t>(n);
    }
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_EQ(EventsWithin(50ms).size(), 0u);
    // The server was never registered and still blocks, so this reads until all the sent bytes are
    // out. The room that frees is what brings FD_WRITE back.
    EXPECT_EQ(ReceiveUpTo(p.server, sent).size(), sent);  // room again
    EXPECT_EQ(EventsUntil(p.client, FD_WRITE), (Events{{p.client, FD_WRITE, 0}}));
    Close({p.client, p.server});
}

TEST_F(AsyncSelect, AResetGivesCloseWithConnReset) {
    Pair p = Connected();
    ASSERT_EQ(WSAAsyncSelect(p.server, Window(), kSocketMessage, FD_READ | FD_CLOSE), 0);
    // Lingering switched on with a time of zero makes closesocket reset the connection instead of
    // ending it in order.
    const linger now{1, 0};
    setsockopt(p.client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now), sizeof now);
    Close({p.client});
    EXPECT_EQ(EventsUntil(p.server, FD_CLOSE), (Events{{p.server, FD_CLOSE, WSAECONNRESET}}));
    char c;
    EXPECT_EQ(recv(p.server, &c, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    Close({p.server});
}

TEST_F(AsyncSelect, ANewRegistrationReplacesTheLastAndNoEventsStopTheMessages) {
    Pair p = Connected();
    // The first registration uses another message number, so a message still sent under it could
    // be told apart from the second's.
    ASSERT_EQ(WSAAsyncSelect(p.server, Window(), kSocketMessage + 1, FD_READ), 0);
    ASSERT_EQ(WSAAsyncSelect(p.server, Window(), kSocketMessage, FD_READ), 0);
    SendAll(p.client, "x");
    EXPECT_EQ(EventsUntil(p.server, FD_READ), (Events{{p.server, FD_READ, 0}}));
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, Window(), kSocketMessage + 1, kSocketMessage + 1, PM_REMOVE));

    // An empty event mask cancels the registration. Otherwise the recv below would re-arm FD_READ
    // and "y" would post it.
    ASSERT_EQ(WSAAsyncSelect(p.server, Window(), kSocketMessage, 0), 0);
    char c;
    ASSERT_EQ(recv(p.server, &c, 1, 0), 1);
    SendAll(p.client, "y");
    Close({p.client});
    EXPECT_EQ(EventsWithin(50ms).size(), 0u);
    // Still non-blocking until FIONBIO turns it back, which WSAAsyncSelect
    // refuses while it has events.
    u_long off = 0;
    EXPECT_EQ(ioctlsocket(p.server, FIONBIO, &off), 0);
    ASSERT_EQ(WSAAsyncSelect(p.server, Window(), kSocketMessage, FD_READ), 0);
    EXPECT_EQ(ioctlsocket(p.server, FIONBIO, &off), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(WSAAsyncSelect(p.server, nullptr, kSocketMessage, FD_READ), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    Close({p.server});
}

TEST_F(AsyncSelect, NoMessageForASocketArrivesAfterItsClose) {
    Pair p = Connected();
    ASSERT_EQ(WSAAsyncSelect(p.server, Window(), kSocketMessage, FD_READ | FD_CLOSE), 0);
    SendAll(p.client, "x");
    MSG m;
    // Polls for up to 5000 waits of 1 ms. PM_NOREMOVE leaves the message in the queue, so that the
    // close below has one to withdraw.
    for (int i = 0; i < 5000; ++i) {  // until it waits in the queue
        if (PeekMessageA(&m, Window(), kSocketMessage, kSocketMessage, PM_NOREMOVE)) break;
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(PeekMessageA(&m, Window(), kSocketMessage, kSocketMessage, PM_NOREMOVE));
    Close({p.server});
    EXPECT_FALSE(PeekMessageA(&m, Window(), kSocketMessage, kSocketMessage, PM_REMOVE));
    Close({p.client});
}

TEST_F(AsyncSelect, AMessageLoopTakesTheNetworksEventsBeforeItAsksTheIdleHook) {
    Pair p = Connected();
    bool asked = false;
    plat::SetIdleHook([&](const plat::IdleState&) {
        asked = true;
        return false;
    });
    ASSERT_EQ(WSAAsyncSelect(p.server, Window(), kSocketMessage, FD_READ), 0);
    SendAll(p.client, "x");  // on the loopback network it is there on return
    MSG m;
    // With no window given, GetMessageA would return any message; the one already on the network
    // has to be found before the queue counts as idle.
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, kSocketMessage);
    EXPECT_EQ(WSAGETSELECTEVENT(m.lParam), FD_READ);
    EXPECT_FALSE(asked);
    // The hook refers to the local `asked`, so it is removed before the test returns.
    plat::SetIdleHook(nullptr);
    Close({p.client, p.server});
}

// A window of the main thread gets the messages of 32 connections that four
// other threads open, write to and close; GetMessageA waits for them. The
// window closes each connection as soon as it has read from it, so an
// FD_CLOSE already on its way must never arrive.
TEST_F(AsyncSelect, MessagesReachAMainThreadWindowWhileFourThreadsOpenAndCloseConnections) {
    plat::UseMachineClock();  // GetMessageA waits for real posts
    u_short port;
    SOCKET listener = Listener(&port);
    // Accepted sockets inherit FD_READ and FD_CLOSE from here, so the loop below never registers
    // them itself.
    ASSERT_EQ(WSAAsyncSelect(listener, Window(), kSocketMessage, FD_ACCEPT | FD_READ | FD_CLOSE),
              0);
    constexpr int kThreads = 4, kEach = 8;
    std::vector<std::thread> clients;
    for (int t = 0; t < kThreads; ++t) {
        clients.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
                const sockaddr_in to = Loopback(port);
                EXPECT_EQ(connect(s, Name(to), sizeof to), 0);
                EXPECT_EQ(send(s, "hello", 5, 0), 5);
                EXPECT_EQ(closesocket(s), 0);
            }
        });
    }
    // Should the messages stop coming, the loop ends instead of waiting on.
    std::atomic<bool> done{false};
    const DWORD mainThread = GetCurrentThreadId();
    // Waits at most 2000 times 10 ms, about 20 seconds. WM_QUIT then makes GetMessageA return 0,
    // which ends the loop, and the counts below fail.
    std::thread watchdog([&] {
        for (int i = 0; i < 2000 && !done.load(); ++i) std::this_thread::sleep_for(10ms);
        if (!done.load()) PostThreadMessageA(mainThread, WM_QUIT, 0, 0);
    });
    // Reaching 32 closed sockets and spotting late messages both depend on each accepted socket
    // having a number not used before in this test.
    std::set<SOCKET> open, closed;
    int accepted = 0;
    MSG m;
    while (static_cast<int>(closed.size()) < kThreads * kEach &&
           GetMessageA(&m, nullptr, 0, 0) > 0) {
        if (m.message != kSocketMessage) continue;
        const auto s = static_cast<SOCKET>(m.wParam);
        if (closed.count(s)) {
            ADD_FAILURE() << "a message after the socket's close";
            continue;
        }
        switch (WSAGETSELECTEVENT(m.lParam)) {
            case FD_ACCEPT:
                // One FD_ACCEPT can stand for several waiting connections, so this accepts until
                // the non-blocking listener has none left.
                for (SOCKET a; (a = accept(listener, nullptr, nullptr)) != INVALID_SOCKET;) {
                    open.insert(a);
                    ++accepted;
                }
                break;
            case FD_READ:
            case FD_CLOSE: {
                char buffer[16];
                // Whichever of the two events comes first closes the socket. The five bytes of
                // "hello" fit the buffer, and the result does not matter here.
                recv(s, buffer, sizeof buffer, 0);
                EXPECT_EQ(closesocket(s), 0);
                open.erase(s);
                closed.insert(s);
                break;
            }
        }
    }
    // Set before the join; otherwise the watchdog would run out its full time and post WM_QUIT.
    done.store(true);
    watchdog.join();
    // The clients read `port` by reference, so they have to finish before this function returns.
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(accepted, kThreads * kEach);
    EXPECT_TRUE(open.empty());
    // Nothing more for the closed ones, even a moment later.
    std::this_thread::sleep_for(50ms);
    // Empties the thread's whole queue, whatever the window, and fails only on a socket message
    // for a connection already closed.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        EXPECT_FALSE(m.message == kSocketMessage && closed.count(static_cast<SOCKET>(m.wParam)));
    Close({listener});
}

}  // namespace
