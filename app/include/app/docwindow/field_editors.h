// Loading styled text into an editor: a field's value with its object's
// font, size, face, colour, alignment, spacing, rotation and paragraph
// style.
//
// Style runs of stored values are untrusted: the editor's own checked
// readers refuse a damaged run table (the text then goes in unstyled) and
// font numbers outside the file's font table read as its default font.
//
// Units: the rectangle in window pixels; attributes as the caller zoomed
// them (the size in pixels for the call).
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/layout/object_records.h"
#include "app/layout/text_attributes.h"
#include "app/records/value_accessors.h"
#include "toolbox/text_editor.h"

struct DocumentRecord;

// The editor's expansion mode for a text field without its own scroll bar
// (it grows downwards); 0 for the others.
constexpr int16_t kGrowDownMode = 2;

// Sets the editor up on the accessor's text, runs and paragraphs at the
// rectangle (destination and view), with the attributes' default style,
// justification, spacing, vertical alignment and the object's rotation;
// the object's own paragraph style over the text when it has one, and the
// default style over the attributes the stored runs do not fix. Lays the
// text out once at the end; drawing is restored as it was.
void LoadFieldIntoEditor(QTEHandle editor, DocumentRecord* window, FieldValueAccessor* accessor,
                         const TextAttributes& attributes, const LayoutObjectRecord* object,
                         const Rect& rect, int16_t mode);
