// What the document window's idle time asks of the script runner, in its
// least form until scripts run steps: no step is ever ready, a script
// paused with a time-out has none, and settling a file's pending script
// changes clears its marks.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// Fetches the running script's next step; true when one is ready.
bool NextScriptStep();
// Performs the step fetched last.
void PerformScriptStep();
// The tick at which a paused script resumes by itself (0: none).
uint32_t ScriptResumeTick();
// Settles the file's pending script changes (its two pending bits).
void EndScriptEditing(DocumentRecord* document);
