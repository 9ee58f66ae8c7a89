// The format codes of exchange files.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/file_spec.h"
#include "toolbox/types.h"

// A database file of this program.
constexpr OSType kDatabaseFormat = 0x51585052;  // "QXPR"

// The format of the file: kDatabaseFormat when the engine's check accepts it
// as a database file, else 0 (no other format is recognised yet).
void DetectFileFormat(FileSpec* spec, OSType* format);

struct DocumentRecord;

// A file of another format opened as a new database by import: no import
// is built yet, so the file is reported as no database of this program
// (807, its name as ^0) and none results.
DocumentRecord* ImportForeignFile(FileSpec* spec);
