// The sockets benchmark's program on the host's POSIX sockets (the
// reference).
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sockets_program.h"

namespace socketsbench {
namespace {

// Supplies the calls that the RoundTrips and Transfer templates take as their Api parameter, so
// both run on the host's sockets. Connect makes both ends in the calling thread; the templates
// then serve one end from a second thread, and close both after joining it.
struct Posix {
    using Socket = int;

    static bool Connect(int* client, int* server) {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        // The port is still 0 here, so bind picks a free one; getsockname writes it back into at
        // for connect to use.
        bool ok = bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
                  listen(listener, 1) == 0 &&
                  getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length) == 0;
        *client = socket(AF_INET, SOCK_STREAM, 0);
        // The kernel completes the handshake through the listen queue, so connect can return
        // before accept runs.
        ok = ok && connect(*client, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        *server = ok ? accept(listener, nullptr, nullptr) : -1;
        close(listener);
        const int on = 1;
        for (int s : {*client, *server}) setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return ok && *server >= 0;
    }
    static long Send(int s, const char* data, size_t length) {
        // MSG_NOSIGNAL turns a write to a closed peer into -1, not a SIGPIPE that ends the
        // process.
        return send(s, data, length, MSG_NOSIGNAL);
    }
    static long Receive(int s, char* data, size_t length) { return recv(s, data, length, 0); }
    static void Close(int s) { close(s); }
};

}  // namespace

bool PosixRoundTrips(int trips) {
    return RoundTrips<Posix>(trips);
}

bool PosixTransfer(size_t bytes) {
    return Transfer<Posix>(bytes);
}

}  // namespace socketsbench
