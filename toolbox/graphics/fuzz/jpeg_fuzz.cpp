// Fuzz target: JPEG data as it arrives from database containers, the
// clipboard and the web, measured by JPEGRect and turned into PICT by
// JPEGtoPICT at the depths of 1-, 4-, 8- and 32-bit screens, at its own
// size and for a small target; every picture made (the error picture
// among them) is drawn into an off-screen port.
#include "image_seeds.h"
#include "toolbox/image_pictures.h"

const long kFuzzReplayRuns = 300;

namespace {

GrafPort port;
// Images beyond this many pixels are decoded only for the small target
// (at 1/8 scale), which keeps every input well inside the time limit.
constexpr int32_t kWholeLimit = 1 << 18;

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return CorpusSeeds(
        {"colour.jpg", "grey.jpg", "progressive.jpg", "restart.jpg", "truncated.jpg"});
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    OpenOffscreenPort(port);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    Handle jpeg = InputHandle(data, size);
    if (!jpeg) return 0;
    Rect frame{};
    JPEGRect(jpeg, &frame);
    const bool whole = int32_t(frame.right) * int32_t(frame.bottom) <= kWholeLimit;
    const Rect target{0, 0, 63, 63};
    static const int16_t kDepths[] = {1, 4, 8, 32};
    for (const int16_t& depth : kDepths) {
        if (whole) DrawAndDispose(port, JPEGtoPICT(jpeg, nullptr, &depth));
        DrawAndDispose(port, JPEGtoPICT(jpeg, &target, &depth));
    }
    MemDisposeHandle(jpeg);
    return 0;
}
