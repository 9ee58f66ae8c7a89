// What a file's host tells about the file.
#include "app/files/host_facts.h"

#include <algorithm>

#include "app/files/documents.h"
#include "app/files/files_state.h"
#include "engine/file_layer.h"

int32_t FileUserCount(const DocumentRecord* d) {
    if (!d) return 1;
    return 1 + int32_t(std::ranges::count_if(d->guestSlots,
                                             [](const auto* guest) { return guest != nullptr; }));
}

uint32_t DatabaseFileSize(const DocumentRecord* d) {
    uint32_t size = 0;
    if (!d || OSGetEOF(d->openInfo.fileRef, &size) != 0) return 0;
    return size;
}

const uint8_t* HostUserName() {
    return FilesState().sharing.hostUserName.data();
}
