// Character tables of the index languages: how index words, find requests and
// sort keys fold text. A table is a resource of the engine library (type
// "XLAG", id 1000 + language), written in the Macintosh encoding of its
// language's script; languages without a table of their own name another
// language's table.
//
// Layout of a table, 912 bytes; lists are a count byte (at most 15) followed
// by the characters, and per-entry columns are read at base + entry number
// (entries count from 1):
//
//   offset  size
//     0      16   ligatures: characters read as two characters
//    16      16   + k: the first character of ligature k
//    32      16   + k: its second character
//    48      16   word-internal characters: kept inside a word
//    64      16   digit joiners: kept between two digits
//    80      16   contractions: their first characters
//    96      16   + j: the second character of contraction j
//   112      16   + j: the character the pair is read as
//   128      16   + j: the character read after it (0 = none)
//   144     256   display case: the capital shown for the first letter of a
//                 displayed word (accents kept)
//   400     256   index form: the collation weight of each character (0 ends
//                 the text, 0x20 is a blank, digits stand for themselves)
//   656     256   display form: the character shown for each index byte
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstddef>

#include "win/types.h"

constexpr size_t kCharTableBytes = 912;
constexpr size_t kCharListMax = 15;  // characters a list holds after its count

// Offsets of the parts of a table.
constexpr size_t kCharLigatures = 0;
constexpr size_t kCharLigatureFirst = 16;
constexpr size_t kCharLigatureSecond = 32;
constexpr size_t kCharWordInternal = 48;
constexpr size_t kCharDigitJoiners = 64;
constexpr size_t kCharContractions = 80;
constexpr size_t kCharContractionSecond = 96;
constexpr size_t kCharContractionResult = 112;
constexpr size_t kCharContractionFollower = 128;
constexpr size_t kCharDisplayCase = 144;
constexpr size_t kCharIndexForm = 400;
constexpr size_t kCharDisplayForm = 656;

// Copies the character table of an index language into `table` (912 bytes),
// following redirects; a language without a table of its own, or one whose
// redirects run in a circle, gets the English table. The resources are read
// from the module named QXENGINE.DLL. A resource too short to name a language
// or with a list longer than 15 characters is refused as if it were missing.
// FALSE, with `table` untouched, only when not even the English table can be
// had (the library's resources are damaged).
QX_EXPORT BOOL WINAPI LoadCharacterTable(WORD language, BYTE* table);

// For tests: the walk of LoadCharacterTable over any source of XLAG
// resources. `find` gives the bytes of resource `id` and their count in
// `size`, or nullptr when there is no such resource.
typedef const BYTE*(WINAPI* XlagFinder)(void* cookie, WORD id, DWORD* size);
QX_EXPORT BOOL WINAPI ResolveCharacterTable(XlagFinder find, void* cookie, WORD language,
                                            BYTE* table);
