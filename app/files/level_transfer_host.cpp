// The host side of packed transfers: one transfer at a time per link, its
// work slot kept from the first piece to the one that ends the stream.
#include <cstring>

#include "app/files/level_transfer.h"
#include "app/slots/host_call.h"
#include "engine/pack.h"
#include "engine/records.h"
#include "slots/slot_internal.h"

using slots::Slot;
using slots::internal::Entry;

namespace {

constexpr uint8_t kPackIndexOption = 2;
constexpr int16_t kRoom = int16_t(hostcall::kTransferBufferSize);

// The key at 4 lies whole within the bytes received.
bool KeyFits(std::span<const uint8_t> b, uint16_t length) {
    return length > 4 && 5u + b[4] <= length;
}

void EndTransfer(HostParticipantRecord* link) {
    if (link->transferSlot != slots::kNoSlot) SlotFreeId(link->transferSlot);
    link->transferSlot = slots::kNoSlot;
    link->transferHandle = 0;
    link->packDepth = 0;
}

Slot NewWorkSlot() {
    Slot s = slots::kNoSlot;
    NewSlot(&s);
    return s;
}

// Packs the next piece after the more-follows byte; the reply's length.
uint16_t PackPiece(HostParticipantRecord* link, std::span<uint8_t> b, uint8_t options) {
    int16_t used = 1;
    const int16_t error =
        options & kPackIndexOption
            ? LocalPackIndex(b.data(), &used, kRoom, &link->packDepth, link->transferHandle)
            : LocalPack(b.data(), &used, kRoom, &link->packDepth, link->transferHandle);
    if (error != 0) {
        EndTransfer(link);
        return 0;
    }
    b[0] = link->packDepth > 0 ? 1 : 0;
    if (link->packDepth == 0) EndTransfer(link);
    return uint16_t(used);
}

// Unpacks b[start, end) into the transfer's level; the stream's end or a
// refused buffer ends the transfer.
void UnpackPiece(HostParticipantRecord* link, std::span<uint8_t> b, uint16_t start, uint16_t end) {
    const bool ended = LocalUnpack(b.data(), int16_t(start), int16_t(end), link->unpackState.data(),
                                   link->transferHandle) != 0;
    if (ended || LocalLastError(link->transferHandle) != 0) EndTransfer(link);
}

}  // namespace

void HostPackBegin(HostParticipantRecord* link, std::span<uint8_t> b, Slot slot, uint16_t* length) {
    const uint16_t received = *length;
    *length = 0;
    if (!KeyFits(b, received)) return;
    const uint8_t* key = &b[4];
    if (key[0] != 0 && !SlotKeyExists(slot, key)) return;
    EndTransfer(link);
    const Slot work = NewWorkSlot();
    if (work == slots::kNoSlot) return;
    if (key[0] != 0)
        SlotSetPtr(slot, work);
    else
        SlotCopyPtr(slot, work);
    link->transferSlot = work;
    link->transferHandle = Entry(work).handle;
    *length = PackPiece(link, b, b[3]);
}

void HostPackNext(HostParticipantRecord* link, std::span<uint8_t> b, Slot, uint16_t* length) {
    const uint16_t received = *length;
    *length = 0;
    if (received < 4 || link->transferSlot == slots::kNoSlot || link->packDepth == 0) return;
    *length = PackPiece(link, b, b[3]);
}

void HostUnpackBegin(HostParticipantRecord* link, std::span<uint8_t> b, Slot slot,
                     uint16_t* length) {
    const uint16_t received = *length;
    *length = 0;
    if (!KeyFits(b, received)) return;
    EndTransfer(link);
    link->unpackState.fill(0);
    const Slot work = NewWorkSlot();
    if (work == slots::kNoSlot) return;
    SlotCreateLevel(slot, &b[4], work);
    link->transferSlot = work;
    link->transferHandle = Entry(work).handle;
    UnpackPiece(link, b, uint16_t(b[4] + 5), received);
}

void HostUnpackNext(HostParticipantRecord* link, std::span<uint8_t> b, Slot, uint16_t* length) {
    const uint16_t received = *length;
    *length = 0;
    if (received < 4 || link->transferSlot == slots::kNoSlot) return;
    UnpackPiece(link, b, 4, received);
}
