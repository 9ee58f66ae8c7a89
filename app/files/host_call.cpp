// HostCall: the guest's road to the host of a shared file.
#include "app/files/host_call.h"

#include "records/slot_internal.h"

namespace hostcall {
namespace {
Exchange g_exchange = nullptr;
}  // namespace

void SetExchange(Exchange exchange) {
    g_exchange = exchange;
}

}  // namespace hostcall

void HostCall(std::span<uint8_t> buffer, slots::Slot slot, uint8_t code, uint16_t* length) {
    using slots::internal::PutWord;
    const slots::FileSlot& s = slots::internal::Entry(slot);
    PutWord(buffer, 0, s.handle);
    buffer[2] = code;
    if (s.connection != 0 && hostcall::g_exchange && *length <= buffer.size()) {
        hostcall::g_exchange(s.connection, buffer, length);
        if (*length > buffer.size()) *length = 0;
        return;
    }
    // No host to ask: nothing found; a level counts as missing.
    *length = 0;
    if (code == 13) {
        PutWord(buffer, 0, slots::kNoCursor);
        *length = 2;
    }
}
