// The program's idle work, in its least form until the shell's event loop
// and timer call it: the host's connections are served and every document
// of a shared file takes a slice of the record changes other users made, so
// that reads outside an edit show them.
//
// Thread: the program's main thread only.
#pragma once

// One round of idle work. Slices of record changes are throttled (one
// document steps per interval), so a document may wait for a later round.
void RunIdleWork();
