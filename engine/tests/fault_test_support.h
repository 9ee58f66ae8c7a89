// Helpers of the engine's disk-fault tests, through the public record calls
// only: key paths, a database file under C:\DB, and the check of what a file
// holds after a fault, made in a process of its own (a block read that fails
// there would otherwise loop on its report).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace faulttest {

// The error LocalPut gives, and reports to the host, when the file cannot grow.
constexpr int16_t kFileFull = 10200;
// Reported while a block read or write fails (and is then tried again).
constexpr int16_t kBlockReadFailed = 10198;
constexpr int16_t kBlockWriteFailed = 10199;

using Path = std::vector<std::string>;
// What a file holds: each key path's value.
using Records = std::map<Path, std::string>;

// A caller's key path: length byte, then each key as a segment.
inline std::vector<uint8_t> KeyPath(const Path& keys) {
    std::vector<uint8_t> out{0};
    for (const std::string& k : keys) {
        out.push_back(static_cast<uint8_t>(k.size()));
        out.insert(out.end(), k.begin(), k.end());
    }
    out[0] = static_cast<uint8_t>(out.size() - 1);
    return out;
}

inline int16_t Put(uint16_t h, const Path& key, const std::string& value) {
    const auto k = KeyPath(key);
    const uint16_t len = static_cast<uint16_t>(value.size());
    return LocalPut(h, k.data(), reinterpret_cast<const uint8_t*>(value.data()), &len);
}

// The value under the key, or false when it is missing or not a value.
inline bool Get(uint16_t h, const Path& key, std::string* value) {
    const auto k = KeyPath(key);
    std::vector<uint8_t> buf(1010);
    uint16_t len = 0;
    if (!LocalGet(h, k.data(), buf.data(), &len)) return false;
    if (len == 0 && buf[0] == 2) return false;  // a sub-level
    value->assign(buf.begin(), buf.begin() + len);
    return true;
}

inline std::string Show(const Path& key) {
    std::string out;
    for (const std::string& k : key) out += (out.empty() ? "" : "/") + k;
    return out;
}

// How many runs a randomized fault test makes: `ordinary` under ctest, or
// the number QX_FAULT_RUNS gives, for the long runs made by hand.
inline int Runs(int ordinary) {
    const char* env = std::getenv("QX_FAULT_RUNS");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : ordinary;
}

// The seed of a randomized fault test, printed so that any run can be made
// again: QX_FAULT_SEED when set, else a fresh one.
inline unsigned Seed() {
    const char* env = std::getenv("QX_FAULT_SEED");
    const unsigned seed =
        env ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : std::random_device{}();
    std::printf("seed %u (QX_FAULT_SEED=%u runs it again)\n", seed, seed);
    return seed;
}

// What the check of a file found.
enum Outcome {
    kHolds = 0,       // opens, verifies sound and holds every required record
    kRefused = 1,     // LocalOpen refuses it, or LocalVerify does not find it sound
    kLost = 2,        // verifies sound but a required record is missing or wrong
    kReported = 3,    // the engine reported an error to the host while checking
    kNoProcess = -1,  // the checking process could not run
};

inline const char* OutcomeName(int outcome) {
    switch (outcome) {
        case kHolds:
            return "holds its records";
        case kRefused:
            return "refused";
        case kLost:
            return "verifies but lost records";
        case kReported:
            return "reported an error while checked";
        default:
            return "not checked";
    }
}

// Opens the file, verifies it and looks up each required record (and that
// each key of `absent` is missing), in a child process; the first lost
// record is printed to standard error.
inline int CheckFile(const std::string& folder, const std::string& name, const Records& required,
                     const std::vector<Path>& absent = {}) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        enginetest::Log().reaction = [](int16_t error) {
            std::fprintf(stderr, "reported %d while checking\n", error);
            _exit(kReported);
        };
        FileSpec spec = enginetest::Spec(folder, name);
        FileRecord file{};
        uint16_t h = 0;
        LocalGetNewId(&h);
        if (LocalOpen(h, &spec, &file, 0) != 0 || LocalVerify(h) != kVerifySound) _exit(kRefused);
        std::string value;
        for (const auto& [key, expected] : required) {
            if (!Get(h, key, &value) || value != expected) {
                std::fprintf(stderr, "lost %s\n", Show(key).c_str());
                _exit(kLost);
            }
        }
        for (const Path& key : absent) {
            if (Get(h, key, &value)) {
                std::fprintf(stderr, "still there: %s\n", Show(key).c_str());
                _exit(kLost);
            }
        }
        _exit(kHolds);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return kNoProcess;
    return WEXITSTATUS(status);
}

// Runs body in a child process, as a program that its host ends with
// `exitCode` at the first report of `error`: the child's exit status (0
// when body returns), or -1 when it did not exit.
template <class Body>
int RunStoppedAt(int16_t error, int exitCode, Body body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        enginetest::Log().reaction = [error, exitCode](int16_t e) {
            if (e == error) _exit(exitCode);
        };
        body();
        _exit(0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// An engine test with a database file C:\DB\F.DB.
class FaultTest : public enginetest::EngineTest {
  protected:
    static constexpr const char* kFolder = "C:\\DB\\";
    static constexpr const char* kName = "F.DB";
    static constexpr const char* kPath = "C:\\DB\\F.DB";

    void SetUp() override {
        EngineTest::SetUp();
        std::filesystem::create_directories(host("DB"));
        spec_ = enginetest::Spec(kFolder, kName);
    }
    void TearDown() override {
        if (h_) LocalFreeId(h_);
        EngineTest::TearDown();
    }
    void Create() {
        h_ = NewHandle();
        ASSERT_EQ(LocalCreate(h_, &spec_, &file_), 0);
    }
    void Reopen() {
        LocalClose(h_);
        ASSERT_EQ(LocalOpen(h_, &spec_, &file_, 0), 0);
    }
    // Every record is there with its value.
    void ExpectRecords(const Records& records) {
        std::string value;
        for (const auto& [key, expected] : records) {
            ASSERT_TRUE(Get(h_, key, &value)) << Show(key);
            ASSERT_EQ(value, expected) << Show(key);
        }
    }

    FileSpec spec_{};
    FileRecord file_{};
    uint16_t h_ = 0;
};

}  // namespace faulttest
