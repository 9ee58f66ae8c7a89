// Seeds written for libFuzzer's corpus.
#include "fuzz_target.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
