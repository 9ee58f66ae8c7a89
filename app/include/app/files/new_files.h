// New database files: the catalogue records every new file starts with
// (scratch files and clones too), File > New's empty file with its window,
// password list, first layout and first record, and the name asked for it.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/files/new_file_services.h"
#include "toolbox/file_spec.h"

// Creates the file through the slot table on `slot` and writes the first
// catalogue records (with the default page set-up record when asked).
// False when the engine cannot create it: the slot's id is freed and the
// last engine error is the engine's.
bool CreateDatabaseFile(slots::Slot slot, FileSpec* spec, FileRecord* openInfo, bool withPageSetup);
// The save dialog for a new file's name; false when cancelled.
bool AskNewFileName(FileSpec* spec);
// A free document record on a new file of that name, linked as open and
// made the working file. False when a file of that name is open (last
// engine error 1) or the engine cannot create it.
bool CreateNewDocumentRecord(DocumentRecord** record, const FileSpec* spec);
// A new empty database file, open in a window of the mode (kOpenShown or
// kOpenHidden); without a file location its name is asked for. defineFields runs
// Define Fields on it. None when cancelled or on an error (reported; the
// new file is deleted).
DocumentRecord* NewDatabaseFile(const FileSpec* spec, bool defineFields, uint8_t mode);

// The version text a new file is stamped with ({2}{5}).
const uint8_t* NewFileVersionText();
