// The value and key calls of the slots: local slots call the engine, guest
// slots send requests.
#include <algorithm>
#include <array>
#include <cstring>

#include "app/slots/key_paths.h"
#include "engine/records.h"
#include "slots/slot_guest.h"
#include "slots/slot_internal.h"
#include "win/debug.h"

using namespace slots;
using slots::internal::Entry;
using slots::internal::IsGuest;

namespace {

// Local sized reads land here when the caller's buffer is smaller than the
// longest value the engine may copy.
std::array<uint8_t, kValueRoom> g_valueBuffer;

// Copies a value read into src (one byte for an empty value) to the caller's
// buffer, never past it.
void CopyOut(std::span<uint8_t> to, const uint8_t* src, uint16_t length) {
    // An empty value counts as one byte here too. A value of 300 bytes for a buffer of 100 is cut
    // to 100, while the caller's length still says 300, which is how the caller can notice.
    const size_t n = std::min<size_t>(length ? length : 1, to.size());
    // Nothing to move when the value was read straight into the caller's buffer.
    if (n && to.data() != src) std::memmove(to.data(), src, n);
}

// A local sized read (LocalGet, LocalNext or LocalPrev with a length):
// straight into the caller's buffer when it holds the longest value, else
// through the layer's buffer.
template <typename Read>
bool ReadLocal(std::span<uint8_t> value, uint16_t* length, Read read) {
    // The engine call is not told the size of the buffer, so a smaller one must never be handed to
    // it. The layer's buffer is shared, and its content lasts only until the next such read.
    uint8_t* into = value.size() >= kValueRoom ? value.data() : g_valueBuffer.data();
    if (!read(into)) return false;
    CopyOut(value, into, *length);
    return true;
}

// A length-prefixed value of fewer than 256 bytes from a guest reply.
bool ToPString(std::span<const uint8_t> value, uint16_t length, uint8_t* out) {
    // The length must fit the one prefix byte: 255 does, while 256 would be stored as 0.
    if (length > 255) return false;
    out[0] = uint8_t(length);
    if (length) std::memcpy(out + 1, value.data(), length);
    return true;
}

// Holds hostBusyCount up while a local write runs. The destructor brings it down on every way out,
// after the returned result has been worked out.
struct WriteScope {
    WriteScope() { ++SlotState().hostBusyCount; }
    ~WriteScope() { --SlotState().hostBusyCount; }
};

using LocalStep = uint8_t(WINAPI*)(uint16_t, uint8_t*, uint8_t*, uint16_t*);

// Common body of the sized steps in both directions; the code picks the guest request and the
// function pointer the engine call, so a caller must pass a matching pair.
bool StepSized(Slot slot, uint8_t code, LocalStep local, uint8_t* key, std::span<uint8_t> value,
               uint16_t* length) {
    internal::QuickYield();
    const FileSlot& s = Entry(slot);
    if (IsGuest(s)) {
        const auto step = guest::Next(slot, code);
        if (!step) return false;
        // The step's key and value lie in the one guest request buffer, which the next Get, Next
        // or Put request overwrites, so both are copied out at once. The key needs
        // kReturnedKeyRoom bytes at the caller.
        std::memcpy(key, step->key.data(), step->key.size());
        *length = step->length;
        CopyOut(value, step->value.data(), step->length);
        return true;
    }
    return ReadLocal(value, length,
                     [&](uint8_t* into) { return local(s.handle, key, into, length); });
}

bool GuestStepPlain(Slot slot, uint8_t code, uint8_t* key, uint8_t* value) {
    const auto step = guest::Next(slot, code);
    // A value too long for a length-prefixed string fails the call before the key is touched, so
    // the caller's buffers keep what they held.
    if (!step || step->length > 255) return false;
    std::memcpy(key, step->key.data(), step->key.size());
    return ToPString(step->value, step->length, value);
}

bool StepFixed(Slot slot, uint8_t code, LocalStep local, uint8_t* key, std::span<uint8_t> record) {
    std::array<uint8_t, kValueRoom> read;
    uint16_t length = 0;
    // Reading into a buffer of full size means the value is never cut, so its true length can be
    // held against the record. When it is too long the step fails, but the key has already been
    // written.
    if (!StepSized(slot, code, local, key, read, &length) || length > record.size()) return false;
    // Only the value's own bytes are written: with a record of 20 bytes and a value of 12, bytes
    // 12-19 keep what the caller had there. SlotGetFixed clears them instead.
    std::memcpy(record.data(), read.data(), length);
    return true;
}

bool GuestGet(Slot slot, const uint8_t* key, uint8_t* value) {
    uint16_t length = 0;
    const auto got = guest::Get(slot, key, &length);
    return got && ToPString(*got, length, value);
}

// The bodies of the hot calls (after the yield).
void Put(Slot slot, const uint8_t* key, const uint8_t* value) {
    const FileSlot& s = Entry(slot);
    // The length byte is taken off, because the request carries the length as a word of its own.
    if (IsGuest(s)) return guest::Put(slot, key, {value + 1, value[0]});
    WriteScope busy;
    // Without a length the value goes to the engine with its length byte in front; SlotPutSized
    // passes bare bytes and a length.
    LocalPut(s.handle, key, value, nullptr);
}

bool Get(Slot slot, const uint8_t* key, uint8_t* value) {
    const FileSlot& s = Entry(slot);
    if (!IsGuest(s)) return LocalGet(s.handle, key, value, nullptr);
    return GuestGet(slot, key, value);
}

bool Next(Slot slot, uint8_t* key, uint8_t* value) {
    const FileSlot& s = Entry(slot);
    if (!IsGuest(s)) return LocalNext(s.handle, key, value, nullptr);
    return GuestStepPlain(slot, guest::kNext, key, value);
}

}  // namespace

bool SlotGet(Slot slot, const uint8_t* key, uint8_t* value) {
    return internal::Yielding<Get>(slot, key, value);
}

bool SlotGetSized(Slot slot, const uint8_t* key, std::span<uint8_t> value, uint16_t* length) {
    internal::QuickYield();
    const FileSlot& s = Entry(slot);
    if (IsGuest(s)) {
        // The length is set only when a value came back, so after a failure it holds whatever the
        // caller put there.
        const auto got = guest::Get(slot, key, length);
        if (!got) return false;
        CopyOut(value, got->data(), *length);
        return true;
    }
    return ReadLocal(value, length,
                     [&](uint8_t* into) { return LocalGet(s.handle, key, into, length); });
}

bool SlotGetFixed(Slot slot, const uint8_t* key, std::span<uint8_t> record) {
    std::array<uint8_t, kValueRoom> read;
    uint16_t length = 0;
    // A value longer than the record fails the call and leaves the record untouched, rather than
    // filling it with the front part.
    if (!SlotGetSized(slot, key, read, &length) || length > record.size()) return false;
    std::memcpy(record.data(), read.data(), length);
    // A shorter value is padded: 10 bytes read into a record of 16 leave bytes 10-15 zero, so no
    // old content shows through.
    std::fill(record.begin() + length, record.end(), uint8_t(0));
    return true;
}

void SlotPut(Slot slot, const uint8_t* key, const uint8_t* value) {
    internal::Yielding<Put>(slot, key, value);
}

bool SlotPutSized(Slot slot, const uint8_t* key, std::span<const uint8_t> value) {
    internal::QuickYield();
    // Tested ahead of the split, so that one limit holds for both routes and the narrowing to 16
    // bits below loses nothing.
    if (value.size() > kPutValueMax) {
        OutputDebugStringA("SlotPutSized: value longer than 988 bytes not stored\n");
        return false;
    }
    const FileSlot& s = Entry(slot);
    if (IsGuest(s)) {
        guest::Put(slot, key, value);
        // True means only that the request was sent: the host answers a put with an empty reply,
        // whether or not it stored the value.
        return true;
    }
    WriteScope busy;
    const uint16_t length = uint16_t(value.size());
    return LocalPut(s.handle, key, value.data(), &length) == kRecordDone;
}

// A guest sends one request for each entry, the local route hands the whole run to the engine in
// one call.
bool SlotPutEntries(Slot slot, std::span<const LevelEntry> entries) {
    internal::QuickYield();
    const FileSlot& s = Entry(slot);
    if (IsGuest(s)) {
        bool all = true;
        for (const LevelEntry& e : entries) {
            // An entry holds a bare key, while the request takes a length-prefixed path, so each
            // key is converted first.
            const KeyPath key = EntryPath({e.key, e.keyLength});
            if (key.ok())
                guest::Put(slot, key.data(), {e.value, e.valueLength});
            else
                all = false;  // a key no path holds: not sent
        }
        // False does not mean that nothing was sent: the entries before and after a refused key
        // have gone out all the same.
        return all;
    }
    WriteScope busy;
    return LocalPutRun(s.handle, entries.data(), uint16_t(entries.size())) == kRecordDone;
}

void SlotDelete(Slot slot, const uint8_t* key) {
    SlotDeleteFound(slot, key);
}

bool SlotDeleteFound(Slot slot, const uint8_t* key) {
    internal::QuickYield();
    const FileSlot& s = Entry(slot);
    // The host deletes and answers with one byte if the key was found, so the result means the
    // same on both routes.
    if (IsGuest(s)) return guest::KeyRequest(slot, guest::kDelete, key);
    return LocalDelete(s.handle, key);
}

bool SlotNext(Slot slot, uint8_t* key, uint8_t* value) {
    return internal::Yielding<Next>(slot, key, value);
}
bool SlotPrev(Slot slot, uint8_t* key, uint8_t* value) {
    internal::QuickYield();
    const FileSlot& s = Entry(slot);
    if (!IsGuest(s)) return LocalPrev(s.handle, key, value, nullptr);
    return GuestStepPlain(slot, guest::kPrev, key, value);
}
bool SlotNextSized(Slot slot, uint8_t* key, std::span<uint8_t> value, uint16_t* length) {
    return StepSized(slot, guest::kNext, LocalNext, key, value, length);
}
bool SlotPrevSized(Slot slot, uint8_t* key, std::span<uint8_t> value, uint16_t* length) {
    return StepSized(slot, guest::kPrev, LocalPrev, key, value, length);
}
bool SlotNextFixed(Slot slot, uint8_t* key, std::span<uint8_t> record) {
    return StepFixed(slot, guest::kNext, LocalNext, key, record);
}
bool SlotPrevFixed(Slot slot, uint8_t* key, std::span<uint8_t> record) {
    return StepFixed(slot, guest::kPrev, LocalPrev, key, record);
}

bool SlotKeyExists(Slot slot, const uint8_t* key) {
    internal::QuickYield();
    const FileSlot& s = Entry(slot);
    if (IsGuest(s)) return guest::KeyRequest(slot, guest::kKeyExists, key);
    // The value itself is not wanted, hence the null destination in the call below.
    uint16_t length = 0;  // asked for, so that long values count too
    return LocalGet(s.handle, key, nullptr, &length);
}

bool SlotPutKey(Slot slot, const uint8_t* key) {
    internal::QuickYield();
    const FileSlot& s = Entry(slot);
    if (IsGuest(s)) return guest::KeyRequest(slot, guest::kPutKey, key);
    WriteScope busy;
    // A null value with a null length puts the key alone.
    return LocalPut(s.handle, key, nullptr, nullptr) == kRecordDone;
}

bool SlotNextKey(Slot slot, uint8_t* key) {
    internal::QuickYield();
    const FileSlot& s = Entry(slot);
    // The reply is checked before it is copied, so on failure the caller's key is left as it was.
    // On success up to kReturnedKeyRoom bytes are written.
    if (IsGuest(s)) return guest::NextKey(slot, guest::kNextKey, key);
    // Asked for as in SlotKeyExists and then dropped, since the caller gets only the key.
    uint16_t length = 0;
    return LocalNext(s.handle, key, nullptr, &length);
}

bool SlotPrevKey(Slot slot, uint8_t* key) {
    internal::QuickYield();
    const FileSlot& s = Entry(slot);
    if (IsGuest(s)) return guest::NextKey(slot, guest::kPrevKey, key);
    uint16_t length = 0;
    return LocalPrev(s.handle, key, nullptr, &length);
}
