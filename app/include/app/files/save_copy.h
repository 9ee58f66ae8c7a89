// File > Save a Copy As, its script step and the block copy that also
// copies templates. Every copy is written under a temporary name in the
// destination's folder and takes the destination's name only once it is
// complete, flushed and closed: a cancelled or failed copy leaves a file
// that stood at the destination as it was, and no temporary file.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/support/progress.h"
#include "toolbox/file_spec.h"

// The kinds of copy.
enum : uint8_t { kCopyWhole = 0, kCopyCompressed = 1, kCopyClone = 2 };

// With ask the save dialog (template 5037 with its kind combo box) chooses
// the file location and kind; perform makes the copy. True when a destination was
// confirmed (or ask is false); both then hold the choice.
bool SaveCopyAs(DocumentRecord* record, FileSpec* spec, uint8_t* kind, bool perform, bool ask);
// The kind chosen last (0 at start-up).
uint8_t LastSaveCopyKind();

// Whether the destination's drive has room for the record's file; when
// not, the user decides (false while a script captures errors).
bool CheckRoomForCopy(DocumentRecord* record, const FileSpec* destination);
// Copies the whole source file into a new file at destination, 4096
// bytes at a time, counting each block into the progress. True when it
// was copied to its end; else the last engine error tells why (0: the
// user cancelled).
bool CopyFileData(HANDLE source, const FileSpec* destination, ProgressRef progress,
                  int32_t* counter);

// The three kinds; each reports its own errors.
void CopyDatabaseFile(DocumentRecord* record, bool exclusive, const FileSpec* destination);
void CopyCompressed(DocumentRecord* record, bool exclusive, const FileSpec* destination);
void CloneDatabaseFile(DocumentRecord* record, const FileSpec* destination);

// The temporary file a copy to destination is written to: a name no file
// of the destination's folder has. False when none could be found.
bool StagingSpec(const FileSpec* destination, FileSpec* staging);
// Puts the finished staging file in the destination's place (a file there
// is replaced only once the new one has its name): 0 or the error, with
// the staging file deleted.
int16_t CommitStagedCopy(const FileSpec* staging, const FileSpec* destination);

// The name proposed when the kind changes in the dialog from `from` to
// `to`: a name made with " Copy" or " Clone" when the typed name is still
// the last proposed one and the change crosses between clone and copy;
// false (nothing to propose) otherwise.
bool ProposeAgain(const FileSpec* source, const uint8_t* typed, const uint8_t* lastProposed,
                  uint8_t from, uint8_t to, uint8_t* proposal);
