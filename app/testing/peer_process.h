// A peer program (qxt_tcp_peer) as a process of its own, driven through
// pipes: one command a line, one answer a line. Every wait is for a line
// the peer prints; a peer ends when its input closes, or at its own
// deadline should a test go wrong. Free of the test framework, so that
// benchmarks drive peers too.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>

namespace peertest {

// The folder for temporary files tests are given (TEST_TMPDIR), or the
// system's.
inline std::string TempDir() {
    const char* given = std::getenv("TEST_TMPDIR");
    std::string dir = given ? given : std::filesystem::temp_directory_path().string();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

class Peer {
  public:
#ifdef QX_TCP_PEER
    explicit Peer(const std::string& name, int deadlineSeconds = 60)
        : Peer(QX_TCP_PEER, name, deadlineSeconds) {}
#endif
    // program: the peer program's path; the peer ends by itself after
    // deadlineSeconds.
    Peer(const char* program, const std::string& name, int deadlineSeconds) {
        static int made = 0;
        root_ = TempDir() + "tcp_peer_" + std::to_string(::getpid()) + "_" +
                std::to_string(++made) + "_" + name;
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        int in[2], out[2];
        // Close-on-exec: a peer started later must not hold this one's
        // input open, or this one never sees its input end.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[0]), close(in[1]), close(out[0]), close(out[1]);
            const std::string deadline = std::to_string(deadlineSeconds);
            execl(program, program, root_.c_str(), deadline.c_str(), static_cast<char*>(nullptr));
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

    // Whether the whole line was written (a peer that ended takes none;
    // its answer is then "" too).
    bool Send(const std::string& line) const {
        const std::string text = line + "\n";
        return input_ >= 0 && write(input_, text.data(), text.size()) == ssize_t(text.size());
    }
    // The first line the peer printed that starts with prefix (taken out of
    // what it printed), or "" when none comes before the peer ends or in
    // the seconds given (twenty by default).
    std::string Expect(const std::string& prefix, int seconds = 20) {
        for (;;) {
            for (auto it = lines_.begin(); it != lines_.end(); ++it)
                if (it->rfind(prefix, 0) == 0) {
                    std::string line = *it;
                    lines_.erase(it);
                    return line;
                }
            pollfd ready{output_, POLLIN, 0};
            if (poll(&ready, 1, seconds * 1000) <= 0) return "";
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
    std::string Ask(const std::string& command, const std::string& prefix, int seconds = 20) {
        Send(command);
        return Expect(prefix, seconds);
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
    void Kill() const {
        kill(pid_, SIGKILL);
    }
    // The folder the peer's C: drive is.
    const std::string& root() const {
        return root_;
    }

  private:
    std::string root_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::deque<std::string> lines_;
    std::string partial_;
};

}  // namespace peertest
