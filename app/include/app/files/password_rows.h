// What a list of a file's passwords shows for one entry: the one place
// that decides how much of a stored password a user is shown.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/slots/slots.h"

// Whether the document's current user has the whole-file privilege (the
// only users who may see passwords).
bool MayShowPasswords(const DocumentRecord* document);
// The row text of the password entry entryKey (a key as a level walk
// gives it) of the
// level the slot stands on ({23}{5}{5}): empty without the whole-file
// privilege or for an unreadable record; "(no password)" for the blank
// password; the typed text of a record kept in the older scrambled form.
// A record in the hashed form keeps nothing from which its text could be
// read back: it shows its label unless it is the blank password. text: 256
// bytes.
void PasswordRowText(DocumentRecord* document, slots::Slot level, const uint8_t* entryKey,
                     uint8_t* text);
