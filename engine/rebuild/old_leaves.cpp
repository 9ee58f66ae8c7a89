// One old leaf read and checked.
#include "rebuild/old_leaves.h"

#include <limits>

#include "base/block_format.h"
#include "files/host_callbacks.h"
#include "rebuild/entry_scan.h"

namespace engine {

// Polls the host, reads the one block that the index selects and decodes the five words at its
// start, leaving prev and next unchecked.
Result ReadOldLeaf(HANDLE source, uint8_t* buffer, uint32_t index, ProgressRef progress,
                   int32_t* count, OldBlockHeader* header) {
    if (!UpdateProgress(progress, *count)) return 1;
    ++*count;
    const int64_t at = static_cast<int64_t>(index) * kSmallBlockSize;
    // The 64-bit product keeps the later cast exact: index 4194303 gives 2147483136, which fits,
    // while 4194304 gives 2147483648 and is refused.
    if (at > std::numeric_limits<int32_t>::max()) return -39;
    int32_t length = kSmallBlockSize;
    if (const Result r = OSRead(source, buffer, &length, static_cast<int32_t>(at)); !r.ok())
        return r;
    header->level = Get16(buffer);
    header->prev = Get16(buffer + 2);
    header->next = Get16(buffer + 4);
    header->first = Get16(buffer + 6);
    header->used = Get16(buffer + 8);
    // An empty leaf, first 1 and used 0, is refused too; header stays filled in on this failure.
    if (header->level != 0 || header->first < 1 || header->used < header->first ||
        header->used > kSmallEntryAreaSize)
        return kDamagedBlock;
    return 0;
}

}  // namespace engine
