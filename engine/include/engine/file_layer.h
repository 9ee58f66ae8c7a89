// The engine's file layer: files named by FileSpec records, the error
// call-back through which the engine reports what it cannot solve alone, and
// the host's progress call-backs. The main program also uses these calls for
// its own files.
//
// Results are 16-bit codes: 0, the Macintosh-style file errors (-34 disk
// full, -39 end of file or failed seek, -43 file not found, -45 file locked,
// -54 permission / open elsewhere, -120 folder not found), and the layer's
// own 1 (create failed), 14 (rename, size or position failed) and 220 (file
// of 4 GB or more). A file that cannot be opened keeps the reference
// INVALID_HANDLE_VALUE. No call shows a message.
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstdint>

#include "toolbox/file_spec.h"
#include "win/types.h"

// ---- Host call-backs ---------------------------------------------------------

// Called with an error number (10023, 10198 to 10209, 10221) and the
// concerned file's FileSpec, or null. Its result is not used; when it
// returns, the engine goes on (block reads and writes try again).
typedef void(WINAPI* EngineErrorProc)(int16_t error, const FileSpec* spec);

// The host's progress record of one running display.
typedef void* ProgressRef;

// Eight host functions, in this order. The engine keeps the pointer to the
// record, not a copy.
struct AssistsCallbacks {
    void(WINAPI* beginBusy)(ProgressRef* out, uint8_t escapeAllowed);  // never called by the engine
    void(WINAPI* startProgress)(ProgressRef* out, uint8_t busyKind, int16_t dialogId,
                                int32_t current, int32_t maximum);
    void(WINAPI* endProgress)(ProgressRef* ref);  // closes the display, clears *ref
    // Non-zero to go on, 0 when the user asked to stop. current is 0 when the
    // engine keeps no count.
    uint8_t(WINAPI* updateProgress)(ProgressRef ref, int32_t current);
    void(WINAPI* setProgressRange)(ProgressRef ref, int32_t current, int32_t maximum);
    void(WINAPI* setProgressText)(ProgressRef ref, int16_t item, int16_t listId, int16_t index);
    // Four length-prefixed texts for ^0 to ^3.
    void(WINAPI* setProgressParamTexts)(ProgressRef ref, const uint8_t* text0, const uint8_t* text1,
                                        const uint8_t* text2, const uint8_t* text3);
    HWND(WINAPI* getProgressWindow)(ProgressRef ref);  // makes the display appear
};

// ---- Start and stop ------------------------------------------------------------

QX_EXPORT void WINAPI InitAssistsCallbacks(const AssistsCallbacks* callbacks);
// The main window owns any window shown while a shortcut is resolved.
QX_EXPORT void WINAPI OSInitSupport(EngineErrorProc errorProc, HWND mainWindow);
QX_EXPORT void WINAPI OSStopSupport(void);

// ---- Opening -----------------------------------------------------------------
// Modes: 0 reads and writes, letting others read; 'U' reads, letting others
// read and write; any other mode reads, letting others read. Shortcuts on
// the way are followed (at most 20). On success (and on -54) the FileSpec is
// rewritten with the folder and the name as the file system spells them.
// Results: 0, -43, -45 (also mode 0 on a CD-ROM or a removable drive that
// cannot be written), -54 (open elsewhere in a conflicting way), -120.

QX_EXPORT int16_t WINAPI OSOpen(FileSpec* spec, HANDLE* ref, uint8_t mode);
QX_EXPORT int16_t WINAPI OSSpecialOpen(FileSpec* spec, HANDLE* ref);  // mode 'U'
// asyncWrites, when given, is set to 0 on success.
QX_EXPORT int16_t WINAPI OSAsyncOpen(FileSpec* spec, HANDLE* ref, uint8_t mode,
                                     uint8_t* asyncWrites);

// ---- Files by name ---------------------------------------------------------------

// Creates or empties the file and closes it: 0, or 1. Kinds 2 and 4 make a
// temporary file.
QX_EXPORT int16_t WINAPI OSCreate(const FileSpec* spec, int16_t kind);
// 0 when deleted or absent; -54 when it exists and cannot be deleted. A
// database file's rollback journal left beside it is deleted with it (-54
// when it stays).
QX_EXPORT int16_t WINAPI OSDelete(const FileSpec* spec);
// newName is length-prefixed (Macintosh set). 0, or 14.
QX_EXPORT int16_t WINAPI OSRename(const FileSpec* spec, const uint8_t* newName);
QX_EXPORT uint8_t WINAPI OSExists(const FileSpec* spec);
// 0; 14 not found; 220 for 4 GB or more (size not set).
QX_EXPORT int16_t WINAPI OSGetFileSize(const FileSpec* spec, uint32_t* size);

// ---- Open files ------------------------------------------------------------------

// 0; 14 when the length cannot be read; 220 for 4 GB or more (length 0 on both).
QX_EXPORT int16_t WINAPI OSGetEOF(HANDLE ref, uint32_t* length);
QX_EXPORT int16_t WINAPI OSSetEOF(HANDLE ref, uint32_t length);     // 0 or -54
QX_EXPORT int16_t WINAPI OSGetFPos(HANDLE ref, int32_t* position);  // 0, or 14 (position -1)
// method: 0 from the start, 1 from the current position, 2 from the end.
// 0 when the position reached is the one the move asks for, else -39.
QX_EXPORT int16_t WINAPI OSSetFPos(HANDLE ref, int16_t method, int32_t distance);
// offset -1: the current position. 0 when the whole count was read; -39 when
// the seek failed or fewer bytes came (*count then holds what was read).
QX_EXPORT int16_t WINAPI OSRead(HANDLE ref, void* buffer, int32_t* count, int32_t offset);
// 0 when the whole count was written; -39 otherwise.
QX_EXPORT int16_t WINAPI OSWrite(HANDLE ref, const void* buffer, int32_t count, int32_t offset);
QX_EXPORT int16_t WINAPI OSClose(HANDLE ref);  // 0 or -54
// The layer does not list folders: always false.
QX_EXPORT uint8_t WINAPI OSNextFile(void* a, void* b, void* c);

// ---- Shortcuts ---------------------------------------------------------------------

// True when out (MAX_PATH bytes) holds the file to use for path: the path
// itself when a file exists there and it is not a shortcut, else the target
// of "<path without extension>.lnk" or "<path>.lnk" (a folder only when
// allowFolders is set).
QX_EXPORT uint8_t WINAPI Resolve95Shortcut(HWND window, const char* path, char* out,
                                           uint8_t allowFolders);

// ---- Strings -------------------------------------------------------------------------

// Decimal text (leading blanks, optional sign, digits up to the first other
// character) to a number; an empty text gives 0.
QX_EXPORT void WINAPI OSStringToNum(const uint8_t* text, int32_t* number);
// Copies the length byte and the text; at least two bytes, also for an
// empty string.
QX_EXPORT void WINAPI OSCopyStr(const uint8_t* source, uint8_t* destination);
