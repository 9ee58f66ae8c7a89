// The frame procedure's handlers, kept in two files: frame_window.cpp (the
// procedure, its table, commands, menus, help, hand-over and cursors) and
// frame_notices.cpp (activation, focus, moves and sizes, palettes,
// colours, fonts, the system's settings, memory, owner-drawn items, the
// clipboard and the OLE library's notices).
//
// Thread: the program's main thread only.
#pragma once

#include "app/shell/application.h"
#include "win/types.h"

namespace frame {

// One message as the table's handlers see it: filtered is the filter's
// result, the procedure's answer unless a handler names another.
struct FrameMessage {
    HWND frame;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT filtered;
};

// The nesting count follows every entry and exit of the frame's and the
// document windows' procedures.
struct Nested {
    Nested() { ++Shell().nesting; }
    ~Nested() { --Shell().nesting; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
};

// DefFrameProcA with the MDI client.
LRESULT Default(const FrameMessage& m);
// The active document window while it is maximised (its system menu then
// stands first in the bar); null otherwise.
HWND MaximisedChild();

LRESULT OnActivate(const FrameMessage& m);
LRESULT OnActivateApp(const FrameMessage& m);
LRESULT OnSetFocus(const FrameMessage& m);
LRESULT OnMove(const FrameMessage& m);
LRESULT OnSize(const FrameMessage& m);
LRESULT OnGetMinMaxInfo(const FrameMessage& m);
LRESULT OnQueryNewPalette(const FrameMessage& m);
LRESULT OnPaletteChanged(const FrameMessage& m);
LRESULT OnSysColorChange(const FrameMessage& m);
LRESULT OnFontChange(const FrameMessage& m);
LRESULT OnWinIniChange(const FrameMessage& m);
LRESULT OnCompacting(const FrameMessage& m);
LRESULT OnMeasureItem(const FrameMessage& m);
LRESULT OnDrawItem(const FrameMessage& m);
LRESULT OnScrapMessage(const FrameMessage& m);
LRESULT OnOleHelpMode(const FrameMessage& m);
LRESULT OnOleF1State(const FrameMessage& m);
LRESULT OnOleStatusText(const FrameMessage& m);

}  // namespace frame
