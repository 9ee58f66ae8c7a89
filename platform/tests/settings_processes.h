// Forked helper processes for the settings tests: each child starts from the
// settings state on disk only (its inherited in-memory copies are dropped),
// runs a function and exits with its result, without returning to the test.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "registry/settings_reset.h"

namespace qxtest {

// Starts the children together (each waits at a gate the parent opens once
// all are forked) and returns their exit codes, -1 for an abnormal end.
inline std::vector<int> RunChildren(const std::vector<std::function<int()>>& jobs) {
    int gate[2];
    if (pipe(gate) != 0) return {};
    std::vector<pid_t> pids;
    for (const auto& job : jobs) {
        pid_t pid = fork();
        if (pid == 0) {
            close(gate[1]);
            char c;
            while (read(gate[0], &c, 1) > 0) {
            }
            plat::DropRegistryState();
            plat::DropProfileState();
            _exit(job());
        }
        pids.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);  // opens the gate: every read sees end of file
    std::vector<int> codes;
    for (pid_t pid : pids) {
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            codes.push_back(-1);
        else
            codes.push_back(WEXITSTATUS(status));
    }
    return codes;
}

}  // namespace qxtest
