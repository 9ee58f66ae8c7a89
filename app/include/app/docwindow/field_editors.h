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

// An object's text attributes from its attribute record (font, size,
// face, paragraph flags, colour); an object without a record (index -1 or
// no size) keeps the defaults.
TextAttributes ObjectTextAttributes(const LayoutObjectRecord& object);

// Sets the editor up on the accessor's text, runs and paragraphs at the
// rectangle (destination and view), with the attributes' default style,
// justification, spacing, vertical alignment and the object's rotation;
// the object's own paragraph style over the text when it has one, and the
// default style over the attributes the stored runs do not fix. Lays the
// text out once at the end; drawing is restored as it was.
void LoadFieldIntoEditor(QTEHandle editor, DocumentRecord* window, FieldValueAccessor* accessor,
                         const TextAttributes& attributes, const LayoutObjectRecord* object,
                         const Rect& rect, int16_t mode);

// A text object of the window's current layout edited in the editor: its
// stored text and runs loaded, the runs zoomed by the window's zoom, at the
// rectangle (window pixels) with the object's attributes. False, the editor
// left empty, when the text cannot be read into memory.
bool LoadTextObjectIntoEditor(QTEHandle editor, DocumentRecord* window,
                              const LayoutObjectRecord& object, const Rect& rect);
// The editor's whole text written back as the object's text: its runs
// unzoomed and held against the object's default style (runs that only
// repeat it are not stored). When the runs cannot be copied only the plain
// text is written. False when nothing could be written.
bool SaveEditorToTextObject(QTEHandle editor, DocumentRecord* window,
                            const LayoutObjectRecord& object);
