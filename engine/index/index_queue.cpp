// Queued index entries: kept per file in one arena, written in key order.
#include "index/index_queue.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/indexes.h"
#include "files/host_callbacks.h"
#include "index/index_key_sort.h"
#include "index/index_leaf_writer.h"
#include "index/index_path_order.h"
#include "index/index_place.h"
#include "index/index_runs.h"
#include "index/index_tails.h"
#include "index/unzeroed_bytes.h"
#include "records/handle_table.h"
#include "records/record_calls.h"

namespace engine {

int indexQueuesWaiting = 0;

namespace {

using tree::Path;

// 4 MB, entries and the sort index that writing them builds together
// (about 280 bytes a record of a name and a number). A full queue becomes
// one run of the merge (a million such records make about 75). The queue's
// memory is reused from one run to the next, so the bound is also the fresh
// memory a build touches: each page of it costs a fault when first written,
// and a bound of 32 MB spent more in those faults, and in sorting entries
// that no longer fit the processor's caches, than the merge saves on fewer
// runs.
constexpr size_t kDefaultLimit = size_t(4) << 20;
size_t limit = kDefaultLimit;

// Sort keys are a path's segments as one byte string whose order is the
// tree's: every key byte, a 0 byte as 0 1, and 0 0 after each segment (a
// key sorts before the keys it begins). Only the first 16 bytes after the
// segments that the leads of all queued paths share are kept (a field, a
// word and a record; a phrase's first 12 bytes); ties are decided on the
// paths.
constexpr size_t kSortBytes = 16;

// The sort string of a run of segments, appended at out[o] while o is
// below kSortBytes. A step writes one key byte or a pair, so `out` needs
// kSortRoom bytes: the bytes past kSortBytes are not part of the key (the
// caller fills the key's rest with zeros).
constexpr size_t kSortRoom = kSortBytes + 2;
void SortString(const uint8_t* p, size_t n, uint8_t* out, size_t& o) {
    for (size_t i = 0; i < n && o < kSortBytes; i += 1 + size_t(p[i])) {
        const uint8_t* key = p + i + 1;
        const uint8_t* const end = key + p[i];
        for (; key < end && o < kSortBytes; ++key) {
            out[o++] = *key;
            if (*key == 0) out[o++] = 1;
        }
        if (o >= kSortBytes) break;
        out[o++] = 0;
        out[o++] = 0;
    }
}

// Packed to 20 bytes (from 24): the queue's bound counts them, so a queue
// holds about a tenth more entries per pass.
#pragma pack(push, 4)
struct SortItem {
    uint64_t high, low;  // the sort string's bytes after the shared segments, big-endian
    uint32_t at;         // the entry's offset in the arena
};
#pragma pack(pop)
static_assert(sizeof(SortItem) == 20);

// Every byte of the arena is written right after it is made room for.
using Arena = UnzeroedBytes;

// Queued entries: for each, the number of its lead (1 byte), the length of
// the rest of its path (1 byte), that rest and the kind, one after another
// in the order put. A lead is the path's leading part that entries share:
// the level of the handle they came through and their field (1, F), kept
// once per queue.
constexpr size_t kMaxLeads = 256;
struct Queue {
    FileRecord* file = nullptr;
    std::vector<Path> leads;
    Arena arena;
    size_t count = 0;
    std::vector<SortItem> items;  // kept from one writing to the next
    IndexRuns runs;               // full queues before this one, sorted
};

// Whether the queue holds entries, or full queues before it do.
bool Waiting(const Queue& q) {
    return q.count || q.runs.Any();
}

// Never destroyed: a queue that still holds runs at exit (its file never
// flushed) leaves its scratch file alone rather than close it while the
// platform's own tables may already be gone.
std::vector<std::unique_ptr<Queue>>& queues = *new std::vector<std::unique_ptr<Queue>>();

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

// The rest of the path of the entry at `at` (after its lead), as a pointer
// into the arena.
const uint8_t* RestAt(const Arena& a, uint32_t at, size_t* n) {
    *n = a[at + 1];
    return a.data() + at + 2;
}
size_t EntrySize(const Arena& a, size_t at) {
    return 2 + size_t(a[at + 1]) + 1;
}
// The whole path of the entry at `at`.
void PathAt(const std::vector<Path>& leads, const Arena& a, uint32_t at, Path* out) {
    size_t n;
    const uint8_t* rest = RestAt(a, at, &n);
    out->assign(leads[a[at]]).append(reinterpret_cast<const char*>(rest), n);
}

// The last two segments of a path of two or more (an entry's word and
// record), found without splitting the whole path.
void LastTwoSegments(const Path& p, tree::Segment* word, tree::Segment* record) {
    const auto* b = reinterpret_cast<const uint8_t*>(p.data());
    size_t before = 0, last = 0;
    for (size_t i = 0; i < p.size(); i += b[i] == tree::kBeyondAll ? 1 : 1 + size_t(b[i])) {
        before = last;
        last = i;
    }
    *word = {b + before + 1, b[before]};
    *record = {b + last + 1, b[last]};
}

// Writes entries one after another as LocalPut would put them, mostly
// into the leaf where the one before went, found by a search from there,
// or at the end of a word's sub-level kept from the writes before (the
// places kept for the index writer, kept right here as well).
class QueueWriter {
  public:
    // `dense`: the entries cover much of the index (a build), so that a new
    // word's place mostly lies right after the word before; the places of
    // the words' ends are then neither looked up nor noted.
    QueueWriter(FileRecord* f, bool dense) : f_(f), leaf_(f), dense_(dense) {
        slot_.file = f;
        slot_.state = kHandleLevel;
        call_.file = f;
        call_.slot = &slot_;
        call_.place = &place_;
    }
    void Put(const Path& path, uint8_t kind);

  private:
    bool Fast(const Path& abs, const uint8_t* value, int vlen);
    bool AfterLast(IndexTails& tails, const IndexPut& e, IndexSpot* at);
    bool AtFieldEnd(const Path& abs, size_t wordAt, tree::Found* r);
    bool Wrote(IndexTails& tails, const Path& abs, const IndexSpot& at) {
        tails.Stamp();
        last_ = abs;
        lastWordAt_ = wordAt_;
        lastBlk_ = at.blk;
        lastOff_ = at.off;
        lastNext_ = at.next;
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
    Path level_;  // of the entry being written (kept: no allocation per entry)
    size_t wordAt_ = 0, lastWordAt_ = 0;  // where the word's segment begins in it, in last_
    uint32_t lastBlk_ = 0, lastStamp_ = 0;
    uint16_t lastOff_ = 0, lastNext_ = 0;  // the last entry written and the one after it
    bool haveLast_ = false;
    bool dense_;
};

void QueueWriter::Put(const Path& abs, uint8_t kind) {
    const uint8_t* value = kind == kEntryBoth ? nullptr : &kind;
    const int vlen = kind == kEntryBoth ? 0 : 1;
    if (!WriteRefusal(call_).ok()) return;  // a tree error met meanwhile: as LocalPut refuses
    if (Fast(abs, value, vlen)) return;
    // An entry there already, room to make, a damaged tree: the record calls.
    leaf_.Forget();
    haveLast_ = false;
    static_cast<void>(PutPath(call_, abs, value, vlen, false));
}

bool QueueWriter::Fast(const Path& abs, const uint8_t* value, int vlen) {
    using namespace tree;
    Segment word, record;
    LastTwoSegments(abs, &word, &record);
    const size_t wordAt = size_t(word.key - reinterpret_cast<const uint8_t*>(abs.data())) - 1;
    wordAt_ = wordAt;
    const size_t levelSize = abs.size() - 1 - size_t(record.len);
    // The entry before under the same word: the search from it finds the place.
    const bool sameLevel = haveLast_ && last_.size() > levelSize &&
                           last_.compare(0, levelSize, abs, 0, levelSize) == 0 &&
                           uint8_t(last_[levelSize]) == last_.size() - levelSize - 1;
    Path& level = level_;
    level.assign(abs, 0, levelSize);
    uint8_t entry[kEntryAreaSize];
    const int s = EncodeValueEntry(entry, record.key, record.len, value, vlen);
    const IndexPut e{&abs, &level, word, record, value, vlen, entry, s};
    IndexTails& tails = IndexTails::Of(f_);
    IndexSpot at;
    // Entries come in key order: under the word written last, the place of
    // the one before is where the search starts. The first entry under a
    // word mostly follows that word's last record (records are made in key
    // order), at the end of its sub-level as kept, often far from the entry
    // before (another field's word); its place is noted for the next time.
    const bool fromLast = haveLast_ && lastStamp_ == f_->treeChanges;
    if (sameLevel && fromLast && AfterLast(tails, e, &at)) return Wrote(tails, abs, at);
    // An entry before under another field lies far off as a rule (the
    // fields' words are levels of their own): the search from its place
    // would read to the end of its leaf and the next before giving up.
    const bool sameField = last_.size() > wordAt && last_.compare(0, wordAt, abs, 0, wordAt) == 0;
    const bool nextWord = dense_ && !sameLevel && fromLast && sameField;
    if (!sameLevel && !nextWord && PutAtTail(leaf_, tails, e, &at)) return Wrote(tails, abs, at);
    tree::Found r;
    if (!(nextWord && AtFieldEnd(abs, wordAt, &r)) &&
        !(fromLast && sameField && SearchInBlock(f_, lastBlk_, lastOff_, last_, abs, &r)))
        r = Search(f_, 0, abs);
    if (!r.result.ok() || r.found || r.blocked) return false;
    at = PlaceIndexEntry(f_, leaf_, tails, e, r, !dense_ && (!fromLast || !sameLevel));
    if (at.written) return Wrote(tails, abs, at);
    if (!at.result.ok()) {
        haveLast_ = false;
        static_cast<void>(MeetDamage(call_, kErrPutPath));
        return true;
    }
    return false;  // PutPath makes room and tries again
}

// A record of the word written last goes right after that word's last
// record when its sub-level closes there (the entries come in key order):
// into the leaf, when it has room.
bool QueueWriter::AfterLast(IndexTails& tails, const IndexPut& e, IndexSpot* at) {
    const BlockDesc* d = GetBlock(f_, lastBlk_);
    Entry next;
    if (!d || d->level != 0 || !DecodeEntry(d->entries, d->used, lastNext_, &next) ||
        next.state != kEntryClose)
        return false;
    const uint32_t before = d->version;
    if (!leaf_.Insert(lastBlk_, lastNext_, e.entry, e.size)) return false;
    tails.Moved(lastBlk_, lastNext_, e.size, before);
    *at = {{}, true, lastBlk_, lastNext_, uint16_t(lastNext_ + e.size)};
    return true;
}

// A new word of the field written last goes after the words there (the
// entries come in key order): where the sub-level of the word before closes
// and the field's level closes right after it, that is where a search for
// it stops (the field's close; a close that begins the next leaf is
// answered at the end of this one, as the tree's insert would move it there).
bool QueueWriter::AtFieldEnd(const Path& abs, size_t wordAt, tree::Found* r) {
    // The entry before must be a word's record at the same depth: paths of
    // other handles' levels may begin with the same bytes.
    if (lastWordAt_ != wordAt) return false;
    const BlockDesc* d = GetBlock(f_, lastBlk_);
    Entry e;
    if (!d || d->level != 0 || !DecodeEntry(d->entries, d->used, lastNext_, &e) ||
        e.state != kEntryClose)
        return false;
    const uint16_t p = uint16_t(lastNext_ + 1);  // a close is one byte
    if (p <= d->used) {
        if (!DecodeEntry(d->entries, d->used, p, &e) || e.state != kEntryClose) return false;
    } else {
        const BlockDesc* n = d->next ? GetBlock(f_, d->next) : nullptr;
        if (!n || n->level != 0 || !DecodeEntry(n->entries, n->used, n->first, &e) ||
            e.state != kEntryClose)
            return false;
    }
    *r = {};
    r->matched = tree::SegmentCount(abs) - 2;
    r->blk = lastBlk_;
    r->off = p;
    return true;
}

// The queue's entries in key order, each path once: at equal paths the one
// put last. The entries lie all over the arena: the next ones are fetched
// ahead.
class QueuedEntries : public IndexEntrySource {
  public:
    QueuedEntries(const std::vector<Path>& leads, const Arena& arena,
                  const std::vector<SortItem>& items)
        : leads_(leads), arena_(arena), items_(items) {}

    bool Next(Path* path, uint8_t* kind) override {
        // An entry whose path is put again later gives way to the later one,
        // which follows it in the sorted order.
        while (i_ + 1 < items_.size() && SamePath(items_[i_], items_[i_ + 1])) ++i_;
        if (i_ >= items_.size()) return false;
        if (i_ + 8 < items_.size()) __builtin_prefetch(arena_.data() + items_[i_ + 8].at);
        const uint32_t at = items_[i_++].at;
        PathAt(leads_, arena_, at, path);
        *kind = arena_[at + EntrySize(arena_, at) - 1];
        return true;
    }

  private:
    bool SamePath(const SortItem& a, const SortItem& b) {
        if (a.high != b.high || a.low != b.low) return false;
        size_t na, nb;
        const uint8_t* ra = RestAt(arena_, a.at, &na);
        const uint8_t* rb = RestAt(arena_, b.at, &nb);
        if (arena_[a.at] == arena_[b.at]) return na == nb && std::memcmp(ra, rb, na) == 0;
        // Other leads may still make the same path (levels of two handles).
        PathAt(leads_, arena_, a.at, &pa_);
        PathAt(leads_, arena_, b.at, &pb_);
        return pa_ == pb_;
    }

    const std::vector<Path>& leads_;
    const Arena& arena_;
    const std::vector<SortItem>& items_;
    size_t i_ = 0;
    Path pa_, pb_;
};

// Sorts the entries of the arena into items, in key order; equal paths stay
// in the order put.
void SortEntries(const std::vector<Path>& leads, const Arena& arena, size_t count,
                 std::vector<SortItem>& items) {
    // The bytes every lead begins with, cut to whole segments.
    const Path& first = leads[0];
    size_t shared = first.size();
    for (const Path& l : leads) {
        size_t k = 0;
        while (k < shared && k < l.size() && l[k] == first[k]) ++k;
        shared = k;
    }
    size_t skip = 0;
    while (skip < first.size() && skip + 1 + uint8_t(first[skip]) <= shared)
        skip += 1 + size_t(uint8_t(first[skip]));

    // Each lead's part of the sort strings, made once.
    struct LeadSort {
        uint8_t bytes[kSortRoom] = {};
        size_t size = 0;
    };
    std::vector<LeadSort> leadSorts(leads.size());
    for (size_t l = 0; l < leads.size(); ++l)
        SortString(reinterpret_cast<const uint8_t*>(leads[l].data()) + skip, leads[l].size() - skip,
                   leadSorts[l].bytes, leadSorts[l].size);

    items.clear();
    items.reserve(count);
    for (size_t at = 0; at < arena.size(); at += EntrySize(arena, at)) {
        const LeadSort& lead = leadSorts[arena[at]];
        size_t n, o = lead.size;
        const uint8_t* rest = RestAt(arena, uint32_t(at), &n);
        uint8_t b[kSortRoom];
        std::memcpy(b, lead.bytes, sizeof b);
        SortString(rest, n, b, o);
        while (o < kSortBytes) b[o++] = 0;
        items.push_back({BigEndian(b, 8), BigEndian(b + 8, 8), uint32_t(at)});
    }
    Path pa, pb;
    const auto less = [&](const SortItem& a, const SortItem& b) {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        int c;
        if (arena[a.at] == arena[b.at]) {  // the same lead: the rests decide
            size_t na, nb;
            const uint8_t* ra = RestAt(arena, a.at, &na);
            const uint8_t* rb = RestAt(arena, b.at, &nb);
            c = ComparePathBytes(ra, na, rb, nb);
        } else {
            PathAt(leads, arena, a.at, &pa);
            PathAt(leads, arena, b.at, &pb);
            c = ComparePathBytes(reinterpret_cast<const uint8_t*>(pa.data()), pa.size(),
                                 reinterpret_cast<const uint8_t*>(pb.data()), pb.size());
        }
        return c != 0 ? c < 0 : a.at < b.at;
    };
    SortByKey(items.data(), items.size(), less);
}

// Entries from which a queue written whole counts as a build's.
constexpr size_t kDenseEntries = 4096;

// The arena's bytes kept for the next entries after a queue that was not
// full is written.
constexpr size_t kKeptArena = size_t(64) << 10;

// The bytes of a full queue's bound kept for the buffer its run is written
// through.
size_t SpillBuffer() {
    return std::min(limit / 16, size_t(256) << 10);
}

void Empty(Queue& q) {
    q.leads.clear();
    q.arena.clear();
    q.count = 0;
}

// Writes every entry waiting for the file: the runs and the queue merged in
// key order, in one pass over the index. With runs, the queue joins them
// first, so that its memory serves the merge's buffers (the queue stays in
// memory, read alongside the runs, when that fails); `full` keeps its arena
// for the entries that follow.
void Write(Queue& q, bool full) {
    std::vector<Path> leads;
    Arena arena;
    std::vector<SortItem> items;
    IndexRuns runs(std::move(q.runs));
    leads.swap(q.leads);
    arena.swap(q.arena);  // the queue is empty from here on: nothing written twice
    items.swap(q.items);
    const size_t count = q.count;
    q.count = 0;
    --indexQueuesWaiting;
    q.file->pendingWrites = nullptr;

    if (count) SortEntries(leads, arena, count, items);
    bool inMemory = count != 0;
    if (runs.Any() && inMemory) {
        QueuedEntries all(leads, arena, items);
        if (runs.Add(all, SpillBuffer())) {
            inMemory = false;
            std::vector<SortItem>().swap(items);
            Arena().swap(arena);
            full = false;
        }
    }
    QueuedEntries queued(leads, arena, items);
    // A queue that filled, or nearly so, is a build's.
    QueueWriter writer(q.file, runs.Any() || count >= kDenseEntries);
    const auto put = [&](const Path& path, uint8_t kind) { writer.Put(path, kind); };
    if (runs.Any()) {
        // Read buffers in the queue's room, or, with the queue still in
        // memory, in the room kept for its run's buffer.
        runs.Merge(inMemory ? &queued : nullptr, inMemory ? SpillBuffer() : limit, q.file->spec,
                   put);
    } else {
        Path path;
        uint8_t kind;
        while (queued.Next(&path, &kind)) put(path, kind);
    }
    // The buffers serve the entries that follow (unless a call made while
    // writing queued entries again): a full queue's whole, as more entries
    // follow it, and small ones, so that a queue written after every record
    // is not made anew each time.
    if (q.arena.empty() && (full || arena.capacity() <= kKeptArena)) {
        arena.clear();
        q.arena.swap(arena);
        q.items.swap(items);
    }
    if (q.leads.empty()) {
        leads.clear();
        q.leads.swap(leads);
    }
}

// A full queue: sorted and kept as a run, or written when that fails.
void Spill(Queue& q) {
    SortEntries(q.leads, q.arena, q.count, q.items);
    QueuedEntries queued(q.leads, q.arena, q.items);
    if (!q.runs.Add(queued, SpillBuffer())) return Write(q, true);
    Empty(q);  // the file's entries still wait, in the runs
}

}  // namespace

size_t IndexQueueLimit() {
    return limit;
}

void SetIndexQueueLimit(size_t bytes) {
    WriteAllIndexQueues();
    limit = bytes;
    for (auto& q : queues) Arena().swap(q->arena);
}

void QueueIndexEntry(FileRecord* f, const Path& level, const uint8_t* rel, size_t n, uint8_t kind) {
    Queue* q = QueueOf(f, true);
    // The lead: the level and the first two segments (1, F).
    size_t leadBytes = 0;
    for (int i = 0; i < 2 && leadBytes < n; ++i) leadBytes += 1 + size_t(rel[leadBytes]);
    const size_t restBytes = n - leadBytes;
    // The entry, and its place in the sort index that writing builds.
    const size_t need = 2 + restBytes + 1;
    if (q->count &&
        q->arena.size() + need + (q->count + 1) * sizeof(SortItem) + SpillBuffer() > limit)
        Spill(*q);
    size_t lead = 0;
    const auto sameLead = [&](const Path& l) {
        return l.size() == level.size() + leadBytes && l.compare(0, level.size(), level) == 0 &&
               std::memcmp(l.data() + level.size(), rel, leadBytes) == 0;
    };
    while (lead < q->leads.size() && !sameLead(q->leads[lead])) ++lead;
    if (lead == kMaxLeads) {  // leads of many handles: a new queue
        Spill(*q);
        lead = 0;
    }
    if (lead == q->leads.size())
        q->leads.push_back(Path(level).append(reinterpret_cast<const char*>(rel), leadBytes));
    // Grown by hand: never past the limit. Past the room kept for small
    // queues it takes the limit's room at once: a queue that outgrows it
    // mostly fills up (an index being built), and room not yet written
    // costs no memory, while each doubling would copy every entry again.
    Arena& a = q->arena;
    if (a.size() + need > a.capacity())
        a.reserve(std::max(a.size() + need,
                           a.capacity() < kKeptArena
                               ? std::min(limit, std::max<size_t>(4096, 2 * a.capacity()))
                               : limit));
    if (!Waiting(*q)) ++indexQueuesWaiting;
    f->pendingWrites = WriteQueuedIndexEntries;
    writeAllPending = WriteAllIndexQueues;
    ++q->count;
    const size_t at = a.size();
    a.resize(at + need);
    a[at] = uint8_t(lead);
    a[at + 1] = uint8_t(restBytes);
    std::memcpy(a.data() + at + 2, rel + leadBytes, restBytes);
    a[at + need - 1] = kind;
    f->flags |= kFileDirty;  // a flush of the file writes the queue
}

void WriteQueuedIndexEntries(FileRecord* f) {
    if (Queue* q = QueueOf(f, false); q && Waiting(*q)) Write(*q, false);
}

void WriteAllIndexQueues() {
    if (!indexQueuesWaiting || pendingWriteHolds) return;
    for (size_t i = 0; i < queues.size(); ++i)
        if (Waiting(*queues[i])) Write(*queues[i], false);
}

void WriteIndexQueueNow(uint16_t handle) {
    if (const HandleSlot* s = SlotOf(handle); s && s->file && indexQueuesWaiting)
        WriteQueuedIndexEntries(s->file);
}

}  // namespace engine
