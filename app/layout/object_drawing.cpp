// Layout objects drawn by kind: texts, shapes, pictures, buttons, portals;
// fields go to field_drawing.cpp.
#include "app/layout/object_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "app/files/documents.h"
#include "app/files/file_fonts.h"
#include "app/layout/drawer_state.h"
#include "app/layout/layout_object_kinds.h"
#include "app/layout/layout_objects.h"
#include "app/layout/layout_pass.h"
#include "app/layout/object_records.h"
#include "app/layout/text_symbols.h"
#include "app/layout/turned_drawing.h"
#include "app/records/field_values.h"
#include "app/records/named_objects.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/support/colours.h"
#include "app/support/drawing_calls.h"
#include "app/support/fonts.h"
#include "app/support/toolbox_context.h"
#include "win/gdi_objects.h"
#include "win/gdi_regions.h"

namespace {

// Draws the objects of a layout into the current port. DrawLayoutObject picks the routine by kind,
// and frames go from layout units through the view's zoom and origin to port pixels. A portal
// draws its fields once per row by shifting a copy of the view and setting the row in the shared
// drawer state, which it puts back afterwards. A single stored scroll position, set from outside,
// decides which record such a portal starts at. Routines that set a colour end by setting black
// again, and those that narrow the clip restore it, so the next object starts from a known port.
constexpr int16_t kTextInset = 2;
constexpr size_t kTextColourAt = 10;  // of an attribute record's header
constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kButtonFace{0xC000, 0xC000, 0xC000};
constexpr RGBColor kButtonLight{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kButtonShadow{0x8000, 0x8000, 0x8000};

// Copied byte by byte, so the offset need not be aligned; the word is read signed and in memory
// order.
int16_t WordAt(const uint8_t* record, size_t at) {
    int16_t v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
}

RGBColor Rgb(const uint8_t (&c)[3]) {
    // Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 0x80 becomes
    // 0x8080 and 255 becomes 65535, so full intensity stays full.
    return RGBColor{uint16_t(c[0] * 257), uint16_t(c[1] * 257), uint16_t(c[2] * 257)};
}

void Fore(const RGBColor& c) {
    RGBForeColor(&c);
}

// The object's frame in pixels, for the port.
Rect FrameOf(const ObjectDrawing& drawing, const Rect& units) {
    return PortRect(ToPixels(units, drawing.view));
}

int16_t ZoomedPen(int16_t width, int32_t zoom) {
    // A pen with any width keeps at least one pixel, so thin lines do not vanish when zoomed out;
    // a width of 0 may stay 0. The upper limit is 255 pixels.
    return int16_t(std::clamp<int32_t>(ZoomUnits(width, zoom), width > 0 ? 1 : 0, 255));
}

void DrawTextObject(const ObjectDrawing& drawing, const LayoutObjectEntry& e) {
    DocumentRecord* d = drawing.document;
    uint8_t attributes[kObjectAttributeRoom];
    ReadObjectAttributes(d->currentLayout, e, attributes);
    // Font, size and face must be set before the text is drawn, because DrawTextInFrame measures
    // and draws with whatever the port holds.
    ApplyObjectTextStyle(d, attributes, drawing.view.zoom);
    uint32_t colour = 0;  // packed, as it lies in memory
    std::memcpy(&colour, attributes + kTextColourAt, sizeof colour);
    RGBColor rgb;
    // Only the low three bytes are colour, red lowest. The bytes 10 20 30 FF (hex) load as
    // 0xFF302010, and the mask leaves 0x302010.
    RGBFromColorRef(colour & 0xFFFFFF, &rgb);
    Fore(rgb);
    std::string text = ObjectText(d, d->currentLayout, e);
    if (e.kindWord1 & kTextHasSymbols) text = ExpandSymbolsInText({d, attributes}, text);
    DrawTextInFrame(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()),
                    FrameOf(drawing, e.bounds), JustificationOf(attributes), ObjectRotation(e));
    Fore(kBlack);
}

// Meant for the kinds DrawShape is called with; the rectangle is covered by the default case.
TurnedShape ShapeOfKind(uint8_t kind) {
    switch (kind) {
        case kLayoutLineObject:
            return TurnedShape::kLine;
        case kLayoutOvalObject:
            return TurnedShape::kOval;
        case kLayoutRoundRectObject:
            return TurnedShape::kRoundRect;
        default:
            return TurnedShape::kRect;
    }
}

// Whether the shape must be drawn turned: a line at any turn, the others
// unless the turn is a whole number of quarters (they then look as drawn
// unturned in their frame).
bool DrawnTurned(uint8_t kind, int16_t angle) {
    // Angles are in tenths of a degree. A rectangle at 1800 leaves no remainder and is drawn
    // unturned, one at 450 is drawn turned, and a line at 900 is turned too because its slant
    // changes.
    constexpr int16_t kQuarterTurn = 900;
    return angle != 0 && (kind == kLayoutLineObject || angle % kQuarterTurn != 0);
}

void DrawShape(const ObjectDrawing& drawing, const LayoutObjectEntry& e) {
    const ShapeStyle style = GetShapeStyle(e);
    const Rect r = FrameOf(drawing, e.bounds);
    const int16_t corner = int16_t(ZoomUnits(12, drawing.view.zoom));
    const int16_t angle = ObjectRotation(e);
    const bool turned = DrawnTurned(e.kind, angle);
    // Any pattern but "none" paints solid in its colour.
    if (style.fillPattern > kPatternNone && e.kind != kLayoutLineObject) {
        Fore(Rgb(style.fillColor));
        if (turned)
            PaintTurnedShape(ShapeOfKind(e.kind), r, angle, corner);
        else if (e.kind == kLayoutOvalObject)
            PaintOval(&r);
        else if (e.kind == kLayoutRoundRectObject)
            ML_PaintRoundRect(CurrentPort, &r, corner, corner);
        else
            PaintRect(&r);
    }
    // The outline follows the fill so that it lies on top of the fill's edge. A shape may have
    // either one, both or neither.
    if (style.penPattern > kPatternNone && style.penWidth > 0) {
        Fore(Rgb(style.penColor));
        PenNormal();
        const int16_t width = ZoomedPen(style.penWidth, drawing.view.zoom);
        PenSize(width, width);
        if (turned) {
            FrameTurnedShape(ShapeOfKind(e.kind), r, angle, corner, width);
        } else if (e.kind == kLayoutLineObject) {
            // A line runs from the bounds' top left to their bottom right.
            MoveTo(r.left, r.top);
            // The pen hangs to the right of and below its point, so the end is pulled back by its
            // width: with a right edge of 100 and a pen of 3, the line ends at 97 and covers
            // pixels 97 to 99.
            LineTo(int16_t(r.right - width), int16_t(r.bottom - width));
        } else if (e.kind == kLayoutOvalObject) {
            FrameOval(&r);
        } else if (e.kind == kLayoutRoundRectObject) {
            FrameRoundRect(&r, corner, corner);
        } else {
            FrameRect(&r);
        }
        // Without this reset the wide pen would carry over to the next frame or line drawn.
        PenNormal();
    }
    Fore(kBlack);
}

// A button's face: raised grey with light and shadow edges and a black
// frame; its label is the group's own objects, drawn after it.
void DrawButtonFace(const ObjectDrawing& drawing, const LayoutObjectEntry& e) {
    const Rect r = FrameOf(drawing, e.bounds);
    // Four pixels are the least that hold the black frame with one light and one shadow pixel
    // between. A smaller button gets no face at all.
    if (r.right - r.left < 4 || r.bottom - r.top < 4) return;
    Fore(kButtonFace);
    PaintRect(&r);
    Fore(kButtonLight);
    // In a frame of 20 by 10 at the origin, the light edge runs (1,7), (1,1), (17,1) and the
    // shadow (1,8), (18,8), (18,1). Both stay just inside the black frame, which takes columns 0
    // and 19 and rows 0 and 9.
    MoveTo(int16_t(r.left + 1), int16_t(r.bottom - 3));
    LineTo(int16_t(r.left + 1), int16_t(r.top + 1));
    LineTo(int16_t(r.right - 3), int16_t(r.top + 1));
    Fore(kButtonShadow);
    MoveTo(int16_t(r.left + 1), int16_t(r.bottom - 2));
    LineTo(int16_t(r.right - 2), int16_t(r.bottom - 2));
    LineTo(int16_t(r.right - 2), int16_t(r.top + 1));
    Fore(kBlack);
    FrameRect(&r);
}

// The layout picture (kind 2) named by the object's own key.
void DrawPictureObject(const ObjectDrawing& drawing, const LayoutObjectEntry& e) {
    FlavorList picture{};
    const Rect frame = FrameOf(drawing, e.bounds);
    // The tests run in order, each needing the one before: the key names the entry, and the entry
    // is what the data is loaded into. If one fails, the placeholder is drawn instead.
    if (HasOwnKey(e) &&
        ReadObjectEntry(drawing.document, objects::kLayoutPicture, e.ownKey, &picture) &&
        LoadObjectData(drawing.document, objects::kLayoutPicture, e.ownKey, &picture)) {
        DrawTurnedContainerValue(picture, frame, PassState().flags, ObjectRotation(e));
        // Released only after drawing, which still uses the loaded data.
        DisposeFlavorList(&picture);
        return;
    }
    DrawPicturePlaceholder(frame);
}

// There is one such position for the whole program, so at most one portal is drawn scrolled at a
// time.
ScrolledPortal g_scrolledPortal;

// The first record and the pixel shift the portal's rows are drawn from.
ScrolledPortal RowsStart(const ObjectDrawing& drawing, int16_t portal) {
    const ScrolledPortal& s = g_scrolledPortal;
    // The scroll applies only to this portal of this document, when values are drawn and all bits
    // of kPassEditedRecord are set. In other cases the rows start at record 1 with no shift.
    if (s.portal == portal && s.document == drawing.document && drawing.drawKind == kDrawValues &&
        (PassState().flags & kPassEditedRecord) == kPassEditedRecord)
        return s;
    return ScrolledPortal{drawing.document, portal, 1, 0};
}

// The objects inside the portal, drawn once per row with the row's related
// record; the row lines between. A scrolled portal starts at its first
// shown record, one more row drawn for the part the shift uncovers.
void DrawPortal(const ObjectDrawing& drawing, int16_t portal) {
    const LayoutObjectEntry* objects = LayoutObjectAt(drawing.objects, 0);
    const LayoutObjectEntry& e = objects[portal];
    const Rect frame = FrameOf(drawing, e.bounds);
    Rect first;
    int16_t rowHeight = 1;
    // Without a row rectangle nothing is drawn, not even the portal's frame.
    if (!GetPortalRowRect(drawing.document->currentLayout, portal, 0, 0, &first, &rowHeight))
        return;
    const int16_t rows = ShownPortalRows(e);
    const ScrolledPortal start = RowsStart(drawing, portal);
    const bool scrolled = start.firstRecord != 1 || start.remainder != 0;
    // The remainder is in pixels, already zoomed. With three rows of 20 pixels and a remainder of
    // -5, the rows start at -5, 15, 35 and 55, so a fourth is needed to fill the last 5 pixels.
    const int32_t slots = rows + (start.remainder != 0 ? 1 : 0);
    HRGN savedClip = nullptr;
    if (scrolled) {
        // GetClip fills a region that must already exist, hence the empty one made first.
        savedClip = CreateRectRgn(0, 0, 0, 0);
        GetClip(savedClip);
        Rect inside = frame;
        // One pixel in from the frame, so that partly shown rows cannot paint over the border.
        InsetRect(&inside, 1, 1);
        ClipInside(savedClip, inside);
    }
    uint8_t relation[kFieldObjectKeyRoom];
    GetPortalRelation(e, relation);
    DrawerState& drawer = Drawer();
    // A copy of the whole state, of which only the two row fields changed by the loop are put
    // back.
    const DrawerState saved = drawer;
    for (int32_t slot = 0; slot < slots; ++slot) {
        const int32_t row = start.firstRecord + slot;
        RelationInstance* related = nullptr;
        // Outside value drawing, without a record or with an empty relation name, no related
        // record is opened. A failed open also leaves null, and the row's fields are still drawn
        // with no related row.
        if (drawing.drawKind == kDrawValues && drawer.record && relation[0] != 0 &&
            OpenRelationByName(drawer.record, relation, row, &related) != 0)
            related = nullptr;
        drawer.portalRow = related;
        drawer.portalRowNumber = row;
        ObjectDrawing rowDrawing = drawing;
        // The whole offset is zoomed at once, not row by row, so rounding does not add up: at half
        // size, slot 2 of 15-unit rows lies at 15, where twice a rounded 7 or 8 would give 14 or
        // 16.
        rowDrawing.view.originV +=
            ZoomUnits(int32_t(slot) * rowHeight, drawing.view.zoom) + start.remainder;
        for (int16_t i = 0; i < drawing.count; ++i)
            if (i != portal && ObjectPortalIndex(objects, drawing.count, objects[i]) == portal &&
                !(objects[i].state & kObjectDeletedForUndo) &&
                objects[i].kind == kLayoutFieldObject)
                DrawFieldObject(rowDrawing, i);
        // Closed once the row's fields are done, since drawer.portalRow refers to the same
        // instance. The next slot or the restore after the loop replaces that pointer before more
        // fields are drawn.
        if (related) CloseRelationInstance(&related);
        // The line under the slot, unless it is the rows' bottom edge.
        const int32_t under =
            ZoomUnits(int32_t(slot + 1) * rowHeight, drawing.view.zoom) + start.remainder;
        // With three rows of 20 pixels and no shift, lines fall at 20 and 40 but not at 60.
        // Shifted by -5 they fall at 15, 35 and 55, and the one at 75 is left out.
        if (under < ZoomUnits(int32_t(rows) * rowHeight, drawing.view.zoom)) {
            const int32_t y =
                drawing.view.originV +
                ZoomUnits(int32_t(first.top) + (slot + 1) * rowHeight, drawing.view.zoom) +
                start.remainder;
            // PortRect takes a rectangle, so the single height is passed as an empty one and only
            // its top is used.
            MoveTo(frame.left, PortRect({0, y, 0, y}).top);
            LineTo(int16_t(frame.right - 1), PortRect({0, y, 0, y}).top);
        }
    }
    drawer.portalRow = saved.portalRow;
    drawer.portalRowNumber = saved.portalRowNumber;
    if (savedClip) {
        SetClip(savedClip);
        DeleteObject(savedClip);
    }
    // Drawn after the clip is restored, because the clip for scrolled rows leaves out the very
    // pixels of this frame.
    FrameRect(&frame);
}

}  // namespace

// Gives an empty string for an object without its own key or a layout without a text slot. The
// text is read as a counted string, so it holds at most 255 bytes.
std::string ObjectText(DocumentRecord* d, int16_t layout, const LayoutObjectEntry& e) {
    if (!HasOwnKey(e)) return {};
    const slots::Slot slot = LayoutTextSlot(layout);
    if (slot == slots::kNoSlot) return {};
    uint8_t text[256] = {};
    FieldValueAccessor value;
    InitValueAccessor(text, nullptr, 0, &value);
    ReadStoredFieldValue(d, slot, e.ownKey, &value);
    DisposeValueAccessor(&value);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The bits are tested in the order 1, 4, 2, and the first one set wins: 0x0005 gives 0 and 0x0006
// gives -1. DrawTextInFrame takes -1 as right, 1 as centred and anything else, so both 0 and 2, as
// left.
int16_t JustificationOf(const uint8_t* attributes) {
    const auto flags = uint16_t(WordAt(attributes, 8));
    if (flags & 0x0001) return 0;
    if (flags & 0x0004) return -1;
    if (flags & 0x0002) return 1;
    return 2;
}

// Reads the font index at byte 0, the size at 2 and the face from the high byte of the word at 4,
// so 0x0300 gives face 3. A size of zero or less counts as no record.
void ApplyObjectTextStyle(DocumentRecord* d, const uint8_t* attributes, int32_t zoom) {
    int16_t size = WordAt(attributes, 2);
    int16_t font = 0;
    if (size <= 0) {
        // No record: the program's default font.
        font = StartupDefaults().first.font;
        size = StartupDefaults().first.size > 0 ? StartupDefaults().first.size : int16_t(12);
    } else {
        font = LoadFileFontTable(d, WordAt(attributes, 0));
    }
    TextFont(font);
    // A size zoomed far down stays at 1 or more, and the upper limit is 1020.
    TextSize(int16_t(std::clamp<int32_t>(ZoomUnits(size, zoom), 1, 4 * 255)));
    TextFace(uint8_t(uint16_t(WordAt(attributes, 4)) >> 8));
}

void ClipInside(HRGN savedClip, const Rect& frame) {
    HRGN inside = CreateRectRgn(frame.left, frame.top, frame.right, frame.bottom);
    // The new clip is the overlap with the saved one, so it can narrow what was visible but never
    // widen it. savedClip is only read and stays the caller's to delete.
    CombineRgn(inside, inside, savedClip, RGN_AND);
    SetClip(inside);
    DeleteObject(inside);
}

void DrawTextInFrame(const uint8_t* text, int32_t length, const Rect& frame, int16_t justify,
                     int16_t angle) {
    if (frame.right <= frame.left || frame.bottom <= frame.top) return;
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    GetClip(saved);
    ClipInside(saved, frame);
    // Lines are laid out as if the text were not turned. The pen lambda then turns each starting
    // point about the centre of the real frame.
    const Rect laid = UnturnedFrame(frame, angle);
    const auto pen = [&](int32_t h, int32_t v) {
        const TurnedPoint p = TurnAboutCentre(frame, angle, h, v);
        const auto at = [](double x) {
            return int16_t(std::clamp(std::round(x), double(INT16_MIN), double(INT16_MAX)));
        };
        MoveTo(at(p.h), at(p.v));
    };
    FontInfo info{};
    GetFontInfo(&info);
    // At least 1, so the baseline moves down on every pass even if the font reports no height.
    const int32_t lineHeight = std::max(1, info.ascent + info.descent + info.leading);
    int32_t baseline = laid.top + info.ascent;
    int32_t start = 0;
    // A line is drawn while its top is above the bottom edge, and the clip cuts what sticks out.
    // The text \"A\\rB\" has length 3: lines start at 0 and 2, then start becomes 4 and the loop
    // ends.
    while (start <= length && baseline - info.ascent < laid.bottom) {
        int32_t end = start;
        while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
        const auto count = int16_t(std::min<int32_t>(end - start, INT16_MAX));
        const int16_t width =
            count > 0 ? ML_TextWidth(CurrentPort, text, int16_t(start), count) : 0;
        int32_t h = laid.left + kTextInset;
        if (justify == -1) h = laid.right - kTextInset - width;
        if (justify == 1) h = (laid.left + laid.right - width) / 2;
        pen(h, baseline);
        if (count > 0 && angle == 0) ML_DrawText(CurrentPort, text, int16_t(start), count);
        if (count > 0 && angle != 0)
            ML_DrawAngleText(CurrentPort, text, int16_t(start), count, angle);
        baseline += lineHeight;
        start = end + 1;
    }
    SetClip(saved);
    DeleteObject(saved);
}

void DrawPicturePlaceholder(const Rect& frame) {
    Fore(kButtonShadow);
    FrameRect(&frame);
    // The right and bottom edges lie just outside the frame's pixels, so the diagonals end one
    // short to meet its corners.
    MoveTo(frame.left, frame.top);
    LineTo(int16_t(frame.right - 1), int16_t(frame.bottom - 1));
    MoveTo(frame.left, int16_t(frame.bottom - 1));
    LineTo(int16_t(frame.right - 1), frame.top);
    Fore(kBlack);
}

// Stays in force for later drawing until it is set again.
void SetScrolledPortal(const ScrolledPortal& scrolled) {
    g_scrolledPortal = scrolled;
}

// Refers to the live value, so a caller who wants to put it back later must copy it before calling
// SetScrolledPortal.
const ScrolledPortal& CurrentScrolledPortal() {
    return g_scrolledPortal;
}

void DrawLayoutObject(const ObjectDrawing& drawing, int16_t index) {
    const LayoutObjectEntry* objects = LayoutObjectAt(drawing.objects, 0);
    const LayoutObjectEntry& e = objects[index];
    if (e.state & kObjectDeletedForUndo) return;
    // Fields inside a portal are left to DrawPortal, which places them once per row; drawn here
    // too, they would appear again unshifted. Portals themselves are exempt from the test and
    // reach the switch.
    if (e.kind != kLayoutPortalObject && ObjectPortalIndex(objects, drawing.count, e) >= 0) return;
    switch (e.kind) {
        case kLayoutFieldObject:
            DrawFieldObject(drawing, index);
            break;
        case kLayoutTextObject:
            DrawTextObject(drawing, e);
            break;
        case kLayoutPictureObject:
            DrawPictureObject(drawing, e);
            break;
        case kLayoutLineObject:
        case kLayoutRectObject:
        case kLayoutRoundRectObject:
        case kLayoutOvalObject:
            DrawShape(drawing, e);
            break;
        case kLayoutGroupBegin:
            // A group without a step code has no face and draws nothing of its own.
            if (e.stepCode != 0) DrawButtonFace(drawing, e);
            break;
        case kLayoutPortalObject:
            DrawPortal(drawing, index);
            break;
        default:
            break;  // group ends and kinds this drawing does not know
    }
}
