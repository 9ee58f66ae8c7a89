// The standard open and save dialogs. The responder (support/responder.h)
// plays the user: it is asked for the FileSpec the user chooses.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/file_spec.h"
#include "win/types.h"

// Set at start-up; cleared by the dialog manager while one of the program's
// dialogs is open, so that a file dialog then belongs to that dialog.
extern bool FrameParentFlag;
// True while a standard file dialog is up.
extern bool InFileDialog;
// The frame window while FrameParentFlag is set, else the active window.
HWND FileDialogParent();

// What a file dialog gives back: good is 1 when a file was chosen, and then
// spec is that file.
struct StandardFileReply {
    uint8_t good = 0;
    FileSpec spec{};
};

// Answers true to hide the file from the open dialog.
using FileFilterProc = bool (*)(const FileSpec* file);
// Sees the dialog window's messages (window, message, first parameter);
// answers 0 to let the dialog go on.
using FileDialogHook = uintptr_t (*)(void* window, uint32_t message, uintptr_t wParam);

// Kind bit 0 set: the save dialog; clear: the open dialog. The prompt is
// length-prefixed (Macintosh set) or null/empty for none. A file the
// filter hides cannot be chosen: choosing it counts as cancelling.
void StdFileDialog(int32_t unused, const uint8_t* prompt, FileFilterProc filter, int16_t one,
                   int16_t four, FileDialogHook hook, StandardFileReply* reply, int16_t templateId,
                   int16_t zero, int16_t kind);
// The save dialog starting from the proposed name (length-prefixed).
void StdGetFile(int32_t unused, const uint8_t* prompt, int16_t zero, const uint8_t* proposedName,
                int16_t one, int16_t four, FileDialogHook hook, StandardFileReply* reply,
                int16_t templateId, int16_t zero2);
