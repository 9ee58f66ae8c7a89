// Extending database files in steps, and cutting them back after a flush.
#include "cache/file_growth.h"

#include <algorithm>
#include <vector>

#include "base/block_format.h"
#include "cache/journal.h"
#include "engine/file_layer.h"
#include "files/host_callbacks.h"

namespace engine {
namespace {

// A file is extended by a share of its length (1 / kGrowthShare) in whole
// blocks, at most by the largest step; a small file (a new one) by exactly
// the block asked for.
constexpr int64_t kLargestStep = 4096 * int64_t{kBlockSize};
constexpr int64_t kGrowthShare = 8;
// No block past the highest allowed one is ever written.
constexpr int64_t kLongestFile = BlockOffset(kHighestBlockLimit) + kBlockSize;

struct Growth {
    const FileRecord* file;
    uint32_t fileNumber;  // a record reused for another open file is not this one
    int64_t needed;       // the length the file has after a flush
    int64_t reserved;     // the length it has on disk now (at least needed)
    int64_t found;        // the length it had when first seen, lowered by every cut
};

std::vector<Growth>& Files() {
    static std::vector<Growth> files;
    return files;
}

Growth* Find(const FileRecord* file) {
    for (Growth& g : Files())
        if (g.file == file) return g.fileNumber == file->fileNumber ? &g : nullptr;
    return nullptr;
}

void Cut(Growth& g) {
    // A cut the journal cannot hold waits for a later flush.
    if (g.reserved <= g.needed || SaveBeforeResize(g.file, g.needed) != 0) return;
    if (OSSetEOF(g.file->fileRef, static_cast<uint32_t>(g.needed)) == 0) {
        g.reserved = g.needed;
        g.found = std::min(g.found, g.needed);
    }
}

// The file's record, made from its length on disk when it has none.
Growth* Registered(FileRecord* file) {
    if (Growth* g = Find(file)) return g;
    uint32_t length = 0;
    if (OSGetEOF(file->fileRef, &length) != 0) return nullptr;
    ForgetFileLength(file);
    Files().push_back({file, file->fileNumber, length, length, length});
    return &Files().back();
}

}  // namespace

bool EnsureFileLength(FileRecord* file, int64_t end) {
    if (end > INT32_MAX) return false;
    Growth* g = Registered(file);
    if (!g) return false;
    if (end <= g->needed) return true;
    if (end <= g->reserved) {
        g->needed = end;
        return true;
    }
    const int64_t share = std::min(g->needed / kGrowthShare, kLargestStep);
    const int64_t step = share - share % kBlockSize;
    const int64_t ahead = std::min({end + step, kLongestFile, int64_t{INT32_MAX}});
    // A journal that cannot be begun is a failed write: on a full disk the
    // file cannot grow, as below; another failure is reported and tried again.
    for (int16_t error; (error = SaveBeforeResize(file, end)) != 0;) {
        if (error == kErrFileFull) return false;
        ReportToHost(error, file->spec);
    }
    // A file that cannot take the whole step may still take the block.
    if (ahead > end && OSSetEOF(file->fileRef, static_cast<uint32_t>(ahead)) == 0) {
        g->reserved = ahead;
    } else if (OSSetEOF(file->fileRef, static_cast<uint32_t>(end)) == 0) {
        g->reserved = end;
    } else {
        return false;
    }
    g->needed = end;
    return true;
}

void TrimFileLength(FileRecord* file) {
    if (Growth* g = Find(file)) Cut(*g);
}

int64_t LengthBeforeGrowth(FileRecord* file) {
    const Growth* g = Registered(file);
    return g ? g->found : -1;
}

void ForgetFileLength(const FileRecord* file) {
    auto& files = Files();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [file](const Growth& g) { return g.file == file; }),
                files.end());
}

}  // namespace engine
