// Save a Copy: a byte copy, a compressed copy and a clone without records,
// each written to a staging file that replaces the destination only when
// complete.
#include "app/files/save_copy.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/files/file_flushes.h"
#include "app/files/hosting.h"
#include "app/files/new_file_services.h"
#include "app/files/new_files.h"
#include "app/files/temp_folder.h"
#include "app/files/unique_file_names.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/alerts.h"
#include "app/support/call_log.h"
#include "app/support/cursors.h"
#include "app/support/error_state.h"
#include "app/support/errors.h"
#include "app/support/file_dialogs.h"
#include "app/support/help_contexts.h"
#include "app/support/resource_access.h"
#include "app/support/script_services.h"
#include "app/support/toolbox_context.h"
#include "engine/file_layer.h"
#include "engine/key_path.h"
#include "engine/records.h"
#include "toolbox/intl_text.h"
#include "toolbox/os_utilities.h"
#include "toolbox/strings.h"
#include "win/combo_boxes.h"
#include "win/commdlg.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/user.h"

using namespace catalog;

namespace {

constexpr int16_t kSaveCopyTemplate = 5037;  // also the help context
constexpr int16_t kCopyProgress = 5038;
constexpr int16_t kRoomWarning = 6928;
constexpr int16_t kFileWords = 17, kCloneIndex = 4, kCreateCopyIndex = 5, kCopyIndex = 6;
constexpr int16_t kDatabaseFilters = 4;
constexpr int16_t kKindStrings = 2014;  // 2014 to 2016, in kind order
constexpr int kKindTextRoom = 41;
constexpr int kKindCombo = 0x472, kNameEdit = 0x480;
constexpr int16_t kCancelled = 1;
constexpr int16_t kCannotCreateError = 800;
constexpr int16_t kRoomCaptured = 809;
constexpr int16_t kNoMemory = -41, kReadFailed = -36, kEndOfFile = -39, kDiskFull = -34;
constexpr int16_t kNotDatabase = -1;
constexpr int32_t kBlockBytes = 4096;
// The copy moves 64 blocks a read; progress still counts blocks.
constexpr int32_t kCopyChunkBytes = 64 * kBlockBytes;
constexpr uint8_t kStepNamesFile = 0x08;

struct SaveCopyState {
    uint8_t kind = kCopyWhole;  // the kind chosen last
    // One dialog run: the source file, the name proposed last and the
    // combo box's selection.
    const FileSpec* source = nullptr;
    std::array<uint8_t, 256> proposed{};
    uint8_t shownKind = kCopyWhole;
};
SaveCopyState g_state;

int16_t& LastError() {
    return SlotState().lastEngineError;
}

bool ScriptRunning() {
    return InstalledServices<ScriptServices>::Installed() && Scripts().ScriptRunning();
}

bool IsClone(uint8_t kind) {
    return kind == kCopyClone;
}

void MakeProposal(const FileSpec* source, uint8_t kind, uint8_t* name) {
    (void)MakeUniqueFileName(source, name, kFileWords, IsClone(kind) ? kCloneIndex : kCopyIndex);
}

// ---- The dialog's hook ------------------------------------------------------------------

std::array<uint8_t, 256> TypedName(HWND dialog) {
    char text[256] = "";
    SendMessageA(GetParent(dialog), CDM_GETSPEC, sizeof text, reinterpret_cast<LPARAM>(text));
    std::array<uint8_t, 256> name{};
    name[0] = uint8_t(std::strlen(text));
    std::memcpy(name.data() + 1, text, name[0]);
    MapText(name.data() + 1, name[0], kMapWinToMac, 0);
    return name;
}

uintptr_t SaveCopyHook(void* window, uint32_t message, uintptr_t wParam) {
    HWND dialog = static_cast<HWND>(window);
    if (message == WM_INITDIALOG) {
        HWND combo = GetDlgItem(dialog, kKindCombo);
        for (int16_t i = 0; i < 3; ++i) {
            char text[kKindTextRoom] = "";
            LoadStringA(ResourceInstance, UINT(kKindStrings + i), text, sizeof text);
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        SendMessageA(combo, CB_SETCURSEL, g_state.shownKind, 0);
        return 0;
    }
    if (message != WM_COMMAND || LOWORD(wParam) != kKindCombo) return 0;
    const LRESULT selected = SendDlgItemMessageA(dialog, kKindCombo, CB_GETCURSEL, 0, 0);
    if (selected < 0 || selected > kCopyClone) return 0;
    const uint8_t to = uint8_t(selected);
    std::array<uint8_t, 256> proposal{};
    if (ProposeAgain(g_state.source, TypedName(dialog).data(), g_state.proposed.data(),
                     g_state.shownKind, to, proposal.data())) {
        g_state.proposed = proposal;
        std::array<uint8_t, 256> ansi = proposal;
        MapText(ansi.data() + 1, ansi[0], kMapMacToWin, 0);
        std::string text(reinterpret_cast<const char*>(ansi.data() + 1), ansi[0]);
        SendMessageA(GetParent(dialog), CDM_SETCONTROLTEXT, kNameEdit,
                     reinterpret_cast<LPARAM>(text.c_str()));
    }
    g_state.shownKind = to;
    g_state.kind = to;
    return 0;
}

// ---- Staging -------------------------------------------------------------------------------

// A name of the destination's folder that no file has: "~QXCP", a number,
// ".TMP" (8.3 on every volume).
bool UnusedName(const FileSpec* destination, const char* stem, FileSpec* out) {
    for (int n = 0; n < 1000; ++n) {
        char text[16];
        std::snprintf(text, sizeof text, "~%s%03d.TMP", stem, n);
        uint8_t name[16] = {uint8_t(std::strlen(text))};
        std::memcpy(name + 1, text, name[0]);
        *out = *destination;
        SetFileSpecName(out, name);
        if (!OSExists(out)) return true;
    }
    return false;
}

// The copy's end: committed, or the staging file deleted. The mapped error
// is reported with the destination's name (nothing for 0 or a cancel).
void FinishCopy(const FileSpec* staging, const FileSpec* destination, bool copied) {
    if (copied && LastError() == 0)
        LastError() = CommitStagedCopy(staging, destination);
    else
        (void)OSDelete(staging);
    SetErrorParams(destination, LastError());
    ReportError(MapSystemError(LastError()));
}

// A file made by the engine at the staging name (its first records with
// catalogue, else none); the slot is the caller's. False reported.
bool CreateStagedFile(slots::Slot slot, FileSpec* staging, FileRecord* info, bool catalogue,
                      const FileSpec* destination) {
    LastError() = 0;
    const bool made = catalogue ? CreateDatabaseFile(slot, staging, info, true)
                                : CreateFileSlot(slot, staging, info);
    if (made) return true;
    if (LastError() == 0) LastError() = kCancelled;
    const int16_t error =
        LastError() == kCancelled ? kCannotCreateError : MapSystemError(LastError());
    SetErrorParams(destination, LastError());
    ReportError(error);
    return false;
}

// Writes the copy's blocks and closes it: 0, or why the copy is not whole
// (a block that could not be written, a file that does not read back as a
// database).
int16_t FlushAndClose(slots::Slot copy, FileSpec* staging) {
    const uint16_t handle = SlotEntry(copy).handle;
    LocalFlushFile(handle);
    const int16_t error = LocalLastError(handle);
    CloseFileSlot(copy);
    if (error != 0) return error;
    std::array<uint8_t, 256> version{};
    return CheckFileVersion(staging, version.data()) == 0 ? 0 : kNotDatabase;
}

void PutRecordCount(slots::Slot copy, int32_t count) {
    NewFileLayer().StoreRecordCount(copy, count);
}

}  // namespace

// ---- Staging ------------------------------------------------------------------------------

bool StagingSpec(const FileSpec* destination, FileSpec* staging) {
    return UnusedName(destination, "QXCP", staging);
}

int16_t CommitStagedCopy(const FileSpec* staging, const FileSpec* destination) {
    const uint8_t* name = FileSpecName(destination);
    if (!OSExists(destination)) {
        const int16_t error = OSRename(staging, name);
        if (error != 0) (void)OSDelete(staging);
        return error;
    }
    // The old file steps aside under a name of its own, the new one takes
    // its name, and only then does the old one go; a failure puts it back.
    FileSpec aside{};
    if (!UnusedName(destination, "QXOL", &aside)) {
        (void)OSDelete(staging);
        return kCancelled;
    }
    if (const int16_t error = OSRename(destination, FileSpecName(&aside)); error != 0) {
        (void)OSDelete(staging);
        return error;
    }
    if (const int16_t error = OSRename(staging, name); error != 0) {
        (void)OSRename(&aside, name);
        (void)OSDelete(staging);
        return error;
    }
    (void)OSDelete(&aside);
    return 0;
}

bool ProposeAgain(const FileSpec* source, const uint8_t* typed, const uint8_t* lastProposed,
                  uint8_t from, uint8_t to, uint8_t* proposal) {
    if (IsClone(from) == IsClone(to) || !source) return false;
    if (!EqualString(typed, lastProposed, false, true)) return false;
    MakeProposal(source, to, proposal);
    return true;
}

// ---- The command -----------------------------------------------------------------------------

uint8_t LastSaveCopyKind() {
    return g_state.kind;
}

bool SaveCopyAs(DocumentRecord* record, FileSpec* spec, uint8_t* kind, bool perform, bool ask) {
    LogCall("SaveCopyAs");
    g_state.kind = *kind;
    if (ask) {
        g_state.source = spec;
        g_state.shownKind = *kind;
        MakeProposal(spec, *kind, g_state.proposed.data());
        PushHelpContext(kSaveCopyTemplate);
        uint8_t prompt[256] = {};
        GetIndexedString(prompt, kFileWords, kCreateCopyIndex);
        StandardFileReply reply;
        const FileSpec source = *spec;
        g_state.source = &source;
        StdPutFile(
            prompt, g_state.proposed.data(),
            [](const FileSpec* f) { return FindOpenFileBySpec(f, false, false) != nullptr; }, 1,
            kDatabaseFilters, SaveCopyHook, &reply, kSaveCopyTemplate);
        PopHelpContext();
        g_state.source = nullptr;
        if (!reply.good) {
            ReportError(kCancelled);
            return false;
        }
        *spec = reply.spec;
    }
    *kind = g_state.kind;
    if (!perform) return true;
    DocumentRecord* open = nullptr;
    if (LookupOpenFile(*spec, &open)) {
        uint8_t name[256];
        GetFileDisplayName(spec, name);
        ParamText(name, nullptr, nullptr, nullptr);
        ReportError(kCannotCreateError);
        return true;
    }
    FlushAllFiles();
    const bool exclusive = HasDefinitionAccess(record);
    if (WaitForGuestsToClose(record)) {
        switch (*kind) {
            case kCopyCompressed:
                CopyCompressed(record, exclusive, spec);
                break;
            case kCopyClone:
                CloneDatabaseFile(record, spec);
                break;
            default:
                CopyDatabaseFile(record, exclusive, spec);
                break;
        }
    }
    AcquireDefinitionAccess(record, exclusive);
    if (ScriptRunning() && !(Scripts().StepOptions() & kStepNamesFile)) {
        const uint8_t empty[1] = {0};
        SetFileSpecName(spec, empty);
    }
    return true;
}

bool CheckRoomForCopy(DocumentRecord* record, const FileSpec* destination) {
    uint32_t size = 0;
    if (OSGetFileSize(&record->spec, &size) != 0) return true;
    uint64_t freeBytes = 0, usedBytes = 0;
    uint8_t root[256] = {};
    if (!GetDiskSpace(&freeBytes, &usedBytes, root, destination)) return true;
    if (freeBytes >= size) return true;
    bool ok = false;
    if (!(ScriptRunning() && ErrorCaptureOn())) {
        SysBeep(1);
        ok = Alert(kRoomWarning, kCautionIcon) == 1;
    }
    if (!ok && ScriptRunning())
        Scripts().SetLastError(ErrorCaptureOn() ? kRoomCaptured : kCancelled);
    return ok;
}

bool CopyFileData(HANDLE source, const FileSpec* destination, ProgressRef progress,
                  int32_t* counter) {
    LastError() = OSCreate(destination, 0);
    if (LastError() != 0) return false;
    FileSpec target = *destination;
    HANDLE out = nullptr;
    LastError() = OSOpen(&target, &out, 0);
    if (LastError() != 0) return false;
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(kCopyChunkBytes);
    } catch (const std::bad_alloc&) {
        LastError() = kNoMemory;
        OSClose(out);
        return false;
    }
    uint32_t size = 0;
    (void)OSGetEOF(source, &size);
    bool cancelled = false, atEnd = false;
    uint32_t offset = 0;
    while (!cancelled && !atEnd && LastError() == 0) {
        int32_t count = kCopyChunkBytes;
        const int16_t read = OSRead(source, buffer.data(), &count, int32_t(offset));
        if (read != 0 && read != kEndOfFile) {
            LastError() = kReadFailed;
            break;
        }
        // A short read before the file's end is a failing disk, not the end.
        if (read == kEndOfFile && offset + uint32_t(count) < size) {
            LastError() = kReadFailed;
            break;
        }
        atEnd = read == kEndOfFile || offset + uint32_t(count) >= size;
        if (count > 0 && OSWrite(out, buffer.data(), count, int32_t(offset)) != 0)
            LastError() = GetLastError() == ERROR_DISK_FULL ? kDiskFull : kEndOfFile;
        offset += uint32_t(count);
        *counter += std::max<int32_t>(1, (count + kBlockBytes - 1) / kBlockBytes);
        if (progress && !UpdateProgress(progress, *counter)) cancelled = true;
    }
    if (LastError() == 0 && !FlushFileBuffers(out)) LastError() = kEndOfFile;
    const int16_t closed = OSClose(out);
    if (LastError() == 0) LastError() = closed;
    return !cancelled && atEnd && LastError() == 0;
}

// ---- The three kinds ------------------------------------------------------------------------

void CopyDatabaseFile(DocumentRecord* record, bool exclusive, const FileSpec* destination) {
    FileSpec staging{};
    LastError() = 0;
    if (!CheckRoomForCopy(record, destination)) return;
    if (!StagingSpec(destination, &staging)) {
        LastError() = kCancelled;
        FinishCopy(&staging, destination, false);
        return;
    }
    HANDLE source = nullptr;
    SlotOSFile(record->workingFile, &source);
    uint32_t size = 0;
    (void)OSGetEOF(source, &size);
    uint8_t name[256];
    GetFileDisplayName(destination, name);
    ParamText(name, nullptr, nullptr, nullptr);
    ProgressRef progress = nullptr;
    StartProgress(&progress, 1, kCopyProgress, 0, int32_t(size / kBlockBytes + 5));
    int32_t counter = 0;
    bool copied = CopyFileData(source, &staging, progress, &counter);
    if (copied) {
        WorkSlot copy;
        FileRecord info{};
        if (!OpenFileSlot(copy.slot, &staging, &info, 0, 0)) {
            if (LastError() == 0) LastError() = kCancelled;
            copied = false;
        } else {
            // The copy carries the sharing state the command found and the
            // clean-close marker, so that it opens without a check.
            copied = UpdateProgress(progress, ++counter) != 0;
            if (copied) {
                NewFileLayer().StoreCopyWindowState(record, copy.slot, exclusive, false);
                PutRecordCount(copy.slot, record->recordCount);
                copied = UpdateProgress(progress, ++counter) != 0;
            }
            if (copied) (void)LocalCompress(SlotEntry(copy.slot).handle);
            const int16_t closed = FlushAndClose(copy.slot, &staging);
            if (copied && LastError() == 0) LastError() = closed;
        }
    }
    EndProgress(&progress);
    FinishCopy(&staging, destination, copied);
}

void CopyCompressed(DocumentRecord* record, bool exclusive, const FileSpec* destination) {
    WorkSlot source, copy;
    SlotCopyPtr(record->workingFile, source.slot);
    uint8_t name[256];
    GetFileDisplayName(destination, name);
    ParamText(name, nullptr, nullptr, nullptr);
    ProgressRef progress = nullptr;
    StartProgress(&progress, 1, kCopyProgress, 0, 0);
    FileSpec staging{};
    FileRecord info{};
    LastError() = 0;
    const bool ready = CheckRoomForCopy(record, destination) && StagingSpec(destination, &staging);
    if (ready && !CreateStagedFile(copy.slot, &staging, &info, false, destination))
        (void)OSDelete(&staging);
    else if (ready) {
        uint8_t value[256];
        const KeyPath rootValue{kCounter};
        if (SlotGet(source.slot, rootValue.data(), value))
            SlotPut(copy.slot, rootValue.data(), value);
        bool copied = UpdateProgress(progress, 0) != 0 &&
                      !SlotCopyNodeWithProgress(source.slot, copy.slot, progress);
        if (copied && LastError() == 0) {
            NewFileLayer().StoreCopyWindowState(record, copy.slot, exclusive, false);
            PutRecordCount(copy.slot, record->recordCount);
        }
        const int16_t closed = FlushAndClose(copy.slot, &staging);
        if (copied && LastError() == 0) LastError() = closed;
        FinishCopy(&staging, destination, copied);
    }
    EndProgress(&progress);
}

void CloneDatabaseFile(DocumentRecord* record, const FileSpec* destination) {
    WorkSlot source, clone;
    FileSpec staging{};
    FileRecord info{};
    LastError() = 0;
    if (!StagingSpec(destination, &staging)) {
        LastError() = kCancelled;
        FinishCopy(&staging, destination, false);
        return;
    }
    if (!CreateStagedFile(clone.slot, &staging, &info, true, destination)) {
        (void)OSDelete(&staging);
        return;
    }
    // The watch while the definitions are copied: the clone shows no
    // progress of its own.
    PushCursor(kWatchKind);
    SlotCopyPtr(record->workingFile, source.slot);
    bool copied = SlotMakeCopy(source.slot, clone.slot, KeyPath{top::kDocument}.data()).ok();
    NewFileLayer().StoreCopyWindowState(record, clone.slot, record->singleUser != 0, true);
    NewFileLayer().MarkClonedState(clone.slot);
    SlotDelete(clone.slot, KeyPath{top::kDocument, document::kFormats}.data());
    SlotDelete(clone.slot, KeyPath{top::kDocument, document::kFormatNames}.data());
    PutRecordCount(clone.slot, 0);
    // Every definition, none of the records (level 7 and the record values).
    static constexpr uint8_t kDefinitionLevels[] = {
        top::kFields,      top::kLayouts, top::kFindRequests, top::kImportOrder,
        top::kExportOrder, top::kScripts, top::kDependencies, top::kRecordChecks,
        top::kPrivileges,  top::kFonts,   top::kPageStore};
    for (const uint8_t id : kDefinitionLevels)
        copied = SlotMakeCopy(source.slot, clone.slot, KeyPath{id}.data()).ok() && copied;
    SlotDelete(clone.slot, KeyPath{top::kFields, fields::kGlobalValues}.data());
    NewFileLayer().CopyNameIndexes(source.slot, clone.slot);
    const int16_t closed = FlushAndClose(clone.slot, &staging);
    PopCursor();
    if (copied && LastError() == 0) LastError() = closed;
    FinishCopy(&staging, destination, copied);
}
