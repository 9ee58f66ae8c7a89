// Image strips over the platform's image lists.
#include "app/layout/image_strips.h"

#include <new>

#include "app/support/toolbox_context.h"
#include "win/gdi_bitmaps.h"
#include "win/gdi_objects.h"
#include "win/icons.h"

namespace {
// Cuts a bitmap resource into equal cells held in a masked image list, with the cell size kept
// beside it. The caller owns the strip returned and must dispose of it; disposal and size queries
// accept null, the latter giving 0 by 0.
constexpr COLORREF kMaskColour = 0xFF00FF;  // magenta draws transparent
}  // namespace

ImageStrip* NewImageStrip(int16_t bitmapId, int16_t cellWidth, int16_t cellHeight) {
    if (cellWidth <= 0 || cellHeight <= 0) return nullptr;
    HBITMAP bitmap =
        LoadBitmapA(ResourceInstance, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(bitmapId)));
    if (!bitmap) return nullptr;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    // Whole cells only: a bitmap 100 wide with cells of 16 counts 6.
    const int cells = info.bmWidth / cellWidth;
    ImageStrip* strip = nullptr;
    if (cells > 0 && info.bmHeight >= cellHeight) {
        HIMAGELIST images =
            ImageList_Create(cellWidth, cellHeight, ILC_COLOR24 | ILC_MASK, cells, 1);
        if (images && ImageList_AddMasked(images, bitmap, kMaskColour) >= 0) {
            strip = new (std::nothrow)
                ImageStrip{bitmapId, cellWidth, cellHeight, int16_t(cells), images};
        }
        // Reached with a list but no strip when adding the bitmap or allocating failed, so the
        // list is freed here.
        if (!strip && images) ImageList_Destroy(images);
    }
    // The image list keeps its own copy of the pixels, so the bitmap goes on success too.
    DeleteObject(bitmap);
    return strip;
}

void DisposeImageStrip(ImageStrip* strip) {
    if (!strip) return;
    if (strip->images) ImageList_Destroy(strip->images);
    delete strip;
}

void GetImageStripSize(const ImageStrip* strip, int16_t, int16_t* width, int16_t* height) {
    *width = strip ? strip->cellWidth : int16_t(0);
    *height = strip ? strip->cellHeight : int16_t(0);
}

// Returns a reference to one shared value, 0 until a caller assigns it.
int16_t& PaletteStripHeight() {
    static int16_t height = 0;
    return height;
}
