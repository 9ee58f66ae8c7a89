// PostScript font download: DSC font requests and the face's Type 1
// program sent in pieces through the caller's write procedure.
#include "toolbox/font_download.h"

#include <cstring>
#include <string>
#include <vector>

#include "win/files.h"
#include "win/memory.h"
#include "win/profile.h"

namespace {

constexpr size_t kTextPiece = 249;  // characters of a text piece
constexpr size_t kHexPiece = 250;   // digits of a binary piece
constexpr size_t kSegmentHead = 6;  // marker, type, 32-bit length
constexpr DWORD kSettingMax = 255;  // the value read from "atm.ini", with its zero
enum : uint8_t { kTextSegment = 1, kBinarySegment = 2 };

struct Segment {
    uint8_t type;
    uint32_t offset;  // of the bytes, in the file
    uint32_t length;
};

// The font program's path for the face: the text after the last comma of
// its [Fonts] entry; empty when there is none.
std::string FontFile(ConstStr255Param face) {
    const std::string key(reinterpret_cast<const char*>(face + 1), face[0]);
    char value[kSettingMax] = "";
    GetPrivateProfileStringA("Fonts", key.c_str(), "", value, kSettingMax, "atm.ini");
    const char* comma = std::strrchr(value, ',');
    return comma ? comma + 1 : value;
}

bool ReadWhole(HANDLE file, uint32_t offset, void* out, uint32_t n) {
    DWORD got = 0;
    return SetFilePointer(file, LONG(offset), nullptr, FILE_BEGIN) != 0xFFFFFFFF &&
           ReadFile(file, out, n, &got, nullptr) && got == n;
}

// The text and binary segments up to the first of another type or the
// file's end; false when a text or binary segment, or its header, is cut by
// the file's end.
bool FindSegments(HANDLE file, std::vector<Segment>* segments, uint64_t* total) {
    DWORD high = 0;
    const uint64_t size = uint64_t(high) << 32 | GetFileSize(file, &high);
    uint64_t at = 0;
    *total = 0;
    while (at + 2 <= size) {
        // The end segment may stop after its type (t1binary writes it so).
        uint8_t head[kSegmentHead];
        if (!ReadWhole(file, uint32_t(at), head, 2)) return false;
        if (head[1] != kTextSegment && head[1] != kBinarySegment) break;
        if (at + kSegmentHead > size || !ReadWhole(file, uint32_t(at), head, sizeof head))
            return false;
        const uint32_t length =
            uint32_t(head[2] | head[3] << 8 | head[4] << 16 | uint32_t(head[5]) << 24);
        if (at + kSegmentHead + length > size) return false;
        segments->push_back({head[1], uint32_t(at + kSegmentHead), length});
        *total += length;
        at += kSegmentHead + length;
    }
    return true;
}

void SendPiece(FontDownloadWriteProc write, const char* text, size_t n) {
    uint8_t piece[256];
    piece[0] = uint8_t(n);
    std::memcpy(piece + 1, text, n);
    write(piece, 0);
}

void SendText(FontDownloadWriteProc write, const uint8_t* bytes, uint32_t length) {
    char piece[kTextPiece];
    size_t n = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (bytes[i] == 0) continue;
        if (n == kTextPiece) SendPiece(write, piece, n), n = 0;
        piece[n++] = char(bytes[i]);
    }
    if (n) SendPiece(write, piece, n);
}

void SendBinary(FontDownloadWriteProc write, const uint8_t* bytes, uint32_t length) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char piece[kHexPiece];
    size_t n = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (n == kHexPiece) SendPiece(write, piece, n), n = 0;
        piece[n++] = kDigits[bytes[i] >> 4];
        piece[n++] = kDigits[bytes[i] & 15];
    }
    if (n) SendPiece(write, piece, n);
}

bool IsBlank(uint8_t c) {
    return c == ' ' || c == '\t';
}
bool EndsWord(uint8_t c) {
    return IsBlank(c) || c == '\r' || c == '\n';
}

// The word from *at on (after blanks); *at moves past it.
std::string Word(const uint8_t* text, size_t end, size_t* at) {
    while (*at < end && IsBlank(text[*at])) ++*at;
    const size_t start = *at;
    while (*at < end && !EndsWord(text[*at])) ++*at;
    return std::string(reinterpret_cast<const char*>(text + start), *at - start);
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

}  // namespace

Boolean DownloadFont(ConstStr255Param faceName, FontDownloadWriteProc write) {
    const std::string path = FontFile(faceName);
    if (path.empty()) return false;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // The whole program is read before anything goes to the printer, so
    // that a cut file never leaves half a font in the job.
    std::vector<Segment> segments;
    uint64_t total = 0;
    bool ok = FindSegments(file, &segments, &total) && total <= 0x7FFFFFFF;
    HGLOBAL memory = ok ? GlobalAlloc(GMEM_MOVEABLE, SIZE_T(total ? total : 1)) : nullptr;
    auto* bytes = memory ? static_cast<uint8_t*>(GlobalLock(memory)) : nullptr;
    ok = ok && bytes;
    uint64_t at = 0;
    for (size_t i = 0; ok && i < segments.size(); at += segments[i++].length)
        ok = ReadWhole(file, segments[i].offset, bytes + at, segments[i].length);
    CloseHandle(file);
    at = 0;
    for (size_t i = 0; ok && i < segments.size(); at += segments[i++].length) {
        if (segments[i].type == kTextSegment)
            SendText(write, bytes + at, segments[i].length);
        else
            SendBinary(write, bytes + at, segments[i].length);
    }
    if (memory) GlobalUnlock(memory), GlobalFree(memory);
    return ok;
}

int16_t ML_GetNextDSC(ConstStr255Param text, int32_t* position, StringPtr name) {
    const uint8_t* t = text + 1;
    const size_t end = text[0];
    for (size_t line = 0; line < end;) {
        size_t next = line;
        while (next < end && t[next] != '\r' && t[next] != '\n') ++next;
        const size_t lineEnd = next;
        if (next < end) ++next;
        if (next < end && t[next - 1] == '\r' && t[next] == '\n') ++next;
        if (lineEnd - line >= 2 && t[line] == '%' && t[line + 1] == '%') {
            size_t at = line + 2;
            const std::string keyword = Word(t, lineEnd, &at);
            bool font = keyword == "IncludeFont:";
            if (keyword == "IncludeResource:") font = Upper(Word(t, lineEnd, &at)) == "FONT";
            if (font) {
                const std::string face = Word(t, lineEnd, &at);
                name[0] = uint8_t(face.size());
                std::memcpy(name + 1, face.data(), face.size());
                *position = int32_t(next);
                return 1;
            }
        }
        line = next;
    }
    return 0;
}
