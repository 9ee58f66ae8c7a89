// The day a file's today-dependent fields were last brought up to date:
// today's short text, and the mark kept at the root of the database file
// (catalogue key 253, "month/day/yy").
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// Today as month "/" day "/" the year's last two digits, without leading
// zeros except the year's (length-prefixed, 256 bytes).
void FormatTodayShort(uint8_t* text);
// Stores today's text as the file's mark: true when the file has a today
// list and the mark was missing or another day (its today list is due).
bool AdvanceTodayMark(DocumentRecord* document);
// Writes today's text as the new file's creation date (2/253).
void StampCreationDate(DocumentRecord* document);
