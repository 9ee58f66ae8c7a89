// The Picture window's drawing (picture_viewer.h).
#include "picture_viewer.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "toolbox/image_pictures.h"
#include "toolbox/memory.h"
#include "toolbox/picture_conversions.h"
#include "toolbox/pictures.h"
#include "toolbox/ports.h"

namespace qxdesk {
namespace {

// A file's PICT data begins with a version opcode at byte 10 (0x11 of
// version 1, or 0x0011 of version 2); a file with a header has it at 522.
bool VersionAt(const std::string& data, size_t at) {
    return data.size() > at + 1 && (static_cast<uint8_t>(data[at]) == 0x11 ||
                                    (data[at] == 0 && static_cast<uint8_t>(data[at + 1]) == 0x11));
}

// JPEG or GIF file data as PICT (a JPEG at its own size in direct colour);
// empty when the GIF gives none.
std::string ImagePict(const std::string& data, bool jpeg) {
    Handle image = nullptr;
    if (MemNewHandle(&image, static_cast<uint32_t>(data.size()), 0) != noErr) return {};
    std::memcpy(*image, data.data(), data.size());
    Handle pict = jpeg ? JPEGtoPICT(image, nullptr, nullptr) : GIFtoPICT(image);
    MemDisposeHandle(image);
    if (!pict) return {};
    uint32_t size = 0;
    MemGetHandleSize(pict, &size);
    std::string out(*pict, size);
    MemDisposeHandle(pict);
    return out;
}

// Frames, an oval, text and a pattern, recorded once into a picture.
Handle RecordSample(GrafPtr port) {
    const Rect frame{0, 0, 120, 90};
    Handle picture = ML_OpenPicture(port, &frame);
    if (!picture) return nullptr;
    const Rect box{4, 4, 116, 86}, oval{20, 14, 100, 60};
    const Pattern grey{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    ML_PenSize(port, 2, 2);
    ML_FrameRect(port, &box);
    ML_FillOval(port, &oval, &grey);
    ML_TextSize(port, 12);
    ML_MoveTo(port, 14, 78);
    ML_DrawText(port, "Recorded", 0, 8);
    ML_ClosePicture(port, picture);
    return picture;
}

// The sample, recorded on the window's port at its first drawing.
Handle Recorded(GrafPtr port) {
    static Handle recorded = RecordSample(port);
    return recorded;
}

}  // namespace

OSErr CopyPictureViewer(GrafPtr port, const ScrapRecord* scrap) {
    Handle recorded = Recorded(port);
    if (!recorded) return memFullErr;
    OSErr result = ML_ZeroScrap(scrap);
    if (result == noErr) result = ML_PutScrapPicMeta(scrap, recorded);
    Handle pict = nullptr;
    if (result == noErr && MemNewHandle(&pict, 0, 0) != noErr) result = memFullErr;
    if (result == noErr) {
        const auto* record = reinterpret_cast<const PictureRecord*>(*recorded);
        result = ML_MetaToPict(scrap, &record->metafile, pict);
        if (result == noErr) result = ML_PutScrapPICT(scrap, pict);
        MemDisposeHandle(pict);
    }
    return result;
}

std::string PastedPict(const ScrapRecord* scrap) {
    Handle h = nullptr;
    if (MemNewHandle(&h, 0, 0) != noErr) return {};
    int32_t offset = 0;
    const int32_t size = ML_GetScrap(scrap, h, ScrapType("PICT"), &offset);
    std::string data = size > 0 ? std::string(*h, size_t(size)) : std::string();
    MemDisposeHandle(h);
    return data;
}

std::string ReadPictFile(const std::string& linuxPath) {
    std::ifstream in(linuxPath, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), {});
    const bool jpeg = data.size() > 2 && static_cast<uint8_t>(data[0]) == 0xFF &&
                      static_cast<uint8_t>(data[1]) == 0xD8;
    if (jpeg || data.rfind("GIF", 0) == 0) return ImagePict(data, jpeg);
    if (!VersionAt(data, 10) && VersionAt(data, 522)) data.erase(0, 512);
    return data;
}

void DrawPictureViewer(GrafPtr port, const std::string& pict) {
    const Rect& r = port->portRect;
    const int16_t middle = static_cast<int16_t>((r.left + r.right) / 2);
    Handle data = nullptr;
    if (!pict.empty() && MemNewHandle(&data, static_cast<uint32_t>(pict.size()), 0) == noErr) {
        std::memcpy(*data, pict.data(), pict.size());
        const Rect left{r.left, r.top, middle, r.bottom};
        ML_DrawPicture(port, data, &left);
        MemDisposeHandle(data);
    }
    if (Handle recorded = Recorded(port)) {
        const Rect right{middle, r.top, r.right, r.bottom};
        ML_DrawMetaFile(port, reinterpret_cast<PictureRecord*>(*recorded), &right);
    }
}

}  // namespace qxdesk
