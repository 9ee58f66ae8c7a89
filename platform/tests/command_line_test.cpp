#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "win/process.h"

namespace {

namespace fs = std::filesystem;
using CommandLine = qxtest::Sandbox;

std::string Line(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    plat::SetCommandLine(static_cast<int>(argv.size()), argv.data());
    return GetCommandLineA();
}

TEST_F(CommandLine, LinuxPathsArriveAsWindowsPaths) {
    fs::create_directories(host("TEMP/My Files"));
    std::ofstream(host("TEMP/My Files/Data.QZ3")) << "x";
    std::ofstream(host("TEMP/caf\xC3\xA9.QZ3")) << "x";
    std::ofstream(host("TEMP/rel.QZ3")) << "x";
    const std::string relative = fs::relative(host("TEMP/rel.QZ3")).string();

    struct Case {
        std::string arg;
        std::string seen;
    };
    const Case cases[] = {
        {host("WINDOWS"), "C:\\WINDOWS"},
        {host("TEMP/My Files/Data.QZ3"), "\"C:\\TEMP\\My Files\\Data.QZ3\""},
        {host("TEMP/caf\xC3\xA9.QZ3"), "C:\\TEMP\\caf\xE9.QZ3"},
        {relative, "C:\\TEMP\\rel.QZ3"},
        {"/nowhere/new file.QZ3", "\"Z:\\nowhere\\new file.QZ3\""},  // need not exist
        {"/p", "/p"},                                                // a switch stays
        {"/P", "/P"},
        {"plain", "plain"},
        {"na\xC3\xAFve", "na\xEFve"},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(Line({"prog", c.arg}), "prog " + c.seen) << c.arg;
}

TEST_F(CommandLine, EarlierLinesStayValid) {
    const char* first = GetCommandLineA();  // this process's own arguments
    ASSERT_NE(first, nullptr);
    const std::string copy = first;
    EXPECT_EQ(Line({"prog", "/p", "x"}), "prog /p x");
    EXPECT_EQ(std::string(first), copy);
}

}  // namespace
