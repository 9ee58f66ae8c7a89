// The Open and New Database dialogs, in their least form: the Open dialog
// over the toolbox's standard file dialog. The open itself is
// open_files.h's.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/file_spec.h"

// The format asked for by the Open command: database files.
constexpr uint32_t kDatabaseFileType = 0x51585052;  // "QXPR"

// The standard Open dialog for files of the type: true with the chosen file.
bool ChooseFileToOpen(uint32_t fileType, FileSpec* chosen);
// The New Database dialog with its templates; false: not shown.
bool NewDatabaseDialog(FileSpec* chosen, bool* createNew);
// An empty database file: without a file location (and with ask) its name is asked for.
// Least form: nothing is created yet.
void NewDatabaseFile(FileSpec* spec, bool ask, int16_t reserved);

// File > Open: the Open dialog, then the chosen file opened. Open mode 4
// starts at the hosts list (least form: the same dialog); others go to the
// open as its mode.
void OpenFileCommand(uint8_t openMode);
constexpr uint8_t kOpenAtHostsList = 4;
