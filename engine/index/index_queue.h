// Index entries waiting to be written (internal to the engine).
//
// Inverting a record adds entries at places spread over the whole index (a
// value's phrase, a number); once the index outgrows the cache, nearly each
// of them costs block reads and writes of its own. The entries are kept per
// file instead and written in key order when the queue is full, where
// neighbours mostly share a leaf. Every call that reads, writes, flushes or
// closes the file writes its queue first, through the hook the queue sets in
// the file record while it holds entries (cache/pending_writes.h: the record
// calls through BeginCall, the flushes through the cache, LocalFind and
// LocalMatch, which read index levels directly, at their start), so no
// caller can tell that an entry waited. Entries are written as the record calls write them: into
// their leaf, or through the tree's insert and its split rule. A queue that
// fills is sorted and kept as a run in a scratch file (index_runs.h); the
// runs and the queue are merged when the entries must be written, so that
// the index takes all of them in one pass in key order. When no scratch
// file can be had or written, the full queue is written as it stands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/engine_internal.h"
#include "cache/pending_writes.h"
#include "engine/database_file.h"
#include "tree/tree.h"

namespace engine {

// Files with entries queued.
ENGINE_INTERNAL extern int indexQueuesWaiting;

// Bytes a file's queue may hold, its entries and the sort index writing
// them builds, with the buffer its run is written through, before it is
// kept as a run; the merge reads the runs through buffers of as many bytes
// in all. 0 writes every entry at once (no queue). A full queue keeps its
// buffers for the entries that follow.
ENGINE_INTERNAL size_t IndexQueueLimit();
ENGINE_INTERNAL void SetIndexQueueLimit(size_t bytes);

// Queues the plain entry at the absolute path `level` followed by the n
// bytes of segments `rel` (no value for kind kEntryBoth, else the one-byte
// kind). The caller checked that the file takes writes and that the entry
// fits in a leaf. A full queue is written first.
ENGINE_INTERNAL void QueueIndexEntry(FileRecord* f, const tree::Path& level, const uint8_t* rel,
                                     size_t n, uint8_t kind);

// Writes the file's queued entries (the file record's hook while it has
// some); every file's, unless a hold is on.
ENGINE_INTERNAL void WriteQueuedIndexEntries(FileRecord* f);
ENGINE_INTERNAL void WriteAllIndexQueues();
// Writes the queued entries of the handle's file whatever holds are on: for
// a read of index entries in the middle of an invert.
void WriteIndexQueueNow(uint16_t handle);

// While one lives, the record calls leave the queues alone: an invert reads
// its record's values and field definitions, which never lie under the
// queued paths, between queuing entries.
class IndexQueueHold {
  public:
    IndexQueueHold() { ++pendingWriteHolds; }
    ~IndexQueueHold() { --pendingWriteHolds; }
    IndexQueueHold(const IndexQueueHold&) = delete;
    IndexQueueHold& operator=(const IndexQueueHold&) = delete;
};

}  // namespace engine
