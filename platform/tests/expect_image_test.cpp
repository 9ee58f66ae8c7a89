// qxtest::ExpectImage: tolerances, and what a mismatch leaves behind.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "qxtest/images.h"
#include "qxtest/sandbox.h"

namespace {

class Goldens : public qxtest::Sandbox {};

plat::Image Grey(int width, int height, uint32_t pixel) {
    return plat::Image{width, height,
                       std::vector<uint32_t>(static_cast<size_t>(width * height), pixel)};
}

TEST_F(Goldens, MatchWithinTheTolerances) {
    const std::string golden = root() + "/grey.png";
    ASSERT_TRUE(Grey(100, 20, 0x808080).WritePng(golden));  // an absolute path serves too
    qxtest::ExpectImage(Grey(100, 20, 0x828282), golden);   // 2 per channel
    plat::Image one = Grey(100, 20, 0x808080);
    one.pixels[7] = 0;  // 1 pixel of 2000: 0.05 %
    qxtest::ExpectImage(one, golden);

    struct Case {
        plat::Image image;
        const char* why;
    } mismatches[] = {
        {Grey(100, 20, 0x838080), "pixels"},
        {Grey(99, 20, 0x808080), "size"},
    };
    // Replaces the picture from the table with the golden's own value and three pixels of 2000 set
    // to 0, so that the number of differing pixels causes the failure and not a shift over the
    // whole picture.
    mismatches[0].image.pixels.assign(2000, 0x808080);
    for (int i = 0; i < 3; ++i) mismatches[0].image.pixels[static_cast<size_t>(i)] = 0;  // 0.15 %
    // The macro passes only when the call reports exactly one non-fatal failure whose text
    // contains why.
    for (const Case& c : mismatches)
        EXPECT_NONFATAL_FAILURE(qxtest::ExpectImage(c.image, golden), c.why);
    // The folder carries the suite's and the test's names, so renaming either means changing this
    // path.
    const std::filesystem::path out =
        std::filesystem::path(QX_TEST_OUTPUT) / "Goldens.MatchWithinTheTolerances";
    EXPECT_TRUE(std::filesystem::exists(out / "grey.actual.png"));
    EXPECT_TRUE(std::filesystem::exists(out / "grey.diff.png"));
}

}  // namespace
