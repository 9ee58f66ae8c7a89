// What the Script menu and the mode commands ask of the scripts
// subsystem: pausing the running script, its step's stored find requests,
// the Define Scripts dialog and the script a Script menu item stands for.
// The dialog is a least form (named in the call log) until the script
// editor is built.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

struct DocumentRecord;

// A running script pauses (nothing outside scripts).
void PauseScript();
// The running script leaves the loop its step runs in (nothing outside
// scripts).
void EndScriptLoop();
// The current step's stored find requests become the window's.
void RestoreStepFindRequests(DocumentRecord* window);
// The Define Scripts dialog: true with the key (length-prefixed) of the
// script to perform; false when none is to be (so far always).
bool DefineScriptsDialog(DocumentRecord* window, std::array<uint8_t, 8>* scriptKey);
// The Script menu's items: 1 the dialog, 2 a separator, then one per
// script the file lists in the menu (until the menu is built from the
// scripts' flags, every script of the file in its stored order). True with
// the script's key for such an item.
constexpr int16_t kFirstScriptItem = 3;
bool GetScriptByMenuIndex(DocumentRecord* window, int16_t item, std::array<uint8_t, 8>* scriptKey);
