// Shared set-up of the engine's file, cache and database tests: a fresh
// machine (qxtest::Sandbox), the cache and the handle table built, and an
// error call-back that records every report and answers Continue (after
// running the test's own reaction, which may mend the cause) or Exit.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/block_cache.h"
#include "engine/database_file.h"
#include "engine/file_layer.h"
#include "engine/records.h"
#include "qxtest/sandbox.h"

namespace enginetest {

// What the host's alert answers.
struct ErrorLog {
    std::vector<int16_t> errors;
    std::vector<std::string> names;  // the FileSpec's name, "" for none
    // Runs before the answer; Continue when it returns. A reaction that
    // never returns is the Exit button (the program ends).
    std::function<void(int16_t)> reaction;
};

inline ErrorLog& Log() {
    static ErrorLog log;
    return log;
}

inline void WINAPI RecordError(int16_t error, const FileSpec* spec) {
    Log().errors.push_back(error);
    Log().names.push_back(
        spec ? std::string(reinterpret_cast<const char*>(spec->bytes + 1), spec->bytes[0])
             : std::string());
    if (Log().reaction) Log().reaction(error);
}

// The program's exit code after Exit in the host's alert.
constexpr int kExitCode = 255;

inline FileSpec Spec(const std::string& folder, const std::string& name) {
    FileSpec s{};
    s.bytes[0] = static_cast<uint8_t>(name.size());
    std::memcpy(s.bytes + 1, name.data(), name.size());
    SetFileSpecKind(&s, kFileSpecLocal);
    SetFileSpecFolder(&s, folder);
    return s;
}

inline std::string Name(const FileSpec& s) {
    return std::string(reinterpret_cast<const char*>(s.bytes + 1), s.bytes[0]);
}

inline std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

class EngineTest : public qxtest::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        Log() = ErrorLog{};
        OSInitSupport(&RecordError, nullptr);
        InitAssistsCallbacks(nullptr);
        ASSERT_EQ(InitCachePart1(), 1);
        ASSERT_EQ(InitVEZE(320), 1);
    }
    void TearDown() override {
        DisposeVEZE();
        DisposeCache();
        OSInitSupport(nullptr, nullptr);
        Log() = ErrorLog{};
        Sandbox::TearDown();
    }

    // The bytes of a file under the C: root, read from Linux.
    std::vector<uint8_t> Bytes(const std::string& relativeToC) const {
        std::ifstream in(host(relativeToC), std::ios::binary | std::ios::ate);
        std::vector<uint8_t> out(in ? static_cast<size_t>(in.tellg()) : 0);
        in.seekg(0);
        in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
        return out;
    }
    void WriteBytes(const std::string& relativeToC, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(host(relativeToC), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    // A handle from the table.
    static uint16_t NewHandle() {
        uint16_t h = 0;
        LocalGetNewId(&h);
        return h;
    }

    // Leaves the journal of an earlier file named `name` in C:\ whose session
    // stopped between flushes: its header whole, its records the images of
    // blocks overwritten after a flush. The file itself is left as it closed.
    void LeaveJournal(const std::string& name) {
        FileSpec spec = Spec("C:\\", name);
        FileRecord file{};
        const uint16_t h = NewHandle();
        ASSERT_EQ(LocalCreate(h, &spec, &file), 0);
        // Enough records that replacing them all evicts overwritten blocks.
        const auto putAll = [h](uint8_t fill) {
            for (int i = 0; i < 3000; ++i) {
                const std::string digits = std::to_string(10000 + i);
                std::vector<uint8_t> key = {uint8_t(digits.size() + 1), uint8_t(digits.size())};
                key.insert(key.end(), digits.begin(), digits.end());
                const std::vector<uint8_t> value(200, fill);
                const uint16_t length = 200;
                ASSERT_EQ(LocalPut(h, key.data(), value.data(), &length), 0);
            }
        };
        ASSERT_NO_FATAL_FAILURE(putAll('a'));
        LocalFlushFile(h);
        ASSERT_NO_FATAL_FAILURE(putAll('b'));
        const std::vector<uint8_t> journal = Bytes(name + "-journal");
        ASSERT_GT(journal.size(), 1024u);
        LocalClose(h);
        LocalFreeId(h);
        WriteBytes(name + "-journal", journal);
    }
};

}  // namespace enginetest
