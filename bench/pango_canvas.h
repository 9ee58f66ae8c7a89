// The cairo and Pango reference's canvas for the benchmarks that draw
// field values: an RGB24 image surface and a Pango layout in Liberation
// Sans at a size in pixels.
#pragma once

#include <pango/pangocairo.h>

namespace qxbench {

struct PangoCanvas {
    cairo_surface_t* surface;
    cairo_t* cr;
    PangoLayout* layout;
    PangoCanvas(int width, int height, int pixels)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
          cr(cairo_create(surface)),
          layout(pango_cairo_create_layout(cr)) {
        PangoFontDescription* font = pango_font_description_from_string("Liberation Sans");
        pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
    }
    ~PangoCanvas() {
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    PangoCanvas(const PangoCanvas&) = delete;
    PangoCanvas& operator=(const PangoCanvas&) = delete;
};

}  // namespace qxbench
