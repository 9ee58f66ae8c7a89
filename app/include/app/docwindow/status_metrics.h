// The status area's measures: its scale (the status font's line height
// over 13, at least 1), its width, the scroll bars' thickness, and the
// table of its items' rectangles read from the resource library (resource
// "FILLRECTDATA" 300: 44 records of four little-endian signed 16-bit
// numbers, left, top, right, bottom; 36 items, then 8 tools) and scaled.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "toolbox/types.h"

// Item ids of the status area.
enum StatusItem : uint8_t {
    kItemLayoutsPopUp = 0,
    kItemSeparator = 1,
    kItemNumberBox = 12,
    kItemUpperPage = 13,
    kItemLowerPage = 14,
    kItemSlider = 15,
    kItemSliderTrack = 16,
    kItemBook = 17,
    kItemFieldTool = 18,
    kItemPartTool = 19,
    kItemBottomRow = 21,
    kItemZoomBox = 23,
    kItemZoomOut = 24,
    kItemZoomIn = 25,
    kItemStatusToggle = 26,
    kItemModePopUp = 27,
    kItemPartLabel = 28,
    kItemFindButton = 29,
    kItemOmitBox = 30,
    kItemSymbolsLabel = 31,
    kItemSymbolsPopUp = 32,
    kItemPausedLabel = 33,
    kItemContinue = 34,
    kItemCancel = 35,
    kItemNone = 36,
};
inline constexpr size_t kStatusItemCount = 36, kStatusToolCount = 8;
inline constexpr size_t kStatusTableBytes = (kStatusItemCount + kStatusToolCount) * 8;

struct StatusItemTable {
    std::array<Rect, kStatusItemCount> items{};
    std::array<Rect, kStatusToolCount> tools{};  // tools 1 ... 8 at 0 ... 7
};
// The table of the resource's bytes; none unless exactly 352 bytes.
std::optional<StatusItemTable> ParseStatusItemTable(std::span<const uint8_t> bytes);
// Every coordinate times the scale, rounded.
StatusItemTable ScaleStatusItemTable(const StatusItemTable& table, double scale);

struct StatusMetrics {
    double scale = 1.0;
    int16_t areaWidth = 68;     // 68 x scale
    int16_t barThickness = 16;  // the larger of the system's bar width and the line height + 4
    int16_t lineHeight = 13;
    StatusItemTable table{};  // scaled; all zero while the resource is missing
    // Context help: an index per item id 0 ... 36 (resource "HLPX" 1100).
    std::array<uint8_t, kStatusItemCount + 1> helpIndex{};
};
StatusMetrics& StatusGeometry();
// The measures of a status font line height and a system bar width.
StatusMetrics MeasureStatusMetrics(int16_t lineHeight, int16_t systemBarWidth);
// Start-up: the font measured, the table loaded (left all zero when the
// resource is missing). Shut-down frees nothing of its own.
void InitStatusArea();
void DisposeStatusArea();
// A rectangle times the scale, rounded.
Rect ScaleRect(const Rect& r, double scale);
