// What the program's start-up and shut-down ask of the scripts subsystem,
// in its least form until the script runner lands (each call is written
// to the call log). Stopping a script is script_state.h's HaltScript.
//
// Thread: the program's main thread only.
#pragma once

void InitScriptRunner();
void DisposeScriptRunner();

#include <cstdint>
#include <string>
#include <vector>

struct DocumentRecord;

// Performs the document's script of that key (length-prefixed): in the
// least form the script is recorded as performed, by its key, and the
// result is 0.
int16_t PerformScript(DocumentRecord* document, const uint8_t* scriptKey);
// The keys of the scripts performed since the last clear (tests).
const std::vector<std::string>& PerformedScripts();
void ClearPerformedScripts();
