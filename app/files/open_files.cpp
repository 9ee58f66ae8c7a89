// The open of a database file, from a FileSpec to a document
// with its window.
#include "app/files/open_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "app/files/access_checks.h"
#include "app/files/access_privileges.h"
#include "app/files/close_files.h"
#include "app/files/convert_files.h"
#include "app/files/file_counters.h"
#include "app/files/file_errors.h"
#include "app/files/file_fonts.h"
#include "app/files/files_state.h"
#include "app/files/format_services.h"
#include "app/files/hosting.h"
#include "app/files/level_transfer.h"
#include "app/files/net_module.h"
#include "app/files/open_commands.h"
#include "app/files/open_notices.h"
#include "app/files/record_services.h"
#include "app/files/sharing.h"
#include "app/files/sharing_header.h"
#include "app/files/sharing_settings.h"
#include "app/files/temp_folder.h"
#include "app/files/undo_leftovers.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/host_call.h"
#include "app/slots/typed_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/asking_alerts.h"
#include "app/support/errors.h"
#include "engine/file_layer.h"
#include "engine/key_path.h"
#include "slots/slot_internal.h"
#include "toolbox/mouse_keys.h"

using namespace catalog;

namespace {

// The question before hosting a file that lies on a network volume.
constexpr int16_t kRemoteHostingAlert = 3308;

// File-system errors the open looks at.
constexpr int16_t kTooManyOpen = -42, kNotFound = -43, kPermission = -49, kInUse = -54;
// The engine's answers for a file that is no database, or of a version it
// does not read.
constexpr int16_t kNotDatabase = -1, kUnreadVersion = -2;

constexpr uint8_t kProgramVersion[] = "\x0DPro 3.0 - 4.0";
constexpr uint8_t kNoVersion[] = "\x04?.??";

void SetNameParam(const FileSpec* spec, int16_t error) {
    SetErrorParams(spec, error);
}

void DisplayNameParams(const FileSpec* spec, const uint8_t* version) {
    uint8_t name[256];
    GetFileDisplayName(spec, name);
    uint8_t host[256] = {};
    host[0] =
        uint8_t(std::strlen(reinterpret_cast<const char*>(spec->bytes + file_spec::kHostName)));
    host[0] = std::min<uint8_t>(host[0], file_spec::kHostNameMax);
    std::memcpy(host + 1, spec->bytes + file_spec::kHostName, host[0]);
    ParamText(name, version, nullptr, host);
}

bool IsGuestSpec(const FileSpec* spec) {
    return FileSpecKind(spec) == kFileSpecHost;
}

void ResetHostAddress(FileSpec* spec) {
    if (!IsGuestSpec(spec)) return;
    std::fill_n(spec->bytes + file_spec::kAddress,
                file_spec::kAddressSize + file_spec::kHostNameMax, uint8_t(0));
}

// A database file of this program, by the engine's check.
bool IsDatabaseFile(FileSpec* spec) {
    std::array<uint8_t, 256> version{};
    return CheckFileVersion(spec, version.data()) == 0;
}

// The stored version text ({2}{8}, else {2}{5}, else "?.??").
void ReadVersionText(slots::Slot slot, uint8_t* text) {
    if (SlotGet(slot, KeyPath{top::kDocument, document::kNewestOpener}.data(), text) ||
        SlotGet(slot, KeyPath{top::kDocument, document::kMadeBy}.data(), text))
        return;
    std::memcpy(text, kNoVersion, sizeof kNoVersion);
}

bool ComparesGreater(const uint8_t* a, const uint8_t* b) {
    return std::lexicographical_compare(b + 1, b + 1 + b[0], a + 1, a + 1 + a[0]);
}

bool LevelHoldsAKey(slots::Slot file, const uint8_t* level) {
    WorkSlot walk;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    return SlotFindLevel(file, level, walk.slot) && SlotNextKey(walk.slot, key);
}

bool HasGuests(const DocumentRecord* d) {
    return d && std::any_of(d->guestSlots.begin(), d->guestSlots.end(),
                            [](const HostParticipantRecord* g) { return g != nullptr; });
}

// Whether the asking file's stored references may be rewritten: its own
// writable file, keeping its per-user data in itself or opened with full
// access.
bool MayRewriteReferences(const DocumentRecord* d) {
    return !d->readOnly && d->workingFile == d->databaseFile &&
           (d->perUserFile == d->workingFile || (d->privileges & kPrivilegeFullAccess));
}

// Releases everything an open acquired, in the close's order; the record
// becomes free. Used by the close and by every failing open.
void ReleaseOpened(DocumentRecord* d);

}  // namespace

// ---- Versions ----------------------------------------------------------------------------

uint8_t VersionKind(const uint8_t* text) {
    if (std::memcmp(text, kNoVersion, sizeof kNoVersion) == 0) return kVersionNone;
    const uint8_t* begin = text + 1;
    const uint8_t* end = begin + text[0];
    if (std::find(begin, end, ' ') == end) return kVersionUnnamed;
    if (text[0] < 3 || std::memcmp(begin, "Pro", 3) != 0) return kVersionOther;
    const uint8_t* point = std::find(begin, end, '.');
    if (point == end || point == begin) return kVersionOther;
    switch (point[-1]) {
        case '1':
            return kVersionFirst;
        case '2':
            return kVersionPrevious;
        case '3':
            return kVersionCurrent;
        default:
            return kVersionOther;
    }
}

const uint8_t* ProgramVersionText() {
    return kProgramVersion;
}

// ---- Keys and tables -------------------------------------------------------------------

bool IsModifierKeyDown(bool both) {
    KeyMap keys{};
    GetKeys(keys);
    return both ? keys[kKeyMapControl] && keys[kKeyMapShift] : keys[kKeyMapShift] != 0;
}

int16_t AllocateDocumentTables() {
    // The records are a fixed table (documents.cpp); what remains is to
    // start with every one free.
    ClearDocuments();
    return 0;
}

// ---- Host connections -----------------------------------------------------------------

int16_t GetHostConnection(const uint8_t* address, uint16_t* connection) {
    *connection = 0;
    if (address[1] == 0) return 0;
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next) {
        const slots::FileSlot slot = SlotEntry(d->workingFile);
        if (slot.kind == slots::SlotKind::kGuest && IsGuestSpec(&d->spec) &&
            SameNetworkAddress(d->spec.bytes + file_spec::kAddress, address)) {
            *connection = slot.connection;
            return 0;
        }
    }
    return sharing::ConnectToHost(address, connection);
}

void ReleaseHostConnection(DocumentRecord* except, uint16_t connection) {
    if (connection == 0) return;
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next) {
        if (d == except) continue;
        const slots::FileSlot slot = SlotEntry(d->workingFile);
        if (slot.kind == slots::SlotKind::kGuest && slot.connection == connection) return;
    }
    sharing::ReleaseHostConnection(connection);
}

void ReleaseAllHostConnections() {
    // Each connection goes once, at the last guest file on it: the files
    // already passed no longer count.
    std::vector<DocumentRecord*> passed;
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next) {
        const slots::FileSlot slot = SlotEntry(d->workingFile);
        if (slot.kind != slots::SlotKind::kGuest) continue;
        bool later = false;
        for (DocumentRecord* e = d->next; e; e = e->next) {
            const slots::FileSlot other = SlotEntry(e->workingFile);
            later = later ||
                    (other.kind == slots::SlotKind::kGuest && other.connection == slot.connection);
        }
        if (!later) sharing::ReleaseHostConnection(slot.connection);
    }
}

// ---- The record --------------------------------------------------------------------------

namespace {

// Opens the file into a free record on slot (found open: that record).
// With every record taken: -42, and quiet set when the batch of opens has
// reported the limit already.
int16_t OpenRecordOnSlot(slots::Slot slot, FileSpec* spec, uint16_t connection, uint8_t readOnly,
                         DocumentRecord** record, bool* alreadyOpen, bool* quiet) {
    if (DocumentRecord* open = FindOpenFileBySpec(spec, false, false)) {
        *record = open;
        *alreadyOpen = true;
        return 0;
    }
    const int n = FindFreeFileSlot();
    if (n == 0) {
        *quiet = !FilesState().mayReportTooMany;
        FilesState().mayReportTooMany = false;
        if (!*quiet) DisplayNameParams(spec, nullptr);
        return kTooManyOpen;
    }
    DocumentRecord* d = &DocumentAt(n);
    *d = DocumentRecord{};
    d->spec = *spec;
    if (!OpenFileSlot(slot, &d->spec, &d->openInfo, connection, readOnly)) {
        *d = DocumentRecord{};
        return SlotState().lastEngineError != 0 ? SlotState().lastEngineError : kNotFound;
    }
    LinkOpenFile(slot, d);
    NoteSuccessfulOpen();
    *spec = d->spec;
    *record = d;
    return 0;
}

}  // namespace

int16_t OpenDocumentRecord(DocumentRecord** record, FileSpec* spec, bool* alreadyOpen,
                           DocumentRecord*) {
    SlotState().lastEngineError = 0;
    *record = nullptr;
    *alreadyOpen = false;
    const uint8_t kind = FileSpecKind(spec);
    if (kind == kFileSpecNone) return MapSystemError(kNotFound);
    uint16_t connection = 0;
    if (kind == kFileSpecHost) {
        const uint8_t* address = spec->bytes + file_spec::kAddress;
        const int16_t error = GetHostConnection(address, &connection);
        if (address[1] != 0 && connection == 0) return MapSystemError(error ? error : kNotFound);
    }
    slots::Slot slot = slots::kNoSlot;
    NewSlot(&slot);
    if (slot == slots::kNoSlot) return MapSystemError(kTooManyOpen);
    int16_t error = 0;
    bool quiet = false;
    if (kind != kFileSpecNew) {
        error = OpenRecordOnSlot(slot, spec, connection, 0, record, alreadyOpen, &quiet);
        if (error != 0 && error != kPermission && error != kTooManyOpen && kind != kFileSpecHost)
            error = OpenRecordOnSlot(slot, spec, connection, 1, record, alreadyOpen, &quiet);
    }
    if (*alreadyOpen || error != 0) {
        if (SlotEntry(slot).kind == slots::SlotKind::kGuest)
            ForgetGuestSlot(slot);
        else
            SlotFreeId(slot);
        ReleaseHostConnection(nullptr, connection);
    }
    // The engine's -1 (no database) and the open's own -1 (nothing to
    // report) are told apart here.
    if (quiet) return kOpenNoRecord;
    if (error == kNotDatabase) return kNotDatabaseError;
    if (error == kUnreadVersion) return kVersionRefusedError;
    return MapSystemError(error);
}

// ---- Password ------------------------------------------------------------------------------

bool CheckOpenPassword(DocumentRecord* d, const DocumentOptions& options, uint8_t mode,
                       bool silent) {
    const uint8_t privilege = mode == kOpenToPrint ? kPrivilegeIndexPrint : kPrivilegeIndexBrowse;
    // A local file's passwords are locked on its host while one is tried.
    const bool lock = !IsGuestSpec(&d->spec);
    AccessPrivilegeSet set;
    set.password = d->password;
    bool admitted =
        (d->password[0] != 0 || silent) && EvaluatePassword(d, &set, privilege, lock, true, false);
    if (!admitted) {
        bool copied = false;
        if (!IsModifierKeyDown(false) && (options.flags & kTryDefaultPassword)) {
            set.password = options.defaultPassword;
            set.password[0] = std::min<uint8_t>(set.password[0], kPasswordMaxLength);
            copied = true;
        }
        admitted = EvaluatePassword(d, &set, privilege, lock, copied, true);
    }
    if (admitted) ApplyPrivilegeSet(d, set);
    set = AccessPrivilegeSet{};
    return admitted;
}

// ---- Set-up ---------------------------------------------------------------------------------

namespace {

constexpr uint8_t kCountersRequest = 23;

// The scripts' name list {17}{5} and numbered order {17}{3} of a file that
// lacks them. False for a read-only file that would need them.
bool EnsureScriptLevels(DocumentRecord* d) {
    const KeyPath items{top::kScripts, kind::kItems};
    const KeyPath order{top::kScripts, kind::kOrder};
    slots::Slot probe = slots::kNoSlot, list = slots::kNoSlot;
    NewSlot(&probe);
    bool ok = true;
    const bool hasItems = SlotFindLevel(d->databaseFile, items.data(), probe);
    const bool hasOrder = SlotFindLevel(d->databaseFile, order.data(), probe);
    if ((!hasItems || !hasOrder) && d->readOnly) {
        ok = false;
    } else {
        if (!hasItems) SlotCreateLevel(d->databaseFile, items.data(), probe);
        if (!hasOrder) {
            NewSlot(&list);
            SlotFindLevel(d->databaseFile, items.data(), probe);
            SlotCreateLevel(d->databaseFile, order.data(), list);
            uint8_t key[kReturnedKeyRoom + 1] = {};
            uint8_t value[256];
            while (SlotNext(probe, key, value)) SlotPutNumberedKey(list, key, nullptr);
            SlotFreeId(list);
        }
    }
    SlotFreeId(probe);
    return ok;
}

}  // namespace

int16_t SetUpDocument(DocumentRecord* d, const DocumentOptions& options, uint8_t mode) {
    const bool guest = d->workingFile != d->databaseFile;
    // 1. The file's own formats (a read-only file without a format record
    // opens with the system's).
    (void)Formats().LoadDocumentFormats(d, mode);
    // 2-3. The file's counters: the record count of its last clean close
    // (the marker goes, so that an improper end shows at the next open) and
    // its layouts.
    std::array<uint8_t, 16> request{};
    request[4] = 0;
    uint16_t length = 5;
    HostCall(request, d->workingFile, kCountersRequest, &length);
    d->recordCount = length >= 8 ? slots::internal::Long(request, 0) : -1;
    // Unknown (the file was not closed properly): the records are counted.
    if (d->recordCount < 0 && !guest) {
        d->recordCount = CountFileRecords(d->workingFile);
        d->fileRecordCount = d->recordCount;  // what guests are told
    }
    // 4. The file's own Script menu.
    DocumentLayer().LoadScriptMenu(d);
    // 5. The import format setting of a file the user opened.
    if (mode != kOpenMinimised && mode != kOpenHidden) {
        ImportFormat format;
        if (!GetImportFormatSetting(d->perUserFile, &format) && !SlotEntry(d->perUserFile).readOnly)
            PutImportFormatSetting(d->perUserFile, format);
    }
    const int16_t failure = d->readOnly ? kReadOnlySetUpError : kOpenNoRecord;
    // 6. The scripts' levels.
    if (!guest && !EnsureScriptLevels(d)) return failure;
    // 7-8. Definitions, fonts, relationships, field dependencies.
    RecordLayer().SetUpDocument(d, guest);
    if (!LevelHoldsAKey(d->databaseFile, KeyPath{top::kImportOrder}.data()))
        RecordLayer().BuildFieldOrderList(d);
    BuildFileFontTable(d);
    RecordLayer().SetUpDocumentFields(d);
    Formats().CheckDependencyLists(d);
    // 9. Layouts and records.
    if (!DocumentLayer().SetUpLayouts(d)) return kReadOnlySetUpError;
    // 10. Values that depend on today's date.
    Formats().CheckTodayFields(d);
    // 11. The window and the plug-ins: a password that may not export
    // records shares the file through no plug-in.
    if (!d->readOnly) ClearPluginSharingList(d);
    DocumentLayer().PlaceDocumentWindow(d, options, mode);
    constexpr int16_t kPluginOpened = 4;
    DocumentLayer().SendPluginEvent(kPluginOpened, d);
    return 0;
}

// ---- The open -------------------------------------------------------------------------------

namespace {

void ReleaseOpened(DocumentRecord* d) {
    const slots::Slot working = d->workingFile;
    if (working == slots::kNoSlot) return;
    const bool guest = SlotEntry(working).kind == slots::SlotKind::kGuest;
    DocumentLayer().ReleaseWindowState(d);
    RecordLayer().ReleaseDocument(d);
    DisposeFileFontTable(d);
    RecordLayer().ReleaseDocumentFields(d);
    if (!guest) {
        sharing::RemoveLinksOfFile(d);
        if (d->allRecordsList != slots::kNoSlot) SlotFreeId(d->allRecordsList);
        if (d->serialCounter != slots::kNoSlot) SlotFreeId(d->serialCounter);
    }
    CloseDocumentRecord(d, nullptr);
    if (!guest) {
        CloseFileSlot(working);
        SlotFreeId(working);
    }
    DeleteDocumentScratch(d);
    DocumentLayer().DestroyDocumentWindow(d);
    *d = DocumentRecord{};
}

// Steps of OpenDocument after the record exists (file not open before):
// 0, or the error with nothing released yet.
// convertedFrom (none: an ordinary open): d is the new file made from
// that file of the previous generation; its records are rewritten once
// its slots are set.
int16_t FinishOpen(DocumentRecord* d, uint8_t mode, const uint8_t* password, OpenNotices* notices,
                   const FileSpec* convertedFrom) {
    const bool converting = convertedFrom != nullptr;
    const bool guest = IsGuestSpec(&d->spec);
    const slots::Slot working = d->workingFile;
    // A scratch database of a running copy is never a document.
    if (!guest && IsMarkedScratchFile(working)) return kScratchFileError;
    // A guest's host reads nothing of the file to it before admitting it;
    // the file's stored default password is not at hand yet.
    if (guest) {
        if (password) {
            d->password[0] = std::min(password[0], kPasswordMaxLength);
            std::memcpy(d->password.data() + 1, password + 1, d->password[0]);
        }
        DisplayNameParams(&d->spec, nullptr);
        if (!CheckOpenPassword(d, DocumentOptions{}, mode, false)) return kOpenCancelled;
    }
    // Version.
    std::array<uint8_t, 256> version{};
    ReadVersionText(working, version.data());
    DisplayNameParams(&d->spec, version.data());
    // A file the engine made without the New Database step has no version
    // record yet; it is of the current format.
    const uint8_t kind = VersionKind(version.data());
    const bool convertible = converting && !guest && kind == kVersionPrevious;
    if (kind != kVersionCurrent && kind != kVersionNone && !convertible)
        return kVersionRefusedError;
    // Privileges of a local file (a converted file gets its check record
    // from the conversion).
    if (!guest && !convertible) {
        if (const int16_t error = VerifyAccessPrivileges(working); error != 0) return error;
    }
    // Scratch database.
    if (const int16_t error =
            CreateScratchFile(d, FileSpecName(&d->spec), &d->scratchSuffix, &d->scratchFile);
        error != 0)
        return error;
    // Window and slots.
    if (!DocumentLayer().CreateDocumentWindow(&d->spec, d, mode)) return kOpenNoRecord;
    d->readOnly = SlotEntry(working).readOnly;
    if (guest) {
        d->databaseFile = d->perUserFile = d->writableFile = d->scratchFile;
    } else {
        d->databaseFile = d->perUserFile = working;
        d->writableFile = d->readOnly ? d->scratchFile : d->databaseFile;
        d->localLink = sharing::AddOwnLink(d, working);
    }
    if (convertible) {
        if (const int16_t error = ConvertOldFile(d, &d->spec, kind, convertedFrom); error != 0)
            return error;
    }
    // Stored settings.
    if (guest) CopyLevelAcrossSlots(working, d->scratchFile, KeyPath{top::kDocument}.data());
    const uint32_t windowFlags = DocumentLayer().StoredWindowFlags(d->databaseFile);
    d->singleUser = windowFlags & 1u;
    if (windowFlags & 0x80000000u) return kNewerFeaturesError;
    d->fileKey = DocumentLayer().DocumentCreationTime(d->databaseFile);
    if (!guest)
        d->perUserFile = d->singleUser || !sharing::NetworkLoaded() ? working : d->scratchFile;
    // Hosting a file from a network volume is slow for everyone: the user
    // who opened it may think again.
    constexpr int16_t kNetworkVolume = 3;
    if (!guest && d->perUserFile == d->scratchFile &&
        (mode == kOpenShown || mode == kOpenShownToo) && !DocumentLayer().ScriptRunning() &&
        GetVolumeKind(&d->spec) == kNetworkVolume && !AlertByCode(kRemoteHostingAlert))
        return kOpenCancelled;
    // The password comes before anything is written into the file.
    DocumentOptions options;
    DocumentLayer().ReadDocumentOptions(d, &options);
    if (!guest) {
        if (password) {
            d->password[0] = std::min(password[0], kPasswordMaxLength);
            std::memcpy(d->password.data() + 1, password + 1, d->password[0]);
        }
        if (!CheckOpenPassword(d, options, mode, false)) return kOpenCancelled;
    }
    if (!guest && !d->readOnly) {
        // Passwords still stored in the scrambled form are hashed now.
        UpgradeStoredPasswords(d);
        // A header left by a copy that ended abnormally goes first.
        WriteSharingHeader(working, nullptr);
        // So do undo snapshots a window left in its file when it crashed:
        // no window of this session can undo into them.
        (void)DeleteUndoKeys(working);
        // A file not closed properly is checked.
        uint8_t marker[256];
        if (!SlotGet(working, KeyPath{top::kDocument, document::kRecordCount}.data(), marker)) {
            notices->Show(kConsistencyCheckNotice);
            if (const int16_t error = CheckFileConsistency(working); error != 0) {
                notices->CloseAll();
                return error;
            }
        }
        if (ComparesGreater(kProgramVersion, version.data()))
            SlotPut(working, KeyPath{top::kDocument, document::kNewestOpener}.data(),
                    kProgramVersion);
    }
    // Progress notices.
    if (guest)
        notices->Show(kGuestOpenNotice);
    else if (!d->singleUser && sharing::NetworkLoaded() && mode != kOpenToPrint)
        notices->Show(kMultiUserOpenNotice);
    else if (d->readOnly && (d->privileges & 0x62))
        notices->Show(kReadOnlyOpenNotice);
    // Data copies.
    if (!guest && d->readOnly)
        CopyLevelAcrossSlots(working, d->scratchFile, KeyPath{top::kFields, kind::kItems}.data());
    if (guest)
        for (const uint8_t level : {top::kFields, top::kRecordChecks, top::kDependencies})
            CopyLevelAcrossSlots(working, d->scratchFile, KeyPath{level}.data());
    if (const int16_t error = SetUpDocument(d, options, mode); error != 0) return error;
    // A multi-user file is offered to the other copies from here on.
    if (mode != kOpenToPrint) AcquireDefinitionAccess(d, d->singleUser != 0);
    notices->HoldAndClose();
    if (!DocumentLayer().ShowDocumentWindow(d, mode))
        return d->readOnly ? kReadOnlySetUpError : kOpenNoRecord;
    return 0;
}

// The open of the record (OpenDocumentSlot): format detection, then the
// record, through the host that has the file when it is in use here.
int16_t OpenDocumentSlot(DocumentRecord** record, DocumentRecord* asking, FileSpec* spec,
                         uint8_t mode, uint8_t flags, bool* alreadyOpen) {
    *record = nullptr;
    if (FileSpecKind(spec) == kFileSpecNone) return MapSystemError(kNotFound);
    if (!(flags & kOpenIsDatabase) && FileSpecKind(spec) == kFileSpecLocal &&
        !IsDatabaseFile(spec)) {
        if (!IsNoImportRunning()) return kNotDatabaseError;
        // The import layer tells the user itself why nothing came of it.
        *record = DocumentLayer().ImportForeignFile(spec);
        return *record ? 0 : kOpenNoRecord;
    }
    int16_t error = OpenDocumentRecord(record, spec, alreadyOpen, asking);
    if (error != 0 && SlotState().lastEngineError == kInUse) {
        ResetHostAddress(spec);
        if (LocateFileThroughHost(spec, false))
            error = OpenDocumentRecord(record, spec, alreadyOpen, asking);
    }
    if (error == 0 && *alreadyOpen && mode != kOpenHidden) {
        DocumentRecord* open = *record;
        if (mode != kOpenMinimised) DocumentLayer().ShowDocumentWindow(open, kOpenShown);
        if (open->statusFlags & kStatusClosingScript) {
            open->statusFlags &= uint8_t(~kStatusClosingScript);
            ClearPendingQuit();
        }
    }
    SetNameParam(spec, SlotState().lastEngineError);
    return error;
}

}  // namespace

// A file of the previous generation just opened as d: its field names
// checked, the record released, its blocks converted into a new file
// named with the user, and that file opened instead (the location then names it).
// On an error d is released and none.
struct OpenConversion {
    bool active = false;  // a new file was made
    FileSpec newSpec{};
    OldFileRename rename;
};
bool IsPreviousGeneration(DocumentRecord* d) {
    if (IsGuestSpec(&d->spec)) return false;
    std::array<uint8_t, 256> version{};
    ReadVersionText(d->workingFile, version.data());
    return VersionKind(version.data()) == kVersionPrevious;
}
int16_t ConvertOnOpen(DocumentRecord** d, DocumentRecord* asking, FileSpec* spec, uint8_t mode,
                      uint8_t flags, OpenConversion* conversion) {
    DisplayNameParams(&(*d)->spec, nullptr);
    const bool refused = CheckOldFile((*d)->workingFile);
    ReleaseOpened(*d);
    *d = nullptr;
    if (refused) return kLongFieldNamesError;
    FileSpec newSpec = *spec;
    if (const int16_t error = ConvertFileBlocks(&newSpec, &conversion->rename); error != 0)
        return error;
    conversion->active = true;
    conversion->newSpec = newSpec;
    *spec = newSpec;
    bool already = false;
    return OpenDocumentSlot(d, asking, spec, mode, flags, &already);
}
// A conversion that did not end in an open file leaves nothing: the new
// file goes, the old one takes its name back and the location names it again.
void AbandonConversion(OpenConversion* conversion, FileSpec* spec) {
    if (!conversion->active) return;
    OSDelete(&conversion->newSpec);
    UndoOldFileRename(&conversion->rename);
    *spec = conversion->rename.original;
}

int16_t OpenDocument(DocumentRecord** record, DocumentRecord* asking, FileSpec* spec, uint8_t mode,
                     const uint8_t* password, uint8_t flags, bool* alreadyOpen, bool* converted) {
    *record = nullptr;
    bool already = false;
    if (alreadyOpen) *alreadyOpen = false;
    if (converted) *converted = false;
    if (FilesState().openNesting++ == 0) FilesState().mayReportTooMany = true;
    DocumentRecord* d = nullptr;
    int16_t error = OpenDocumentSlot(&d, asking, spec, mode, flags, &already);
    OpenConversion conversion;
    if (error == 0 && d && !already && IsPreviousGeneration(d))
        error = ConvertOnOpen(&d, asking, spec, mode, flags, &conversion);
    if (error == 0 && d && !already) {
        OpenNotices notices;
        error = FinishOpen(d, mode, password, &notices,
                           conversion.active ? &conversion.rename.original : nullptr);
        notices.CloseAll();
        if (error != 0) {
            ReleaseOpened(d);
            d = nullptr;
        }
    }
    if (error != 0 || !d) AbandonConversion(&conversion, spec);
    if (converted) *converted = conversion.active && d;
    --FilesState().openNesting;
    if (!d && error == 0) error = kOpenNoRecord;
    *record = d;
    if (alreadyOpen) *alreadyOpen = already;
    if (error == 0 && !already) {
        DocumentOptions options;
        DocumentLayer().ReadDocumentOptions(d, &options);
        if (options.openingScript[0] != 0 && mode != kOpenHidden && mode != kOpenToPrint)
            ReportError(DocumentLayer().PerformScript(d, options.openingScript.data()));
        RemoveNamedFileEntryEverywhere(FileSpecName(spec));
    }
    return error;
}

void ReleaseOpenedDocument(DocumentRecord* d) {
    ReleaseOpened(d);
}

// ---- The entries -------------------------------------------------------------------------

DocumentRecord* OpenFileFromSpec(FileSpec* spec, FileSpec*, uint8_t mode, const uint8_t* password,
                                 int16_t* errorOut) {
    DocumentRecord* d = nullptr;
    bool already = false;
    int16_t error =
        OpenDocument(&d, FilesState().askingDocument, spec, mode, password, 0, &already, nullptr);
    if (error != kOpenCancelled && !d) {
        const int16_t kept = SlotState().lastEngineError;
        if (kept == kInUse || !OSExists(spec)) {
            ResetHostAddress(spec);
            if (LocateFileThroughHost(spec, false)) {
                error = OpenDocument(&d, FilesState().askingDocument, spec, mode, password, 0,
                                     &already, nullptr);
                if (error != 0 && error != kOpenCancelled) SlotState().lastEngineError = kept;
            } else {
                SlotState().lastEngineError = kept;
            }
        }
        if (SlotState().lastEngineError != 0 && error != kOpenCancelled && !d &&
            error == MapSystemError(SlotState().lastEngineError))
            SetNameParam(spec, SlotState().lastEngineError);
    }
    if (error != kOpenCancelled && error != kOpenNoRecord) ReportError(error);
    if (errorOut) *errorOut = error;
    return d;
}

bool OpenStartupFile(FileSpec* spec, const uint8_t* password, bool print) {
    const uint8_t* name = FileSpecName(spec);
    const uint8_t* dot = nullptr;
    for (const uint8_t* p = name + 1; p < name + 1 + name[0]; ++p)
        if (*p == '.') dot = p;
    if (dot && name + 1 + name[0] - dot - 1 == 3) {
        char extension[4] = {};
        for (int i = 0; i < 3; ++i) extension[i] = char(std::toupper(dot[1 + i]));
        for (const char* ignored : {"DLL", "NET", "IMP", "FLT", "QXX"})
            if (std::strcmp(extension, ignored) == 0) return false;
    }
    if (!IsDatabaseFile(spec)) return DocumentLayer().ImportForeignFile(spec) != nullptr;
    return OpenFileFromSpec(spec, nullptr, print ? kOpenToPrint : kOpenShown, password, nullptr);
}

bool OpenDatabaseFile(DocumentRecord* asking, FileSpec* spec, uint8_t mode, bool* alreadyOpen,
                      DocumentRecord** record, uint8_t flags) {
    *record = nullptr;
    *alreadyOpen = false;
    const uint8_t kind = FileSpecKind(spec);
    if (kind == kFileSpecNone || (kind == kFileSpecNew && (flags & kOpenQuiet))) return false;
    if (DocumentRecord* open = FindOpenFileBySpec(spec, false, false)) {
        *alreadyOpen = true;
        *record = open;
        if (mode == kOpenShown) DocumentLayer().ShowDocumentWindow(open, kOpenShown);
        return true;
    }
    DocumentRecord* mapped = nullptr;
    if (asking && FindFileMapping(asking, FileSpecName(spec), &mapped)) {
        if (!mapped) return false;
        *alreadyOpen = true;
        *record = mapped;
        if (mode == kOpenShown) DocumentLayer().ShowDocumentWindow(mapped, kOpenShown);
        return true;
    }
    if (FilesState().relatedNesting > 2) {
        if (asking && (flags & kOpenRemember)) AddFileMapping(asking, nullptr, FileSpecName(spec));
        uint8_t name[256];
        GetFileDisplayName(spec, name);
        ParamText(name, nullptr, nullptr, nullptr);
        ReportError(kNestedOpenError);
        return false;
    }
    const uint8_t* password = asking ? asking->password.data() : nullptr;
    DocumentRecord* savedAsking = FilesState().askingDocument;
    FilesState().askingDocument = asking;
    ++FilesState().relatedNesting;
    FileSpec copy = *spec;
    bool converted = false;
    int16_t error =
        OpenDocument(record, asking, &copy, mode, password, flags, alreadyOpen, &converted);
    SetNameParam(&copy, SlotState().lastEngineError);
    if (!((flags & kOpenQuiet) && error == kFileNotFoundError) && error != kOpenNoRecord)
        ReportError(error);
    bool located = false;
    if (!*record && !(flags & kOpenQuiet) && error != kOpenCancelled &&
        error != kTooManyFilesError && error != kOpenNoRecord) {
        uint8_t name[256];
        GetFileDisplayName(spec, name);
        ParamText(name, nullptr, nullptr, nullptr);
        if (flags & kOpenLocate) ShowLocateNotice();
        FileSpec chosen{};
        while (ChooseFileToOpen(kDatabaseFileType, &chosen)) {
            if (DocumentRecord* open = FindOpenFileBySpec(&chosen, false, false)) {
                *record = open;
                break;
            }
            bool again = false;
            error =
                OpenDocument(record, asking, &chosen, mode, password, flags, &again, &converted);
            ReportError(error);
            if (*record || error == kOpenCancelled) break;
        }
        located = *record != nullptr;
        if (flags & kOpenLocate) CloseLocateNotice();
    }
    --FilesState().relatedNesting;
    FilesState().askingDocument = savedAsking;
    if (asking && (flags & kOpenRemember) && (!*record || !SameFileSpec(&(*record)->spec, spec)))
        AddFileMapping(asking, *record, FileSpecName(spec));
    if (*record && (converted || (located && !HasGuests(asking)))) {
        std::array<uint8_t, file_spec::kRefKeyMax + 1> reference{};
        std::copy_n(spec->bytes + file_spec::kRefKey, reference.size(), reference.begin());
        if (asking && reference[0] != 0 && MayRewriteReferences(asking))
            RecordLayer().StoreFileReference(asking, reference.data(), &(*record)->spec);
        *spec = (*record)->spec;
        std::copy(reference.begin(), reference.end(), spec->bytes + file_spec::kRefKey);
    }
    return *record != nullptr;
}
