// Idle time of the document windows, once per tick of the frame's timer:
// plug-ins get their idle call, every document window its own idle work in
// turn (the walk gives up as soon as a key waits, so typing is never
// delayed), then either the running script's steps for a slice of at most
// 60 ticks, or the replay of deferred updates, the engine's idle flush, a
// paused script's time-out and a quit asked for while busy.
//
// Thread: the program's main thread only.
#pragma once

#include "app/files/documents.h"

void IdleDocumentWindows();
// One window's idle work, in order: shared record changes, queued key
// deletions, pending script changes, a layout changed elsewhere, the text
// ruler (front window), a pending redraw of the current record, a close
// asked for (close now, or close when idle once no script runs or waits).
void DocumentWindowIdle(DocumentRecord* document, bool front);
// Whether a key message (key-down through dead character) waits in the
// queue; nothing is removed.
bool KeyMessageWaiting();
