// The common controls' procedures (internal to the platform layer).
#pragma once

#include <string>

#include "win/commctrl.h"
#include "win/controls.h"
#include "win/dialogs.h"

namespace plat::comctl {

LRESULT CALLBACK StatusBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK TabControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Each control keeps its state behind a pointer in its extra bytes.
constexpr int kStateExtra = sizeof(LONG_PTR);

template <typename State>
State* StateOf(HWND hwnd) {
    return reinterpret_cast<State*>(GetWindowLongPtrA(hwnd, 0));
}

// WM_CREATE and WM_NCDESTROY of a control with state: made and freed here.
template <typename State>
bool OwnState(HWND hwnd, UINT msg) {
    if (msg == WM_CREATE) {
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(new State));
        return true;
    }
    if (msg == WM_NCDESTROY) {
        delete StateOf<State>(hwnd);
        SetWindowLongPtrA(hwnd, 0, 0);
    }
    return false;
}

// The font a control draws with (WM_SETFONT's, else the system font)
// selected into dc; the font before.
HGDIOBJ SelectControlFont(HDC dc, HFONT font);
int TextHeight(HWND hwnd, HFONT font);

}  // namespace plat::comctl
