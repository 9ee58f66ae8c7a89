// The registry of journal views and reads through them.
#include "files/journal_view.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/block_format.h"
#include "plat/file_pieces.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/handles.h"

namespace engine {
namespace {

// The registry owns journal: it is closed when the view is replaced or detached. The invalid
// default marks an entry that has only just been made.
struct View {
    HANDLE journal = INVALID_HANDLE_VALUE;
    JournalImages images;
};

// Views are rare (write-protected files with a hot journal); every other
// read only loads the count.
std::atomic<int> viewCount{0};
// Held for the whole of a viewed read, so a detach on another thread cannot close the journal
// while its images are being read.
std::mutex viewLock;
std::map<HANDLE, View>& Views() {
    static std::map<HANDLE, View> views;
    return views;
}

uint64_t TotalOf(const FilePiece* pieces, int count) {
    uint64_t total = 0;
    for (int k = 0; k < count; ++k) total += pieces[k].size;
    return total;
}

// The file's own bytes at [offset, offset + n), zero past its end.
bool ReadOwnBytes(HANDLE ref, uint8_t* into, uint32_t n, int64_t offset) {
    // Zeroed first, so whatever lies past the file's own end needs no further step.
    std::memset(into, 0, n);
    DWORD high = 0;
    // A low word equal to INVALID_FILE_SIZE can belong to a real size, so only the error code,
    // cleared here, tells failure apart.
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(ref, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
    const int64_t size = (int64_t{high} << 32) | low;
    if (offset >= size) return true;
    // With a size of 3000, an offset of 2048 and n of 1024, 952 bytes are read and the last 72
    // stay zero.
    const FilePiece own{into, static_cast<DWORD>(std::min<int64_t>(n, size - offset))};
    DWORD got = 0;
    return plat::ReadFilePieces(ref, offset, &own, 1, &got) && got == own.size;
}

// Lays the images of the blocks within [offset, offset + n) over `into`.
bool LayImages(const View& view, uint8_t* into, uint32_t n, int64_t offset) {
    const int64_t end = offset + n;
    // Block numbers start at 1. At offset 0 the quotient gives -1, which the cast below would turn
    // into the highest key, passing over the images.
    const int64_t first = std::max<int64_t>(1, offset / kBlockSize - 1);
    for (auto it = view.images.imageAt.lower_bound(static_cast<uint32_t>(first));
         it != view.images.imageAt.end() && BlockOffset(it->first) < end; ++it) {
        // The part shared by image and range, in file offsets: less offset it is a place in the
        // buffer, less the block's offset a place in the image.
        const int64_t from = std::max(offset, BlockOffset(it->first));
        const int64_t to = std::min(end, BlockOffset(it->first) + kBlockSize);
        const FilePiece part{into + (from - offset), static_cast<DWORD>(to - from)};
        DWORD got = 0;
        if (!plat::ReadFilePieces(view.journal, it->second + (from - BlockOffset(it->first)), &part,
                                  1, &got) ||
            got != part.size)
            return false;
    }
    return true;
}

}  // namespace

void AttachJournalView(HANDLE ref, HANDLE journal, JournalImages images) {
    std::lock_guard<std::mutex> hold(viewLock);
    // Makes an empty entry when ref has none. Only then does the count rise; a replaced view just
    // has its old journal closed.
    View& view = Views()[ref];
    if (view.journal != INVALID_HANDLE_VALUE)
        CloseHandle(view.journal);
    else
        viewCount.fetch_add(1);
    view.journal = journal;
    view.images = std::move(images);
}

void DetachJournalView(HANDLE ref) {
    if (viewCount.load() == 0) return;
    std::lock_guard<std::mutex> hold(viewLock);
    // An entry left behind would capture the reads of a later file given the same handle value.
    const auto it = Views().find(ref);
    if (it == Views().end()) return;
    CloseHandle(it->second.journal);
    Views().erase(it);
    viewCount.fetch_sub(1);
}

std::optional<int16_t> ReadThroughView(HANDLE ref, const FilePiece* pieces, int count,
                                       int64_t offset) {
    if (viewCount.load() == 0) return std::nullopt;
    std::lock_guard<std::mutex> hold(viewLock);
    const auto it = Views().find(ref);
    if (it == Views().end()) return std::nullopt;
    const uint64_t total = TotalOf(pieces, count);
    // As a read of the file itself: all of it within the length, or a fault.
    if (offset < 0 || offset + static_cast<int64_t>(total) > int64_t{it->second.images.length})
        return int16_t{-39};
    if (total == 0) return int16_t{0};
    // The file's bytes and the images over them are put together here first, so a failed read
    // leaves the caller's pieces untouched.
    std::vector<uint8_t> bytes(total);
    // Fits in 32 bits, as the check above keeps total within the 32-bit saved length.
    const auto n = static_cast<uint32_t>(total);
    if (!ReadOwnBytes(ref, bytes.data(), n, offset) ||
        !LayImages(it->second, bytes.data(), n, offset))
        return int16_t{-39};
    const uint8_t* from = bytes.data();
    for (int k = 0; k < count; ++k) {
        std::memcpy(pieces[k].bytes, from, pieces[k].size);
        from += pieces[k].size;
    }
    return int16_t{0};
}

std::optional<uint32_t> ViewedLength(HANDLE ref) {
    if (viewCount.load() == 0) return std::nullopt;
    std::lock_guard<std::mutex> hold(viewLock);
    const auto it = Views().find(ref);
    if (it == Views().end()) return std::nullopt;
    return it->second.images.length;
}

}  // namespace engine
