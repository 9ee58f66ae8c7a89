// Font metrics and glyphs against fontTools (the files' own tables) and PIL
// (FreeType drawn by another library, each glyph at our pen).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/face_table.h"
#include "fonts_canvas.h"
#include "plat/ui.h"
#include "qxtest/images.h"
#include "qxtest/sandbox.h"

namespace {

using FontReference = qxtest::Sandbox;
using qxtest::Canvas;

std::string RunReference(const std::string& args) {
    const std::string command = std::string(QX_FONTS_REFERENCE_SCRIPT) + " " + args;
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Every face and style at an em of 100 pixels: each mapped printable
// character's width within a pixel of the file's advance, and the ascent and
// descent within a pixel of the Windows metrics.
TEST_F(FontReference, WidthsAndHeightsMatchTheFiles) {
    Canvas canvas(10, 10);
    const plat::fonts::Device screen;
    int faces = 0;
    for (const plat::fonts::Face* face : plat::fonts::FacesFor(screen)) {
        if (face->kind != plat::fonts::FaceKind::TrueType) continue;
        for (int style = 0; style < 4; ++style) {
            const std::string& file = face->files[style];
            if (file.empty()) continue;
            SCOPED_TRACE(file);
            ++faces;
            canvas.Use(CreateFontA(-100, 0, 0, 0, (style & plat::fonts::kBold) ? FW_BOLD : FW_NORMAL,
                                   (style & plat::fonts::kItalic) != 0, 0, 0, face->charset, 0, 0, 0, 0,
                                   face->name.c_str()));
            std::istringstream in(RunReference("advances " + file + (face->symbolEncoding ? " 1" : " 0")));
            double ascent = 0, descent = 0;
            ASSERT_TRUE(in >> ascent >> descent);
            const TEXTMETRICA tm = canvas.Metrics();
            EXPECT_NEAR(tm.tmAscent, ascent, 1.0);
            EXPECT_NEAR(tm.tmDescent, descent, 1.0);
            int code = 0, checked = 0;
            double advance = 0;
            while (in >> code >> advance) {
                INT width = 0;
                GetCharWidth32A(canvas.dc, static_cast<UINT>(code), static_cast<UINT>(code), &width);
                EXPECT_NEAR(width, advance, 1.0) << "code " << code;
                ++checked;
            }
            EXPECT_GT(checked, 90);
        }
    }
    EXPECT_EQ(faces, 13);  // three families in four styles, and Symbol
}

TEST_F(FontReference, InkMatchesPil) {
    const plat::fonts::Face* arial = plat::fonts::FacesFor(plat::fonts::Device{}).front();
    ASSERT_EQ(arial->name, "Arial");
    const std::string text = "Sphinx of black quartz";
    Canvas canvas(800, 400);
    canvas.Use(-24, "Arial");
    // Each character's pen: the extent of the text before it.
    std::vector<INT> ends(text.size());
    SIZE size{};
    GetTextExtentExPointA(canvas.dc, text.data(), static_cast<int>(text.size()), -1, nullptr, ends.data(), &size);
    std::string pens = " 0";
    for (size_t i = 0; i + 1 < text.size(); ++i) pens += " " + std::to_string(ends[i]);
    std::istringstream in(
        RunReference("ink " + arial->files[plat::fonts::kRegular] + " 24 \"" + text + "\"" + pens));
    RECT pil{};
    ASSERT_TRUE(in >> pil.left >> pil.top >> pil.right >> pil.bottom);
    SetTextAlign(canvas.dc, TA_BASELINE);
    TextOutA(canvas.dc, 200, 200, text.data(), static_cast<int>(text.size()));
    const RECT ours = *canvas.Ink();
    EXPECT_NEAR(ours.left - 200, pil.left, 1);
    EXPECT_NEAR(ours.top - 200, pil.top, 1);
    EXPECT_NEAR(ours.right - 200, pil.right, 1);
    EXPECT_NEAR(ours.bottom - 200, pil.bottom, 1);
}

// Small text in the stand-in for the one-bit screen face: regular and bold
// as we draw them, then the same text from FreeType alone (through PIL, with
// its own advances and grey levels) below, for the eye in the golden. Bold
// has visibly more ink than regular (two-pixel stems).
TEST_F(FontReference, SmallScreenTextBesideFreeTypeAlone) {
    const std::string text = "Simple Customers: Open File, Window Help";
    const plat::fonts::Face* face = nullptr;
    for (const plat::fonts::Face* f : plat::fonts::FacesFor(plat::fonts::Device{}))
        if (f->name == "MS Sans Serif") face = f;
    ASSERT_NE(face, nullptr);
    constexpr int kWidth = 260, kRow = 16;
    Canvas canvas(kWidth, 4 * kRow);
    int ink[2] = {};
    for (int bold = 0; bold < 2; ++bold) {
        canvas.Use(-11, "MS Sans Serif", bold ? FW_BOLD : FW_NORMAL);
        TextOutA(canvas.dc, 2, bold * kRow + 2, text.data(), static_cast<int>(text.size()));
    }
    plat::Image image = *plat::ImageOfBitmap(canvas.bitmap);
    for (int y = 0; y < 2 * kRow; ++y)
        for (int x = 0; x < kWidth; ++x) ink[y / kRow] += image.At(x, y) != 0xFFFFFF;
    EXPECT_GT(ink[1] * 10, ink[0] * 13);
    for (int bold = 0; bold < 2; ++bold) {
        std::filesystem::create_directories(QX_TEST_OUTPUT);
        const std::string out = std::string(QX_TEST_OUTPUT) + "/freetype_small_text.png";
        const std::string file = face->files[bold ? plat::fonts::kBold : plat::fonts::kRegular];
        RunReference("render " + file + " 11 \"" + text + "\" " + out);
        const std::optional<plat::Image> alone = plat::Image::ReadPng(out);
        ASSERT_TRUE(alone);
        const int top = (2 + bold) * kRow;
        for (int y = 0; y < std::min(alone->height, kRow); ++y)
            for (int x = 0; x < std::min(alone->width, kWidth - 1); ++x)
                image.pixels[static_cast<size_t>(top + y) * kWidth + x + 1] = alone->At(x, y);
    }
    qxtest::ExpectImage(image, "platform/tests/golden/small_text.png");
}

}  // namespace
