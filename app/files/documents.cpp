// The 50 document records, the open-file list and scratch databases.
#include "app/files/documents.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/files/file_fonts.h"
#include "app/files/format_services.h"
#include "app/files/host_messages.h"
#include "app/files/hosting.h"
#include "app/files/net_module.h"
#include "app/files/record_services.h"
#include "app/files/sharing.h"
#include "app/files/sharing_header.h"
#include "app/files/temp_folder.h"
#include "app/slots/host_call.h"
#include "app/support/errors.h"
#include "engine/file_layer.h"
#include "slots/slot_internal.h"
#include "win/files.h"

namespace {

// The records never move, so pointers to them stay valid while the open-file list threads through
// their next fields. A record whose workingFile is kNoSlot is free for reuse.
std::array<DocumentRecord, kDocumentCount> g_documents;
DocumentRecord* g_head = nullptr;

// The list head as it stood at the last NoteSuccessfulOpen; it can lag behind g_head while a newly
// linked file is still being opened.
DocumentRecord* g_lastOpenedHead = nullptr;
int g_openCount = 0;
DocumentCloseHooks g_closeHooks;

// Walks the links rather than the records, so removing the head needs no special case. A record
// that is not in the list changes nothing.
void Unlink(DocumentRecord* d) {
    for (DocumentRecord** p = &g_head; *p; p = &(*p)->next)
        if (*p == d) {
            *p = d->next;
            return;
        }
}

}  // namespace

// The entry goes back to the plain allocated kind first, so SlotFreeId no longer finds a guest
// slot.
void ForgetGuestSlot(slots::Slot slot) {
    slots::internal::Entry(slot).kind = slots::SlotKind::kAllocated;
    SlotFreeId(slot);
}

// A guest file's close: request 1 frees the host's slot with the link; the
// connection goes when no other open file uses it.
void CloseGuestSlot(DocumentRecord* d) {
    // A copy, not a reference: the connection is still needed after ForgetGuestSlot has given the
    // entry back.
    const slots::FileSlot working = SlotEntry(d->workingFile);
    std::array<uint8_t, 4> request{};
    uint16_t length = 4;
    // On a lost connection the host is not asked, but the local slot and the connection are still
    // released.
    if (!d->connectionLost) HostCall(request, d->workingFile, 1, &length);
    ForgetGuestSlot(d->workingFile);
    sharing::ReleaseHostConnection(working.connection);
}

// Numbers run from 1 to kDocumentCount, so record 1 is element 0. The range is not checked here.
DocumentRecord& DocumentAt(int n) {
    return g_documents[size_t(n - 1)];
}

// Returns 0 when all records are taken, which cannot be confused with a record number.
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

// The spec must be filled in beforehand, since its kind decides whether guests and counters are
// reset. A count of -1 means not yet known; a host's file keeps the values already in its record.
// Linking a record that is already the head would make it point to itself.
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

// With a guest given, only that guest leaves and the file stays open. Otherwise the record itself
// is closed, and its slot must stay set until the end because the steps in between use it.
void CloseDocumentRecord(DocumentRecord* record, HostParticipantRecord* guest) {
    const bool ownCopy = record->workingFile == record->databaseFile;
    if (guest) {
        if (ownCopy) RemoveGuestSlot(record, guest);
        return;
    }
    const bool wasHosted = record->hosted != 0;
    if (wasHosted && ownCopy) WriteSharingHeader(record->workingFile, nullptr);
    if (SlotEntry(record->workingFile).kind == slots::SlotKind::kGuest) CloseGuestSlot(record);
    RemoveFileMappingsOf(record);
    sharing::ForgetHostMessageFile(record);
    Unlink(record);
    // Must follow Unlink: only then is g_head sure to be a different record, or null when the list
    // is empty.
    if (g_lastOpenedHead == record) g_lastOpenedHead = g_head;
    --g_openCount;
    if (sharing::NetworkLoaded() && wasHosted) PublishHostedFiles();
    // This is what makes the record free again for FindFreeFileSlot.
    record->workingFile = slots::kNoSlot;
}

// Takes the first empty place and returns false when there is none. Duplicates are not looked for:
// a guest added twice holds two places, and RemoveGuestSlot empties both.
bool AddGuestSlot(DocumentRecord* record, HostParticipantRecord* guest) {
    for (HostParticipantRecord*& place : record->guestSlots)
        if (!place) {
            place = guest;
            return true;
        }
    return false;
}

// The slot is closed and its id freed before the file on disk is deleted. Resetting scratchFile
// turns a second call into a no-op.
void DeleteDocumentScratch(DocumentRecord* d) {
    if (d->scratchFile == slots::kNoSlot) return;
    CloseFileSlot(d->scratchFile);
    SlotFreeId(d->scratchFile);
    DeleteScratchFile(d, FileSpecName(&d->spec));
    d->scratchFile = slots::kNoSlot;
}

void RemoveGuestSlot(DocumentRecord* record, HostParticipantRecord* guest) {
    for (HostParticipantRecord*& place : record->guestSlots)
        if (place == guest) place = nullptr;
}
