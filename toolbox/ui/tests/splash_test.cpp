// The splash screen and the user's name: the progress line, the pictures
// chosen by the display's colours and drawn unscaled (their pixels against
// ImageMagick's decoding of the same bitmap files), and texts read within
// their resources.
#include "toolbox/splash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/library_state.h"
#include "plat/ui.h"
#include "qxtest/images.h"
#include "sound_fixture.h"
#include "ui/splash_art.h"
#include "win/windows.h"

namespace qxtest {
namespace {

// A bitmap file decoded by ImageMagick: its pixels as 0x00RRGGBB, top-down.
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

Decoded MagickDecode(int id) {
    const std::string path = std::string(QX_SPLASH_ART) + "/splash_" + std::to_string(id) + ".bmp";
    Decoded d;
    FILE* size = popen(("identify -format '%w %h' " + path).c_str(), "r");
    if (!size || std::fscanf(size, "%d %d", &d.width, &d.height) != 2) d.width = d.height = 0;
    if (size) pclose(size);
    FILE* rgb = popen(("convert " + path + " -depth 8 rgb:-").c_str(), "r");
    if (!rgb) return d;
    for (int i = 0; i < d.width * d.height; ++i) {
        uint8_t c[3];
        if (std::fread(c, 1, 3, rgb) != 3) break;
        d.pixels.push_back(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
    }
    pclose(rgb);
    return d;
}

HWND FindSplash() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND w, LPARAM out) -> BOOL {
            if (!GetDlgItem(w, qxtools::splash::kItemProgress)) return TRUE;
            *reinterpret_cast<HWND*>(out) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The desktop with the resource library and an owner window.
class Splash : public SoundTest {
  protected:
    void TearDown() override {
        HideOrleskScreen();
        SoundTest::TearDown();
    }
    HWND Show() {
        ShowOrleskScreen();
        PumpUntilIdle();
        return FindSplash();
    }
};

TEST_F(Splash, ProgressLineShowsTheLastMessageAndNothingAfterHiding) {
    HWND splash = Show();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(ShowOrleskScreen(), 0);  // a second call makes no second screen
    OrleskSplashMessage(
        reinterpret_cast<ConstStr255Param>("\x13Reading the fonts"
                                           "\xC9"));
    OrleskSplashMessage(
        reinterpret_cast<ConstStr255Param>("\x15"
                                           "Building the previews"));
    InvalidateRect(splash, nullptr, TRUE);  // the line survives a repaint
    UpdateWindow(splash);
    ExpectImage(*plat::CaptureWindow(splash), "toolbox/ui/tests/golden/splash_progress.png");

    HideOrleskScreen();
    EXPECT_FALSE(IsWindow(splash));
    OrleskSplashMessage(reinterpret_cast<ConstStr255Param>("\x05later"));
    EXPECT_EQ(FindSplash(), nullptr);
}

TEST_F(Splash, LockingOnTopTogglesTopmostOnly) {
    HWND splash = Show();
    ASSERT_NE(splash, nullptr);
    RECT before, after;
    GetWindowRect(splash, &before);
    auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    LockOrleskScreenOnTop(true);
    EXPECT_TRUE(GetWindowLongA(splash, GWL_EXSTYLE) & WS_EX_TOPMOST);
    LockOrleskScreenOnTop(false);
    EXPECT_FALSE(GetWindowLongA(splash, GWL_EXSTYLE) & WS_EX_TOPMOST);
    GetWindowRect(splash, &after);
    EXPECT_TRUE(same(before, after));
    // Centred on the screen.
    EXPECT_EQ(before.left, (1024 - (before.right - before.left)) / 2);
    EXPECT_EQ(before.top, (768 - (before.bottom - before.top)) / 2);
}

// The corner picture sits at (0, 0) and the banner, drawn over the corner's
// lower half, at the text area's left and half the corner's height; both
// unscaled. In true colour and on 16 colours their pixels are the files'.
TEST_F(Splash, PicturesFollowTheDisplaysColours) {
    struct Case {
        plat::ColourMode mode;
        int corner;      // the picture expected at (0, 0); the banner is the next
        bool exact;      // the pixels equal the decoded files'
        size_t minimum;  // distinct colours at least in the corner's visible part
        size_t maximum;
    };
    const Case cases[] = {
        {plat::ColourMode::TrueColour, 301, true, 17, 256},
        {plat::ColourMode::Vga16, 311, true, 2, 16},
        // Only a realised palette gives more than the 20 static colours.
        {plat::ColourMode::Palette256, 301, false, 21, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        plat::ScreenSettings screen = plat::GetScreenSettings();
        screen.colours = c.mode;
        ASSERT_TRUE(plat::SetScreenSettings(screen));
        HWND splash = Show();
        ASSERT_NE(splash, nullptr);
        const auto image = plat::CaptureWindow(splash, true);
        ASSERT_TRUE(image);
        const Decoded corner = MagickDecode(c.corner), banner = MagickDecode(c.corner + 1);
        ASSERT_GT(corner.width, 0);
        ASSERT_GT(banner.width, 0);
        const POINT bannerAt{qxtools::splash::ItemRect(splash, 26000).left, corner.height / 2};
        std::set<uint32_t> colours;
        int differing = 0;
        for (int y = 0; y < bannerAt.y; ++y)
            for (int x = 0; x < corner.width; ++x) {
                const uint32_t drawn = image->At(x, y) & 0xFFFFFF;
                colours.insert(drawn);
                differing += drawn != corner.pixels[size_t(y * corner.width + x)];
            }
        for (int y = 0; y < banner.height; ++y)
            for (int x = 0; x < banner.width; ++x)
                differing += (image->At(bannerAt.x + x, bannerAt.y + y) & 0xFFFFFF) !=
                             banner.pixels[size_t(y * banner.width + x)];
        if (c.exact) {
            EXPECT_EQ(differing, 0);
        }
        EXPECT_GE(colours.size(), c.minimum);
        EXPECT_LE(colours.size(), c.maximum);
        HideOrleskScreen();
    }
}

TEST_F(Splash, UserNameComesFromTheProgramsRecordElseUnknown) {
    struct Case {
        HMODULE program;
        const char* name;
    };
    HMODULE own = qxtools::Library().programModule;
    const Case cases[] = {{own, "Ada Lovelace"}, {qxtools::Library().resourceInstance, "Unknown"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qxtools::Library().programModule = c.program;
        Str255 name;
        EXPECT_EQ(GetOrleskUserName(name), int16_t(std::strlen(c.name)));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), c.name);
    }
    qxtools::Library().programModule = own;
}

TEST_F(Splash, TextResourcesStopAtTheirEnd) {
    HMODULE own = qxtools::Library().programModule;
    EXPECT_EQ(qxtools::splash::ResourceText(own, MAKEINTRESOURCE(9), "TEXTBLOCK"), "no terminator");
    EXPECT_EQ(qxtools::splash::ResourceText(own, MAKEINTRESOURCE(10), "TEXTBLOCK"),
              "NEXT RESOURCE");
    EXPECT_EQ(qxtools::splash::ResourceText(own, MAKEINTRESOURCE(11), "TEXTBLOCK"), "");
}

}  // namespace
}  // namespace qxtest
