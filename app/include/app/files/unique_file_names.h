// Names for copies of files (" Copy", " Clone", " Recovered", " Converted")
// that no file of the folder has yet, fitted to the volume's longest name.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/file_spec.h"

// The numbers tried after the first name; past this the search gives up.
constexpr int kLastCopyNumber = 9999;

// A name for a copy of spec's file in spec's folder: the text of item index
// of string list listId fitted into the name (before an extension among the
// last four characters, else at the end), then while a file of that name
// exists, " 2", " 3", ... fitted into that first name. On a volume whose
// longest name is 12 (or that does not tell) the 8.3 rules hold: eight
// characters for the base, no blanks in what is fitted. name: 256 bytes,
// length-prefixed (Macintosh set). False when every number up to
// kLastCopyNumber is taken (name then holds the first name fitted): the
// caller reports error 800 with it.
bool MakeUniqueFileName(const FileSpec* spec, uint8_t* name, int16_t listId, int16_t index);
