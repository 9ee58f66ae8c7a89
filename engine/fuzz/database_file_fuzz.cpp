// Fuzz target: damaged database files. Any bytes, written as a fresh file
// for each input, are opened for writing and used as a host would: reads,
// walks over every level, LocalVerify, a few puts and deletes, and
// LocalCompress; then the same bytes are rebuilt. No call may crash, loop
// or read outside its buffers, and a rebuild that succeeds leaves a sound
// file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/database_file.h"
#include "engine/key_path.h"
#include "engine/long_values.h"
#include "engine/rebuild.h"
#include "engine/records.h"
#include "fuzz_support.h"
#include "toolbox/memory.h"

const long kFuzzReplayRuns = 1500;

namespace {

constexpr const char* kFileName = "FILES.DB";
constexpr const char* kRebuiltName = "REBUILT.DB";
constexpr int kLevelDepth = 3;    // sub-levels walked below the top level
constexpr int kWalkSteps = 4000;  // entries walked per input at most

std::string Name(int i) {
    return "a" + std::to_string(1000 + i);
}

struct Handles {
    uint16_t top = 0;
    uint16_t levels[kLevelDepth] = {};
    Handles() {
        LocalGetNewId(&top);
        for (uint16_t& h : levels) LocalGetNewId(&h);
    }
};

Handles& Ids() {
    static Handles handles;
    return handles;
}

void Write(const char* name, const uint8_t* data, size_t size) {
    std::ofstream out(FuzzHostPath(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

FuzzInput Read(const char* name) {
    std::ifstream in(FuzzHostPath(name), std::ios::binary);
    return FuzzInput(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int16_t Put(uint16_t h, const KeyPath& key, size_t bytes, uint8_t fill) {
    const std::vector<uint8_t> value(bytes, fill);
    const uint16_t length = static_cast<uint16_t>(bytes);
    return LocalPut(h, key.data(), value.data(), &length);
}

// A value longer than an entry holds, in the long form (a sub-level of pieces).
int16_t PutLong(uint16_t h, const KeyPath& key, uint32_t bytes) {
    Handle memory = nullptr;
    MemNewHandle(&memory, bytes, 1);
    std::memset(*memory, 'L', bytes);
    BigValueParams p{};
    p.length = static_cast<int32_t>(bytes);
    p.key = key.data();
    p.handle = memory;
    p.memoryKind = kBigMemoryHandle;
    p.engineHandle = h;
    const int16_t result = LocalBigPut(&p);
    MemDisposeHandle(memory);
    return result;
}

void GetLong(uint16_t h, const KeyPath& key) {
    BigValueParams p{};
    p.key = key.data();
    p.memoryKind = kBigMemoryHandle;
    p.engineHandle = h;
    p.tryPlain = 1;
    LocalBigGet(&p);
    if (p.handle) MemDisposeHandle(p.handle);
}

// LocalNext over the level of handle h, entering each sub-level met with
// the handle of the next depth. Counts the steps taken against the budget.
void Walk(uint16_t h, int depth, int* steps) {
    uint8_t key[kReturnedKeyRoom], value[1024];
    uint16_t length = 0;
    while (*steps < kWalkSteps && LocalNext(h, key, value, &length)) {
        ++*steps;
        const bool subLevel = length == 0 && value[0] == 2;
        if (subLevel && depth < kLevelDepth) {
            const uint16_t inner = Ids().levels[depth];
            if (LocalGetPtr(h, key, inner)) Walk(inner, depth + 1, steps);
        }
    }
}

// The host's work on an opened file.
void Use(uint16_t h) {
    int steps = 0;
    Walk(h, 0, &steps);
    uint8_t value[1024];
    uint16_t length = 0;
    for (int i = 0; i < 4; ++i) LocalGet(h, KeyPath{Name(i * 7)}.data(), value, &length);
    LocalGet(h, KeyPath{"n", "1", "x"}.data(), value, &length);
    GetLong(h, KeyPath{"long"});
    uint8_t previous[kReturnedKeyRoom];
    for (int i = 0; i < 20 && LocalPrev(h, previous, value, &length); ++i) {
    }
    LocalVerify(h);
    Put(h, KeyPath{Name(3)}, 300, 'p');
    Put(h, KeyPath{"n", "2", "y"}, 40, 'q');
    Put(h, KeyPath{"z"}, 900, 'r');
    LocalDelete(h, KeyPath{Name(5)}.data());
    LocalDelete(h, KeyPath{"n", "1"}.data());
    LocalCompress(h);
    LocalVerify(h);
}

// A rebuild that succeeds leaves a file that opens and checks sound; one
// that fails leaves none.
void Rebuild() {
    FileSpec damaged = FuzzSpec(kFileName), rebuilt = FuzzSpec(kRebuiltName);
    RebuildCounts counts{};
    ProgressRef progress = nullptr;
    const int16_t result = HBRebuildFile(&progress, &damaged, &rebuilt, &counts);
    if (result != 0) {
        if (OSExists(&rebuilt)) std::abort();
        return;
    }
    FileRecord file{};
    const uint16_t h = Ids().top;
    if (const int16_t open = LocalOpen(h, &rebuilt, &file, 0); open != 0) {
        std::fprintf(stderr, "the rebuilt file does not open: %d\n", open);
        std::abort();
    }
    if (const int16_t verify = LocalVerify(h); verify != kVerifySound) {
        std::fprintf(stderr, "the rebuilt file checks %d\n", verify);
        std::abort();
    }
    LocalClose(h);
    OSDelete(&rebuilt);
}

// A file the engine writes, closed, as bytes.
FuzzInput Made(void (*fill)(uint16_t)) {
    FileSpec spec = FuzzSpec(kFileName);
    FileRecord file{};
    const uint16_t h = Ids().top;
    OSDelete(&spec);
    if (LocalCreate(h, &spec, &file) != 0) std::abort();
    fill(h);
    LocalClose(h);
    FuzzInput bytes = Read(kFileName);
    OSDelete(&spec);
    return bytes;
}

// A few records, nested levels, a value of most of a block and a long one.
void Small(uint16_t h) {
    for (int i = 0; i < 4; ++i) Put(h, KeyPath{Name(i)}, 20 + 30 * size_t(i), 'v');
    Put(h, KeyPath{"n", "1", "x"}, 10, 'w');
    Put(h, KeyPath{"n", "1", "y"}, 0, 0);
    Put(h, KeyPath{"n", "2", "x", "deep"}, 5, 'd');
    Put(h, KeyPath{"m"}, 800, 'm');
    PutLong(h, KeyPath{"long"}, 1500);
}

// Leaves under an index level, and a free chain: records deleted from the
// middle, their leaves joined.
void Indexed(uint16_t h) {
    for (int i = 0; i < 40; ++i) Put(h, KeyPath{Name(i)}, 200, 'i');
    Put(h, KeyPath{"n", "1", "x"}, 10, 'w');
    for (int i = 10; i < 28; ++i) LocalDelete(h, KeyPath{Name(i)}.data());
    LocalSqueeze(h);
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return {Made(Small), Made(Indexed)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Write(kFileName, data, size);
    FileSpec spec = FuzzSpec(kFileName);
    FileRecord file{};
    const uint16_t h = Ids().top;
    if (LocalOpen(h, &spec, &file, 0) == 0) {
        Use(h);
        LocalClose(h);
    }
    Write(kFileName, data, size);
    Rebuild();
    OSDelete(&spec);
    return 0;
}
