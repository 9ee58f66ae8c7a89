// The named errors of definitions (fields, relationships, scripts) shown
// with the names they concern, and unique names for copies.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// Shows the message of *code from string list 8, ^0 the display name of
// the object (a field key; none: empty) and ^1 the name given, or for the
// codes that name a field, a script or a relationship by key, that one's
// name. Plain errors show alert 1510 and keep the code; questions (3200 to
// 3210, 3250) clear it when the user goes on, and are skipped (cleared)
// while Shift is held. Codes without a message are left alone.
void ReportNamedError(DocumentRecord* document, const uint8_t* object, int16_t* code,
                      const uint8_t* nameOrKey);

// Answers whether a candidate name is already taken.
using NameTakenTest = bool (*)(void* context, const uint8_t* name);

// Makes *name (256 bytes) a name for a copy: " Copy" appended, or the
// number behind a closing "Copy" raised. Without a test the result is cut
// to maxLength after one pass; with one, a result too long is shortened by
// the user (dialog 5041) and the passes repeat while the test says taken.
void MakeUniqueName(uint8_t* name, uint8_t maxLength, NameTakenTest taken, void* context);
