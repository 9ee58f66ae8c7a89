// Seeds written for libFuzzer's corpus; the targets' machine folders.
#include "fuzz_target.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Kept at namespace scope because an atexit handler takes no arguments; it holds one path, so call
// MakeFuzzRoot once per process.
std::string root;

void RemoveRoot() {
    // The error_code overload keeps a failed removal from throwing, which would terminate the
    // process during exit.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

std::filesystem::path Scratch() {
    std::error_code ec;
    // A set TMPDIR falls through to temp_directory_path, which reads it.
    if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

}  // namespace

std::string MakeFuzzRoot() {
    std::string tmpl = (Scratch() / "qxfuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl then holds the real name.
    if (!mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    std::atexit(RemoveRoot);
    return root;
}

void WriteSeedsIfAsked() {
    const char* folder = std::getenv("QX_FUZZ_WRITE_SEEDS");
    if (!folder) return;
    std::filesystem::create_directories(folder);
    const std::vector<FuzzInput> seeds = FuzzSeeds();
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(std::string(folder) + "/seed" + std::to_string(i), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[i].data()),
                  static_cast<std::streamsize>(seeds[i].size()));
    }
    std::exit(0);
}
