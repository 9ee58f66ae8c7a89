// The layouts of a document's file by key and by position, asked of the
// file's host (this copy's own executor for a local file): the layout
// requests that serve local and shared files alike.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// The key's 1-based position in the file's layout order; the key (at
// least 8 bytes) becomes the layout found: the next existing one when
// the key's layout is gone, else the previous one. 0 and an empty key
// when the host gives no answer.
int16_t HostQueryLayout(DocumentRecord* document, uint8_t* layoutKey);
// The key (at least 256 bytes) of the layout at the position; the
// position becomes the one reached (the last layout's beyond the order).
// Position 0 and an empty key when the host gives no answer.
void HostQueryLayoutEntry(DocumentRecord* document, int16_t* position, uint8_t* layoutKey);
