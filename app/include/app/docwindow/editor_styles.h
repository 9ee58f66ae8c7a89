// Text styles between layout objects, stored values and the shared field
// editor: the codes derived from an object's text flags, the editor's widest
// line at a zoom, the zoom procedures, the port's text style, the style
// mode word of stored styled text, the zoom of style runs, the editor's
// background, and the deletion of its selection without drawing.
//
// ApplyTextAttribute and GetSelectionTextStyle (text_format_calls.h) are
// built here too.
//
// Units: text attributes in layout units (points); editor values in pixels.
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/layout/object_records.h"
#include "app/layout/text_attributes.h"
#include "app/records/value_accessors.h"
#include "toolbox/text_editor.h"

struct DocumentRecord;

// The codes of an object's text flags: justification (0 left, 1 centre, -1
// right, 2 full), line spacing (0 single, 1 double, -1 other), vertical
// alignment (0 top, 1 centre, 2 bottom).
int16_t ObjectLineSpacing(uint16_t textFlags);
int16_t ObjectVerticalAlignment(uint16_t textFlags);
// The height of one line: single the line height, double twice it, else
// the paragraph spacing's adjustment of it; never below 1.
int16_t ObjectLineHeight(uint16_t textFlags, int16_t lineHeight, const void* paraSpacing);

// The widest line the editor lays out for a field at the zoom: the zoomed
// 8000 units when that is 8000 pixels or more, else 32760.
int16_t FieldMaximumWidth(int32_t zoomPercent);

// The zoom procedures (reference: the DocumentRecord*): layout units to
// pixels at the window's zoom, and back.
Fixed ZoomToWindow(intptr_t window, Fixed value);
Fixed UnzoomFromWindow(intptr_t window, Fixed value);

// Font measures of the port after SetPortTextStyle (pixels).
struct PortTextMetrics {
    int16_t ascent = 0;
    int16_t lineHeight = 0;  // ascent + descent + leading
};
// The port's font (through the file's font table), size, face and text
// mode 1 from the attributes, as they are (the caller zooms the size).
PortTextMetrics SetPortTextStyle(DocumentRecord* window, const TextAttributes& attributes);

// The default text style of the attributes for the editor: the system
// font of the file font, face, size (zoomed at the zoom) and RGB colour.
TextStyle EditorStyleOf(DocumentRecord* window, const TextAttributes& attributes,
                        int32_t zoomPercent);

// Style mode bits: the character attributes a run table fixes (low nibble)
// and the paragraph attributes (high byte).
enum : uint16_t {
    kModeFont = 0x01,
    kModeFace = 0x02,
    kModeSize = 0x04,
    kModeColour = 0x08,
    kModeAllCharacter = 0x0F,
};
// The style mode word of runs and a paragraph scrap against the object's
// default style (attributes). With update and exactly one run, the run
// becomes the object's default style instead; with update the object's
// own-paragraph flag follows the result's high byte.
uint16_t SetEditorStyleFromObject(DocumentRecord* window, Handle runs, Handle paraScrap,
                                  TextAttributes* attributes, const LayoutObjectRecord* object,
                                  bool update);

// The accessor's style runs zoomed (zoomIn) or unzoomed, with their ascent
// and line height measured again; its paragraph scrap likewise. Nothing in
// Layout mode at a zoom other than 100 % while the text-scaling preference
// is off.
void ApplyObjectTextStyle(DocumentRecord* window, FieldValueAccessor* accessor, bool zoomIn);

// The editor's background and margins from the field being edited (or the
// attributes' fill when given): pattern kind, colour, margins, a frame
// mode by the edit kind (none with withoutKindBits), the field's scroll
// bar flag; drawing as draw says for the call.
void SetFieldEditorBackground(const TextAttributes* attributes, bool withoutKindBits, bool draw);

// Deletes the selection without drawing.
void DeleteEditorSelection(QTEHandle editor);

// Whether the text-scaling preference is on (text scales with the zoom in
// Layout mode). Tests set it.
bool TextScalingPreference();
void SetTextScalingPreference(bool on);
