// The drawing pass: its state, its bracket, a part drawn for a record and
// the objects of Layout mode.
#include "app/layout/layout_pass.h"

#include <algorithm>

#include "app/files/documents.h"
#include "app/layout/current_layout.h"
#include "app/layout/drawer_state.h"
#include "app/layout/layout_object_kinds.h"
#include "app/layout/layout_parts.h"
#include "app/layout/object_drawing.h"
#include "app/support/colours.h"
#include "app/support/drawing_calls.h"
#include "app/support/toolbox_context.h"
#include "win/gdi_regions.h"

namespace {

// One state serves every pass. The document, flags and draw kind must be set before
// BeginLayoutPass; objects and count hold only until EndLayoutPass.
LayoutPassState g_pass;

// The bottom of the current port's visible region (its rectangle without
// one; none while a picture is recorded).
int32_t VisibleBottom() {
    // A picture records the whole frame, whatever the window shows.
    if (!CurrentPort || CurrentPort->portKind == kPicturePort) return INT32_MAX;
    RECT box{};
    // GetRgnBox gives 0 when it fails, and the port's rectangle is used then. An empty region is
    // no failure and gives an empty box.
    if (CurrentPort->visRgn && GetRgnBox(CurrentPort->visRgn, &box) != 0) return box.bottom;
    return CurrentPort->portRect.bottom;
}

// Objects drawn with the drawer set for the pass, and the drawer as it was
// afterwards.
class DrawerScope {
  public:
    // The whole drawer is copied before the first change, so the destructor puts back every field,
    // including those not set here.
    explicit DrawerScope(const LayoutPassState& pass) : saved_(Drawer()) {
        DrawerState& d = Drawer();
        d.record = pass.instance;
        d.fieldNames = pass.drawKind == kDrawFieldNames;
        d.noData = pass.drawKind == kDrawNoData;
    }
    ~DrawerScope() { Drawer() = saved_; }
    DrawerScope(const DrawerScope&) = delete;
    DrawerScope& operator=(const DrawerScope&) = delete;

  private:
    DrawerState saved_;
};

// The shift is in unzoomed layout pixels and is zoomed here. The result borrows the pass's object
// list, so it must not outlive the pass.
ObjectDrawing PassDrawing(int32_t shift) {
    const int32_t zoom = DocumentZoom(g_pass.document);
    ObjectDrawing drawing;
    drawing.document = g_pass.document;
    drawing.view = LayoutView{0, ZoomUnits(shift, zoom), zoom};
    drawing.drawKind = g_pass.drawKind;
    drawing.objects = g_pass.objects;
    drawing.count = g_pass.count;
    return drawing;
}

bool Wanted(const LayoutObjectEntry& e) {
    return g_pass.redrawOption != kRedrawMarked || (e.state & kObjectRedrawBits) != 0;
}

void FillPart(const PartRecord& part, int32_t top, int32_t zoom) {
    // A part filled with the program's white is not filled.
    if (part.fillPattern <= 1 || (part.fillColor & 0xFFFFFF) == kPackedWhite) return;
    if (g_pass.flags & (kPassNoFill | kPassNoBackground)) return;
    RGBColor colour;
    RGBFromColorRef(part.fillColor & 0xFFFFFF, &colour);
    RGBForeColor(&colour);
    // Both edges are zoomed from layout positions instead of zooming the height alone, so a part's
    // bottom and the next part's top round to the same pixel.
    const PixelRect band{CurrentPort->portRect.left, ZoomUnits(top, zoom),
                         CurrentPort->portRect.right, ZoomUnits(top + part.height, zoom)};
    const Rect r = PortRect(band);
    PaintRect(&r);
    // The colour belongs to the port and would otherwise tint what is drawn next.
    ForeColor(kClassicBlack);
}

}  // namespace

LayoutPassState& PassState() {
    return g_pass;
}

void ResetLayoutPassForTest() {
    g_pass = LayoutPassState{};
}

bool BeginLayoutPass() {
    // Passes do not nest: a second begin is refused, and the open pass stays as it is.
    if (g_pass.open || !g_pass.document) return false;
    g_pass.flags &= kPassFlagMask;
    g_pass.objectCache = (g_pass.flags & kPassObjectCache) != 0;
    LockLayout(g_pass.document, &g_pass.objects, &g_pass.count);
    g_pass.open = true;
    return true;
}

void EndLayoutPass() {
    if (!g_pass.open) return;
    // The unlock goes to the document now in the state, so that document must not be exchanged
    // while a pass is open.
    if (g_pass.objects) UnlockLayout(g_pass.document);
    g_pass.objects = nullptr;
    g_pass.count = 0;
    g_pass.open = false;
}

void DrawRecordParts(int16_t partIndex, int16_t, int32_t top) {
    DocumentRecord* d = g_pass.document;
    // The open test comes first because d may be null without a pass; an open one has a document,
    // as BeginLayoutPass demands it.
    if (!g_pass.open || !d->layoutParts || partIndex < 0 || partIndex >= d->layoutPartCount) return;
    const int32_t zoom = DocumentZoom(d);
    if (ZoomUnits(top, zoom) > VisibleBottom()) return;
    const PartRecord part =
        PartOfEntry(reinterpret_cast<const LayoutPartEntry*>(*d->layoutParts)[partIndex]);
    FillPart(part, top, zoom);
    if (!g_pass.objects) return;
    DrawerScope drawer(g_pass);
    // The shift carries objects from the part's place in the layout to where this record is drawn.
    // A part with top 19 drawn at 300 shifts by 281, so an object at 30 lands at 311.
    const ObjectDrawing drawing = PassDrawing(top - part.top);
    const int32_t bottom = int32_t(part.top) + part.height;
    for (int16_t i = 0; i < g_pass.count; ++i) {
        const LayoutObjectEntry& e = *LayoutObjectAt(g_pass.objects, i);
        // An object belongs to the part that holds its top edge, even when it reaches into the
        // next one. The bottom is excluded, so an object on the border is drawn with the lower
        // part only.
        if (e.bounds.top >= part.top && e.bounds.top < bottom && Wanted(e))
            DrawLayoutObject(drawing, i);
    }
}

void DrawLayoutObjects(DocumentRecord* document, uint8_t option) {
    if (g_pass.open) return;
    const LayoutPassState kept = g_pass;
    g_pass.document = document;
    g_pass.drawKind = kDrawFieldNames;
    g_pass.redrawOption = option;
    if (!BeginLayoutPass()) return;
    {
        // The inner block ends the drawer's scope before the pass is closed.
        DrawerScope drawer(g_pass);
        const ObjectDrawing drawing = PassDrawing(0);
        for (int16_t i = 0; i < g_pass.count; ++i)
            if (Wanted(*LayoutObjectAt(g_pass.objects, i))) DrawLayoutObject(drawing, i);
    }
    EndLayoutPass();
    // The settings that stood before the call return as a whole, with no pass open, since an open
    // one was turned away at the start.
    g_pass = kept;
}
