// MakePrivateFolder and MakeUniqueFile over mkdtemp and mkstemps.
#include "plat/private_temp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "kernel/errno_map.h"
#include "kernel/paths.h"
#include "win/files.h"

namespace plat {
namespace {

// Creates a uniquely named folder or empty file inside a Windows folder and hands its Windows path
// back. Template builds the host path ending in six X's, mkdtemp or mkstemps overwrites those X's
// in the same string as it creates the entry, and Deliver translates the result. When the path
// cannot be delivered the new entry is removed again, so a failed call leaves nothing on disk.
constexpr size_t kAffixMax = 8;
constexpr char kRandomPart[] = "XXXXXX";

// The host path of "<folder>/<prefix>XXXXXX" (the suffix added by the
// caller), or an error for a null argument or an affix too long.
DWORD Template(LPCSTR folder, LPCSTR prefix, std::string& host) {
    // Looking at no more than nine characters is enough: eight pass, nine fail.
    if (!folder || !prefix || strnlen(prefix, kAffixMax + 1) > kAffixMax)
        return ERROR_INVALID_PARAMETER;
    if (DWORD err = ToHostPath(folder, host); err != ERROR_SUCCESS) return err;
    if (host.empty() || host.back() != '/') host += '/';
    host += prefix;
    host += kRandomPart;
    return ERROR_SUCCESS;
}

BOOL Deliver(const std::string& host, LPSTR out) {
    const std::string win = ToWindowsPath(host);
    // The terminator needs a place too, so at most MAX_PATH - 1 characters pass; out must have
    // room for MAX_PATH.
    if (win.size() >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE, FALSE);
    win.copy(out, win.size());
    out[win.size()] = '\0';
    return TRUE;
}

}  // namespace

BOOL MakePrivateFolder(LPCSTR parent, LPCSTR prefix, LPSTR out) {
    std::string host;
    if (!out) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (DWORD err = Template(parent, prefix, host); err != ERROR_SUCCESS) return Fail(err, FALSE);
    if (!mkdtemp(host.data())) return Fail(ErrorFromErrno(errno), FALSE);
    if (!Deliver(host, out)) {
        rmdir(host.c_str());
        return FALSE;
    }
    return TRUE;
}

BOOL MakeUniqueFile(LPCSTR folder, LPCSTR prefix, LPCSTR suffix, LPSTR out) {
    std::string host;
    if (!out || !suffix || strnlen(suffix, kAffixMax + 1) > kAffixMax)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (DWORD err = Template(folder, prefix, host); err != ERROR_SUCCESS) return Fail(err, FALSE);
    host += suffix;
    // The suffix length shows mkstemps where the X's end: 4 for "abXXXXXX.tmp".
    const int fd = mkstemps(host.data(), int(std::strlen(suffix)));
    if (fd < 0) return Fail(ErrorFromErrno(errno), FALSE);
    close(fd);
    if (!Deliver(host, out)) {
        unlink(host.c_str());
        return FALSE;
    }
    return TRUE;
}

}  // namespace plat
