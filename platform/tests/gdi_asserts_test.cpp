// What the drawing code asserts of its callers: each precondition broken
// once, through the internal call that keeps it, stops the program with the
// file that states it. The whole suite runs with these asserts live, so it
// shows they hold wherever the calls are used as intended.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gdi/compose.h"
#include "gdi/dc.h"
#include "gdi/gdi_objects.h"
#include "gdi/surface.h"
#include "qxtest/sandbox.h"
#include "win/gdi.h"

namespace {

#if defined(QX_ASSERTS)
using GdiAssertDeathTest = qxtest::Sandbox;
namespace gdi = plat::gdi;

TEST_F(GdiAssertDeathTest, BrokenPreconditionsStopTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<uint32_t> pixels(16 * 16);
    const gdi::Surface surface{pixels.data(), 16, 16, 16};
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* file;
    };
    const Case cases[] = {
        {"an object freed while a DC holds it selected",
         [] {
             HDC dc = CreateCompatibleDC(nullptr);
             HBITMAP bitmap = CreateBitmap(4, 4, 1, 1, nullptr);
             SelectObject(dc, bitmap);
             auto lock = gdi::Lock();
             gdi::RemoveObject(bitmap);
         },
         "objects"},
        {"pixels moved from rows above the surface",
         [&] {
             gdi::MovePixels(surface, gdi::Region(gdi::Box{0, 0, 16, 8}), 0, 4);
         },
         "scrolling"},
        {"pixels moved onto columns beyond the surface",
         [&] {
             gdi::MovePixels(surface, gdi::Region(gdi::Box{10, 0, 20, 4}), 3, 0);
         },
         "scrolling"},
        {"layers composed onto an area off the target",
         [&] {
             gdi::ComposeLayers(surface, gdi::Region(gdi::Box{8, 8, 20, 12}), {}, 0);
         },
         "compose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.call(), std::string(c.file) + "\\.cpp:[0-9]+: assertion failed");
    }
    // Within bounds the same calls go through.
    gdi::MovePixels(surface, gdi::Region(gdi::Box{0, 4, 16, 12}), 0, 4);
    gdi::ComposeLayers(surface, gdi::Region(gdi::Box{8, 8, 16, 12}), {}, 0x123456);
    EXPECT_EQ(surface.At(15, 11), 0x123456u);
}
#endif

}  // namespace
