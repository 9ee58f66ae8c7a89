// The host side of the slot requests. Words are read and written in the
// machine's order (the exchange converts the length fields on the wire).
#include <array>
#include <cstring>

#include "app/slots/host_call.h"
#include "app/slots/slot_requests.h"
#include "slots/slot_guest.h"
#include "slots/slot_internal.h"

namespace slots {
namespace {

using internal::HandleWord;
using internal::PutWord;
using internal::Word;
using Buffer = std::span<uint8_t>;

// Where request 11 and 12 read a value before moving it after the key:
// room for keys of up to 127 bytes in front of it.
constexpr size_t kStepValueAt = 130;

// The key at `at` lies whole within the bytes received.
bool KeyFits(Buffer b, size_t at, uint16_t length) {
    // The first test keeps the length byte itself inside the request before it is read. With the
    // key at 4 and 10 bytes received, a key length of 5 just fits (4 + 1 + 5 = 10), and 6 does
    // not.
    return at < length && at + 1u + b[at] <= length;
}

// b's slot for requests 5, 6, 13 and 14: the one named at 4-5, or a new one
// (its number stored at 4-5). kNoSlot when none is left.
Slot TargetSlot(Buffer b, bool* made) {
    *made = Word(b, 4) == kNoCursor;
    // The low byte of the handle word is the slot itself: slot -3 travels as 0xFFFD, and the byte
    // 0xFD turns back into -3.
    if (!*made) return Slot(b[4]);
    Slot fresh = kNoSlot;
    NewSlot(&fresh);
    // Stored where a named slot would stand, so that the handlers can answer by copying bytes 4-5
    // whichever way the slot came about.
    if (fresh != kNoSlot) PutWord(b, 4, HandleWord(fresh));
    return fresh;
}

void Close(Buffer, Slot slot, uint16_t* length) {
    CloseFileSlot(slot);
    *length = 0;
}

template <void (*Move)(Slot, Slot)>
void MovePtr(Buffer b, Slot slot, uint16_t* length) {
    bool made = false;
    // Six bytes are the head and b's word. A shorter request gets no slot, so nothing is allocated
    // for it.
    const Slot target = *length >= 6 ? TargetSlot(b, &made) : kNoSlot;
    *length = 0;
    if (target == kNoSlot) return;
    Move(slot, target);
    // The guest already holds the word of a slot it named, so the reply stays empty. Two bytes
    // tell it that a slot was made and which one.
    if (!made) return;
    b[0] = b[4], b[1] = b[5];
    *length = 2;
}

void EqPtr(Buffer b, Slot slot, uint16_t* length) {
    // The answer travels in the reply's length: one byte for equal, none otherwise. The byte's own
    // value is not read by the guest.
    const bool equal = *length >= 6 && SlotEqPtr(slot, Slot(b[4]));
    b[0] = 1;
    *length = equal ? 1 : 0;
}

void Get(Buffer b, Slot slot, uint16_t* length) {
    if (!KeyFits(b, 4, *length)) {
        *length = 0;
        return;
    }
    // The value overwrites the key.
    std::array<uint8_t, 256> key;
    // KeyFits has vouched for these bytes, and the longest key (255 and its length byte) fills the
    // array exactly.
    std::memcpy(key.data(), &b[4], 1u + b[4]);
    uint16_t valueLength = 0;
    if (!SlotGetSized(slot, key.data(), b.subspan(4, kValueRoom), &valueLength)) {
        *length = 0;
        return;
    }
    // An empty value still counts one byte, so a found value gives a reply of at least 5 bytes.
    // The guest takes anything shorter as not found.
    PutWord(b, 0, valueLength);
    *length = uint16_t(4 + (valueLength ? valueLength : 1));
}

void Put(Buffer b, Slot slot, uint16_t* length) {
    const uint16_t valueLength = *length >= 6 ? Word(b, 4) : 0;
    // The key's length byte is at 6, so the value starts at 7 + b[6]. A key of 3 bytes with a
    // value of 10 needs 20 bytes. A request cut short stores nothing.
    const bool whole = *length >= 7 && KeyFits(b, 6, *length) && 7u + b[6] + valueLength <= *length;
    *length = 0;
    if (whole) SlotPutSized(slot, &b[6], b.subspan(7u + b[6], valueLength));
}

template <bool (*Call)(Slot, const uint8_t*)>
void KeyAnswer(Buffer b, Slot slot, uint16_t* length) {
    const bool yes = KeyFits(b, 4, *length) && Call(slot, &b[4]);
    b[0] = 1;
    *length = yes ? 1 : 0;
}

void PutKey(Buffer b, Slot slot, uint16_t* length) {
    if (KeyFits(b, 4, *length)) SlotPutKey(slot, &b[4]);
    *length = 0;
}

template <bool (*Step)(Slot, uint8_t*, std::span<uint8_t>, uint16_t*)>
void StepValue(Buffer b, Slot slot, uint16_t* length) {
    uint16_t valueLength = 0;
    *length = 0;
    // The key goes straight to its place in the reply. Its length is not known until the step is
    // done, so the value waits at 130, just past a 127-byte key (2 + 1 + 127).
    if (!Step(slot, &b[2], b.subspan(kStepValueAt, kValueRoom), &valueLength)) return;
    const size_t valueBytes = valueLength ? valueLength : 1;
    const size_t valueAt = 3u + b[2];
    // The two ranges may overlap: after a 5-byte key the value moves from 130 to 8, and from 123
    // bytes on it reaches into its old place. Hence memmove.
    std::memmove(&b[valueAt], &b[kStepValueAt], valueBytes);
    PutWord(b, 0, valueLength);
    *length = uint16_t(valueAt + valueBytes);
}

template <bool (*Step)(Slot, uint8_t*)>
void StepKey(Buffer b, Slot slot, uint16_t* length) {
    *length = Step(slot, b.data()) ? uint16_t(1u + b[0]) : 0;
}

// Always answers with two bytes: b's word when the level was found, kNoCursor when it was not or
// the request did not fit.
void FindLevel(Buffer b, Slot slot, uint16_t* length) {
    bool made = false;
    const Slot target = *length >= 7 && KeyFits(b, 6, *length) ? TargetSlot(b, &made) : kNoSlot;
    *length = 2;
    if (target != kNoSlot && SlotFindLevel(slot, &b[6], target)) {
        b[0] = b[4], b[1] = b[5];
        return;
    }
    PutWord(b, 0, kNoCursor);
    // The guest never learns the number of a slot made for a failed search, so it could not free
    // it. A slot it named stays its own.
    if (made && target != kNoSlot) SlotFreeId(target);
}

void CreateLevel(Buffer b, Slot slot, uint16_t* length) {
    bool made = false;
    const Slot target = *length >= 7 && KeyFits(b, 6, *length) ? TargetSlot(b, &made) : kNoSlot;
    *length = 0;
    if (target == kNoSlot) return;
    SlotCreateLevel(slot, &b[6], target);
    if (!made) return;
    b[0] = b[4], b[1] = b[5];
    *length = 2;
}

void CheckRootKey(Buffer, Slot slot, uint16_t* length) {
    SlotCheckRootKey(slot);
    *length = 0;
}

void MakeSlot(Buffer b, Slot, uint16_t* length) {
    Slot fresh = kNoSlot;
    NewSlot(&fresh);
    *length = 0;
    if (fresh == kNoSlot) return;
    PutWord(b, 0, HandleWord(fresh));
    *length = 2;
}

void FreeId(Buffer, Slot slot, uint16_t* length) {
    SlotFreeId(slot);
    *length = 0;
}

// Every handler sees a whole transfer buffer and a host slot.
template <void (*Handler)(Buffer, Slot, uint16_t*)>
void Checked(Buffer b, int8_t hostSlot, uint16_t* length) {
    // The handlers write at fixed offsets and use the length as the bound of their key checks, so
    // both must hold before one runs.
    if (b.size() < hostcall::kTransferBufferSize || *length > b.size()) {
        *length = 0;
        return;
    }
    Handler(b, hostSlot, length);
}

// The index is the request code, so an entry's place is part of the exchange with the guest. Keep
// the order in step with the codes in slot_guest.h.
constexpr std::array<RequestHandler, 22> kHandlers = {
    nullptr,                              // 0 open: the sharing layer's
    nullptr,                              // 1
    Checked<Close>,                       // 2
    nullptr,                              // 3
    nullptr,                              // 4 finds
    Checked<MovePtr<SlotSetPtr>>,         // 5
    Checked<MovePtr<SlotCopyPtr>>,        // 6
    Checked<EqPtr>,                       // 7
    Checked<Get>,                         // 8
    Checked<Put>,                         // 9
    Checked<KeyAnswer<SlotDeleteFound>>,  // 10
    Checked<StepValue<SlotNextSized>>,    // 11
    Checked<StepValue<SlotPrevSized>>,    // 12
    Checked<FindLevel>,                   // 13
    Checked<CreateLevel>,                 // 14
    Checked<CheckRootKey>,                // 15
    Checked<KeyAnswer<SlotKeyExists>>,    // 16
    Checked<PutKey>,                      // 17
    Checked<StepKey<SlotNextKey>>,        // 18
    Checked<StepKey<SlotPrevKey>>,        // 19
    Checked<MakeSlot>,                    // 20
    Checked<FreeId>,                      // 21
};

}  // namespace

// Null both for codes past the table and for its empty places, so the caller must test the result
// before calling it.
RequestHandler SlotRequestHandler(uint8_t code) {
    return code < kHandlers.size() ? kHandlers[code] : nullptr;
}

}  // namespace slots
