// The spelling library LEXSPELL, loaded by file name at start-up and
// reached through wrappers that look each entry up at the moment of the
// call. So far the start-up and shut-down calls.
//
// Thread: the program's main thread only.
#pragma once

// The library's file name: string 2055 of the resource library.
constexpr int kSpellerFileString = 2055;
constexpr int kCannotFindFileString = 2051;  // "Cannot find the %s file."
constexpr int kErrorCaptionString = 2052;    // "Error"

// Loads the library (found by the system's search, else in the maker's
// folder) and starts it: true when SPInitSpeller answers non-zero. A
// library that is not found is reported in a message box with the file's
// name; false.
bool LoadSpeller();
// Ends the library's work and frees it; harmless when not loaded.
void UnloadSpeller();
// The export by name, or null (the library not loaded, or no such export).
void* SpellerEntry(const char* name);
