// The texts one copy of the program hands to another through the settings
// ("File Dropped"): appends from many processes at once, and a take racing
// them, keep every text exactly once.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "qxtest/sandbox.h"
#include "toolbox/settings.h"

namespace qxtest {
namespace {

constexpr char kPrefs[] = "4.0 Preferences";
constexpr char kDropped[] = "File Dropped";

// Forks one child per job; each waits at a gate until all are forked, runs
// its job and exits with its result. The caller runs `meanwhile` while they
// work, then gets their exit codes (-1 for an abnormal end).
std::vector<int> RunCopies(int count, const std::function<int(int)>& job,
                           const std::function<void()>& meanwhile = [] {}) {
    int gate[2];
    if (pipe(gate) != 0) return {};
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            close(gate[1]);
            char c;
            while (read(gate[0], &c, 1) > 0) {
            }
            _exit(job(i));
        }
        pids.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);
    meanwhile();
    std::vector<int> codes;
    for (pid_t pid : pids) {
        int status = 0;
        codes.push_back(pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)
                            ? WEXITSTATUS(status)
                            : -1);
    }
    return codes;
}

// The text copy `copy` hands over the n-th time: unique, a file name's length.
std::string Handed(int copy, int n) {
    return "C:\\DATA\\COPY" + std::to_string(copy) + "\\FILE" + std::to_string(n) + ".QZ3";
}

// Appends kEach texts of its own; 0 when every append stored something.
constexpr int kEach = 50;
int AppendAll(int copy) {
    for (int n = 0; n < kEach; ++n)
        if (ML_AppendOrleskProfileString(kPrefs, kDropped, Handed(copy, n).c_str()) <= 0) return 1;
    return 0;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::vector<std::string> AllHanded(int copies) {
    std::vector<std::string> all;
    for (int c = 0; c < copies; ++c)
        for (int n = 0; n < kEach; ++n) all.push_back(Handed(c, n));
    std::sort(all.begin(), all.end());
    return all;
}

class SettingsProcesses : public Sandbox {};

TEST_F(SettingsProcesses, TwentyCopiesAppendingAtOnceKeepEveryText) {
    constexpr int kCopies = 20;
    EXPECT_EQ(RunCopies(kCopies, AppendAll), std::vector<int>(kCopies, 0));
    // Read back through the ordinary read: the file stays readable.
    const int32_t size = ML_GetOrleskProfileStringSize(kPrefs, kDropped);
    ASSERT_GT(size, 0);
    std::vector<char> buffer(static_cast<size_t>(size));
    ML_GetOrleskProfileString(kPrefs, kDropped, "", buffer.data(), size);
    std::vector<std::string> words = Words(buffer.data());
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, AllHanded(kCopies));  // all present, none twice, none cut
}

TEST_F(SettingsProcesses, AppendsRacingATakeAreEachTakenOnce) {
    constexpr int kCopies = 4;
    std::string taken;
    auto takeAll = [&] {
        std::vector<char> buffer(1 << 16);
        const int32_t room = static_cast<int32_t>(buffer.size());
        if (ML_GetOrleskProfileStringClear(kPrefs, kDropped, "", buffer.data(), room) > 0)
            taken += std::string(buffer.data()) + ' ';
    };
    auto racing = [&] {
        for (int i = 0; i < 200; ++i) takeAll();
    };
    EXPECT_EQ(RunCopies(kCopies, AppendAll, racing), std::vector<int>(kCopies, 0));
    takeAll();  // what came after the last racing take
    std::vector<std::string> words = Words(taken);
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, AllHanded(kCopies));
}

// A size asked, then a text appended, then a take into a buffer of the size
// asked: the take gets the old text whole and leaves the new one for later.
TEST_F(SettingsProcesses, ATakeIntoTooSmallABufferLeavesTheRest) {
    ML_WriteOrleskProfileString(kPrefs, kDropped, "C:\\A.QZ3");
    const int32_t size = ML_GetOrleskProfileStringSize(kPrefs, kDropped);
    ASSERT_EQ(size, 9);
    ML_AppendOrleskProfileString(kPrefs, kDropped, "C:\\B.QZ3");
    std::vector<char> buffer(static_cast<size_t>(size));
    EXPECT_EQ(ML_GetOrleskProfileStringClear(kPrefs, kDropped, "", buffer.data(), size), 8);
    EXPECT_STREQ(buffer.data(), "C:\\A.QZ3");
    char rest[32];
    EXPECT_EQ(ML_GetOrleskProfileStringClear(kPrefs, kDropped, "none", rest, sizeof rest), 8);
    EXPECT_STREQ(rest, "C:\\B.QZ3");
    EXPECT_EQ(ML_GetOrleskProfileStringClear(kPrefs, kDropped, "none", rest, sizeof rest), 4);
    EXPECT_STREQ(rest, "none");
}

}  // namespace
}  // namespace qxtest
