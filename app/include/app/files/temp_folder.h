// The temporary folder, the scratch databases of open files, free disk space
// and the file errors of the import and export layers.
//
// Scratch files live in a folder of their own ("Quindoral Scratch") inside
// the temporary folder, which other programs share; each carries a root key
// that only scratch databases have, and a running copy holds its scratch
// files open for writing. The start-up clean-up deletes only files of that
// folder with a scratch name that open for writing and carry the key.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/slots/slots.h"
#include "toolbox/file_spec.h"

struct DocumentRecord;

// Start-up, before any file is opened: the setting "Quindoral Temp" of
// "4.0 Preferences", else the system's temporary path, when it is a
// writable folder; else the maker's settings folder, untested. Then the
// scratch folder is made and cleared of scratch files no copy holds.
void InitTempFolder();
// The temporary folder (kind 1, empty name); the system's until
// InitTempFolder has run.
const FileSpec& TempFolderSpec();
// The folder the scratch files live in (kind 1, empty name).
const FileSpec& ScratchFolderSpec();
// Back to the state before InitTempFolder (tests).
void ResetTempFolderForTest();

// The scratch name of a file: its stem (at most 8 characters with the
// suffix), then ".TMP". With search, the first suffix of "-0-9A-Z" whose
// name no file in the scratch folder has (claimed by creating it
// exclusively, so no file is ever replaced); otherwise the given suffix.
void MakeScratchFileName(const uint8_t* fileName, uint8_t* scratchName, uint8_t* suffix,
                         bool search);
// Creates and marks the record's scratch database (record->scratchSpec) for
// the file name: 0, or the mapped error (801 with ^0 the scratch name and
// ^1 the error number) with the slot freed.
int16_t CreateScratchFile(DocumentRecord* record, const uint8_t* fileName, uint8_t* suffix,
                          slots::Slot* slot);
// Deletes the scratch file of that name made with the record's suffix;
// a failure is ignored.
void DeleteScratchFile(DocumentRecord* record, const uint8_t* name);
// Whether a database open in slot carries the scratch mark.
bool IsMarkedScratchFile(slots::Slot slot);

// Free and used space of the local folder's drive, in bytes; the root
// ("C:\") as a length-prefixed string. False for another kind or a drive
// whose root cannot be read.
bool GetDiskSpace(uint64_t* freeBytes, uint64_t* usedBytes, uint8_t* rootName,
                  const FileSpec* spec);
