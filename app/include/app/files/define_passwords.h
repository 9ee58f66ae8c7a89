// Define Passwords: the passwords of a file, each with its privileges and
// a label, created, changed and deleted by a user with the whole file.
//
// No password is ever shown: a stored password holds nothing from which
// its text can be read back, so each entry carries a label (at most 31
// characters, {23}{5}{5}{entry}{3}) by which the lists show it, and the
// password item starts empty and shows bullets. The check record over the
// passwords is stored again after every write, so that a program stopped
// inside the dialog leaves a file that opens.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/files/group_lists.h"

constexpr int16_t kDefinePasswordsDialog = 24457;
constexpr uint8_t kPasswordLabelMax = 31;
// Errors: no user can access the whole file.
constexpr int16_t kNoFullAccessPassword = 3450;
// What the dialogs answer RunAccessDefinitionDialogs.
enum : int16_t { kAccessDialogsDone = 0, kOpenDefineGroups = 1, kOpenDefinePasswords = 2 };

// An entry's label (length-prefixed, 32 bytes): the stored one, else
// "Password n" with n the entry's serial number. A slot's keys are read
// below the level it stands on: ReadPasswordLabel takes a slot on the
// file's top level, ReadPasswordLabelInLevel one on the passwords level
// {23}{5}{5} (as a password list's walk stands).
void ReadPasswordLabel(slots::Slot file, const EntryKey& entry, uint8_t* label);
void ReadPasswordLabelInLevel(slots::Slot passwords, const EntryKey& entry, uint8_t* label);
// The label a new entry gets when its name is left empty: STR_ 11.5 for
// the blank password, else "Password n".
void DefaultPasswordLabel(const EntryKey& entry, bool blank, uint8_t* label);

// The entry operations, each under the caller's lock on key 23, with the
// check record stored anew. Texts and labels length-prefixed (cut to 31).
// 0, 3851 when the text is another entry's password (nothing written), or
// 808 when the privileges are damaged or no record could be made.
// A new entry in a file with groups gets an empty group list.
int16_t CreatePasswordEntry(DocumentRecord* document, const uint8_t* text, uint16_t bits,
                            const uint8_t* label, EntryKey* entry);
// text empty: the password stays, only its bits and label change.
int16_t ChangePasswordEntry(DocumentRecord* document, const EntryKey& entry, const uint8_t* text,
                            uint16_t bits, const uint8_t* label);
void DeletePasswordEntry(DocumentRecord* document, const EntryKey& entry);
// The stored bits of an entry (0 when its record cannot be read).
uint16_t EntryPrivilegeBits(slots::Slot file, const EntryKey& entry);

// Whether the passwords may be left as they are: 0, 3450 (reported)
// when entries exist and no non-blank one has the whole file, or 1 when
// the user must confirm that they know a password to the whole file.
int16_t CheckPasswordDefinitions(DocumentRecord* document);

// The privilege check boxes and the commands pop-up of dialog 24457.
uint16_t ReadPrivilegeCheckBoxes();
void ShowPrivilegeCheckBoxes(uint16_t bits);

// The dialog; kOpenDefineGroups or kAccessDialogsDone.
int16_t DefinePasswordsDialog(DocumentRecord* document);
// Define Groups (first kOpenDefineGroups) or Define Passwords
// (kOpenDefinePasswords), then whichever the last one asks for.
void RunAccessDefinitionDialogs(DocumentRecord* document, int16_t first);
