// Running a Python reference over lines of input: each line of its output
// split at tabs, for tests that compare their results with an oracle
// written apart from the code (scripts in the test program's folder); and
// running other programs (tools that read what the code wrote, this test
// program again in a process of its own).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The fields of each line the script prints for the input; fewer lines than
// asked (with a failure) when python3 or the script is missing.
inline std::vector<std::vector<std::string>> ReferenceLines(const char* scriptPath,
                                                            const std::string& input,
                                                            size_t lines) {
    const std::string in =
        ::testing::TempDir() + "reference_" + std::to_string(::getpid()) + ".txt";
    std::ofstream(in) << input;
    std::vector<std::vector<std::string>> out;
    FILE* p = popen(("python3 " + std::string(scriptPath) + " < " + in).c_str(), "r");
    char line[4096] = {};
    while (p && out.size() < lines && std::fgets(line, sizeof line, p)) {
        std::vector<std::string> fields;
        std::stringstream split(std::string(line, std::strcspn(line, "\n")));
        for (std::string v; std::getline(split, v, '\t');) fields.push_back(v);
        out.push_back(fields);
    }
    if (p) pclose(p);
    std::remove(in.c_str());
    EXPECT_EQ(out.size(), lines) << "python3 and " << scriptPath << " are needed";
    return out;
}

// Bytes as the reference scripts read them: two hex digits each.
inline std::string HexBytes(const void* data, size_t n) {
    std::string h;
    for (size_t i = 0; i < n; ++i) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", static_cast<const uint8_t*>(data)[i]);
        h += b;
    }
    return h;
}

// A reference that checks what it is given: its exit status (0 when all
// agreed) and everything it printed.
struct ReferenceCheck {
    int status = -1;
    std::string output;
};
inline ReferenceCheck RunReferenceCheck(const std::string& command, const std::string& input) {
    const std::string in =
        ::testing::TempDir() + "reference_check_" + std::to_string(::getpid()) + ".txt";
    std::ofstream(in) << input;
    ReferenceCheck check;
    FILE* p = popen(("python3 " + command + " < " + in + " 2>&1").c_str(), "r");
    char line[1024];
    while (p && std::fgets(line, sizeof line, p)) check.output += line;
    if (p) check.status = pclose(p);
    std::remove(in.c_str());
    return check;
}

// Runs a shell command, its output (errors too) appended; true when it
// exits with 0.
inline bool RunCommand(const std::string& command, std::string* output) {
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return false;
    char line[512];
    while (std::fgets(line, sizeof line, p)) *output += line;
    return pclose(p) == 0;
}

// This test program's file.
inline std::string ThisProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Runs a test program (this one again, or a copy of it elsewhere) with the
// environment settings given ("NAME=value ...", read before it starts) and
// the tests of the filter; fails unless exactly one test ran and passed.
inline void RunTestProgram(const std::string& executable, const std::string& environment,
                           const std::string& filter) {
    std::string output;
    EXPECT_TRUE(RunCommand(environment + " '" + executable + "' --gtest_filter=" + filter, &output))
        << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}
