// The painter of Windows versions before 4.0: edges as one-pixel filled
// rectangles in the six system colours, push buttons and combo arrows,
// check boxes from the resource library's pictures, engraved disabled
// images and offset disabled texts.
#include <algorithm>
#include <cstring>

#include "graphics/ui_painter.h"
#include "toolbox/settings.h"
#include "win/draw.h"

namespace graphics {
namespace {

// Draws edges, buttons, check boxes, arrows and disabled images and texts with plain GDI calls, in
// the colours that Colours() gives. DrawFrameControl picks a private method by type and state; the
// push button and the arrow fill their face first and then lay an edge over it, and both edge
// styles end in FillLine. The painter keeps two memory DCs, a dither brush and the check box
// pictures for its whole life. Pictures and masks are selected into those DCs for one call and
// taken out again before they are deleted. Drawing calls return 0 for what they do not draw.
constexpr int kCheckBoxBitmap = 200;  // in the resource library: five cells
constexpr int kCheckBoxWidth = 14;
constexpr DWORD kPaintBrushWhereBlack = 0xB8074A;  // D' = P where the source is black
constexpr UINT kMonoBorder = BF_MONO;

// The values are cell indexes into the check box image list, so they must follow the order of the
// cells in the bitmap.
enum CheckBoxImage { kPlain = 0, kChecked = 1, kPushed = 2, kPushedChecked = 3, kInactive = 4 };

// A negative amount grows the rectangle, which DrawComboArrow uses to put its edge outside.
RECT Inset(const RECT& r, int by) {
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// Keeps a line at least one pixel long when a small rectangle makes its computed length zero or
// negative.
int Max1(int n) {
    return std::max(n, 1);
}

void FillLine(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    const RECT r{left, top, right, bottom};
    const COLORREF old = SetBkColor(dc, colour);
    // An opaque text call without text fills the rectangle with the background colour, so no brush
    // has to be made. Right and bottom are exclusive.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// The colours of one edge ring: top and left for the edge operation and for
// push buttons, and bottom and right.
struct RingColours {
    // Edges and push buttons need separate top-left colours because they use the same pair in
    // opposite rings: a raised edge has face outside and highlight inside, a raised button
    // highlight outside and face inside.
    COLORREF edgeTopLeft, buttonTopLeft, bottomRight;
};

// Takes exactly one ring bit; Draw3dEdge skips the call when Chosen gives 0, so the default case
// stands for the sunken inner ring.
RingColours RingOf(UINT bit) {
    const UiColours& c = Colours();
    switch (bit) {
        case BDR_RAISEDOUTER:
            return {c.face, c.highlight, c.frame};
        case BDR_SUNKENOUTER:
            return {c.shadow, c.frame, c.highlight};
        case BDR_RAISEDINNER:
            return {c.highlight, c.face, c.shadow};
        default:  // BDR_SUNKENINNER
            return {c.frame, c.shadow, c.face};
    }
}

// One ring of a 3-D edge on the sides named; the top line stops short of a
// right side drawn too, the left line short of a bottom side.
void DrawRing(HDC dc, const RECT& rect, UINT flags, COLORREF topLeft, COLORREF bottomRight) {
    const int x = rect.left, y = rect.top, w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The shared corners go to the bottom and right lines. On a 10 x 10 rectangle at 0,0 with all
    // sides, the top line covers x 0 to 8 and the right line takes (9,0); without a right side the
    // top line covers 0 to 9.
    const int t = (flags & BF_BOTTOM) ? 1 : 0, r = (flags & BF_RIGHT) ? 1 : 0;
    if (flags & BF_TOP) FillLine(dc, x, y, x + Max1(w - r), y + 1, topLeft);
    if (flags & BF_LEFT) FillLine(dc, x, y, x + 1, y + Max1(h - t), topLeft);
    if (flags & BF_BOTTOM) FillLine(dc, x, y + h - 1, x + Max1(w), y + h, bottomRight);
    if (flags & BF_RIGHT) FillLine(dc, x + w - 1, y, x + w, y + Max1(h), bottomRight);
}

// The ring bit that is drawn of a pair: the sunken one when both are given.
UINT Chosen(UINT edge, UINT raised, UINT sunken) {
    if (edge & sunken) return sunken;
    return (edge & raised) ? raised : 0;
}

void Draw3dEdge(HDC dc, const RECT& rect, UINT edge, UINT flags, bool button) {
    const UINT outer = Chosen(edge, BDR_RAISEDOUTER, BDR_SUNKENOUTER);
    const UINT inner = Chosen(edge, BDR_RAISEDINNER, BDR_SUNKENINNER);
    if (outer) {
        const RingColours c = RingOf(outer);
        DrawRing(dc, rect, flags, button ? c.buttonTopLeft : c.edgeTopLeft, c.bottomRight);
    }
    if (inner) {
        // The inner ring moves in by one pixel only when an outer ring is asked for; alone it lies
        // on the rectangle's own border.
        const RECT in = (edge & BDR_OUTER) ? Inset(rect, 1) : rect;
        const RingColours c = RingOf(inner);
        DrawRing(dc, in, flags, button ? c.buttonTopLeft : c.edgeTopLeft, c.bottomRight);
    }
}

// A mono edge: window-frame outer lines; sunken inner shadow at left and top
// only; raised inner highlight at left and top and double shadow at bottom
// and right. The inner lines stay where they are whether or not an outer
// line was drawn.
void DrawMonoEdge(HDC dc, const RECT& rect, UINT edge, UINT flags) {
    const UiColours& c = Colours();
    const int x = rect.left, y = rect.top, w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (edge & BDR_OUTER) {
        // These four lines overlap at the corners, which does not show because they share one
        // colour.
        if (flags & BF_TOP) FillLine(dc, x, y, x + Max1(w), y + 1, c.frame);
        if (flags & BF_BOTTOM) FillLine(dc, x, y + h - 1, x + Max1(w), y + h, c.frame);
        if (flags & BF_LEFT) FillLine(dc, x, y, x + 1, y + Max1(h), c.frame);
        if (flags & BF_RIGHT) FillLine(dc, x + w - 1, y, x + w, y + Max1(h), c.frame);
    }
    // Sunken wins when both inner bits are set, as in Chosen.
    if (edge & BDR_SUNKENINNER) {
        if (flags & BF_LEFT) FillLine(dc, x + 1, y + 1, x + 2, y + 1 + Max1(h - 2), c.shadow);
        if (flags & BF_TOP) FillLine(dc, x + 1, y + 1, x + 1 + Max1(w - 2), y + 2, c.shadow);
    } else if (edge & BDR_RAISEDINNER) {
        if (flags & BF_LEFT) FillLine(dc, x + 1, y + 1, x + 2, y + 1 + Max1(h - 3), c.highlight);
        if (flags & BF_TOP) FillLine(dc, x + 1, y + 1, x + 1 + Max1(w - 3), y + 2, c.highlight);
        if (flags & BF_BOTTOM) {
            // The two shadow lines are stepped to form a corner. On a 10 x 10 rectangle at 0,0 the
            // outer one runs along y = 8 from x = 1 to 8 and the inner one along y = 7 from x = 2
            // to 7, so the highlight keeps (1,7).
            FillLine(dc, x + 1, y + h - 2, x + 1 + Max1(w - 2), y + h - 1, c.shadow);
            FillLine(dc, x + 2, y + h - 3, x + 2 + Max1(w - 4), y + h - 2, c.shadow);
        }
        if (flags & BF_RIGHT) {
            FillLine(dc, x + w - 2, y + 1, x + w - 1, y + 1 + Max1(h - 2), c.shadow);
            FillLine(dc, x + w - 3, y + 2, x + w - 2, y + 2 + Max1(h - 4), c.shadow);
        }
    }
}

// Owns its GDI objects and frees them in the destructor, which is why copying is deleted.
class LegacyUiPainter final : public UiPainter {
  public:
    LegacyUiPainter() {
        HDC screen = GetDC(nullptr);
        // The screen DC serves only as the model for the two memory DCs and is released at once.
        work_ = CreateCompatibleDC(screen);
        image_ = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        dither_ = MakeDitherBrush();
        checkBoxes_ =
            ImageList_LoadImageA(GetQXToolsResourceInstance(), MAKEINTRESOURCE(kCheckBoxBitmap),
                                 kCheckBoxWidth, 0, kMaskColour, IMAGE_BITMAP, 0);
    }
    ~LegacyUiPainter() override {
        if (checkBoxes_) ImageList_Destroy(checkBoxes_);
        if (dither_) DeleteObject(dither_);
        if (image_) DeleteDC(image_);
        if (work_) DeleteDC(work_);
    }
    LegacyUiPainter(const LegacyUiPainter&) = delete;
    LegacyUiPainter& operator=(const LegacyUiPainter&) = delete;

    // Only the memory DCs are required. Without the check box pictures the painter still works and
    // DrawCheckBox returns 0.
    bool ok() const { return work_ && image_; }

    int32_t DrawEdge(HDC dc, const RECT& rect, UINT edge, UINT flags) override {
        if (flags & kMonoBorder)
            DrawMonoEdge(dc, rect, edge, flags);
        else
            Draw3dEdge(dc, rect, edge, flags, false);
        return 1;
    }

    int32_t DrawFrameControl(HDC dc, const RECT& rect, UINT type, UINT state) override {
        if (type == DFC_SCROLL) return DrawComboArrow(dc, rect, state);
        if (type != DFC_BUTTON) return 0;
        if (state & DFCS_BUTTONPUSH) return DrawPushButton(dc, rect, state);
        // DFCS_BUTTONCHECK is 0, so there is no bit to test and the whole kind byte is compared.
        // Pushed, checked and inactive lie above that byte: 0x0400 is a checked check box, while
        // 0x0404 is a radio button and falls through.
        if ((state & 0xFF) == DFCS_BUTTONCHECK) return DrawCheckBox(dc, rect, state);
        return 0;  // radio buttons, three-state boxes
    }

    int32_t DrawImageState(HDC dc, HIMAGELIST images, HINSTANCE instance, int32_t bitmapId,
                           int32_t index, const RECT& rect, UINT flags) override {
        const int w = rect.right - rect.left, h = rect.bottom - rect.top;
        if (!(flags & DSS_DISABLED)) {
            return ImageList_Draw(images, index, dc, rect.left, rect.top, ILD_TRANSPARENT);
        }
        // The disabled look is computed from the pixels of the bitmap itself, so it is loaded here
        // for this call; the image list then supplies only the cell width.
        HBITMAP picture = LoadBitmapA(instance, MAKEINTRESOURCE(bitmapId));
        HBITMAP mono = CreateBitmap(std::max(w, 1), std::max(h, 1), 1, 1, nullptr);
        if (!picture || !mono) {
            if (picture) DeleteObject(picture);
            if (mono) DeleteObject(mono);
            return 0;
        }
        HGDIOBJ oldImage = SelectObject(image_, picture);
        HGDIOBJ oldWork = SelectObject(work_, mono);
        int cx = w, cy = h;
        if (images) ImageList_GetIconSize(images, &cx, &cy);
        // Cells lie side by side: index 3 with 16-pixel cells starts at x = 48. Without an image
        // list the rectangle's width is taken as the cell width. The loop below reads the
        // rectangle's size, so a rectangle wider than a cell takes in pixels of the next one.
        const int sx = index * cx;
        // White where the image is magenta or highlight, black elsewhere.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF p = GetPixel(image_, sx + x, y);
                const bool light = p == kMaskColour || p == Colours().highlight;
                SetPixel(work_, x, y, light ? RGB(255, 255, 255) : RGB(0, 0, 0));
            }
        // Blitting the one-bit mask turns its 0 bits into the text colour and its 1 bits into the
        // background colour. They must be pure black and white here, or the raster operation would
        // mix colours instead of masking.
        const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
        const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
        // The highlight goes first, one pixel down and right; the shadow then covers all but its
        // rim, which gives the engraved look.
        PaintWhereBlack(dc, rect.left + 1, rect.top + 1, w, h, Colours().highlight);
        PaintWhereBlack(dc, rect.left, rect.top, w, h, Colours().shadow);
        SetBkColor(dc, oldBack);
        SetTextColor(dc, oldText);
        // Both bitmaps must leave their DCs before they can be deleted.
        SelectObject(work_, oldWork);
        SelectObject(image_, oldImage);
        DeleteObject(mono);
        DeleteObject(picture);
        return 1;
    }

    int32_t DrawTextState(HDC dc, const char* text, const RECT& rect, UINT flags) override {
        const UINT align = SetTextAlign(dc, TA_TOP | TA_LEFT);
        // With an opaque background the second pass of a disabled text would wipe out the
        // highlight of the first.
        const int mode = SetBkMode(dc, TRANSPARENT);
        RECT r = rect;
        COLORREF old;
        if (flags & DSS_DISABLED) {
            old = SetTextColor(dc, Colours().highlight);
            DrawTextA(dc, text, -1, &r, DT_SINGLELINE);
            // The shadow text goes one pixel up and left of the highlight, which stays at the
            // given rectangle. DrawImageState does the reverse: its shadow keeps the place and its
            // highlight moves.
            r = RECT{r.left - 1, r.top - 1, r.right - 1, r.bottom - 1};
            SetTextColor(dc, Colours().shadow);
            DrawTextA(dc, text, -1, &r, DT_SINGLELINE);
        } else {
            old = SetTextColor(dc, Colours().text);
            DrawTextA(dc, text, -1, &r, DT_SINGLELINE);
        }
        SetTextColor(dc, old);
        SetBkMode(dc, mode);
        SetTextAlign(dc, align);
        return 1;
    }

  private:
    // An 8 x 8 checkerboard of the button face (0) and highlight (1).
    static HBRUSH MakeDitherBrush() {
        uint8_t rows[16] = {};
        // Rows of a one-bit bitmap are padded to 16 bits, so each 8-pixel row takes two bytes and
        // only the even ones hold pixels. 0xAA and 0x55 are opposite alternating patterns, which
        // makes the checkerboard.
        for (int i = 0; i < 8; ++i) rows[2 * i] = (i % 2) ? 0x55 : 0xAA;
        HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
        if (!bits) return nullptr;
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // The pattern is turned into a colour bitmap because a one-bit brush would take the text
        // and background colours of each DC it paints on. The brush thus keeps the colours that
        // were current when the painter was made.
        HBITMAP colour = CreateCompatibleBitmap(screen, 8, 8);
        ReleaseDC(nullptr, screen);
        HGDIOBJ oldBits = SelectObject(dc, colour);
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ oldSource = SelectObject(source, bits);
        // A one-bit source copies 0 as the text colour, 1 as the background.
        SetTextColor(dc, Colours().face);
        SetBkColor(dc, Colours().highlight);
        BitBlt(dc, 0, 0, 8, 8, source, 0, 0, SRCCOPY);
        SelectObject(source, oldSource);
        DeleteDC(source);
        SelectObject(dc, oldBits);
        DeleteDC(dc);
        DeleteObject(bits);
        HBRUSH brush = CreatePatternBrush(colour);
        // The brush has its own copy of the pattern, so the bitmap can go.
        DeleteObject(colour);
        return brush;
    }

    // Needs the mask selected into `work_`, and black text and white background colours set on
    // `dc`, as DrawImageState does. Where the mask is white the destination stays unchanged.
    void PaintWhereBlack(HDC dc, int x, int y, int w, int h, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        HGDIOBJ old = SelectObject(dc, brush);
        BitBlt(dc, x, y, w, h, work_, 0, 0, kPaintBrushWhereBlack);
        SelectObject(dc, old);
        DeleteObject(brush);
    }

    void Fill(HDC dc, const RECT& r, bool dithered) {
        if (dithered) {
            FillRect(dc, &r, dither_);
        } else {
            HBRUSH face = CreateSolidBrush(Colours().face);
            FillRect(dc, &r, face);
            DeleteObject(face);
        }
    }

    int32_t DrawPushButton(HDC dc, const RECT& rect, UINT state) {
        const bool checked = state & DFCS_CHECKED;
        // The fill comes before the edge because the inner ring lies on its outermost pixels; the
        // pixel border left out is covered by the outer ring. Checked buttons are dithered and
        // sunken, merely pushed ones plain and sunken.
        Fill(dc, Inset(rect, 1), checked);
        const bool sunken = checked || (state & DFCS_PUSHED);
        Draw3dEdge(dc, rect, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT, true);
        return 1;
    }

    int32_t DrawCheckBox(HDC dc, const RECT& rect, UINT state) {
        if (!checkBoxes_) return 0;
        const bool pushed = state & DFCS_PUSHED, checked = state & DFCS_CHECKED;
        // Pushed and checked take precedence over inactive, so a box that is inactive and checked
        // shows the plain checked picture.
        int image = kPlain;
        if (pushed && checked)
            image = kPushedChecked;
        else if (pushed)
            image = kPushed;
        else if (checked)
            image = kChecked;
        else if (state & DFCS_INACTIVE)
            image = kInactive;
        return ImageList_Draw(checkBoxes_, image, dc, rect.left, rect.top, ILD_TRANSPARENT);
    }

    // Down, right and combo arrows (state bit 0 or 2), all as the combo
    // box's arrow.
    int32_t DrawComboArrow(HDC dc, const RECT& rect, UINT state) {
        // Up (0) and left (2) have neither bit and are not drawn.
        if (!(state & 0x5)) return 0;
        const bool pushed = state & DFCS_PUSHED, checked = state & DFCS_CHECKED;
        Fill(dc, rect, checked);
        // The edge is drawn around a rectangle grown by one pixel, so the frame lines fall just
        // outside `rect` and the inner lines on its outermost pixels. For {10, 10, 26, 26} the
        // frame lies at x = 9 and x = 26.
        DrawMonoEdge(dc, Inset(rect, -1), (pushed || checked) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        HBITMAP arrow = LoadBitmapA(nullptr, MAKEINTRESOURCE(OBM_COMBO));
        // The face and edge are already drawn, so a missing arrow picture still counts as done.
        if (!arrow) return 1;
        BITMAP info{};
        GetObjectA(arrow, sizeof info, &info);
        const int shift = (pushed || checked) ? 1 : 0;
        // Centres the arrow and moves it one pixel right and down while pressed: in a
        // 16-pixel-wide box starting at 10, an 8-pixel arrow starts at 14, or at 15 when pressed.
        const int x = rect.left + (rect.right - rect.left - info.bmWidth) / 2 + shift;
        const int y = rect.top + (rect.bottom - rect.top - info.bmHeight) / 2 + shift;
        HGDIOBJ old = SelectObject(image_, arrow);
        // If the arrow bitmap is one-bit, its 1 pixels take this background colour and blend into
        // the face.
        const COLORREF oldBack = SetBkColor(dc, Colours().face);
        BitBlt(dc, x, y, info.bmWidth, info.bmHeight, image_, 0, 0, SRCCOPY);
        SetBkColor(dc, oldBack);
        SelectObject(image_, old);
        DeleteObject(arrow);
        return 1;
    }

    // `work_` holds the one-bit mask during DrawImageState; `image_` holds the source bitmap there
    // and the arrow in DrawComboArrow.
    HDC work_ = nullptr;
    HDC image_ = nullptr;
    HBRUSH dither_ = nullptr;
    HIMAGELIST checkBoxes_ = nullptr;
};

}  // namespace

// Answers null when a memory DC could not be made, so callers must check the result.
std::unique_ptr<UiPainter> MakeLegacyUiPainter() {
    auto painter = std::make_unique<LegacyUiPainter>();
    if (!painter->ok()) return nullptr;
    return painter;
}

}  // namespace graphics
