// qxdump FILE: prints a database file's tree (blocks, levels, keys and
// values as hex and text), the faults the structural check finds, and what
// the engine's LocalVerify answers for the file (opened read-only).
// Options: --values N shows N bytes of each value (0: whole values);
// --no-verify skips LocalVerify. Exit code 0 for a sound file, 1 when a
// fault was found, 2 when the file could not be read.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/block_cache.h"
#include "engine/database_file.h"
#include "engine/file_layer.h"
#include "engine/records.h"
#include "tree_dump.h"

namespace {

int Verify(const std::filesystem::path& path) {
    // Z: is the Linux root.
    const std::string folder = "Z:" + path.parent_path().string() + "/";
    const std::string name = path.filename().string();
    FileSpec spec{};
    spec.bytes[0] = static_cast<uint8_t>(name.size());
    std::memcpy(spec.bytes + 1, name.data(), name.size());
    SetFileSpecKind(&spec, kFileSpecLocal);
    std::string windowsFolder = folder;
    for (char& c : windowsFolder)
        if (c == '/') c = '\\';
    SetFileSpecFolder(&spec, windowsFolder);

    OSInitSupport(nullptr, nullptr);
    InitCachePart1();
    InitVEZE(320);
    uint16_t handle = 0;
    LocalGetNewId(&handle);
    FileRecord file{};
    int result = LocalOpen(handle, &spec, &file, 'r');
    if (result == 0) {
        result = LocalVerify(handle);
        std::printf("LocalVerify: %d%s\n", result,
                    result == kVerifySound        ? " (sound)"
                    : result == kVerifyBroken     ? " (length or leaf chain wrong)"
                    : result == kVerifyIncomplete ? " (not completely checked)"
                                                  : " (file error)");
    } else {
        std::printf("LocalOpen: %d\n", result);
    }
    LocalFreeId(handle);
    DisposeVEZE();
    DisposeCache();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    qxdump::DumpOptions options;
    bool verify = true;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--values" && i + 1 < argc) {
            options.valueBytes = std::stoul(argv[++i]);
        } else if (a == "--no-verify") {
            verify = false;
        } else if (file.empty() && a[0] != '-') {
            file = a;
        } else {
            std::fprintf(stderr, "usage: qxdump [--values N] [--no-verify] FILE\n");
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: qxdump [--values N] [--no-verify] FILE\n");
        return 2;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qxdump: cannot read %s\n", file.c_str());
        return 2;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    const qxdump::Image image(std::move(bytes));
    std::cout << qxdump::DumpTree(image, options);
    const auto problems = qxdump::CheckTree(image);
    for (const std::string& p : problems) std::cout << "fault: " << p << "\n";
    if (problems.empty()) std::cout << "structure: sound\n";
    const int verified = verify ? Verify(std::filesystem::absolute(file)) : 0;
    return problems.empty() && verified == 0 ? 0 : 1;
}
