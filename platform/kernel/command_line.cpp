// The command line as the program sees it: Windows paths, cp1252, quoted.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/paths.h"
#include "plat/control.h"
#include "text/cp1252.h"
#include "win/process.h"

namespace plat {
namespace {

std::mutex mu;
// Every line handed out stays valid for the process: the program may keep
// the pointer, and the host may set a new line later (tests do).
std::list<std::string> lines;

// A switch such as "/p": one '/' and a word, naming nothing that exists.
bool IsSwitch(std::string_view arg, bool exists) {
    return !exists && arg.size() >= 2 && arg[0] == '/' &&
           arg.find('/', 1) == std::string_view::npos;
}

std::string WindowsArgument(const std::string& arg) {
    struct stat st;
    const bool exists = !arg.empty() && stat(arg.c_str(), &st) == 0;
    if (exists || (!arg.empty() && arg[0] == '/' && !IsSwitch(arg, exists))) {
        std::error_code ec;
        auto abs = std::filesystem::absolute(arg, ec);
        if (!ec) return ToWindowsPath(abs.string());
    }
    return Utf8ToCp1252(arg);
}

// Quoted when it holds blanks (or is empty); a '"' inside is escaped with
// '\', and backslashes before a '"' (or before the closing quote) doubled, so
// that the usual Windows argument splitting gives the argument back.
std::string Quote(const std::string& arg) {
    const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
    std::string out = quote ? "\"" : "";
    size_t slashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        out += c;
    }
    out.append(quote ? slashes * 2 : slashes, '\\');
    if (quote) out += '"';
    return out;
}

std::string Build(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& a : args) {
        if (!line.empty()) line += ' ';
        line += Quote(WindowsArgument(a));
    }
    return line;
}

// Before the host sets one: the arguments this process was started with.
std::vector<std::string> OwnArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    for (size_t i = 0; i < all.size();) {
        size_t end = all.find('\0', i);
        if (end == std::string::npos) end = all.size();
        args.emplace_back(all, i, end - i);
        i = end + 1;
    }
    return args;
}

char* CommandLine() {
    std::lock_guard lock(mu);
    if (lines.empty()) lines.push_back(Build(OwnArguments()));
    return lines.back().data();
}

}  // namespace

void SetCommandLine(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    std::string line = Build(args);
    std::lock_guard lock(mu);
    lines.push_back(std::move(line));
}

}  // namespace plat

extern "C" LPSTR WINAPI GetCommandLineA(void) {
    return plat::CommandLine();
}
