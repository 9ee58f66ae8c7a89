// Temporary files no other program can foresee or take over: a folder that
// only this process's user may enter, made with a name chosen at random
// inside a given folder, and files inside it whose names are likewise
// chosen at random and created exclusively. Win32's GetTempFileNameA names
// files by a counter any program can guess; a file handed to an outside
// library (a picture filter) must not be one another program could have
// made first or could replace.
//
// Thread: any thread.
#pragma once

#include "win/types.h"

namespace plat {

// Makes a new folder "<parent>\<prefix>XXXXXX" (six random characters;
// prefix at most 8 characters) readable and writable only by its owner.
// TRUE with its Windows path, without a trailing separator, in out
// (MAX_PATH bytes); FALSE with the last error set (ERROR_INVALID_PARAMETER
// for a null argument, ERROR_FILENAME_EXCED_RANGE for a path that would not
// fit, else the folder's error).
WINBASEAPI BOOL MakePrivateFolder(LPCSTR parent, LPCSTR prefix, LPSTR out);

// Creates a new empty file "<folder>\<prefix>XXXXXX<suffix>" (six random
// characters; prefix at most 8 characters, suffix at most 8, e.g. ".TIF"),
// never one that exists already. TRUE with its Windows path in out
// (MAX_PATH bytes); FALSE with the last error set, as above.
WINBASEAPI BOOL MakeUniqueFile(LPCSTR folder, LPCSTR prefix, LPCSTR suffix, LPSTR out);

}  // namespace plat
