// The character scanner and word breaker over an IndexScanContext, shared by
// indexing, finding, matching and sort keys (internal to the engine).
#pragma once

#include <cstdint>

#include "base/engine_internal.h"
#include "engine/index_scan.h"

namespace engine {

// Loads what a call on field F of the file needs into the context: the
// file's format record (from 2, 13) when another file's is loaded, the
// field's summary when F is given (null or empty: the context's is kept),
// and the character table of the summary's index language when another is
// loaded. False when the file has no format record (the context's file
// number is then cleared), F has no summary, or no table could be loaded.
ENGINE_INTERNAL bool PrepareScanContext(uint16_t file, const uint8_t* fieldKey,
                                        IndexScanContext* context);

// Cuts a field key {c + 1, c, id bytes, ...} to its field id, whose length
// follows from its first byte (the serial-number length marker), dropping a
// repetition suffix.
ENGINE_INTERNAL void CutToFieldId(uint8_t* key);

// Starts a scan of the context's value: position 1, no pending character,
// the first character read.
ENGINE_INTERNAL void StartScan(IndexScanContext* context);
// Reads the next character into context->current (0 at the end): ligatures
// come out as their two letters, contractions as their letter and follower,
// NUL as a blank.
ENGINE_INTERNAL void ScanNextChar(IndexScanContext* context);
// Breaks off the next index word into context->word. False when none is left.
ENGINE_INTERNAL bool ScanNextWord(IndexScanContext* context);

// The sort key of the value in a context already loaded for its field.
ENGINE_INTERNAL void MakeSortKey(IndexScanContext* context, uint8_t* out);

}  // namespace engine
