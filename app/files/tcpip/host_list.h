// What the user keeps about the network: the settings of "4.0 TCP", the
// hosts file (one host a line: `address[:port] name [sha256:fingerprint]`,
// `#` starting a comment), the known-hosts file of fingerprints the user
// accepted, and the host's own key, the last two in the settings folder,
// readable by the user only. Addresses are 36-byte records: 4 (IPv4) in
// byte 1, the port and the IPv4 address big-endian in bytes 2-7, zeros.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tcpnet {

constexpr uint16_t kDefaultPort = 5151;
using Address = std::array<uint8_t, 36>;

// Host order in, the record out; a record that is no IPv4 address: nullopt.
Address MakeAddress(uint32_t ipv4, uint16_t port);
std::optional<std::pair<uint32_t, uint16_t>> ReadAddress(const uint8_t* record);
// Whether two records name the same address and port.
bool SameAddress(const uint8_t* a, const uint8_t* b);

struct Settings {
    std::string hostsFile;  // a Windows path
    uint16_t port = kDefaultPort;
    uint32_t listenAddress = 0;  // host order; 0 all IPv4 interfaces
    uint32_t requestTimeoutMs = 30000;
};
// "4.0 TCP" through the program's settings store (defaults without it).
Settings ReadSettings();

struct HostEntry {
    Address address{};
    std::string name;         // at most 35 characters
    std::string fingerprint;  // "sha256:" and 64 lower-case hex digits, or ""
};
// The hosts of the file's text; lines that do not parse are passed over.
std::vector<HostEntry> ParseHosts(const std::string& text);
std::vector<HostEntry> ReadHosts(const Settings& settings);
std::optional<HostEntry> FindHost(const Settings& settings, const uint8_t* address);

// The fingerprint the user accepted for an address ("" none), and recording one.
std::string KnownFingerprint(const uint8_t* address);
bool RememberFingerprint(const uint8_t* address, const std::string& fingerprint);

// The host's key and certificate (PEM), made and kept at the first call.
// Empty when they can be neither read nor made.
std::string HostIdentityPem();

}  // namespace tcpnet
