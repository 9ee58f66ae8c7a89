// The reference of the TCP/IP module's benchmark: a plain TLS 1.3 client
// and server written with OpenSSL on POSIX sockets, exchanging the same
// frames (a 4-byte header, then the payload) as the module.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tlsref {

// Forks a server process answering each frame with the same bytes; the
// client connects to it. False when anything fails.
bool StartServerAndConnect();
// One call: a frame of `size` bytes out, its echo back.
bool RoundTrip(size_t size);
// Ends the connection and waits for the server process.
void Stop();

}  // namespace tlsref
