// The host's TCP sockets, as the Windows Sockets calls use them: thin calls
// over the Linux ones in plain types, so that only net/host_sockets.cpp sees
// the Linux headers (whose names are the Windows calls' names too).
//
// Calls that can fail return the host's error number (errno) as a negative
// value, or what they made or moved (>= 0). Descriptors are opened
// close-on-exec (a program the process starts never holds a connection).
// Thread: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/endpoint.h"

namespace plat::net::host {

// ---- Descriptors -------------------------------------------------------------
int OpenStream();  // a blocking TCP socket
void Close(int fd);
int SetNonBlocking(int fd, bool on);

// ---- Connections -------------------------------------------------------------
int Bind(int fd, Endpoint at);
int Listen(int fd, int backlog);                       // backlog < 0: the host's largest
int Accept(int fd, Endpoint* peer, bool nonBlocking);  // the new descriptor
int Connect(int fd, Endpoint to);
// Drops the connection at once: the peer gets a reset; the descriptor stays.
int Reset(int fd);
enum class Direction { Receive, Send, Both };
int Shutdown(int fd, Direction how);

// ---- Transfers ---------------------------------------------------------------
// Never raises SIGPIPE; dontWait: as on a non-blocking socket.
long Send(int fd, const void* data, size_t length, bool dontWait);
long Receive(int fd, void* data, size_t length, bool peek, bool dontWait);
int BytesWaiting(int fd);
// The socket's pending error (0: none), taken: the host forgets it.
int TakeError(int fd);

// ---- Options -----------------------------------------------------------------
enum class Option { ReuseAddress, KeepAlive, NoDelay, SendBuffer, ReceiveBuffer };
int SetOption(int fd, Option option, int value);
int GetOption(int fd, Option option);  // the value, or -errno
// Lingering at close: seconds, or -1 for off.
int SetLinger(int fd, int seconds);
int GetLinger(int fd, int* seconds);

// ---- Names -------------------------------------------------------------------
int LocalEndpoint(int fd, Endpoint* out);
int PeerEndpoint(int fd, Endpoint* out);
std::string HostName();
// The IPv4 addresses of a name by the host's resolver (empty: none).
std::vector<uint32_t> Resolve(const std::string& name);
// A dotted quad in any of its forms ("1.2.3.4", "0x7f.1", ...): true and the
// address, or false.
bool ParseDotted(const char* text, uint32_t* address);

// ---- Waiting -----------------------------------------------------------------
// What a wait looks for and finds (bits).
constexpr unsigned kReadable = 1;    // data, a connection to accept, or the end of the stream
constexpr unsigned kWritable = 2;    // room to send, or a connect that ended
constexpr unsigned kPeerClosed = 4;  // the peer will send nothing more
constexpr unsigned kHungUp = 8;      // both directions ended, or reset (found, never asked for)
constexpr unsigned kFailed = 16;     // an error is pending (found, never asked for)
struct Watch {
    int fd = -1;
    unsigned wanted = 0;  // kReadable, kWritable, kPeerClosed
    unsigned ready = 0;   // what was found, failures and hang-ups included
};
// Waits until one is ready or timeoutMs passes (-1: without end); how many
// are ready, or -errno.
int Wait(Watch* watches, size_t count, int timeoutMs);

// An event counter another thread signals to end a Wait that watches it.
int OpenWaker();
void Signal(int waker);
void Drain(int waker);

}  // namespace plat::net::host
