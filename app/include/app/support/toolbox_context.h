// The program's implicit toolbox context: the values every wrapper of the
// toolbox glue adds to the toolbox's flat calls, one each per process.
//
// The contract of the glue (memory_calls.h, numerics_calls.h,
// settings_calls.h, toolbox_calls.h, resource_access.h):
// 1. A wrapper takes the toolbox call's arguments less the implicit ones and
//    adds these values where the toolbox expects them (the port, the scrap
//    record and the resource instance first; ResourceResult last, by
//    address).
// 2. A result the toolbox writes through an out-parameter comes back as the
//    wrapper's return value.
// 3. Length-prefixed strings become C strings for calls that take C
//    strings, and C strings coming back become length-prefixed in place.
// 4. Calls with no work on this platform are empty and keep their
//    arguments.
// 5. Nothing is reported to the user here: a wrapper answers what the
//    toolbox answers, and MemError keeps the memory manager's last error.
//
// Handles and addresses are full width; StackBase is the whole stack
// address, not its low 16 bits.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/grafport.h"
#include "toolbox/scrap.h"
#include "toolbox/types.h"
#include "win/types.h"

// The current drawing port every drawing wrapper passes.
extern GrafPtr CurrentPort;
// The resource library QXRSRC (LoadResourceLibrary); null when not loaded.
extern HINSTANCE ResourceInstance;
// The toolbox's result word of the last resource load or release.
extern OSErr ResourceResult;
// The program's scrap record, made by the toolbox at start-up.
extern ScrapRecord* AppScrap;
extern HWND FrameWindow;
extern HWND MdiClientWindow;
// The active document window; null when none is.
extern HWND ActiveDocumentHwnd;
// The program's own module.
extern HINSTANCE AppInstance;
// The window class of document windows (zero-ended).
extern const char* DocumentWindowClass;
// The program's command-line text (zero-ended; empty when none).
extern const char* CommandLineText;
// The menu list and the menu bar list of the menu manager.
extern Handle MenuList;
extern Handle MenuBarList;
// White, black, gray, light gray and dark gray.
extern Pattern StandardPatterns[5];
// The picture being recorded; null when none is.
extern Handle OpenPictureHandle;
// The stack address recorded at start-up (RecordStackBase).
extern uintptr_t StackBase;

// Start-up: records the caller's frame as the stack's base.
void RecordStackBase();
// Tests only: every value back to its start-up state (nothing freed).
void ResetToolboxContextForTest();
