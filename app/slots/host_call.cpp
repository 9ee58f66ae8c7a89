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

// The nothing-found answer of a failed exchange, written over the reply:
// which bytes become what, and the reply's length. Codes not listed keep
// the buffer as it is and answer nothing.
struct FailedField {
    uint8_t offset;
    uint8_t width;  // bytes zeroed, or 2 for the 0x8080 cursor word
    bool noCursor = false;
};
struct FailedAnswer {
    uint8_t code;
    std::array<FailedField, 4> fields;
    uint16_t length;
};
constexpr FailedAnswer kFailedAnswers[] = {
    {4, {{{0, 1}}}, 0},
    {30, {{{0, 1}}}, 0},
    {56, {{{0, 1}}}, 0},
    {5, {{{0, 2}}}, 0},
    {6, {{{0, 2}}}, 0},
    {8, {{{0, 2}}}, 0},
    {11, {{{0, 2}}}, 0},
    {12, {{{0, 2}}}, 0},
    {14, {{{0, 2}}}, 0},
    // A level counts as missing; the cursor word is the reply.
    {13, {{{0, 2, true}}}, 2},
    {23, {{{0, 8}}}, 0},
    {37, {{{0, 5}}}, 0},
    {38, {{{4, 5}}}, 0},
    {42, {{{4, 2}, {6, 4}, {10, 1}, {18, 1}}}, 0},
    {54, {{{0, 4}}}, 0},
    {55, {{{0, 4}}}, 0},
};

uint16_t FailedReply(std::span<uint8_t> b, uint8_t code) {
    if (code == 0) {
        PutWord(b, 4, uint16_t(kExchangeFailed));  // whatever the transport said
        return 6;
    }
    if (code == 32) return 1;  // the host counts as refusing
    if (code >= 47 && code <= 51) {
        b[0] = 0x80;
        return 1;
    }
    if (code == 43) {
        b[0] = 0x81;  // no further string handled
        return 0;
    }
    for (const FailedAnswer& a : kFailedAnswers) {
        if (a.code != code) continue;
        for (const FailedField& f : a.fields) {
            if (f.width == 0 || size_t(f.offset) + f.width > b.size()) continue;
            if (f.noCursor)
                PutWord(b, f.offset, slots::kNoCursor);
            else
                std::memset(b.data() + f.offset, 0, f.width);
        }
        return a.length;
    }
    return 0;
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
    *length = hostcall::FailedReply(buffer, code);
}
