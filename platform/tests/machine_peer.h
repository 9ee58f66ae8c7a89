// Another process of the machine, for the tests that cross processes: the
// program qxmachine_peer (machine_peer.cpp) started with pipes on its
// standard input and output. Its lines tell what it did; closing its input
// ends it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace qxtest {

class MachinePeer {
  public:
    // Starts the peer on the C: root with the command's words.
    MachinePeer(const std::string& cRoot, const std::vector<std::string>& words) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> args{QX_MACHINE_PEER, cRoot};
        args.insert(args.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, QX_MACHINE_PEER, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~MachinePeer() {
        Stop();
        if (output_ >= 0) close(output_);
    }
    MachinePeer(const MachinePeer&) = delete;
    MachinePeer& operator=(const MachinePeer&) = delete;

    pid_t pid() const { return pid_; }

    // The next line it writes, without its end; "" when none comes within
    // the time or it ended.
    std::string Line(int waitMs = 20000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            if (auto end = buffered_.find('\n'); end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{output_, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
            char chunk[256];
            ssize_t n = read(output_, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffered_.append(chunk, static_cast<size_t>(n));
        }
    }

    // Closes its input (it ends on its own) and waits for it: its exit code.
    int Stop() {
        if (input_ >= 0) close(input_);
        input_ = -1;
        return Wait();
    }
    // Ends it at once, as a crash would.
    void Kill() {
        if (pid_ > 0) kill(pid_, SIGKILL);
        Wait();
    }

  private:
    int Wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return code_;
    }
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1;
    int code_ = -1;
    std::string buffered_;
};

}  // namespace qxtest
