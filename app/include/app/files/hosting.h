// Hosting open files: a multi-user file held here is offered to the other
// copies (its `hosted` byte set, its sharing header naming this station,
// its name published through the networking module), and commands that
// need a file to themselves wait until its guests have closed it.
//
// Thread: the program's main thread only.
#pragma once

#include "app/files/documents.h"
#include "app/support/list_control.h"

// Hands the names of the local hosted files (cut to 31 characters, the 50
// first in ascending order) to the networking module; nothing before the
// list's buffer exists. A failure is reported as 4005 at most once a minute.
void PublishHostedFiles();
// For a file that is its own working copy only: exclusive and hosted waits
// for the guests (WaitForGuestsToClose) and the file stops being hosted;
// not exclusive and not hosted hosts it (header written). Then the list is
// published again while a networking module runs.
void AcquireDefinitionAccess(DocumentRecord* document, bool exclusive);
// The file is its own working copy and not hosted.
bool HasDefinitionAccess(DocumentRecord* document);
// The number of guests of a file held here (0 for a guest's copy); with a
// list, the list gets one row per connected guest with its user name.
int ListGuests(DocumentRecord* document, ListHandle list);
// False with error 903 for a guest's copy. Otherwise the file stops being
// hosted and, while it has guests, dialog 530 lists them (Ask sends them
// the close request and beeps; Cancel gives up) as they are served. True
// once none is left: the header is cleared. Cancelled: hosted again.
bool WaitForGuestsToClose(DocumentRecord* document);

// A command that needs the file to itself: false (the user told why) for a
// guest's copy or when the wait for the guests was cancelled.
bool TakeFileToItself(DocumentRecord* document);
// Gives the file back after such a command: hosted again unless it is
// single-user.
void GiveFileBack(DocumentRecord* document);
