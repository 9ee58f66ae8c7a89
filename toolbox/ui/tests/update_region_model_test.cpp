// Update regions against a model in pixman's regions: random invalidations,
// validations, origin changes and window moves, replayed on a screen-space
// pixman region (a validation is a subtraction there). After every step the
// port's update region equals the model, and the area an invalidation hands
// the window equals the model moved to client coordinates.
#include <gtest/gtest.h>
#include <pixman.h>

#include <random>

#include "toolbox/ports.h"
#include "ui/tests/window_fixture.h"
#include "win/gdi.h"
#include "win/paint.h"

namespace {

using qxtest::WindowTest;

// The model as a platform region, moved by (dx, dy) and cut to `within`.
HRGN ToRegion(pixman_region32_t* model, int dx, int dy, const RECT* within = nullptr) {
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(model, &count);
    for (int i = 0; i < count; ++i) {
        HRGN box =
            CreateRectRgn(boxes[i].x1 + dx, boxes[i].y1 + dy, boxes[i].x2 + dx, boxes[i].y2 + dy);
        CombineRgn(out, out, box, RGN_OR);
        DeleteObject(box);
    }
    if (within) {
        HRGN cut = CreateRectRgnIndirect(within);
        CombineRgn(out, out, cut, RGN_AND);
        DeleteObject(cut);
    }
    return out;
}

TEST_F(WindowTest, RandomSequencesAgreeWithAPixmanModel) {
    WindowPtr w = NewDocument("Model", {20, 20, 420, 340});
    ASSERT_NE(w, nullptr);
    HWND h = w->port.window;
    RECT client{};
    GetClientRect(h, &client);
    std::mt19937 random(58);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<>(low, high)(random);
    };
    pixman_region32_t model;
    pixman_region32_init(&model);
    for (int sequence = 0; sequence < 500; ++sequence) {
        SCOPED_TRACE(sequence);
        // Each sequence starts from a clean window at the origin.
        BeginUpdate(w);
        EndUpdate(w);
        ML_SetOrigin(&w->port, 0, 0);
        pixman_region32_clear(&model);
        for (int step = 0; step < 8; ++step) {
            POINT origin{0, 0};
            GetWindowOrgEx(w->port.refDC, &origin);
            POINT screen{0, 0};
            ClientToScreen(h, &screen);
            const int kind = pick(0, 9);
            if (kind < 4 || kind == 5) {
                const int left = pick(-20, 360) + origin.x, top = pick(-20, 280) + origin.y;
                const Rect r{int16_t(left), int16_t(top), int16_t(left + pick(1, 120)),
                             int16_t(top + pick(1, 90))};
                const int sx = screen.x - origin.x, sy = screen.y - origin.y;
                if (kind < 4) {
                    ML_InvalRect(w, &r);
                    pixman_region32_union_rect(&model, &model, r.left + sx, r.top + sy,
                                               unsigned(r.right - r.left),
                                               unsigned(r.bottom - r.top));
                } else {
                    ML_ValidRect(w, &r);
                    pixman_region32_t cut;
                    pixman_region32_init_rect(&cut, r.left + sx, r.top + sy,
                                              unsigned(r.right - r.left),
                                              unsigned(r.bottom - r.top));
                    pixman_region32_subtract(&model, &model, &cut);
                    pixman_region32_fini(&cut);
                }
            } else if (kind == 4 || kind == 6 || kind == 7) {
                ML_SetOrigin(&w->port, int16_t(pick(-200, 200)), int16_t(pick(-200, 200)));
            } else {
                const int dx = pick(-15, 15), dy = pick(-15, 15);
                RECT outer{};
                GetWindowRect(h, &outer);
                MapWindowPoints(nullptr, client_, reinterpret_cast<POINT*>(&outer), 2);
                SetWindowPos(h, nullptr, std::clamp<int>(outer.left + dx, 0, 300),
                             std::clamp<int>(outer.top + dy, 0, 200), 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                POINT after{0, 0};
                ClientToScreen(h, &after);
                ML_MoveUpdateRgn(w);
                pixman_region32_translate(&model, after.x - screen.x, after.y - screen.y);
            }
            HRGN expected = ToRegion(&model, 0, 0);
            ASSERT_TRUE(EqualRgn(expected, w->port.updateRgn))
                << "step " << step << " kind " << kind;
            DeleteObject(expected);
            // What a flush hands the window: the whole region, in client
            // coordinates, within the client area.
            ValidateRect(h, nullptr);
            const Rect none{0, 0, 0, 0};
            ML_InvalRect(w, &none);
            POINT now{0, 0};
            ClientToScreen(h, &now);
            HRGN handed = ToRegion(&model, -now.x, -now.y, &client);
            HRGN system = CreateRectRgn(0, 0, 0, 0);
            GetUpdateRgn(h, system, FALSE);
            ASSERT_TRUE(EqualRgn(handed, system)) << "step " << step << " kind " << kind;
            DeleteObject(handed);
            DeleteObject(system);
        }
    }
    pixman_region32_fini(&model);
}

}  // namespace
