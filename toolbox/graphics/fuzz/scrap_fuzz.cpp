// Fuzz target: the picture and clipboard data that comes from other
// programs and stored containers. The first byte chooses the path:
//   0  a clipboard block another program put under one of the scrap's
//      formats (second byte), read back through ML_GetScrap's rules
//      ("Mac-PICT" trailers, counts in front of the data, CF_TEXT converted);
//   1  a packed DIB in a global block written as PICT by ML_DIBToPict;
//   2  a flattened metafile read by ReadMetaFlat, made a metafile picture
//      and drawn into a bitmap by DrawPictureToBitmap;
//   3  PICT data drawn into a bitmap of its frame by DrawPictureToBitmap.
#include <cstring>
#include <vector>

#include "fuzz_target.h"
#include "plat/control.h"
#include "plat/ui.h"
#include "toolbox/memory.h"
#include "toolbox/picture_conversions.h"
#include "toolbox/ports.h"
#include "toolbox/scrap.h"
#include "win/clipboard.h"
#include "win/memory.h"

const long kFuzzReplayRuns = 1500;

namespace {

// Bitmaps drawn from a frame stay small: the frame's bytes are checked
// against the largest handle already, this keeps each input fast.
constexpr int kLargestSide = 256;

FuzzInput TrailerBlock() {
    return Tagged(0, {0, 0x00, 0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 'P', 'I', 'C', 'T', 0, 12});
}

FuzzInput CountedText() {
    return Tagged(0, {1, 0x20, 0, 0, 0, 'a', '\r', 'b'});
}

FuzzInput WindowsText() {
    return Tagged(0, {2, 'x', 0xE9, '\r', '\n', 'y', 0});
}

FuzzInput Dib() {
    std::vector<uint8_t> dib(40 + 8 + 4 * 4, 0);
    const uint32_t words[] = {40, 4, 4};
    std::memcpy(dib.data(), words, sizeof words);
    dib[12] = 1, dib[14] = 1;  // planes, bit count
    dib[44] = dib[45] = dib[46] = 0xFF;
    for (size_t i = 48; i < dib.size(); ++i) dib[i] = uint8_t(i * 37);
    return Tagged(1, dib);
}

FuzzInput FlatMetafile() {
    HDC dc = CreateMetaFileA(nullptr);
    SetWindowExtEx(dc, 40, 40, nullptr);
    Rectangle(dc, 2, 2, 30, 30);
    HMETAFILE metafile = CloseMetaFile(dc);
    const METAFILEPICT picture{MM_ANISOTROPIC, 1411, 1411, metafile};
    Handle flat = nullptr;
    MemNewHandle(&flat, 0, 0);
    ML_MetaToMetaFlat(nullptr, &picture, flat);
    uint32_t size = 0;
    MemGetHandleSize(flat, &size);
    const std::vector<uint8_t> bytes(*flat, *flat + size);
    MemDisposeHandle(flat);
    DeleteMetaFile(metafile);
    return Tagged(2, bytes);
}

FuzzInput Pict() {
    return Tagged(3, {0, 30, 0, 0, 0, 0, 0,    8, 0, 8, 0x11, 0x01, 0x01, 0, 10, 0,   0,
                      0, 0,  0, 8, 0, 8, 0x31, 0, 1, 0, 1,    0,    6,    0, 6,  0xFF});
}

void ThroughGetScrap(const uint8_t* data, size_t size) {
    if (size < 1) return;
    const OSType types[] = {ScrapType("PICT"), ScrapType("TEXT"), ScrapType("WTXT"),
                            ScrapType("snd ")};
    const OSType type = types[data[0] % 4];
    Boolean prefixed = false;
    const UINT format = ML_MapMacToWinType(type, &prefixed);
    if (!plat::OtherProgramEmptiesClipboard() ||
        !plat::OtherProgramPutsClipboardData(format, std::vector<BYTE>(data + 1, data + size)))
        return;
    Handle h = nullptr;
    if (MemNewHandle(&h, 0, 0) != noErr) return;
    int32_t offset = 0;
    const int32_t got = ML_GetScrap(nullptr, h, type, &offset);
    uint32_t held = 0;
    MemGetHandleSize(h, &held);
    if (got >= 0 && uint32_t(got) != held) __builtin_trap();
    MemDisposeHandle(h);
}

void ThroughDibToPict(const uint8_t* data, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return;
    if (size) std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    Handle pict = nullptr;
    if (MemNewHandle(&pict, 0, 0) == noErr) {
        ML_DIBToPict(nullptr, block, nullptr, pict);
        MemDisposeHandle(pict);
    }
    GlobalFree(block);
}

bool Small(const MetaFlatHeader& h) {
    return h.right - h.left <= kLargestSide && h.bottom - h.top <= kLargestSide;
}

void ThroughMetaFlat(const uint8_t* data, size_t size) {
    MetaFlatHeader header;
    HMETAFILE metafile = nullptr;
    if (ReadMetaFlat(data, size, &header, &metafile) != noErr) return;
    HGLOBAL block = nullptr;
    if (ML_MetaFlatToMeta(nullptr, &header, metafile, &block) == noErr) GlobalFree(block);
    HBITMAP bitmap = nullptr;
    if (Small(header) && DrawPictureToBitmap(nullptr, &header, metafile, nullptr, &bitmap) == noErr)
        DeleteObject(bitmap);
    DeleteMetaFile(metafile);
}

void ThroughPictToBitmap(const uint8_t* data, size_t size) {
    if (size < 10) return;
    Rect frame;
    CopySwapRect(data + 2, &frame);
    if (frame.right - frame.left > kLargestSide || frame.bottom - frame.top > kLargestSide) return;
    Handle pict = nullptr;
    if (MemNewHandle(&pict, uint32_t(size), 0) != noErr) return;
    std::memcpy(*pict, data, size);
    HBITMAP bitmap = nullptr;
    if (ML_PictToBitmap(nullptr, pict, &bitmap) == noErr) DeleteObject(bitmap);
    MemDisposeHandle(pict);
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return {TrailerBlock(), CountedText(), WindowsText(), Dib(), FlatMetafile(), Pict()};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plat::ResetForTest(MakeFuzzRoot());
    MemInitZone();
    QDrawCacheInit();
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x20000) return 0;
    switch (data[0] % 4) {
        case 0:
            ThroughGetScrap(data + 1, size - 1);
            break;
        case 1:
            ThroughDibToPict(data + 1, size - 1);
            break;
        case 2:
            ThroughMetaFlat(data + 1, size - 1);
            break;
        default:
            ThroughPictToBitmap(data + 1, size - 1);
    }
    return 0;
}
