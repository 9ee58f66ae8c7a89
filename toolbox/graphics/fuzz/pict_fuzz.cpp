// Fuzz target: PICT data as it arrives from the clipboard and database
// containers, drawn by ML_DrawPicture into an off-screen port (a device
// port on a 64 x 64 memory bitmap), scaled onto the whole port. Every read is
// bounded by the handle, which holds exactly the input.
#include <cstring>
#include <vector>

#include "fuzz_target.h"
#include "graphics/tests/pict_bytes.h"
#include "offscreen_port.h"
#include "toolbox/memory.h"
#include "toolbox/pictures.h"
#include "toolbox/ports.h"

const long kFuzzReplayRuns = 1500;

namespace {

using qxtest::PictBytes;

FuzzInput Shapes() {
    PictBytes b(0, 0, 32, 32);
    b.Clip(0, 0, 32, 32).Op(0x07).Word(2).Word(2).Op(0x30).Rect(2, 2, 20, 20);
    b.Op(0x0B).Word(4).Word(4).Op(0x41).Rect(5, 5, 30, 30).Op(0x50).Rect(1, 1, 9, 9);
    // The 22 is the polygon's size in bytes and must follow any change to it: the size word itself
    // (2), the bounds (8) and three points of 4 bytes (12).
    b.Op(0x60).Rect(3, 3, 29, 29).Word(45).Word(90).Op(0x70).Word(22).Rect(0, 0, 30, 30);
    b.Word(0).Word(0).Word(30).Word(10).Word(10).Word(30);
    b.Op(0x20).Word(1).Word(1).Word(30).Word(25).Op(0x22).Word(4).Word(4).Bytes({5, 0xFB});
    // A shape region of two lines of inversion points.
    b.Op(0x81).Word(28).Rect(2, 2, 20, 20).Word(2).Word(2).Word(10).Word(0x7FFF);
    b.Word(20).Word(2).Word(10).Word(0x7FFF).Word(0x7FFF);
    return b.End();
}

FuzzInput Texts() {
    PictBytes b(0, 0, 32, 32, 2);
    b.Clip(0, 0, 32, 32).Op(0x2C).Word(8).Word(400).Text("Arial").Op(0x03).Word(400);
    b.Op(0x0D).Word(9).Op(0x28).Word(12).Word(1).Text("Fuzz").Op(0x29).Byte(3).Text("ab");
    b.Op(0x2A).Byte(9).Text("c").Op(0x2B).Byte(1).Byte(1).Text("de").Op(0xA0).Word(182);
    // The 2 after the 100 counts the data bytes that follow, so the two must change together.
    b.Op(0xA1).Word(100).Word(2).Bytes({1, 2}).Op(0x1A).Word(0xFFFF).Word(0).Word(0);
    return b.End();
}

FuzzInput PixelMaps() {
    PictBytes b(0, 0, 8, 8, 2);
    b.Clip(0, 0, 8, 8).Op(0x98).Word(0x8008).Rect(0, 0, 4, 8).Word(0).Word(0).Long(0);
    b.Long(72 << 16).Long(72 << 16).Word(0).Word(8).Word(1).Word(8).Long(0).Long(0).Long(0);
    b.Long(0).Word(0).Word(1).Word(0).Word(0).Word(0).Word(0);
    b.Word(1).Word(0xFFFF).Word(0x8000).Word(0);
    b.Rect(0, 0, 4, 8).Rect(0, 0, 4, 8).Word(1);
    // Each row is a byte count (2) and one PackBits run: 0xF9 is -7, which repeats the next byte 1
    // + 7 = 8 times, a full row of 8 pixels. The index y & 1 alternates between the table's two
    // colours.
    for (int y = 0; y < 4; ++y) b.Byte(2).Bytes({0xF9, y & 1});
    b.Op(0x9A).Long(0xFF).Word(0x8010).Rect(0, 0, 2, 4).Word(0).Word(4).Long(0);
    b.Long(72 << 16).Long(72 << 16).Word(16).Word(32).Word(3).Word(8).Long(0).Long(0).Long(0);
    b.Rect(0, 0, 2, 4).Rect(4, 4, 6, 8).Word(0);
    // The count of 13 covers the run byte, 11, and the 11 + 1 = 12 literal bytes it announces:
    // three components for four pixels.
    for (int y = 0; y < 2; ++y) b.Byte(13).Bytes({11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    b.Op(0x90).Word(2).Rect(0, 0, 2, 16).Rect(0, 0, 2, 16).Rect(0, 0, 2, 8).Word(3);
    // Rows of 2 bytes are too short for PackBits, so both rows stand as plain bytes without
    // counts.
    b.Bytes({0xF0, 0x0F, 0x0F, 0xF0});
    return b.End();
}

GrafPort port;

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return {Shapes(), Texts(), PixelMaps()};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    // This also makes the memory zone, so it must come before the first input asks for a handle.
    OpenOffscreenPort(port);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    Handle pict = nullptr;
    if (MemNewHandle(&pict, static_cast<uint32_t>(size), 0) != noErr) return 0;
    std::memcpy(*pict, data, size);
    // The seeds with a 32 x 32 frame are drawn at twice their size, the 8 x 8 one at eight times.
    const Rect destination{0, 0, 64, 64};
    ML_DrawPicture(&port, pict, &destination);
    MemDisposeHandle(pict);
    return 0;
}
