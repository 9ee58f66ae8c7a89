// The sockets benchmark's program (sockets_program.h) on our Windows Sockets
// calls (sockets_winsock.cpp) and on the host's POSIX sockets
// (sockets_posix.cpp), in plain types: the two sets of names cannot meet in
// one file.
//
// Each run connects a pair over 127.0.0.1 (TCP_NODELAY on both ends) and
// starts a thread for the far end; it returns false when a call failed.
#pragma once

#include <cstddef>

namespace socketsbench {

// `trips` round trips of 64 bytes: this thread sends, the other echoes.
bool WinsockRoundTrips(int trips);
bool PosixRoundTrips(int trips);

// `bytes` sent in 64 KB pieces from this thread to the other, which takes
// them all and answers with one byte.
bool WinsockTransfer(size_t bytes);
bool PosixTransfer(size_t bytes);

constexpr size_t kMessage = 64;
constexpr size_t kPiece = 64 << 10;

}  // namespace socketsbench
