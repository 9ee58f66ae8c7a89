// Change Password: the user of an open file replaces the password the file
// was opened with; its privileges and groups stay. A guest's change is
// carried out by its host (request 57).
//
// Thread: the program's main thread only.
#pragma once

#include "app/files/documents.h"

constexpr int16_t kChangePasswordDialog = 526;
// Failed tries after which the dialog ends.
constexpr int kChangePasswordTries = 3;

// The whole command for the document; failures are reported.
void ChangePassword(DocumentRecord* document);
