// The 50 document records, the open-file list, scratch databases, and the
// least form of opening and closing a database file.
#include "app/files/documents.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/files/file_fonts.h"
#include "app/files/format_services.h"
#include "app/files/net_module.h"
#include "app/files/record_services.h"
#include "app/files/sharing.h"
#include "app/files/temp_folder.h"
#include "app/slots/host_call.h"
#include "app/support/errors.h"
#include "engine/file_layer.h"
#include "slots/slot_internal.h"
#include "win/files.h"

namespace {

std::array<DocumentRecord, kDocumentCount> g_documents;
DocumentRecord* g_head = nullptr;

constexpr int16_t kTooManyFiles = -42;
DocumentRecord* g_lastOpenedHead = nullptr;
int g_openCount = 0;
DocumentCloseHooks g_closeHooks;

void Unlink(DocumentRecord* d) {
    for (DocumentRecord** p = &g_head; *p; p = &(*p)->next)
        if (*p == d) {
            *p = d->next;
            return;
        }
}

void DeleteScratch(DocumentRecord* d) {
    if (d->scratchFile == slots::kNoSlot) return;
    CloseFileSlot(d->scratchFile);
    SlotFreeId(d->scratchFile);
    DeleteScratchFile(d, FileSpecName(&d->spec));
    d->scratchFile = slots::kNoSlot;
}

// Frees a guest slot without asking the host for anything more.
void ForgetGuestSlot(slots::Slot slot) {
    slots::internal::Entry(slot).kind = slots::SlotKind::kAllocated;
    SlotFreeId(slot);
}

// A guest file's close: request 1 frees the host's slot with the link; the
// connection goes when no other open file uses it.
void CloseGuestFile(DocumentRecord* d) {
    const slots::FileSlot working = SlotEntry(d->workingFile);
    std::array<uint8_t, 4> request{};
    uint16_t length = 4;
    if (!d->connectionLost) HostCall(request, d->workingFile, 1, &length);
    ForgetGuestSlot(d->workingFile);
    sharing::ReleaseHostConnection(working.connection);
}

}  // namespace

DocumentRecord& DocumentAt(int n) {
    return g_documents[size_t(n - 1)];
}

int FindFreeFileSlot() {
    for (int n = 1; n <= kDocumentCount; ++n)
        if (DocumentAt(n).workingFile == slots::kNoSlot) return n;
    return 0;
}

DocumentRecord* OpenFileListHead() {
    return g_head;
}

DocumentRecord* LastOpenedFileListHead() {
    return g_lastOpenedHead;
}

int OpenFileCount() {
    return g_openCount;
}

void ClearDocuments() {
    g_documents.fill(DocumentRecord{});
    g_head = nullptr;
    g_lastOpenedHead = nullptr;
    g_openCount = 0;
}

void LinkOpenFile(slots::Slot slot, DocumentRecord* record) {
    record->next = g_head;
    record->workingFile = slot;
    record->fileMappings.clear();
    record->hosted = 0;
    if (FileSpecKind(&record->spec) != kFileSpecHost) {
        record->guestSlots.fill(nullptr);
        record->fileRecordCount = -1;
        record->layoutCount = -1;
    }
    g_head = record;
    ++g_openCount;
}

void NoteSuccessfulOpen() {
    g_lastOpenedHead = g_head;
}

void SetDocumentCloseHooks(const DocumentCloseHooks& hooks) {
    g_closeHooks = hooks;
}

void CloseDocumentRecord(DocumentRecord* record, HostParticipantRecord* guest) {
    const bool ownCopy = record->workingFile == record->databaseFile;
    if (guest) {
        if (ownCopy) RemoveGuestSlot(record, guest);
        return;
    }
    const bool wasHosted = record->hosted != 0;
    if (wasHosted && ownCopy && g_closeHooks.clearSharingHeader)
        g_closeHooks.clearSharingHeader(record);
    if (SlotEntry(record->workingFile).kind == slots::SlotKind::kGuest) CloseGuestFile(record);
    RemoveFileMappingsOf(record);
    Unlink(record);
    if (g_lastOpenedHead == record) g_lastOpenedHead = g_head;
    --g_openCount;
    if (sharing::NetworkLoaded() && wasHosted && g_closeHooks.publishHostedFiles)
        g_closeHooks.publishHostedFiles();
    record->workingFile = slots::kNoSlot;
}

bool AddGuestSlot(DocumentRecord* record, HostParticipantRecord* guest) {
    for (HostParticipantRecord*& place : record->guestSlots)
        if (!place) {
            place = guest;
            return true;
        }
    return false;
}

void RemoveGuestSlot(DocumentRecord* record, HostParticipantRecord* guest) {
    for (HostParticipantRecord*& place : record->guestSlots)
        if (place == guest) place = nullptr;
}

namespace {

int16_t OpenOrFindFile(FileSpec* spec, uint8_t mode, uint8_t* openedNow,
                       DocumentRecord** document) {
    *openedNow = 0;
    *document = FindOpenFileBySpec(spec, false, false);
    if (*document) return 0;
    const int n = FindFreeFileSlot();
    if (n == 0) return kTooManyFiles;
    DocumentRecord* d = &DocumentAt(n);
    *d = DocumentRecord{};
    d->spec = *spec;
    const bool guest = FileSpecKind(spec) == kFileSpecHost;
    uint16_t connection = 0;
    if (guest) {
        const int16_t error =
            sharing::ConnectToHost(spec->bytes + file_spec::kAddress, &connection);
        if (error != 0) return error;
    }
    slots::Slot working = slots::kNoSlot;
    NewSlot(&working);
    if (!OpenFileSlot(working, &d->spec, &d->openInfo, connection, mode)) {
        const int16_t error = LastEngineError;
        if (guest)
            ForgetGuestSlot(working);
        else
            SlotFreeId(working);
        *d = DocumentRecord{};
        if (guest) sharing::ReleaseHostConnection(connection);
        return error;
    }
    d->workingFile = working;
    if (const int16_t error =
            CreateScratchFile(d, FileSpecName(&d->spec), &d->scratchSuffix, &d->scratchFile);
        error != 0) {
        CloseDatabaseFile(d);
        return error;
    }
    d->readOnly = SlotEntry(working).readOnly;
    d->databaseFile = guest ? d->scratchFile : working;
    d->perUserFile = guest || sharing::NetworkLoaded() ? d->scratchFile : working;
    d->writableFile = guest || d->readOnly ? d->scratchFile : d->databaseFile;
    LinkOpenFile(working, d);
    if (!guest) d->localLink = sharing::AddOwnLink(d, working);
    RecordLayer().SetUpDocument(d, guest);
    BuildFileFontTable(d);
    RecordLayer().SetUpDocumentFields(d);
    // A read-only file without a format record opens with the system's.
    (void)Formats().LoadDocumentFormats(d, mode);
    Formats().CheckDependencyLists(d);
    Formats().CheckTodayFields(d);
    NoteSuccessfulOpen();
    *openedNow = 1;
    *document = d;
    return 0;
}

}  // namespace

int16_t OpenDatabaseFile(FileSpec* spec, uint8_t mode, uint8_t* openedNow,
                         DocumentRecord** document, uint8_t options) {
    const int16_t error = OpenOrFindFile(spec, mode, openedNow, document);
    if (error != 0 && !(options & kOpenQuietly)) {
        SetErrorParams(spec, error);
        ReportError(MapSystemError(error));
    }
    return error;
}

void CloseDatabaseFile(DocumentRecord* d) {
    if (d->workingFile == slots::kNoSlot) return;
    const slots::Slot working = d->workingFile;
    // A failed open closes a record it never linked.
    bool linked = false;
    for (DocumentRecord* p = g_head; p; p = p->next) linked = linked || p == d;
    RecordLayer().ReleaseDocument(d);
    DisposeFileFontTable(d);
    RecordLayer().ReleaseDocumentFields(d);
    const bool guest = SlotEntry(working).kind == slots::SlotKind::kGuest;
    if (!guest) {
        sharing::RemoveLinksOfFile(d);
        if (d->allRecordsList != slots::kNoSlot) SlotFreeId(d->allRecordsList);
        if (d->serialCounter != slots::kNoSlot) SlotFreeId(d->serialCounter);
    }
    if (linked) {
        CloseDocumentRecord(d, nullptr);
    } else if (guest) {
        CloseGuestFile(d);
    }
    if (!guest) {
        CloseFileSlot(working);
        SlotFreeId(working);
    }
    DeleteScratch(d);
    *d = DocumentRecord{};
}
