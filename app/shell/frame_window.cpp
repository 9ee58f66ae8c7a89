// The frame window and the message loop, in their least form: commands go
// to the dispatcher, the Window menu's to the MDI client, closing the
// frame quits, and its destruction lets the menu bar go and ends the loop.
#include <cstdio>

#include "app/commands/menu_commands.h"
#include "app/docwindow/window_startup.h"
#include "app/files/close_files.h"
#include "app/shell/application.h"
#include "app/shell/menu_bar.h"
#include "app/support/toolbox_context.h"
#include "win/mdi.h"

namespace {

enum : UINT { kTileCommand = 0x801, kCascadeCommand = 0x802, kArrangeIconsCommand = 0x803 };

ProgramLogSink& LogSink() {
    static ProgramLogSink sink = nullptr;
    return sink;
}

void Command(UINT id) {
    char line[64];
    std::snprintf(line, sizeof line, "command 0x%04X", id);
    ProgramLog(line);
    switch (id) {
        case kTileCommand:
            SendMessageA(MdiClientWindow, WM_MDITILE, 0, 0);
            return;
        case kCascadeCommand:
            SendMessageA(MdiClientWindow, WM_MDICASCADE, 0, 0);
            return;
        case kArrangeIconsCommand:
            SendMessageA(MdiClientWindow, WM_MDIICONARRANGE, 0, 0);
            return;
        default:
            break;
    }
    // A command id is the menu number << 8 | the item number.
    DoMenuCommand(nullptr, int16_t(id >> 8), int16_t(id & 0xFF), true);
}

}  // namespace

void SetProgramLog(ProgramLogSink sink) {
    LogSink() = sink;
}

void ProgramLog(const char* line) {
    if (ProgramLogSink sink = LogSink()) sink(line);
}

LRESULT CALLBACK FrameWindowProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            Shell().frameActive = 1;
            break;
        case WM_COMMAND:
            if (lParam == 0) {
                Command(LOWORD(wParam));
                return 0;
            }
            break;
        case WM_TIMER:
            if (wParam == kIdleTimer) {
                ApplicationIdle();
                return 0;
            }
            break;
        case WM_CLOSE:
            QuitApplication();
            return 0;
        case WM_DESTROY:
            DisposeMenuBar();
            PostQuitMessage(0);
            return 0;
        case kMsgOpenHandedOver:
        case kMsgShowModal:
            return 0;
        default:
            break;
    }
    return DefFrameProcA(frame, MdiClientWindow, message, wParam, lParam);
}

int RunMessageLoop() {
    MSG m{};
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        if (MdiClientWindow && TranslateMDISysAccel(MdiClientWindow, &m)) continue;
        if (Shell().currentAccelerators && FrameWindow &&
            TranslateAcceleratorA(FrameWindow, Shell().currentAccelerators, &m))
            continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return static_cast<int>(m.wParam);
}
