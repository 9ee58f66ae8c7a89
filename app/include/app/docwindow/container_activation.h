// Activating the active container field (Space, a double click, or Select
// All while it is active): an empty container records a sound into it, a
// sound is played; a movie and an OLE object are not activated yet (no
// movie player nor OLE object exists to run).
//
// Thread: the program's main thread only.
#pragma once

struct DocumentRecord;

void ActivateContainer(DocumentRecord* window);
// Only when the machine records sound and the field may change: the Sound
// Record dialog, and a recording made becomes the value ("snd ", undo kind
// Paste); a cancelled or failed recording changes nothing.
void RecordSoundIntoContainer(DocumentRecord* window);
// The value's "snd " played; nothing when it has none or nothing plays.
void PlayContainerSound(DocumentRecord* window);
