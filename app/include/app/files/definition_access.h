// Who may change a file's definitions (fields, relationships, layouts):
// only the copy of the program that holds the file itself, and on a
// shared file only while no guest has it open.
//
// Thread: the program's main thread only.
#pragma once

#include "app/files/documents.h"

// The document is its own working copy and no confirmation is pending.
bool HasDefinitionAccess(DocumentRecord* document);
// False with error 903 for a file opened as a guest; while guests have a
// shared file open, dialog 530 waits for them (Cancel: false). Tells the
// user itself why it refused.
bool ConfirmExclusiveDefinitionAccess(DocumentRecord* document);
// Takes (access set) or gives up the definition access of a file held here.
void AcquireDefinitionAccess(DocumentRecord* document, bool access);
