// Step 2 of the rebuild: the leaf records in key order, read through a
// window of three (previous P, current C, next N); of leaves whose key
// ranges overlap one is dropped, so that every leaf left begins after the
// one before it ends.
#include "base/block_format.h"
#include "engine/records.h"
#include "files/host_callbacks.h"
#include "rebuild/rebuild_internal.h"

namespace engine {
namespace {

struct Window {
    bool present = false;
    uint8_t key[70];
    LeafRecord rec;
};

class RecordReader {
  public:
    explicit RecordReader(uint16_t h) : h_(h) {
        // Records follow the one-byte key 00 (block 2's record is 00 00).
        static const uint8_t kStart[] = {2, 1, 0};
        uint16_t n = 0;
        LocalGet(h_, kStart, nullptr, &n);
    }

    // The next record in key order; absent at the end.
    int16_t Read(Window* w) {
        w->present = false;
        uint8_t value[kEntryAreaSize];
        uint16_t n = 0;
        while (!done_ && LocalNext(h_, w->key, value, &n)) {
            if (DecodeLeafRecord(value, n, &w->rec)) {
                w->present = true;
                return 0;
            }
        }
        done_ = true;
        return LocalLastError(h_);
    }

    // Deletes a record; the walk goes on after `last`, the record read last.
    int16_t Delete(const Window& gone, const Window& last) {
        LocalDelete(h_, gone.key);
        if (const int16_t error = LocalLastError(h_)) return error;
        uint16_t n = 0;
        if (last.present) LocalGet(h_, last.key, nullptr, &n);
        return LocalLastError(h_);
    }

  private:
    uint16_t h_;
    bool done_ = false;
};

// Of overlapping leaves P and C, whether P goes: the one the damaged file's
// tree reaches stays (the other is a copy left behind); else P when it also
// covers N's start.
bool DropFirst(const Window& p, const Window& c, const Window& n) {
    const bool reachesP = TreeReaches(p.rec.blockIndex + 1);
    if (reachesP != TreeReaches(c.rec.blockIndex + 1)) return !reachesP;
    return n.present && ComparePaths(p.rec.lastPath, n.rec.firstPath) >= 0;
}

}  // namespace

int16_t DropOverlappingLeaves(uint16_t h, ProgressRef progress) {
    RecordReader reader(h);
    Window p, c, n;
    int16_t error = reader.Read(&p);
    if (!error) error = reader.Read(&c);
    if (!error) error = reader.Read(&n);
    for (int32_t count = 3; !error && c.present; ++count) {
        if (ComparePaths(p.rec.lastPath, c.rec.firstPath) < 0) {
            p = c;  // C begins after P ends
        } else if (DropFirst(p, c, n)) {
            error = reader.Delete(p, n);
            p = c;
        } else {
            error = reader.Delete(c, n);
        }
        c = n;
        if (!error) error = reader.Read(&n);
        if (!UpdateProgress(progress, count)) return 1;
    }
    return error;
}

}  // namespace engine
