// Level copies across slots and the guest side of packed transfers.
#include "app/files/level_transfer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "app/files/host_locks.h"
#include "app/files/net_exchange.h"
#include "app/files/network_client.h"
#include "app/files/sharing.h"
#include "app/slots/host_call.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/cursors.h"
#include "app/support/errors.h"
#include "engine/pack.h"
#include "engine/records.h"
#include "plat/assert.h"
#include "slots/slot_internal.h"
#include "toolbox/datetime.h"

using slots::Slot;
using slots::internal::Entry;
using slots::internal::IsGuest;
using slots::internal::PutWord;

namespace {

constexpr uint8_t kAskLevel = 24, kAskNext = 25, kSendFirst = 26, kSendNext = 27;
constexpr uint32_t kCursorAfterTicks = 60;
constexpr int16_t kTransferCursor = 5;
constexpr uint16_t kRoom = hostcall::kTransferBufferSize;

net::WaitProc g_transferWait = nullptr;

std::span<uint8_t> Buffer(int16_t index) {
    uint8_t* b = index == 0 ? PackingTransferBuffer() : GuestRequestTransferBuffer();
    return {b, b ? kRoom : 0u};
}

TransferWaitRecord* Of(net::WaitRecord* record) {
    return reinterpret_cast<TransferWaitRecord*>(record);
}

Slot NewWorkSlot() {
    Slot s = slots::kNoSlot;
    NewSlot(&s);
    return s;
}

// One exchange of a transfer; a failure marks the connection lost.
int16_t Exchange(Slot slot, std::span<uint8_t> buffer, uint16_t* length, TransferWaitRecord* r) {
    const uint16_t connection = Entry(slot).connection;
    int16_t error = -1069;
    if (connection != 0)
        error =
            hostcall::ExchangeWaiting(connection, buffer, length,
                                      g_transferWait ? g_transferWait : TransferWaitStep, &r->wait);
    if (error != 0) {
        MarkHostConnectionLost(error, slot);
        *length = 0;
    }
    return error;
}

// A reply to 24 or 25 that can be unpacked: the more-follows byte and data
// within the buffer.
bool ReplyFits(std::span<const uint8_t> buffer, uint16_t length) {
    return length >= 1 && length <= buffer.size() && buffer[0] <= 1;
}

void FinishCursor(const TransferWaitRecord& r) {
    if (r.wait.cursorShown) PopCursor();
}

}  // namespace

void WINAPI TransferWaitStep(net::WaitRecord* record) {
    TransferWaitRecord* r = Of(record);
    PollHostsNow();
    if (r->wait.state == TransferWaitRecord::kUnpack) {
        const std::span<uint8_t> b = Buffer(r->bufferIndex);
        const uint16_t handle = Entry(r->slot).handle;
        // Only buffers followed by more are unpacked here: an end of the
        // stream in one of them is a damaged stream.
        if (LocalUnpack(b.data(), 1, r->length, r->unpackState.data(), handle))
            ReportFileAlert(false, r->slot);
        else if (LocalLastError(handle) != 0)
            r->failed = true;
        r->wait.state = TransferWaitRecord::kWait;
    } else if (r->wait.state == TransferWaitRecord::kPack) {
        const std::span<uint8_t> b = Buffer(r->bufferIndex);
        r->length = 4;
        b[2] = kSendNext;
        LocalPack(b.data(), &r->length, int16_t(kRoom), &r->packDepth, r->handle);
        r->wait.state = TransferWaitRecord::kWait;
    }
    if (!r->wait.cursorShown && TickCount() - r->wait.startTick > kCursorAfterTicks) {
        PushCursor(kTransferCursor);
        r->wait.cursorShown = 1;
    }
    AnimateCursor();
}

void InstallTransferWaitStep() {
    g_transferWait = TransferWaitStep;
}

void DownloadLevel(Slot a, Slot b, const uint8_t* p, const uint8_t* q, uint8_t flags) {
    TransferWaitRecord r;
    r.wait.startTick = TickCount();
    const uint8_t options =
        uint8_t((flags & kDownloadHostLocks ? 1 : 0) | (flags & kDownloadIndex ? 2 : 0));
    const bool namesLevel = q && q[0] != 0;
    auto ask = [&](int16_t index, uint8_t code, uint16_t* length) {
        const std::span<uint8_t> buf = Buffer(index);
        PutWord(buf, 0, Entry(a).handle);
        buf[2] = code;
        buf[3] = options;
        std::memcpy(&buf[4], p, 1u + p[0]);
        *length = uint16_t(p[0] + 5);
        return Exchange(a, buf, length, &r);
    };

    uint16_t length = 0;
    int16_t current = 0;
    if (Buffer(0).empty() || Buffer(1).empty() || !IsGuest(Entry(a)) ||
        ask(current, kAskLevel, &length) != 0 || length == 0) {
        // The level is not on the host (or the host could not be asked).
        if ((flags & kDownloadCreate) && namesLevel) SlotDelete(b, q);
        return FinishCursor(r);
    }

    const Slot s = NewWorkSlot();
    if (!namesLevel)
        SlotCopyPtr(b, s);
    else if (flags & kDownloadCreate)
        SlotCreateLevel(b, q, s);
    else
        SlotOpenLevel(b, q, s);
    r.slot = s;

    bool failed = !ReplyFits(Buffer(current), length);
    while (!failed && Buffer(current)[0] == 1) {
        r.wait.state = TransferWaitRecord::kUnpack;
        r.bufferIndex = current;
        r.length = int16_t(length);
        const int16_t other = int16_t(1 - current);
        uint16_t next = 0;
        if (ask(other, kAskNext, &next) != 0) {
            failed = true;
            break;
        }
        TransferWaitStep(&r.wait);  // unpacks now when the module never waited
        current = other;
        length = next;
        failed = r.failed || !ReplyFits(Buffer(current), length);
    }
    if (!failed) {
        const bool ended = LocalUnpack(Buffer(current).data(), 1, int16_t(length),
                                       r.unpackState.data(), Entry(s).handle) != 0;
        if (!ended) ReportFileAlert(false, b);
    }
    SlotFreeId(s);
    if (failed && namesLevel) SlotDelete(b, q);
    FinishCursor(r);
}

void UploadLevel(Slot a, Slot b, const uint8_t* key) {
    TransferWaitRecord r;
    r.wait.startTick = TickCount();
    if (Buffer(0).empty() || Buffer(1).empty()) return;
    const Slot s = NewWorkSlot();
    if (!SlotFindLevel(a, key, s)) {
        ReportFileAlert(false, a);
        SlotFreeId(s);
        return;
    }
    r.slot = s;
    r.handle = Entry(s).handle;

    int16_t current = 0;
    std::span<uint8_t> first = Buffer(current);
    first[2] = kSendFirst;
    std::memcpy(&first[4], key, 1u + key[0]);
    int16_t length = int16_t(key[0] + 5);
    LocalPack(first.data(), &length, int16_t(kRoom), &r.packDepth, r.handle);
    while (length > 0) {
        const std::span<uint8_t> send = Buffer(current);
        r.length = 0;
        if (r.packDepth > 0) {
            r.wait.state = TransferWaitRecord::kPack;
            r.bufferIndex = int16_t(1 - current);
        }
        PutWord(send, 0, Entry(b).handle);
        uint16_t sent = uint16_t(length);
        if (Exchange(b, send, &sent, &r) != 0) break;
        TransferWaitStep(&r.wait);  // packs now when the module never waited
        current = r.bufferIndex;
        length = r.length;
    }
    SlotFreeId(s);
    FinishCursor(r);
}

void CopyLevelAcrossSlots(Slot a, Slot b, const uint8_t* key) {
    CopyLevelChecked(a, b, key);
}

bool CopyLevelChecked(Slot a, Slot b, const uint8_t* key) {
    if (a == b) return false;
    if (IsGuest(Entry(a))) {
        DownloadLevel(a, b, key, key, kDownloadCreate);
        return false;
    }
    if (IsGuest(Entry(b))) {
        UploadLevel(a, b, key);
        return false;
    }
    if (!SlotKeyExists(a, key)) {
        SlotDelete(b, key);
        return false;
    }
    // The level's own entry: the key ended by an empty segment.
    KeyPath own;
    own.Add(KeyPathView::At(key)).EndEmpty();
    const bool made = own.ok() && SlotPutKey(b, own.data());
    return SlotCopyNode(a, b) && made;
}

namespace {

constexpr uint8_t kSubLevelState = 2;

// The target's entry a level walk stands on: its key as the Next calls give
// it, its value and length (a sub-level: length 0, the state byte
// kSubLevelState).
struct WalkEntry {
    uint8_t key[kReturnedKeyRoom + 1] = {};
    std::array<uint8_t, slots::kValueRoom> value{};
    uint16_t length = 0;
    bool valid = false;

    bool IsLevel() const { return length == 0 && value[0] == kSubLevelState; }
    void Take(const LevelEntry& e) {
        const KeyPath path{std::span<const uint8_t>(e.key, e.keyLength)};
        QX_ASSERT(path.ok());  // the engine's keys are 1 to 63 bytes
        CopyKey(key, path.data());
        length = std::min<uint16_t>(e.valueLength, uint16_t(value.size()));
        if (length)
            std::memcpy(value.data(), e.value, length);
        else
            value[0] = e.state;
        valid = true;
    }
};

// A local level's entries read in one visit of the engine, each as a
// WalkEntry gives it: its key (a one-segment path), then its value bytes.
class LevelEntries {
  public:
    LevelEntries() {
        bytes_.reserve(1024);
        items_.reserve(16);
    }
    // The entries after the slot's place, up to the level's end.
    void Read(Slot level) { LocalVisitNext(Entry(level).handle, Take, this); }
    size_t size() const { return items_.size(); }
    const uint8_t* Key(size_t i) const { return bytes_.data() + items_[i].at; }
    std::span<const uint8_t> Value(size_t i) const {
        return {Key(i) + 1 + Key(i)[0], items_[i].length};
    }
    bool IsLevel(size_t i) const { return items_[i].state == kSubLevelState; }
    LevelEntry At(size_t i) const {
        return {Key(i) + 2, Key(i)[1], items_[i].state, Value(i).data(), items_[i].length};
    }

  private:
    struct Item {
        size_t at;  // the key's length byte in bytes_; the value follows the key
        uint16_t length;
        uint8_t state;
    };

    static uint8_t Take(void* self, const LevelEntry* e) {
        auto* t = static_cast<LevelEntries*>(self);
        const size_t at = t->bytes_.size();
        t->bytes_.resize(at + 2u + e->keyLength + e->valueLength);
        uint8_t* p = t->bytes_.data() + at;
        p[0] = uint8_t(e->keyLength + 1);
        p[1] = e->keyLength;
        std::memcpy(p + 2, e->key, e->keyLength);
        if (e->valueLength) std::memcpy(p + 2 + e->keyLength, e->value, e->valueLength);
        t->items_.push_back({at, e->valueLength, e->state});
        return 1;
    }

    std::vector<uint8_t> bytes_;
    std::vector<Item> items_;
};

// Keys in the level's order: bytes, then the shorter first. a: a one-segment
// key path; b: a segment's bytes.
int CompareKeys(const uint8_t* a, const uint8_t* b, uint8_t bLength) {
    const int c = std::memcmp(a + 2, b, std::min(a[1], bLength));
    return c != 0 ? c : int(a[1]) - int(bLength);
}

// The walk of the target level beside the source's entries: each step
// passes, in one visit of the engine, the entries that equal the source's
// next ones, and stops on the first that differs (the target's handle left
// on it, as the Next calls would leave it), or at the level's end.
class TargetWalk {
  public:
    TargetWalk(Slot level, const LevelEntries& source) : level_(level), source_(source) {}
    WalkEntry entry;

    // From the entry the handle stands on; source index i goes past the
    // entries passed as equal.
    void Step(size_t* i) {
        i_ = i;
        entry.valid = false;
        LocalVisitNext(Entry(level_).handle, Visit, this);
    }

  private:
    static uint8_t Visit(void* self, const LevelEntry* e) {
        auto* w = static_cast<TargetWalk*>(self);
        size_t& i = *w->i_;
        const LevelEntries& source = w->source_;
        if (i < source.size() && !source.IsLevel(i) && e->state != kSubLevelState &&
            CompareKeys(source.Key(i), e->key, e->keyLength) == 0 &&
            std::ranges::equal(source.Value(i), std::span(e->value, e->valueLength))) {
            ++i;
            return 1;
        }
        w->entry.Take(*e);
        return 0;
    }

    Slot level_;
    const LevelEntries& source_;
    size_t* i_ = nullptr;
};

}  // namespace

void UpdateLevelAcrossSlots(Slot a, Slot b, const uint8_t* key) {
    if (a == b) return;
    if (IsGuest(Entry(a)) || IsGuest(Entry(b))) return CopyLevelAcrossSlots(a, b, key);
    WorkSlot from, to;
    if (!SlotFindLevel(a, key, from.slot) || !SlotFindLevel(b, key, to.slot))
        return CopyLevelAcrossSlots(a, b, key);
    // The source is read whole at once; the target is walked, so that each
    // write finds its place where the walk stands.
    LevelEntries source;
    source.Read(from.slot);
    size_t i = 0;
    TargetWalk walk(to.slot, source);
    const WalkEntry& target = walk.entry;
    walk.Step(&i);
    while (i < source.size() || target.valid) {
        const uint8_t* sourceKey = i < source.size() ? source.Key(i) : nullptr;
        const int c = !sourceKey      ? 1
                      : !target.valid ? -1
                                      : CompareKeys(sourceKey, target.key + 2, target.key[1]);
        if (c > 0) {
            // Deleting loses the walk's place: it goes on from the key deleted.
            SlotDelete(to.slot, target.key);
            walk.Step(&i);
            continue;
        }
        const std::span<const uint8_t> value = source.Value(i);
        const bool level = source.IsLevel(i);
        if (!target.valid && !level && value.size() <= slots::kPutValueMax) {
            // Past the target's end the values are put in turn, each after
            // the one before: a run of them in one call.
            std::array<LevelEntry, 32> run;
            size_t n = 0;
            for (; n < run.size() && i + n < source.size() && !source.IsLevel(i + n) &&
                   source.Value(i + n).size() <= slots::kPutValueMax;
                 ++n)
                run[n] = source.At(i + n);
            SlotPutEntries(to.slot, std::span(run).first(n));
            i += n;
            continue;
        }
        const bool same = c == 0 && !level && !target.IsLevel() &&
                          std::ranges::equal(value, std::span(target.value).first(target.length));
        if (!same) {
            const bool copy = level || value.size() > slots::kPutValueMax;
            if (copy)
                static_cast<void>(SlotMakeCopyKey(from.slot, sourceKey, to.slot, sourceKey, true));
            else
                SlotPutSized(to.slot, sourceKey, value);
            // The target walk goes on after the entry it holds: a put leaves
            // it on the entry put, which was that one only when the keys are equal.
            if (c < 0 && target.valid)
                SlotKeyExists(to.slot, target.key);
            else if (copy)
                SlotKeyExists(to.slot, sourceKey);
        }
        ++i;
        if (c == 0) walk.Step(&i);
    }
}

bool CopyLevelLocked(Slot a, Slot b, const uint8_t* key) {
    const slots::FileSlot source = Entry(a);
    if (a != b && IsGuest(source) && source.hostLevel != 0) {
        DownloadLevel(a, b, key, key, kDownloadCreate | kDownloadHostLocks);
        return true;
    }
    if (!LockHostKey(a, key, kLockShared)) return false;
    CopyLevelAcrossSlots(a, b, key);
    UnlockHostKey(a, key);
    return true;
}

void CopyKeysAcrossSlots(Slot a, Slot b, const uint8_t* keyA, const uint8_t* keyB) {
    if (a == b && keyA == keyB) return;
    if (IsGuest(Entry(a))) return DownloadLevel(a, b, keyA, keyB, kDownloadCreate);
    const Slot s1 = NewWorkSlot();
    const Slot s2 = NewWorkSlot();
    SlotCreateLevel(b, keyB, s1);
    bool found = true;
    if (keyA[0] == 0)
        SlotCopyPtr(a, s2);
    else
        found = SlotFindLevel(a, keyA, s2);
    if (found) {
        std::array<uint8_t, 256> key{};
        while (SlotNextKey(s2, key.data())) SlotPutKey(s1, key.data());
    }
    SlotFreeId(s1);
    SlotFreeId(s2);
}
