// Painting a document window's content by its mode: the record display in
// Browse and Find, the page with its objects in Layout, the page in
// Preview, and the "Access Denied" page of a window whose layout the
// password may not see. The page background that Layout and Preview share:
// the white page, the printer margins in a light grey, and grey beyond the
// document.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "toolbox/types.h"

// Paints the content; the caller has set the window's update region.
void DrawContent(DocumentRecord* document);
void DrawAccessDenied(DocumentRecord* document);
void DrawLayoutContent(DocumentRecord* document);
void DrawPageBackground(DocumentRecord* document);
// Layout's document origin: the ruler band when graphic rulers are shown,
// and zoom / 200 pixels above 100 %.
void GetLayoutOriginOffsets(const DocumentRecord* document, int16_t* rulerOffset,
                            int16_t* zoomOffset);
// The page's margins in layout units (left, top, right, bottom): the
// layout's fixed margins when it uses them, else the printer's.
Rect PageMargins(const DocumentRecord* document);
// Set while DrawContent paints (summaries computed meanwhile that cannot
// complete show "?").
bool ContentPainting();

// The grey around a page: mid grey, or light grey when the window frame
// is drawn in the screen's nearest colour to mid grey (both COLORREFs), so
// that the area stays apart from the frame.
RGBColor SurroundingGrey(uint32_t frameColour, uint32_t nearestMidGrey);
// The text of the page shown without access, and where its box lies
// (pixels from the record area's top-left).
inline constexpr int16_t kDeniedLeft = 100, kDeniedBaseline = 111;
