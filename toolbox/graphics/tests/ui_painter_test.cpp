// The 3-D painter: the system painter hands every call to the platform; the
// legacy painter's disabled texts, frame controls it does not draw, the high
// contrast rule, and bitmaps recoloured to the system colours.
#include "toolbox/ui_painter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/library_state.h"
#include "graphics/tests/port_fixture.h"
#include "toolbox/settings.h"
#include "toolbox/text_editor.h"
#include "win/draw.h"

namespace qxtest {
namespace {

// Saves the library state and loads the resource module, but creates no painter: until a test
// calls UsePainterOf the WinUi drawing calls return 0.
class Painter : public PortTest {
  protected:
    void SetUp() override {
        PortTest::SetUp();
        saved_ = qxtools::Library();
        resources_ = LoadLibraryA("QXRSRC.DLL");
        ASSERT_NE(resources_, nullptr);
        ASSERT_TRUE(SetQXToolsResourceInstance(resources_));
    }
    void TearDown() override {
        WinUiClose();
        qxtools::Library() = saved_;
        PortTest::TearDown();
    }
    // The flag comes first because WinUiInit picks the painter from it. WinUiInit also reads the
    // system colours, so a test that wants other colours calls SetColour before this.
    void UsePainterOf(bool version4) {
        qxtools::Library().version4OrLater = version4;
        ASSERT_TRUE(WinUiInit());
    }
    static void SetColour(int index, COLORREF colour) {
        const INT which[] = {index};
        const COLORREF value[] = {colour};
        SetSysColors(1, which, value);
    }
    HMODULE resources_ = nullptr;

  private:
    qxtools::LibraryState saved_{};
};

TEST_F(Painter, TheSystemPainterDrawsThroughThePlatform) {
    UsePainterOf(true);
    // The second port is the reference: the same picture drawn with direct system calls under the
    // same starting conditions.
    GrafPtr ours = WindowPort(200, 100), theirs = WindowPort(200, 100);
    const Rect edge{10, 10, 60, 40}, button{70, 10, 130, 40}, text{10, 50, 190, 70};
    EXPECT_NE(WinUiDrawEdge(ours, &edge, EDGE_SUNKEN, BF_RECT), 0);
    EXPECT_NE(WinUiDrawFrameControl(ours, &button, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED), 0);
    EXPECT_NE(WinUiDrawTextState(ours, "Disabled", &text, DSS_DISABLED), 0);
    EXPECT_EQ(GetTextAlign(ours->dc), UINT(TA_BASELINE));  // the port's alignment stays

    RECT e{10, 10, 60, 40}, b{70, 10, 130, 40};
    DrawEdge(theirs->dc, &e, EDGE_SUNKEN, BF_RECT);
    // The port has baseline alignment, which would move the text drawn by the two calls below; the
    // painter switches to top alignment for them too.
    SetTextAlign(theirs->dc, TA_TOP);
    DrawFrameControl(theirs->dc, &b, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    SetBkMode(theirs->dc, TRANSPARENT);
    SetTextColor(theirs->dc, GetSysColor(COLOR_BTNTEXT));
    // The rectangle turns into origin and size: {10, 50, 190, 70} gives 10, 50, 180, 20. The 8 is
    // the length of the text.
    DrawStateA(theirs->dc, nullptr, nullptr, reinterpret_cast<LPARAM>("Disabled"), 8, 10, 50, 180,
               20, DSS_DISABLED | DST_PREFIXTEXT);
    EXPECT_EQ(Pixels(ours), Pixels(theirs));
}

TEST_F(Painter, TheLegacyPainterDrawsDisabledTextTwice) {
    UsePainterOf(false);
    GrafPtr ours = WindowPort(200, 60), theirs = WindowPort(200, 60);
    const Rect text{20, 20, 190, 40};
    EXPECT_EQ(WinUiDrawTextState(ours, "Engraved", &text, DSS_DISABLED), 1);
    HDC dc = theirs->dc;
    SetTextAlign(dc, TA_TOP);
    SetBkMode(dc, TRANSPARENT);
    RECT r{20, 20, 190, 40};
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextA(dc, "Engraved", -1, &r, DT_SINGLELINE);
    // The shadow copy lies one unit up and to the left and is drawn last, so it covers the
    // highlight where the two overlap; swapping the order would change pixels.
    r = RECT{19, 19, 189, 39};
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    DrawTextA(dc, "Engraved", -1, &r, DT_SINGLELINE);
    EXPECT_EQ(Pixels(ours), Pixels(theirs));
}

TEST_F(Painter, TheLegacyPainterLeavesRadioButtonsAlone) {
    UsePainterOf(false);
    GrafPtr port = WindowPort(100, 60);
    const Rect r{10, 10, 24, 24};
    struct Case {
        UINT type, state;
        int32_t result;
    };
    const Case cases[] = {
        {DFC_BUTTON, DFCS_BUTTONRADIO, 0},
        {DFC_BUTTON, DFCS_BUTTON3STATE, 0},
        {DFC_SCROLL, DFCS_SCROLLUP, 0},
        {DFC_SCROLL, DFCS_SCROLLLEFT, 0},
        {DFC_CAPTION, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WinUiDrawFrameControl(port, &r, c.type, c.state), c.result);
    // Checked before the kinds that do draw, since they mark the same port.
    EXPECT_TRUE(Marked(Pixels(port)).empty());
    // Check boxes and push buttons are drawn.
    EXPECT_EQ(WinUiDrawFrameControl(port, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED), 1);
    const Rect push{30, 10, 90, 40};
    EXPECT_EQ(WinUiDrawFrameControl(port, &push, DFC_BUTTON, DFCS_BUTTONPUSH), 1);
    const Rect arrow{30, 44, 46, 58};
    EXPECT_EQ(WinUiDrawFrameControl(port, &arrow, DFC_SCROLL, DFCS_SCROLLCOMBOBOX), 1);
    EXPECT_FALSE(Marked(Pixels(port)).empty());
}

TEST_F(Painter, ABlackButtonFaceDrawsImagesInMono) {
    // A black button face counts as high contrast even if the system does not report it, and must
    // be set before the painter reads its colours.
    SetColour(COLOR_BTNFACE, RGB(0, 0, 0));
    UsePainterOf(true);
    HIMAGELIST images = ImageList_LoadImageA(resources_, MAKEINTRESOURCE(200), 14, 0,
                                             RGB(255, 0, 255), IMAGE_BITMAP, 0);
    ASSERT_NE(images, nullptr);
    GrafPtr ours = WindowPort(120, 40), theirs = WindowPort(120, 40);
    const Rect r{10, 10, 24, 24};
    // The last argument, 0, matters: with other state flags the system painter does not switch to
    // mono.
    EXPECT_NE(WinUiDrawImageState(ours, images, nullptr, 0, 1, &r, 0), 0);
    HICON icon = ImageList_GetIcon(images, 1, ILD_NORMAL);
    HBRUSH text = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
    DrawStateA(theirs->dc, text, nullptr, reinterpret_cast<LPARAM>(icon), 0, 10, 10, 14, 14,
               DSS_MONO | DST_ICON);
    DeleteObject(text);
    // The icon is a copy owned by the caller, so it is destroyed here, separately from the image
    // list.
    DestroyIcon(icon);
    EXPECT_EQ(Pixels(ours), Pixels(theirs));
    ImageList_Destroy(images);
}

TEST_F(Painter, BitmapsComeBackInTheSystemColours) {
    // Colours unlike a usual system grey, so a bitmap left as it was cannot pass.
    const COLORREF face = RGB(10, 200, 30), shadow = RGB(90, 10, 10);
    SetColour(COLOR_BTNFACE, face);
    SetColour(COLOR_BTNSHADOW, shadow);
    UsePainterOf(true);
    ML_QTEInit(nullptr, nullptr, resources_, 0, 0);
    HBITMAP bitmap = XLoadSysColorBitmap(200);
    ASSERT_NE(bitmap, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 2 * 14 + 6, 6), face);       // the pushed cell's light grey
    EXPECT_EQ(GetPixel(dc, 0, 0), shadow);              // dark grey
    EXPECT_EQ(GetPixel(dc, 13, 13), RGB(255, 0, 255));  // other colours stay
    // A bitmap cannot be deleted while a context holds it, so the old one goes back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    EXPECT_EQ(XLoadSysColorBitmap(4242), nullptr);  // no such resource
}

// Every edge kind on every side set, 3-D and mono, in three sizes, against
// the lines the reference script computes from the tables.
TEST_F(Painter, LegacyEdgesAreTheirTablesLines) {
    SetColour(COLOR_BTNHIGHLIGHT, RGB(255, 255, 160));  // apart from the white canvas
    UsePainterOf(false);
    struct Size {
        int x, y, w, h;
    };
    const Size sizes[] = {{3, 4, 12, 9}, {2, 2, 4, 3}, {5, 5, 1, 1}};
    std::string input;
    std::vector<std::array<int, 6>> cases;
    // 2 * 15 * 15 * 3 = 1350 cases. Each becomes one input line of edge, flags, x, y, width and
    // height, starting with 1 1 3 4 12 9, and must yield one output line in the same order.
    for (UINT mono : {0u, UINT(BF_MONO)})
        for (UINT edge = 1; edge < 16; ++edge)
            for (UINT sides = 1; sides < 16; ++sides)
                for (const Size& s : sizes) {
                    cases.push_back({int(edge), int(sides | mono), s.x, s.y, s.w, s.h});
                    for (int v : cases.back()) input += std::to_string(v) + " ";
                    input += "\n";
                }
    const std::string cases_file = root() + "/edges.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // script reads it.
    std::ofstream(cases_file) << input;
    FILE* pipe = popen((std::string(QX_PAINTER_REFERENCE) + " < " + cases_file).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> expected;
    // Has to hold the 24 * 24 = 576 letters of one canvas, the newline and the terminator; a
    // longer line would arrive in pieces and upset the count below.
    char line[1024];
    while (std::fgets(line, sizeof line, pipe))
        expected.emplace_back(line, std::strcspn(line, "\n"));
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_EQ(expected.size(), cases.size());

    // A later entry wins when two colours are equal, as the search does not stop at the first
    // match; a white highlight would turn the empty canvas into H. A colour not listed stays '?'.
    const std::pair<char, COLORREF> colours[] = {{'.', RGB(255, 255, 255)},
                                                 {'F', GetSysColor(COLOR_BTNFACE)},
                                                 {'S', GetSysColor(COLOR_BTNSHADOW)},
                                                 {'H', GetSysColor(COLOR_BTNHIGHLIGHT)},
                                                 {'K', GetSysColor(COLOR_WINDOWFRAME)}};
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen context: a new memory context holds a monochrome bitmap, and one
    // compatible with it would lose the colours.
    HBITMAP canvas = CreateCompatibleBitmap(screen, 24, 24);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, canvas);
    int mismatches = 0;
    // Stops after 5 mismatches, as one wrong table entry could otherwise print a great many
    // canvases.
    for (size_t i = 0; i < cases.size() && mismatches < 5; ++i) {
        const auto& c = cases[i];
        PatBlt(dc, 0, 0, 24, 24, WHITENESS);
        const RECT r{c[2], c[3], c[2] + c[4], c[3] + c[5]};
        EXPECT_EQ(WinUiContextDrawEdge(dc, &r, UINT(c[0]), UINT(c[1])), 1);
        const plat::Image image = *plat::ImageOfDC(dc);
        std::string drawn;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                // The image has red in the high byte, 0xRRGGBB, while a COLORREF has it in the low
                // one, hence the rebuilt value in the comparison.
                const uint32_t p = image.At(x, y);
                char letter = '?';
                for (const auto& [l, colour] : colours)
                    if (p == (uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 |
                              GetBValue(colour)))
                        letter = l;
                drawn += letter;
            }
        if (drawn != expected[i]) {
            ++mismatches;
            ADD_FAILURE() << "edge " << c[0] << " flags " << c[1] << " at " << c[2] << "," << c[3]
                          << " " << c[4] << "x" << c[5] << "\n drawn    " << drawn << "\n expected "
                          << expected[i];
        }
    }
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
}

}  // namespace
}  // namespace qxtest
