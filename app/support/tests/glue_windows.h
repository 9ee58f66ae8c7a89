// A frame with an MDI client and a document window class whose procedure
// opens the record's port on creation, for the tests of the window and
// drawing glue.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "app_fixture.h"
#include "toolbox/ports.h"
#include "toolbox/window_records.h"
#include "win/mdi.h"
#include "win/system_colours.h"

namespace gluetest {

// A length byte followed by the characters, without a terminator: "Doc" becomes 03 44 6F 63. The
// length has one byte, so s may have at most 255 characters. In a call such as P("Doc").data() the
// bytes live only until the full expression ends.
inline std::vector<uint8_t> P(const std::string& s) {
    std::vector<uint8_t> p(s.size() + 1);
    p[0] = uint8_t(s.size());
    std::memcpy(p.data() + 1, s.data(), s.size());
    return p;
}

class GlueWindowTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Stopped first, so that the start below begins afresh whatever the base fixture has set
        // up.
        DrawingSupportStop();
        ASSERT_EQ(DrawingSupportStart(), noErr);
        QDrawCacheInit();
        WNDCLASSA frame{};
        frame.lpfnWndProc = FrameProc;
        frame.lpszClassName = "QxGlueFrame";
        RegisterClassA(&frame);
        WNDCLASSA document{};
        document.style = CS_OWNDC;
        document.lpfnWndProc = DocumentProc;
        document.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        document.lpszClassName = "QxGlueDocument";
        RegisterClassA(&document);
        WNDCLASSA palette{};
        palette.style = CS_OWNDC;
        palette.lpfnWndProc = DefWindowProcA;
        palette.lpszClassName = "QXPROFLOAT";
        RegisterClassA(&palette);
        // Names the document class registered above, whose procedure opens the port of each new
        // window.
        InitWindows(P("QxGlueDocument").data());
        FrameWindow = CreateWindowExA(0, "QxGlueFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      0, 0, 900, 700, nullptr, nullptr, nullptr, nullptr);
        CLIENTCREATESTRUCT ccs{nullptr, 100};
        MdiClientWindow =
            CreateWindowExA(0, "MDICLIENT", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 880,
                            640, FrameWindow, nullptr, nullptr, &ccs);
        ASSERT_NE(MdiClientWindow, nullptr);
    }
    void TearDown() override {
        // The documents go before the frame, because destroying the frame would take its child
        // windows down with it.
        for (WindowPtr w : windows_) DisposeWindow(w);
        DestroyWindow(FrameWindow);
        QDrawCacheClose();
        AppTest::TearDown();
    }

    static LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        // The MDI client is looked up at each message as the frame's first child. While the frame
        // itself is being created there is none yet, and DefFrameProcA gets null.
        return DefFrameProcA(w, GetWindow(w, GW_CHILD), m, wp, lp);
    }
    static LRESULT CALLBACK DocumentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_CREATE) {
            // The creation parameter must be the window's record itself. The handle is stored
            // before ML_OpenPort, which is given only the port and has to find its window there.
            auto* record =
                static_cast<WindowPtr>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
            record->port.window = w;
            ML_OpenPort(&record->port);
        }
        return DefMDIChildProcA(w, m, wp, lp);
    }

    // A document window through the glue, disposed after the test.
    WindowPtr Document(Rect bounds = {20, 20, 320, 240}, bool visible = true) {
        WindowPtr w =
            NewWindow(nullptr, &bounds, P("Doc").data(), visible, 0, kFrontmostWindow, true, 0);
        // A failed creation is returned as null and not kept, so callers check the result and
        // TearDown meets only real windows.
        if (w) windows_.push_back(w);
        return w;
    }

    std::vector<WindowPtr> windows_;
};

}  // namespace gluetest
