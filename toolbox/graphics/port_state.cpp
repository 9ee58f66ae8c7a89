// A port's device-context state: saved and restored with the cache counts
// of its objects, captured into a record, applied from one.
#include "graphics/port_state.h"

#include "graphics/gdi_cache.h"
#include "graphics/port_objects.h"
#include "toolbox/port_coords.h"
#include "toolbox/ports.h"

namespace graphics {
namespace {

// The port's objects in the order they are moved and selected.
constexpr PortSelector kSelectors[4] = {SelectPaletteObject, SelectBrushObject, SelectFontObject,
                                        SelectPenObject};

// The palette is not counted: ML_InitPort takes pens, fonts and brushes from the caches but keeps
// the context's own palette in the slot.
void AdjustHeld(GrafPtr port, int32_t delta) {
    AdjustCachedObject(CacheKind::Pens, port->pen, delta);
    AdjustCachedObject(CacheKind::Fonts, port->font, delta);
    AdjustCachedObject(CacheKind::Brushes, port->brush, delta);
}

// Moves the four objects from one port into another; on a failure the moves
// already made go back, last first.
bool MoveObjects(GrafPtr from, GrafPtr to) {
    // Counts the finished moves. All four slots of the source must be filled, since an empty one
    // makes its transfer fail. If the font at index 2 fails, done is 2 and the brush, then the
    // palette, go back.
    int done = 0;
    while (done < 4 && TransferPortObject(from, to, nullptr, kSelectors[done])) ++done;
    if (done == 4) return true;
    while (done-- > 0) TransferPortObject(to, from, nullptr, kSelectors[done]);
    return false;
}

bool SelectObjects(GrafPtr port, const PortState& s) {
    const HGDIOBJ objects[4] = {s.palette, s.brush, s.font, s.pen};
    HGDIOBJ displaced[4] = {};
    for (int i = 0; i < 4; ++i) {
        displaced[i] = kSelectors[i](port, objects[i]);
        // Null displaced for a null object means the slot was empty already, which is no failure.
        if (displaced[i] || !objects[i]) continue;
        // Earlier selections are undone in reverse; entries that displaced nothing changed nothing
        // and are skipped.
        while (i-- > 0)
            if (displaced[i]) kSelectors[i](port, displaced[i]);
        return false;
    }
    return true;
}

// The modes a metafile records: set on the reference context, and on a
// picture port's drawing context as well.
void ApplyRecordedModes(HDC dc, const PortState& s) {
    SetWindowOrgEx(dc, s.windowOrg.x, s.windowOrg.y, nullptr);
    SetWindowExtEx(dc, s.windowExt.cx, s.windowExt.cy, nullptr);
    SetROP2(dc, s.rop2);
    SetBkMode(dc, s.bkMode);
    SetBkColor(dc, s.bkColour);
    SetPolyFillMode(dc, s.polyFillMode);
    SetStretchBltMode(dc, s.stretchMode);
    SetTextAlign(dc, s.textAlign);
    SetTextColor(dc, s.textColour);
    SetTextCharacterExtra(dc, s.charExtra);
    SetMapperFlags(dc, s.mapperFlags);
}

}  // namespace

bool SavePortState(GrafPtr port) {
    const bool saved = SaveDC(port->refDC) != 0;
    if (saved && port->portKind == kPicturePort) SaveDC(port->dc);
    AdjustHeld(port, 1);
    return saved;
}

// RestoreDC brings back the contexts' objects but does not touch the port's slots. The counts are
// lowered for whatever the slots name now, so they must name the same objects as when
// SavePortState raised the counts.
bool RestorePortState(GrafPtr port) {
    const bool restored = RestoreDC(port->refDC, -1) != 0;
    if (restored && port->portKind == kPicturePort) RestoreDC(port->dc, -1);
    AdjustHeld(port, -1);
    return restored;
}

int32_t CapturePortState(GrafPtr port, PortState* state, GrafPtr other) {
    HDC ref = port->refDC;
    PortState& s = *state;
    s = PortState{};
    s.mapMode = GetMapMode(ref);
    if (port->portKind == kPicturePort) {
        const Rect& r = port->portRect;
        // Equal origins and extents describe a one-to-one mapping. A portRect of left 10, top 20,
        // right 110, bottom 70 gives origin 10, 20 and extents 101 by 51 for both.
        s.windowOrg = s.viewportOrg = POINT{r.left, r.top};
        s.windowExt = s.viewportExt = SIZE{r.right - r.left + 1, r.bottom - r.top + 1};
    } else {
        GetWindowOrgEx(ref, &s.windowOrg);
        GetWindowExtEx(ref, &s.windowExt);
        GetViewportOrgEx(ref, &s.viewportOrg);
        GetViewportExtEx(ref, &s.viewportExt);
    }
    s.penLocation = POINT{PointH(port->pnLoc), PointV(port->pnLoc)};
    s.rop2 = GetROP2(ref);
    s.bkMode = GetBkMode(ref);
    s.bkColour = GetBkColor(ref);
    GetBrushOrgEx(ref, &s.brushOrg);
    s.polyFillMode = GetPolyFillMode(ref);
    s.stretchMode = GetStretchBltMode(ref);
    s.textAlign = static_cast<uint16_t>(GetTextAlign(ref));
    s.textColour = GetTextColor(ref);
    s.charExtra = GetTextCharacterExtra(ref);
    // GDI has no call that just reads the mapper flags, so the port's own copy supplies them.
    s.mapperFlags = port->mapperFlags;
    s.palette = port->palette;
    s.brush = port->brush;
    s.font = port->font;
    s.pen = port->pen;
    s.picBitmap = port->portKind == kPicturePort ? port->picBitmap : nullptr;
    s.clipComplexity = GetClipBox(ref, &s.clipBox);
    // This is the port's own region, not a copy, so it lasts no longer than the port keeps it.
    // ApplyPortState does not apply the clip fields.
    s.clipRgn = port->clipRgn;
    if (!other) return 1;
    // The handles were recorded above, before the move empties the port's slots.
    return MoveObjects(port, other) ? 1 : 0;
}

int32_t ApplyPortState(GrafPtr port, const PortState* state, GrafPtr other) {
    const PortState& s = *state;
    HDC ref = port->refDC;
    // The mapping mode comes first because fixed modes ignore extents. The window extents follow
    // and the viewport extents come after them, the order isotropic mapping needs.
    SetMapMode(ref, s.mapMode);
    ApplyRecordedModes(ref, s);
    SetViewportOrgEx(ref, s.viewportOrg.x, s.viewportOrg.y, nullptr);
    SetViewportExtEx(ref, s.viewportExt.cx, s.viewportExt.cy, nullptr);
    SetBrushOrgEx(ref, s.brushOrg.x, s.brushOrg.y, nullptr);
    if (port->portKind == kPicturePort) ApplyRecordedModes(port->dc, s);
    // The colour values the contexts now hold, so that the colour calls
    // compare with what is really there.
    port->mapperFlags = s.mapperFlags;
    port->textColour = s.textColour;
    port->backColour = s.bkColour;
    ML_MoveTo(port, static_cast<int16_t>(s.penLocation.x), static_cast<int16_t>(s.penLocation.y));
    // Here the objects come from the other port's slots and the handles in the state are ignored.
    // A result of 0 concerns the objects alone; the modes set above stay set.
    if (other) return MoveObjects(other, port) ? 1 : 0;
    return SelectObjects(port, s) ? 1 : 0;
}

void ResetPortState(GrafPtr port) {
    PortState captured;
    CapturePortState(port, &captured, nullptr);
    const bool picture = port->portKind == kPicturePort;
    // Needs a state saved earlier on each context. Restoring uses that state up, so it is saved
    // again at once and a later RestorePortState still finds it.
    RestoreDC(port->refDC, -1);
    if (picture) RestoreDC(port->dc, -1);
    SaveDC(port->refDC);
    if (picture) SaveDC(port->dc);
    // After the restore the contexts no longer hold what the slots named. Cleared slots are filled
    // again only by selections that succeed.
    port->palette = nullptr;
    port->brush = nullptr;
    port->font = nullptr;
    port->pen = nullptr;
    ApplyPortState(port, &captured, nullptr);
}

}  // namespace graphics
