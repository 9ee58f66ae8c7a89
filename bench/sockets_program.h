// The sockets benchmark's program, once, over a set of calls `Api` gives:
//   Api::Socket                             a socket
//   bool Api::Connect(Socket* a, Socket* b) a connected pair over 127.0.0.1
//   long Api::Send(Socket, const char*, size_t), Api::Receive(Socket, char*, size_t)
//                                           bytes moved (<= 0: failed or ended)
//   void Api::Close(Socket)
// sockets_winsock.cpp and sockets_posix.cpp instantiate it with our calls
// and with the host's (whose names are the same, so they never meet in one
// file).
#pragma once

#include <algorithm>
#include <thread>
#include <vector>

#include "sockets_programs.h"

namespace socketsbench {

template <class Api>
bool All(typename Api::Socket s, char* data, size_t length, bool sending) {
    for (size_t done = 0; done < length;) {
        const long n = sending ? Api::Send(s, data + done, length - done)
                               : Api::Receive(s, data + done, length - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

template <class Api>
bool RoundTrips(int trips) {
    typename Api::Socket client, server;
    if (!Api::Connect(&client, &server)) return false;
    std::thread echo([&] {
        char m[kMessage];
        for (int i = 0; i < trips; ++i)
            if (!All<Api>(server, m, kMessage, false) || !All<Api>(server, m, kMessage, true))
                break;
    });
    char m[kMessage] = {1};
    bool ok = true;
    for (int i = 0; i < trips && ok; ++i)
        ok = All<Api>(client, m, kMessage, true) && All<Api>(client, m, kMessage, false);
    echo.join();
    Api::Close(client);
    Api::Close(server);
    return ok;
}

template <class Api>
bool Transfer(size_t bytes) {
    typename Api::Socket client, server;
    if (!Api::Connect(&client, &server)) return false;
    std::thread sink([&] {
        std::vector<char> piece(kPiece);
        size_t got = 0;
        for (long n; got < bytes && (n = Api::Receive(server, piece.data(), kPiece)) > 0;)
            got += static_cast<size_t>(n);
        char done = 1;
        Api::Send(server, &done, 1);
    });
    std::vector<char> piece(kPiece, 'x');
    bool ok = true;
    for (size_t sent = 0; sent < bytes && ok; sent += kPiece)
        ok = All<Api>(client, piece.data(), std::min(kPiece, bytes - sent), true);
    char done = 0;
    ok = ok && Api::Receive(client, &done, 1) == 1;
    sink.join();
    Api::Close(client);
    Api::Close(server);
    return ok;
}

}  // namespace socketsbench
