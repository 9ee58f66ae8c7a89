// File > Recover: the engine's rebuild, the repair steps on the new file,
// compression, the closing alert and the error messages.
#include <cstring>
#include <string>

#include "app/files/file_flushes.h"
#include "app/recover/recovery.h"
#include "app/scripts/script_state.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/support/errors.h"
#include "app/support/progress.h"
#include "app/support/shell_strings.h"
#include "engine/key_path.h"
#include "engine/rebuild.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;

// The last step number shown by RecoverStage; 0 when a run starts.
uint8_t g_lastRecoverStep = 0;

constexpr int16_t kStepTexts = 517;
constexpr int16_t kProgressTextItem = 1;
constexpr int16_t kDeleteSpaceStep = 10;
constexpr int16_t kClosingAlert = 29;
// Codes of the command's messages.
constexpr int16_t kCancelled = 1;
constexpr int16_t kOtherVersion = -2, kNotOtherVersion = 412;
constexpr int16_t kBlockChanged = 2000;
constexpr int16_t kNoMemory = -108, kOutOfMemoryCode = 2;
constexpr int16_t kNoEngineHandle = 10023;  // the engine has reported it
constexpr int16_t kOpenFailed = -43;
constexpr int16_t kVersionList = 18, kVersionIndex = 1;

// The top-level key every new database file starts with.
constexpr KeyPath kNewFileKey = NumberedKey(0xFFFE);
// The work levels of a run, at the top level of the new file.
const KeyPath kFieldLimitsKey{"Flds"};
const KeyPath kLibraryUsesKey{"Lib"};
// Unlike the two levels above, this one is opened rather than created, and RunRepairs leaves it in
// the file when it deletes the others.
constexpr KeyPath kLibraryItemsKey{top::kPictures, kind::kItems};

// Errors told with the damaged file's name; every other code names the new file.
constexpr int16_t kDamagedFileErrors[] = {-43, -49, -54, -1, kBlockChanged};

// Writes n as a length byte followed by its digits, with no terminator: 120 gives 3, '1', '2',
// '0'. The longest value, -2147483648, has 11 characters, so text needs at most 12 bytes.
void DecimalText(int32_t n, uint8_t* text) {
    const std::string digits = std::to_string(n);
    text[0] = uint8_t(digits.size());
    std::memcpy(text + 1, digits.data(), digits.size());
}

// Clearing the pointer lets RecoverFile call this before the closing alert and again on its common
// way out; the second call then does nothing.
void EndRunProgress(RecoveryRun& run) {
    if (run.progress) EndProgress(&run.progress);
    run.progress = nullptr;
}

void FreeSlot(Slot* slot) {
    if (*slot != kNoSlot) SlotFreeId(*slot);
    *slot = kNoSlot;
}

// Needs run.newFile open. When an ordered step aborts the run, the work levels stay in the file,
// since RecoverFile then deletes the whole file.
void RunRepairs(RecoveryRun& run) {
    SlotPutKey(run.newFile, kNewFileKey.data());
    OpenRecoverWorkLevels(run);
    size_t count = 0;
    const RecoverOrderEntry* order = RecoverOrder(&count);
    for (size_t i = 0; i < count && !run.aborted; ++i) order[i].run(run);
    if (run.aborted) return;

    // The maximum of 3 matches the three RecoverStep calls below.
    RecoverStage(run, kDeleteSpaceStep, 3);
    RecoverStep(run, 1);
    // The work levels are stored in the new file itself, so they are deleted before SlotCompress,
    // while their space can still be reclaimed.
    SlotDelete(run.newFile, kFieldLimitsKey.data());
    SlotDelete(run.newFile, kLibraryUsesKey.data());
    RecoverStep(run, 2);
    SlotCompress(run.newFile);
    RecoverStep(run, 3);
}

void ShowClosingAlert(const RecoveryRun& run) {
    uint8_t t0[16], t1[16], t2[16], t3[16];
    DecimalText(run.kilobytesSalvaged, t0);
    DecimalText(run.recordsSkipped, t1);
    DecimalText(run.valuesSkipped, t2);
    DecimalText(run.definitionsRebuilt, t3);
    ParamText(t0, t1, t2, t3);
    Alert(kClosingAlert, -1);
}

}  // namespace

// Codes with a message of their own are handled first; the rest name a file and go through
// MapSystemError. So -49 is told with the damaged file's name, but -34, which is not in
// kDamagedFileErrors, with the new file's.
void ReportRecoverError(const RecoveryRun& run, int16_t error) {
    if (error == 0 || error == kNoEngineHandle) return;
    if (error == kCancelled) return ReportError(kCancelled);
    if (error == kNoMemory) return ReportError(kOutOfMemoryCode);
    if (error == kOtherVersion) {
        uint8_t version[256];
        GetIndexedString(version, kVersionList, kVersionIndex);
        ParamText(FileSpecName(&run.damagedSpec), version, nullptr, nullptr);
        return ReportError(kNotOtherVersion);
    }
    const FileSpec* named = &run.newSpec;
    for (int16_t e : kDamagedFileErrors)
        if (e == error) named = &run.damagedSpec;
    SetErrorParams(named, error);
    ReportError(MapSystemError(error));
}

void OpenRecoverWorkLevels(RecoveryRun& run) {
    NewSlot(&run.fieldLimits);
    SlotCreateLevel(run.newFile, kFieldLimitsKey.data(), run.fieldLimits);
    NewSlot(&run.libraryItems);
    SlotOpenLevel(run.newFile, kLibraryItemsKey.data(), run.libraryItems);
    NewSlot(&run.libraryUses);
    SlotCreateLevel(run.newFile, kLibraryUsesKey.data(), run.libraryUses);
}

// Frees the slots only; the levels themselves remain in the file until RunRepairs deletes them.
void FreeRecoverWorkLevels(RecoveryRun& run) {
    FreeSlot(&run.libraryUses);
    FreeSlot(&run.libraryItems);
    FreeSlot(&run.fieldLimits);
}

// Repeating the current step returns early, so the range is not set again midway. The step is
// noted even without a progress display, and kept in a byte where 0 means none yet, so steps must
// lie in 1 to 255.
void RecoverStage(RecoveryRun& run, int16_t step, int32_t maximum) {
    if (step == g_lastRecoverStep) return;
    if (run.progress) {
        SetProgressText(run.progress, kProgressTextItem, kStepTexts, step);
        SetProgressRange(run.progress, 0, maximum);
    }
    g_lastRecoverStep = uint8_t(step);
}

// Cancelling arrives here: when UpdateProgress returns 0, run.aborted is set, and RunRepairs tests
// it before each ordered step. Without a progress display the flag keeps its value.
void RecoverStep(RecoveryRun& run, int32_t current) {
    if (run.progress) run.aborted = UpdateProgress(run.progress, current) == 0;
}

uint8_t LastRecoverStepForTest() {
    return g_lastRecoverStep;
}

void RecoverFile(RecoveryRun& run, bool noAlert) {
    g_lastRecoverStep = 0;
    RebuildCounts counts{};
    int16_t error = HBRebuildFile(&run.progress, &run.damagedSpec, &run.newSpec, &counts);
    if (error == 0) {
        run.kilobytesSalvaged = counts.kilobytesSalvaged;
        run.recordsFound = counts.recordsFound;
        run.layoutsFound = counts.layoutsFound;
        run.scriptsFound = counts.scriptsFound;
        FlushAllFiles();
        NewSlot(&run.newFile);
        FileRecord file{};
        if (!OpenFileSlot(run.newFile, &run.newSpec, &file, 0, 0)) {
            error = kOpenFailed;
        } else {
            RunRepairs(run);
            // The work slots refer to levels of the new file, so they are freed before it closes;
            // the progress display ends before the alert appears.
            FreeRecoverWorkLevels(run);
            CloseFileSlot(run.newFile);
            EndRunProgress(run);
            if (!run.aborted && !noAlert) ShowClosingAlert(run);
        }
    }
    FreeSlot(&run.newFile);
    EndRunProgress(run);
    // The file was closed above, so it can be deleted here. An aborted run ends without an error
    // message.
    if (run.aborted) {
        OSDelete(&run.newSpec);
        return;
    }
    // After a successful run error is 0, which reports nothing.
    ReportRecoverError(run, error);
}

void RecoverCommand() {
    RecoveryRun run;
    g_lastRecoverStep = 0;
    if (!ChooseDamagedFile(&run.damagedSpec)) return;
    if (!ChooseRecoveredFileName(&run.newSpec, &run.damagedSpec)) return;
    RecoverFile(run, (CurrentStepOptions() & kStepNoDialog) != 0);
}
