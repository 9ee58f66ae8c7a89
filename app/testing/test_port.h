// A drawing port on a memory device context, made current for the test's
// measuring and drawing, and closed when the object goes (the previous port
// current again, the context deleted).
#pragma once

#include "app/support/toolbox_context.h"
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
