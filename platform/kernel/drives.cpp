// Drive letters mapped to Linux folders. C: is the per-user root, Z: the
// Linux root; anything else is mapped by the host.
#include "kernel/drives.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "plat/control.h"

namespace plat {
namespace {

// Guards the letter-to-folder map, which is filled on first use. Each public function takes the
// lock and calls EnsureInit before touching the map; if a setter skipped that, the later first-use
// setup would overwrite its change to C or Z. Keys are upper-case letters, and lookups return
// copies.
std::mutex mu;
std::map<char, std::string> drives;
bool initialised = false;

// The first variable that is set and not empty wins. QX_C_ROOT is used as it stands, while the
// others are only a base: HOME=/home/u gives /home/u/.local/share/quindoral/c.
std::string DefaultCRoot() {
    if (const char* r = std::getenv("QX_C_ROOT"); r && *r) return r;
    std::string base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.local/share";
    else
        base = "/tmp";
    return base + "/quindoral/c";
}

void MakeCLayout(const std::string& root) {
    std::error_code ec;
    // Missing parents are created too, the root included. Errors go into ec and are ignored, so a
    // read-only place doesn't throw.
    std::filesystem::create_directories(root + "/WINDOWS/SYSTEM", ec);
    std::filesystem::create_directories(root + "/TEMP", ec);
}

// Caller holds mu.
void EnsureInit() {
    if (initialised) return;
    initialised = true;
    drives['C'] = DefaultCRoot();
    drives['Z'] = "/";
    MakeCLayout(drives['C']);
}

}  // namespace

std::optional<std::string> DriveFolder(char letter) {
    std::lock_guard lock(mu);
    EnsureInit();
    auto it = drives.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
    if (it == drives.end()) return std::nullopt;
    return it->second;
}

std::vector<DriveEntry> MappedDrives() {
    std::lock_guard lock(mu);
    EnsureInit();
    std::vector<DriveEntry> out;
    for (const auto& [l, f] : drives) out.push_back({l, f});
    return out;
}

void SetCRoot(const std::string& linuxDir) {
    std::lock_guard lock(mu);
    EnsureInit();
    // Trailing slashes are dropped, so "/data/c//" becomes "/data/c", but a lone "/" is kept.
    std::string root = linuxDir;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    drives['C'] = root;
    MakeCLayout(root);
}

std::string CRoot() {
    std::lock_guard lock(mu);
    EnsureInit();
    return drives['C'];
}

void MapDrive(char letter, const std::string& linuxDir) {
    std::lock_guard lock(mu);
    EnsureInit();
    char l = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    // An empty folder unmaps the letter.
    if (linuxDir.empty())
        drives.erase(l);
    else
        drives[l] = linuxDir;
}

void ResetDriveMap() {
    std::lock_guard lock(mu);
    EnsureInit();
    // Saved before the clear, so a root chosen through SetCRoot outlives the reset.
    std::string c = drives['C'];
    drives.clear();
    drives['C'] = c;
    drives['Z'] = "/";
}

}  // namespace plat
