// A drawing port on a memory device context, made current for the test's
// measuring and drawing, and closed when the object goes (the previous port
// current again, the context deleted).
#pragma once

#include "app/support/toolbox_context.h"
#include "plat/ui.h"
#include "toolbox/ports.h"
#include "win/windows.h"

class TestPort {
  public:
    explicit TestPort(Rect bounds = Rect{0, 0, 200, 100}) : dc_(CreateCompatibleDC(nullptr)) {
        port_.dc = dc_;
        port_.portRect = bounds;
        CurrentPort = ML_OpenPort(&port_);
    }
    ~TestPort() {
        ClosePort(&port_);
        CurrentPort = saved_;
        DeleteDC(dc_);
    }
    TestPort(const TestPort&) = delete;
    TestPort& operator=(const TestPort&) = delete;
    GrafPtr port() { return &port_; }

  private:
    GrafPtr saved_ = CurrentPort;
    HDC dc_;
    GrafPort port_{};
};

// A port drawing into a white bitmap of the screen's kind, current while it
// lives; what it holds is read back as an image.
class BitmapTestPort {
  public:
    BitmapTestPort(int16_t width, int16_t height) {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        old_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, width, height};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        port_.dc = dc_;
        port_.portRect = Rect{0, 0, width, height};
        CurrentPort = ML_OpenPort(&port_);
    }
    ~BitmapTestPort() {
        ClosePort(&port_);
        CurrentPort = saved_;
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    BitmapTestPort(const BitmapTestPort&) = delete;
    BitmapTestPort& operator=(const BitmapTestPort&) = delete;
    GrafPtr port() { return &port_; }
    plat::Image Image() const { return plat::ImageOfBitmap(bitmap_).value_or(plat::Image{}); }

  private:
    GrafPtr saved_ = CurrentPort;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    GrafPort port_{};
};
