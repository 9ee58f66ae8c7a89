// File > Sharing: the File Sharing dialog of a file (Single User or
// Multi-User through the networking module, the sharing plug-ins with a
// check column, the guest count every five seconds) and the message to the
// guests of a file.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// Error 2017 without the export privilege; otherwise the dialog, whose OK
// sets the multi-user state of a local file and the plug-ins sharing it.
void ShowFileSharing(DocumentRecord* file);
// Dialog 8407: OK sends the text (at most 250 - the user name's length - 2
// characters) to every guest of the file (notice 13).
void SendMessageToGuests(DocumentRecord* file);
// The longest text a message may have beside this copy's user name.
int16_t GuestMessageLimit();
