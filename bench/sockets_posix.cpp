// The sockets benchmark's program on the host's POSIX sockets (the
// reference): the same steps as sockets_winsock.cpp, call for call.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "sockets_programs.h"

namespace socketsbench {
namespace {

bool All(int s, char* data, size_t length, bool sending) {
    for (size_t done = 0; done < length;) {
        const ssize_t n = sending ? send(s, data + done, length - done, MSG_NOSIGNAL)
                                  : recv(s, data + done, length - done, 0);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Connect(int* client, int* server) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    bool ok = bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
              listen(listener, 1) == 0 &&
              getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length) == 0;
    *client = socket(AF_INET, SOCK_STREAM, 0);
    ok = ok && connect(*client, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    *server = ok ? accept(listener, nullptr, nullptr) : -1;
    close(listener);
    const int on = 1;
    for (int s : {*client, *server}) setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return ok && *server >= 0;
}

}  // namespace

bool PosixRoundTrips(int trips) {
    int client, server;
    if (!Connect(&client, &server)) return false;
    std::thread echo([&] {
        char m[kMessage];
        for (int i = 0; i < trips; ++i)
            if (!All(server, m, kMessage, false) || !All(server, m, kMessage, true)) break;
    });
    char m[kMessage] = {1};
    bool ok = true;
    for (int i = 0; i < trips && ok; ++i)
        ok = All(client, m, kMessage, true) && All(client, m, kMessage, false);
    echo.join();
    close(client);
    close(server);
    return ok;
}

bool PosixTransfer(size_t bytes) {
    int client, server;
    if (!Connect(&client, &server)) return false;
    std::thread sink([&] {
        std::vector<char> piece(kPiece);
        size_t got = 0;
        for (ssize_t n; got < bytes && (n = recv(server, piece.data(), kPiece, 0)) > 0;)
            got += static_cast<size_t>(n);
        char done = 1;
        send(server, &done, 1, MSG_NOSIGNAL);
    });
    std::vector<char> piece(kPiece, 'x');
    bool ok = true;
    for (size_t sent = 0; sent < bytes && ok; sent += kPiece)
        ok = All(client, piece.data(), std::min(kPiece, bytes - sent), true);
    char done = 0;
    ok = ok && recv(client, &done, 1, 0) == 1;
    sink.join();
    close(client);
    close(server);
    return ok;
}

}  // namespace socketsbench
