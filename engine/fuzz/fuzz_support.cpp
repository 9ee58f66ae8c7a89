// The fuzz machine: started once per process, removed at exit.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/block_cache.h"
#include "engine/file_layer.h"
#include "engine/records.h"
#include "plat/control.h"

namespace {

std::string root;

}  // namespace

FileSpec FuzzSpec(const char* name) {
    FileSpec s{};
    const size_t n = std::char_traits<char>::length(name);
    s.bytes[0] = static_cast<uint8_t>(n);
    std::copy(name, name + n, s.bytes + 1);
    SetFileSpecKind(&s, kFileSpecLocal);
    SetFileSpecFolder(&s, "C:\\");
    return s;
}

std::string FuzzHostPath(const char* name) {
    return root + "/" + name;
}

// The machine starts before the seeds are written: some targets make their
// seeds with the engine.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    root = MakeFuzzRoot();
    plat::ResetForTest(root);
    InitAssistsCallbacks(nullptr);  // progress polls answer "go on"
    OSInitSupport(nullptr, nullptr);
    if (InitCachePart1() != 1 || InitVEZE(320) != 1) std::abort();
    WriteSeedsIfAsked();
    return 0;
}
