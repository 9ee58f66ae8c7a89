// Puts that append after the hint. In a load in key order each key sorts
// after the one written last: it goes just before the close of the hint's
// level, or, for a key in a new sub-level after the hint's, just before the
// close of the level around both. That position is taken from the hint and
// checked against the block's bytes instead of searched for, and the entries
// go in directly when the block has room for them as it stands; anything
// else takes the general way (search, insert with splits).
#include <cstring>

#include "records/record_calls.h"

namespace engine {
namespace {

using tree::Path;

// Where the last two segments of the hint's path start (npos when it has
// fewer), and whether the segments before each are names a level can have.
struct HintSegments {
    size_t last = Path::npos, before = Path::npos;
    bool levelsBeforeLast = true, levelsBeforeBefore = true;
};

bool SplitHint(const Path& hint, HintSegments* out) {
    const auto* b = reinterpret_cast<const uint8_t*>(hint.data());
    bool allLevels = true;
    for (size_t i = 0; i < hint.size();) {
        const uint8_t len = b[i];
        if (len == tree::kBeyondAll || i + 1 + len > hint.size()) return false;
        out->before = out->last;
        out->levelsBeforeBefore = out->levelsBeforeLast;
        out->last = i;
        out->levelsBeforeLast = allLevels;
        allLevels = allLevels && len <= tree::kMaxLevelKey;
        i += 1 + size_t(len);
    }
    return out->last != Path::npos;
}

// The hint's entry, decoded from its block and matching the hint's last key.
const BlockDesc* HintEntry(const Call& call, const tree::Segment& key, Entry* e) {
    const HandleSlot& s = *call.slot;
    const BlockDesc* d = GetBlock(call.file, s.hintBlock);
    if (!d || d->used > kEntryAreaSize || d->first < 1 || s.hintEntry < d->first) return nullptr;
    if (!DecodeEntry(d->entries, d->used, s.hintEntry, e) || e->state != kEntryPlain ||
        tree::CompareSegment(key.key, key.len, e->key, e->keyLength) != 0)
        return nullptr;
    return d;
}

bool CloseAt(const BlockDesc* d, uint16_t off, Entry* e) {
    return off <= d->used && DecodeEntry<false>(d->entries, d->used, off, e) &&
           e->state == kEntryClose;
}

}  // namespace

bool CloseAfterHint(const Call& call, const Path& abs, tree::Found* out) {
    using namespace tree;
    const HandlePlace& place = *call.place;
    const HandleSlot& s = *call.slot;
    if (!place.positioned || place.stamp != call.file->treeChanges || place.hintMode != kHintAt ||
        s.hintState != kEntryPlain)
        return false;
    // Both the hint and abs are the level's path and one key, abs's the greater.
    const size_t at = place.level.size();
    if (!(place.hintInLevel || HintInLevel(place)) || abs.size() <= at + 1 ||
        abs.compare(0, at, place.level) != 0 || uint8_t(abs[at]) == kBeyondAll ||
        at + 1 + uint8_t(abs[at]) != abs.size())
        return false;
    const auto* hint = reinterpret_cast<const uint8_t*>(place.hint.data()) + at;
    const auto* key = reinterpret_cast<const uint8_t*>(abs.data()) + at;
    if (CompareSegment(key + 1, key[0], hint + 1, hint[0]) <= 0) return false;
    // The hint's entry carries its key, and the close follows it: in the
    // same block, or first in the next one, as a search would meet it.
    Entry e;
    const BlockDesc* d = HintEntry(call, {hint + 1, hint[0]}, &e);
    if (!d) return false;
    uint32_t blk = s.hintBlock;
    uint16_t off = e.nextOffset;
    if (off > d->used) {
        const uint32_t next = d->next;
        if (blk == 1 || !next) return false;
        d = GetBlock(call.file, next);
        if (!d || d->used > kEntryAreaSize || d->prev != blk || d->first < 1) return false;
        blk = next;
        off = d->first;
    }
    if (!CloseAt(d, off, &e)) return false;
    Found r;
    r.matched = SegmentCount(abs) - 1;
    r.blk = blk;
    r.off = off;
    r.nextOff = e.nextOffset;
    r.state = kEntryClose;
    *out = r;
    return true;
}

bool PlaceInNewBlock(const Call& call, const tree::Found& stop, const Path& abs,
                     const uint8_t* value, int vlen, tree::Placed* out) {
    using namespace tree;
    FileRecord* f = call.file;
    const uint32_t blk = stop.blk;
    const BlockDesc* d = GetBlock(f, blk);
    if (blk == 1 || !d || d->used > kEntryAreaSize || d->first < 1 || stop.off <= d->first ||
        vlen > kEntryAreaSize)
        return false;
    Entry close;
    if (!CloseAt(d, stop.off, &close) || close.nextOffset != d->used + 1) return false;
    const size_t at = call.place->level.size();
    const auto* key = reinterpret_cast<const uint8_t*>(abs.data()) + at + 1;
    const int klen = uint8_t(abs[at]);
    const int s = ValueEntrySize(key, klen, vlen);
    if (kEntryAreaSize - d->used >= s) return false;  // it fits where it stands
    // The levels open at the close are those of the block's context prefix
    // (only opens) when its own entries before the close open and close
    // none: the new block's prefix is the same bytes.
    Entry e;
    for (uint16_t off = 1; off < stop.off; off = uint16_t(off + Size(e))) {
        if (!DecodeEntry<false>(d->entries, d->used, off, &e)) return false;
        const bool prefix = off < d->first;
        if (prefix != (e.state == kEntrySubLevel) || e.state == kEntryClose) return false;
    }
    const uint16_t prefixLen = uint16_t(d->first - 1);
    const uint16_t closeLen = Size(close);
    const int oldUsed = stop.off - 1, newUsed = prefixLen + closeLen;
    // The split's placement rule keeps the entry in the new block.
    const bool old =
        ValuePartSize(vlen) < kSmallValuePart ? newUsed >= oldUsed : kEntryAreaSize - oldUsed >= s;
    if (old || kEntryAreaSize - newUsed < s) return false;

    uint8_t bytes[kEntryAreaSize];
    std::memcpy(bytes, d->entries, prefixLen);
    std::memcpy(bytes + prefixLen, d->entries + stop.off - 1, closeLen);
    uint32_t n = 0;
    if (!AllocateBlock(f, &n)) return false;  // the tree's insert meets that too
    BlockDesc* nd = ChainNewBlock(f, blk, uint16_t(oldUsed), n);
    std::memcpy(nd->entries, bytes, size_t(newUsed));
    nd->first = uint16_t(prefixLen + 1);
    nd->used = uint16_t(newUsed);
    std::memset(nd->entries + newUsed, 0, size_t(kEntryAreaSize - newUsed));
    MarkDirty(nd);
    ++f->treeChanges;
    EncodeValueEntry(bytes, key, klen, value, vlen);
    SpliceIn(f, nd, nd->first, bytes, s, 1);
    out->blk = n;
    out->off = nd->first;
    // The new block's path: the levels of its prefix (the handle's level)
    // and the entry's key.
    out->result = InsertParent(f, n, &abs);
    return true;
}

bool PutKeyAfterHint(const Call& call, const uint8_t* key, const uint8_t* value, int vlen) {
    using namespace tree;
    HandlePlace& place = *call.place;
    FileRecord* file = call.file;
    if (!key || !place.positioned || place.stamp != file->treeChanges ||
        place.hintMode != kHintAt || call.slot->hintState != kEntryPlain || vlen > kEntryAreaSize ||
        !WriteRefusal(call).ok())
        return false;
    // The key's segments as ParseKey takes them; one of length 0 (a put of
    // an empty sub-level) goes the general way.
    const size_t end = 1u + key[0];
    size_t keyEnd = 1;
    while (keyEnd < end) {
        const uint8_t len = key[keyEnd];
        if (len == 0 || keyEnd + 1 + len > end || ReservedKey(key + keyEnd + 1, len)) return false;
        keyEnd += 1 + size_t(len);
    }
    if (keyEnd == 1) return false;
    // The path put is the level's path and the key; the hint lies in the level.
    const uint8_t* rel = key + 1;
    const size_t relLen = keyEnd - 1;
    const size_t levelLen = place.level.size();
    if (!place.hintInLevel &&
        (place.hint.size() < levelLen || place.hint.compare(0, levelLen, place.level) != 0))
        return false;
    HintSegments hs;
    if (!SplitHint(place.hint, &hs)) return false;
    const auto* hint = reinterpret_cast<const uint8_t*>(place.hint.data());
    // The path's bytes from `from` on (from at least the level's length),
    // when the bytes before are the hint's.
    auto tailFrom = [&](size_t from, Path::size_type* n) -> const uint8_t* {
        if (from == Path::npos || from < levelLen || from - levelLen > relLen ||
            std::memcmp(rel, hint + levelLen, from - levelLen) != 0)
            return nullptr;
        *n = relLen - (from - levelLen);
        return rel + (from - levelLen);
    };
    const Segment hintKey{hint + hs.last + 1, hint[hs.last]};
    const uint32_t blk = call.slot->hintBlock;
    // The end of the catalogue level noted at the hint's entry moves with
    // the put (it goes in just before the close after that entry).
    bool moveEnd = false;
    Entry e;
    uint8_t bytes[kEntryAreaSize + 2];  // a new sub-level's open entry and close
    size_t tailLen = 0;
    size_t from = hs.last;
    const uint8_t* tail = tailFrom(from, &tailLen);
    uint16_t entryAt = 0;
    int size = 0;
    if (tail && tailLen > 0 && tailLen == 1u + tail[0]) {
        // A key after the hint's, in its level: before the level's close.
        const Segment key1{tail + 1, tail[0]};
        if (!hs.levelsBeforeLast || key1.len > kMaxKey ||
            CompareSegment(key1.key, key1.len, hintKey.key, hintKey.len) <= 0)
            return false;
        size = ValueEntrySize(key1.key, key1.len, vlen);
        if (from + size_t(size) > kEntryAreaSize) return false;
        const BlockDesc* d = HintEntry(call, hintKey, &e);
        if (!d) return false;
        entryAt = e.nextOffset;
        if (!CloseAt(d, entryAt, &e)) return false;
        EncodeValueEntry(bytes, key1.key, key1.len, value, vlen);
        moveEnd = place.catalogueEnd >= 0 &&
                  CatalogueEndAt(place.catalogueEnd, file, blk, call.slot->hintEntry);
        if (!InsertInPlace(file, blk, entryAt, bytes, size, 1)) return false;
    } else {
        // A key in a new sub-level after the hint's level: before the close
        // of the level around both, which follows in this block or begins
        // the next one (the insert then goes at the end of this block).
        from = hs.before;
        tail = tailFrom(from, &tailLen);
        if (!tail || tailLen == 0) return false;
        const Segment level{tail + 1, tail[0]};
        const size_t keyAt = 1u + level.len;
        if (keyAt >= tailLen || tailLen != keyAt + 1 + tail[keyAt]) return false;
        const Segment key1{tail + keyAt + 1, tail[keyAt]};
        const Segment hintLevel{hint + hs.before + 1, hint[hs.before]};
        if (!hs.levelsBeforeBefore || level.len > kMaxLevelKey || key1.len > kMaxKey ||
            CompareSegment(level.key, level.len, hintLevel.key, hintLevel.len) <= 0)
            return false;
        size = ValueEntrySize(key1.key, key1.len, vlen);
        if (from + keyAt + size_t(size) > kEntryAreaSize) return false;
        const BlockDesc* d = HintEntry(call, hintKey, &e);
        if (!d || !CloseAt(d, e.nextOffset, &e)) return false;
        const uint16_t at = e.nextOffset;
        if (at <= d->used) {
            if (!CloseAt(d, at, &e)) return false;
        } else {
            const uint32_t next = d->next;
            if (blk == 1 || !next) return false;
            const BlockDesc* n = GetBlock(file, next);
            if (!n || n->used > kEntryAreaSize || n->prev != blk || n->first < 1 ||
                !CloseAt(n, n->first, &e))
                return false;
        }
        const int open = EncodeEmptyLevel(bytes, level.key, level.len);
        EncodeValueEntry(bytes + open - 1, key1.key, key1.len, value, vlen);
        bytes[open - 1 + size] = kClose;
        moveEnd = place.catalogueEnd >= 0 &&
                  CatalogueEndAt(place.catalogueEnd, file, blk, call.slot->hintEntry);
        if (!InsertInPlace(file, blk, at, bytes, open + size, 2)) return false;
        entryAt = uint16_t(at + open - 1);
    }
    NoteChange();
    // The hint becomes the path put: its bytes from `from` on are the key's.
    Path& path = place.hint;
    if (path.size() != from + tailLen) path.resize(from + tailLen);
    std::memcpy(path.data() + from, tail, tailLen);
    place.hintInLevel = false;
    if (moveEnd)
        MoveCatalogueEnd(place.catalogueEnd, GetBlock(file, blk), entryAt, path);
    else if (place.catalogueEnd >= 0)
        place.catalogueEnd = -1;
    HintAt(call, path, blk, entryAt, uint16_t(entryAt + size), kEntryPlain);
    return true;
}

namespace {

// The entries of a run that go in together just before the close after the
// hint's entry, each after the one before: the leading ones that
// PutKeyAfterHint would put one by one in the hint's block as it stands,
// written with one insert (the same bytes), the hint moved to the last and
// its key kept as the put of it keeps it. How many; 0, nothing changed, when
// the first needs another way.
size_t AppendAfterHint(const Call& call, const LevelEntry* run, size_t count) {
    using namespace tree;
    HandlePlace& place = *call.place;
    FileRecord* file = call.file;
    if (!place.positioned || place.stamp != file->treeChanges || place.hintMode != kHintAt ||
        call.slot->hintState != kEntryPlain || !(place.hintInLevel || HintInLevel(place)) ||
        !WriteRefusal(call).ok())
        return 0;
    const size_t levelLen = place.level.size();
    HintSegments hs;
    if (!SplitHint(place.hint, &hs) || hs.last != levelLen || !hs.levelsBeforeLast) return 0;
    const auto* hint = reinterpret_cast<const uint8_t*>(place.hint.data());
    Segment last{hint + levelLen + 1, hint[levelLen]};
    Entry e;
    const BlockDesc* d = HintEntry(call, last, &e);
    if (!d) return 0;
    const bool movesEnd =
        place.catalogueEnd >= 0 &&
        CatalogueEndAt(place.catalogueEnd, file, call.slot->hintBlock, call.slot->hintEntry);
    const uint16_t at = e.nextOffset;
    if (!CloseAt(d, at, &e)) return 0;
    const int room = kEntryAreaSize - d->used;
    uint8_t bytes[2 * kEntryAreaSize];  // each entry is encoded with a block's room after it
    int total = 0, lastSize = 0;
    size_t n = 0;
    for (; n < count; ++n) {
        const LevelEntry& x = run[n];
        const int vlen = x.valueLength;
        if (x.keyLength == 0 || x.keyLength > kMaxKey || ReservedKey(x.key, x.keyLength) ||
            vlen > kEntryAreaSize || (vlen && !x.value) ||
            CompareSegment(x.key, x.keyLength, last.key, last.len) <= 0)
            break;
        const int size = ValueEntrySize(x.key, x.keyLength, vlen);
        if (levelLen + size_t(size) > kEntryAreaSize || total + size > room) break;
        EncodeValueEntry(bytes + total, x.key, x.keyLength, x.value, vlen);
        total += size;
        lastSize = size;
        last = {x.key, x.keyLength};
    }
    if (n == 0 || !InsertInPlace(file, call.slot->hintBlock, at, bytes, total, int(n))) return 0;
    NoteChange();
    Path& path = place.hint;
    path.resize(levelLen + 1 + last.len);
    path[levelLen] = char(last.len);
    std::memcpy(path.data() + levelLen + 1, last.key, last.len);
    place.hintInLevel = false;
    const uint16_t entryAt = uint16_t(at + total - lastSize);
    if (movesEnd)
        MoveCatalogueEnd(place.catalogueEnd, GetBlock(file, call.slot->hintBlock), entryAt, path);
    else if (place.catalogueEnd >= 0)
        place.catalogueEnd = -1;
    HintAt(call, path, call.slot->hintBlock, entryAt, uint16_t(at + total), kEntryPlain);
    uint8_t key[2 + kMaxKey];
    CopyKeyOut(last.key, uint8_t(last.len), key);
    KeepCachedKey(call, key);
    return n;
}

}  // namespace

}  // namespace engine

QX_EXPORT int16_t WINAPI LocalPutRun(uint16_t handle, const LevelEntry* run, uint16_t count) {
    using namespace engine;
    int16_t result = kRecordDone;
    for (size_t i = 0; i < count;) {
        {
            CallScope call(handle);
            if (!call.begun()) return kRecordBadArgument;
            if (const size_t n = AppendAfterHint(call, run + i, count - i)) {
                i += n;
                continue;
            }
        }
        const LevelEntry& x = run[i++];
        if (x.keyLength > 254) return kRecordBadArgument;  // no key path holds it
        uint8_t key[256];
        key[0] = uint8_t(x.keyLength + 1);
        key[1] = x.keyLength;
        std::memcpy(key + 2, x.key, x.keyLength);
        const uint16_t length = x.valueLength;
        const int16_t r = LocalPut(handle, key, x.value, &length);
        if (result == kRecordDone) result = r;
    }
    return result;
}
