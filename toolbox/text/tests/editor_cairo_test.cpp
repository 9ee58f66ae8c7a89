// Plain left-aligned lines of an editor against cairo-ft: cairo draws the
// same glyphs of the same Liberation file, without antialiasing, at the
// baselines and x positions the editor's line table gives; ImageMagick's
// compare finds no differing pixel.
#include <cairo-ft.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fonts/face_table.h"
#include "text/editor_drawing.h"
#include "text/line_positions.h"
#include "text/tests/editor_fixture.h"

namespace {

using namespace text;
using EditorCairo = qxtest::EditorTest;

constexpr int kWidth = 320, kHeight = 200;
constexpr int kEm = 12;  // 12 points on the screen port

// The editor draws first, then cairo places its glyphs from the same editor's line table. Wrapping
// and positions are therefore shared, and the comparison tests the drawing itself.
TEST_F(EditorCairo, PlainLinesAreTheGlyphsCairoDrawsAtTheLineTablesPlaces) {
    GrafPtr port = MakeCurrent(WindowPort(kWidth, kHeight), "Arial", 12);
    const std::string sample =
        "Plain lines of the editor, drawn by cairo too.\rWords wrap at the right edge of the "
        "destination when they pass it.\rNumbers 0123456789 and AVWAY kerning pairs.";
    QTEHandle e = New();
    const Rect r{10, 12, 300, 190};
    QTESetRecord(&r, &r, 8000, sample.data(), int32_t(sample.size()), &style_, 0, 0, 0, 0, 0, 0, 0,
                 nullptr, nullptr, 0, 0, nullptr, 0, e);
    // Cairo draws glyphs alone, so a caret or selection mark in the editor's picture would count
    // as differing pixels.
    QTEDeactivate(0, e);
    DrawAll(Of(e));
    const std::string folder = testing::TempDir();
    ASSERT_TRUE(Pixels(port).WritePng(folder + "editor_lines.png"));

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    const std::string file =
        plat::fonts::FacesFor(plat::fonts::Device{}).front()->files[plat::fonts::kRegular];
    ASSERT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    // A new cairo image surface starts zeroed, which is black in RGB24, so the page is painted
    // white before the text colour is set.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_set_font_face(cr, cairoFace);
    cairo_set_font_size(cr, kEm);
    cairo_font_options_t* options = cairo_font_options_create();
    // The comparison counts each pixel that differs at all, so grey edges would fail it.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    cairo_set_source_rgb(cr, 0, 0, 0);
    const Editor& ed = Of(e);
    std::vector<cairo_glyph_t> glyphs;
    for (int32_t line = 0; line < ed.lines.Count(); ++line) {
        const LineRecord& l = ed.lines.At(line);
        const std::vector<int64_t> edges = LineEdges(ed, line);
        const double baseline = ed.destination.top + ed.lines.verticalOffset + l.top + l.ascent;
        for (int32_t k = 0; k < l.drawn; ++k) {
            const uint8_t c = uint8_t(sample[size_t(l.start + k)]);
            // A blank leaves no ink. Skipping it does not shift what follows, because each glyph
            // takes its x from its own entry in edges.
            if (c == ' ') continue;
            // Edges are 16.16 fixed point. Adding 0x8000 before the shift rounds to the nearest
            // pixel: 2.5 is 0x28000, becomes 0x30000 and gives 3. The text starts one pixel inside
            // the destination's left edge.
            const double x = ed.destination.left + 1 + double((edges[size_t(k)] + 0x8000) >> 16);
            glyphs.push_back({FT_Get_Char_Index(face, c), x, baseline});
        }
    }
    cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
    cairo_surface_flush(surface);
    ASSERT_EQ(cairo_surface_write_to_png(surface, (folder + "cairo_lines.png").c_str()),
              CAIRO_STATUS_SUCCESS);
    cairo_font_options_destroy(options);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(cairoFace);
    // The face was opened here and cairo does not own it, so it is released here, before the
    // library it came from.
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    std::string differing;
    // The AE metric prints the number of differing pixels, and null: discards the difference
    // picture. The exit status is not looked at: an error message fails the test too, since it is
    // not "0".
    qxtest::RunScript(
        "compare -metric AE '" + folder + "editor_lines.png' '" + folder + "cairo_lines.png' null:",
        differing);
    EXPECT_EQ(differing, "0");
}

}  // namespace
