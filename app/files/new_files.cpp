// New database files: the first catalogue records, the new document
// record and File > New's empty file.
#include "app/files/new_files.h"

#include <cstring>

#include "app/files/access_privileges.h"
#include "app/files/document_services.h"
#include "app/files/file_flushes.h"
#include "app/files/file_fonts.h"
#include "app/files/layout_records.h"
#include "app/files/open_files.h"
#include "app/files/sharing.h"
#include "app/files/sharing_header.h"
#include "app/files/today_marks.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/work_slot.h"
#include "app/support/app_preferences.h"
#include "app/support/call_log.h"
#include "app/support/errors.h"
#include "app/support/file_dialogs.h"
#include "app/support/help_contexts.h"
#include "app/support/resource_access.h"
#include "app/support/script_services.h"
#include "engine/file_layer.h"
#include "engine/key_path.h"

using namespace catalog;

namespace {

constexpr int16_t kNewFileTemplate = 3999;  // the save dialog's template and help context
constexpr int16_t kFileWords = 17, kCreateNewFileIndex = 1;
constexpr int16_t kLayoutWords = 4, kLayoutNameIndex = 3;  // "Layout #"
constexpr int16_t kDatabaseFilters = 4;
constexpr int16_t kNewScriptStep = 82;
constexpr int16_t kCancelled = 1;
constexpr int16_t kCannotCreateError = 800;
constexpr int16_t kScratchNotMade = 801;
constexpr int16_t kTooManyOpen = -42;
constexpr uint8_t kAdmitAll = kPrivilegeIndexWhole;

constexpr uint8_t kVersionText[] = "\x0DPro 3.0 - 4.0";
// {2}{1} before the file has a layout: the key {0}.
constexpr uint8_t kNoLayoutYet[] = {2, 1, 0};

// Key {n} with one zero byte appended: the level n holding the empty key.
constexpr KeyPath Placeholder(uint8_t n) {
    return KeyPath{n}.EndEmpty();
}

void WriteCatalogueRecords(slots::Slot file, bool withPageSetup) {
    WorkSlot level;
    SlotPutKey(file, NumberedKey(0xFFFE).data());
    // The layouts' level; its items level comes with the first layout (an
    // empty key in it would stop the walk that builds the layout directory).
    SlotCreateLevel(file, KeyPath{top::kLayouts}.data(), level.slot);
    SlotCreateLevel(file, KeyPath{top::kDocument}.data(), level.slot);
    SlotPut(level.slot, KeyPath{document::kCurrentLayout}.data(), kNoLayoutYet);
    if (withPageSetup) NewFileLayer().StoreDefaultPageSetup(file);
    SlotPutKey(file, Placeholder(top::kIndexes).data());
    SlotPutKey(file, Placeholder(top::kRecords).data());
    SlotCreateLevel(file, KeyPath{top::kFields}.data(), level.slot);
    SlotPutKey(level.slot, Placeholder(fields::kDefinitions).data());
    SlotPutKey(level.slot, Placeholder(fields::kNames).data());
    SlotPutKey(file, KeyPath{top::kFindRequests, kind::kItems}.EndEmpty().data());
    SlotPutKey(file, Placeholder(top::kSortOrder).data());
    SlotPutKey(file, Placeholder(top::kImportOrder).data());
    SlotPutKey(file, KeyPath{top::kExportOrder, export_order::kEntries}.EndEmpty().data());
}

// Hides the names of open files in the save dialog: a new file never
// replaces one.
bool IsOpenFile(const FileSpec* file) {
    return FindOpenFileBySpec(file, false, false) != nullptr;
}

uintptr_t PassOn(void*, uint32_t, uintptr_t) {
    return 0;
}

// The first layout, "Layout #1", made the file's current layout ({2}{1});
// the objects on it are the layout layer's to place.
void CreateFirstLayout(DocumentRecord* d) {
    const slots::Slot file = d->databaseFile;
    WorkSlot layouts, layout;
    SlotOpenLevel(file, KeyPath{top::kLayouts, kind::kItems}.data(), layouts.slot);
    // The first serial number, as a one-component key path. No counter is
    // stored beside the layouts: the walk that builds the layout directory
    // takes every key of that level for a layout.
    uint8_t id[256] = {};
    (void)IncrementSerialValue(id);
    CreateLayoutRecords(file, id + 1, nullptr);
    uint8_t name[256] = {};
    GetIndexedString(name, kLayoutWords, kLayoutNameIndex);
    name[++name[0]] = '1';
    if (SlotFindLevel(layouts.slot, id, layout.slot))
        SlotPut(layout.slot, KeyPath{layout::kName}.data(), name);
    SlotPut(file, KeyPath{top::kDocument, document::kCurrentLayout}.data(), id);
}

// Undoes a new file that cannot be finished: released, then deleted.
void AbandonNewFile(DocumentRecord* d) {
    const FileSpec made = d->spec;
    ReleaseOpenedDocument(d);
    (void)OSDelete(&made);
}

}  // namespace

const uint8_t* NewFileVersionText() {
    return kVersionText;
}

bool CreateDatabaseFile(slots::Slot slot, FileSpec* spec, FileRecord* openInfo,
                        bool withPageSetup) {
    SlotState().lastEngineError = 0;
    if (!CreateFileSlot(slot, spec, openInfo)) {
        if (SlotState().lastEngineError == 0) SlotState().lastEngineError = kCancelled;
        return false;
    }
    WriteCatalogueRecords(slot, withPageSetup);
    return true;
}

bool AskNewFileName(FileSpec* spec) {
    PushHelpContext(kNewFileTemplate);
    uint8_t prompt[256] = {};
    GetIndexedString(prompt, kFileWords, kCreateNewFileIndex);
    const uint8_t empty[1] = {0};
    StandardFileReply reply;
    StdPutFile(prompt, empty, IsOpenFile, 1, kDatabaseFilters, PassOn, &reply, kNewFileTemplate);
    PopHelpContext();
    if (reply.good) {
        *spec = reply.spec;
        return true;
    }
    if (InstalledServices<ScriptServices>::Installed() && Scripts().ScriptRunning() &&
        Scripts().StepCode() == kNewScriptStep)
        Scripts().SetLastError(kCancelled);
    return false;
}

bool CreateNewDocumentRecord(DocumentRecord** record, const FileSpec* spec) {
    *record = nullptr;
    if (FindOpenFileBySpec(spec, false, false)) {
        SlotState().lastEngineError = kCancelled;
        return false;
    }
    const int n = FindFreeFileSlot();
    if (n == 0) {
        SlotState().lastEngineError = kTooManyOpen;
        return false;
    }
    slots::Slot slot = slots::kNoSlot;
    NewSlot(&slot);
    if (slot == slots::kNoSlot) {
        SlotState().lastEngineError = kTooManyOpen;
        return false;
    }
    DocumentRecord* d = &DocumentAt(n);
    *d = DocumentRecord{};
    d->spec = *spec;
    if (!CreateDatabaseFile(slot, &d->spec, &d->openInfo, true)) {
        SlotFreeId(slot);
        *d = DocumentRecord{};
        return false;
    }
    LinkOpenFile(slot, d);
    WriteSharingHeader(slot, nullptr);
    NoteSuccessfulOpen();
    *record = d;
    return true;
}

DocumentRecord* NewDatabaseFile(const FileSpec* given, bool defineFields, uint8_t mode) {
    LogCall("NewDatabaseFile");
    FileSpec spec{};
    if (given)
        spec = *given;
    else if (!AskNewFileName(&spec))
        return nullptr;
    DocumentRecord* d = nullptr;
    if (!CreateNewDocumentRecord(&d, &spec)) {
        const int16_t error = SlotState().lastEngineError;
        SetErrorParams(&spec, error);
        ReportError(error == kCancelled ? kCannotCreateError : MapSystemError(error));
        return nullptr;
    }
    const slots::Slot working = d->workingFile;
    // The scratch database: without it the file cannot be worked on, so
    // the new file goes and the user is told why (^0 the scratch name).
    if (CreateScratchFile(d, FileSpecName(&d->spec), &d->scratchSuffix, &d->scratchFile) != 0) {
        // Whatever the disk said, the user is told the temporary file could
        // not be made, and where.
        const FileSpec scratch = d->scratchSpec;
        AbandonNewFile(d);
        SetErrorParams(&scratch, kScratchNotMade);
        ReportError(kScratchNotMade);
        return nullptr;
    }
    if (!DocumentLayer().CreateDocumentWindow(&d->spec, d, mode)) {
        AbandonNewFile(d);
        return nullptr;
    }
    d->databaseFile = d->perUserFile = d->writableFile = working;
    d->readOnly = 0;
    d->localLink = sharing::AddOwnLink(d, working);
    BuildFileFontTable(d);
    NewFileLayer().StoreDefaultWindowState(working);
    d->singleUser = DocumentLayer().StoredWindowFlags(working) & 1u;
    DocumentOptions options;
    DocumentLayer().ReadDocumentOptions(d, &options);
    SlotPut(working, KeyPath{top::kDocument, document::kMadeBy}.data(), kVersionText);
    // No passwords: the creator is admitted with every privilege.
    GiveEmptyPasswords(working);
    d->fileKey = DocumentLayer().DocumentCreationTime(working);
    d->password.fill(0);
    AccessPrivilegeSet set;
    if (EvaluatePassword(d, &set, kAdmitAll, false, false, false)) ApplyPrivilegeSet(d, set);
    set = AccessPrivilegeSet{};
    StampCreationDate(d);
    d->recordCount = 0;
    NewFileLayer().StoreRecordCount(working, 0);
    CreateFirstLayout(d);
    if (SetUpDocument(d, options, mode) != 0 || !DocumentLayer().ShowDocumentWindow(d, mode)) {
        AbandonNewFile(d);
        return nullptr;
    }
    NewFileLayer().LayOutFirstLayout(d);
    FlushAllFiles();
    // Fields defined now go onto the first layout, whatever the user's
    // preference says.
    const uint16_t savedFlags = AppPrefs().flags;
    AppPrefs().flags |= kPrefAddFieldsToLayout;
    if (defineFields) NewFileLayer().DefineFields(d);
    AppPrefs().flags = savedFlags;
    NewFileLayer().AddFirstRecord(d);
    return d;
}
