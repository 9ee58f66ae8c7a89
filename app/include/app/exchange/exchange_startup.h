// What the program's start-up and shut-down ask of the import/export and
// add-on hosts subsystem besides the spelling library's loading
// (speller_binding.h), in its least form until that subsystem's own code
// lands (each call is written to the call log).
//
// Thread: the program's main thread only.
#pragma once

void InitSpellingGlue();
void ResetSpellingState();
void InitTranslators();
// Finds no plug-ins yet; unloading ends every registration (plugin_table.h).
void LoadPlugins();
void UnloadPlugins();
void EndSpelling();
