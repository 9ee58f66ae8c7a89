// The checks an open makes before a file is used: its stored privileges
// and password, and the consistency of a file that was not closed
// properly.
//
// Passwords are not kept by files yet: a file whose password level is
// missing or empty is admitted with every privilege a password can grant;
// a file that has passwords is refused (808) until the password dialog
// and its records land.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"

// The privileges a file without passwords grants.
constexpr uint16_t kAllPasswordPrivileges = 0x07FF;

// 0, or the error of a file whose privileges cannot be checked.
int16_t VerifyAccessPrivileges(DocumentRecord* record);
// Whether the record's password (with tryGiven) or the user's (with
// mayAsk) grants the privilege index; sets the record's privileges.
bool EvaluatePassword(DocumentRecord* record, uint8_t privilege, bool tryGiven, bool mayAsk);
// Checks the open file's length and block chains (releasing unused blocks
// of a sound writable file): 0, 805 for a damaged file, or the mapped
// file error.
int16_t CheckFileConsistency(slots::Slot slot);
