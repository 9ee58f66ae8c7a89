// Sockets under the test sandbox: WSAStartup made, connections on
// 127.0.0.1, a window for WSAAsyncSelect messages, and a check after every
// test that it left no socket open.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "plat/net.h"
#include "qxtest/sandbox.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/winsock.h"

namespace qxtest {

// A WSAAsyncSelect message as the window got it.
struct SocketEvent {
    SOCKET socket;
    int event;  // FD_ bit
    int error;
    bool operator==(const SocketEvent&) const = default;
};
inline void PrintTo(const SocketEvent& e, std::ostream* out) {
    static const char* const kNames[] = {"FD_READ",   "FD_WRITE",   "FD_OOB",
                                         "FD_ACCEPT", "FD_CONNECT", "FD_CLOSE"};
    const char* name = "FD_?";
    for (int bit = 0; bit < 6; ++bit)
        if (e.event == 1 << bit) name = kNames[bit];
    *out << name << "(" << e.socket << (e.error ? ", error " + std::to_string(e.error) : "") << ")";
}

class Sockets : public Sandbox {
  protected:
    static constexpr UINT kSocketMessage = WM_USER + 7;

    void SetUp() override {
        Sandbox::SetUp();
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    }
    void TearDown() override {
        EXPECT_EQ(plat::OpenSocketCount(), 0) << "a test left sockets open";
        if (window_) DestroyWindow(window_);
        Sandbox::TearDown();
    }

    static sockaddr_in Loopback(u_short port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    static const sockaddr* Name(const sockaddr_in& a) {
        return reinterpret_cast<const sockaddr*>(&a);
    }
    static u_short PortOf(SOCKET s) {
        sockaddr_in a{};
        int length = sizeof a;
        EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &length), 0);
        return ntohs(a.sin_port);
    }

    // A socket listening on 127.0.0.1 at a port the host chose.
    SOCKET Listener(u_short* port) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_NE(s, INVALID_SOCKET);
        const sockaddr_in at = Loopback(0);
        EXPECT_EQ(bind(s, Name(at), sizeof at), 0);
        EXPECT_EQ(listen(s, SOMAXCONN), 0);
        *port = PortOf(s);
        return s;
    }
    // A blocking client connected to the port.
    SOCKET ConnectTo(u_short port) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in to = Loopback(port);
        EXPECT_EQ(connect(s, Name(to), sizeof to), 0) << WSAGetLastError();
        return s;
    }
    struct Pair {
        SOCKET client, server;
    };
    // Two connected blocking sockets (the listener is closed).
    Pair Connected() {
        u_short port;
        SOCKET listener = Listener(&port);
        Pair p;
        p.client = ConnectTo(port);
        p.server = accept(listener, nullptr, nullptr);
        EXPECT_NE(p.server, INVALID_SOCKET);
        closesocket(listener);
        return p;
    }
    static void Close(std::initializer_list<SOCKET> sockets) {
        for (SOCKET s : sockets) EXPECT_EQ(closesocket(s), 0);
    }
    static void SetNonBlocking(SOCKET s) {
        u_long on = 1;
        ASSERT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
    }
    // All of `length` bytes (blocking).
    static void SendAll(SOCKET s, const std::string& text) {
        ASSERT_EQ(send(s, text.data(), static_cast<int>(text.size()), 0),
                  static_cast<int>(text.size()));
    }
    // What a blocking socket receives until it has `length` bytes or the end.
    static std::string ReceiveUpTo(SOCKET s, size_t length) {
        std::string out;
        char buffer[4096];
        while (out.size() < length) {
            const int n = recv(s, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }

    // ---- WSAAsyncSelect messages ---------------------------------------------
    using Event = SocketEvent;
    HWND Window() {
        if (window_) return window_;
        WNDCLASSA c{};
        c.lpfnWndProc = DefWindowProcA;
        c.lpszClassName = "SocketEvents";
        RegisterClassA(&c);
        window_ = CreateWindowExA(0, "SocketEvents", "sockets", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
        return window_;
    }
    // The socket messages waiting now, taken.
    std::vector<Event> TakeEvents() {
        std::vector<Event> out;
        MSG m;
        while (PeekMessageA(&m, Window(), kSocketMessage, kSocketMessage, PM_REMOVE))
            out.push_back(Event{static_cast<SOCKET>(m.wParam), WSAGETSELECTEVENT(m.lParam),
                                WSAGETSELECTERROR(m.lParam)});
        return out;
    }
    // Socket messages as they arrive, until `done` says so (given all so
    // far) or five seconds pass; then what came within a further `settle`.
    std::vector<Event> EventsUntil(
        const std::function<bool(const std::vector<Event>&)>& done,
        std::chrono::milliseconds settle = std::chrono::milliseconds(0)) {
        std::vector<Event> got;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done(got) && std::chrono::steady_clock::now() < limit) {
            for (const Event& e : TakeEvents()) got.push_back(e);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(settle);
        for (const Event& e : TakeEvents()) got.push_back(e);
        return got;
    }
    // What arrives within the span.
    std::vector<Event> EventsWithin(std::chrono::milliseconds span) {
        std::this_thread::sleep_for(span);
        return TakeEvents();
    }
    // Until an event of the socket arrives (with what came before).
    std::vector<Event> EventsUntil(SOCKET s, int event) {
        return EventsUntil([&](const std::vector<Event>& got) {
            for (const Event& e : got)
                if (e.socket == s && e.event == event) return true;
            return false;
        });
    }

  private:
    HWND window_ = nullptr;
};

}  // namespace qxtest
