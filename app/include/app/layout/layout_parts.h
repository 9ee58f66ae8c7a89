// The parts of a document's current layout, least form: the stored part
// records read in file order into the document's part list, the default
// parts of a layout that has none, the parts written back with the layout,
// and the body's metrics that browsing keeps.
//
// Stored form: level 10 of the layout's level holds the serial counter
// (key 0) and one level per part named by its serial key; key 2 in it is
// the part's 32-byte record (length byte 31, kind, options, page-break
// count, top, height big-endian; the break field; fill pattern; a byte
// kept; the fill colour as it lies in memory).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "app/records/related_sets.h"

struct DocumentRecord;

enum : uint8_t {
    kPartTitleHeader = 0,
    kPartHeader = 1,
    kPartLeadingGrandSummary = 2,
    kPartTrailingGrandSummary = 6,
    kPartFooter = 7,
    kPartTitleFooter = 8,
};
constexpr uint8_t kLastPartKind = kPartTitleFooter;
// Part option: deleted and kept for undo (not a real part).
constexpr uint16_t kPartDeletedForUndo = 0x0020;

constexpr size_t kPartRecordBytes = 32;
struct PartRecord {
    uint8_t kind = kPartHeader;
    uint16_t options = 0;
    int16_t breakEvery = 0;
    int16_t top = 0;
    int16_t height = 40;
    std::array<uint8_t, 16> breakField{};
    uint8_t fillPattern = 1;  // 1 or less: no fill
    uint8_t kept = 0;
    uint32_t fillColor = 0;  // packed 0x00RRGGBB
};
// None for another length byte or a kind past the last.
std::optional<PartRecord> ParsePartRecord(std::span<const uint8_t, kPartRecordBytes> bytes);
std::array<uint8_t, kPartRecordBytes> PartRecordBytes(const PartRecord& record);

// The part list entry's fill and options (kept in the entry's spare bytes).
PartRecord PartOfEntry(const LayoutPartEntry& entry);
// The part list entry of a part record.
LayoutPartEntry PartEntryOf(const PartRecord& record);

// Reads the stored parts of the current layout into the document's part
// list (nothing when it has one); a layout without parts gets the default
// Header 19, Body 234 and Footer 18. The tops are recomputed.
void LoadPartList(DocumentRecord* document);
// Writes the part list into the layout's level afresh.
void SavePartList(DocumentRecord* document);
void DisposePartList(DocumentRecord* document);
// Appends a part of the kind and height at its place in the kind order.
void AddPartOfKind(DocumentRecord* document, uint8_t kind, int16_t height);
void DefaultPartsForNewLayout(DocumentRecord* document);
void RecomputePartTops(DocumentRecord* document);
// The first real part of the kind; -1 when none.
int16_t FindPartOfKind(const DocumentRecord* document, uint8_t kind);
// Top + height of the last real part; 0 without parts.
int32_t LayoutHeight(const DocumentRecord* document);
// The body's index, top and height (grown to hold its field objects), the
// leading grand summary's height and the widest object's right edge.
void ComputeBodyMetrics(DocumentRecord* document);
// Flips the layout's part labels between a row above each part and a
// column at the left (its vertical-labels option, kept with the layout);
// the labels are laid out again and the caller repaints the content.
void ToggleLabelOrientation(DocumentRecord* document);
