// Sending and dispatching: direct procedure calls within the window's thread.
#include <cstdio>

#include "user/registered_names.h"
#include "user/remote_windows.h"
#include "user/window_table.h"
#include "win/debug.h"
#include "win/errors.h"
#include "win/systime.h"

using namespace plat::user;

extern "C" {

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (IsRemoteHandle(hWnd)) {
        // A hung process cannot hang this one: the send gives up after 5 s.
        LRESULT result;
        RemoteSendMessage(hWnd, Msg, wParam, lParam, kOtherProcessSendMs, &result);
        return result;
    }
    LRESULT result;
    const OwnCall call = SendIfOwn(hWnd, Msg, wParam, lParam, &result);
    if (call == OwnCall::kOtherThread) {
        // The window's thread may itself be waiting for this one; a send
        // would then never return.
        char report[160];
        std::snprintf(report, sizeof report,
                      "SendMessageA(%p, 0x%04X) from another thread than the window's refused: "
                      "use PostMessageA\n",
                      static_cast<void*>(hWnd), Msg);
        OutputDebugStringA(report);
        SetLastError(ERROR_ACCESS_DENIED);
    }
    return result;
}

LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                               LPARAM lParam) {
    if (!lpPrevWndFunc) return 0;
    Window* w;
    {
        Table& t = TheTable();
        Lock lock(t.mu);
        w = FindWindowRecord(t, hWnd);
    }
    Hold hold(w);
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
    if (!lpMsg) return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    if (!lpMsg->hwnd) return 0;
    LRESULT result;
    SendIfOwn(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam, &result);
    return result;
}

UINT WINAPI RegisterWindowMessageA(LPCSTR lpString) {
    return plat::user::RegisterName(lpString);
}

}  // extern "C"
