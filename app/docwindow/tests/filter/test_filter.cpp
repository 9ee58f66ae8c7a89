// A graphic import filter library for the picture import's tests, loaded
// from the filters folder as the program loads any filter. What it answers
// depends on the extra text the settings give it and on the file's first
// bytes:
//   extra "old"          information answers version 1
//   file "CANCEL"        the user cancelled (5310)
//   file "NOMEM"         out of memory (5311)
//   file "LIAR"          metafile bits whose header claims more than the block
//   file "TIFF..."       a picture 200 x 100 units at 100 units per inch
//   anything else        a picture 100 x 100
// The options dialog answers "cancelled" when the extra text is "ask".
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "win/memory.h"
#include "win/modules.h"
#include "win/windows.h"

namespace {

constexpr int16_t kVersion = 2;
constexpr size_t kPathAt = 10, kBoxAt = sizeof(void*), kUnitsAt = kBoxAt + 16;

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}

char g_extra[64] = "";

// A metafile of a header and the end record (12 words); claimedWords is
// what its size field says.
HGLOBAL Metafile(uint32_t claimedWords) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 24);
    if (!h) return nullptr;
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    std::memset(p, 0, 24);
    Put16(p, 1), Put16(p + 2, 9), Put16(p + 4, 0x300);
    Put32(p + 6, claimedWords);
    Put32(p + 12, 3);
    Put32(p + 18, 3);  // the end record: 3 words, function 0
    GlobalUnlock(h);
    return h;
}

int16_t WINAPI Information(int16_t, const char* extra, HGLOBAL* options, uint32_t) {
    std::snprintf(g_extra, sizeof g_extra, "%s", extra ? extra : "");
    *options = GlobalAlloc(GMEM_MOVEABLE, 16);
    return std::strcmp(g_extra, "old") == 0 ? 1 : kVersion;
}

int16_t WINAPI Import(HDC, uint8_t* file, uint8_t* picture, HGLOBAL) {
    char head[8] = "";
    HANDLE h = CreateFileA(reinterpret_cast<const char*>(file + kPathAt), GENERIC_READ,
                           FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 5315;
    DWORD got = 0;
    ReadFile(h, head, sizeof head - 1, &got, nullptr);
    CloseHandle(h);
    if (std::strncmp(head, "CANCEL", 6) == 0) return 5310;
    if (std::strncmp(head, "NOMEM", 5) == 0) return 5311;
    const bool liar = std::strncmp(head, "LIAR", 4) == 0;
    HGLOBAL bits = Metafile(liar ? 0x7FFFFFFF : 12);
    if (!bits) return 5311;
    std::memcpy(picture, &bits, sizeof bits);
    const uint32_t right = std::strncmp(head, "TIFF", 4) == 0 ? 199 : 99;
    Put32(picture + kBoxAt, 0), Put32(picture + kBoxAt + 4, 0);
    Put32(picture + kBoxAt + 8, right), Put32(picture + kBoxAt + 12, 99);
    Put16(picture + kUnitsAt, 100);
    return 0;
}

int16_t WINAPI Options(HINSTANCE, HWND, HGLOBAL, uint16_t) {
    return std::strcmp(g_extra, "ask") == 0 ? 5355 : 0;
}

}  // namespace

QX_ORDINAL_TABLE(QX_ORDINAL(1, Information), QX_ORDINAL(2, Import), QX_ORDINAL(3, Options));
