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
#include "app/slots/host_call.h"
#include "app/support/errors.h"
#include "engine/file_layer.h"
#include "slots/slot_internal.h"
#include "win/files.h"

namespace {

std::array<DocumentRecord, kDocumentCount> g_documents;
DocumentRecord* g_head = nullptr;
FileSpec g_tempFolder{};

// The suffix characters of scratch names, in the order they are tried.
constexpr char kSuffixes[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr size_t kSuffixCount = sizeof kSuffixes - 1;  // 37
constexpr int16_t kTooManyFiles = -42;
constexpr int16_t kScratchNotCreated = 801;

bool IsAsciiAlnum(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string TempPath(const uint8_t* name) {
    std::string path(FileSpecFolder(&TempFolderSpec()));
    path.append(reinterpret_cast<const char*>(name + 1), name[0]);
    return path;
}

// Claims the name in the temporary folder: creates the file only where none
// of that name exists, so that no other file is ever replaced or emptied.
bool ClaimName(const uint8_t* name) {
    HANDLE h = CreateFileA(TempPath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

void Unlink(DocumentRecord* d) {
    for (DocumentRecord** p = &g_head; *p; p = &(*p)->next)
        if (*p == d) {
            *p = d->next;
            return;
        }
}

// Creates the scratch database of the record; 0 or the error to report.
int16_t CreateScratchFile(DocumentRecord* d) {
    uint8_t name[256];
    MakeScratchFileName(FileSpecName(&d->spec), name, &d->scratchSuffix, true);
    d->scratchSpec = FileSpec{};
    CopyFileSpec(&TempFolderSpec(), &d->scratchSpec);
    SetFileSpecName(&d->scratchSpec, name);
    NewSlot(&d->scratchFile);
    if (CreateFileSlot(d->scratchFile, &d->scratchSpec, &d->scratchOpenInfo)) return 0;
    SlotFreeId(d->scratchFile);
    d->scratchFile = slots::kNoSlot;
    ParamText(name, nullptr, nullptr, nullptr);
    return kScratchNotCreated;
}

void DeleteScratch(DocumentRecord* d) {
    if (d->scratchFile == slots::kNoSlot) return;
    CloseFileSlot(d->scratchFile);
    SlotFreeId(d->scratchFile);
    OSDelete(&d->scratchSpec);
    d->scratchFile = slots::kNoSlot;
}

// Frees a guest slot without asking the host for anything more.
void ForgetGuestSlot(slots::Slot slot) {
    slots::internal::Entry(slot).kind = slots::SlotKind::kAllocated;
    SlotFreeId(slot);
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

void ClearDocuments() {
    g_documents.fill(DocumentRecord{});
    g_head = nullptr;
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

const FileSpec& TempFolderSpec() {
    if (FileSpecKind(&g_tempFolder) == kFileSpecNone) {
        char folder[261] = {};
        const DWORD n = GetTempPathA(256, folder);
        std::string text(folder, std::min<DWORD>(n, 255));
        if (!text.empty() && text.back() != '\\' && text.back() != '/') text += '\\';
        SetFileSpecKind(&g_tempFolder, kFileSpecLocal);
        SetFileSpecFolder(&g_tempFolder, text);
    }
    return g_tempFolder;
}

void MakeScratchFileName(const uint8_t* fileName, uint8_t* scratchName, uint8_t* suffix,
                         bool search) {
    size_t stem = 0;
    while (stem < fileName[0] && fileName[1 + stem] != '.') ++stem;
    size_t suffixAt = 0;  // 1-based position in scratchName
    if (stem >= 8) {
        stem = 8;
        suffixAt = 8;
    } else {
        suffixAt = stem + 1;
        stem += 1;
    }
    for (size_t i = 1; i <= stem; ++i) {
        const uint8_t c = i <= fileName[0] ? fileName[i] : '_';
        scratchName[i] = IsAsciiAlnum(c) ? c : '_';
    }
    std::memcpy(scratchName + 1 + stem, ".TMP", 4);
    scratchName[0] = uint8_t(stem + 4);
    if (!search) {
        scratchName[suffixAt] = *suffix;
        return;
    }
    for (size_t i = 0; i < kSuffixCount; ++i) {
        scratchName[suffixAt] = uint8_t(kSuffixes[i]);
        if (ClaimName(scratchName)) {
            *suffix = uint8_t(kSuffixes[i]);
            return;
        }
    }
    // None free: the character after "Z"; creating the file will fail.
    scratchName[suffixAt] = 'Z' + 1;
    *suffix = 'Z' + 1;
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
    if (const int16_t error = CreateScratchFile(d); error != 0) {
        CloseDatabaseFile(d);
        return error;
    }
    d->readOnly = SlotEntry(working).readOnly;
    d->databaseFile = guest ? d->scratchFile : working;
    d->perUserFile = guest || sharing::NetworkLoaded() ? d->scratchFile : working;
    d->writableFile = guest || d->readOnly ? d->scratchFile : d->databaseFile;
    d->next = g_head;
    g_head = d;
    if (!guest) d->localLink = sharing::AddOwnLink(d, working);
    RecordLayer().SetUpDocument(d, guest);
    BuildFileFontTable(d);
    RecordLayer().SetUpDocumentFields(d);
    // A read-only file without a format record opens with the system's.
    (void)Formats().LoadDocumentFormats(d, mode);
    Formats().CheckDependencyLists(d);
    Formats().CheckTodayFields(d);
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

void GetFileDisplayName(const FileSpec* spec, uint8_t* name) {
    const uint8_t* n = FileSpecName(spec);
    std::memcpy(name, n, 1u + n[0]);
}

void CloseDatabaseFile(DocumentRecord* d) {
    if (d->workingFile == slots::kNoSlot) return;
    RecordLayer().ReleaseDocument(d);
    Unlink(d);
    DisposeFileFontTable(d);
    RecordLayer().ReleaseDocumentFields(d);
    const slots::FileSlot working = SlotEntry(d->workingFile);
    if (working.kind == slots::SlotKind::kGuest) {
        // Request 1 frees the host's slot with the link.
        std::array<uint8_t, 4> request{};
        uint16_t length = 4;
        if (!d->connectionLost) HostCall(request, d->workingFile, 1, &length);
        ForgetGuestSlot(d->workingFile);
        sharing::ReleaseHostConnection(working.connection);
    } else {
        sharing::RemoveLinksOfFile(d);
        if (d->allRecordsList != slots::kNoSlot) SlotFreeId(d->allRecordsList);
        if (d->serialCounter != slots::kNoSlot) SlotFreeId(d->serialCounter);
        CloseFileSlot(d->workingFile);
        SlotFreeId(d->workingFile);
    }
    DeleteScratch(d);
    *d = DocumentRecord{};
}
