// Goldens: per-pixel comparison with a channel tolerance and a share of
// pixels allowed to differ.
#include "qxtest/images.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace qxtest {
namespace {

int Channel(uint32_t p, int shift) {
    return static_cast<int>(p >> shift & 0xFF);
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
    return true;
}

std::filesystem::path OutputFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    for (char& c : name)
        if (c == '/') c = '_';
    return std::filesystem::path(QX_TEST_OUTPUT_DIR) / name;
}

}  // namespace

void ExpectImage(const plat::Image& image, const std::string& golden, ImageTolerance tolerance) {
    const std::filesystem::path path = std::filesystem::path(QX_SOURCE_DIR) / golden;
    const char* update = std::getenv("QX_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(image.WritePng(path.string())) << "cannot write " << path;
        return;
    }
    const auto want = plat::Image::ReadPng(path.string());
    if (!want) {
        ADD_FAILURE() << "no golden " << path << " (QX_UPDATE_GOLDENS=1 writes it)";
        return;
    }
    size_t differing = 0;
    plat::Image diff = image;
    const bool sameSize = want->width == image.width && want->height == image.height;
    if (sameSize) {
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            const uint32_t p = image.pixels[i];
            if (Near(p, want->pixels[i], tolerance.channel)) {
                const uint32_t g = static_cast<uint32_t>(
                    (Channel(p, 16) + Channel(p, 8) + Channel(p, 0)) / 6 + 128);
                diff.pixels[i] = g << 16 | g << 8 | g;
            } else {
                ++differing;
                diff.pixels[i] = 0xFF0000;
            }
        }
    }
    const double share = image.pixels.empty() ? 0.0
                                              : static_cast<double>(differing) /
                                                    static_cast<double>(image.pixels.size());
    if (sameSize && share <= tolerance.differing) return;
    const std::filesystem::path out = OutputFolder();
    std::filesystem::create_directories(out);
    const std::string stem = path.stem().string();
    image.WritePng((out / (stem + ".actual.png")).string());
    if (sameSize) diff.WritePng((out / (stem + ".diff.png")).string());
    ADD_FAILURE() << "image differs from " << golden << ": "
                  << (sameSize
                          ? std::to_string(differing) + " pixels"
                          : "size " + std::to_string(image.width) + "x" +
                                std::to_string(image.height) + " against " +
                                std::to_string(want->width) + "x" + std::to_string(want->height))
                  << "; see " << out;
}

}  // namespace qxtest
