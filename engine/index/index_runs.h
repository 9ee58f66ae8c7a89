// Sorted runs of queued index entries in a scratch file (internal to the
// engine). A queue that fills is sorted and kept as a run instead of being
// written into the index; when the entries must be written, the runs are
// read back side by side and merged in key order, so the index takes all of
// them in one pass from its first key to its last. A run holds each path
// once; at equal paths a later run's entry replaces an earlier one's, as a
// later put would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/engine_internal.h"
#include "tree/tree.h"
#include "win/types.h"

namespace engine {

// Entries in key order, each path once.
class IndexEntrySource {
  public:
    virtual ~IndexEntrySource() = default;
    // The next entry's whole path and kind; false at the end.
    virtual bool Next(tree::Path* path, uint8_t* kind) = 0;
};

// The bytes the scratch file may hold (the file calls take 31-bit offsets);
// a run that would pass them is not kept. Settable for tests.
ENGINE_INTERNAL uint32_t IndexSpillLimit();
ENGINE_INTERNAL void SetIndexSpillLimit(uint32_t bytes);

class IndexRuns {
  public:
    IndexRuns() = default;
    IndexRuns(IndexRuns&& o) noexcept { *this = std::move(o); }
    IndexRuns& operator=(IndexRuns&& o) noexcept;
    ~IndexRuns() { Drop(); }

    bool Any() const { return !runs_.empty(); }
    size_t Count() const { return runs_.size(); }

    // Keeps the entries of `from` as a new run, writing through a buffer of
    // about `bufferBytes`. False (the runs as they were) when the scratch
    // file could not be made, written or would grow too large.
    bool Add(IndexEntrySource& from, size_t bufferBytes);

    // Every entry of the runs and then of `newest` (null: none; its
    // entries replace the runs' at equal paths), in key order, one per path,
    // given to `put`; reads with buffers of about `bufferBytes` in all. The
    // runs are gone afterwards and the scratch file deleted. Read failures
    // are reported to the host for `spec` (10198) and tried again; a run
    // that does not decode is reported and ends there.
    void Merge(IndexEntrySource* newest, size_t bufferBytes, const FileSpec* spec,
               const std::function<void(const tree::Path&, uint8_t)>& put);

    // Forgets the runs and deletes the scratch file.
    void Drop();

  private:
    struct Span {
        uint32_t start, size;
    };
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::vector<Span> runs_;
    uint32_t end_ = 0;  // bytes of the file in use
};

}  // namespace engine
