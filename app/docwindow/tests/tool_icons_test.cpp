// The tool icon table and its key lists, the icons of every kind and state
// and the 3-D primitives as drawn (a golden), labels shortened with their
// mnemonic kept, tracking a press that never comes inside, and placing
// rectangles.
#include "app/docwindow/tool_icons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/docwindow/three_d_drawing.h"
#include "app/layout/image_strips.h"
#include "app/support/fonts.h"
#include "app/support/menu_calls.h"
#include "app/support/text_operations.h"
#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "menu_frame.h"
#include "plat/ui.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "qxtest/images.h"
#include "test_port.h"
#include "toolbox/port_coords.h"
#include "toolbox/ports.h"
#include "win/windows.h"

namespace {

using BitmapPort = BitmapTestPort;

// Each test starts from a freshly initialised icon table and ends by closing it, so a test may
// leave its icons allocated and may count on the first new icon being number 1.
class ToolIconsTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        QDrawCacheInit();
        InitDefaultTextsAndFonts();
        InitToolIcons();
        panelStrip_ = NewImageStrip(350, 20, 17);
        ASSERT_NE(panelStrip_, nullptr);
        ASSERT_NE(StatusAreaStrip(), nullptr);
    }
    void TearDown() override {
        // Goes in the reverse order of SetUp: the strip first, then the icon table, and the
        // drawing cache last. Google Test also runs this when an assertion in SetUp failed, so
        // panelStrip_ may still be null here.
        DisposeImageStrip(panelStrip_);
        CloseToolIcons();
        QDrawCacheClose();
        AppTest::TearDown();
    }
    ImageStrip* panelStrip_ = nullptr;
};

// Builds a Pascal string, a length byte followed by the characters: "&Three" becomes 6 and then
// its six characters. The buffer is static and shared, so the next call overwrites it or moves it.
// Use the result before calling P again, and never pass two results to one call. The length has to
// fit in one byte, so the text may have at most 255 characters.
const uint8_t* P(const char* text) {
    static std::string held;
    held = std::string(1, char(std::strlen(text))) + text;
    return reinterpret_cast<const uint8_t*>(held.data());
}

TEST_F(ToolIconsTest, TheTableGrowsByOneAndReusesFreedEntries) {
    EXPECT_EQ(ToolIconCount(), 16);
    // Icon numbers count from 1 and come in order while entries are free. These sixteen calls fill
    // the table, which is what makes the next one grow it to 17.
    for (int16_t i = 1; i <= 16; ++i) ASSERT_EQ(NewToolIcon(kToolIconButton), i);
    EXPECT_EQ(NewToolIcon(kToolIconWell), 17);
    EXPECT_EQ(ToolIconCount(), 17);
    // Gives entry 3 a label, an offset and a flag, so that the checks after its reuse can tell a
    // reset entry from one that kept its old values.
    SetToolIconLabel(3, P("&Three"), 4);
    SetToolIconFlag(3, kToolIconChecked, true);
    FreeToolIcon(3);
    EXPECT_EQ(ToolIconEntry(3)->kind, kToolIconFree);
    EXPECT_TRUE(ToolIconEntry(3)->label.empty());
    // Entry 3 is the only free one, so it is taken again rather than an eighteenth being added.
    EXPECT_EQ(NewToolIcon(kToolIconCheckBox), 3);
    EXPECT_EQ(GetToolIconState(3), 0);
    EXPECT_EQ(ToolIconEntry(3)->labelOffset, -1);
    EXPECT_EQ(ToolIconEntry(3)->firstCell, -1);

    // Indexes past the table change and draw nothing.
    BitmapPort port(40, 20);
    const Rect r{0, 0, 40, 20};
    const plat::Image blank = port.Image();
    // The table now holds 1 to 17, so 0 and -1 lie below the first entry and 18 is just past the
    // last.
    for (const int16_t bad : {int16_t(0), int16_t(18), int16_t(-1)}) {
        FreeToolIcon(bad);
        SetToolIconImage(bad, panelStrip_, 8, -1);
        SetToolIconSecondImage(bad, panelStrip_, 8, 3);
        SetToolIconLabel(bad, P("x"), -1);
        SetToolIconFlag(bad, kToolIconPressed, true);
        EXPECT_EQ(GetToolIconState(bad), 0);
        DrawToolIcon(bad, &r);
        DrawToolIconState(bad, &r, true);
    }
    EXPECT_EQ(ToolIconCount(), 17);
    EXPECT_TRUE(port.Image() == blank);
}

TEST_F(ToolIconsTest, KeyListsFindIconsByKey) {
    IconKeyList* keys = NewIconKeyList(2);
    EXPECT_EQ(IconKeyListCount(keys), 2);
    AddIconKey(keys, 5, 100);
    AddIconKey(keys, 6, 200);
    AddIconKey(keys, 7, 300);  // no free entry: the list grows
    EXPECT_EQ(IconKeyListCount(keys), 3);
    EXPECT_EQ(FindToolIcon(keys, 200), 6);
    EXPECT_EQ(FindToolIcon(keys, 300), 7);
    // 0 means not found, which cannot be confused with an icon because icon numbers start at 1.
    EXPECT_EQ(FindToolIcon(keys, 400), 0);
    EXPECT_EQ(FindToolIcon(keys, 0), 0);
    DisposeIconKeyList(keys);
}

// Every kind in each state, the 3-D button up and down and the etched
// separator, in one picture.
TEST_F(ToolIconsTest, HowIconsAndPrimitivesLook) {
    struct Kind {
        uint8_t kind;
        const char* label;
        bool picture, arrow;
        int16_t labelOffset;
    } const kinds[] = {
        {kToolIconButton, "&Colour", true, true, 22},
        {kToolIconInsetButton, "In&set", true, false, 22},
        {kToolIconPopUp, "A long &pop-up label", false, true, 4},
        {kToolIconCheckBox, "C&heck", false, false, 0},
        {kToolIconWell, "", false, false, -1},
        {kToolIconPlain, "", true, false, -1},
    };
    // One state for each column. The leading 0 sets no flag and gives the normal look.
    const uint8_t states[] = {0, kToolIconDimmed, kToolIconPressed, kToolIconChecked,
                              kToolIconInset};
    constexpr int16_t kW = 64, kH = 24;
    // Five columns of states and seven rows: six for the kinds and the last for the primitives,
    // with 4 spare pixels each way, which makes 324 by 172.
    BitmapPort port(int16_t(kW * 5 + 4), int16_t(kH * 7 + 4));
    for (size_t k = 0; k < std::size(kinds); ++k) {
        const int16_t icon = NewToolIcon(kinds[k].kind);
        if (kinds[k].picture) SetToolIconImage(icon, panelStrip_, 8, 4);
        if (kinds[k].arrow) SetToolIconSecondImage(icon, StatusAreaStrip(), 0, 3);
        if (*kinds[k].label) SetToolIconLabel(icon, P(kinds[k].label), kinds[k].labelOffset);
        for (size_t s = 0; s < std::size(states); ++s) {
            // The cell less 2 pixels on every side. Kind 2 in state 1 gets left 66, top 50, right
            // 126, bottom 70, so neighbouring icons stay 4 pixels apart.
            const Rect r{int16_t(s * kW + 2), int16_t(k * kH + 2), int16_t(s * kW + kW - 2),
                         int16_t(k * kH + kH - 2)};
            SetToolIconFlag(icon, states[s], true);
            DrawToolIcon(icon, &r);
            // The flag is cleared again so that the next column shows its own state alone and not
            // a mix of the two.
            SetToolIconFlag(icon, states[s], false);
        }
    }
    const int16_t top = 6 * kH + 2;
    const Rect up{2, top, 40, int16_t(top + 20)}, down{44, top, 82, int16_t(top + 20)};
    Draw3DButton(&up, false);
    Draw3DButton(&down, true);
    const Rect etched{90, int16_t(top + 8), 190, int16_t(top + 20)};
    DrawEtchedSeparator(&etched, 0);
    const Rect box{200, top, 240, int16_t(top + 20)};
    Draw3DBox(&box, 1);
    qxtest::ExpectImage(port.Image(), "app/docwindow/tests/golden/tool_icons.png");
}

TEST_F(ToolIconsTest, DrawingInAStateKeepsTheStateByte) {
    BitmapPort port(60, 24);
    const Rect r{0, 0, 60, 24};
    const int16_t icon = NewToolIcon(kToolIconButton);
    // Starts from a flag that is set, because with a state of 0 a draw that simply cleared the
    // byte afterwards would pass unnoticed.
    SetToolIconFlag(icon, kToolIconInset, true);
    DrawToolIconState(icon, &r, true);
    EXPECT_EQ(GetToolIconState(icon), kToolIconInset);
    DrawToolIconDimmed(icon, &r);
    EXPECT_EQ(GetToolIconState(icon), kToolIconInset);
}

TEST_F(ToolIconsTest, AShortenedLabelKeepsItsMnemonicCharacter) {
    struct Case {
        const char* label;
        // Counted in the text without marks. In the first label the mark stands before "c",
        // character 2, which survives the cut. In the second it stands before "w", character 22,
        // which is cut away. In the third "&&" is a literal ampersand and marks nothing.
        size_t mark;  // the character (from 0) marked in the shortened text; npos: none
    } const cases[] = {
        {"Ab&cdefghijklmnopqrstuvwxyz", 2},
        {"Abcdefghijklmnopqrstuv&wxyz", std::string::npos},
        {"A&&bcdefghijklmnopqrstuvwxyz", std::string::npos},
    };
    constexpr int16_t kNarrow = 60, kOffset = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BitmapPort port(200, 20);
        // What the narrow label should become: the text without marks,
        // shortened in the interface font, its mark put back.
        ML_TextFont(CurrentPort, StartupDefaults().second.font);
        ML_TextSize(CurrentPort, StartupDefaults().second.size);
        uint8_t plain[256];
        std::memcpy(plain, P(c.label), std::strlen(c.label) + 1);
        StripMnemonics(plain, false);
        // The label begins kOffset pixels into the icon, so 58 of the 60 pixels are left for the
        // text.
        TruncatePStrToWidth(plain, kNarrow - kOffset);
        std::string expected(reinterpret_cast<char*>(plain + 1), plain[0]);
        // Makes sure the text really was cut; a label that fitted whole would test nothing here.
        ASSERT_NE(expected.find("..."), std::string::npos);
        // Doubles literal ampersands so that they are not read as marks when the label is set:
        // "A&bc" becomes "A&&bc". Going from the end keeps the positions still to be visited
        // unchanged and never meets an inserted character. The real mark goes in afterwards, or it
        // would be doubled too.
        for (size_t i = expected.size(); i-- > 0;)
            if (expected[i] == '&') expected.insert(i, "&");
        if (c.mark != std::string::npos) expected.insert(c.mark, "&");

        const int16_t narrow = NewToolIcon(kToolIconPlain), wide = NewToolIcon(kToolIconPlain);
        SetToolIconLabel(narrow, P(c.label), kOffset);
        SetToolIconLabel(wide, P(expected.c_str()), kOffset);
        const Rect small{0, 0, kNarrow, 20}, large{0, 0, 200, 20};
        // The wide icon has room for the expected text uncut, so its picture serves as the
        // reference. Only the first 60 columns are compared, the part the narrow icon covers.
        DrawToolIcon(wide, &large);
        const plat::Image reference = port.Image();
        DrawToolIcon(narrow, &small);
        const plat::Image shortened = port.Image();
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < kNarrow; ++x)
                ASSERT_EQ(shortened.pixels[size_t(y * 200 + x)],
                          reference.pixels[size_t(y * 200 + x)])
                    << x << "," << y << " " << expected;
        FreeToolIcon(narrow);
        FreeToolIcon(wide);
    }
}

TEST_F(ToolIconsTest, APressOutsideDrawsNothingAndNothingButKindZeroEtches) {
    BitmapPort port(100, 60);
    const plat::Image blank = port.Image();
    const int16_t icon = NewToolIcon(kToolIconButton);
    const Rect r{50, 30, 90, 50};
    // The mouse button is up: one round, at a point outside, and the mouse
    // read again outside too.
    SetCursorPos(0, 0);
    EXPECT_FALSE(TrackToolIcon(icon, MakePoint(10, 10), &r));
    EXPECT_TRUE(port.Image() == blank);
    const Rect line{0, 5, 100, 10};
    DrawEtchedSeparator(&line, 1);
    EXPECT_TRUE(port.Image() == blank);
    // The same rectangle with kind 0 does change the picture, which shows that the blank result
    // for kind 1 was not due to a line that could not be seen.
    DrawEtchedSeparator(&line, 0);
    EXPECT_FALSE(port.Image() == blank);
}

TEST_F(ToolIconsTest, MonochromeLinesAreBlackAndWhite) {
    // A grey background shows both of the etched line's colours.
    BitmapPort port(40, 10);
    // Colour components have 16 bits here; 0x8080 comes out as 0x80 in each 8-bit channel of the
    // image.
    RGBColor grey{0x8080, 0x8080, 0x8080};
    const Rect all{0, 0, 40, 10}, line{0, 4, 40, 8};
    FillRectSolid(&all, &grey);
    // ColorScreen hands out a reference to shared state, so it is set back straight after the
    // draw, before any check.
    ColorScreen() = false;
    DrawEtchedSeparator(&line, 0);
    ColorScreen() = true;
    const plat::Image image = port.Image();
    EXPECT_EQ(image.pixels[4 * 40 + 20] & 0xFFFFFF, 0x000000u);  // the top: black
    EXPECT_EQ(image.pixels[5 * 40 + 20] & 0xFFFFFF, 0xFFFFFFu);  // below it: white
    // The line is two rows thick, rows 4 and 5. Row 6 still lies inside the rectangle but keeps
    // the background.
    EXPECT_EQ(image.pixels[6 * 40 + 20] & 0xFFFFFF, 0x808080u);
}

// The click that closed a pop-up menu is taken from the window's queue
// only when it fell on the button, so that it does not press it again. (The
// library's own pop-up of older systems posts such a click again.)
TEST_F(ToolIconsTest, TheClickClosingAPopUpIsTakenOverTheButtonOnly) {
    plat::SetWindowsKind(plat::WindowsKind::Win32s);
    apptest::OpenMenuFrame();
    HWND window = CreateWindowExA(0, "STATIC", "Tools", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    MenuHandle menu = NewMenu(100, P("Tools"));  // popped up by the library
    M_AppendMenu(menu, P("One;Two"));
    // In the window's coordinates. With the window at 100, 100 and no border, the button covers
    // 110 to 160 across and 110 to 130 down on the screen.
    const Rect button{10, 10, 60, 30};
    struct Case {
        POINT click;  // screen
        bool taken;
    } const cases[] = {{{120, 120}, true}, {{250, 170}, false}};
    for (const Case& c : cases) {
        bool clicked = false;
        // Runs while the pop-up waits for input. It holds back until the menu's window exists and
        // then clicks once. It captures locals of this round by reference, so it has to be removed
        // before the round ends.
        plat::SetIdleHook([&](const plat::IdleState&) {
            if (clicked || !FindWindowA("QXPRO3POPUP", nullptr)) return false;
            clicked = true;
            plat::Click(c.click);
            return true;
        });
        int16_t item = 0;
        EXPECT_FALSE(
            TrackPopUpMenu(0, &button, menu, MakePoint(350, 350), &item, 2, 0, window, true));
        plat::SetIdleHook(nullptr);
        EXPECT_TRUE(clicked);
        EXPECT_EQ(item, 0);
        MSG m{};
        // A click that was taken leaves no button press in the queue; one off the button must
        // still be there.
        EXPECT_EQ(PeekMessageA(&m, window, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE) != 0,
                  !c.taken)
            << c.click.x;
        // Empties the queue so that nothing left from this click is counted in the next case.
        for (; PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&m);
    }
    DeleteMenu(100);
    M_DisposeMenu(menu);
    DestroyWindow(window);
    apptest::CloseMenuFrame();
    // The kind of Windows outlives this test, so it is put back for those that follow.
    plat::SetWindowsKind(plat::WindowsKind::NT4);
}

TEST_F(ToolIconsTest, RectanglesArePlacedWithTheirSizesKept) {
    struct Case {
        Rect outer, inner;
        int how;  // 0 centre, 1 left + 3, 2 right - 3
        Rect expected;
    } const cases[] = {
        {{0, 0, 10, 10}, {0, 0, 3, 3}, 0, {3, 3, 6, 6}},
        {{0, 0, 2, 2}, {7, 7, 12, 12}, 0, {-1, -1, 4, 4}},  // halved toward zero
        {{10, 10, 30, 20}, {0, 0, 4, 4}, 1, {13, 0, 17, 4}},
        {{10, 10, 30, 20}, {0, 0, 4, 4}, 2, {23, 0, 27, 4}},
    };
    for (const Case& c : cases) {
        Rect r = c.inner;
        if (c.how == 0) CenterRect(&c.outer, &r);
        if (c.how == 1) AlignRectLeft(&c.outer, &r, 3);
        if (c.how == 2) AlignRectRight(&c.outer, &r, 3);
        // Compared as vectors so that a failure prints all four edges.
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int>{c.expected.left, c.expected.top, c.expected.right,
                                    c.expected.bottom}))
            << c.how;
    }
}

}  // namespace
