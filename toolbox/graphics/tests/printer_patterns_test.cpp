// Patterns on high-resolution printers: which drawings take the two-layer
// path, the width a pattern bit prints at, the seven shape kinds against a
// 72-dpi page scaled up by ImageMagick, and a huge clipped shape.
#include "graphics/printer_patterns.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/tests/port_fixture.h"
#include "qxtest/images.h"

namespace qxtest {
namespace {

constexpr uint64_t kGrey = 0xAA55AA55AA55AA55;

// The lengths of the runs of equal pixels along row y from x0 to x1.
std::vector<int> Runs(const plat::Image& page, int y, int x0, int x1) {
    std::vector<int> runs;
    int length = 1;
    for (int x = x0 + 1; x < x1; ++x) {
        if (page.At(x, y) == page.At(x - 1, y)) {
            ++length;
        } else {
            runs.push_back(length);
            length = 1;
        }
    }
    runs.push_back(length);
    return runs;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(PortTest, PrinterPatternPathTakesGreyPatternsOnHighResolutionPrinters) {
    plat::SetPrinters({Printer("Fine", 300), Printer("Coarse", 72)});
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF}, nearWhite{0xFF10, 0xFF00, 0xFFFF};
    struct Case {
        const char* name;
        const char* printer;
        uint64_t pattern;
        RGBColor fore, back;
        bool expected;
    };
    const Case cases[] = {
        {"grey in black on white", "Fine", kGrey, black, white, true},
        {"all set is a solid brush", "Fine", ~uint64_t{0}, black, white, false},
        {"all clear is a solid brush", "Fine", 0, black, white, false},
        {"white on white by the high bytes", "Fine", kGrey, nearWhite, white, false},
        {"white on black", "Fine", kGrey, white, black, true},
        {"a 72-dpi printer has no flag", "Coarse", kGrey, black, white, false},
    };
    for (const Case& c : cases) {
        PrintPage(c.printer, [&](GrafPtr port) {
            port->rgbFgColor = c.fore;
            port->rgbBkColor = c.back;
            EXPECT_EQ(graphics::UsePrinterPatternPath(port, Rows(c.pattern)), c.expected) << c.name;
        });
    }
}

// One pattern bit is 1/72 inch: 300/72 = 4.17 device pixels, so runs of 4
// and 5 on the fine printer and of 1 on the coarse one.
TEST_F(PortTest, GreyPatternBitsPrintAtOneSeventySecondOfAnInch) {
    plat::SetPrinters({Printer("Fine", 300), Printer("Coarse", 72)});
    const Rect r{10, 10, 190, 190};
    auto paint = [&](GrafPtr port) {
        const Pattern grey = Rows(kGrey);
        ML_FillRect(port, &r, &grey);
    };
    const plat::Image fine = PrintPage("Fine", paint);
    ASSERT_EQ(fine.width, 200);
    const std::vector<int> runs = Runs(fine, 100, 20, 180);
    ASSERT_GT(runs.size(), 30u);
    for (size_t i = 1; i + 1 < runs.size(); ++i) {  // the ends are cut by the range
        EXPECT_GE(runs[i], 4);
        EXPECT_LE(runs[i], 5);
    }
    const plat::Image coarse = PrintPage("Coarse", paint);
    for (int run : Runs(coarse, 100, 20, 180)) EXPECT_EQ(run, 1);
    EXPECT_EQ(coarse.At(9, 100), 0xFFFFFFu);
    // The pattern layer lies on whole points: up to half a point (2 device
    // pixels) past the rectangle.
    EXPECT_EQ(fine.At(7, 100), 0xFFFFFFu) << "nothing outside the rectangle";
    EXPECT_EQ(fine.At(193, 100), 0xFFFFFFu);
}

// The seven shape kinds, in points (1/72 inch): the 300-dpi printer maps
// its port's units to points, so both pages hold the same drawing.
void DrawSevenKinds(GrafPtr port) {
    const Pattern grey = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    const Pattern bricks = {{0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}};
    const Rect rect{4, 4, 44, 30}, oval{52, 4, 100, 36}, round{104, 4, 140, 40};
    ML_FillRect(port, &rect, &grey);                // 1
    ML_FillOval(port, &oval, &bricks);              // 2
    ML_FillRoundRect(port, &round, 12, 10, &grey);  // 3
    ML_PenPat(port, &bricks);
    ML_PenSize(port, 9, 7);
    ML_MoveTo(port, 6, 50);
    ML_LineTo(port, 60, 80);  // 4: a swept line
    const Rect framed{70, 48, 136, 84};
    ML_FrameRect(port, &framed);  // 5, frame kind 1
    HRGN region = CreateRectRgn(8, 92, 40, 136);
    HRGN second = CreateRectRgn(24, 110, 70, 124);
    CombineRgn(region, region, second, RGN_OR);
    ML_PenSize(port, 3, 2);
    ML_FrameRgn(port, region);  // 5, frame kind 8
    OffsetRgn(region, 66, 0);
    ML_FillRgn(port, region, &grey);  // 6
    const Rect wedge{100, 92, 140, 140};
    ML_FillArc(port, &wedge, 30, 200, &bricks);  // 7
    DeleteObject(region);
    DeleteObject(second);
}

TEST_F(PortTest, SevenShapeKindsPrintAsThe72DpiPageScaledUp) {
    plat::SetPrinters({Printer("Points", 72, 0, false, 144), Printer("Fine", 300, 0, false, 600)});
    const plat::Image coarse = PrintPage("Points", DrawSevenKinds);
    const plat::Image fine = PrintPage("Fine", [](GrafPtr port) {
        SetMapMode(port->dc, MM_ANISOTROPIC);
        SetWindowExtEx(port->dc, 72, 72, nullptr);
        SetViewportExtEx(port->dc, 300, 300, nullptr);
        DrawSevenKinds(port);
        EXPECT_EQ(GetMapMode(port->dc), MM_ANISOTROPIC) << "the mapping comes back";
        SIZE extent{};
        GetViewportExtEx(port->dc, &extent);
        EXPECT_EQ(extent.cx, 300);
    });
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qx-printer-kinds-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string small = (folder / "72.png").string(), large = (folder / "300.png").string();
    ASSERT_TRUE(coarse.WritePng(small));
    const std::string command =
        "convert '" + small + "' -filter point -resize 600x600! '" + large + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto scaled = plat::Image::ReadPng(large);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(scaled);
    ExpectImage(fine, "toolbox/graphics/tests/golden/printer_kinds_300.png");
    // Edges of points fall on 4 or 5 device pixels, rounded differently by
    // the two scalings: a pixel agrees when the scaled page has its colour
    // within one pixel. A pattern out of phase is a whole point (4 pixels)
    // off.
    const plat::Image& want = *scaled;
    ASSERT_EQ(want.width, fine.width);
    ASSERT_EQ(want.height, fine.height);
    int differing = 0;
    for (int y = 0; y < fine.height; ++y)
        for (int x = 0; x < fine.width; ++x) {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int u = std::clamp(x + dx, 0, fine.width - 1);
                    const int v = std::clamp(y + dy, 0, fine.height - 1);
                    near = (want.At(u, v) & 0xFFFFFF) == (fine.At(x, y) & 0xFFFFFF);
                }
            differing += near ? 0 : 1;
        }
    EXPECT_LT(differing, fine.width * fine.height / 1000) << differing << " pixels differ";
}

// A grey rectangle of the whole 16-bit plane on a 300-dpi page: the pattern
// bitmap covers the page, not the rectangle (some 15,000 x 15,000 points).
TEST_F(PortTest, HugeClippedPrinterPatternAllocatesOnlyThePage) {
    plat::SetPrinters({Printer("Fine", 300)});
    const long before = PeakKilobytes();
    const plat::Image page = PrintPage("Fine", [](GrafPtr port) {
        const Rect huge{-32000, -32000, 32000, 32000};
        const Pattern grey = Rows(kGrey);
        ML_PenPat(port, &grey);
        ML_PaintRect(port, &huge);
    });
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024) << "kilobytes";
    ASSERT_EQ(page.width, 200);
    for (int run : Runs(page, 100, 0, 200)) EXPECT_LE(run, 5);
    for (int run : Runs(page, 100, 8, 192)) EXPECT_GE(run, 4);
}

}  // namespace
}  // namespace qxtest
