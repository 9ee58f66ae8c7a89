// Value-list readers: a value list is a named object of kind 5 whose "VDEF"
// flavour holds its 40-byte definition (flags word big-endian, then the
// values field, the second field and the source file) and whose "LIST"
// flavour holds the custom values, lines ended by returns (13). A reader
// walks the lines forwards or backwards, or for a list of a field's values
// the entries of an index (record_sets.h): each entry's text is the first
// line of the field's value in the entry's first record that gives the
// entry's word; the values are followed by up to two special items,
// "Other..." then "Edit..." (never for a field's values).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/files/documents.h"
#include "app/records/record_layer_state.h"
#include "app/records/record_sets.h"
#include "app/records/relation_instance.h"
#include "app/records/value_accessors.h"
#include "engine/key_path.h"
#include "toolbox/types.h"

constexpr size_t kValueListDefinitionSize = 40;
// Definition flags.
constexpr uint16_t kValuesFromField = 0x0001;
constexpr uint16_t kShowSecondField = 0x0002;
constexpr uint16_t kOrderedByValues = 0x0004;  // a reader's copy only: no second field's index
// Where the definition keeps its parts.
constexpr size_t kValuesFieldAt = 2, kSecondFieldAt = 18, kSourceFileAt = 34;

enum : int16_t {
    kValueListNoSource = 100,   // the source file cannot be opened
    kValueListNoField = 102,    // a field of the definition cannot be resolved
    kValueListNoIndex = 3153,   // the ordering field has no index
    kValueListMissing = 3154,   // the definition cannot be read
    kValueListNoInstance = -1,  // no record access over the source file (0xFFFF)
};

struct ValueListReader {
    std::array<uint8_t, kValueListDefinitionSize> definition{};  // flags in memory order
    uint16_t flags = 0;
    Handle values = nullptr;   // the custom values text
    int32_t linePosition = 0;  // byte offset of the current line; 0 before the first
    int32_t lineLength = -1;   // of the current line; -1 none
    uint8_t pastEnd = 0;       // the last step ran off the end: no current item
    uint8_t otherEnabled = 0;  // "Other..." follows the values
    uint8_t editEnabled = 0;   // "Edit..." follows; never for a field's values
    uint8_t onOther = 0;       // the current item is "Other..."
    uint8_t onEdit = 0;        // the current item is "Edit..."
    // Values go into the target document's formats in use (1) or the
    // formats it stores values in (0); display texts always in use.
    uint8_t valueFormats = 0;
    DocumentRecord* listDocument = nullptr;
    DocumentRecord* targetDocument = nullptr;  // whose formats values are given in
    FieldRefRecord target{};                   // the field the values are for
    bool hasTarget = false;
    // A field's values: the file holding the fields, the two fields, the
    // entries of the ordering field's index, the access to their records,
    // the buffer values are read into, and the current entry (its record
    // key and index word as returned keys; empty when none).
    DocumentRecord* sourceDocument = nullptr;
    FieldRefRecord valuesField{};
    FieldRefRecord secondField{};
    RecordSet* entries = nullptr;
    RelationInstance* instance = nullptr;
    Handle itemText = nullptr;
    std::array<uint8_t, kReturnedKeyRoom> matchKey{};
    std::array<uint8_t, kReturnedKeyRoom> indexKey{};
};

// A new reader before the first item, or 3154 when the definition or the
// values cannot be read; for a field's values 100 (no source file), -1 (no
// record access), 102 (no second field), 3153 (no index) or the record
// set's error. target:
// the field the values are for, or none (Text). otherEnabled, editEnabled:
// the special items offered after the values. valueFormats: see the
// reader's field. quiet: a source file that cannot be opened is not
// reported (callers with nobody to ask, such as plug-ins).
int16_t OpenValueList(DocumentRecord* listDocument, DocumentRecord* targetDocument,
                      const uint8_t* idKey, ValueListReader** reader, const FieldRefRecord* target,
                      uint8_t otherEnabled, uint8_t editEnabled, uint8_t valueFormats = 0,
                      bool quiet = false);
void CloseValueList(ValueListReader* reader);
// Start-up: no value list was opened yet (RecordState().lastValueList).
void ResetLastValueList();
// Before the first item.
void ResetValueListReader(ValueListReader* reader);
// Past the last item: a step back gives the last one.
void SeekValueListReaderToEnd(ValueListReader* reader);
// Moves by count items (negative backwards, 0 the current one again);
// false when the walk ran off either end (the reader is then past its end;
// run off backwards, before its first line). Outputs (256 bytes each, or
// none): the value and display text in the target's formats, and the sort
// key by the target field; a special item gives its own text and the sort
// key FF FE ("Other...") or FF FF ("Edit..."), and sets its flag (isOther,
// isEdit: bytes, or none; 0 for every other item).
bool StepValueListReader(ValueListReader* reader, int32_t count, uint8_t* value, uint8_t* sortKey,
                         uint8_t* display, uint8_t* isOther, uint8_t* isEdit);
// The next (step 1) item's value; false at the end.
bool CollectValueListItems(ValueListReader* reader, int32_t step, uint8_t* item);
// Whether the items are a field's values; whether they are ordered by the
// second field (shown, and its index found).
bool ValueListUsesField(const ValueListReader* reader);
bool ValueListOrderedBySecondField(const ValueListReader* reader);
// The number (from 1) of the first of a field's values whose index word
// is the text's sort key by the ordering field, found by walking the index
// alone (no record is read); 0 when none is, and always for custom values.
// text: a length-prefixed string. The reader is left before its first item.
int32_t FindValueListEntry(ValueListReader* reader, const uint8_t* text);
// The text becomes its sort key: by the target field for custom values, by
// the field that orders a field's values.
void ValueListSortKey(ValueListReader* reader, uint8_t* text);

// ---- Definitions ------------------------------------------------------------------------
// A definition in memory keeps its flags word in the machine's order; one
// read from or about to be stored in a file keeps it big-endian. The other
// 38 bytes are the same in both.

// Exchanges the two bytes of the word in place; the swapped word.
uint16_t SwapShortInPlace(uint8_t* word);
// The flags of a definition in memory order.
uint16_t ValueListFlags(const uint8_t* definition);
void SetValueListFlags(uint8_t* definition, uint16_t flags);

// The list's definition (40 bytes, flags in memory order). False, the
// destination untouched, for an empty or unknown id key, a "VDEF" value of
// any size but 40, or one whose field references or source key claim more
// bytes than their room. refresh: a guest fetches a value its copy lacks
// (reads always do so once).
bool ReadValueListDefinition(DocumentRecord* document, const uint8_t* idKey, uint8_t* definition,
                             bool refresh);
// The list's custom values ("LIST") in a new handle owned by the caller;
// none and false when they cannot be read.
bool ReadValueListValues(DocumentRecord* document, const uint8_t* idKey, Handle* values,
                         bool refresh);
// Whether the list can be read and takes its values from a field.
bool ValueListIdUsesField(DocumentRecord* document, const uint8_t* idKey);

// The open document holding the definition's fields: the list's own when
// the definition names no source file (no file reference is touched), else
// the file its reference names, opened when it is not open yet. Without
// quiet a file that cannot be opened is reported; with forget the
// document's remembered location of the file is dropped first, so that it
// is looked for again.
bool OpenValueListSource(DocumentRecord* document, const uint8_t* definition, bool quiet,
                         bool forget, DocumentRecord** source);
// The placeholder shown for a list that cannot be opened with that error
// (256 bytes, empty for most errors).
void MissingItemText(int16_t error, uint8_t* text);
