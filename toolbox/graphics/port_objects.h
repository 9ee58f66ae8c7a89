// Selecting drawing objects into a port (internal to QXTOOLS; the picture
// code uses these too). A selection goes into the reference context and,
// for a picture port, into the drawing context as well; when the second
// fails the first is undone and the call fails.
//
// Each call returns the object the selection displaced from the reference
// context, null on failure. A null object selects the stock replacement
// (null brush, null pen, system font, default palette) when the port holds
// an object of that kind, and does nothing otherwise. On success the port's
// slot records the object given (null for a stock replacement).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "graphics/graphics_internal.h"
#include "toolbox/grafport.h"

namespace graphics {

// Palettes are selected as foreground palettes; a picture port realises
// the palette in its metafile unless a picture is being closed.
GRAPHICS_INTERNAL HPALETTE PortSelectPalette(GrafPtr port, HPALETTE palette);
GRAPHICS_INTERNAL HBRUSH PortSelectBrush(GrafPtr port, HBRUSH brush);
GRAPHICS_INTERNAL HFONT PortSelectFont(GrafPtr port, HFONT font);
GRAPHICS_INTERNAL HPEN PortSelectPen(GrafPtr port, HPEN pen);

// One of the four calls above, on plain handles.
typedef HGDIOBJ (*PortSelector)(GrafPtr port, HGDIOBJ object);
GRAPHICS_INTERNAL HGDIOBJ SelectPaletteObject(GrafPtr port, HGDIOBJ object);
GRAPHICS_INTERNAL HGDIOBJ SelectBrushObject(GrafPtr port, HGDIOBJ object);
GRAPHICS_INTERNAL HGDIOBJ SelectFontObject(GrafPtr port, HGDIOBJ object);
GRAPHICS_INTERNAL HGDIOBJ SelectPenObject(GrafPtr port, HGDIOBJ object);

// Selects the object into source and moves what it displaced into target;
// when the move fails, the displaced object goes back into source. 1 on
// success, else 0.
GRAPHICS_INTERNAL int32_t TransferPortObject(GrafPtr source, GrafPtr target, HGDIOBJ object,
                                             PortSelector selector);

}  // namespace graphics
