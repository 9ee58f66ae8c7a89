// The sockets against peers we did not write: Python's socket module in
// another process (socket_peer.py), and ss, which lists the machine's
// listeners.
#include <cstdio>
#include <memory>

#include "socket_fixture.h"

namespace {

using Peers = qxtest::Sockets;
using Events = std::vector<qxtest::SocketEvent>;

// A peer program running beside the test: its output is read as it comes.
class Peer {
  public:
    // popen hands the command to a shell, so quotes inside the arguments group words as they would
    // on a command line. A popen that fails leaves pipe_ null, and Line then gives "".
    explicit Peer(const std::string& arguments)
        : pipe_(popen((std::string(QX_SOCKET_PEER) + " " + arguments).c_str(), "r")) {}
    // pclose also waits for the program, so a test that stops early at a failed ASSERT leaves no
    // zombie behind. After Finish pipe_ is null and there is nothing to close.
    ~Peer() {
        if (pipe_) pclose(pipe_);
    }
    // Blocks until the peer has written a line or ended. The end of output gives "" just as an
    // empty line does, and a line of more than 4095 characters comes in pieces.
    std::string Line() {
        char line[4096] = {};
        if (!pipe_ || !std::fgets(line, sizeof line, pipe_)) return "";
        std::string s = line;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    // Waits for it to end: its exit status.
    int Finish() {
        // This is the raw wait status: 0 means the peer ended by itself with exit code 0. The pipe
        // must still be open, so call Finish once and only on a peer that started.
        const int status = pclose(pipe_);
        pipe_ = nullptr;
        return status;
    }

  private:
    FILE* pipe_;
};

TEST_F(Peers, APythonEchoServerAnswersOurClient) {
    Peer server("echo-server");
    // The server's first line is its port. Reading it also holds the test back until the server
    // has got that far, so the connect below has something to meet.
    const u_short port = static_cast<u_short>(std::stoi(server.Line()));
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in to = Loopback(port);
    ASSERT_EQ(connect(s, Name(to), sizeof to), 0);
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "piece " + std::to_string(i) + ";";
    // The text is 20890 bytes, so this makes 21 sends: 20 of 997 and a last one of 950. The cuts
    // fall inside the numbered pieces, and a lost or swapped block would spoil the comparison.
    for (size_t at = 0; at < text.size(); at += 997) SendAll(s, text.substr(at, 997));
    EXPECT_EQ(ReceiveUpTo(s, text.size()), text);

    // Asked for only after the whole echo has been read, so no FD_READ is due and FD_CLOSE must be
    // the only event.
    ASSERT_EQ(WSAAsyncSelect(s, Window(), kSocketMessage, FD_READ | FD_CLOSE), 0);
    ASSERT_EQ(shutdown(s, SD_SEND), 0);  // the server sees the end and closes
    EXPECT_EQ(EventsUntil(s, FD_CLOSE), (Events{{s, FD_CLOSE, 0}}));
    char c;
    EXPECT_EQ(recv(s, &c, 1, 0), 0);
    Close({s});
    EXPECT_EQ(server.Finish(), 0);
}

TEST_F(Peers, APythonClientTalksToOurServerBySelect) {
    u_short port;
    SOCKET listener = Listener(&port);
    // The single quotes keep the three words one argument when the shell splits the command.
    Peer client("client " + std::to_string(port) + " 'hello from python'");
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listener, &readable);
    // Ten seconds at most for each wait, so a client that never connects or never finishes fails
    // the test instead of hanging it.
    const timeval wait{10, 0};
    ASSERT_EQ(select(0, &readable, nullptr, nullptr, &wait), 1);
    sockaddr_in from{};
    int length = sizeof from;
    SOCKET s = accept(listener, reinterpret_cast<sockaddr*>(&from), &length);
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_STREQ(inet_ntoa(from.sin_addr), "127.0.0.1");
    std::string got;
    for (;;) {
        // select cuts the set down to the sockets that are ready, so it is filled anew for each
        // turn.
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        ASSERT_EQ(select(0, &readable, nullptr, nullptr, &wait), 1);
        char buffer[64];
        const int n = recv(s, buffer, sizeof buffer, 0);
        ASSERT_GE(n, 0);
        // Zero means the client has ended its sending. TCP may split the text anywhere, so only
        // this end tells that all of it has come; the client still reads, and gets our answer
        // below.
        if (n == 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, "hello from python");
    SendAll(s, "hello from us");
    Close({s, listener});
    EXPECT_EQ(client.Line(), "hello from us");
    EXPECT_EQ(client.Finish(), 0);
}

TEST_F(Peers, OurServersMessagesComeInTheDocumentedOrder) {
    u_short port;
    SOCKET listener = Listener(&port);
    // Only the listener is registered. The accepted socket takes over its window, message and
    // events, which is why no second WSAAsyncSelect follows the accept.
    ASSERT_EQ(WSAAsyncSelect(listener, Window(), kSocketMessage, FD_ACCEPT | FD_READ | FD_CLOSE),
              0);
    std::string text;
    for (int i = 0; i < 500; ++i) text += "word" + std::to_string(i) + " ";
    Peer client("client " + std::to_string(port) + " '" + text + "'");
    std::vector<int> order;
    std::string got;
    SOCKET s = INVALID_SOCKET;
    const Events events = EventsUntil([&](const Events& so_far) {
        // The list grows from call to call, and order.size() is the number already handled: with 2
        // handled and 4 listed, only entries 2 and 3 are taken here.
        for (size_t i = order.size(); i < so_far.size(); ++i) {
            const auto& e = so_far[i];
            order.push_back(e.event);
            if (e.event == FD_ACCEPT) s = accept(listener, nullptr, nullptr);
            char buffer[256];
            int n;
            // Reads until nothing is left. The accepted socket is non-blocking like its listener,
            // so the last recv fails with would-block instead of waiting.
            if (e.event == FD_READ)
                while ((n = recv(s, buffer, sizeof buffer, 0)) > 0)
                    got.append(buffer, static_cast<size_t>(n));
        }
        return !order.empty() && order.back() == FD_CLOSE;
    });
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), FD_ACCEPT);
    EXPECT_EQ(order.back(), FD_CLOSE);
    // How many FD_READ messages come depends on how the text arrives, so any number between the
    // accept and the close will do.
    for (size_t i = 1; i + 1 < order.size(); ++i) EXPECT_EQ(order[i], FD_READ) << i;
    EXPECT_EQ(events.back().error, 0);
    EXPECT_EQ(got + "\n", text + "\n");
    SendAll(s, "done");
    Close({s, listener});
    EXPECT_EQ(client.Line(), "done");
    EXPECT_EQ(client.Finish(), 0);
}

TEST_F(Peers, ATenMegabyteStreamInRandomPiecesArrivesWholeAndInOrder) {
    constexpr size_t kTotal = 10 << 20, kPeriod = 65521;
    u_short port;
    SOCKET listener = Listener(&port);
    Peer client("stream " + std::to_string(port) + " " + std::to_string(kTotal) + " 7");
    SOCKET s = accept(listener, nullptr, nullptr);
    ASSERT_NE(s, INVALID_SOCKET);
    std::vector<char> buffer(100000);
    size_t received = 0, wrong = 0;
    for (int n; (n = recv(s, buffer.data(), static_cast<int>(buffer.size()), 0)) > 0;) {
        for (int i = 0; i < n; ++i, ++received) {
            // The expected byte follows from its place alone. At 0 it is 0; at 256 it is (1792 +
            // 1) & 0xff = 1. Without the j / 256 term the pattern would repeat every 256 bytes,
            // and a lost block of that size would not show.
            const size_t j = received % kPeriod;
            // Counted rather than checked one by one, which could print ten million failures.
            wrong += static_cast<unsigned char>(buffer[static_cast<size_t>(i)]) !=
                     ((j * 7 + j / 256) & 0xff);
        }
    }
    EXPECT_EQ(received, kTotal);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(client.Line(), std::to_string(kTotal));
    EXPECT_EQ(client.Finish(), 0);
    Close({s, listener});
}

TEST_F(Peers, OurListenerIsBoundToTheLoopbackAddressOnly) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(s, Name(any), sizeof any), 0);
    ASSERT_EQ(listen(s, 1), 0);
    const std::string port = ":" + std::to_string(PortOf(s));
    FILE* ss = popen(QX_SS " -tln", "r");
    ASSERT_NE(ss, nullptr);
    std::vector<std::string> bound;
    char line[512];
    while (std::fgets(line, sizeof line, ss)) {
        // State Recv-Q Send-Q Local-Address:Port Peer-Address:Port
        char local[128] = {};
        // Skips three fields and takes the fourth, with room left for the final zero. The heading
        // line is read the same way, but its word does not end in the port.
        if (std::sscanf(line, "%*s %*s %*s %127s", local) != 1) continue;
        const std::string address = local;
        if (address.size() > port.size() &&
            address.compare(address.size() - port.size(), port.size(), port) == 0)
            bound.push_back(address);
    }
    pclose(ss);
    EXPECT_EQ(bound, std::vector<std::string>{"127.0.0.1" + port});
    Close({s});
}

}  // namespace
