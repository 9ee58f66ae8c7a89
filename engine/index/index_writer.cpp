// Adding index entries: into the leaf where they go, the tree's insert or
// the record calls when more is needed.
#include "index/index_writer.h"

#include <cstring>

#include "engine/indexes.h"
#include "files/host_callbacks.h"
#include "index/index_place.h"
#include "index/index_queue.h"
#include "index/index_tails.h"
#include "records/record_calls.h"

namespace engine {

IndexWriter::~IndexWriter() {
    if (!wrote_) return;
    NoteChange();  // the change time, once for the value
    const IndexQueueHold hold;
    if (last_.empty()) return;
    CallScope call(file_);
    if (!call.begun()) return;
    // As LocalPut leaves the handle after putting the last entry.
    if (lastQueued_)
        HintLost(call, last_, kHintAt);
    else
        HintAt(call, last_, lastBlk_, lastOff_, lastNext_, kEntryPlain);
    KeepCachedKey(call, lastKey_);
}

void IndexWriter::Put(const uint8_t* path, uint8_t kind) {
    if (Queue(path, kind) || Fast(path, kind)) return;
    Touched();
    if (kind == kEntryBoth) {
        LocalPut(file_, path, nullptr, nullptr);
    } else {
        const uint16_t one = 1;
        LocalPut(file_, path, &kind, &one);
    }
}

namespace {

// Whether the path (below the handle's level, `above` bytes long) is an
// entry 1/F/W/R that the writer may write itself: four segments, none
// empty, whose keys fit the format and whose entry fits a leaf with the
// levels around it.
bool PlainEntry(size_t above, const uint8_t* path, uint8_t kind) {
    using namespace tree;
    const int end = 1 + path[0];
    int at = 1, count = 0, last = 0;
    for (; at < end; ++count) {
        const int len = path[at];
        if (len == 0 || at + 1 + len > end || count == 4) return false;
        if (len > (count == 3 ? kMaxKey : kMaxLevelKey)) return false;
        last = at;
        at += 1 + len;
    }
    if (count != 4) return false;
    const int s = ValueEntrySize(path + last + 1, path[last], kind == kEntryBoth ? 0 : 1);
    return above + size_t(last - 1) + size_t(s) <= kEntryAreaSize;
}

}  // namespace

bool IndexWriter::Queue(const uint8_t* path, uint8_t kind) {
    if (IndexQueueLimit() == 0) return false;
    const IndexQueueHold hold;  // a look at the handle: the queue stays
    CallScope call(file_);
    if (!call.begun() || !WriteRefusal(call).ok() ||
        !PlainEntry(call.place->level.size(), path, kind))
        return false;
    QueueIndexEntry(call.file, call.place->level, path + 1, path[0], kind);
    if (leaf_) leaf_->Forget();  // a full queue was written: blocks may have moved
    wrote_ = true;
    lastQueued_ = true;
    last_.assign(call.place->level).append(reinterpret_cast<const char*>(path + 1), path[0]);
    KeepKey(path);
    return true;
}

bool IndexWriter::Fast(const uint8_t* path, uint8_t kind) {
    using namespace tree;
    CallScope call(file_);
    if (!call.begun() || !WriteRefusal(call).ok()) return false;
    Path rel;
    if (!ParseKey(path, &rel)) return false;
    const auto segs = SplitPath(rel);
    if (segs.size() != 4 || segs[3].len > kMaxKey) return false;
    for (int i = 0; i < 3; ++i)
        if (segs[size_t(i)].len > kMaxLevelKey) return false;
    FileRecord* f = call.file;
    if (!leaf_ || f != f_) {
        leaf_.emplace(f);
        f_ = f;
    }
    const Path abs = call.place->level + rel;
    const Path level = ParentOf(abs);
    const uint8_t* value = kind == kEntryBoth ? nullptr : &kind;
    const int vlen = kind == kEntryBoth ? 0 : 1;
    uint8_t entry[kEntryAreaSize];
    const int s = EncodeValueEntry(entry, segs[3].key, segs[3].len, value, vlen);
    if (level.size() + size_t(s) > kEntryAreaSize) return false;

    // The places kept for the file; the writes below keep them right.
    IndexTails& tails = IndexTails::Of(f);
    // The entry at (blk, off), the next one at next: what a put leaves.
    const auto wrote = [&](const IndexSpot& at) {
        tails.Stamp();
        wrote_ = true;
        lastQueued_ = false;
        last_ = abs;
        lastBlk_ = at.blk;
        lastOff_ = at.off;
        lastNext_ = at.next;
        KeepKey(path);
        return true;
    };

    const IndexPut e{&abs, &level, segs[2], segs[3], value, vlen, entry, s};
    IndexSpot at;
    if (PutAtTail(*leaf_, tails, e, &at)) return wrote(at);

    const Found r = Search(f, 0, abs);
    if (!r.result.ok() || r.found || r.blocked) return false;  // the record calls do the rest
    at = PlaceIndexEntry(f, *leaf_, tails, e, r);
    if (at.written) return wrote(at);
    if (!at.result.ok()) {
        Touched();
        call.Set(MeetDamage(call, kErrPutPath));
        return true;
    }
    return false;  // LocalPut makes room and tries again
}

}  // namespace engine
