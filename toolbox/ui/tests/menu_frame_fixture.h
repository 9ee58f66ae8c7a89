// Shared fixture of the menu tests that need a frame window: the memory
// zone, the test program as the library's resource instance, a visible
// frame with a menu bar whose messages go to the test's handler, and the
// menu manager started on it. Menus listed in menus_ are disposed after the
// test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "qxtest/desktop.h"
#include "toolbox/memory.h"
#include "toolbox/menus.h"
#include "toolbox/settings.h"
#include "win/menus.h"
#include "win/modules.h"
#include "win/system_colours.h"

namespace qxtest {

class MenuFrameTest : public Desktop {
  protected:
    explicit MenuFrameTest(SIZE frameSize) : frameSize_(frameSize) {}

    void SetUp() override {
        Desktop::SetUp();
        ASSERT_EQ(MemInitZone(), noErr);
        self_ = this;
        before_ = GetQXToolsResourceInstance();
        ASSERT_TRUE(SetQXToolsResourceInstance(GetModuleHandleA(nullptr)));
        WNDCLASSA wc{};
        wc.lpfnWndProc = FrameProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "QxtMenuFrame";
        RegisterClassA(&wc);
        frame_ =
            CreateWindowExA(0, "QxtMenuFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                            frameSize_.cx, frameSize_.cy, nullptr, CreateMenu(), nullptr, nullptr);
        ASSERT_NE(frame_, nullptr);
        ASSERT_EQ(ML_InitMenus(nullptr, &list_, &store_, 0, frame_), noErr);
    }
    void TearDown() override {
        ML_ClearMenuBar(list_);
        for (MenuHandle m : menus_) M_DisposeMenu(m);
        ML_MenuShutdown(&store_, &list_);
        DestroyWindow(frame_);
        SetQXToolsResourceInstance(before_);
        self_ = nullptr;
        MemFreeZone();
        Desktop::TearDown();
    }

    // A message to the frame: true when handled (result set), false for the
    // default handling.
    virtual bool OnFrameMessage(HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT& result) = 0;

    HWND frame_ = nullptr;
    Handle list_ = nullptr;
    Handle store_ = nullptr;
    std::vector<MenuHandle> menus_;

  private:
    static LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        LRESULT result = 0;
        if (self_ && self_->OnFrameMessage(w, m, wp, lp, result)) return result;
        return DefWindowProcA(w, m, wp, lp);
    }

    static inline MenuFrameTest* self_ = nullptr;
    SIZE frameSize_;
    HINSTANCE before_ = nullptr;
};

}  // namespace qxtest
