// Text objects' symbols and merge fields, and the small services the
// layout drawer uses beside them: the value a field object shows, the band
// overlap test, the drawing context of an object, bitmap blocks and the
// rotation adjustment of printed text.
//
// Symbols are doubled characters: "##" the page number, "@@" the record
// number, "::" the time, "//" the date, two vertical bars the user name;
// a merge field is "<<", a field reference in the character-pair encoding
// (support/nibble_pairs.h), ">>".
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/layout/drawer_state.h"
#include "app/records/field_refs.h"
#include "toolbox/text_editor.h"
#include "toolbox/types.h"

struct DocumentRecord;
struct FieldRefRecord;

// The text object whose text the editor holds: its document and its
// attribute record (memory order; its number, date and time formats).
struct SymbolSource {
    DocumentRecord* document = nullptr;
    const uint8_t* attributes = nullptr;
};

// Replaces the symbols of the editor's text. Without mergeOnly every
// symbol becomes its value (the drawer's state says which). With mergeOnly
// only merge fields change: names set, stored references become the
// fields' display names; names clear, typed names (a field, or
// relationship::field) become stored references, an unknown name staying
// as typed. A replacement left empty on a line of its own takes the
// line's return with it. The editor's layout states are kept.
void ExpandTextSymbols(const SymbolSource& source, QTEHandle editor, bool mergeOnly, bool names);

// The same replacement of every symbol in a plain text (no styles): what a
// text object with symbols draws.
std::string ExpandSymbolsInText(const SymbolSource& source, const std::string& text);

// The stored field references (qualified, kFieldRefRoom bytes each) of the
// merge fields of a plain text, in text order; a merge field holding a
// typed name or anything else is passed over.
std::vector<std::array<uint8_t, kFieldRefRoom>> StoredMergeRefs(const std::string& text);

// From *position, the next place (before end) where a character of set (a
// zero-ended text) is followed by the same character: true, with
// *position there and *symbol the character.
bool FindNextSymbol(const uint8_t* text, int32_t end, const char* set, int32_t* position,
                    uint8_t* symbol);

// The text a field object shows (out: 256 bytes) and the field type to
// format it by (0: none): its name in the field-names state, nothing in
// the no-data state, the missing-file or missing-field text for a field
// that is gone, a sample where a sample is drawn and the field is empty,
// else the value of the drawn record (or portal row).
uint8_t GetFieldDisplayValue(DocumentRecord* document, FieldRefRecord* ref, uint8_t* out);

// Whether the drawer's current band has its top or its bottom strictly
// between the rectangle's top and bottom; false without a band.
bool BandOverlapsRect(const Rect& rect);

// For an object of kind 2: its first (or, with second, its second) context
// becomes the drawer's current context.
void SelectObjectContext(const DrawnObject& object, bool second);

// One block: a 40-byte bitmap information header (little-endian), colours
// 4-byte colour entries and the pixel bits, rows padded to 32 bits (dib)
// or 16 bits. False, nothing allocated, when the block would pass the
// memory manager's largest block or memory is short.
bool NewBitmapBuffer(bool dib, int16_t bitsPerPixel, int16_t planes, int32_t colours, int32_t width,
                     int32_t height, int32_t* rowSize, Handle* block, uint8_t** bits);

// While printing or previewing, for a text object: keeps the style's
// flags word in the object; at 90 or 270 degrees the style's bits 0x10 and
// 0x20 come from that copy exchanged. With frame, the object's frame-side
// flags are set and, for an offset outside -1..1, the style gets 0x8000
// and the sides the rotation turns away are cleared.
void AdjustRotatedText(DrawnObject* object, TextStyle* style, bool frame);
