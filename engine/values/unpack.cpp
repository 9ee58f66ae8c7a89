// LocalUnpack: packed entries re-created under a level. The stream may come
// from a peer over the network: every entry is checked against the buffer's
// end and every path against the 255 bytes a path holds before anything of
// the buffer is put.
#include <cstring>

#include "base/block_format.h"
#include "engine/pack.h"
#include "records/record_calls.h"

namespace engine {
namespace {

using tree::Path;

constexpr size_t kMaxPath = 255;  // bytes after a path's length byte

struct StreamEntry {
    uint8_t state = 0;  // kEntryPlain, kEntrySubLevel or kEntryClose
    const uint8_t* key = nullptr;
    uint8_t oneByteKey = 0;
    int keyLength = 0;
    const uint8_t* value = nullptr;
    int valueLength = 0;
    int next = 0;  // offset just after the entry
};

// Decodes the entry at p, which must lie whole before end.
bool Decode(const uint8_t* buf, int p, int end, StreamEntry* e) {
    const bool longForm = buf[p] == 0xFF;
    if (longForm && ++p >= end) return false;
    const uint8_t kind = buf[p++];
    const int n = kind & 0x3F;
    const int form = kind >> 6;
    if (longForm && form >= 2) return false;  // the prefix only comes before a value length
    if (form == 1) {
        e->oneByteKey = static_cast<uint8_t>(n);
        e->key = &e->oneByteKey;
        e->keyLength = 1;
    } else {
        if (n > end - p) return false;
        e->key = buf + p;
        e->keyLength = n;
        p += n;
    }
    if (form <= 1) {
        const int width = longForm ? 2 : 1;
        if (width > end - p) return false;
        e->valueLength = longForm ? Get16(buf + p) : buf[p];
        p += width;
        if (e->valueLength > end - p || e->valueLength > kEntryAreaSize) return false;
        e->value = buf + p;
        p += e->valueLength;
        e->state = kEntryPlain;
    } else if (form == 2) {
        e->state = kEntryPlain;
    } else {
        e->state = n ? kEntrySubLevel : kEntryClose;
    }
    e->next = p;
    return true;
}

// Walks the buffer: checking only, or putting each entry. Ok, or
// kRecordBadArgument for a malformed buffer, or a put's error; *closed tells
// that the packed level's own close was met.
Result Walk(const Call& call, const uint8_t* buf, int start, int end, Path* rel, bool put,
            bool* closed) {
    *closed = false;
    for (int p = start; p < end;) {
        StreamEntry e;
        if (!Decode(buf, p, end, &e)) return kRecordBadArgument;
        p = e.next;
        if (e.state == kEntryClose) {
            if (rel->empty()) {
                *closed = true;
                return {};
            }
            *rel = tree::ParentOf(*rel);
            continue;
        }
        // The entry's path must stay a path: at most 255 bytes, which also
        // bounds the nesting (every level name takes 2 bytes at least). Its
        // key is not the version record's (the empty key of the top level;
        // below it an empty key is a valueless entry only unpacking writes),
        // and does not begin FF FF.
        if (rel->size() + 1 + size_t(e.keyLength) > kMaxPath) return kRecordBadArgument;
        if (e.keyLength == 0 && call.place->level.empty() && rel->empty())
            return kRecordBadArgument;
        if (ReservedKey(e.key, e.keyLength)) return kRecordBadArgument;
        Path at = *rel;
        tree::AddSegment(&at, e.key, e.keyLength);
        if (put) {
            const bool level = e.state == kEntrySubLevel;
            const Result r = PutPath(call, call.place->level + at, e.value, e.valueLength, level);
            if (!r.ok()) return r;
        }
        if (e.state == kEntrySubLevel) *rel = at;
    }
    return {};
}

// The open levels carried in the state: segments of 1 to 63 key bytes.
bool ReadState(const uint8_t* state, Path* rel) {
    const int n = state[0];
    for (int p = 1; p <= n;) {
        const int len = state[p];
        if (len < 1 || len > tree::kMaxLevelKey || len > n - p) return false;
        p += 1 + len;
    }
    rel->assign(reinterpret_cast<const char*>(state + 1), size_t(n));
    return true;
}

}  // namespace
}  // namespace engine

QX_EXPORT uint8_t WINAPI LocalUnpack(const uint8_t* buffer, int16_t start, int16_t end,
                                     uint8_t* state, uint16_t handle) {
    using namespace engine;
    CallScope call(handle);
    if (!call.begun()) return 0;
    Path rel;
    if (!buffer || !state || start < 0 || end < start || !ReadState(state, &rel))
        return call.Fail(kRecordBadArgument);
    Path checked = rel;
    bool closed = false;
    if (const Result r = Walk(call, buffer, start, end, &checked, false, &closed); !r.ok())
        return call.Fail(r);
    if (const Result r = Walk(call, buffer, start, end, &rel, true, &closed); !r.ok())
        return call.Fail(r);
    state[0] = static_cast<uint8_t>(rel.size());
    std::memcpy(state + 1, rel.data(), rel.size());
    return closed ? 1 : 0;
}
