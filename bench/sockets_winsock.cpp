// The sockets benchmark's program on our Windows Sockets calls.
#include "sockets_program.h"
#include "win/winsock.h"

namespace socketsbench {
namespace {

// Supplies the same set of calls as the POSIX program, made through the Windows Sockets names, so
// the shared templates can run unchanged on them. Connect starts the library on first use and
// returns a joined pair; Send and Receive pass on the byte count or the failure that the
// templates' loops test for.
struct Winsock {
    using Socket = SOCKET;

    static bool Connect(SOCKET* client, SOCKET* server) {
        // A function-local static, so WSAStartup runs once per process however many pairs are
        // made; a failure is remembered and makes every later Connect return false.
        static const bool started = [] {
            WSADATA data;
            return WSAStartup(MAKEWORD(1, 1), &data) == 0;
        }();
        SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof at;
        bool ok = started && bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
                  listen(listener, 1) == 0 &&
                  getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length) == 0;
        *client = socket(AF_INET, SOCK_STREAM, 0);
        ok = ok && connect(*client, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        *server = ok ? accept(listener, nullptr, nullptr) : INVALID_SOCKET;
        closesocket(listener);
        const BOOL on = TRUE;
        for (SOCKET s : {*client, *server})
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        return ok && *server != INVALID_SOCKET;
    }
    static long Send(SOCKET s, const char* data, size_t length) {
        // The call takes an int length; the templates ask for at most kPiece, 65,536 bytes, so the
        // cast loses nothing.
        return send(s, data, static_cast<int>(length), 0);
    }
    static long Receive(SOCKET s, char* data, size_t length) {
        return recv(s, data, static_cast<int>(length), 0);
    }
    static void Close(SOCKET s) { closesocket(s); }
};

}  // namespace

bool WinsockRoundTrips(int trips) {
    return RoundTrips<Winsock>(trips);
}

bool WinsockTransfer(size_t bytes) {
    return Transfer<Winsock>(bytes);
}

}  // namespace socketsbench
