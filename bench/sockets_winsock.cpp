// The sockets benchmark's program on our Windows Sockets calls.
#include <algorithm>
#include <thread>
#include <vector>

#include "sockets_programs.h"
#include "win/winsock.h"

namespace socketsbench {
namespace {

struct Started {
    Started() {
        WSADATA data;
        WSAStartup(MAKEWORD(1, 1), &data);
    }
};

bool All(SOCKET s, char* data, size_t length, bool sending) {
    for (size_t done = 0; done < length;) {
        const int n = sending ? send(s, data + done, static_cast<int>(length - done), 0)
                              : recv(s, data + done, static_cast<int>(length - done), 0);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A connected pair: `client` here, `server` for the other thread.
bool Connect(SOCKET* client, SOCKET* server) {
    static Started started;
    SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof at;
    bool ok = bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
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

}  // namespace

bool WinsockRoundTrips(int trips) {
    SOCKET client, server;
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
    closesocket(client);
    closesocket(server);
    return ok;
}

bool WinsockTransfer(size_t bytes) {
    SOCKET client, server;
    if (!Connect(&client, &server)) return false;
    std::thread sink([&] {
        std::vector<char> piece(kPiece);
        size_t got = 0;
        for (int n;
             got < bytes && (n = recv(server, piece.data(), static_cast<int>(kPiece), 0)) > 0;)
            got += static_cast<size_t>(n);
        char done = 1;
        send(server, &done, 1, 0);
    });
    std::vector<char> piece(kPiece, 'x');
    bool ok = true;
    for (size_t sent = 0; sent < bytes && ok; sent += kPiece)
        ok = All(client, piece.data(), std::min(kPiece, bytes - sent), true);
    char done = 0;
    ok = ok && recv(client, &done, 1, 0) == 1;
    sink.join();
    closesocket(client);
    closesocket(server);
    return ok;
}

}  // namespace socketsbench
