// Value-list readers over custom values: a value list is a named object of
// kind 5 whose "VDEF" flavour holds its 40-byte definition (flags word
// big-endian, then the values field, the second field and the source file)
// and whose "LIST" flavour holds the custom values, lines ended by returns
// (13). A reader walks the lines forwards or backwards, followed by up to
// two special items, "Other..." then "Edit...". Lists whose values come
// from a field's index are not read here: opening one answers 3153.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/files/documents.h"
#include "app/records/value_accessors.h"
#include "toolbox/types.h"

constexpr size_t kValueListDefinitionSize = 40;
constexpr uint16_t kValuesFromField = 0x0001;  // definition flags

enum : int16_t {
    kValueListNoIndex = 3153,  // the ordering field has no index
    kValueListMissing = 3154,  // the definition cannot be read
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
    DocumentRecord* listDocument = nullptr;
    DocumentRecord* targetDocument = nullptr;  // whose formats values are given in
    FieldRefRecord target{};                   // the field the values are for
    bool hasTarget = false;
};

// The result of the last OpenValueList.
extern int16_t LastValueListError;

// A new reader before the first item, or 3154 when the definition or the
// values cannot be read (3153 for a list of a field's values). target:
// the field the values are for, or none (Text). otherEnabled, editEnabled:
// the special items offered after the values.
int16_t OpenValueList(DocumentRecord* listDocument, DocumentRecord* targetDocument,
                      const uint8_t* idKey, ValueListReader** reader, const FieldRefRecord* target,
                      uint8_t otherEnabled, uint8_t editEnabled);
void CloseValueList(ValueListReader* reader);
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
// The text becomes its sort key by the target field.
void ValueListSortKey(ValueListReader* reader, uint8_t* text);
