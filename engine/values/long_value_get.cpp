// LocalBigGet: a value read from the key's ordinary value or from its pieces.
#include <algorithm>
#include <cstring>

#include "base/block_format.h"
#include "engine/long_values.h"
#include "engine/records.h"
#include "records/handle_table.h"
#include "records/level_values.h"
#include "toolbox/memory.h"
#include "tree/entries.h"
#include "values/kept_values.h"
#include "values/long_value_memory.h"
#include "values/long_values_internal.h"

namespace engine {
namespace {

constexpr uint32_t kLargestMemory = kMaxHandleSize;

class Reader {
  public:
    explicit Reader(BigValueParams* p) : p_(p), memory_(p) {}

    bool Run() {
        p_->length = 0;
        p_->totalFound = 0;
        if (!memory_.Exists()) {
            if (!memory_.Make()) return false;
            made_ = true;
        }
        // A value read lately from blocks that have not changed since is
        // copied as kept; the text and the room of neverShrink are not kept.
        const bool keepable = p_->tryPlain && !p_->text && !p_->neverShrink;
        if (keepable) {
            std::string_view kept;
            bool total = false;
            if (KeptValueOf(p_->engineHandle, p_->key, &kept, &total)) {
                p_->totalFound = total ? 1 : 0;
                return CopyKept(kept);
            }
        }
        if (p_->tryPlain) {
            uint8_t value[kEntryAreaSize];
            uint16_t n = 0;
            if (!LocalGet(p_->engineHandle, p_->key, value, &n)) return Missing();
            if (n > 0 || value[0] != kEntrySubLevel) {
                const uint16_t drop = std::min<uint16_t>(Drop(), n);
                if (keepable && drop == 0) {
                    const HandleSlot* s = SlotOf(p_->engineHandle);
                    if (s) KeepValue(p_->engineHandle, p_->key, s->hintBlock, value, n, false);
                }
                return Append(value + drop, n - drop) && Finish();
            }
        }
        uint16_t level = 0;
        if (LocalGetNewId(&level)) return Missing();
        const bool ok = ReadPieces(level);
        // A value gathered whole up to its total (the level handle's hint on
        // it) is kept with the blocks from its entry's to the total's.
        if (ok && keepable && p_->totalFound && Drop() == 0) {
            const HandleSlot* s = SlotOf(level);
            if (uint8_t* data = s ? memory_.Hold() : nullptr) {
                KeepValue(p_->engineHandle, p_->key, s->hintBlock, data + p_->offset, read_, true);
                memory_.Release();
            }
        }
        LocalFreeId(level);
        return ok;
    }

  private:
    // The memory made the size the read ends at (what growing and Finish
    // come to), the kept bytes after those dropped copied in.
    bool CopyKept(std::string_view kept) {
        const auto n = static_cast<uint32_t>(kept.size());
        const uint32_t drop = std::min<uint32_t>(Drop(), n);
        read_ = n - drop;
        if (!memory_.Resize(static_cast<uint32_t>(p_->offset) + read_)) return Fail();
        if (read_ > 0) {
            uint8_t* data = memory_.Hold();
            if (!data) return Fail();
            std::memcpy(data + p_->offset, kept.data() + drop, read_);
            memory_.Release();
        }
        p_->length = static_cast<int32_t>(read_);
        return true;
    }

    uint16_t Drop() const { return p_->memoryKind == kBigMemoryGlobal ? p_->dropFront : 0; }

    // The pieces are found by the key, not at wherever the handle's hint
    // stands: without the ordinary try first the hint may name another value.
    bool ReadPieces(uint16_t level) {
        if (!LocalGetPtr(p_->engineHandle, p_->key, level)) return Missing();
        if (p_->text && !LocalGet(level, kTextKey, p_->text, nullptr)) p_->text[0] = 0;
        if (p_->neverShrink) {
            // The memory keeps the room made for the value, made at once as
            // the total tells; the walk then starts after key 00 again.
            uint8_t value[kEntryAreaSize];
            uint16_t n = 0;
            uint64_t want = static_cast<uint64_t>(p_->offset) + kReadGrowth;
            if (LocalGet(level, kTotalKey, value, &n) && n == 5)
                want = static_cast<uint64_t>(p_->offset) + Get32(value + 1) + kReadSlack;
            // Only room: the pieces read decide the length, and room grows
            // with them whatever the total said.
            if (want <= kLargestMemory) memory_.Reserve(static_cast<uint32_t>(want));
            LocalGet(level, kTextKey, nullptr, nullptr);
        } else {
            // The memory ends at the bytes read: the room made on the way is
            // not seen, so none is looked up (the total lies at the far end
            // of the level) and none is kept spare; it grows as the pieces
            // come, by half its size at least.
            slack_ = 0;
        }

        // The pieces are copied from the blocks straight into the memory,
        // which stays held over the walk (released only to grow).
        drop_ = Drop();
        const bool walked = VisitLevelEntries(level, TakePiece, this);
        memory_.Release();
        if (!walked || failed_) return Fail();
        return Finish();
    }

    // One entry of the walk: the total ends it; the text, a key without
    // value or a sub-level gives no bytes.
    static bool TakePiece(void* self, const LevelEntry& entry) {
        auto* reader = static_cast<Reader*>(self);
        if (entry.keyLength == 1 && entry.key[0] == 0xFF) {
            if (entry.valueLength == 5) reader->p_->totalFound = 1;
            return false;
        }
        // The text under 00 (first in the level) is no piece.
        if (entry.keyLength == 0 || (entry.keyLength == 1 && entry.key[0] == 0)) return true;
        if (entry.valueLength > kEntryAreaSize) return false;  // no value LocalNext gives
        const uint16_t n = entry.valueLength;
        if (n == 0) return true;
        const uint16_t cut = std::min(reader->drop_, n);
        reader->drop_ = static_cast<uint16_t>(reader->drop_ - cut);
        if (reader->AppendHeld(entry.value + cut, n - cut)) return true;
        reader->failed_ = true;
        return false;
    }

    // Append over memory held across calls: its size is known until it grows.
    bool AppendHeld(const uint8_t* bytes, uint32_t n) {
        const uint64_t at = static_cast<uint64_t>(p_->offset) + read_;
        if (!held_ || heldSize_ < at + std::max<uint64_t>(n, slack_)) {
            memory_.Release();
            held_ = nullptr;
            if (!Grow(at, n)) return false;
            heldSize_ = memory_.Size();
            held_ = memory_.Hold();
            if (!held_ && heldSize_ > 0) return false;
        }
        if (n > 0) std::memcpy(held_ + at, bytes, n);
        read_ += n;
        return true;
    }

    // Grows the memory in steps when fewer than max(n, slack) bytes are left
    // at `at`; false when it cannot.
    bool Grow(uint64_t at, uint32_t n) {
        const uint64_t size = memory_.Size();
        if (size >= at + std::max<uint64_t>(n, slack_)) return true;
        const uint64_t step = slack_ ? kReadGrowth : std::max<uint64_t>(kReadGrowth, size / 2);
        const uint64_t grown = std::max(at + n, size + step);
        if (grown > kLargestMemory && at + n > kLargestMemory) return false;
        return memory_.Resize(static_cast<uint32_t>(std::min<uint64_t>(grown, kLargestMemory)));
    }

    // Appends bytes after those read so far, growing the memory in steps.
    bool Append(const uint8_t* bytes, uint32_t n) {
        const uint64_t at = static_cast<uint64_t>(p_->offset) + read_;
        if (!Grow(at, n)) return Fail();
        if (n > 0) {
            uint8_t* data = memory_.Hold();
            if (!data) return Fail();
            std::memcpy(data + at, bytes, n);
            memory_.Release();
        }
        read_ += n;
        return true;
    }

    bool Finish() {
        const uint32_t end = static_cast<uint32_t>(p_->offset) + read_;
        if (!(p_->neverShrink ? memory_.Reserve(end) : memory_.Resize(end))) return Fail();
        p_->length = static_cast<int32_t>(read_);
        return true;
    }

    // Nothing to read: memory this call made is given back.
    bool Missing() {
        if (made_) memory_.Unmake();
        p_->length = 0;
        return false;
    }

    // Memory could not grow (or the tree could not be followed): the
    // caller's memory is cut back to the offset.
    bool Fail() {
        if (made_)
            memory_.Unmake();
        else if (memory_.Size() > static_cast<uint32_t>(p_->offset))
            memory_.Resize(static_cast<uint32_t>(p_->offset));
        p_->length = 0;
        return false;
    }

    BigValueParams* p_;
    ValueMemory memory_;
    bool made_ = false;
    uint32_t read_ = 0;
    // The piece walk's state.
    uint32_t slack_ = kReadSlack;  // room kept free while reading
    uint16_t drop_ = 0;            // bytes still to drop from the value's front
    bool failed_ = false;          // memory could not grow
    uint8_t* held_ = nullptr;      // the memory while held
    uint64_t heldSize_ = 0;        // its size then
};

}  // namespace
}  // namespace engine

QX_EXPORT uint8_t WINAPI LocalBigGet(BigValueParams* p) {
    if (!p || !p->key || p->key[0] == 0 || p->offset < 0) return 0;
    if (p->memoryKind != kBigMemoryHandle && p->memoryKind != kBigMemoryGlobal) return 0;
    return engine::Reader(p).Run() ? 1 : 0;
}
