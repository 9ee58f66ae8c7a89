// New file names made from an existing file's name.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/file_spec.h"

// The file's name with text index of string list listId put in before its
// extension, the base cut so that the name fits the volume's longest file
// name (8 + 3 on a volume of short names), then " 2", " 3", ... added to the
// base until no file of that name exists in the file's folder. name: 256
// bytes, length-prefixed (Macintosh set).
void GetVolumeName(const FileSpec* spec, uint8_t* name, int16_t listId, int16_t index);
