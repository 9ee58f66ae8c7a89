// The standard open and save dialogs: the toolbox's standard-file dialogs
// (toolbox/std_file.h) with the program's resource library, the parent
// window and InFileDialog added.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/responder.h"
#include "toolbox/file_spec.h"
#include "win/types.h"

// Set at start-up; cleared by the dialog manager while one of the program's
// dialogs is open, so that a file dialog then belongs to that dialog.
extern bool FrameParentFlag;
// True while a standard file dialog is up.
extern bool InFileDialog;
// The frame window while FrameParentFlag is set, else the active window.
HWND FileDialogParent();
// What the file dialog on screen was asked for; null when none is up.
const shell::FileRequest* ShownFileRequest();

// What a file dialog gives back: good is 1 when a file was chosen, and then
// spec is that file.
struct StandardFileReply {
    uint8_t good = 0;
    FileSpec spec{};
};

// Answers true to hide the file: the file's name in the folder the dialog
// shows (the chosen folder once the dialog has closed).
using FileSpecFilterProc = bool (*)(const FileSpec* file);
// Sees the dialog window's messages (window, message, first parameter);
// answers 0 to let the dialog go on.
using FileDialogHook = uintptr_t (*)(void* window, uint32_t message, uintptr_t wParam);

// Mode bit 0 set: the save dialog; clear: the open dialog. The prompt is
// length-prefixed (Macintosh set) or null/empty for none; typeCount is the
// file type shown first (from 1) of FILTER_LIST typeList. A file the
// filter hides cannot be chosen: choosing it shows "Cannot open file." and
// counts as cancelling.
void StdFileDialog(int32_t unused, const uint8_t* prompt, FileSpecFilterProc filter,
                   int16_t typeCount, int16_t typeList, FileDialogHook hook,
                   StandardFileReply* reply, int16_t templateId, int16_t zero, int16_t mode);
// The open dialog over file types given as text: pairs of zero-terminated
// strings (description, patterns) ended by an empty string.
void StdGetFileOfTypes(const char* types, int16_t typeCount, FileDialogHook hook,
                       StandardFileReply* reply, int16_t templateId);
// The save dialog starting from the proposed name (length-prefixed).
void StdPutFile(const uint8_t* prompt, const uint8_t* proposedName, FileSpecFilterProc filter,
                int16_t typeCount, int16_t typeList, FileDialogHook hook, StandardFileReply* reply,
                int16_t templateId);
// The save dialog with no filter and no template of its own.
void StdPutFileSimple(const uint8_t* prompt, const uint8_t* proposedName, int16_t typeCount,
                      int16_t typeList, FileDialogHook hook, StandardFileReply* reply);
// The older callers' form of StdPutFile, without a filter.
void StdGetFile(int32_t unused, const uint8_t* prompt, int16_t zero, const uint8_t* proposedName,
                int16_t typeCount, int16_t typeList, FileDialogHook hook, StandardFileReply* reply,
                int16_t templateId, int16_t zero2);
