// A writer killed at any moment leaves a file that either validates or is
// refused as "not a database"; opening it never reads outside a block.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "cache/cache.h"
#include "engine_fixture.h"

namespace {

namespace fs = std::filesystem;

using CrashSafety = enginetest::EngineTest;

// The writer: creates the file, then keeps adding leaves, rewriting blocks 1
// and 2 and flushing, with one byte on `progress` per round. With
// dieAfterCreate it kills itself as soon as the create answered, before
// any flush.
[[noreturn]] void Writer(const std::string& name, int progress, bool dieAfterCreate) {
    FileSpec spec = enginetest::Spec("C:\\DB\\", name);
    FileRecord file{};
    uint16_t h = 0;
    LocalGetNewId(&h);
    const char tick = 1;
    if (write(progress, &tick, 1) != 1 || LocalCreate(h, &spec, &file) != 0) _exit(2);
    if (dieAfterCreate) raise(SIGKILL);
    uint32_t last = 2;
    for (int round = 0; round < 5000; ++round) {
        uint32_t n = 0;
        engine::BlockDesc* d = engine::AllocateBlock(&file, &n);
        if (!d) _exit(3);
        d->level = 0;
        d->prev = last;
        d->first = 1;
        d->used = static_cast<uint16_t>(1 + round % 1000);
        for (int i = 0; i < d->used; ++i) d->entries[i] = static_cast<uint8_t>(round + i);
        engine::MarkDirty(d);
        engine::BlockDesc* before = engine::GetBlock(&file, last);
        before->next = n;
        engine::MarkDirty(before);
        engine::MarkDirty(engine::GetBlock(&file, 1));
        engine::MarkDirty(engine::GetBlock(&file, 2));
        last = n;
        LocalFlushFile(h);
        if (write(progress, &tick, 1) != 1) _exit(4);
    }
    _exit(0);
}

// LocalOpen in a process of its own, where any report to the host ends the
// process with 3 (a block read that failed would loop on the report):
// 0 validated, 1 refused with -1, 2 any other result.
int OpenInChild(const std::string& name) {
    const pid_t pid = fork();
    if (pid == 0) {
        enginetest::Log().reaction = [](int16_t) { _exit(3); };
        FileSpec spec = enginetest::Spec("C:\\DB\\", name);
        FileRecord file{};
        uint16_t h = 0;
        LocalGetNewId(&h);
        const int16_t r = LocalOpen(h, &spec, &file, 0);
        _exit(r == 0 ? 0 : r == -1 ? 1 : 2);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(CrashSafety, KilledWriterLeavesAValidOrRefusedFile) {
    fs::create_directories(host("DB"));
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int validated = 0, refused = 0;
    for (int iteration = 0; iteration < 12; ++iteration) {
        const std::string name = "Crash" + std::to_string(iteration) + ".QZ3";
        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        // The first writer dies right after creating the file; the others
        // are killed from here at a random moment.
        const bool dieAfterCreate = iteration == 0;
        if (writer == 0) {
            close(pipefd[0]);
            Writer(name, pipefd[1], dieAfterCreate);
        }
        close(pipefd[1]);
        // Let it run for a random number of rounds, then a little more.
        const int rounds = dieAfterCreate ? 0 : std::uniform_int_distribution<int>(0, 60)(random);
        char tick;
        for (int i = 0; i < rounds && read(pipefd[0], &tick, 1) == 1; ++i) {
        }
        if (!dieAfterCreate) {
            usleep(std::uniform_int_distribution<useconds_t>(0, 300)(random));
            kill(writer, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        close(pipefd[0]);

        SCOPED_TRACE(name + " after " + std::to_string(rounds) + " rounds");
        if (!fs::exists(host("DB/" + name))) continue;  // killed before it was made
        const int opened = OpenInChild(name);
        EXPECT_TRUE(opened == 0 || opened == 1) << "open gave " << opened;
        if (dieAfterCreate) {
            // The create wrote blocks 1 and 2 before it answered.
            EXPECT_EQ(fs::file_size(host("DB/" + name)), 4096u);
            EXPECT_EQ(opened, 0) << "a created file opens empty";
        }
        validated += opened == 0;
        refused += opened == 1;
    }
    RecordProperty("validated", validated);
    RecordProperty("refused", refused);
}

}  // namespace
