// The kinds of layout objects the drawing tells apart, and where a
// graphic shape keeps its pen and fill in its entry.
//
// A shape (line, rectangle, rounded rectangle, oval) has no attribute
// record: its pen and fill live in the entry's kind bytes, which the
// stored form keeps as they are. A group runs from its begin object to the
// matching end object; a begin object that carries a script step (a step
// code other than 0) is a button, drawn bevelled, whose members are its
// label.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <cstring>

#include "app/layout/layout_lists.h"

enum : uint8_t {
    kLayoutFieldObject = 0,
    kLayoutTextObject = 1,
    kLayoutPictureObject = 2,
    kLayoutLineObject = 3,
    kLayoutRectObject = 4,
    kLayoutRoundRectObject = 5,
    kLayoutOvalObject = 6,
    kLayoutGroupBegin = 8,
    kLayoutGroupEnd = 9,
    kLayoutPortalObject = 11,
};

// State bits: redraw marks of a partial pass; hidden (deleted and kept for
// undo: never drawn, never hit).
constexpr uint8_t kObjectRedrawBits = 0x04 | 0x08 | 0x10;
constexpr uint8_t kObjectDeletedForUndo = 0x80;

// A text object's flags (its first kind word): its text holds symbols or
// merge fields, replaced when it is drawn.
constexpr uint16_t kTextHasSymbols = 0x08;

// Pattern numbers of the program's pattern list: 1 none, 2 solid.
constexpr uint8_t kPatternNone = 1, kPatternSolid = 2;

struct ShapeStyle {
    uint8_t penWidth = 1;  // pixels at 100 %; 0 no frame
    uint8_t penPattern = kPatternSolid;
    uint8_t fillPattern = kPatternNone;
    uint8_t penColor[3] = {0, 0, 0};         // red, green, blue
    uint8_t fillColor[3] = {255, 255, 255};  // red, green, blue
};

// Kind bytes 0-2: pen width, pen pattern, fill pattern; kind bytes 3-5:
// the pen colour; step-option bytes 0-2: the fill colour.
inline ShapeStyle GetShapeStyle(const LayoutObjectEntry& e) {
    ShapeStyle s;
    s.penWidth = e.kindBytes[0];
    s.penPattern = e.kindBytes[1];
    s.fillPattern = e.kindBytes[2];
    std::memcpy(s.penColor, e.kindBytes + 3, 3);
    std::memcpy(s.fillColor, e.stepOptions, 3);
    return s;
}
inline void SetShapeStyle(LayoutObjectEntry* e, const ShapeStyle& s) {
    e->kindBytes[0] = s.penWidth;
    e->kindBytes[1] = s.penPattern;
    e->kindBytes[2] = s.fillPattern;
    std::memcpy(e->kindBytes + 3, s.penColor, 3);
    std::memcpy(e->stepOptions, s.fillColor, 3);
}
