// Opening files from the user's choice and from the command line, in their
// least form: the Open dialog over the toolbox's standard file dialog, and
// database files opened through the record layer's open. Creating a new
// database and importing files of other formats come with their own code.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/file_spec.h"

struct DocumentRecord;

// The format asked for by the Open command: database files.
constexpr uint32_t kDatabaseFileType = 0x51585052;  // "QXPR"
// A file that is no database file of this program: import is not there yet.
constexpr int16_t kForeignFileError = 807;

// The standard Open dialog for files of the type: true with the chosen file.
bool ChooseFileToOpen(uint32_t fileType, FileSpec* chosen);
// The New Database dialog with its templates; false: not shown.
bool NewDatabaseDialog(FileSpec* chosen, bool* createNew);
// Opens a database file the user chose; 0 or the error (reported).
// document (when given) gets the open file's record.
int16_t OpenFileFromSpec(FileSpec* spec, DocumentRecord** document = nullptr);
// Opens a file named on the command line (print: the command line asked to
// print it). A file of another format is reported as kForeignFileError.
int16_t OpenHandedOverFile(FileSpec* spec, bool print, DocumentRecord** document = nullptr);
