// Writing the sharing header of an open database file.
#include "app/files/sharing_header.h"

#include <algorithm>

#include "engine/file_layer.h"

namespace {
constexpr uint8_t kNameMax = 31;
}  // namespace

std::array<uint8_t, kSharingHeaderBytes> BuildSharingHeader(const uint8_t* name) {
    std::array<uint8_t, kSharingHeaderBytes> header{};
    if (name) {
        header[0] = std::min(name[0], kNameMax);
        std::copy_n(name + 1, header[0], header.begin() + 1);
    }
    return header;
}

void WriteSharingHeader(slots::Slot slot, const uint8_t* name) {
    const slots::FileSlot entry = SlotEntry(slot);
    if (entry.readOnly ||
        (entry.kind != slots::SlotKind::kLocal && entry.kind != slots::SlotKind::kOpener))
        return;
    HANDLE file = nullptr;
    SlotOSFile(slot, &file);
    if (!file) return;
    const auto header = BuildSharingHeader(name);
    (void)OSWrite(file, header.data(), int32_t(header.size()), kSharingHeaderOffset);
}
