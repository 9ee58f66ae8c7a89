// qxmachine_peer: one process of a machine, for the tests that cross
// processes (the platform's tests and machine_processes.py).
//
//   qxmachine_peer <C: root> semaphore <name>
//       creates the semaphore, writes "first <pid>" or "exists <pid>", holds
//       it until its input closes
//   qxmachine_peer <C: root> frame
//       makes a top-level window of class QXTESTFRAME, minimised, writes
//       "ready <pid>" and runs its message loop until its input closes;
//       it logs what its procedure is given (see FrameProc)
//   qxmachine_peer <C: root> find <message>
//       finds the QXTESTFRAME window of another process, posts 0x5F4, sends
//       <message> (hex) and writes "sent <result> <last error> <ms>"
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "plat/control.h"
#include "tests/machine/peer_messages.h"
#include "win/windows.h"

namespace {

using namespace qxtest;

int posts = 0;

void Say(const char* format, long long a = 0, long long b = 0) {
    std::printf(format, a, b);
    std::printf("\n");
    std::fflush(stdout);
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case kLogged:
            ++posts;
            Say("posted %lld %lld", static_cast<long long>(wp), static_cast<long long>(lp));
            return 0;
        case kHang:
            Say("hanging");
            std::this_thread::sleep_for(std::chrono::seconds(60));
            return 0;
        case kPostCount:
            return posts;
        case kAnswer:
            return static_cast<LRESULT>(wp * 1000 + static_cast<WPARAM>(lp));
        case kIsActive:
            return GetActiveWindow() == hwnd ? 1 : 0;
        case kReportPosts:
            Say("posts %lld", posts);
            return 0;
        case WM_SETTEXT:
            Say("settext");
            break;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

int Semaphore(const char* name) {
    HANDLE h = CreateSemaphoreA(nullptr, 1, 1, name);
    if (!h) return 2;
    Say(GetLastError() == ERROR_ALREADY_EXISTS ? "exists %lld" : "first %lld", getpid());
    char c;
    while (read(0, &c, 1) > 0) {
    }
    CloseHandle(h);
    return 0;
}

// Ends the frame's loop when the input closes.
void WatchInput(HWND frame) {
    char c;
    while (read(0, &c, 1) > 0) {
    }
    PostMessageA(frame, WM_CLOSE, 0, 0);
}

int Frame() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QXTESTFRAME";
    if (!RegisterClassA(&wc)) return 2;
    HWND frame = CreateWindowExA(0, "QXTESTFRAME", "Peer frame", WS_OVERLAPPEDWINDOW, 10, 10, 300,
                                 200, nullptr, nullptr, wc.hInstance, nullptr);
    if (!frame) return 3;
    ShowWindow(frame, SW_SHOWMINNOACTIVE);
    std::thread(WatchInput, frame).detach();
    Say("ready %lld", getpid());
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    return 0;
}

int Find(const char* message) {
    HWND frame = FindWindowA("QXTESTFRAME", nullptr);
    if (!frame) return 2;
    PostMessageA(frame, kLogged, 7, 9);
    const auto start = std::chrono::steady_clock::now();
    SetLastError(0);
    LRESULT r = SendMessageA(frame, static_cast<UINT>(std::strtoul(message, nullptr, 16)), 2, 5);
    const DWORD error = GetLastError();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    std::printf("sent %lld %lu %lld\n", static_cast<long long>(r),
                static_cast<unsigned long>(error), static_cast<long long>(ms));
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 1;
    plat::SetCRoot(argv[1]);
    const std::string command = argv[2];
    if (command == "semaphore" && argc == 4) return Semaphore(argv[3]);
    if (command == "frame") return Frame();
    if (command == "find" && argc == 4) return Find(argv[3]);
    return 1;
}
