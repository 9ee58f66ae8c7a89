// One run of the record conversion: the file, its progress and the
// conventions the steps share, and the bounded reads of old records.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/slots/slots.h"
#include "app/support/progress.h"
#include "engine/intl.h"
#include "engine/key_path.h"
#include "toolbox/file_spec.h"

struct DocumentRecord;

struct ConversionRun {
    DocumentRecord* doc = nullptr;
    slots::Slot file = slots::kNoSlot;  // the new file's top level
    ProgressRef progress = nullptr;
    int32_t done = 0;  // progress steps taken
    // The old file under its own name; empty name when not known.
    FileSpec oldSpec{};
    // The file's converted format record (step 2), and the date order the
    // old file's own formulas were written in: its format record's, the
    // system's only when it had none.
    IntlFormatRec format{};
    uint8_t formulaDateOrder = 0;

    // One progress step.
    void Advance();
};

// A stored old record: its bytes, at most 988 of them. False when missing.
bool ReadOldRecord(slots::Slot slot, const KeyPath& key, std::vector<uint8_t>* out);
// The keys of a level in key order (each a one-segment path); false when a
// key could not be read.
bool LevelKeys(slots::Slot slot, const KeyPath& level, std::vector<std::vector<uint8_t>>* keys);
// The entries of the level (0 when it is missing).
int32_t CountLevelEntries(slots::Slot slot, const KeyPath& level);
// A long value's bytes; false when the key is missing or memory ran out.
bool ReadLongValue(slots::Slot slot, const KeyPath& key, std::vector<uint8_t>* out);
// A length-prefixed text inside a record, at most `limit` characters:
// false when its length byte or its characters lie past the record's end
// or it is longer than the limit.
bool OldText(std::span<const uint8_t> record, size_t offset, size_t limit,
             std::vector<uint8_t>* text);

// The steps, in the order the driver runs them; false when the file holds
// a record the step cannot convert.
bool ConvertFileStatus(ConversionRun& run);
bool ConvertFieldDefinitions(ConversionRun& run);
bool ConvertLayouts(ConversionRun& run);
bool ConvertScripts(ConversionRun& run);
bool ConvertAccessPrivileges(ConversionRun& run);
bool ConvertInputOutputOrders(ConversionRun& run);
// The import and export settings and orders kept in a level (the slot
// positioned there: the file's top level, or a script's own level).
bool ConvertSettingsAndOrders(slots::Slot level);

// An old file reference (134 bytes) stored as a current one: a plain one
// through ConvertOldFileReference with "MARI" when the extension rule
// changed its name, one of the reference library ("EXFS") from the
// library's items; "ZONE" when a zone (length-prefixed) is given. name
// (256 bytes) receives the stored reference's name, empty for an old
// reference without a name. False when the old bytes do not hold their
// fields or the reference could not be stored.
bool ConvertFileReference(ConversionRun& run, std::span<const uint8_t> old, const uint8_t* zone,
                          uint8_t* name);
// The renumbering of a step's code, flags and option bytes (options[0] is
// option byte 1; grown when an option is set past its end).
void RenumberStep(uint8_t* code, uint32_t* flags, std::vector<uint8_t>* options);
// An old type code (0 to 12) as the field's class and type; false past
// the table.
bool OldClassAndType(uint8_t code, uint8_t* fieldClass, uint8_t* type);
