// Host-side controls of the sockets (win/winsock.h): what a test sets that a
// Windows program would get from its network. ResetForTest (plat/control.h)
// calls ResetSockets.
//
// Thread: any thread.
#pragma once

#include <string>

#include "win/types.h"
#include "win/winsock.h"

namespace plat {

// ---- Loopback only ---------------------------------------------------------
// On: the machine has only its loopback network. A bind or connect to an
// address outside 127.0.0.0/8 fails with WSAENETUNREACH and a debug report
// (OutputDebugStringA); a bind to INADDR_ANY binds 127.0.0.1; gethostbyname
// answers dotted quads, "localhost" and the machine's own name (127.0.0.1)
// and asks no resolver. Off by default; on after ResetSockets.
WINBASEAPI void SetLoopbackOnly(bool on);
WINBASEAPI bool LoopbackOnly();

// ---- Faults ----------------------------------------------------------------
// Fails the nth call of a kind (counting from 1, from the moment the fault is
// added, over every socket or only `socket`) with `error`, as a network that
// failed then: the call does nothing else and returns SOCKET_ERROR with that
// code. Later calls work again.
enum class SocketOp { Send, Receive, Connect };
struct SocketFault {
    SocketOp op = SocketOp::Send;
    unsigned nth = 1;
    int error = WSAECONNRESET;
    SOCKET socket = 0;  // 0: any socket
};
// The fault's number, for SocketFaultHits.
WINBASEAPI int AddSocketFault(const SocketFault& fault);
// How many calls the fault has failed (0 or 1).
WINBASEAPI unsigned SocketFaultHits(int fault);
WINBASEAPI void ClearSocketFaults();

// ---- Cut connections --------------------------------------------------------
// Breaks the socket's connection as a failed network would: the peer sees a
// reset (recv and send give WSAECONNRESET, FD_CLOSE carries it) and so does
// this end, whose handle stays open until closesocket. FALSE for a socket
// that is none or not connected.
WINBASEAPI BOOL CutConnection(SOCKET s);

// ---- Counts ----------------------------------------------------------------
// Sockets open now (made by socket or accept, not yet closed).
WINBASEAPI int OpenSocketCount();

// ---- Whole state -----------------------------------------------------------
// Every socket closed, no WSAStartup in force, no faults, loopback only.
WINBASEAPI void ResetSockets();

}  // namespace plat
