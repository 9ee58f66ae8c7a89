// Fuzz target: notices from a host as a guest takes them. A multi-user
// file is hosted by this copy and opened again as its guest through the
// loopback networking module; both documents have their window's record
// state and a few records. Each input is one notice: its first byte picks
// the receiver (bit 0 clear: the guest, on its connection; set: this copy
// as host, connection 0) and, with bit 1, puts that file's slot word over
// the notice's first two bytes, so that most inputs reach a document; the
// rest are the bytes received. HandleHostNotice reads them from a buffer
// of exactly their length, then the pending record changes are taken over
// (SyncSharedRecords) and the kept host messages shown and dropped. No
// notice may crash or read past its bytes; the host's file checks sound
// after each, and the counts a notice moves never go below zero.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/files/documents.h"
#include "app/files/host_locks.h"
#include "app/files/host_messages.h"
#include "app/files/network_client.h"
#include "app/files/open_files.h"
#include "app/files/open_notices.h"
#include "app/files/sharing.h"
#include "app/records/record_notices.h"
#include "app/records/relation_table.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/slots.h"
#include "fuzz_target.h"
#include "plat/control.h"
#include "slots/slot_internal.h"
#include "testing/multi_user_files.h"
#include "testing/records_fuzz_start.h"
#include "toolbox/settings.h"

const long kFuzzReplayRuns = 20000;

namespace {

constexpr const char* kHostName = "H.QZ3";
constexpr uint8_t kToHost = 1;       // the host's own document, connection 0
constexpr uint8_t kOwnSlotWord = 2;  // the receiver's slot word put in

DocumentRecord* host = nullptr;
DocumentRecord* guest = nullptr;
uint16_t guestConnection = 0;

FileSpec LocalSpec() {
    FileSpec spec{};
    MakeFileSpec("C:\\H.QZ3", &spec);
    return spec;
}

// The hosted file as the loopback module's one host offers it.
FileSpec GuestSpec() {
    FileSpec spec{};
    const size_t n = std::strlen(kHostName);
    spec.bytes[0] = uint8_t(n);
    std::memcpy(spec.bytes + 1, kHostName, n);
    SetFileSpecKind(&spec, kFileSpecHost);
    const uint8_t address[] = {0, 1, 'L', 'O', 'O', 'P', 0};
    std::memcpy(spec.bytes + file_spec::kAddress, address, sizeof address);
    return spec;
}

// The word a notice names the document's file by.
uint16_t SlotWord(const DocumentRecord* d, bool toHost) {
    return toHost ? slots::internal::HandleWord(d->workingFile) : SlotEntry(d->workingFile).handle;
}

// A record made by the guest through the host: its id reserved under the
// lock, which is then released.
void MakeRecord() {
    std::array<uint8_t, 256> id{};
    const uint8_t noLevel[1] = {0};
    RequestNewObjectLock(guest->workingFile, noLevel, id.data(), nullptr);
    if (id[0] == 0) std::abort();
    std::array<uint8_t, 256> level = {uint8_t(2 + 1 + id[0]), 1, 5};
    std::memcpy(&level[3], id.data(), 1u + id[0]);
    UnlockHostKey(guest->workingFile, level.data());
}

void Check(const DocumentRecord* d, const char* who) {
    if (d->recordCount < 0 || d->layoutCount < -1 || d->currentLayoutPosition < 0 ||
        (d->layoutCount >= 0 && d->currentLayoutPosition > d->layoutCount)) {
        std::fprintf(stderr, "%s: a count went wrong (records %d, layouts %d, position %d)\n", who,
                     int(d->recordCount), int(d->layoutCount), int(d->currentLayoutPosition));
        std::abort();
    }
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    // The slot word is put in by the tag; the record keys are those the
    // first records get ({4 bytes} ids 1 and 2) and some that no record has.
    return {
        Tagged(kOwnSlotWord, {0, 0, 1, 0, 5, 0, 0, 0, 9}),
        Tagged(kOwnSlotWord, {0, 0, 2, 0, 5, 0, 0, 0, 1}),
        Tagged(kOwnSlotWord, {0, 0, 4, 0, 6, 0, 0, 0, 2, 1}),
        Tagged(kOwnSlotWord, {0, 0, 3, 0, 5, 0, 0, 0, 1}),
        Tagged(kOwnSlotWord, {0, 0, 5, 0, 5, 0, 0, 0, 7}),
        Tagged(kOwnSlotWord | kToHost, {0, 0, 5, 0, 5, 0, 0, 0, 2}),
        Tagged(kOwnSlotWord, {0, 0, 6, 0, 0}),
        Tagged(kOwnSlotWord, {0, 0, 7, 0, 0, 0}),
        Tagged(kOwnSlotWord, {0, 0, 8, 0, 2, 1, 3}),
        Tagged(kOwnSlotWord, {0, 0, 9, 0, 2, 1, 2}),
        Tagged(kOwnSlotWord, {0, 0, 10, 0, 2, 1, 2}),
        Tagged(kOwnSlotWord | kToHost, {0, 0, 10, 0, 2, 1, 2}),
        Tagged(kOwnSlotWord, {0, 0, 11, 0, 0}),
        Tagged(kOwnSlotWord, {0, 0, 12, 0, 3, 20, 1, 'p'}),
        Tagged(kOwnSlotWord, {0, 0, 13, 0, 4, 'H', 'o', 's', 't', 2, 'h', 'i'}),
        Tagged(0, {0x7F, 0x7F, 14, 0, 3, 'b', 'y', 'e', 0}),
    };
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartRecordsLayerForFuzz();
    sharing::SetShowHostMessagesHook([] {});
    // An open holds its notice for a while: the test clock moves on meanwhile.
    SetOpenNoticeWaitStepForTest([] { plat::AdvanceClock(50); });
    ML_WriteOrleskProfileString("4.0 Preferences", "Network Protocol", "LOOPBACK.NET");
    uint8_t name[256] = {4, 'H', 'o', 's', 't'};
    if (!StartNetworkClient(name)) {
        std::fprintf(stderr, "the loopback networking module did not start\n");
        std::abort();
    }
    FileSpec local = LocalSpec();
    if (!MakeMultiUserDatabase(local)) std::abort();
    if (OpenDocument(&host, nullptr, &local, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                     nullptr) != 0 ||
        !host)
        std::abort();
    host->hosted = 1;
    FileSpec remote = GuestSpec();
    if (OpenDocument(&guest, nullptr, &remote, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                     nullptr) != 0 ||
        !guest || guest == host)
        std::abort();
    guestConnection = SlotEntry(guest->workingFile).connection;
    const KeyPath all{catalog::top::kAllRecords};
    for (DocumentRecord* d : {host, guest}) {
        SetDocumentRecordState(d, 1);
        if (!OpenRelationInstance(d, nullptr, all.data(), 0, &d->mainInstance)) std::abort();
        d->layoutCount = 2;
        d->currentLayoutKey = {2, 1, 2};
        d->currentLayoutPosition = 2;
    }
    for (int i = 0; i < 3; ++i) MakeRecord();
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size - 1 > 0xFFFF) return 0;
    const bool toHost = (data[0] & kToHost) != 0;
    const size_t length = size - 1;
    // Exactly the bytes received: a read past them is the sanitizer's.
    std::unique_ptr<uint8_t[]> notice(new uint8_t[length ? length : 1]);
    if (length) std::memcpy(notice.get(), data + 1, length);
    DocumentRecord* d = toHost ? host : guest;
    if ((data[0] & kOwnSlotWord) && length >= 2) {
        const uint16_t word = SlotWord(d, toHost);
        notice[0] = uint8_t(word);
        notice[1] = uint8_t(word >> 8);
    }
    sharing::HandleHostNotice(toHost ? 0 : guestConnection, notice.get(), uint16_t(length));
    for (DocumentRecord* each : {host, guest}) {
        ResetSharedRecordSyncForTest();
        if (each->recordChangesWaiting) SyncSharedRecords(each);
        Check(each, each == host ? "the host" : "the guest");
    }
    // The queue takes the host's messages; its dialog is not shown here.
    sharing::ShowWaitingHostMessages();
    sharing::DropHostMessages();
    if (!SlotVerify(host->workingFile)) {
        std::fprintf(stderr, "the host's file no longer checks sound after notice %d\n",
                     length > 2 ? notice[2] : -1);
        std::abort();
    }
    return 0;
}
