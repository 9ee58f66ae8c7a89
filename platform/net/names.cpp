// Addresses and names: getsockname, getpeername, gethostname,
// gethostbyname, inet_addr and inet_ntoa.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "net/sockets.h"
#include "win/string_compare.h"

namespace plat::net {

// Translates between the host's addresses and the forms the Windows calls use. Endpoint and the
// uint32_t addresses are in host byte order; sockaddr_in, hostent and in_addr hold network order,
// so each crossing goes through htonl or ntohl (and their short forms for ports). getsockname and
// getpeername share NameOf, which checks the socket's state under the lock and then asks the host.
// gethostbyname and inet_ntoa return pointers into thread_local storage, which the same thread's
// next call overwrites.
std::string DottedQuad(uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xff) + "." +
           std::to_string((address >> 8) & 0xff) + "." + std::to_string(address & 0xff);
}

// Returns the WSA code itself and leaves the thread's error alone; the caller passes it to Fail.
// The length is checked before anything is copied, and *out is written only on success.
int ReadAddress(const sockaddr* name, int namelen, Endpoint* out) {
    if (!name || namelen < static_cast<int>(sizeof(sockaddr_in))) return WSAEFAULT;
    sockaddr_in in;
    // Copied rather than cast, as the caller's buffer need not be aligned for a sockaddr_in.
    std::memcpy(&in, name, sizeof in);
    if (in.sin_family != AF_INET) return WSAEAFNOSUPPORT;
    *out = Endpoint{ntohl(in.sin_addr.s_addr), ntohs(in.sin_port)};
    return 0;
}

int WriteAddress(Endpoint e, sockaddr* name, int* namelen) {
    if (!name || !namelen || *namelen < static_cast<int>(sizeof(sockaddr_in))) return WSAEFAULT;
    // Zeroed first, so the padding bytes the caller receives are not stack leftovers.
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(e.port);
    in.sin_addr.s_addr = htonl(e.address);
    std::memcpy(name, &in, sizeof in);
    *namelen = static_cast<int>(sizeof in);
    return 0;
}

}  // namespace plat::net

using namespace plat::net;

namespace {

// gethostbyname's record of one thread: what its pointers point into.
struct HostRecord {
    std::string name;
    std::vector<std::array<char, 4>> addresses;
    std::vector<char*> addressList;
    char* aliases[1] = {nullptr};
    hostent entry{};

    // Each Fill replaces what the last one returned, so a hostent is good only until the thread's
    // next lookup.
    hostent* Fill(const std::string& n, const std::vector<uint32_t>& found) {
        name = n;
        addresses.clear();
        for (uint32_t a : found) {
            const ULONG network = htonl(a);
            std::array<char, 4> bytes;
            std::memcpy(bytes.data(), &network, 4);
            addresses.push_back(bytes);
        }
        addressList.clear();
        // A second pass, because push_back may move the arrays: pointers taken while addresses
        // still grew could dangle.
        for (auto& a : addresses) addressList.push_back(a.data());
        addressList.push_back(nullptr);
        entry = hostent{name.data(), aliases, AF_INET, 4, addressList.data()};
        return &entry;
    }
};

bool SameName(const std::string& a, const char* b) {
    return lstrcmpiA(a.c_str(), b) == 0;
}

// The addresses of a name; none when it is not found.
std::vector<uint32_t> AddressesOf(const std::string& name) {
    uint32_t dotted;
    // Tried first, so a numeric address never reaches the resolver, even under loopback only.
    if (host::ParseDotted(name.c_str(), &dotted)) return {dotted};
    if (SameName(name, "localhost")) return {kLoopbackAddress};
    // A machine of only the loopback network knows itself and asks no one.
    if (plat::LoopbackOnly())
        return SameName(host::HostName(), name.c_str()) ? std::vector<uint32_t>{kLoopbackAddress}
                                                        : std::vector<uint32_t>{};
    return host::Resolve(name);
}

int NameOf(SOCKET s, sockaddr* name, int* namelen, bool peer) {
    auto socket = Use(s);
    if (!socket) return SOCKET_ERROR;
    {
        Guard guard(TheLock());
        // A non-blocking connect may have ended unnoticed; settling it here lets getpeername
        // succeed without a select or transfer first.
        SettleConnect(*socket, 0);
        if (peer && socket->phase != Phase::Connected) return Fail(WSAENOTCONN);
        if (!socket->bound) return Fail(WSAEINVAL);
    }
    Endpoint e;
    // Runs without the lock. The shared_ptr keeps the descriptor open even if another thread
    // closes the handle meanwhile.
    const int r = peer ? host::PeerEndpoint(socket->fd, &e) : host::LocalEndpoint(socket->fd, &e);
    if (r < 0) return Fail(WsaErrorOf(-r));
    if (const int error = WriteAddress(e, name, namelen)) return Fail(error);
    return 0;
}

}  // namespace

int WINAPI getsockname(SOCKET s, sockaddr* name, int* namelen) {
    return NameOf(s, name, namelen, false);
}

int WINAPI getpeername(SOCKET s, sockaddr* name, int* namelen) {
    return NameOf(s, name, namelen, true);
}

int WINAPI gethostname(char* name, int namelen) {
    if (!Started()) return SOCKET_ERROR;
    const std::string host = host::HostName();
    // The terminator needs room too: a host name of 5 characters takes a namelen of at least 6.
    if (!name || namelen <= static_cast<int>(host.size())) return Fail(WSAEFAULT);
    std::memcpy(name, host.c_str(), host.size() + 1);
    return 0;
}

hostent* WINAPI gethostbyname(const char* name) {
    if (!Started()) return nullptr;
    const std::string wanted = name ? name : host::HostName();
    const std::vector<uint32_t> found = AddressesOf(wanted);
    if (found.empty()) {
        Fail(WSAHOST_NOT_FOUND);
        return nullptr;
    }
    thread_local HostRecord record;
    return record.Fill(wanted, found);
}

ULONG WINAPI inet_addr(const char* cp) {
    uint32_t address;
    if (!cp || !host::ParseDotted(cp, &address)) return INADDR_NONE;
    return htonl(address);
}

char* WINAPI inet_ntoa(in_addr in) {
    thread_local char text[16];
    const std::string dotted = DottedQuad(ntohl(in.s_addr));
    std::memcpy(text, dotted.c_str(), dotted.size() + 1);
    return text;
}
