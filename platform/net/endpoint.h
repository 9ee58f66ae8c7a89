// An IPv4 address and TCP port as plain numbers in host byte order: what the
// sockets' calls pass between their Windows side (sockaddr_in, network
// order) and the host side (net/host_sockets.h).
#pragma once

#include <cstdint>
#include <string>

namespace plat::net {

struct Endpoint {
    uint32_t address = 0;  // 0x7f000001 is 127.0.0.1
    uint16_t port = 0;

    bool IsAny() const { return address == 0; }
    bool IsLoopback() const { return (address >> 24) == 127; }
};

constexpr uint32_t kLoopbackAddress = 0x7f000001;

// "a.b.c.d".
std::string DottedQuad(uint32_t address);

}  // namespace plat::net
