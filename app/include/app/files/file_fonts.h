// The font table of a database file: styles stored in the file name fonts
// by small indexes into a table kept in the file (index -> font name),
// which the open document maps to local font numbers. Stored form and keys:
// docs/FILE_FORMAT.md. New fonts are numbered under an exclusive host lock
// on the table, so that every copy sharing the file agrees on the indexes.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "toolbox/types.h"

// Bit 15 of a mapped font number: the name was not installed and the
// number is a substitute's.
constexpr uint16_t kSubstituteFont = 0x8000;

// Reads the table when the document is opened (a writable local file
// without one gets an empty table); DisposeFileFontTable frees it.
void BuildFileFontTable(DocumentRecord* document);
void DisposeFileFontTable(DocumentRecord* document);
// The stored index of a local font number, adding the font to the file's
// table when it is missing; 0 without a table, or when a read-only
// document does not hold the font.
int16_t FileFontIndex(DocumentRecord* document, int16_t font);
// The local font number of a stored index (entries added since the table
// was read are loaded first); 1 without a table, the default font for an
// index the stored table does not reach.
int16_t LoadFileFontTable(DocumentRecord* document, int16_t index);
// Whether the index's font is installed (not a substitute).
bool IsFontIndexExact(DocumentRecord* document, int16_t index);

// The local font number of a length-prefixed name (a code-set byte below 5
// at its end is dropped); for a missing font its configured substitute, or
// the substitute's, or the default font, with bit 15 set.
int16_t FontNumberForName(const uint8_t* name);
int16_t FontSubstitute(const uint8_t* name);

// Frees the handle and clears the variable.
void DisposeHandleVar(Handle* handle);
