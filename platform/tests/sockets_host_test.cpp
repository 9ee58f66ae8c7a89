// The sockets' host controls: faults of the k-th call, cut connections and
// the count of open sockets.
#include "socket_fixture.h"

namespace {

using HostControls = qxtest::Sockets;
using Events = std::vector<qxtest::SocketEvent>;
using namespace std::chrono_literals;

TEST_F(HostControls, AFailedKthCallIsReportedAndTheNextOneWorks) {
    // The calls are made on a connection that has "xyz" waiting; the failed
    // one does nothing (no byte sent or taken, no connection made).
    struct Case {
        plat::SocketOp op;
        int error;
        std::string left;  // what the server reads afterwards
    } const cases[] = {
        {plat::SocketOp::Send, WSAECONNABORTED, "xyzac"},
        {plat::SocketOp::Receive, WSAETIMEDOUT, "z"},
        {plat::SocketOp::Connect, WSAENETUNREACH, "xyz"},
    };
    for (const Case& c : cases) {
        u_short port;
        SOCKET listener = Listener(&port);
        const sockaddr_in to = Loopback(port);
        SOCKET client = ConnectTo(port);
        SOCKET server = accept(listener, nullptr, nullptr);
        SendAll(client, "xyz");
        std::vector<SOCKET> connecting;
        const int fault = plat::AddSocketFault({c.op, 2, c.error, 0});
        auto call = [&](const char* text) {
            char buffer[1];
            switch (c.op) {
                case plat::SocketOp::Send:
                    return send(client, text, 1, 0);
                case plat::SocketOp::Receive:
                    return recv(server, buffer, 1, 0);
                case plat::SocketOp::Connect:
                    connecting.push_back(socket(AF_INET, SOCK_STREAM, 0));
                    return connect(connecting.back(), Name(to), sizeof to);
            }
            return 0;
        };
        EXPECT_NE(call("a"), SOCKET_ERROR);
        EXPECT_EQ(call("b"), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), c.error);
        EXPECT_NE(call("c"), SOCKET_ERROR) << WSAGetLastError();
        EXPECT_EQ(plat::SocketFaultHits(fault), 1u);
        EXPECT_EQ(ReceiveUpTo(server, c.left.size()), c.left);
        plat::ClearSocketFaults();
        if (c.op == plat::SocketOp::Connect) {
            for (int i = 0; i < 2; ++i) Close({accept(listener, nullptr, nullptr)});
            for (SOCKET s : connecting) Close({s});
        }
        Close({client, server, listener});
    }
}

TEST_F(HostControls, ACutConnectionIsSeenByBothEnds) {
    Pair p = Connected();
    ASSERT_EQ(WSAAsyncSelect(p.client, Window(), kSocketMessage, FD_CLOSE), 0);
    ASSERT_TRUE(plat::CutConnection(p.client));
    EXPECT_FALSE(plat::CutConnection(p.client));  // once
    char c;
    EXPECT_EQ(recv(p.server, &c, 1, 0), SOCKET_ERROR);  // the peer sees a reset
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    EXPECT_EQ(send(p.server, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    // And so does this end, whose handle stays open.
    EXPECT_EQ(EventsUntil(p.client, FD_CLOSE), (Events{{p.client, FD_CLOSE, WSAECONNRESET}}));
    EXPECT_EQ(send(p.client, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    EXPECT_EQ(recv(p.client, &c, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    Close({p.client, p.server});
    EXPECT_FALSE(plat::CutConnection(p.client));
}

TEST_F(HostControls, TheCountFollowsEverySocketMadeAndClosed) {
    EXPECT_EQ(plat::OpenSocketCount(), 0);
    u_short port;
    SOCKET listener = Listener(&port);
    SOCKET client = ConnectTo(port);
    EXPECT_EQ(plat::OpenSocketCount(), 2);
    SOCKET server = accept(listener, nullptr, nullptr);
    EXPECT_EQ(plat::OpenSocketCount(), 3);
    Close({listener, client});
    EXPECT_EQ(plat::OpenSocketCount(), 1);
    // The sandbox's reset closes what a test left, and needs a new start.
    plat::ResetSockets();
    EXPECT_EQ(plat::OpenSocketCount(), 0);
    EXPECT_EQ(closesocket(server), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(closesocket(server), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

}  // namespace
