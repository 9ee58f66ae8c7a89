// ShellExecuteA: links handed to the desktop's opener as one argument.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kernel/paths.h"
#include "plat/control.h"
#include "text/cp1252.h"
#include "win/errors.h"
#include "win/shellapi.h"

extern char** environ;

namespace plat {
namespace {

constexpr std::string_view kOpener = "xdg-open";
constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kSchemes[] = {"ftp://",  "http://", "https://",
                                         "file://", "mailto:", "news://"};

struct Opens {
    std::mutex lock;
    bool recording = false;
    std::vector<std::string> kept;
};
Opens& State() {
    static auto* state = new Opens;
    return *state;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool StartsWithoutCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != prefix[i]) return false;
    return true;
}

bool IsLink(std::string_view text) {
    for (std::string_view scheme : kSchemes)
        if (StartsWithoutCase(text, scheme)) return true;
    return false;
}

bool HasControls(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

// %XX escapes decoded; false for a broken escape or one giving a zero byte.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
        out += char(high * 16 + low);
        i += 2;
    }
    return true;
}

// The Linux path a file link names, resolved (symbolic links followed), or
// the error that refuses it.
DWORD FileLinkTarget(std::string_view link, std::string& target) {
    std::string_view rest = link.substr(kFileScheme.size());
    if (StartsWithoutCase(rest, "localhost/")) rest.remove_prefix(9);
    if (rest.empty() || rest[0] != '/') return ERROR_NO_ASSOCIATION;  // another host
    std::string path;
    if (!Unescape(rest, path)) return ERROR_NO_ASSOCIATION;
    std::string host;
    const bool drive = path.size() >= 3 &&
                       ((path[1] >= 'A' && path[1] <= 'Z') || (path[1] >= 'a' && path[1] <= 'z')) &&
                       (path[2] == ':' || path[2] == '|') && (path.size() == 3 || path[3] == '/');
    if (drive) {
        std::string windows = path.substr(1);
        windows[1] = ':';
        if (ToHostPath(Utf8ToCp1252(windows), host) != ERROR_SUCCESS) return ERROR_FILE_NOT_FOUND;
    } else {
        host = path;
    }
    char resolved[PATH_MAX];
    if (!realpath(host.c_str(), resolved)) return ERROR_FILE_NOT_FOUND;
    struct stat st {};
    if (stat(resolved, &st) != 0) return ERROR_FILE_NOT_FOUND;
    target = resolved;
    if (S_ISDIR(st.st_mode)) return ERROR_SUCCESS;
    // A desktop entry launches its program when opened, as a program would.
    constexpr std::string_view kDesktopEntry = ".desktop";
    const bool entry =
        target.size() >= kDesktopEntry.size() &&
        StartsWithoutCase(target.substr(target.size() - kDesktopEntry.size()), kDesktopEntry);
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0111) != 0 || entry) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// Starts the opener with the one argument; the child is reaped by a thread
// of its own so that it never lingers as a zombie.
bool StartOpener(const std::string& argument) {
    {
        Opens& state = State();
        std::lock_guard<std::mutex> hold(state.lock);
        if (state.recording) {
            state.kept.push_back(argument);
            return true;
        }
    }
    std::string opener(kOpener);
    char* argv[] = {opener.data(), const_cast<char*>(argument.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, opener.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

HINSTANCE Refused(DWORD error) {
    SetLastError(error);
    const uintptr_t code = error == ERROR_FILE_NOT_FOUND ? SE_ERR_FNF : SE_ERR_NOASSOC;
    return reinterpret_cast<HINSTANCE>(code);
}

bool Empty(LPCSTR text) {
    return !text || !*text;
}

}  // namespace

void RecordShellOpens(bool record) {
    Opens& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.recording = record;
}

std::vector<std::string> TakeShellOpens() {
    Opens& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    std::vector<std::string> kept;
    kept.swap(state.kept);
    return kept;
}

}  // namespace plat

using namespace plat;

HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                               LPCSTR lpDirectory, INT) {
    if (!lpFile) return Refused(ERROR_FILE_NOT_FOUND);
    const std::string_view verb = lpOperation ? lpOperation : "open";
    if (verb.size() != 4 || !StartsWithoutCase(verb, "open")) return Refused(ERROR_NO_ASSOCIATION);
    const std::string_view file(lpFile);
    if (!IsLink(file) || HasControls(file) || !Empty(lpParameters) || !Empty(lpDirectory))
        return Refused(ERROR_NO_ASSOCIATION);
    std::string argument;
    if (StartsWithoutCase(file, kFileScheme)) {
        const DWORD error = FileLinkTarget(Cp1252ToUtf8(file), argument);
        if (error != ERROR_SUCCESS) return Refused(error);
    } else {
        argument = Cp1252ToUtf8(file);
    }
    if (!StartOpener(argument)) return Refused(ERROR_NO_ASSOCIATION);
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HINSTANCE>(uintptr_t{SE_ERR_STARTED});
}
