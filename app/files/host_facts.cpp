// What a file's host tells about the file.
#include "app/files/host_facts.h"

#include <algorithm>
#include <array>

#include "app/files/documents.h"
#include "app/files/files_state.h"
#include "app/slots/host_call.h"
#include "engine/file_layer.h"

// Counts the host's own user as one and adds each non-null guest slot, so two guests give 3; a
// null record also gives 1.
int32_t FileUserCount(const DocumentRecord* d) {
    if (!d) return 1;
    return 1 + int32_t(std::ranges::count_if(d->guestSlots,
                                             [](const auto* guest) { return guest != nullptr; }));
}

uint32_t DatabaseFileSize(const DocumentRecord* d) {
    uint32_t size = 0;
    // A null record and a failed size query both give 0, the same as an empty file.
    if (!d || OSGetEOF(d->openInfo.fileRef, &size) != 0) return 0;
    return size;
}

const uint8_t* HostUserName() {
    return FilesState().sharing.hostUserName.data();
}

void FileHostUserName(DocumentRecord* d, uint8_t* name) {
    constexpr uint8_t kHostNameRequest = 56;
    if (SlotEntry(d->workingFile).kind != slots::SlotKind::kGuest) {
        std::copy_n(HostUserName(), 1u + HostUserName()[0], name);
        return;
    }
    std::array<uint8_t, hostcall::kTransferBufferSize> reply{};
    uint16_t length = 4;
    HostCall(reply, d->workingFile, kHostNameRequest, &length);
    // The reply's length includes its leading count byte, so the name is cut to what arrived:
    // count 9 in a 5-byte reply gives 4. Testing for zero first keeps length - 1u from wrapping.
    name[0] = length > 0 ? uint8_t(std::min<uint32_t>(reply[0], length - 1u)) : 0;
    std::copy_n(reply.data() + 1, name[0], name + 1);
}
