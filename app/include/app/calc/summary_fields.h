// Summary fields: one value over the found set (or, for running totals and
// counts and fractions, up to or at one record), computed on demand with a
// progress display the user may cancel, and kept as result text in the
// found-set file's result cache (catalogue key 9 of the document's fifth
// slot) until the records, the found set or the order change.
//
// Cache keys under 9: {0, summarized field} the total of a field over the
// found set (shared by every Total and Fraction over it); {0, summary
// field} any other kind's result; {255, summary field, record} a running
// value up to that record (a checkpoint every 100 records). Every value is
// the result as shown, or "?" for a computation that was cancelled or not
// allowed (recomputed by the next request that may compute).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// Request modes.
enum : uint8_t {
    kSummaryCompute = 0,     // compute what is not cached
    kSummaryCachedOnly = 2,  // nothing is computed, except a Fraction of total
    kSummaryPrinting = 3,    // as kSummaryCompute
    kSummaryAtLevel = 4,     // `part` is a sort level, not a layout part
};

// The summary field's value for the record as text of the result type
// (2 Number, 3 Date, 4 Time; any other type gives only Count a value) into
// text (length-prefixed, 256 bytes). part: the layout part holding the
// field object, -1 for the record itself. scan: the caller's sorted scan
// or -1. 1 when the user cancelled, else 0. An empty found
// set, a missing definition or an unresolvable field give an empty text.
int16_t ComputeSummaryValue(DocumentRecord* document, const uint8_t* recordKey,
                            const uint8_t* field, int16_t part, uint8_t* text, uint8_t mode,
                            uint8_t resultType, int16_t scan);

// Sort levels: a level n > 0 is the n-th entry of the found set's sort
// order that the record sort does not skip; -1 the record itself, 0 the
// whole found set.
constexpr int16_t kSortLevelNone = -2;  // an unsorted file, or no sort field
constexpr int16_t kSortLevelKeep = -4;  // given on entry: kept when nothing is found
// The sort level of the field (relation: its relationship, empty for the
// file's own) into *level: kSortLevelNone when the file is unsorted or the
// field sorts nothing, unless *level was kSortLevelKeep.
void FindSortFieldIndex(DocumentRecord* document, const uint8_t* relation, const uint8_t* field,
                        int16_t* level);
// The sort level of part `part` of the document's current layout: a
// sub-summary's break field's, the body's and no part's -1 (the record),
// any other part's 0. False for a sub-summary whose field sorts nothing
// (the set unsorted, or sorted by other fields).
bool ComputeBreakLevels(DocumentRecord* document, int16_t part, int16_t* level);

// Drops every result and clears the document's summaries-dirty flag.
void InvalidateSummaries(DocumentRecord* document);
// Drops every result but those of the whole found set (which no order
// changes), and the scratch file's temporary order results.
void ClearSummaryResults(DocumentRecord* document);
// Drops the results that depend on one summary field's values: its own,
// its summarized field's total, its running values, and, in a sorted file,
// every group and running result. The window is told to draw summaries
// again.
void InvalidateSummaryField(DocumentRecord* document, const uint8_t* field);

// Process-wide: whether summaries may be computed (cleared by a cancel in
// batch mode or an aborted print job; set again by the idle routine and
// when a batch of drawing starts), and batch mode (printing, drawing
// layouts, opening a file).
void SetSummaryComputingAllowed(bool allowed);
bool SummaryComputingAllowed();
void SetSummaryBatchMode(bool batch);
// Tests: both flags as at start-up.
void ResetSummaryFlagsForTest();
