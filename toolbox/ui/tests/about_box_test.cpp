// The about box driven as a user does: its three pages (goldens), the
// Info page's system values under a German locale, the credits scroll held
// while a mouse button is down, and formats from resources that cannot
// read values that are not there.
#include "ui/about_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/library_state.h"
#include "plat/control.h"
#include "qxtest/images.h"
#include "sound_fixture.h"
#include "toolbox/splash.h"
#include "ui/splash_art.h"
#include "win/windows.h"

namespace qxtest {
namespace {

using qxtools::splash::TheAboutBox;

class AboutBox : public SoundTest {
  protected:
    void TearDown() override {
        if (lcid_)
            setenv("QX_LCID", lcid_->c_str(), 1);
        else
            unsetenv("QX_LCID");
        SoundTest::TearDown();
    }
    void UseLocale(const char* lcid) {
        if (const char* old = std::getenv("QX_LCID")) lcid_ = old;
        setenv("QX_LCID", lcid, 1);
    }
    // OK is left for the dialog's own loop.
    void Click(HWND dialog, int item) {
        // The click lands in the middle of the button's client area. For a page button the queue
        // is drained before returning, so the caller can check the new page at once.
        HWND button = GetDlgItem(dialog, item);
        RECT r;
        GetClientRect(button, &r);
        ClickAt(button, POINT{r.right / 2, r.bottom / 2});
        if (item != IDOK) PumpUntilIdle();
    }
    // One digit per page button, in the order about, info, credits, with 1 for enabled; then the
    // default button's id, which DM_GETDEFID returns in the low word. The page on show has its
    // button disabled, so "011 default 1" is the about page with OK as the default.
    static std::string States(HWND dialog) {
        std::string s;
        for (int item : {26103, 26101, 26102})
            s += IsWindowEnabled(GetDlgItem(dialog, item)) ? '1' : '0';
        return s + " default " + std::to_string(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)));
    }
    // Each step moves the clock by 20 and pumps before the next, so the dialog handles what came
    // due step by step. The tests count on one unit of scroll per step: Tick(30) takes the
    // position from 0 to 30.
    void Tick(int steps) {
        for (int i = 0; i < steps; ++i) {
            Advance(20);
            PumpUntilIdle();
        }
    }

  private:
    std::optional<std::string> lcid_;
};

TEST_F(AboutBox, PagesSwitchAndTheCreditsScrollUnlessAButtonIsDown) {
    UseLocale("0407");
    plat::SetMemoryStatus(uint64_t{96} << 20, uint64_t{24} << 20);
    // These steps run while the OrleskAboutBox call further down has the dialog open, and the
    // click on OK at their end is what lets that call return.
    ExpectTemplate(129, [&](HWND dialog) {
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), window_);
        EXPECT_EQ(States(dialog), "011 default 1");
        UpdateWindow(dialog);
        ExpectImage(*plat::CaptureWindow(dialog, true), "toolbox/ui/tests/golden/about_about.png");

        Click(dialog, 26101);
        EXPECT_EQ(States(dialog), "101 default 1");
        // The button just clicked is now disabled and a disabled window gets no keyboard input, so
        // the focus has to be on OK.
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK);
        UpdateWindow(dialog);
        ExpectImage(*plat::CaptureWindow(dialog, true), "toolbox/ui/tests/golden/about_info.png");

        Click(dialog, 26102);
        EXPECT_EQ(States(dialog), "110 default 1");
        EXPECT_EQ(TheAboutBox().position, 0);
        Tick(30);
        EXPECT_EQ(TheAboutBox().position, 30);
        UpdateWindow(dialog);
        ExpectImage(*plat::CaptureWindow(dialog, true),
                    "toolbox/ui/tests/golden/about_credits.png");
        // Held while a button is down, the clock running on.
        plat::SetKeyDown(VK_LBUTTON, true);
        Tick(10);
        EXPECT_EQ(TheAboutBox().position, 30);
        plat::SetKeyDown(VK_LBUTTON, false);
        Tick(5);
        // The 10 steps made under the button are not caught up afterwards: 30 and these 5 give 35.
        EXPECT_EQ(TheAboutBox().position, 35);
        // Past its end the scroll starts again from the top.
        Tick(TheAboutBox().creditsEnd - 35 + 1);
        // From 35, creditsEnd - 35 steps reach creditsEnd itself, and the one step more is the one
        // that goes back to 0.
        EXPECT_EQ(TheAboutBox().position, 0);

        // Another page stops the scroll and a new visit starts at the top.
        Click(dialog, 26103);
        Tick(3);
        EXPECT_EQ(TheAboutBox().position, 0);
        Click(dialog, IDOK);
    });
    EXPECT_EQ(OrleskAboutBox(0), 0);
    EXPECT_TRUE(AllExpectationsMet());
    // The credits page was visited, so this shows that its bitmap does not outlive the dialog.
    EXPECT_EQ(TheAboutBox().creditsBitmap, nullptr);
}

TEST_F(AboutBox, InfoLinesShowThePlatformsValuesInTheLocalesNumbers) {
    struct Case {
        const char* lcid;
        plat::WindowsKind kind;
        const char* version;
        const char* platform;
        const char* memory;
    };
    const Case cases[] = {
        {"0407", plat::WindowsKind::NT4, "Windows version: 4.0 (build 1381)",
         "Platform: Windows NT", "Memory: 96,0 MB (75% in use)"},
        {"0409", plat::WindowsKind::Win95, "Windows version: 4.0 (build 950)",
         "Platform: Windows 95", "Memory: 96.0 MB (75% in use)"},
        {"0409", plat::WindowsKind::Win32s, "Windows version: 1.30 (build 172)", "Platform: Win32s",
         "Memory: 96.0 MB (75% in use)"},
    };
    // 96 MB in all with 24 MB free leaves 72 MB in use, which is the 75% in each memory line. The
    // decimal sign follows the locale: "96,0" for 0407 and "96.0" for 0409.
    plat::SetMemoryStatus(uint64_t{96} << 20, uint64_t{24} << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        UseLocale(c.lcid);
        plat::SetWindowsKind(c.kind);
        const auto lines = qxtools::splash::InfoLines(qxtools::splash::ResourceText(
            qxtools::Library().resourceInstance, MAKEINTRESOURCE(26101), "TEXTBLOCK"));
        // Must stop the test on a mismatch, since the checks below index up to lines[5].
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[2], c.version);
        EXPECT_EQ(lines[3], c.platform);
        EXPECT_EQ(lines[4], "Processor: Pentium");
        EXPECT_EQ(lines[5], c.memory);
    }
}

TEST_F(AboutBox, FormatsTakeOnlyTheValuesThereAre) {
    struct Case {
        const char* format;
        std::vector<std::string> values;
        const char* out;
    };
    // A conversion with no value left prints as nothing, so the second case keeps the blanks
    // around its missing values. "%%" gives one "%", and "%x", "%n" and a lone "%" at the end are
    // copied as they stand.
    const Case cases[] = {
        {"%d.%d (%s)", {"4", "0", "x"}, "4.0 (x)"},
        {"%s and %s and %d", {"one"}, "one and  and "},
        {"100%% %x %n %", {}, "100% %x %n %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(qxtools::splash::FormatValues(c.format, c.values), c.out);
    }
}

}  // namespace
}  // namespace qxtest
