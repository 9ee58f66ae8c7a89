// Where a container's picture goes in its field's frame (the field's
// picture format: reduce, enlarge, keep proportions, alignment), and
// pictures drawn by the outside movie platform.
//
// Units: pixels of the current port.
// Thread: the program's main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolbox/types.h"
#include "win/gdi_objects.h"
#include "win/types.h"

// Picture format bits of a field or graphic object.
enum : uint16_t {
    kPictureReduce = 0x01,        // a picture larger than the frame is made smaller
    kPictureEnlarge = 0x02,       // a picture smaller than the frame is made larger
    kPictureProportional = 0x04,  // keep the proportions while scaling
    kPictureAlignLeft = 0x08,
    kPictureAlignTop = 0x10,
    kPictureAlignRight = 0x20,
    kPictureOwnColours = 0x40,
    kPictureAlignBottom = 0x80,
};
// Where a field's attribute record (memory order) keeps its picture format word.
constexpr size_t kFieldPictureFormatOffset = 138;

// The rectangle the picture of frame picture takes in destination: scaled
// when it is too big and may be reduced, or too small and may be enlarged
// (keeping its proportions with kPictureProportional; otherwise it fills
// the destination and is not aligned), else at its own size; aligned by
// the format's bits, centred on an axis that has none (halves truncated).
Rect PlacePicture(const Rect& picture, const Rect& destination, uint16_t format);

// The rectangle in device coordinates of the context.
void LPtoDPRect(HDC dc, Rect* rect);

// Draws a PICT through the movie platform into rect of the current port: a
// copy of the picture in a movable global block, the port's clip region
// dropped when it has one (the platform clips by itself). The platform's
// result; -108 when the copy cannot be made.
OSErr DrawPictureThroughQuickTime(Handle pict, const Rect& rect);
