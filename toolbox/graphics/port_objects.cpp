// Selecting brushes, pens, fonts and palettes into a port's contexts, and
// moving them from one port to another.
#include "graphics/port_objects.h"

#include "graphics/port_library.h"

namespace graphics {
namespace {

// What the port's slot gets: the object given, null for a stock replacement.
template <typename H>
H SelectInto(GrafPtr port, H GrafPort::*slot, H object, int stock) {
    H selected = object;
    if (!selected) {
        // With nothing recorded in the slot there is nothing to replace. The null returned here
        // looks like a failure, so a caller that passes null has to tell the two apart, as
        // SelectObjects does by checking the object it asked for.
        if (!(port->*slot)) return nullptr;
        selected = static_cast<H>(GetStockObject(stock));
    }
    HGDIOBJ previous = SelectObject(port->refDC, selected);
    if (!previous) return nullptr;
    if (port->portKind == kPicturePort && !SelectObject(port->dc, selected)) {
        SelectObject(port->refDC, previous);
        return nullptr;
    }
    // The slot gets the caller's object, not the stock one, so that ClosePort finds null there and
    // gives no stock handle back to a cache.
    port->*slot = object;
    return static_cast<H>(previous);
}

}  // namespace

HPALETTE PortSelectPalette(GrafPtr port, HPALETTE palette) {
    HPALETTE selected = palette;
    if (!selected) {
        if (!port->palette) return nullptr;
        selected = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    }
    // Palettes go in through SelectPalette because SelectObject does not accept them, so
    // SelectInto cannot serve here.
    HPALETTE previous = SelectPalette(port->refDC, selected, FALSE);
    if (!previous) return nullptr;
    if (port->portKind == kPicturePort) {
        if (!SelectPalette(port->dc, selected, FALSE)) {
            SelectPalette(port->refDC, previous, FALSE);
            RealizePalette(port->refDC);
            return nullptr;
        }
        if (!Ports().closingPicture) RealizePalette(port->dc);
    }
    port->palette = palette;
    return previous;
}

HBRUSH PortSelectBrush(GrafPtr port, HBRUSH brush) {
    return SelectInto(port, &GrafPort::brush, brush, NULL_BRUSH);
}

HFONT PortSelectFont(GrafPtr port, HFONT font) {
    return SelectInto(port, &GrafPort::font, font, SYSTEM_FONT);
}

HPEN PortSelectPen(GrafPtr port, HPEN pen) {
    return SelectInto(port, &GrafPort::pen, pen, NULL_PEN);
}

HGDIOBJ SelectPaletteObject(GrafPtr port, HGDIOBJ object) {
    return PortSelectPalette(port, static_cast<HPALETTE>(object));
}

HGDIOBJ SelectBrushObject(GrafPtr port, HGDIOBJ object) {
    return PortSelectBrush(port, static_cast<HBRUSH>(object));
}

HGDIOBJ SelectFontObject(GrafPtr port, HGDIOBJ object) {
    return PortSelectFont(port, static_cast<HFONT>(object));
}

HGDIOBJ SelectPenObject(GrafPtr port, HGDIOBJ object) {
    return PortSelectPen(port, static_cast<HPEN>(object));
}

// With a null object, a source whose slot is already empty makes the selector return null, and the
// transfer fails with nothing changed. What the target held before is not handed back; its handle
// serves here only as the sign of success.
int32_t TransferPortObject(GrafPtr source, GrafPtr target, HGDIOBJ object, PortSelector selector) {
    HGDIOBJ displaced = selector(source, object);
    if (!displaced) return 0;
    if (selector(target, displaced)) return 1;
    selector(source, displaced);
    return 0;
}

}  // namespace graphics
