// Queued index entries: kept per file in one arena, written in key order.
#include "index_queue.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/indexes.h"
#include "handle_table.h"
#include "host_callbacks.h"
#include "index_leaf_writer.h"
#include "index_tails.h"
#include "record_calls.h"

namespace engine {

int indexQueuesWaiting = 0;
int indexQueueHolds = 0;

namespace {

using tree::Path;

// 32 MB, entries and the sort index that writing them builds together
// (about 280 bytes a record of a name and a number). Writing the queue
// passes over most of the index's leaves, wherever its entries go, so the
// more records a queue holds the fewer passes a build makes: building the
// index of a million such records took about 1.25 times as long with 16 MB
// as with 32, and 1.6 times with 8.
constexpr size_t kDefaultLimit = size_t(32) << 20;
size_t limit = kDefaultLimit;

// Sort keys are a path's segments as one byte string whose order is the
// tree's: every key byte, a 0 byte as 0 1, and 0 0 after each segment (a
// key sorts before the keys it begins). Only the first 16 bytes after the
// segments that all queued paths share are kept (a field, a word and a
// record; a phrase's first 12 bytes); ties are decided on the paths.
constexpr size_t kSortBytes = 16;

// The first kSortBytes of the sort string of a run of segments (zeros after
// its end).
void SortString(const uint8_t* p, size_t n, uint8_t* out) {
    size_t o = 0;
    const auto put = [&](uint8_t b) {
        if (o < kSortBytes) out[o++] = b;
    };
    for (size_t i = 0; i < n && o < kSortBytes;) {
        const size_t len = p[i];
        for (size_t k = 1; k <= len && o < kSortBytes; ++k) {
            put(p[i + k]);
            if (p[i + k] == 0) put(1);
        }
        put(0);
        put(0);
        i += 1 + len;
    }
    while (o < kSortBytes) out[o++] = 0;
}

struct SortItem {
    uint64_t high, low;  // the sort string's bytes after the shared segments, big-endian
    uint32_t at;         // the entry's offset in the arena
};

// Queued entries: for each, its path's length (2 bytes), the path and the
// kind, one after another in the order put.
struct Queue {
    FileRecord* file = nullptr;
    std::vector<uint8_t> arena;
    size_t count = 0;
    std::vector<SortItem> items;  // kept from one writing to the next
};

std::vector<std::unique_ptr<Queue>> queues;

Queue* QueueOf(FileRecord* f, bool make) {
    for (auto& q : queues)
        if (q->file == f) return q.get();
    if (!make) return nullptr;
    for (auto& q : queues)
        if (!q->file) {
            q->file = f;
            return q.get();
        }
    queues.push_back(std::make_unique<Queue>());
    queues.back()->file = f;
    return queues.back().get();
}

uint64_t BigEndian(const uint8_t* b, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b[i];
    return v;
}

// The path of the entry at `at`, as a pointer into the arena.
const uint8_t* PathAt(const std::vector<uint8_t>& a, uint32_t at, size_t* n) {
    *n = size_t(a[at]) | size_t(a[at + 1]) << 8;
    return a.data() + at + 2;
}

int ComparePaths(const uint8_t* a, size_t na, const uint8_t* b, size_t nb) {
    size_t i = 0, k = 0;
    while (i < na && k < nb) {
        const int c = tree::CompareSegment(a + i + 1, a[i], b + k + 1, b[k]);
        if (c != 0) return c;
        i += 1 + size_t(a[i]);
        k += 1 + size_t(b[k]);
    }
    return (i < na) - (k < nb);
}

// Writes entries one after another as LocalPut would put them, mostly
// into the leaf where the one before went, found by a search from there,
// or at the end of a word's sub-level kept from the writes before (the
// places kept for the index writer, kept right here as well).
class QueueWriter {
  public:
    explicit QueueWriter(FileRecord* f) : f_(f), leaf_(f) {
        slot_.file = f;
        slot_.state = kHandleLevel;
        call_.file = f;
        call_.slot = &slot_;
        call_.place = &place_;
    }
    void Put(const uint8_t* p, size_t n, uint8_t kind);

  private:
    bool Fast(const Path& abs, const uint8_t* value, int vlen);
    bool Wrote(IndexTails& tails, const Path& abs, uint32_t blk, uint16_t off) {
        tails.Stamp();
        last_ = abs;
        lastBlk_ = blk;
        lastOff_ = off;
        lastStamp_ = f_->treeChanges;
        haveLast_ = true;
        return true;
    }

    FileRecord* f_;
    LeafWriter leaf_;
    // A call of no handle: the record calls' writing paths take one, and
    // no caller's handle may move.
    HandleSlot slot_{};
    HandlePlace place_;
    Call call_;
    Path last_;
    Path abs_, level_;  // of the entry being written (kept: no allocation per entry)
    uint32_t lastBlk_ = 0, lastStamp_ = 0;
    uint16_t lastOff_ = 0;
    bool haveLast_ = false;
};

void QueueWriter::Put(const uint8_t* p, size_t n, uint8_t kind) {
    Path& abs = abs_;
    abs.assign(reinterpret_cast<const char*>(p), n);
    const uint8_t* value = kind == kEntryBoth ? nullptr : &kind;
    const int vlen = kind == kEntryBoth ? 0 : 1;
    if (WriteRefusal(call_)) return;  // a tree error met meanwhile: as LocalPut refuses
    if (Fast(abs, value, vlen)) return;
    // An entry there already, room to make, a damaged tree: the record calls.
    leaf_.Forget();
    haveLast_ = false;
    PutPath(call_, abs, value, vlen, false);
}

bool QueueWriter::Fast(const Path& abs, const uint8_t* value, int vlen) {
    using namespace tree;
    const auto segs = SplitPath(abs);
    const Segment& record = segs.back();
    const size_t levelSize = abs.size() - 1 - size_t(record.len);
    // The entry before under the same word: the search from it finds the place.
    const bool sameLevel = haveLast_ && last_.size() > levelSize &&
                           last_.compare(0, levelSize, abs, 0, levelSize) == 0 &&
                           uint8_t(last_[levelSize]) == last_.size() - levelSize - 1;
    Path& level = level_;
    level.assign(abs, 0, levelSize);
    uint8_t entry[kEntryAreaSize];
    const int s = EncodeValueEntry(entry, record.key, record.len, value, vlen);
    IndexTails& tails = IndexTails::Of(f_);
    uint32_t blk;
    uint16_t at;
    if (!sameLevel && tails.Find(level, record.key, record.len, &blk, &at) &&
        leaf_.Insert(blk, at, entry, s)) {
        tails.Moved(blk, at, s);
        tails.Note(level, record.key, record.len, blk, at, uint16_t(at + s));
        return Wrote(tails, abs, blk, at);
    }

    tree::Found r;
    if (!(haveLast_ && lastStamp_ == f_->treeChanges &&
          SearchInBlock(f_, lastBlk_, lastOff_, last_, abs, &r)))
        r = Search(f_, 0, abs);
    if (!r.ok || r.found || r.blocked) return false;
    const int depth = int(segs.size());
    if (r.matched == depth - 1) {  // the word's sub-level is there
        const BlockDesc* d = GetBlock(f_, r.blk);
        Entry e;
        const bool atClose = DecodeEntry(d->entries, d->used, r.off, &e) && e.state == kEntryClose;
        if (leaf_.Insert(r.blk, r.off, entry, s)) {
            tails.Moved(r.blk, r.off, s);
            if (atClose)
                tails.Note(level, record.key, record.len, r.blk, r.off, uint16_t(r.off + s));
            return Wrote(tails, abs, r.blk, r.off);
        }
    } else if (r.matched == depth - 2) {  // a new word: its sub-level holding the record
        const Segment& word = segs[size_t(depth - 2)];
        uint8_t chunk[kEntryAreaSize];
        const int open = EncodeEmptyLevel(chunk, word.key, word.len) - 1;  // without its close
        if (open + s + 1 <= kEntryAreaSize) {
            std::memcpy(chunk + open, entry, size_t(s));
            chunk[open + s] = kClose;
            if (leaf_.Insert(r.blk, r.off, chunk, open + s + 1)) {
                tails.Moved(r.blk, r.off, open + s + 1);
                return Wrote(tails, abs, r.blk, uint16_t(r.off + open));
            }
        }
    }
    // A split, a new parent key, or levels to make: the tree's insert.
    leaf_.Forget();
    const BlockDesc* d = GetBlock(f_, r.blk);
    const uint32_t prev = d ? d->prev : 0;
    const Placed p = InsertPath(f_, r.blk, r.off, abs, r.matched, value, vlen, false);
    if (p.result == EditResult::kDamaged) {
        haveLast_ = false;
        MeetDamage(call_, kErrPutPath);
        return true;
    }
    if (p.result != EditResult::kOk) return false;  // PutPath makes room and tries again
    tails.Dropped(r.blk, prev);                     // the places the insert may have moved
    d = GetBlock(f_, p.blk);
    Entry e, next;
    if (!d || !DecodeEntry(d->entries, d->used, p.off, &e)) return false;
    if (DecodeEntry(d->entries, d->used, e.nextOffset, &next) && next.state == kEntryClose)
        tails.Note(level, record.key, record.len, p.blk, p.off, e.nextOffset);
    return Wrote(tails, abs, p.blk, p.off);
}

// Writes the queue; `full` keeps its arena for the entries that follow.
void Write(Queue& q, bool full) {
    std::vector<uint8_t> arena;
    std::vector<SortItem> items;
    arena.swap(q.arena);  // the queue is empty from here on: nothing written twice
    items.swap(q.items);
    const size_t count = q.count;
    q.count = 0;
    --indexQueuesWaiting;

    // The bytes every path begins with, cut to whole segments.
    size_t n0;
    const uint8_t* first = PathAt(arena, 0, &n0);
    size_t shared = n0;
    for (size_t at = 0; at < arena.size();) {
        size_t n;
        const uint8_t* p = PathAt(arena, uint32_t(at), &n);
        size_t k = 0;
        while (k < shared && k < n && p[k] == first[k]) ++k;
        shared = k;
        at += 2 + n + 1;
    }
    size_t skip = 0;
    while (skip < n0 && skip + 1 + first[skip] <= shared) skip += 1 + size_t(first[skip]);

    items.clear();
    items.reserve(count);
    for (size_t at = 0; at < arena.size();) {
        size_t n;
        const uint8_t* p = PathAt(arena, uint32_t(at), &n);
        uint8_t b[kSortBytes];
        SortString(p + skip, n - skip, b);
        items.push_back({BigEndian(b, 8), BigEndian(b + 8, 8), uint32_t(at)});
        at += 2 + n + 1;
    }
    // Equal paths stay in the order put: the last one put is written.
    std::sort(items.begin(), items.end(), [&](const SortItem& a, const SortItem& b) {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        size_t na, nb;
        const uint8_t* pa = PathAt(arena, a.at, &na);
        const uint8_t* pb = PathAt(arena, b.at, &nb);
        const int c = ComparePaths(pa, na, pb, nb);
        return c != 0 ? c < 0 : a.at < b.at;
    });

    QueueWriter writer(q.file);
    for (size_t i = 0; i < items.size(); ++i) {
        // The entries lie all over the arena: the next ones are fetched ahead.
        if (i + 8 < items.size()) __builtin_prefetch(arena.data() + items[i + 8].at);
        size_t n;
        const uint8_t* p = PathAt(arena, items[i].at, &n);
        if (i + 1 < items.size()) {
            size_t nn;
            const uint8_t* next = PathAt(arena, items[i + 1].at, &nn);
            if (nn == n && std::memcmp(p, next, n) == 0) continue;  // put again later
        }
        writer.Put(p, n, p[n]);
    }
    // A full queue is followed by more entries: the arena serves them (unless
    // a call made while writing queued entries again).
    if (full && q.arena.empty()) {
        arena.clear();
        q.arena.swap(arena);
        q.items.swap(items);
    }
}

}  // namespace

size_t IndexQueueLimit() {
    return limit;
}

void SetIndexQueueLimit(size_t bytes) {
    WriteAllIndexQueues();
    limit = bytes;
    for (auto& q : queues) std::vector<uint8_t>().swap(q->arena);
}

void QueueIndexEntry(FileRecord* f, const Path& level, const uint8_t* rel, size_t n, uint8_t kind) {
    Queue* q = QueueOf(f, true);
    // The entry, and its place in the sort index that writing builds.
    const size_t size = level.size() + n;
    const size_t need = 2 + size + 1;
    if (q->count && q->arena.size() + need + (q->count + 1) * sizeof(SortItem) > limit)
        Write(*q, true);
    // Grown by hand: never past the limit.
    std::vector<uint8_t>& a = q->arena;
    if (a.size() + need > a.capacity())
        a.reserve(
            std::max(a.size() + need, std::min(limit, std::max<size_t>(4096, 2 * a.capacity()))));
    if (q->count++ == 0) ++indexQueuesWaiting;
    const size_t at = a.size();
    a.resize(at + need);
    a[at] = uint8_t(size);
    a[at + 1] = uint8_t(size >> 8);
    std::memcpy(a.data() + at + 2, level.data(), level.size());
    std::memcpy(a.data() + at + 2 + level.size(), rel, n);
    a[at + need - 1] = kind;
    f->flags |= kFileDirty;  // a flush of the file writes the queue
}

void WriteQueuedIndexEntries(FileRecord* f) {
    if (Queue* q = QueueOf(f, false); q && q->count) Write(*q, false);
}

void WriteIndexQueueOf(uint16_t handle) {
    if (const HandleSlot* s = SlotOf(handle); s && s->file) WriteIndexQueue(s->file);
}

void WriteAllIndexQueues() {
    if (!indexQueuesWaiting || indexQueueHolds) return;
    for (size_t i = 0; i < queues.size(); ++i)
        if (queues[i]->count) Write(*queues[i], false);
}

void WriteIndexQueueNow(uint16_t handle) {
    if (const HandleSlot* s = SlotOf(handle); s && s->file && indexQueuesWaiting)
        WriteQueuedIndexEntries(s->file);
}

}  // namespace engine
