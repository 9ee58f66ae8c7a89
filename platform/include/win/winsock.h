// Windows Sockets 1.1: TCP over IPv4, as a program written for Windows makes
// the calls. Every call but the byte-order helpers needs a WSAStartup first
// (else WSANOTINITIALISED). A failed call returns SOCKET_ERROR (or
// INVALID_SOCKET, or NULL) and leaves its code for WSAGetLastError, which is
// the thread's GetLastError.
//
// Sockets are handles of the platform (never file descriptors, never reused);
// a made-up or closed one gives WSAENOTSOCK. A socket is blocking until
// ioctlsocket(FIONBIO) or WSAAsyncSelect makes it non-blocking; a blocking
// call ends with WSAEINTR when another thread closes its socket. A send to a
// peer that has gone gives WSAECONNRESET; it never stops the process.
//
// Thread: any thread; one socket may be used by several threads at once.
//
// The host's C library declares select, fd_set, timeval and gethostname for
// every C++ program (through <stdlib.h> and <unistd.h>), with its own
// meanings. Their declarations are completed first here; from then on
// `fd_set` and `gethostname` name this header's (by macro), `select` is
// chosen by its argument types, and `timeval` is the library's own (seconds
// and microseconds, as documented for Windows Sockets). The calls have C++
// linkage, so they never take the place of the C library's calls of the same
// names elsewhere in the process.
#pragma once

#include <sys/select.h>
#include <unistd.h>

#include <bit>

#include "win/types.h"

typedef unsigned char u_char;
typedef unsigned short u_short;
typedef unsigned int u_int;
typedef unsigned long u_long;

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET (static_cast<SOCKET>(~0))
#define SOCKET_ERROR (-1)

// ---- Versions ------------------------------------------------------------------
#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

struct WSADATA {
    WORD wVersion;      // the version the program is to use: 1.1 (MAKEWORD(1, 1))
    WORD wHighVersion;  // the highest this layer offers: 1.1
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
typedef WSADATA* LPWSADATA;

// ---- Error codes ---------------------------------------------------------------
#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETOOMANYREFS 10059
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAELOOP 10062
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

// ---- Addresses -----------------------------------------------------------------
#define AF_UNSPEC 0
#define AF_INET 2
#define PF_UNSPEC AF_UNSPEC
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define IPPROTO_IP 0
#define IPPROTO_TCP 6

// In network byte order inside the structures; the constants are in host order.
#define INADDR_ANY static_cast<ULONG>(0x00000000)
#define INADDR_LOOPBACK static_cast<ULONG>(0x7f000001)
#define INADDR_NONE static_cast<ULONG>(0xffffffff)

struct in_addr {
    union {
        struct {
            u_char s_b1, s_b2, s_b3, s_b4;
        } S_un_b;
        struct {
            u_short s_w1, s_w2;
        } S_un_w;
        ULONG S_addr;
    } S_un;
};
#define s_addr S_un.S_addr

struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    short sin_family;  // AF_INET
    u_short sin_port;  // network byte order
    in_addr sin_addr;  // network byte order
    char sin_zero[8];
};
static_assert(sizeof(sockaddr) == 16 && sizeof(sockaddr_in) == 16,
              "a sockaddr_in is read and written as a sockaddr");

// What gethostbyname returns: the calling thread's own record, valid until
// its next gethostbyname.
struct hostent {
    char* h_name;
    char** h_aliases;    // ends with NULL
    short h_addrtype;    // AF_INET
    short h_length;      // 4
    char** h_addr_list;  // addresses of h_length bytes in network order, ends with NULL
};
#define h_addr h_addr_list[0]

// ---- Options -------------------------------------------------------------------
#define SOL_SOCKET 0xffff
#define SO_DEBUG 0x0001
#define SO_ACCEPTCONN 0x0002
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_DONTROUTE 0x0010
#define SO_BROADCAST 0x0020
#define SO_LINGER 0x0080
#define SO_OOBINLINE 0x0100
#define SO_DONTLINGER static_cast<int>(~SO_LINGER)
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
#define TCP_NODELAY 0x0001

struct linger {
    u_short l_onoff;   // nonzero: closesocket waits up to l_linger seconds for unsent data
    u_short l_linger;  // with l_onoff, 0 resets the connection at closesocket
};

#define FIONREAD 0x4004667FL  // bytes a recv would take now
#define FIONBIO 0x8004667EL   // nonzero: non-blocking

#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define MSG_DONTROUTE 0x4

#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

#define SOMAXCONN 5  // listen: a backlog of SOMAXCONN or more asks for the host's largest

// ---- Socket sets ---------------------------------------------------------------
// A set lists sockets (not bits): at most FD_SETSIZE; select refuses a set
// whose fd_count passes it with WSAEINVAL.
#undef FD_SETSIZE
#define FD_SETSIZE 64
struct ws_fd_set {
    u_int fd_count;
    SOCKET fd_array[FD_SETSIZE];
};
#define fd_set ws_fd_set

namespace winsock_sets {
inline bool Has(SOCKET s, const fd_set* set) {
    for (u_int i = 0; i < set->fd_count && i < FD_SETSIZE; ++i)
        if (set->fd_array[i] == s) return true;
    return false;
}
inline void Add(SOCKET s, fd_set* set) {
    if (set->fd_count < FD_SETSIZE && !Has(s, set)) set->fd_array[set->fd_count++] = s;
}
inline void Remove(SOCKET s, fd_set* set) {
    u_int kept = 0;
    for (u_int i = 0; i < set->fd_count && i < FD_SETSIZE; ++i)
        if (set->fd_array[i] != s) set->fd_array[kept++] = set->fd_array[i];
    set->fd_count = kept;
}
}  // namespace winsock_sets

#undef FD_ZERO
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#define FD_ZERO(set) ((set)->fd_count = 0)
#define FD_SET(s, set) winsock_sets::Add(static_cast<SOCKET>(s), set)
#define FD_CLR(s, set) winsock_sets::Remove(static_cast<SOCKET>(s), set)
#define FD_ISSET(s, set) winsock_sets::Has(static_cast<SOCKET>(s), set)

// ---- Messages of WSAAsyncSelect ------------------------------------------------
// wParam: the socket; lParam: WSAMAKESELECTREPLY(event, error).
#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20
#define WSAMAKESELECTREPLY(event, error) MAKELONG(event, error)
#define WSAGETSELECTEVENT(lParam) LOWORD(lParam)
#define WSAGETSELECTERROR(lParam) HIWORD(lParam)

#define gethostname ws_gethostname

// ---- Start and errors ----------------------------------------------------------
// Grants 1.1 to a request of 1.1 or more (the program checks wVersion);
// WSAVERNOTSUPPORTED below 1.1; WSAEFAULT without lpWSAData. Counted: the
// last WSACleanup closes every socket still open.
WINBASEAPI int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
WINBASEAPI int WINAPI WSACleanup(void);
WINBASEAPI int WINAPI WSAGetLastError(void);
WINBASEAPI void WINAPI WSASetLastError(int iError);

// ---- Connections ---------------------------------------------------------------
// socket: AF_INET and SOCK_STREAM (protocol 0 or IPPROTO_TCP) only.
WINBASEAPI SOCKET WINAPI socket(int af, int type, int protocol);
// A name shorter than a sockaddr_in gives WSAEFAULT, another family
// WSAEAFNOSUPPORT, an address taken WSAEADDRINUSE.
WINBASEAPI int WINAPI bind(SOCKET s, const sockaddr* name, int namelen);
// WSAEINVAL for a socket not bound.
WINBASEAPI int WINAPI listen(SOCKET s, int backlog);
// The new socket has the listening one's WSAAsyncSelect and blocking mode.
// Non-blocking with none waiting: WSAEWOULDBLOCK.
WINBASEAPI SOCKET WINAPI accept(SOCKET s, sockaddr* addr, int* addrlen);
// Blocking: until connected, or WSAECONNREFUSED, WSAETIMEDOUT, ...
// Non-blocking: WSAEWOULDBLOCK, then the socket turns writable (or its
// connect error shows in select's exceptfds and SO_ERROR) and FD_CONNECT
// tells the result.
WINBASEAPI int WINAPI connect(SOCKET s, const sockaddr* name, int namelen);
// Bytes sent or taken; recv returns 0 once the peer has closed. A negative
// len, or a NULL buffer with a len, gives WSAEINVAL. Flags: MSG_PEEK
// (recv), MSG_DONTROUTE; MSG_OOB gives WSAEOPNOTSUPP.
WINBASEAPI int WINAPI send(SOCKET s, const char* buf, int len, int flags);
WINBASEAPI int WINAPI recv(SOCKET s, char* buf, int len, int flags);
// how: SD_RECEIVE, SD_SEND (the peer sees the end of the stream), SD_BOTH.
// Later calls in that direction give WSAESHUTDOWN.
WINBASEAPI int WINAPI shutdown(SOCKET s, int how);
// The handle is gone at once; no WSAAsyncSelect message for the socket
// arrives afterwards, not even one already queued.
WINBASEAPI int WINAPI closesocket(SOCKET s);

// ---- Waiting -------------------------------------------------------------------
// Keeps in each set the sockets ready for it and returns how many there are
// in all (0: the timeout passed). Readable: data waiting, a connection to
// accept, or the connection closed or reset; writable: connected with room to
// send; exceptfds: a non-blocking connect that failed. nfds is ignored; a
// NULL timeout waits without end. WSAEINVAL for no sockets at all or a set
// of more than FD_SETSIZE; WSAENOTSOCK for a socket that is none.
WINBASEAPI int WINAPI select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds,
                             const timeval* timeout);
// FIONBIO (WSAEINVAL while WSAAsyncSelect is on), FIONREAD.
WINBASEAPI int WINAPI ioctlsocket(SOCKET s, long cmd, u_long* argp);
// SOL_SOCKET: SO_REUSEADDR, SO_KEEPALIVE, SO_DONTLINGER (BOOL), SO_SNDBUF,
// SO_RCVBUF (int), SO_LINGER (linger); to read only: SO_ERROR (the pending
// error, which reading clears), SO_TYPE, SO_ACCEPTCONN. IPPROTO_TCP:
// TCP_NODELAY (BOOL). WSAEFAULT for an optlen too small, WSAENOPROTOOPT for
// other options.
WINBASEAPI int WINAPI setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
WINBASEAPI int WINAPI getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);

// ---- Names ---------------------------------------------------------------------
WINBASEAPI int WINAPI getsockname(SOCKET s, sockaddr* name, int* namelen);
WINBASEAPI int WINAPI getpeername(SOCKET s, sockaddr* name, int* namelen);
// The machine's name; WSAEFAULT when it does not fit in namelen bytes.
WINBASEAPI int WINAPI gethostname(char* name, int namelen);
// A dotted quad, "localhost", or a name the host resolves (NULL: this
// machine); WSAHOST_NOT_FOUND else.
WINBASEAPI hostent* WINAPI gethostbyname(const char* name);
// "a.b.c.d" (and the shorter forms, parts in decimal, octal or hex) in
// network order; INADDR_NONE for anything else.
WINBASEAPI ULONG WINAPI inet_addr(const char* cp);
// The calling thread's own text, valid until its next inet_ntoa.
WINBASEAPI char* WINAPI inet_ntoa(in_addr in);

// ---- Byte order ----------------------------------------------------------------
inline u_short htons(u_short v) {
    if constexpr (std::endian::native == std::endian::big) return v;
    return static_cast<u_short>((v >> 8) | (v << 8));
}
inline ULONG htonl(ULONG v) {
    if constexpr (std::endian::native == std::endian::big) return v;
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}
inline u_short ntohs(u_short v) {
    return htons(v);
}
inline ULONG ntohl(ULONG v) {
    return htonl(v);
}

// ---- Messages ------------------------------------------------------------------
// Makes the socket non-blocking and posts wMsg to hWnd (from the platform's
// watcher thread) when an event of lEvent happens: FD_READ (data waiting;
// again only after a recv), FD_WRITE (connected, or room again after a send
// met WSAEWOULDBLOCK), FD_ACCEPT (a connection waits; again after an
// accept), FD_CONNECT (a non-blocking connect ended, with its error),
// FD_CLOSE (the peer closed and every byte was read, or the connection was
// reset: WSAECONNRESET). Each call replaces the last; lEvent 0 stops the
// messages. WSAEINVAL for a hWnd that is no window or unknown events.
WINBASEAPI int WINAPI WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent);
