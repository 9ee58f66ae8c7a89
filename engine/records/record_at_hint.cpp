// Searches answered by the hint's own entry: a call that asks again for the
// key it found or was given last (a scan binding a level handle to the
// record a step has just given) is served from the hint's position once the
// entry there, decoded from the block, is seen to carry the key asked for.
#include "records/record_calls.h"

namespace engine {

bool FoundAtHint(const Call& call, const tree::Path& abs, tree::Found* out) {
    using namespace tree;
    const HandlePlace& p = *call.place;
    if (abs != p.hint) return false;
    const auto* b = reinterpret_cast<const uint8_t*>(abs.data());
    int count = 0;
    size_t last = 0;
    for (size_t i = 0; i < abs.size(); i += b[i] == kBeyondAll ? 1 : 1 + size_t(b[i])) {
        last = i;
        ++count;
    }
    if (count == 0 || b[last] == kBeyondAll) return false;
    const HandleSlot& s = *call.slot;
    const BlockDesc* d = GetBlock(call.file, s.hintBlock);
    EntryView e;  // read in place: only its key and kind are looked at
    if (!d || d->used > kEntryAreaSize || d->first < 1 || s.hintEntry < d->first ||
        !ViewEntry(d->entries, d->used, s.hintEntry - 1u, &e) || e.state == kEntryClose ||
        CompareSegment(b + last + 1, b[last], e.key, e.keyLength) != 0)
        return false;
    Found r;
    r.found = true;
    r.matched = count;
    r.blk = s.hintBlock;
    r.off = s.hintEntry;
    r.nextOff = uint16_t(e.next + 1);
    r.state = e.state;
    *out = r;
    return true;
}

}  // namespace engine
