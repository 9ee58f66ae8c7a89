// The program's one message loop.
#include "app/shell/application.h"
#include "app/support/toolbox_context.h"
#include "win/frames.h"
#include "win/mdi.h"
#include "win/windows.h"

bool TranslateFrameSysAccel(HWND mdiClient, MSG* message) {
    // Ctrl+Tab goes on to the accelerators and the window procedures: it
    // does not step through the MDI children.
    if (message->message == WM_KEYDOWN && message->wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0)
        return false;
    return mdiClient && TranslateMDISysAccel(mdiClient, message);
}

int RunMessageLoop() {
    MSG m{};
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        if (HWND dialog = Shell().modelessDialog; dialog && IsDialogMessageA(dialog, &m)) continue;
        if (TranslateFrameSysAccel(MdiClientWindow, &m)) continue;
        if (HACCEL table = Shell().currentAccelerators;
            table && FrameWindow && TranslateAcceleratorA(FrameWindow, table, &m))
            continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return static_cast<int>(m.wParam);
}
