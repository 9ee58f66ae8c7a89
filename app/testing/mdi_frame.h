// The program's frame for tests of real document windows: a frame window
// with an MDI client (FrameWindow, MdiClientWindow) and the document,
// palette and pop-up list classes registered with the shell's procedures.
#pragma once

#include <utility>

#include "app/shell/application.h"
#include "app/shell/document_window.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "win/mdi.h"
#include "win/windows.h"

namespace apptest {

// Every waiting message translated and dispatched.
inline void PumpMessages() {
    MSG m{};
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

inline LRESULT CALLBACK TestMdiFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefFrameProcA(w, MdiClientWindow, m, wp, lp);
}

inline constexpr const char* kTestFrameClass = "QxtDocumentFrame";

// The classes registered and the frame with its client made; false when
// the client could not be made.
inline bool OpenTestMdiFrame() {
    const uint8_t name[] = "\x09QXPRO3DOC";
    InitWindows(name);
    WNDCLASSA frame{};
    frame.lpfnWndProc = TestMdiFrameProc;
    frame.lpszClassName = kTestFrameClass;
    RegisterClassA(&frame);
    const std::pair<WNDPROC, const char*> classes[] = {{DocumentWindowProc, kDocumentClassName},
                                                       {PaletteWindowProc, kPaletteClassName},
                                                       {PopupListWindowProc, kPopupListClassName}};
    for (auto [proc, cls] : classes) {
        WNDCLASSA c{};
        c.style = CS_DBLCLKS;
        c.lpfnWndProc = proc;
        c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        c.lpszClassName = cls;
        RegisterClassA(&c);
    }
    FrameWindow = CreateWindowExA(0, kTestFrameClass, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                  0, 900, 700, nullptr, CreateMenu(), nullptr, nullptr);
    CLIENTCREATESTRUCT client{nullptr, 0x805};
    MdiClientWindow = CreateWindowExA(0, "MDICLIENT", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE,
                                      0, 0, 880, 640, FrameWindow, nullptr, nullptr, &client);
    return MdiClientWindow != nullptr;
}

// The frame destroyed and the classes unregistered (the document windows
// are the caller's to take down first).
inline void CloseTestMdiFrame() {
    DestroyWindow(FrameWindow);
    FrameWindow = MdiClientWindow = nullptr;
    for (const char* c :
         {kTestFrameClass, kDocumentClassName, kPaletteClassName, kPopupListClassName})
        UnregisterClassA(c, nullptr);
}

}  // namespace apptest
