#include "tests/control_host.h"

#include <gtest/gtest.h>

#include "win/system_colours.h"

namespace qxtest {

ControlHost* ControlHost::current = nullptr;

void ControlHost::SetUp() {
    Desktop::SetUp();
    current = this;
    WNDCLASSA wc{};
    if (!GetClassInfoA(nullptr, "QxtControlHost", &wc)) {
        wc.lpfnWndProc = Proc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "QxtControlHost";
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
}

void ControlHost::TearDown() {
    answer = nullptr;  // what it refers to is gone with the test body
    if (host) DestroyWindow(host);
    current = nullptr;
    Desktop::TearDown();
}

HWND ControlHost::OpenHost(DWORD style) {
    host = CreateWindowExA(0, "QxtControlHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | style,
                           50, 50, 400, 300, nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(host);
    PumpUntilIdle();
    got.clear();
    return host;
}

HWND ControlHost::Control(const char* cls, DWORD style, RECT r, int id, DWORD exStyle) {
    HWND c = CreateWindowExA(exStyle, cls, "", WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, host,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    PumpUntilIdle();
    return c;
}

std::vector<ControlHost::Entry> ControlHost::Take(UINT msg) {
    std::vector<Entry> out, rest;
    for (const Entry& e : got) (e.msg == msg ? out : rest).push_back(e);
    got = rest;
    return out;
}

LRESULT CALLBACK ControlHost::Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (current && w == current->host) {
        current->got.push_back(Entry{msg, wp, lp});
        if (current->answer)
            if (auto r = current->answer(w, msg, wp, lp)) return *r;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

}  // namespace qxtest
