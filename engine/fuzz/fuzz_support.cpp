// The fuzz machine: started once per process, removed at exit.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/block_cache.h"
#include "engine/file_layer.h"
#include "engine/records.h"
#include "plat/control.h"

namespace {

std::string root;

void RemoveRoot() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

// Writes the seeds into the folder and ends the process.
void WriteSeeds(const char* folder) {
    std::filesystem::create_directories(folder);
    const std::vector<FuzzInput> seeds = FuzzSeeds();
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(std::string(folder) + "/seed" + std::to_string(i), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[i].data()),
                  static_cast<std::streamsize>(seeds[i].size()));
    }
    std::exit(0);
}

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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("QX_FUZZ_WRITE_SEEDS")) WriteSeeds(folder);
    std::string tmpl = (std::filesystem::temp_directory_path() / "qxfuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    std::atexit(RemoveRoot);
    plat::ResetForTest(root);
    InitAssistsCallbacks(nullptr);  // progress polls answer "go on"
    OSInitSupport(nullptr, nullptr);
    if (InitCachePart1() != 1 || InitVEZE(320) != 1) std::abort();
    return 0;
}
