// Writers of a layout's stored object records, least form (what the
// conversion of older files writes): the object array, an object's
// attribute record, its paragraph style, its styled text and its own text,
// each under the layout's level (a path from the file's top level) and
// keyed by the object's own key.
//
// Stored forms (file order, big-endian):
//   {layout}{4}           the object array: 50-byte entries (SwapObjectEntry)
//   {layout}{3}{key}      the attribute record: 18 bytes for a text object
//                         without formats, else 166; words at 0, 2, 4, 8, 14,
//                         16 (text style), 18, 28, 30, 36 (number format),
//                         58 (date format), 104, 110 (time format), 138
//                         (container setting), 140 (graphic attributes);
//                         packed colours at 10, 32, 142 and 148 as they lie
//                         in memory
//   {layout}{22}{key}     the paragraph style: a one-element paragraph scrap
//   {layout}{23}{key}     the object's per-repetition record that older files
//                         keep beside its styled text (a field object's tab
//                         numbers: 16-bit words, big-endian), a sized value of
//                         whole words; the layout's own level 21 is its tab
//                         order and never holds object records
//   {layout}{5}{key}      the object's own text (a long value)
//
// Object keys are counted (a length byte and at most five bytes).
//
// Thread: the program's main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "app/slots/slots.h"
#include "engine/key_path.h"

constexpr size_t kObjectEntryBytes = 50;
constexpr size_t kObjectHeaderBytes = 18, kObjectRecordBytes = 166;
constexpr uint8_t kObjectParaStyles = 22;

// entries: memory-order 50-byte entries; stored in file order.
bool WriteLayoutObjectList(slots::Slot file, const KeyPath& layout,
                           std::span<const uint8_t> entries);
// record: memory order, 18 or 166 bytes.
bool WriteObjectAttributes(slots::Slot file, const KeyPath& layout, const uint8_t* key,
                           std::span<const uint8_t> record);
// paraStyle: a 272-byte paragraph style in memory order; nothing stored for
// the default style of the justification (true).
bool WriteObjectParaStyle(slots::Slot file, const KeyPath& layout, const uint8_t* key,
                          const void* paraStyle, int16_t justification);
// styledText: the old record as stored (big-endian words); an odd last
// byte is dropped, and words past what one sized value holds.
bool WriteObjectStyledText(slots::Slot file, const KeyPath& layout, const uint8_t* key,
                           std::span<const uint8_t> styledText);
bool WriteObjectText(slots::Slot file, const KeyPath& layout, const uint8_t* key,
                     std::span<const uint8_t> text);
