// The entries of a preview's page store and where the store lies.
//
// The store is the level of catalogue key 26 in the document's scratch
// file: one level per page (a 4-byte key, the page number big-endian), in
// it one entry per band drawn on the page (a 2-byte key, the entry number
// big-endian, counted from 1), each a 121-byte value. Beside the page
// levels the store keeps the composer's resume state under the 1-byte key
// 0, so that deleting the store also starts the next composition afresh.
//
// Entry bytes (integers big-endian, offsets from the length byte):
//   0  length of the rest, 120
//   1  part index (int16)            3  record key (length byte, 7 bytes)
//  11  vertical position (int16)    13  printed offset of a split part (int16)
//  15  clip shift (int16)           17  page start record (int32)
//  21  record number (int32)        25  deepest sort level (int16)
//  27  band rectangle: left, top, right, bottom (int16 each, layout units)
//  35  measure-first flag           36  band height (int16)
//  38  band top (int16)             40  scan position (81 bytes; its first
//                                       byte the length of a match text)
//
// The store is private to the window: no file keeps it past the session.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "app/slots/key_paths.h"
#include "toolbox/types.h"

constexpr size_t kPageEntryBytes = 121;
constexpr uint8_t kPageEntryLength = 120;
constexpr size_t kPageEntryKeyRoom = 8;
constexpr size_t kPageEntryScanBytes = 81;
// Page numbers run 1 .. kMaxPreviewPage; a wanted page beyond the pages
// counted stands for "the last page".
constexpr int32_t kMaxPreviewPage = 99999999;

struct PageEntry {
    int16_t part = 0;
    std::array<uint8_t, kPageEntryKeyRoom> recordKey{};
    int16_t position = 0;
    int16_t splitOffset = 0;
    int16_t clipShift = 0;
    int32_t pageStartRecord = 0;
    int32_t recordNumber = 0;
    int16_t sortLevel = 0;
    Rect band{};
    uint8_t measureFirst = 0;
    int16_t bandHeight = 0;
    int16_t bandTop = 0;
    std::array<uint8_t, kPageEntryScanBytes> scan{};
};
using PageEntryBytes = std::array<uint8_t, kPageEntryBytes>;

PageEntryBytes EncodePageEntry(const PageEntry& entry);
// None unless the length byte is 120 and the record key's length at most 7.
std::optional<PageEntry> DecodePageEntry(std::span<const uint8_t, kPageEntryBytes> bytes);

// The store's level (one segment, relative to the file's top), a page's
// level inside the store and an entry's key inside a page's level.
KeyPath PageStorePath();
KeyPath PageLevelKey(int32_t page);
KeyPath PageEntryKey(uint16_t entry);
// The page number of a page level's key as a walk gives it ({5, 4, n});
// none for another key.
std::optional<int32_t> PageOfLevelKey(const uint8_t* key);
// The composer's resume state inside the store.
KeyPath ComposerStateKey();
