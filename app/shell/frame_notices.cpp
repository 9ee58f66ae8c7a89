// The frame's handlers of its window state and of what the system tells
// every window: activation, focus, moves and sizes, palettes, colours,
// fonts, settings, memory, owner-drawn items, the clipboard, and the OLE
// library's notices while an object is active in place.
#include <cctype>

#include "app/commands/line_width_menu.h"
#include "app/docwindow/in_place_frame.h"
#include "app/docwindow/layout_furniture.h"
#include "app/docwindow/three_d_drawing.h"
#include "app/shell/application.h"
#include "app/shell/online_help.h"
#include "app/shell/swatch_menus.h"
#include "app/support/cursors.h"
#include "app/support/scrap_calls.h"
#include "app/support/toolbox_context.h"
#include "ole/qxole.h"
#include "shell/frame_messages.h"
#include "shell/steps.h"
#include "toolbox/memory.h"
#include "toolbox/ports.h"
#include "toolbox/ui_painter.h"
#include "toolbox/window_records.h"
#include "win/clipboard.h"
#include "win/frames.h"
#include "win/mdi.h"
#include "win/owner_draw.h"
#include "win/system_notices.h"
#include "win/windows.h"

using shell_steps::Named;

namespace {

constexpr int16_t kWatchCursor = 4;

// Every open document window that is a child of the MDI client without an
// owner (the palettes are owned).
template <class Visit>
void ForEachOpenDocumentWindow(Visit&& visit) {
    if (!MdiClientWindow) return;
    // The next sibling is asked for after the visit, so a visit must not destroy or reorder the
    // window it is given.
    for (HWND child = GetWindow(MdiClientWindow, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindow(child, GW_OWNER)) continue;
        if (WindowPtr w = GetWindowPtr(child); w && w->visible) visit(w);
    }
}

// WM_WININICHANGE's section: null or empty names every section.
bool SectionIs(LPARAM lParam, const char* prefix) {
    const auto* section = reinterpret_cast<const char*>(lParam);
    if (!section || !*section) return true;
    // The prefix must be in capitals. "fonts" matches "FONT"; a section shorter than the prefix
    // fails at its closing zero, so nothing past its end is read.
    for (size_t i = 0; prefix[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(section[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

namespace frame {

LRESULT OnActivate(const FrameMessage& m) {
    Shell().lastActivation = LOBYTE(m.wParam);
    return Default(m);
}

LRESULT OnActivateApp(const FrameMessage& m) {
    ShellState& s = Shell();
    // While an object's own interface is active, the OLE library gets the news and the program's
    // own activity state stays as it was.
    if (IsOleInPlaceUIActive()) {
        QxOleFrameWindowActivate(BOOL(m.wParam));
        return m.filtered;
    }
    if (!s.modelessDialog && ActiveDocumentHwnd) Named("ActivateDocument");
    // Another application's turn: no marks on the rulers meanwhile.
    if (!m.wParam) HideDragFeedback();
    ApplicationActive() = m.wParam != 0;
    if (!m.wParam) {
        s.frameActive = 0;
    } else {
        (void)ML_FixCursor();
        // frameActive lets the first activation after a deactivation repaint the frame; a repeated
        // one skips it.
        if (!s.frameActive) {
            s.frameActive = 1;
            UpdateWindow(m.frame);
            Named("RestoreCursor");
        }
    }
    return Default(m);
}

LRESULT OnSetFocus(const FrameMessage& m) {
    // With an object active in place the OLE library places the focus, and the default handling,
    // which would give it to the MDI client, is left out.
    if (!IsOleInPlaceUIActive()) return Default(m);
    QxOleSetIPFocus();
    return m.filtered;
}

LRESULT OnMove(const FrameMessage& m) {
    const LRESULT result = Default(m);
    // The windows' screen positions change with the frame, though child windows get no move
    // message of their own; hence the walk over them.
    ForEachOpenDocumentWindow([](WindowPtr w) { ML_MoveUpdateRgn(w); });
    return result;
}

// Lays out the client area by hand and answers 0: DefFrameProc would stretch the MDI client over
// the whole area, status bar included. In a client area 600 high with a bar 20 high, the MDI
// client gets 580.
LRESULT OnSize(const FrameMessage& m) {
    const int width = LOWORD(m.lParam), height = HIWORD(m.lParam);
    // With an object active in place, the layout is left to these two calls and none of the steps
    // below run.
    if (IsOleInPlaceActive()) {
        (void)ResizeInPlaceFrame(m.frame);
        QxOleFrameWindowResized(width, height);
        return 0;
    }
    int statusHeight = 0;
    if (HWND bar = Shell().statusBar; bar && IsWindowVisible(bar)) {
        RECT r{};
        GetWindowRect(bar, &r);
        statusHeight = r.bottom - r.top;
        SendMessageA(bar, WM_SIZE, m.wParam, m.lParam);
        InvalidateRect(bar, nullptr, TRUE);
    }
    if (MdiClientWindow) MoveWindow(MdiClientWindow, 0, 0, width, height - statusHeight, TRUE);
    return 0;
}

LRESULT OnGetMinMaxInfo(const FrameMessage& m) {
    if (MaximisedChild()) Named("AdjustZoomedMinMax");
    return Default(m);
}

LRESULT OnQueryNewPalette(const FrameMessage&) {
    // The program makes no palette of its own yet.
    return 0;
}

LRESULT OnPaletteChanged(const FrameMessage&) {
    ShellState& s = Shell();
    if (s.paletteGuard) return 1;
    s.paletteGuard = 1;
    // Without a palette of the program's own there is nothing to realize.
    s.paletteGuard = 0;
    return 0;
}

LRESULT OnSysColorChange(const FrameMessage& m) {
    WinUiSysColorChanged();
    Load3DColors();
    return m.filtered;
}

LRESULT OnFontChange(const FrameMessage& m) {
    RefreshFonts();
    return m.filtered;
}

// A null or empty section matches both tests, so one message can refresh fonts and locale. The
// answer is 0 when either matched, else the filter's result.
LRESULT OnWinIniChange(const FrameMessage& m) {
    LRESULT result = m.filtered;
    if (SectionIs(m.lParam, "FONT")) {
        RefreshFonts();
        result = 0;
    }
    if (SectionIs(m.lParam, "INTL")) {
        PushCursor(kWatchCursor);
        // The locale is just flagged here, beside any other refresh still pending.
        Shell().pendingRefresh |= kRefreshLocale;
        PopCursor();
        result = 0;
    }
    // This needs a null section: an empty string passes both tests above but not this one.
    if (!m.lParam) {
        Named("RefreshStatusAreas");
        Named("LayoutWindowControls");
    }
    return result;
}

LRESULT OnCompacting(const FrameMessage&) {
    (void)MemMaximize();
    return 0;
}

LRESULT OnMeasureItem(const FrameMessage& m) {
    MeasureOwnerMenuItem(reinterpret_cast<MEASUREITEMSTRUCT*>(m.lParam));
    return m.filtered;
}

LRESULT OnDrawItem(const FrameMessage& m) {
    DrawSwatchMenuItem(reinterpret_cast<const DRAWITEMSTRUCT*>(m.lParam));
    return m.filtered;
}

LRESULT OnScrapMessage(const FrameMessage& m) {
    // These two ask the clipboard's owner to produce data it had promised, which can take time.
    // The same flag guards push and pop, so they stay paired.
    const bool render = m.message == WM_RENDERFORMAT || m.message == WM_RENDERALLFORMATS;
    if (render) PushCursor(kWatchCursor);
    ScrapOwnerMessage(AppScrap, m.message, m.wParam, m.lParam);
    if (render) PopCursor();
    return m.filtered;
}

LRESULT OnOleHelpMode(const FrameMessage& m) {
    (void)SetHelpMode(m.wParam != 0);
    return m.filtered;
}

LRESULT OnOleF1State(const FrameMessage& m) {
    SetF1State(m.wParam != 0);
    return m.filtered;
}

LRESULT OnOleStatusText(const FrameMessage& m) {
    ShowStatusText(reinterpret_cast<const char*>(m.lParam));
    return m.filtered;
}

}  // namespace frame
