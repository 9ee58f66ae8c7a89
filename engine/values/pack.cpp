// LocalPack and LocalPackIndex: a level's entries copied in order into
// transfer buffers, following the leaf chain (each next block from its first
// own entry, so context prefixes are not copied).
#include "engine/pack.h"

#include <cstring>

#include "base/block_format.h"
#include "files/host_callbacks.h"
#include "records/record_calls.h"

namespace engine {
namespace {

using tree::Path;

// The entry as it goes into the stream: its stored bytes, or (for an index
// level) the form the engine's writers give it.
int StreamForm(const uint8_t* area, const Entry& e, bool writerForm, uint8_t* out) {
    if (!writerForm || e.state != kEntryPlain) {
        const int n = tree::Size(e);
        std::memcpy(out, area + e.offset - 1, size_t(n));
        return n;
    }
    return tree::EncodeValueEntry(out, e.key, e.keyLength, area + e.valueOffset - 1, e.valueLength);
}

int16_t Pack(uint8_t* buffer, int16_t* used, int16_t capacity, int16_t* depth, uint16_t handle,
             bool writerForm) {
    CallScope call(handle);
    if (!call.begun()) return kRecordBadArgument;
    if (!buffer || !used || !depth || capacity < 0 || *used < 0 || *used > capacity || *depth < 0)
        return call.End(kRecordBadArgument);
    if (!PlaceHint(call).ok()) return call.End(MeetDamage(call, kErrGetPtrPath));
    if (*depth == 0) *depth = 1;
    // The levels around the entry being copied, from the top level down.
    Path levels = tree::ParentOf(call.place->hint);
    tree::Walker w(call.file, call.slot->hintBlock, call.slot->hintEntry);
    uint8_t entry[kEntryAreaSize + 8];
    for (;;) {
        if (!w.Next()) return call.End(MeetDamage(call, kErrGetPtrPath));
        const Entry& e = w.e;
        const int size = StreamForm(GetBlock(call.file, w.entryBlk)->entries, e, writerForm, entry);
        if (*used + size > capacity) {
            // The buffer is full: the next call goes on at this entry.
            if (*used == 0) return call.End(kRecordBadArgument);
            Path at = levels;
            if (e.state == kEntryClose)
                tree::AddBeyondAll(&at);
            else
                tree::AddSegment(&at, e.key, e.keyLength);
            HintBefore(call, at, w.entryBlk, e.offset);
            call.slot->cachedKey[0] = 0;
            return call.End(kRecordDone);
        }
        std::memcpy(buffer + *used, entry, size_t(size));
        *used = int16_t(*used + size);
        if (e.state == kEntrySubLevel) {
            ++*depth;
            tree::AddSegment(&levels, e.key, e.keyLength);
        } else if (e.state == kEntryClose) {
            if (--*depth == 0) break;
            levels = tree::ParentOf(levels);
        }
    }
    // The whole level is packed: a new pack starts at the level's start.
    HintLost(call, call.place->level + std::string(1, '\0'), kHintBefore);
    return call.End(kRecordDone);
}

}  // namespace
}  // namespace engine

QX_EXPORT int16_t WINAPI LocalPack(uint8_t* buffer, int16_t* used, int16_t capacity, int16_t* depth,
                                   uint16_t handle) {
    return engine::Pack(buffer, used, capacity, depth, handle, false);
}

QX_EXPORT int16_t WINAPI LocalPackIndex(uint8_t* buffer, int16_t* used, int16_t capacity,
                                        int16_t* depth, uint16_t handle) {
    return engine::Pack(buffer, used, capacity, depth, handle, true);
}
