// LocalCompress: releasing the unused blocks at the end of a file. Blocks in
// use are moved down into free ones, highest first, until the free blocks
// all lie at the end; then the file is cut.
#include <vector>

#include "base/block_format.h"
#include "cache/cache.h"
#include "cache/file_growth.h"
#include "cache/journal.h"
#include "files/host_callbacks.h"
#include "records/record_calls.h"

namespace engine {
namespace {

constexpr int16_t kCompressDialog = 288;
constexpr int16_t kStepTextItem = 2;  // the progress dialog's item that names the step
constexpr int16_t kStepTexts = 284;
constexpr int16_t kTextRemoving = 7;
constexpr int16_t kTextScanning = 8;
constexpr int16_t kDamagedChain = 2;

struct Progress {
    ProgressRef ref = nullptr;
    explicit Progress(FileRecord* file) {
        StartProgress(&ref, 0, kCompressDialog, 0, 0);
        SetProgressFileName(ref, file->spec);
    }
    ~Progress() { EndProgress(&ref); }
};

// Moves block u to the free block d: its parent entry, its neighbours and
// the cached buffers follow. False when u cannot be moved.
bool MoveBlock(FileRecord* file, uint32_t u, uint32_t d) {
    BlockDesc* bu = GetBlock(file, u);
    const int16_t level = bu->level;
    const uint32_t prev = bu->prev, next = bu->next;
    if (level < 0) return false;
    if (prev && GetBlock(file, prev)->next != u) return false;
    if (next && GetBlock(file, next)->prev != u) return false;
    uint32_t at = 0;
    uint16_t valueOff = 0;
    if (!tree::FindParentEntry(file, level, u, &at, &valueOff)) return false;
    BlockDesc* parent = GetBlock(file, at);
    Put32(parent->entries + valueOff - 1, d);
    MarkDirty(parent);
    if (prev) {
        BlockDesc* p = GetBlock(file, prev);
        p->next = d;
        MarkDirty(p);
    }
    if (next) {
        BlockDesc* n = GetBlock(file, next);
        n->prev = d;
        MarkDirty(n);
    }
    BlockDesc* target = GetBlock(file, d);
    bu = GetBlock(file, u);
    target = GetBlock(file, d);  // both cached now
    SwapBlockNumbers(bu, target);
    MarkDirty(bu);
    return true;
}

}  // namespace

Result ReleaseUnusedBlocks(FileRecord* file) {
    BlockDesc* root = GetBlock(file, 1);
    uint32_t head = root->prev;
    const uint32_t highest = root->next;
    if (!head) return {};
    if (!NothingPastHighest(file, highest)) return kDamagedChain;
    Progress progress(file);

    // The free blocks, from the chain.
    std::vector<bool> free(size_t(highest > 0x1FFFFB ? 0x40000 * 8 : highest + 1), false);
    SetProgressText(progress.ref, kStepTextItem, kStepTexts, kTextScanning);
    int32_t count = 0;
    for (uint32_t n = head; n;) {
        // A member that is not a free block is live: moving blocks into it
        // and cutting the file would lose what it holds (so may one whose
        // header was found damaged as it was read).
        if (n < 2 || n > highest || free[n]) return kDamagedChain;
        const BlockDesc* member = GetBlock(file, n);
        if (member->level != kFreeBlockLevel || file->treeDamage) return kDamagedChain;
        free[n] = true;
        UpdateProgress(progress.ref, ++count);
        n = member->prev;
    }

    uint32_t d = 2, u = highest;
    while (d <= highest && !free[d]) ++d;
    while (u > 1 && free[u]) --u;
    int32_t moves = 0;
    for (uint32_t b = d; b < u; ++b) moves += free[b] ? 1 : 0;
    SetProgressRange(progress.ref, 0, moves);
    SetProgressText(progress.ref, kStepTextItem, kStepTexts, kTextRemoving);
    Result result;
    int32_t done = 0;
    while (d < u) {
        if (!MoveBlock(file, u, d)) {
            result = kDamagedChain;
            break;
        }
        free[d] = false;
        free[u] = true;
        while (d <= highest && !free[d]) ++d;
        while (u > 1 && free[u]) --u;
        if (!UpdateProgress(progress.ref, ++done)) break;
    }

    // Everything above the last block in use goes, once the journal holds
    // what the cut takes away; the free blocks left below it are chained
    // from the highest down. A cut the journal cannot hold (a full disk) is
    // left out: the free tail stays on the chain, the file keeps its
    // length, and the call answers why.
    const int16_t cut = SaveBeforeResize(file, BlockOffset(u + 1));
    const uint32_t last = cut == 0 ? u : highest;
    head = 0;
    for (uint32_t b = 2; b <= last; ++b) {
        if (!free[b]) continue;
        BlockDesc* fb = GetBlock(file, b);
        fb->prev = head;
        MarkDirty(fb);
        head = b;
    }
    root = GetBlock(file, 1);
    root->prev = head;
    root->next = last;
    MarkDirty(root);
    ++file->treeChanges;
    if (cut != 0) return cut;
    ReleaseBlocksFrom(file, u + 1);
    ForgetFileLength(file);
    OSSetEOF(file->fileRef, static_cast<uint32_t>(BlockOffset(u + 1)));
    return result;
}

}  // namespace engine

QX_EXPORT int16_t WINAPI LocalCompress(uint16_t handle) {
    using namespace engine;
    CallScope call(handle);
    if (!call.begun()) return kRecordBadArgument;
    if (const Result refusal = WriteRefusal(call); !refusal.ok()) return call.End(refusal);
    return call.End(ReleaseUnusedBlocks(call.file));
}
