// Long values and level copies on local slots.
#include "app/slots/long_value_slots.h"

#include <array>
#include <cstring>

#include "app/slots/key_paths.h"
#include "engine/level_copy.h"
#include "engine/records.h"
#include "slots/slot_internal.h"

using slots::Slot;
using slots::internal::Entry;
using slots::internal::IsLocal;

namespace {

// Every field not set here starts as zero. The key pointer is stored, not copied, so the key must
// outlive the engine call.
BigValueParams ParamsFor(const uint8_t* key, Handle handle) {
    BigValueParams p{};
    p.key = key;
    p.handle = handle;
    p.memoryKind = kBigMemoryHandle;
    return p;
}

}  // namespace

// Only local slots reach the engine; for others params stays untouched. The engine handle is
// filled in here, so callers need not set it.
bool SlotBigGetRecord(Slot slot, BigValueParams* params) {
    const slots::FileSlot& s = Entry(slot);
    if (!IsLocal(s)) return false;
    params->engineHandle = s.handle;
    return LocalBigGet(params) != 0;
}

// The handle is written back even when nothing is found, since the engine call may have changed it
// in the record; the length is then 0.
bool SlotBigGet(Slot slot, const uint8_t* key, Handle* handle, int32_t* length) {
    BigValueParams p = ParamsFor(key, *handle);
    p.tryPlain = key != nullptr;
    const bool found = SlotBigGetRecord(slot, &p);
    *handle = p.handle;
    *length = found ? p.length : 0;
    return found;
}

// The visitor returns true to go on and false to stop. A guest slot is stepped key by key into
// buffers here, while a local one lets the engine call back with pointers to its own entries.
void SlotVisitNext(Slot slot, SlotVisitor visit, void* context) {
    const slots::FileSlot& s = Entry(slot);
    if (slots::internal::IsGuest(s)) {
        std::array<uint8_t, 256> key{};
        std::array<uint8_t, slots::kValueRoom> value;
        uint16_t length = 0;
        while (SlotNextSized(slot, key.data(), value, &length) &&
               visit(context, key.data(), {value.data(), length})) {
        }
        return;
    }
    // The engine takes a plain function and one untyped pointer, so visitor and context travel
    // together in this record. It lives on the stack and is needed only while LocalVisitNext runs.
    struct Relay {
        SlotVisitor visit;
        void* context;
        static uint8_t Step(void* self, const LevelEntry* e) {
            const auto* r = static_cast<const Relay*>(self);
            // The key as a one-segment path, as the steps give it.
            const KeyPath key = EntryPath({e->key, e->keyLength});
            return r->visit(r->context, key.data(), {e->value, e->valueLength}) ? 1 : 0;
        }
    } relay{visit, context};
    LocalVisitNext(s.handle, Relay::Step, &relay);
}

// Returns how many steps were made, which is less than count when the level ends first. On a local
// slot key is written only if at least one step was made.
int32_t SlotSkipKeys(Slot slot, int32_t count, uint8_t* key) {
    const slots::FileSlot& s = Entry(slot);
    if (!IsLocal(s)) {
        int32_t made = 0;
        while (made < count && SlotNextKey(slot, key)) ++made;
        return made;
    }
    // Only the last key reached is handed out: the others are counted where
    // they lie.
    struct Skip {
        int32_t left;
        uint8_t length = 0;
        std::array<uint8_t, kKeyMaxBytes> last{};
        static uint8_t Step(void* self, const LevelEntry* e) {
            auto* k = static_cast<Skip*>(self);
            k->length = e->keyLength;
            std::memcpy(k->last.data(), e->key, e->keyLength);
            // Answering 0 stops the walk on the key that uses up the count, so the slot is not
            // moved one key too far.
            return --k->left > 0 ? 1 : 0;
        }
    } skip{count};
    if (count > 0) LocalVisitNext(s.handle, Skip::Step, &skip);
    // With count 5 and three keys left, left ends at 2 and made is 3. A count of zero or less
    // never enters the walk and gives 0.
    const int32_t made = count - skip.left;
    if (made > 0)
        CopyKey({key, kReturnedKeyRoom}, EntryPath({skip.last.data(), skip.length}).data());
    return made;
}

int16_t SlotBigPutRecord(Slot slot, BigValueParams* params) {
    const slots::FileSlot& s = Entry(slot);
    if (!IsLocal(s)) return 0;
    params->engineHandle = s.handle;
    // A counter rather than a flag, so that nested calls balance; each raise needs its lowering
    // before the function returns.
    ++SlotState().hostBusyCount;
    const int16_t error = LocalBigPut(params);
    --SlotState().hostBusyCount;
    return error;
}

int16_t SlotBigPutChecked(Slot slot, const uint8_t* key, Handle handle, int32_t length) {
    BigValueParams p = ParamsFor(key, handle);
    p.length = length;
    p.forceLong = 1;
    return SlotBigPutRecord(slot, &p);
}

void SlotBigPut(Slot slot, const uint8_t* key, Handle handle, int32_t length) {
    (void)SlotBigPutChecked(slot, key, handle, length);
}

// Success is read from the target's last error, not from the progress call's result, which only
// tells whether the copy was cancelled.
bool SlotCopyNode(Slot a, Slot b) {
    SlotCopyNodeWithProgress(a, b, nullptr);
    return LocalLastError(Entry(b).handle) == 0;
}

bool SlotCopyNodeWithProgress(Slot a, Slot b, ProgressRef progress) {
    ++SlotState().hostBusyCount;
    const bool cancelled =
        LocalCopyNode(Entry(a).handle, Entry(b).handle, progress != nullptr, progress) != 0;
    --SlotState().hostBusyCount;
    return cancelled;
}

// The same key on both sides, with deleteWhenMissing switched on.
app::Result SlotMakeCopy(Slot a, Slot b, const uint8_t* key) {
    return SlotMakeCopyKey(a, key, b, key, true);
}

app::Result SlotMakeCopyKey(Slot a, const uint8_t* sourceKey, Slot b, const uint8_t* targetKey,
                            bool deleteWhenMissing) {
    const uint16_t target = Entry(b).handle;
    ++SlotState().hostBusyCount;
    // The engine answers "not cancelled" here; whether the copy went through
    // is the target's last error.
    LocalMakeCopy(Entry(a).handle, sourceKey, target, targetKey, deleteWhenMissing);
    --SlotState().hostBusyCount;
    const app::Result result = LocalLastError(target);
    ReportFileAlert(result.ok(), a);
    return result;
}
