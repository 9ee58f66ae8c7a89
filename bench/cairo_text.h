// cairo drawing text from a FreeType face without antialiasing, black, on
// an RGB24 image: the reference of the text benchmarks.
#pragma once

#include <cairo-ft.h>
#include <cairo.h>

namespace qxbench {

struct CairoText {
    cairo_surface_t* surface;
    cairo_t* cr;
    cairo_font_face_t* face;
    CairoText(FT_Face ftFace, int width, int height, int pixels)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
          cr(cairo_create(surface)),
          face(cairo_ft_font_face_create_for_ft_face(ftFace, 0)) {
        cairo_set_font_face(cr, face);
        cairo_set_font_size(cr, pixels);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        cairo_set_source_rgb(cr, 0, 0, 0);
    }
    ~CairoText() {
        cairo_destroy(cr);
        cairo_font_face_destroy(face);
        cairo_surface_destroy(surface);
    }
    CairoText(const CairoText&) = delete;
    CairoText& operator=(const CairoText&) = delete;
};

}  // namespace qxbench
