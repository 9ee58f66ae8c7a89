// The layout requests a document sends to its file's host.
#include "app/layout/layout_queries.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/files/documents.h"
#include "app/slots/host_call.h"
#include "slots/slot_internal.h"

namespace {

constexpr uint8_t kResolveLayout = 37, kLayoutAtPosition = 38;
// Request 37's layout key: at most 7 bytes each way.
constexpr uint8_t kLayoutKeyMax = 7;

// The header, then the longest key a request of these carries.
using Request = std::array<uint8_t, 9 + 256>;

using slots::internal::Long;
using slots::internal::PutLong;

// The reply holds a key at `at` that lies whole within it.
bool KeyFits(const Request& b, size_t at, uint16_t length) {
    return at < length && at + 1u + b[at] <= length;
}

}  // namespace

int16_t HostQueryLayout(DocumentRecord* d, uint8_t* layoutKey) {
    Request b{};
    const uint8_t n = std::min(layoutKey[0], kLayoutKeyMax);
    b[4] = n;
    std::memcpy(&b[5], layoutKey + 1, n);
    uint16_t length = uint16_t(5 + n);
    HostCall(b, d->workingFile, kResolveLayout, &length);
    if (length < 5 || !KeyFits(b, 4, length) || b[4] > kLayoutKeyMax) {
        layoutKey[0] = 0;
        return 0;
    }
    std::memcpy(layoutKey, &b[4], 1u + b[4]);
    return int16_t(Long(b, 0));
}

void HostQueryLayoutEntry(DocumentRecord* d, int16_t* position, uint8_t* layoutKey) {
    Request b{};
    PutLong(b, 4, *position);
    // The window sends its current key: what the host answers when the
    // file has no layouts.
    const auto& current = d->currentLayoutKey;
    b[8] = std::min<uint8_t>(current[0], uint8_t(current.size() - 1));
    std::memcpy(&b[9], &current[1], b[8]);
    uint16_t length = uint16_t(9 + b[8]);
    HostCall(b, d->workingFile, kLayoutAtPosition, &length);
    if (length < 9 || !KeyFits(b, 8, length)) {
        *position = 0;
        layoutKey[0] = 0;
        return;
    }
    *position = int16_t(Long(b, 4));
    std::memcpy(layoutKey, &b[8], 1u + b[8]);
}
