// LocalVerify: the file's length and its leaf chain as they are on disk,
// then the release of unused blocks.
#include "base/block_format.h"
#include "cache/cache.h"
#include "files/host_callbacks.h"
#include "files/os_services.h"
#include "records/record_calls.h"

namespace engine {
namespace {

constexpr int16_t kVerifyDialog = 288;
constexpr uint32_t kLongestCheckSeconds = 30;

struct Header {
    int16_t level;
    uint32_t prev, next;
    uint16_t first, used;
};

int16_t ReadHeader(FileRecord* file, uint32_t n, Header* h) {
    uint8_t b[kBlockHeaderSize];
    int32_t count = kBlockHeaderSize;
    if (const int16_t err = OSRead(file->fileRef, b, &count, int32_t(BlockOffset(n)))) return err;
    h->level = static_cast<int16_t>(Get16(b));
    h->prev = Get32(b + 2);
    h->next = Get32(b + 6);
    h->first = Get16(b + 10);
    h->used = Get16(b + 12);
    return 0;
}

int16_t WalkLeafChain(FileRecord* file, uint32_t highest, ProgressRef progress) {
    const uint32_t start = SecondsSinceStart();
    uint32_t before = 0;
    int32_t count = 0;
    for (uint32_t n = 2; n;) {
        if (n > highest) return kVerifyBroken;
        Header h;
        if (const int16_t err = ReadHeader(file, n, &h)) return err;
        if (h.level != 0 || h.prev != before || h.next > highest || h.first < 1 ||
            h.used < h.first || h.used > kEntryAreaSize)
            return kVerifyBroken;
        if (!UpdateProgress(progress, ++count)) return kVerifyIncomplete;
        before = n;
        n = h.next;
        if (n && SecondsSinceStart() - start >= kLongestCheckSeconds) return kVerifyIncomplete;
    }
    return kVerifySound;
}

// A check that finds the file damaged refuses writes from then on, as a
// damaged tree met by a call does, until the file is closed. Damage this
// session latched (the tree inside blocks whose headers look sound) makes
// the file broken whatever the headers say.
int16_t Checked(FileRecord* file, int16_t result) {
    if (file->treeDamage && (result == kVerifySound || result == kVerifyIncomplete))
        return kVerifyBroken;
    if (result == kVerifyBroken && !file->treeDamage) file->treeDamage = kErrPutPath;
    return result;
}

}  // namespace
}  // namespace engine

QX_EXPORT int16_t WINAPI LocalVerify(uint16_t handle) {
    using namespace engine;
    CallScope call(handle);
    if (!call.begun()) return kRecordBadArgument;
    FileRecord* file = call.file;
    const bool writable = !(file->flags & kFileReadOnly);
    if (writable) FlushFile(file);
    Header root;
    if (const int16_t err = ReadHeader(file, 1, &root)) return call.End(err);
    uint32_t length = 0;
    if (const int16_t err = OSGetEOF(file->fileRef, &length)) return call.End(err);
    if (int64_t(length) != BlockOffset(root.next + 1))
        return call.End(Checked(file, kVerifyBroken));
    ProgressRef progress = nullptr;
    StartProgress(&progress, 0, kVerifyDialog, 0, 0);
    SetProgressFileName(progress, file->spec);
    int16_t result = WalkLeafChain(file, root.next, progress);
    if (result == kVerifySound && writable && WriteRefusal(call).ok())
        result = ReleaseUnusedBlocks(file).code();
    EndProgress(&progress);
    return call.End(Checked(file, result));
}
