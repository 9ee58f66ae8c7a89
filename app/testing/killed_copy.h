// A copy of the program killed in the middle of its work: the work runs in
// a forked child, which tells the test whether it got through and then
// waits, its files open, for the SIGKILL that ends it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace killedcopy {

// Runs work in a child process and kills the child once it has answered.
// True when work answered true and the child died of SIGKILL.
inline bool RunAndKill(const std::function<bool()>& work) {
    int ready[2];
    if (pipe(ready) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(ready[0]);
        const char done = work() ? '1' : '0';
        if (write(ready[1], &done, 1) != 1) _exit(1);
        for (;;) pause();  // killed here, with the files open
    }
    close(ready[1]);
    char done = 0;
    const ssize_t got = read(ready[0], &done, 1);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    return got == 1 && done == '1' && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace killedcopy
