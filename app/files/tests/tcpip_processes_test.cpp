// The TCP/IP networking module between processes: a host and its guests,
// each a peer program of its own over 127.0.0.1, driven through pipes.
// Every wait is for a line a peer prints; a peer ends when its input
// closes, or at its own deadline should a test go wrong.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

class Peer {
  public:
    explicit Peer(const std::string& name) {
        static int made = 0;
        root_ = ::testing::TempDir() + "tcp_peer_" + std::to_string(::getpid()) + "_" +
                std::to_string(++made) + "_" + name;
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[0]), close(in[1]), close(out[0]), close(out[1]);
            execl(QX_TCP_PEER, QX_TCP_PEER, root_.c_str(), "60", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]), close(out[1]);
        input_ = in[1];
        output_ = out[0];
        signal(SIGPIPE, SIG_IGN);
    }
    ~Peer() {
        if (input_ >= 0) close(input_);
        int status = 0;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        if (output_ >= 0) close(output_);
        std::filesystem::remove_all(root_);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    void Send(const std::string& line) const {
        const std::string text = line + "\n";
        ASSERT_EQ(write(input_, text.data(), text.size()), ssize_t(text.size())) << line;
    }
    // The first line the peer printed that starts with prefix (taken out of
    // what it printed), or "" when none comes before the peer ends or in
    // twenty seconds.
    std::string Expect(const std::string& prefix) {
        for (;;) {
            for (auto it = lines_.begin(); it != lines_.end(); ++it)
                if (it->rfind(prefix, 0) == 0) {
                    std::string line = *it;
                    lines_.erase(it);
                    return line;
                }
            pollfd ready{output_, POLLIN, 0};
            if (poll(&ready, 1, 20000) <= 0) return "";
            char bytes[1024];
            const ssize_t got = read(output_, bytes, sizeof bytes);
            if (got <= 0) return "";
            partial_.append(bytes, size_t(got));
            for (size_t end; (end = partial_.find('\n')) != std::string::npos;) {
                lines_.push_back(partial_.substr(0, end));
                partial_.erase(0, end + 1);
            }
        }
    }
    // Sends a command and gives its answer.
    std::string Ask(const std::string& command, const std::string& prefix) {
        Send(command);
        return Expect(prefix);
    }
    // The port and fingerprint of the host this peer becomes.
    std::pair<std::string, std::string> Host() {
        std::istringstream told(Ask("host", "host "));
        std::string word, port, print;
        told >> word >> port >> print;
        return {port, print};
    }
    // Connects to that host, trusting its fingerprint.
    std::string ConnectTo(const std::pair<std::string, std::string>& host) {
        Ask("trust " + host.first + " " + host.second, "trusted");
        return Ask("connect " + host.first, "");
    }
    void Kill() const { kill(pid_, SIGKILL); }

  private:
    std::string root_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::deque<std::string> lines_;
    std::string partial_;
};

TEST(TcpProcessesTest, AHostServesTwoGuestsWithCallsAndNotices) {
    Peer host("host"), first("first"), second("second");
    const auto address = host.Host();
    ASSERT_EQ(address.second.rfind("sha256:", 0), 0u) << address.second;
    ASSERT_EQ(first.ConnectTo(address), "connected");
    const std::string firstId = host.Expect("guest ").substr(6);
    ASSERT_EQ(second.ConnectTo(address), "connected");
    ASSERT_NE(host.Expect("guest "), "");

    EXPECT_EQ(first.Ask("call 05AABB", ""), "reply 06AABB");
    EXPECT_EQ(second.Ask("call 0001200009", ""), "reply 0101200009");
    EXPECT_EQ(host.Ask("notice 00010400036B6579", "sent "), "sent 2");
    EXPECT_EQ(first.Ask("notices", ""), "notice 00010400036B6579");
    EXPECT_EQ(second.Ask("notices", ""), "notice 00010400036B6579");

    // One guest leaves; the host sees it gone and still serves the other.
    EXPECT_EQ(first.Ask("disconnect", ""), "disconnected");
    EXPECT_EQ(host.Expect("gone "), "gone " + firstId);
    EXPECT_EQ(second.Ask("call 7F", ""), "reply 80");
}

TEST(TcpProcessesTest, AGuestIsRefusedAHostWithAnotherKey) {
    Peer host("host"), other("other"), guest("guest");
    const auto address = host.Host();
    const auto otherAddress = other.Host();
    ASSERT_NE(address.second, otherAddress.second) << "each host makes its own key";
    EXPECT_EQ(guest.ConnectTo({address.first, otherAddress.second}), "error -1068");
}

// The host process dies while a call waits for its reply: the guest's
// call fails as a lost connection, long before the request time-out.
TEST(TcpProcessesTest, AHostKilledMidCallFailsTheGuestsCall) {
    Peer host("host"), guest("guest");
    const auto address = host.Host();
    ASSERT_EQ(guest.ConnectTo(address), "connected");
    ASSERT_NE(host.Expect("guest "), "");
    EXPECT_EQ(host.Ask("stall", "stalled"), "stalled");
    guest.Send("call 01020304");
    ASSERT_EQ(host.Expect("waiting"), "waiting") << "the call reached the host";
    host.Kill();
    EXPECT_EQ(guest.Expect(""), "error -1070") << "not -1072: the loss was seen";
    EXPECT_EQ(guest.Ask("call 01", ""), "error -1070");
}

}  // namespace
