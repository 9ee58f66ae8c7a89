// Spelling as the user types, least form: which windows' field editors
// take it, the hook each typed key passes, where the word before the
// insertion point starts, and the check of the word typed last when a
// field is left. Each names itself (a key with its character) in the call
// log until the speller's word checks are reached from here.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// The window's mode that turns spelling as the user types off.
constexpr int16_t kSpellAsYouTypeOff = 8;

// Whether a window is given and its field entry is spelled as typed.
bool IsSpellableEditor(const DocumentRecord* window);
// One key typed into the active editor (its character in the low byte).
void SpellTypedKey(uint16_t key);
// Remembers where the word before the insertion point of the active
// editor starts (after a click or a change made from elsewhere).
void FindLastWordStart();
// Checks the word typed last (a field is left with its value stored).
void SpellCheckLastWord();
