// The GIF and JPEG fuzz targets' seeds: the image corpus the picture tests
// check against outside decoders (toolbox/graphics/tests/corpus/), and the
// off-screen drawing of what they decode.
#pragma once

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "offscreen_port.h"
#include "toolbox/pictures.h"

inline std::vector<FuzzInput> CorpusSeeds(const std::vector<std::string>& names) {
    std::vector<FuzzInput> seeds;
    for (const std::string& name : names) {
        std::ifstream in(std::string(QX_SOURCE_ROOT) + "/toolbox/graphics/tests/corpus/" + name,
                         std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

// The input's bytes in a new handle; null when memory is short.
inline Handle InputHandle(const uint8_t* data, size_t size) {
    Handle h = nullptr;
    if (MemNewHandle(&h, static_cast<uint32_t>(size), 0) != noErr) return nullptr;
    if (size) std::memcpy(*h, data, size);
    return h;
}

// The off-screen port the pictures are drawn into.
inline GrafPort& ImagePort() {
    static GrafPort port;
    return port;
}

// Draws the picture (when there is one) onto the whole port and frees it.
inline void DrawAndDispose(Handle pict) {
    if (!pict) return;
    const Rect destination{0, 0, 64, 64};
    ML_DrawPicture(&ImagePort(), pict, &destination);
    MemDisposeHandle(pict);
}

// Each image target's start (this header is included by the one source of
// each target): the seeds written when asked, then the port opened.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    OpenOffscreenPort(ImagePort());
    return 0;
}
