// Putting a find's record keys into its result level. Keys that sort after
// every entry of the level are written one after another where the one
// before them went, without a search from the top of the tree each; the
// last key goes through LocalPut, which leaves the handle's hint where a
// put of every key leaves it.
#include "cache/cache.h"
#include "files/host_callbacks.h"
#include "find/find_internal.h"
#include "index/index_leaf_writer.h"
#include "records/record_calls.h"

namespace engine {

namespace {

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Inserts keys[0..n) (ascending) when the first sorts after every entry of
// the level: the number inserted (all n after a damaged tree was met and
// reported: the puts that follow are refused alike).
size_t AppendAbove(uint16_t target, const KeySet& keys, size_t n) {
    using namespace tree;
    if (n == 0) return 0;
    CallScope call(target);
    if (!call.begun() || !WriteRefusal(call).ok()) return 0;
    FileRecord* f = call.file;
    const Path& level = call.place->level;
    const int depth = SegmentCount(level);
    Path path = level;
    AddSegment(&path, Bytes(keys[0]), int(keys[0].size()));
    const Found r = Search(f, 0, path);
    if (!r.result.ok() || r.found || r.blocked || r.matched != depth) return 0;
    Entry e;
    BlockDesc* d = GetBlock(f, r.blk);
    if (!DecodeEntry(d->entries, d->used, r.off, &e) || e.state != kEntryClose) return 0;

    uint32_t blk = r.blk;
    uint16_t off = r.off;
    LeafWriter leaf(f);
    const auto fits = [&](const std::string& k) {
        const int klen = int(k.size());
        return klen > 0 && klen <= kMaxKey &&
               level.size() + size_t(ValueEntrySize(Bytes(k), klen, 0)) <= kEntryAreaSize;
    };
    size_t i = 0;
    uint8_t run[kEntryAreaSize];
    while (i < n) {
        // As many keys as the leaf has room for go in with one move.
        const int room = leaf.Room(blk);
        int size = 0;
        size_t j = i;
        for (; j < n && fits(keys[j]); ++j) {
            const std::string& k = keys[j];
            const int s = ValueEntrySize(Bytes(k), int(k.size()), 0);
            if (size + s > room) break;
            size += EncodeValueEntry(run + size, Bytes(k), int(k.size()), nullptr, 0);
        }
        if (j > i + 1 && leaf.Insert(blk, off, run, size, int(j - i))) {
            off = uint16_t(off + size);
            i = j;
            continue;
        }
        const std::string& k = keys[i];
        const int klen = int(k.size());
        if (!fits(k)) break;
        uint8_t entry[kEntryAreaSize];
        const int entrySize = EncodeValueEntry(entry, Bytes(k), klen, nullptr, 0);
        if (leaf.Insert(blk, off, entry, entrySize)) {
            off = uint16_t(off + entrySize);
            ++i;
            continue;
        }
        path.resize(level.size());
        AddSegment(&path, Bytes(k), klen);
        leaf.Forget();
        const Placed at = InsertPath(f, blk, off, path, depth, nullptr, 0, false);
        if (Damaged(at.result)) {
            if (i) NoteChange();
            static_cast<void>(MeetDamage(call, kErrPutPath));
            return n;
        }
        if (!at.result.ok()) break;  // LocalPut makes room and tries again
        d = GetBlock(f, at.blk);
        if (!DecodeEntry(d->entries, d->used, at.off, &e)) break;
        blk = at.blk;
        off = e.nextOffset;
        ++i;
    }
    if (i) NoteChange();  // the change time, once for the run
    return i;
}

}  // namespace

void PutKeys(uint16_t target, const KeySet& keys) {
    const size_t appended = AppendAbove(target, keys, keys.empty() ? 0 : keys.size() - 1);
    for (size_t i = appended; i < keys.size(); ++i) {
        KeyPath path;
        path.Put(Bytes(keys[i]), keys[i].size());
        LocalPut(target, path.data(), nullptr, nullptr);
    }
}

}  // namespace engine
