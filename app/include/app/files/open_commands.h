// The New Database dialog in its least form; the Open dialog and File >
// Open are open_dialogs.h's, the open itself open_files.h's.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/open_dialogs.h"
#include "toolbox/file_spec.h"

// The format asked for by the Open command: database files.
constexpr uint32_t kDatabaseFileType = 0x51585052;  // "QXPR"

// The New Database dialog with its templates; false: not shown.
bool NewDatabaseDialog(FileSpec* chosen, bool* createNew);
// An empty database file: without a file location (and with ask) its name is asked for.
// Least form: nothing is created yet.
void NewDatabaseFile(FileSpec* spec, bool ask, int16_t reserved);
