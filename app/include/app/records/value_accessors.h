// Resolved field references and value accessors: the in-memory records
// through which field values are named, read and written, the document's
// value hooks, the shared text buffer and the conversion of number, date
// and time texts between two files' formats.
//
// Thread: the program's main thread only (one shared text buffer).
#pragma once

#include <array>
#include <cstdint>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"
#include "engine/field_defs.h"
#include "toolbox/types.h"

struct LayoutObjectRecord;

struct FieldRefRecord {
    DocumentRecord* resolved = nullptr;    // holds the field (a relationship's target)
    DocumentRecord* context = nullptr;     // the reference was resolved from it
    std::array<uint8_t, 6> relationKey{};  // empty for a field of the context file
    std::array<uint8_t, 6> fieldKey{};
    int16_t repetition = 1;
    FieldDefSummary summary{};                   // class 0: the field is missing
    LayoutObjectRecord* layoutObject = nullptr;  // when taken from a layout
};

struct FieldValueAccessor {
    DocumentRecord* document = nullptr;  // whose formats the text follows
    uint8_t* text = nullptr;             // length-prefixed, up to 255 bytes
    Handle value = nullptr;              // the value's bytes, any length
    int32_t length = 0;
    uint16_t reserved = 0;
    Handle styleRuns = nullptr;
    uint16_t styleWord = 0;  // low byte style count; bit 7 fonts mapped; high byte paragraphs
    Handle paragraphs = nullptr;
    int32_t styleOffset = 0;
    uint8_t exactSize = 1;  // the value handle is sized exactly to the value
    uint8_t stylesMapped = 1;
    uint8_t paragraphsSwapped = 1;
};

// Resolution: the record's document holding the field (a relationship's
// target for a related field), its summary and repetition. True when the
// field exists and has the repetition; an unknown relationship gives class
// 0 and repetition count 0.
bool ResolveFieldRef(DocumentRecord* document, const uint8_t* qualified, FieldRefRecord* ref);
// field: the field key with its repetition suffix.
bool ResolveFieldRefByParts(DocumentRecord* document, const uint8_t* relation, const uint8_t* field,
                            FieldRefRecord* ref);

// The reference set to the field and relationship keys (each cut to the
// record's room) with the repetition, and resolved as ResolveFieldRef
// resolves; *relationMissing (none: not wanted) set when the relationship
// cannot be followed.
bool ResolveFieldRefKeys(DocumentRecord* document, const uint8_t* relation, const uint8_t* field,
                         int16_t repetition, FieldRefRecord* ref, bool* relationMissing);

// Sets the repetition when it is 1 to the field's repetition count.
bool SetFieldRefRepetition(FieldRefRecord* ref, int16_t repetition);
// The field's repetition count: its stored count when it repeats, else 1.
uint16_t RepetitionCountOf(const FieldDefSummary& summary);

// Lowers the reference's access byte (0 none, 1 may be modified, 2 read
// only) by the layout's access, the file's read-only state, find-request
// mode and the field's class; a data field whose auto-entered value may not
// be modified is read only unless allowAutoEnterEdit. No access stays none.
void ApplyAccessRules(const RelationInstance* instance, FieldRefRecord* ref,
                      DocumentRecord* layoutDocument, const uint8_t* layoutName,
                      uint8_t allowAutoEnterEdit);

// A given buffer with length 0 gets an empty text.
void InitValueAccessor(uint8_t* text, Handle value, int32_t length, FieldValueAccessor* accessor);
// Frees the style handles; the caller's buffer and handle stay.
void DisposeValueAccessor(FieldValueAccessor* accessor);
// Text, style runs and paragraph styles into the destination's own storage;
// false when memory runs out.
bool CopyValueAccessor(const FieldValueAccessor& source, FieldValueAccessor* destination);

// The shared 255-byte buffer lent to an accessor that has only a handle (up
// to 255 bytes of the value copied in), taken back, or written back into
// the handle (sized as the exact-size byte says).
void BorrowTextBuffer(FieldValueAccessor* accessor);
void ReturnTextBuffer(FieldValueAccessor* accessor);
void FlushTextBuffer(FieldValueAccessor* accessor);
// The style runs' fonts follow the system's font numbers: runs stay as
// they are (no styled text carries file font numbers yet) and the
// accessor's style word is marked mapped.
void MapStyleRunFonts(DocumentRecord* document, FieldValueAccessor* value);

// Installs the instance's document's read hook (which = 1) or store hook (0).
void SetRelationCallback(RelationInstance* instance, uint8_t which, ValueHook hook);
bool CallValueHook(RelationInstance* holder, FieldRefRecord* ref, FieldValueAccessor* accessor,
                   int16_t* error, ValueHook hook);

// Converts a Number, Date or Time text (length-prefixed, in place) from one
// document's formats to another's, when either uses its own formats and
// the two differ. A nil document stands for the system's formats.
// With alternate the text is a find request of a Date field: each of its
// date terms is rewritten (TranslateFindRequest), the rest kept.
void TranslateValueFormat(const DocumentRecord* from, const DocumentRecord* to, uint8_t type,
                          uint8_t* text, bool alternate);
// Converts a Number, Date or Time text (in place) from the formats `from`
// uses to `to`'s formats in use (inUse) or to the format record `to`
// stores (whether in use or not). A nil document stands for the system's.
void TranslateValueToFormats(const DocumentRecord* from, const DocumentRecord* to, uint8_t type,
                             uint8_t* text, bool inUse);
// The accessor's text in the target's formats; its document becomes the
// target. Style information is dropped when the text changes form.
void TranslateAccessorValue(DocumentRecord* target, uint8_t type, bool alternate,
                            FieldValueAccessor* accessor);
// Rewrites each date term of a find request (length-prefixed, in place)
// from one date format into another, except the term "//" (today).
void TranslateFindRequest(uint8_t* text, const IntlFormatRec& from, const IntlFormatRec& to);

// The system's formats, which a nil document stands for: built from the
// locale at start-up and after the system's settings change
// (calc/locale_formats.h: BuildSystemFormats); "," "." "/" ":" before that.
IntlFormatRec& SystemFormat();
