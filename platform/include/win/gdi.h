// Drawing, every area of it in one include: objects, bitmaps and DIBs,
// device contexts and mapping, regions and the clip, drawing, fonts and
// text, printing and metafiles. A new drawing header joins this list and
// win/windows.h.
#pragma once

#include "win/gdi_bitmaps.h"
#include "win/gdi_device_contexts.h"
#include "win/gdi_drawing.h"
#include "win/gdi_metafiles.h"
#include "win/gdi_objects.h"
#include "win/gdi_printing.h"
#include "win/gdi_regions.h"
#include "win/gdi_text.h"
