#include "window_log.h"

#include <cstdio>

#include "plat/control.h"
#include "plat/display.h"
#include "plat/ui_input.h"
#include "win/paint.h"

namespace qxtest {

WindowLog* WindowLog::current = nullptr;

namespace {

HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x7100);

struct Name {
    UINT message;
    const char* name;
};
constexpr Name kNames[] = {
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_DISPLAYCHANGE, "WM_DISPLAYCHANGE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_ENABLE, "WM_ENABLE"},
    {WM_SETTEXT, "WM_SETTEXT"},
    {WM_GETTEXT, "WM_GETTEXT"},
    {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
    {WM_CANCELMODE, "WM_CANCELMODE"},
    {WM_SETCURSOR, "WM_SETCURSOR"},
    {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
    {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
    {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
    {WM_NCCREATE, "WM_NCCREATE"},
    {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
    {WM_NCHITTEST, "WM_NCHITTEST"},
    {WM_NCACTIVATE, "WM_NCACTIVATE"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_CHAR, "WM_CHAR"},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
    {WM_SYSKEYUP, "WM_SYSKEYUP"},
    {WM_SYSCHAR, "WM_SYSCHAR"},
    {WM_TIMER, "WM_TIMER"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
    {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
    {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
    {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
};

const char* MessageName(UINT m) {
    for (const Name& n : kNames)
        if (n.message == m) return n.name;
    return nullptr;
}

std::string Point(LPARAM lp) {
    return std::to_string(static_cast<SHORT>(LOWORD(lp))) + "," +
           std::to_string(static_cast<SHORT>(HIWORD(lp)));
}

}  // namespace

void WindowLog::SetUp() {
    Sandbox::SetUp();
    current = this;
    static constexpr struct {
        const char* name;
        UINT style;
    } kClasses[] = {{"QxtLog", 0}, {"QxtLogDbl", CS_DBLCLKS}};
    for (const auto& cls : kClasses) {
        WNDCLASSA wc{};
        if (GetClassInfoA(kInstance, cls.name, &wc)) continue;
        wc.style = cls.style;
        wc.lpfnWndProc = Proc;
        wc.hInstance = kInstance;
        wc.lpszClassName = cls.name;
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
}

void WindowLog::TearDown() {
    current = nullptr;
    plat::ResetUi();  // no window outlives its test
    Sandbox::TearDown();
}

HWND WindowLog::Make(const std::string& name, DWORD style, RECT r, HWND parent, DWORD exStyle,
                     bool doubleClicks, int id) {
    // The name is known before the first message arrives (see Proc).
    names[nullptr] = name;
    HWND w =
        CreateWindowExA(exStyle, doubleClicks ? "QxtLogDbl" : "QxtLog", name.c_str(), style, r.left,
                        r.top, r.right - r.left, r.bottom - r.top, parent,
                        reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), kInstance, nullptr);
    names.erase(nullptr);
    if (w) names[w] = name;
    return w;
}

std::vector<std::string> WindowLog::Take() {
    return std::exchange(log, {});
}

void WindowLog::Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

std::string WindowLog::NameOf(HWND w) const {
    if (!w) return "0";
    auto it = names.find(w);
    return it == names.end() ? "?" : it->second;
}

std::string WindowLog::Describe(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    const char* name = MessageName(m);
    std::string out = NameOf(w) + " " + (name ? name : "0x" + std::to_string(m));
    switch (m) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            return out + "(" + NameOf(reinterpret_cast<HWND>(wp)) + ")";
        case WM_ACTIVATE:
            return out + "(" + std::to_string(LOWORD(wp)) + "," +
                   NameOf(reinterpret_cast<HWND>(lp)) + ")";
        case WM_NCACTIVATE:
        case WM_SHOWWINDOW:
        case WM_ACTIVATEAPP:
        case WM_ENABLE:
            return out + "(" + std::to_string(wp) + ")";
        case WM_PARENTNOTIFY:
            return out + "(" + (MessageName(LOWORD(wp)) ? MessageName(LOWORD(wp)) : "?") + "," +
                   NameOf(reinterpret_cast<HWND>(lp)) + ")";
        case WM_MOUSEACTIVATE:
            return out + "(" + NameOf(reinterpret_cast<HWND>(wp)) + ")";
        case WM_DISPLAYCHANGE:
            return out + "(" + std::to_string(wp) + "," + Point(lp) + ")";
        case WM_SETCURSOR:
            return out + "(" + std::to_string(static_cast<SHORT>(LOWORD(lp))) + "," +
                   MessageName(HIWORD(lp)) + ")";
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP: {
            char vk[8];
            std::snprintf(vk, sizeof vk, "%02X", static_cast<unsigned>(wp));
            return out + "(" + vk + ")";
        }
        case WM_CHAR:
        case WM_SYSCHAR:
            return out + "(" + std::string(1, static_cast<char>(wp)) + ")";
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
        case WM_SIZE:
        case WM_MOVE:
            return out + "(" + Point(lp) + ")";
        case WM_CAPTURECHANGED:
            return out + "(" + NameOf(reinterpret_cast<HWND>(lp)) + ")";
        default:
            return out;
    }
}

LRESULT CALLBACK WindowLog::Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    WindowLog* self = current;
    if (!self) return DefWindowProcA(w, m, wp, lp);
    if (!self->names.count(w) && self->names.count(nullptr)) self->names[w] = self->names[nullptr];
    // Painting traffic is left out: these logs follow input and activation.
    if (m != WM_PAINT && m != WM_NCPAINT && m != WM_ERASEBKGND)
        self->log.push_back(self->Describe(w, m, wp, lp));
    if (self->intercept)
        if (auto answer = self->intercept(w, m, wp, lp)) return *answer;
    return DefWindowProcA(w, m, wp, lp);
}

}  // namespace qxtest
