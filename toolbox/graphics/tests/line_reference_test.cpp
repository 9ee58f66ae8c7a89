// Pattern brushes, swept lines and pen modes checked against references we
// did not write: PIL's BMP reader, and a Python script that computes the
// swept polygons and the modes' effects from their definitions alone
// (line_reference.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include "graphics/tests/port_fixture.h"

namespace qxtest {
namespace {

std::string Hex(const uint8_t* bytes, size_t n) {
    std::string out;
    char two[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

// Runs the script on the file; its last line on failure.
::testing::AssertionResult Reference(const std::string& command, const std::string& file) {
    const std::string line = std::string(QX_LINE_REFERENCE) + " " + command + " " + file;
    std::string output;
    FILE* pipe = popen((line + " 2>&1").c_str(), "r");
    if (!pipe) return ::testing::AssertionFailure() << "cannot run " << line;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    if (status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << output;
}

// 100 random patterns and colours: each brush's 84-byte bitmap, given a BMP
// file header, opens in PIL as the pattern, set bits in the foreground.
TEST_F(PortTest, PatternDibsOpenAsTheirPatterns) {
    std::mt19937 rng(54);
    std::ofstream list(root() + "/dibs.txt");
    for (int i = 0; i < 100; ++i) {
        auto component = [&] { return static_cast<uint16_t>(rng()); };
        const RGBColor fore{component(), component(), component()};
        const RGBColor back{component(), component(), component()};
        Pattern pattern;
        for (uint8_t& row : pattern.rows) row = static_cast<uint8_t>(rng());
        const graphics::PatternDib dib = graphics::MakePatternDib(fore, back, pattern);
        uint8_t file[14 + sizeof dib] = {'B', 'M'};
        const uint32_t size = sizeof file, bits = 14 + 40 + 8;
        std::memcpy(file + 2, &size, 4);
        std::memcpy(file + 10, &bits, 4);
        std::memcpy(file + 14, &dib, sizeof dib);
        const std::string path = root() + "/p" + std::to_string(i) + ".bmp";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<char*>(file), sizeof file);
        const uint8_t f[3] = {uint8_t(fore.red >> 8), uint8_t(fore.green >> 8),
                              uint8_t(fore.blue >> 8)};
        const uint8_t b[3] = {uint8_t(back.red >> 8), uint8_t(back.green >> 8),
                              uint8_t(back.blue >> 8)};
        list << path << " " << Hex(f, 3) << " " << Hex(b, 3) << " " << Hex(pattern.rows, 8) << "\n";
    }
    list.close();
    EXPECT_TRUE(Reference("pattern-dibs", root() + "/dibs.txt"));
}

// 200 segments in every direction (with vertical, horizontal and single-point
// ones among them), pen sizes 1 x 1 to 5 x 4, drawn with a solid brush (the
// clear pattern in a black background colour): each fills exactly the
// pixels whose centres lie in its swept polygon.
TEST_F(PortTest, SweptLinesFillTheirPolygons) {
    GrafPtr port = WindowPort(160, 120);
    ML_BackColor(port, kBlackColor);
    const Pattern clear{};
    ML_PenPat(port, &clear);
    std::mt19937 rng(7);
    auto coordinate = [&](int low, int high) {
        return static_cast<int16_t>(std::uniform_int_distribution<int>(low, high)(rng));
    };
    std::ofstream out(root() + "/swept.txt");
    const RECT all{0, 0, 160, 120};
    for (int i = 0; i < 200; ++i) {
        int16_t x1 = coordinate(5, 145), y1 = coordinate(5, 105);
        int16_t x2 = coordinate(5, 145), y2 = coordinate(5, 105);
        if (i == 0) x1 = 10, y1 = 10, x2 = 20, y2 = 30;  // the 3 x 2 hexagon
        if (i % 10 == 1) x2 = x1;
        if (i % 10 == 2) y2 = y1;
        if (i % 50 == 3) x2 = x1, y2 = y1;
        const int16_t w = i == 0 ? 3 : coordinate(1, 5), t = i == 0 ? 2 : coordinate(1, 4);
        FillRect(port->dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ML_PenSize(port, w, t);
        ML_MoveTo(port, x1, y1);
        ML_LineTo(port, x2, y2);
        out << x1 << " " << y1 << " " << x2 << " " << y2 << " " << w << " " << t << " :";
        for (const std::string& p : Marked(Pixels(port))) out << " " << p;
        out << "\n";
    }
    out.close();
    EXPECT_TRUE(Reference("swept", root() + "/swept.txt"));
}

// Every pen mode (the pattern modes, the source modes and others) drawn with
// a pattern whose left half is set over a destination white above and black
// below: the four combinations, as the script derives them from the binary
// raster operations and the modes' meanings.
TEST_F(PortTest, PenModesDoWhatTheirRasterOperationsAndMeaningsSay) {
    GrafPtr port = WindowPort(160, 120, 40, 48);  // phase (0, 0): patterns from the corner
    const Pattern halves = Rows(0xF0F0F0F0F0F0F0F0ull);
    ML_PenPat(port, &halves);
    ML_PenSize(port, 8, 8);
    std::ofstream out(root() + "/modes.txt");
    for (int16_t mode = 0; mode <= 20; ++mode) {
        const int x = 8 * (mode % 16), y = 16 * (mode / 16);
        const RECT black{x, y + 4, x + 8, y + 8};
        FillRect(port->dc, &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ML_PenMode(port, mode);
        ML_MoveTo(port, static_cast<int16_t>(x), static_cast<int16_t>(y));
        ML_LineTo(port, static_cast<int16_t>(x), static_cast<int16_t>(y));
        const plat::Image image = Pixels(port);
        auto cell = [&](int dx, int dy) { return image.At(x + dx, y + dy) == 0 ? " B" : " W"; };
        out << mode << cell(1, 1) << cell(1, 6) << cell(6, 1) << cell(6, 6) << "\n";
    }
    out.close();
    EXPECT_TRUE(Reference("modes", root() + "/modes.txt"));
}

}  // namespace
}  // namespace qxtest
