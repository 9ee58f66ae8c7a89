// Fuzz target: JPEG data as it arrives from database containers, the
// clipboard and the web, measured by JPEGRect and turned into PICT by
// JPEGtoPICT at the depths of 1-, 4-, 8- and 32-bit screens, at its own
// size and for a small target; every picture made (the error picture
// among them) is drawn into an off-screen port.
#include "image_seeds.h"
#include "toolbox/image_pictures.h"

const long kFuzzReplayRuns = 150;

namespace {

// Images beyond this many pixels are decoded only for the small target
// (at 1/8 scale), and beyond the second only once, at 32 bits (their
// pictures mostly pass the picture limit and are refused early): every
// input stays well inside the time limit.
constexpr int64_t kWholeLimit = 1 << 18;
constexpr int64_t kScaledLimit = 1 << 24;

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return CorpusSeeds(
        {"colour.jpg", "grey.jpg", "progressive.jpg", "restart.jpg", "truncated.jpg"});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    Handle jpeg = InputHandle(data, size);
    if (!jpeg) return 0;
    Rect frame{};
    JPEGRect(jpeg, &frame);
    const int64_t area = int64_t(frame.right) * frame.bottom;
    const Rect target{0, 0, 63, 63};
    static const int16_t kDepths[] = {1, 4, 8, 32};
    for (const int16_t& depth : kDepths) {
        if (area <= kWholeLimit) DrawAndDispose(JPEGtoPICT(jpeg, nullptr, &depth));
        if (area <= kScaledLimit || depth == 32) DrawAndDispose(JPEGtoPICT(jpeg, &target, &depth));
    }
    MemDisposeHandle(jpeg);
    return 0;
}
