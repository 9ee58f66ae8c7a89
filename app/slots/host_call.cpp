// HostCall: the guest's road to the host of a shared file.
#include "app/slots/host_call.h"

#include <array>
#include <cstring>

#include "app/slots/sharing_services.h"
#include "slots/slot_internal.h"

namespace hostcall {
namespace {

Exchange g_exchange = nullptr;
uint8_t* g_requestBuffer = nullptr;

using slots::internal::PutWord;

// The nothing-found answer of a failed exchange: the reply's length.
uint16_t FailedReply(std::span<uint8_t> b, uint8_t code, int16_t error) {
    switch (code) {
        case 0:
            PutWord(b, 4, uint16_t(error));
            return 6;
        case 32:
            return 1;  // the host counts as refusing
        case 13:
            PutWord(b, 0, slots::kNoCursor);
            return 2;
        case 37:  // position 0, no key
            std::memset(b.data(), 0, 5);
            return 0;
        case 38:
            std::memset(b.data() + 4, 0, 5);
            return 0;
        case 5:
        case 6:
        case 8:
        case 11:
        case 12:
        case 14:
            PutWord(b, 0, 0);
            return 0;
        default:
            if (code >= 47 && code <= 51) {
                b[0] = 0x80;
                return 1;
            }
            return 0;
    }
}

}  // namespace

void SetExchange(Exchange exchange) {
    g_exchange = exchange;
}

void SetRequestBuffer(uint8_t* buffer) {
    g_requestBuffer = buffer;
}

Exchange CurrentExchange() {
    return g_exchange;
}

}  // namespace hostcall

void HostCall(std::span<uint8_t> buffer, slots::Slot slot, uint8_t code, uint16_t* length) {
    using slots::internal::PutWord;
    const slots::FileSlot& s = slots::internal::Entry(slot);
    if (slots::internal::IsLocal(s)) {
        // The executor works on a whole transfer buffer.
        std::array<uint8_t, hostcall::kTransferBufferSize> local;
        std::span<uint8_t> work = buffer;
        if (buffer.size() < local.size()) {
            if (*length > buffer.size()) *length = 0;
            std::memcpy(local.data(), buffer.data(), *length);
            work = local;
        }
        PutWord(work, 0, slots::internal::HandleWord(slot));
        work[2] = code;
        if (!Sharing().ExecuteLocalRequest(work, slot, code, length) || *length > buffer.size())
            *length = 0;
        if (work.data() != buffer.data()) std::memcpy(buffer.data(), work.data(), *length);
        return;
    }
    PutWord(buffer, 0, s.handle);
    buffer[2] = code;
    if (s.connection == 0 || !hostcall::g_exchange || *length > buffer.size()) {
        // No host to ask: nothing found; a level counts as missing.
        *length = 0;
        if (code == 13) {
            PutWord(buffer, 0, slots::kNoCursor);
            *length = 2;
        }
        return;
    }
    // The exchange needs a whole transfer buffer: a smaller one of the
    // caller's goes through the guest request buffer, and a reply that does
    // not fit it counts as a failed exchange.
    std::span<uint8_t> wire = buffer;
    if (buffer.size() < hostcall::kTransferBufferSize && hostcall::g_requestBuffer) {
        wire = std::span<uint8_t>(hostcall::g_requestBuffer, hostcall::kTransferBufferSize);
        std::memcpy(wire.data(), buffer.data(), *length);
    }
    int16_t error = hostcall::g_exchange(s.connection, wire, length);
    if (error == 0 && *length > buffer.size()) error = hostcall::kExchangeFailed;
    if (error == 0) {
        if (wire.data() != buffer.data()) std::memcpy(buffer.data(), wire.data(), *length);
        return;
    }
    if (code != 0 && code != 32 && !(code >= 47 && code <= 51))
        Sharing().ConnectionLost(error, slot);
    *length = hostcall::FailedReply(buffer, code, error);
}
