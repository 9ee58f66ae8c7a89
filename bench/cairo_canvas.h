// The cairo reference's canvas for the drawing benchmarks: an RGB24 image
// surface drawn on in black, one pixel wide, without antialiasing, as the
// platform draws.
#pragma once

#include <cairo.h>

namespace qxbench {

struct CairoCanvas {
    cairo_surface_t* surface;
    cairo_t* cr;
    CairoCanvas(int w, int h) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
    }
    ~CairoCanvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;
};

}  // namespace qxbench
