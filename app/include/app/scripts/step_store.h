// A script's stored steps, least form (what the conversion of older files
// writes until scripts are edited and run here): the step records under
// numbered keys of the script's level 5, the option record kept with a
// step, the long values kept under key 7 followed by the step's text, and
// the scripts' order, name index and display names.
//
// A step record (file order): a length byte, the step code, the 32-bit
// flags big-endian, then the step's bytes at 6 (at 22 when the flags have
// any of 0x10001); with flag 0x08 the name of its file reference
// (length-prefixed) at 22. Records of a step are at most 256 bytes stored
// (they are read into 558-byte step records).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/slots/slots.h"
#include "engine/key_path.h"

struct ScriptStepRecord {
    uint8_t code = 0;
    uint32_t flags = 0;
    std::vector<uint8_t> data;
    std::array<uint8_t, 16> referenceName{};  // length-prefixed, with flag 0x08
};

constexpr uint32_t kStepFileFlag = 0x08;
constexpr uint32_t kStepDataHighFlags = 0x10001;
constexpr size_t kStepDataAt = 6, kStepHighDataAt = 22, kStepReferenceAt = 22;
constexpr size_t kStepOptionRecordSize = 270;
// Inside a script's level: the steps, their option records, the values.
constexpr uint8_t kScriptStepsLevel = 5, kScriptOptionRecords = 13, kScriptStepValues = 7;
// A script's own record kept at key 17 of its level.
constexpr uint8_t kScriptOwnRecord = 17;

// The stored bytes of a step; empty when its bytes do not fit a record.
std::vector<uint8_t> ScriptStepBytes(const ScriptStepRecord& step);
// The step as number (from 0) of the script at path (from the file's top);
// false when it does not fit or the store refused.
bool PutScriptStep(slots::Slot file, const KeyPath& script, uint16_t number,
                   const ScriptStepRecord& step);
// The step's 270-byte option record, its bytes as given.
bool PutStepOptionRecord(slots::Slot file, const KeyPath& script, uint16_t number,
                         std::span<const uint8_t, kStepOptionRecordSize> record);
// The key of a step's long value: key 7 followed by the step's text.
KeyPath StepValueKey(const KeyPath& script, std::span<const uint8_t> text);
// Adds a script's key (a one-segment key path, as the order holds it) to the scripts' order under
// the number after the last one (0 when none), and its name to the name index and the display
// names. False when the store refused.
bool ListNewScript(slots::Slot file, const uint8_t* key, const uint8_t* name);
