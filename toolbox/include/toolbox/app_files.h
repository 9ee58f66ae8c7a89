// The files named on the program's command line: counted, and returned one
// by one with their long names.
//
// The command line handed in is the program's arguments: an optional "/p"
// or "/P" (print the files rather than open them), then file paths, each
// beginning with a drive letter and ':' or with "\\" (a network path),
// separated by blanks; a path may be in double quotes.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"
#include "win/types.h"

struct AppFileRecord {
    Str255 fName;              // the file's name, internal character set
    unsigned char reserved1;   // 0
    unsigned char valid;       // 1 when the file was found
    unsigned char reserved2;   // 0
    char directory[MAX_PATH];  // zero-ended, ends with '\' (empty when not found)
};

// *message = 1 to print, 0 to open; *count = the number of files.
QXTOOLS_API void ML_CountAppFiles(int16_t* message, int16_t* count, const char* commandLine);
// File index (from 1) of the command line, its path rebuilt with the names
// as stored (long names, stored case). A file that is not found, a path
// longer than MAX_PATH - 1 or an index past the last file gives an empty
// record (valid 0).
QXTOOLS_API void ML_GetAppFiles(int16_t index, AppFileRecord* file, const char* commandLine);
