// Bitmaps of the resource library drawn into the current port.
#include "app/support/bitmap_resources.h"

#include "app/support/colours.h"
#include "app/support/drawing_calls.h"
#include "app/support/toolbox_context.h"
#include "win/gdi_bitmaps.h"
#include "win/gdi_objects.h"
#include "win/icons.h"

namespace {

// Raster operations by mode.
constexpr DWORD kOperations[] = {0x00CC0020, 0x008800C6, 0x00990066, 0x00BB0226};

}  // namespace

void DrawBitmapResource(int16_t base, int16_t index, Point topLeft, int16_t mode) {
    // mode indexes the four entries of kOperations, so it is checked before anything is loaded.
    if (mode < 0 || mode > 3 || !ResourceInstance) return;
    // The cast keeps the resource number in the low word, as MAKEINTRESOURCE needs.
    HBITMAP bitmap = LoadBitmapA(ResourceInstance, MAKEINTRESOURCEA(uint16_t(base + index)));
    if (!bitmap) return;
    BITMAP facts{};
    GetObjectA(bitmap, sizeof facts, &facts);
    const Rect place{PointH(topLeft), PointV(topLeft), int16_t(PointH(topLeft) + facts.bmWidth),
                     int16_t(PointV(topLeft) + facts.bmHeight)};
    RGBColor fore{}, back{};
    // Mode 1 is drawn with black on white whatever colours the port has; the caller's colours are
    // kept here and put back after the drawing.
    if (mode == 1) {
        GetForeColor(&fore);
        GetBackColor(&back);
        ForeColor(kClassicBlack);
        BackColor(kClassicWhite);
    }
    DrawBitmap(bitmap, &place, kOperations[mode]);
    if (mode == 1) {
        RGBForeColor(&fore);
        RGBBackColor(&back);
    }
    // LoadBitmapA made this bitmap for us, so it has to be deleted on each call.
    DeleteObject(bitmap);
}
