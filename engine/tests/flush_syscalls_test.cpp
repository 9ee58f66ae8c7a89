// What a flush asks of the system, seen from outside by strace: the journal
// is made, synced and its folder synced before a block of the file is
// written in place; the commit point is the journal's header made not whole
// and synced after the file's blocks. The journal stays for the next
// period, which neither makes it again nor syncs the folder; the close
// deletes it. Skipped where strace is missing or may not trace.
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
    for (const char* mark : {"first period", "second period"}) {
        std::printf("%s\n", mark);
        std::fflush(nullptr);
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(faulttest::Put(h_, {"r" + std::to_string(1000 + i)}, std::string(100, *mark)),
                      0);
        LocalFlushFile(h_);
    }
    std::printf("closing\n");
    std::fflush(nullptr);
    LocalClose(h_);
}

// The trace's lines from the write of `mark` on, up to the write of `end`.
std::vector<std::string> TraceBetween(const std::string& path, const std::string& mark,
                                      const std::string& end) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    bool marked = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find(mark) != std::string::npos) marked = true;
        if (marked && line.find(end) != std::string::npos) break;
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
    const auto first = TraceBetween(trace, "first period", "second period");
    const auto second = TraceBetween(trace, "second period", "closing");
    const auto closing = TraceBetween(trace, "closing", "no such mark");
    if (first.empty()) GTEST_SKIP() << "strace may not trace here";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::regex journalMade(R"(openat\(.*/DB/F\.DB-journal".*O_CREAT)");
    const std::regex journalSynced(R"((fsync|fdatasync)\(\d+</.*/DB/F\.DB-journal>)");
    const std::regex folderSynced(R"(fsync\(\d+</.*/DB>\))");
    const std::regex blockWritten(R"((pwrite64|pwritev)\(\d+</.*/DB/F\.DB>)");
    // The header overwritten with zeros (a header or record written by a
    // period begins with other bytes).
    const std::regex headerCleared(
        R"((pwrite64|pwritev)\(\d+</.*/DB/F\.DB-journal>, \[?\{?(iov_base=)?"(\\0)+"[,}])");
    const std::regex journalDeleted(R"(unlink(at)?\(.*/DB/F\.DB-journal")");

    const size_t made = Find(first, 0, journalMade);
    ASSERT_LT(made, first.size()) << "no journal made";
    const size_t synced = Find(first, made, journalSynced);
    const size_t folder = Find(first, synced, folderSynced);
    const size_t written = Find(first, made, blockWritten);
    ASSERT_LT(written, first.size()) << "no block written";
    EXPECT_LT(synced, folder);
    EXPECT_LT(folder, written) << "a block written before the journal's folder was synced";
    const size_t cleared = Find(first, written, headerCleared);
    ASSERT_LT(cleared, first.size()) << "no commit point";
    EXPECT_LT(Find(first, cleared, journalSynced), first.size()) << "the commit point not synced";
    EXPECT_EQ(Find(first, 0, journalDeleted), first.size()) << "the journal deleted at a flush";

    // The next period writes its header into the kept journal.
    EXPECT_EQ(Find(second, 0, journalMade), second.size()) << "the journal made again";
    EXPECT_EQ(Find(second, 0, folderSynced), second.size()) << "the folder synced again";
    const size_t written2 = Find(second, 0, blockWritten);
    ASSERT_LT(written2, second.size()) << "no block written in the second period";
    EXPECT_LT(Find(second, written2, headerCleared), second.size()) << "no second commit point";

    EXPECT_LT(Find(closing, 0, journalDeleted), closing.size()) << "the close kept the journal";
}

}  // namespace
