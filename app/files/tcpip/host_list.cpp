// Settings, the hosts file, the known hosts and the host's key.
#include "host_list.h"

#include <cctype>
#include <cstring>
#include <sstream>

#include "tls_link.h"
#include "win/files.h"
#include "win/modules.h"
#include "win/security.h"
#include "win/winsock.h"

namespace tcpnet {
namespace {

// Supplies the network module with its settings, the listed hosts, the accepted fingerprints and
// the host's own key. Settings come from the program's store through functions looked up at run
// time, with defaults when these are absent. The hosts file, known hosts and key are read from
// disk again at each call, so nothing is cached here. Address records link the parts: ParseHosts
// builds them, FindHost compares them, and the known-hosts functions turn them into endpoint text
// used as the search key.
constexpr const char* kSection = "4.0 TCP";
constexpr const char* kDefaultHostsFile = "SYSTEM\\QXHosts.TXT";
constexpr const char* kKnownHostsFile = "QXKNOWN.TXT";
constexpr const char* kIdentityFile = "QXTCPKEY.PEM";
constexpr size_t kHostNameMax = 35;

// The program's settings store, bound by name: the module shares the
// program's settings but links only the platform.
using GetStringProc = int32_t (*)(const char*, const char*, const char*, char*, int32_t);
using FolderProc = unsigned char (*)(char*);

std::string Setting(const char* key, const char* fallback) {
    // GetModuleHandle finds only a DLL that is already loaded and takes no reference to it, so
    // there is nothing to free.
    HMODULE tools = GetModuleHandleA("QXTOOLS.DLL");
    auto get = tools ? QxProcAs<GetStringProc>(GetProcAddress(tools, "ML_GetOrleskProfileString"))
                     : nullptr;
    if (!get) return fallback;
    char text[260] = {};
    get(kSection, key, fallback, text, sizeof text);
    return text;
}

std::string JoinFolder(std::string folder, const char* name) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder + name;
}

// The result keeps its trailing backslash, which ReadSettings relies on when it appends the
// default hosts file. "C:\APP\QX.EXE" gives "C:\APP\".
std::string ProgramFolder() {
    char path[261] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, n);
    const size_t slash = folder.find_last_of('\\');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

// The maker's settings folder, where the known hosts and the key are kept.
std::string SettingsFolder() {
    HMODULE tools = GetModuleHandleA("QXTOOLS.DLL");
    auto folder = tools ? QxProcAs<FolderProc>(GetProcAddress(tools, "GetOrleskDir")) : nullptr;
    char path[260] = {};
    if (folder && folder(path)) return path;
    return ProgramFolder();
}

// An empty file gives an empty string; nullopt means that the file could not be opened.
std::optional<std::string> ReadWhole(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string text;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
    CloseHandle(file);
    return text;
}

// A file of the user's own: the descriptor grants its owner alone.
bool WritePrivate(const std::string& path, const std::string& text) {
    SECURITY_DESCRIPTOR ownerOnly{};
    ACL noOthers{};
    if (!InitializeSecurityDescriptor(&ownerOnly, SECURITY_DESCRIPTOR_REVISION) ||
        !InitializeAcl(&noOthers, sizeof noOthers, ACL_REVISION) ||
        !SetSecurityDescriptorDacl(&ownerOnly, TRUE, &noOthers, FALSE))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &ownerOnly, FALSE};
    // CREATE_ALWAYS discards the old contents, so callers must pass the complete text, not just an
    // addition.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as failure even when WriteFile itself reports success.
    const bool ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) &&
                    written == text.size();
    CloseHandle(file);
    return ok;
}

std::string Lower(std::string s) {
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 can
    // have.
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

bool IsFingerprint(const std::string& s) {
    // Seven characters of prefix and 64 hex digits, 71 in all. Upper-case digits pass too, so
    // ParseHosts lowers the text first.
    if (s.size() != 7 + 64 || s.compare(0, 7, "sha256:") != 0) return false;
    for (size_t i = 7; i < s.size(); ++i)
        if (!std::isxdigit(uint8_t(s[i]))) return false;
    return true;
}

// "a.b.c.d" or "a.b.c.d:port" in host order.
std::optional<std::pair<uint32_t, uint16_t>> ParseEndpoint(const std::string& text,
                                                           uint16_t defaultPort) {
    std::string host = text;
    uint16_t port = defaultPort;
    if (const size_t colon = text.find(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        const std::string digits = text.substr(colon + 1);
        if (digits.empty() || digits.size() > 5) return std::nullopt;
        unsigned long value = 0;
        for (char c : digits) {
            if (!std::isdigit(uint8_t(c))) return std::nullopt;
            value = value * 10 + unsigned(c - '0');
        }
        if (value == 0 || value > 65535) return std::nullopt;
        port = uint16_t(value);
    }
    // Only the dotted quad: a name would ask a resolver the user did not list.
    int dots = 0;
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (!std::isdigit(uint8_t(c)))
            return std::nullopt;
    }
    // inet_addr also accepts shorter forms such as "10.1", so the three dots are required before
    // it is called.
    if (dots != 3) return std::nullopt;
    const ULONG address = inet_addr(host.c_str());
    if (address == INADDR_NONE) return std::nullopt;
    return std::make_pair(uint32_t(ntohl(address)), port);
}

std::string KnownHostsPath() {
    return JoinFolder(SettingsFolder(), kKnownHostsFile);
}

std::string EndpointText(const uint8_t* address) {
    const auto a = ReadAddress(address);
    if (!a) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", a->first >> 24, a->first >> 16 & 255,
                  a->first >> 8 & 255, a->first & 255, unsigned(a->second));
    return text;
}

}  // namespace

Address MakeAddress(uint32_t ipv4, uint16_t port) {
    Address a{};
    a[1] = 4;
    a[2] = uint8_t(port >> 8), a[3] = uint8_t(port);
    a[4] = uint8_t(ipv4 >> 24), a[5] = uint8_t(ipv4 >> 16);
    a[6] = uint8_t(ipv4 >> 8), a[7] = uint8_t(ipv4);
    return a;
}

std::optional<std::pair<uint32_t, uint16_t>> ReadAddress(const uint8_t* record) {
    if (!record || record[1] != 4) return std::nullopt;
    const uint16_t port = uint16_t(record[2] << 8 | record[3]);
    const uint32_t ipv4 = uint32_t(record[4]) << 24 | uint32_t(record[5]) << 16 |
                          uint32_t(record[6]) << 8 | record[7];
    return std::make_pair(ipv4, port);
}

// Both pointers must give 36 readable bytes. Byte 0 and the tail count too, not just the address
// and port.
bool SameAddress(const uint8_t* a, const uint8_t* b) {
    return std::memcmp(a, b, 36) == 0;
}

Settings ReadSettings() {
    Settings s;
    s.hostsFile = Setting("Location Of Hosts File", "");
    if (s.hostsFile.empty()) s.hostsFile = ProgramFolder() + kDefaultHostsFile;
    const std::string port = Setting("Port", "5151");
    char* end = nullptr;
    const unsigned long p = std::strtoul(port.c_str(), &end, 10);
    // Text without a leading number, or a value above 65535, leaves the default port in place.
    if (end != port.c_str() && p <= 65535) s.port = uint16_t(p);
    const std::string listen = Setting("Listen Address", "");
    // ParseEndpoint accepts a port here, but only the address is used; the listening port comes
    // from the "Port" setting.
    if (const auto a = listen.empty() ? std::nullopt : ParseEndpoint(listen, 0))
        s.listenAddress = a->first;
    const unsigned long seconds = std::strtoul(Setting("Request Timeout", "30").c_str(), &end, 10);
    // Zero, or a day and more, keeps the 30-second default. The largest accepted value, 86399
    // seconds, is 86399000 ms and fits 32 bits.
    if (seconds > 0 && seconds < 24UL * 3600) s.requestTimeoutMs = uint32_t(seconds * 1000);
    return s;
}

std::vector<HostEntry> ParseHosts(const std::string& text) {
    std::vector<HostEntry> hosts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The comment is cut before the words are split, so a line holding only a comment has no
        // words and is passed over.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string endpoint, name, fingerprint, extra;
        if (!(words >> endpoint >> name)) continue;
        words >> fingerprint;
        if (words >> extra) continue;
        fingerprint = Lower(fingerprint);
        // A malformed fingerprint drops the whole line; the host is not listed as though it had
        // none.
        if (!fingerprint.empty() && !IsFingerprint(fingerprint)) continue;
        const auto a = ParseEndpoint(endpoint, kDefaultPort);
        if (!a || name.size() > kHostNameMax) continue;
        hosts.push_back({MakeAddress(a->first, a->second), name, fingerprint});
    }
    return hosts;
}

std::vector<HostEntry> ReadHosts(const Settings& settings) {
    const auto text = ReadWhole(settings.hostsFile);
    return text ? ParseHosts(*text) : std::vector<HostEntry>{};
}

// When an address is listed twice, the first line wins. The file is read anew, so an edit counts
// from the next call.
std::optional<HostEntry> FindHost(const Settings& settings, const uint8_t* address) {
    for (const HostEntry& h : ReadHosts(settings))
        if (SameAddress(h.address.data(), address)) return h;
    return std::nullopt;
}

std::string KnownFingerprint(const uint8_t* address) {
    const std::string endpoint = EndpointText(address);
    const auto text = ReadWhole(KnownHostsPath());
    if (endpoint.empty() || !text) return {};
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string e, f;
        // The first matching line decides, and further words on it are ignored.
        if (words >> e >> f && e == endpoint && IsFingerprint(f)) return f;
    }
    return {};
}

bool RememberFingerprint(const uint8_t* address, const std::string& fingerprint) {
    const std::string endpoint = EndpointText(address);
    if (endpoint.empty() || !IsFingerprint(fingerprint)) return false;
    std::string text = ReadWhole(KnownHostsPath()).value_or("");
    // Without this, a last line lacking its newline would run into the new entry.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += endpoint + " " + fingerprint + "\n";
    return WritePrivate(KnownHostsPath(), text);
}

std::string HostIdentityPem() {
    const std::string path = JoinFolder(SettingsFolder(), kIdentityFile);
    // A file from which no fingerprint can be computed is treated like a missing one and replaced.
    if (auto pem = ReadWhole(path); pem && !PemFingerprint(*pem).empty()) return *pem;
    std::string pem = MakeHostIdentity();
    // A new key that could not be saved is not returned, so the host never presents an identity
    // that it failed to store.
    if (pem.empty() || !WritePrivate(path, pem)) return {};
    return pem;
}

}  // namespace tcpnet
