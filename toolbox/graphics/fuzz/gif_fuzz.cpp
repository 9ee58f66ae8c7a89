// Fuzz target: GIF data as it arrives from database containers, the
// clipboard and the web, turned into PICT by GIFtoPICT and measured by
// GIFRect; every picture made is drawn into an off-screen port. The handle
// holds exactly the input.
#include "image_seeds.h"
#include "toolbox/image_pictures.h"

const long kFuzzReplayRuns = 1500;

std::vector<FuzzInput> FuzzSeeds() {
    return CorpusSeeds({"plain.gif", "interlaced.gif", "no_table.gif", "narrow.gif", "animated.gif",
                        "magick.gif", "local_table.gif"});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    Handle gif = InputHandle(data, size);
    if (!gif) return 0;
    Rect frame{};
    GIFRect(gif, &frame);
    DrawAndDispose(GIFtoPICT(gif));
    MemDisposeHandle(gif);
    return 0;
}
