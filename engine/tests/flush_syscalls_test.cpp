// What a flush asks of the system, seen from outside by strace: the journal
// is synced and its folder synced before a block of the file is written in
// place, and the folder is synced again once the journal is deleted (the
// commit point). Skipped where strace is missing or may not trace.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "fault_test_support.h"

namespace {

constexpr const char* kTracedEnv = "QX_TRACED_FLUSH";

class FlushSyscalls : public faulttest::FaultTest {};

// The flush traced: runs only inside the traced process.
TEST_F(FlushSyscalls, TracedFlush) {
    if (!std::getenv(kTracedEnv)) GTEST_SKIP() << "run by FolderSyncsAroundTheJournal";
    ASSERT_NO_FATAL_FAILURE(Create());
    LocalFlushFile(h_);
    std::printf("flush begins\n");
    std::fflush(nullptr);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(faulttest::Put(h_, {"r" + std::to_string(1000 + i)}, std::string(100, 'v')), 0);
    LocalFlushFile(h_);
    LocalClose(h_);
}

// The trace's lines from the mark on (the mark: the write of "flush begins").
std::vector<std::string> TraceFromMark(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    bool marked = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("flush begins") != std::string::npos) marked = true;
        if (marked) lines.push_back(line);
    }
    return lines;
}

// The first line at or after `from` that matches, or lines.size().
size_t Find(const std::vector<std::string>& lines, size_t from, const std::regex& re) {
    for (size_t i = from; i < lines.size(); ++i)
        if (std::regex_search(lines[i], re)) return i;
    return lines.size();
}

TEST_F(FlushSyscalls, FolderSyncsAroundTheJournal) {
    if (system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
    const std::string trace = host("trace.txt");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv(kTracedEnv, "1", 1);
        // The leak check cannot run in a traced process.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        execlp("strace", "strace", "-f", "-qq", "-y", "-o", trace.c_str(), "-e",
               "trace=openat,unlink,unlinkat,fsync,fdatasync,write,pwrite64,pwritev", self.c_str(),
               "--gtest_filter=FlushSyscalls.TracedFlush", nullptr);
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::vector<std::string> lines = TraceFromMark(trace);
    if (lines.empty()) GTEST_SKIP() << "strace may not trace here";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::regex journalMade(R"(openat\(.*/DB/F\.DB-journal".*O_CREAT)");
    const std::regex journalSynced(R"((fsync|fdatasync)\(\d+</.*/DB/F\.DB-journal>)");
    const std::regex folderSynced(R"(fsync\(\d+</.*/DB>\))");
    const std::regex blockWritten(R"((pwrite64|pwritev)\(\d+</.*/DB/F\.DB>)");
    const std::regex journalDeleted(R"(unlink(at)?\(.*/DB/F\.DB-journal")");
    const size_t made = Find(lines, 0, journalMade);
    ASSERT_LT(made, lines.size()) << "no journal made";
    const size_t synced = Find(lines, made, journalSynced);
    const size_t folder = Find(lines, synced, folderSynced);
    const size_t written = Find(lines, made, blockWritten);
    const size_t deleted = Find(lines, made, journalDeleted);
    ASSERT_LT(written, lines.size()) << "no block written";
    ASSERT_LT(deleted, lines.size()) << "no journal deleted";
    EXPECT_LT(synced, folder);
    EXPECT_LT(folder, written) << "a block written before the journal's folder was synced";
    EXPECT_LT(written, deleted);
    EXPECT_LT(Find(lines, deleted, folderSynced), lines.size())
        << "no folder sync after the journal's deletion";
}

}  // namespace
