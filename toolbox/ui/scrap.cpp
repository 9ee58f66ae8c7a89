// The scrap over the clipboard, least form: emptying and putting text.
#include "toolbox/scrap.h"

#include <cstring>
#include <utility>

#include "toolbox/intl_text.h"
#include "win/clipboard.h"
#include "win/memory.h"

namespace {

HWND OwnerOf(const ScrapRecord* scrap) {
    return scrap ? scrap->owner : nullptr;
}

// A shareable movable block of the given size, filled by fill; none when
// memory runs out.
template <typename Fill>
HGLOBAL NewBlock(SIZE_T size, Fill fill) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (!block) return nullptr;
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    fill(bytes);
    GlobalUnlock(block);
    return block;
}

// "Mac-TEXT": the 32-bit count in memory order, then the text as it is.
HGLOBAL MacTextBlock(int32_t count, const uint8_t* text) {
    return NewBlock(sizeof(int32_t) + SIZE_T(count), [&](uint8_t* bytes) {
        std::memcpy(bytes, &count, sizeof count);
        if (count > 0) std::memcpy(bytes + sizeof count, text, size_t(count));
    });
}

// CF_TEXT: each character mapped to the Windows set, each CR followed by
// an LF, a zero at the end.
HGLOBAL WinTextBlock(int32_t count, const uint8_t* text) {
    int32_t returns = 0;
    for (int32_t i = 0; i < count; ++i) returns += text[i] == '\r' ? 1 : 0;
    return NewBlock(SIZE_T(count + returns + 1), [&](uint8_t* bytes) {
        int32_t at = 0;
        for (int32_t i = 0; i < count; ++i) {
            unsigned char c = text[i];
            MapText(&c, 1, kMapMacToWin, 0);
            bytes[at++] = c;
            if (text[i] == '\r') bytes[at++] = '\n';
        }
        bytes[at] = 0;
    });
}

}  // namespace

QXTOOLS_API OSErr ML_ZeroScrap(const ScrapRecord* scrap) {
    if (!OpenClipboard(OwnerOf(scrap))) return kScrapBusy;
    const BOOL emptied = EmptyClipboard();
    CloseClipboard();
    return emptied ? OSErr(noErr) : kScrapBusy;
}

QXTOOLS_API OSErr ML_PutScrapTEXT(const ScrapRecord* scrap, int32_t count, const void* text) {
    if (count < 0) return paramErr;
    const auto* bytes = static_cast<const uint8_t*>(text);
    if (!OpenClipboard(OwnerOf(scrap))) return kScrapBusy;
    OSErr result = noErr;
    const UINT macText = RegisterClipboardFormatA("Mac-TEXT");
    HGLOBAL mac = MacTextBlock(count, bytes);
    HGLOBAL win = WinTextBlock(count, bytes);
    if (!mac || !win) {
        result = memFullErr;
        if (mac) GlobalFree(mac);
        if (win) GlobalFree(win);
    } else {
        // The clipboard takes each block it accepts; one it refuses stays ours.
        for (const auto& [format, block] : {std::pair{macText, mac}, std::pair{UINT(CF_TEXT), win}})
            if (!SetClipboardData(format, block)) {
                GlobalFree(block);
                result = kScrapBusy;
            }
    }
    CloseClipboard();
    return result;
}
