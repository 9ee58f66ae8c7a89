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
// A length-prefixed text inside a record, at most `limit` characters:
// false when its length byte or its characters lie past the record's end
// or it is longer than the limit.
bool OldText(std::span<const uint8_t> record, size_t offset, size_t limit,
             std::vector<uint8_t>* text);

// The steps, in the order the driver runs them; false when the file holds
// a record the step cannot convert.
bool ConvertFileStatus(ConversionRun& run);
bool ConvertFieldDefinitions(ConversionRun& run);
bool ConvertAccessPrivileges(ConversionRun& run);
bool ConvertInputOutputOrders(ConversionRun& run);
