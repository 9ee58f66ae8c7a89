// File > Recover: a new, sound database file made from a damaged one. The
// engine's rebuild (engine/rebuild.h) writes the new file from the damaged
// file's sound leaves; the repair steps here then open it through a slot,
// check every stored record kind, drop or replace what cannot be used,
// rebuild the derived lists and the index, compact the file and report four
// counts. The damaged file is never written.
//
// Keys below: Kn is the catalogue key n ({2, 1, n}), Ka/Kb the path naming
// entry Kb inside level Ka.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "app/slots/slots.h"
#include "engine/file_layer.h"
#include "toolbox/file_spec.h"

// What the record pass keeps of a field met in values: its limit key (as
// stored in Flds) and whether its definition says container. A field whose
// definition was lost has no known limit: every repetition is kept, and the
// highest met makes the rebuilt definition repeating.
struct RecoveredField {
    std::array<uint8_t, 32> limit{};
    bool container = false;
    bool limitKnown = false;      // the definition was read
    uint16_t mostRepetition = 1;  // the highest repetition met, when the limit is unknown
};

// The state of one run of the command: lives on the command's stack; the
// repair steps read and write it.
struct RecoveryRun {
    FileSpec damagedSpec{};
    FileSpec newSpec{};
    ProgressRef progress = nullptr;             // started by the engine, ended by the command
    bool aborted = false;                       // the user cancelled: every later step is skipped
    slots::Slot newFile = slots::kNoSlot;       // the new file, at its top level
    slots::Slot fieldLimits = slots::kNoSlot;   // in the work level Flds
    slots::Slot libraryUses = slots::kNoSlot;   // in the work level Lib
    slots::Slot libraryItems = slots::kNoSlot;  // in K31/K5 of the new file
    slots::Slot fieldDefinitions = slots::kNoSlot;  // in K3/K5 while records are checked
    int32_t kilobytesSalvaged = 0;
    int32_t recordsFound = 0, layoutsFound = 0, scriptsFound = 0;  // the engine's counts
    int32_t recordsSkipped = 0;                                    // whole records dropped
    int32_t valuesSkipped = 0;                                     // field values dropped
    int32_t definitionsRebuilt = 0;                                // lost field definitions rebuilt
    int32_t mostValuesInRecord = 0;  // the most valid values met in one record
    int32_t recordsKept = 0;         // progress of the record pass
    bool indexedFieldSeen = false;   // some field definition asks for an index
    // The fields entered in Flds so far, by id (the record pass reads each
    // definition once).
    std::map<std::string, RecoveredField> fieldsSeen;
    uint8_t scratch[256] = {};  // shared by the steps for keys and texts
};

// One repair step, run in the order of RecoverOrder while not aborted.
using RecoverStepFunction = void (*)(RecoveryRun& run);
struct RecoverOrderEntry {
    const char* what;
    RecoverStepFunction run;
};
// The repair steps in their fixed order (recover_order.cpp).
const RecoverOrderEntry* RecoverOrder(size_t* count);

// Steps 4 to 12 of the command for the two files chosen: the engine's
// rebuild, the repair steps on the new file, compression, the closing alert
// (unless noAlert) and the error messages; a cancel deletes the new file.
void RecoverFile(RecoveryRun& run, bool noAlert);

// The message of a run's error: 1 and 10023 (told already) show nothing,
// -108 is a lack of memory, -2 alert 24; file errors name the damaged file
// (-43, -49, -54, -1, and 2000: a block changed while it was read) or the
// new one (every other code).
void ReportRecoverError(const RecoveryRun& run, int16_t error);

// The File menu command, also the script step Recover: the running step's
// option bits kStepHasFile and kStepNoDialog (app/scripts/script_state.h).
void RecoverCommand();
// The damaged file: the step's file, else the open dialog 4003. False when
// nothing was chosen (reported as code 1).
bool ChooseDamagedFile(FileSpec* spec);
// The new file's name: proposed from the damaged file's, asked for with the
// save dialog 3999 unless the step says no dialog. A name equal to the
// damaged file's or to an open file's is refused with a message and asked
// for again. False on cancel (reported as code 1).
bool ChooseRecoveredFileName(FileSpec* newSpec, const FileSpec* damaged);
// The open dialog's filter: true (hide) for a file of the folder shown
// that is open in the program.
bool HideOpenFilesFilter(const FileSpec* file);

// The run's slots on the new file's work levels: Flds and Lib made anew,
// K31/K5 opened (made when missing); and the slots freed again.
void OpenRecoverWorkLevels(RecoveryRun& run);
void FreeRecoverWorkLevels(RecoveryRun& run);

// Progress: a new step number sets the display's text (string list 517)
// and range; the same number leaves it alone.
void RecoverStage(RecoveryRun& run, int16_t step, int32_t maximum);
// aborted = the user asked to stop.
void RecoverStep(RecoveryRun& run, int32_t current);
// Tests: the last step number shown (0 when a run starts).
uint8_t LastRecoverStepForTest();

// ---- Repair steps: file status, records, fields and index ----------------------

void RepairFileStatus(RecoveryRun& run);
void RebuildRecords(RecoveryRun& run);
// Checks every value of one record's level (or of the global values).
void CheckValueLevel(RecoveryRun& run, slots::Slot level);
// Keeps the Flds entry of the field (its limit key); deletes from the level
// a value key that sorts after that limit (not counted as skipped) and
// answers false then.
bool NoteFieldLimit(RecoveryRun& run, slots::Slot level, const uint8_t* id,
                    const uint8_t* valueKey);
// Whether the value (length-prefixed) names an existing object of K31/K5;
// counts the use in Lib: source 0 a record value, 1 a layout object.
bool CountLibraryUse(RecoveryRun& run, const uint8_t* value, int source);
// Whether an entry's value as SlotNext gives it starts a level.
bool IsLevelEntry(const uint8_t* value);
void RebuildFields(RecoveryRun& run);
void RebuildFieldNameIndex(RecoveryRun& run, slots::Slot file);
void RebuildIndexLevel(RecoveryRun& run);

// The Lib entry of an object: uses by record values and by layout objects,
// stored as two 32-bit numbers, big-endian.
struct LibraryUses {
    int32_t records = 0;
    int32_t layouts = 0;
};
LibraryUses ReadLibraryUses(RecoveryRun& run, const uint8_t* name);
void WriteLibraryUses(RecoveryRun& run, const uint8_t* name, const LibraryUses& uses);
