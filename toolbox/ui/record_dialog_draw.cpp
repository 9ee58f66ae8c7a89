// The "Sound Record" dialog's owner-drawn items: the four buttons (a push
// button of the 3-D painter with its image centred) and the level meter.
#include "toolbox/ui_painter.h"
#include "ui/record_dialog.h"
#include "win/draw.h"
#include "win/gdi_drawing.h"
#include "win/system_colours.h"

namespace qxtools::sound {
namespace {

constexpr int kButtonImage = 18;  // pixels, square
constexpr int kLevelImage = 22;

// A square of `side` pixels centred in the rectangle.
RECT Centred(const RECT& r, int side) {
    // An odd remainder goes to the right and bottom: in a width of 75, an 18-pixel square has 28
    // pixels on its left and 29 on its right.
    const int x = r.left + (r.right - r.left - side) / 2, y = r.top + (r.bottom - r.top - side) / 2;
    return RECT{x, y, x + side, y + side};
}

void DrawButton(const RecordBlock& b, const DRAWITEMSTRUCT& item) {
    const bool disabled = item.itemState & ODS_DISABLED;
    const bool pushed = item.itemState & ODS_SELECTED;
    RECT frame = item.rcItem;
    WinUiContextDrawFrameControl(
        item.hDC, &frame, DFC_BUTTON,
        DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0u) | (disabled ? DFCS_INACTIVE : 0u));
    const int shift = pushed ? 1 : 0;
    RECT image = Centred(item.rcItem, kButtonImage);
    // The image moves one pixel right and down with the pressed frame, and the focus rectangle
    // follows because it is measured from the image.
    image = RECT{image.left + shift, image.top + shift, image.right + shift, image.bottom + shift};
    // The id selects the image: Record, 101, takes image 0 and Play, 104, takes image 3, so the
    // ids and the order of the images must change together.
    WinUiContextDrawImageState(item.hDC, b.buttonImages, nullptr, 0,
                               static_cast<int32_t>(item.CtlID) - kItemRecord, &image,
                               disabled ? DSS_DISABLED : DSS_NORMAL);
    if (item.itemState & ODS_FOCUS) {
        const RECT focus{image.left - 2, image.top - 2, image.right + 2, image.bottom + 2};
        DrawFocusRect(item.hDC, &focus);
    }
}

void DrawMeter(const RecordBlock& b, const DRAWITEMSTRUCT& item) {
    if (item.itemAction & ODA_DRAWENTIRE) {
        RECT r = item.rcItem;
        FillRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
        WinUiContextDrawEdge(item.hDC, &r, EDGE_SUNKEN, BF_RECT);
    }
    const RECT image = Centred(item.rcItem, kLevelImage);
    // The level, 0 to 4, is the image index. The image is drawn transparently, so it needs the
    // fill above to remove the previous level.
    ImageList_Draw(b.levelImages, b.level, item.hDC, image.left, image.top, ILD_TRANSPARENT);
}

}  // namespace

// The range check keeps DrawButton's image index within 0 to 3; other items are not drawn.
void DrawRecordItem(const RecordBlock& block, const DRAWITEMSTRUCT& item) {
    if (item.CtlID == UINT(kItemMeter))
        DrawMeter(block, item);
    else if (item.CtlID >= UINT(kItemRecord) && item.CtlID <= UINT(kItemPlay))
        DrawButton(block, item);
}

}  // namespace qxtools::sound
