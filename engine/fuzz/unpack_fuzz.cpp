// Fuzz target: unpacking a packed level as it may arrive from a peer. Any
// bytes, cut into two buffers of one stream, are unpacked under a fresh
// sub-level; a refused buffer leaves the state unchanged, and the file stays
// sound.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/database_file.h"
#include "engine/file_layer.h"
#include "engine/key_path.h"
#include "engine/pack.h"
#include "engine/records.h"
#include "fuzz_support.h"
#include "tree_files.h"

using namespace treefiles;

const long kFuzzReplayRuns = 8000;

namespace {

// A level as LocalPack gives it: its entries with their nested levels and
// the level's own close, here from a generated tree's records level.
ByteVec PackedLevel(unsigned seed, int records) {
    const Stream tree = RandomTree(seed, records, '3', 300);
    ByteVec out;
    size_t i = 0;
    while (i < tree.size() && tree[i] != Open({5})) ++i;
    for (int depth = 1; ++i < tree.size() && depth > 0;) {
        out += tree[i];
        if ((tree[i][0] & 0xC0) == 0xC0 && tree[i][0] != 0xFF)
            depth += (tree[i][0] & 0x3F) ? 1 : -1;
    }
    return out;
}

// A new file for each input, so that every finding reproduces alone.
struct Target {
    FileSpec spec = FuzzSpec("UNPACK.DB");
    FileRecord file{};
    uint16_t top = 0, level = 0;
    Target() {
        LocalGetNewId(&top);
        LocalGetNewId(&level);
        OSDelete(&spec);
        if (LocalCreate(top, &spec, &file) != 0) std::abort();
    }
    ~Target() {
        LocalFreeId(level);
        LocalFreeId(top);
        OSDelete(&spec);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
};

// Unpacks one buffer; a refused buffer must leave the state as it was.
bool Unpack(const Target& t, const uint8_t* data, size_t size, uint8_t* state) {
    uint8_t before[256];
    std::memcpy(before, state, 256);
    const bool end = LocalUnpack(data, 0, static_cast<int16_t>(size), state, t.level) != 0;
    const int16_t error = LocalLastError(t.level);
    if (error == kRecordBadArgument && std::memcmp(before, state, 1u + before[0]) != 0)
        std::abort();
    if (end && state[0] != 0) std::abort();
    return end || error != 0;
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    // A cut byte, then the stream.
    const ByteVec big = PackedLevel(3, 20);
    return {ByteVec{0x80} + PackedLevel(1, 2), ByteVec{0x20} + PackedLevel(2, 6),
            ByteVec{0xF0} + ByteVec(big.begin(), big.begin() + std::min<long>(big.size(), 4000))};
}

// The first byte tells where the input is cut into two buffers of one
// stream: the second continues the levels the first left open.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > static_cast<size_t>(kTransferBufferSize)) return 0;
    const Target t;
    const size_t cut = 1 + data[0] * (size - 1) / 256;
    if (LocalPutPtr(t.top, KeyPath{"F"}.data(), t.level) != 0) std::abort();
    uint8_t state[256] = {0};
    // Each buffer in memory of its own size, so that any read past it is seen.
    const std::vector<uint8_t> first(data + 1, data + cut), second(data + cut, data + size);
    if (!Unpack(t, first.data(), first.size(), state))
        Unpack(t, second.data(), second.size(), state);
    if (const int16_t verify = LocalVerify(t.top); verify != kVerifySound) {
        std::fprintf(stderr, "LocalVerify gave %d\n", verify);
        std::abort();
    }
    return 0;
}
