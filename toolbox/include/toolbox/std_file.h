// Standard file dialogs: the Macintosh standard-file model (a prompt, a
// default name, a file filter function and a reply record) over the common
// Open and Save As dialogs.
//
// On Windows 4 and later the dialogs are in the Explorer look with a small
// child template of the resource library and a default extension taken from
// the chosen file type; on earlier Windows in the older look with the
// caller's full template, whose file list is filtered through the caller's
// filter function. Filter lists are "FILTER_LIST" resources: pairs of
// zero-terminated strings (description, patterns with ";" between them)
// ended by an empty string.
//
// One standard-file dialog at a time.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/file_spec.h"
#include "toolbox/types.h"
#include "win/types.h"

// What ML_StdFile writes. good is 1 when a file was chosen; copy is 0;
// fileType is not written. The FileSpec holds the file's title (the name
// field, Macintosh character set), kind 1 and the folder up to and
// including its last backslash.
struct StdFileReply {
    uint8_t good;
    uint8_t copy;
    uint32_t fileType;
    FileSpec spec;
};

// What the filter function is given: the file's name, length-prefixed in
// the Macintosh character set.
struct FileFilterParams {
    StringPtr ioNamePtr;
};
// Non-zero hides (rejects) the file.
typedef Boolean (*FileFilterProc)(FileFilterParams* params);
// Sees every message of the dialog before the toolbox's own handling; a
// non-zero result ends the handling.
typedef UINT_PTR(CALLBACK* StdFileHookProc)(HWND, UINT, WPARAM, LPARAM);

// Bits of ML_StdFile's kind.
enum : int16_t {
    kStdFileSave = 1,        // Save As, else Open
    kStdFileCheckAfter = 2,  // the chosen file goes through the filter function again
};

// Template ids with their own titles and child templates.
enum : int32_t {
    kStdFileOpenTemplate = 4000,     // "&Hosts" button
    kStdFileOpenNewTemplate = 4002,  // the file need not exist
    kStdFileDamagedTemplate = 4003,
    kStdFilePictureTemplate = 4005,   // "Store only a reference to the &file"
    kStdFileSaveCopyTemplate = 5037,  // "Save &a:" list
};

// Runs the Open (or Save As) dialog. prompt and defaultName are
// length-prefixed (Macintosh set; the default name is put in the name field
// of a Save dialog); filterList is a FILTER_LIST id of instance (up to
// 0xFFFF) or a filter string; filterIndex counts from 1 (0 means 1). The
// title is the prompt, or in the Explorer look when it is empty the string
// templateId of instance. reply->good is 0 when the dialog is cancelled,
// fails, or another standard-file dialog is open, and when kind has
// kStdFileCheckAfter and the filter function rejects the chosen file (after
// "Cannot open file.", string 15003, captioned with the file's title).
QXTOOLS_API void ML_StdFile(int16_t kind, HINSTANCE instance, HWND owner, ConstStr255Param prompt,
                            ConstStr255Param defaultName, FileFilterProc filter,
                            int32_t filterIndex, LPCSTR filterList, StdFileHookProc hook,
                            StdFileReply* reply, int32_t templateId);
// The toolbox's own hook of those dialogs (exported so that it can be named
// as the dialog's hook).
QXTOOLS_API UINT_PTR CALLBACK ML_SFHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The description of pair index (from 1) of a FILTER_LIST resource of
// instance (or of a filter string), cut before " (" (or "(" without a blank
// before it): "SYLK (*.SLK)" gives "SYLK". Empty when missing.
QXTOOLS_API void ML_SFGetFilterText(HINSTANCE instance, LPCSTR filterList, int32_t index,
                                    StringPtr text);
// The overwrite check of a Save dialog, given a control of it: the default
// extension added to the name typed; a wildcard name warns and gives false,
// a missing file is accepted (true), an existing one is accepted when the
// user answers Yes to the replace question. False when no standard-file
// dialog is found.
QXTOOLS_API Boolean SFCheckNewFile(HWND dialog);
