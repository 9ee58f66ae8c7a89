// Shared fixture of the window record tests: a frame with an MDI client on
// a fresh desktop, the drawing support started again, and a document class
// whose window procedure opens the record's port on creation, as the main
// program's does.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/library_state.h"
#include "graphics/gdi_cache.h"
#include "qxtest/desktop.h"
#include "toolbox/memory.h"
#include "toolbox/ports.h"
#include "toolbox/window_records.h"
#include "win/mdi.h"
#include "win/system_colours.h"

namespace qxtest {

class WindowTest : public Desktop {
  protected:
    // Where each document window was asked to be made (its WM_CREATE).
    static inline std::vector<POINT> created;

    void SetUp() override {
        Desktop::SetUp();
        ASSERT_EQ(MemInitZone(), noErr);
        DrawingSupportStop();
        ASSERT_EQ(DrawingSupportStart(), noErr);
        QDrawCacheInit();
        created.clear();
        WNDCLASSA frame{};
        frame.lpfnWndProc = FrameProc;
        frame.lpszClassName = "QxtWindowFrame";
        RegisterClassA(&frame);
        WNDCLASSA document{};
        document.lpfnWndProc = DocumentProc;
        document.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        document.lpszClassName = "QxtDocument";
        RegisterClassA(&document);
        frame_ = CreateWindowExA(0, "QxtWindowFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                 0, 900, 700, nullptr, nullptr, nullptr, nullptr);
        CLIENTCREATESTRUCT ccs{nullptr, 100};
        client_ = CreateWindowExA(0, "MDICLIENT", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                  880, 640, frame_, nullptr, nullptr, &ccs);
        ASSERT_NE(client_, nullptr);
        ML_InitWindows();
    }
    void TearDown() override {
        for (WindowPtr w : windows_) DisposeWindow(w);
        DestroyWindow(frame_);
        QDrawCacheClose();
        MemFreeZone();
        qxtools::Library().version4OrLater = true;
        qxtools::Library().win32s = false;
        Desktop::TearDown();
    }

    static LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        return DefFrameProcA(w, GetWindow(w, GW_CHILD), m, wp, lp);
    }
    static LRESULT CALLBACK DocumentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_CREATE) {
            const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
            created.push_back(POINT{cs->x, cs->y});
            // Made directly the record is the creation parameter; through
            // the MDI client it is the request's lParam.
            auto* record = static_cast<WindowPtr>(cs->lpCreateParams);
            if (!qxtools::Library().version4OrLater)
                record = reinterpret_cast<WindowPtr>(
                    static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams)->lParam);
            record->port.window = w;
            ML_OpenPort(&record->port);
        }
        return DefMDIChildProcA(w, m, wp, lp);
    }

    // A document window of new memory, disposed after the test.
    WindowPtr NewDocument(const char* title, Rect bounds = {20, 20, 320, 240}, bool visible = true,
                          bool closeBox = true, WindowPtr behind = kFrontmostWindow) {
        unsigned char text[256];
        text[0] = uint8_t(std::strlen(title));
        std::memcpy(text + 1, title, text[0]);
        WindowPtr w = ML_NewWindow(nullptr, "QxtDocument", nullptr, &bounds, client_, text, visible,
                                   closeBox, 0, behind, 0);
        if (w) windows_.push_back(w);
        return w;
    }

    HWND frame_ = nullptr;
    HWND client_ = nullptr;
    std::vector<WindowPtr> windows_;
};

}  // namespace qxtest
