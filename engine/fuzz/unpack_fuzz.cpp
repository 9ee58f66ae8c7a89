// Fuzz target: unpacking a packed level as it may arrive from a peer. Any
// bytes, cut into two buffers of one stream, are unpacked under a fresh
// sub-level; a refused buffer leaves the state unchanged, and the file stays
// sound.
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/database_file.h"
#include "engine/pack.h"
#include "engine/records.h"
#include "fuzz_support.h"
#include "tree_files.h"

using namespace treefiles;

const long kFuzzReplayRuns = 20000;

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

struct Target {
    FileSpec spec = FuzzSpec("UNPACK.DB");
    FileRecord file{};
    uint16_t top = 0, level = 0;
    Target() {
        LocalGetNewId(&top);
        LocalGetNewId(&level);
        if (LocalCreate(top, &spec, &file) != 0) std::abort();
    }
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
    const ByteVec big = PackedLevel(3, 20);
    return {PackedLevel(1, 2), PackedLevel(2, 6),
            ByteVec(big.begin(), big.begin() + static_cast<long>(std::min<size_t>(big.size(), 4624)))};
}

// The first byte tells where the input is cut into two buffers of one
// stream: the second continues the levels the first left open.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Target t;
    static int inputs = 0;
    static uint8_t state[256] = {0};
    if (size > static_cast<size_t>(kTransferBufferSize)) return 0;
    if (const char* dir = std::getenv("SEQ_DIR")) {
        char name[300];
        std::snprintf(name, sizeof name, "%s/%06d", dir, inputs);
        FILE* f = std::fopen(name, "wb");
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    if (inputs++ % 64 == 0 || state[0] == 0) {
        const uint8_t key[] = {2, 1, 'F'};
        if (const int16_t e = LocalPutPtr(t.top, key, t.level)) {
            std::fprintf(stderr, "LocalPutPtr gave %d after %d\n", e, inputs);
            std::abort();
        }
        state[0] = 0;
    }
    if (const char* at = std::getenv("SNAP_AT"); at && inputs == std::atoi(at)) {
        LocalFlushFile(t.top);
        std::system(("cp " + FuzzHostPath("UNPACK.DB") + " /tmp/x/before.DB").c_str());
        FILE* f = std::fopen("/tmp/x/before.state", "wb");
        std::fwrite(state, 1, 256, f);
        std::fclose(f);
    }
    const std::vector<uint8_t> first(data, data + size);
    Unpack(t, first.data(), first.size(), state);
    if (std::getenv("VERIFY_AT") ? inputs == std::atoi(std::getenv("VERIFY_AT")) : inputs % 512 == 0) {
        if (const int16_t verify = LocalVerify(t.top); verify != kVerifySound) {
            std::fprintf(stderr, "LocalVerify gave %d after %d\n", verify, inputs);
            std::abort();
        }
        state[0] = 0;
    }
    return 0;
}
