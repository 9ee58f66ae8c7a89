// Running a Python reference over lines of input: each line of its output
// split at tabs, for tests that compare their results with an oracle
// written apart from the code (scripts in the test program's folder).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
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
