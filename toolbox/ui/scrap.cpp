// The scrap over the clipboard: the process's record, the viewer chain,
// the mapping of four-character types to clipboard formats, and putting
// and getting data by type.
#include "toolbox/scrap.h"

#include <cstring>
#include <new>
#include <string>

#include "toolbox/memory.h"
#include "ui/scrap_internal.h"
#include "win/clipboard.h"
#include "win/memory.h"
#include "win/messages.h"

using namespace qxtools::scrap;

namespace {

HWND OwnerOf(const ScrapRecord* scrap) {
    return scrap ? scrap->owner : nullptr;
}

// The types with a format of their own: a standard format, or one of the
// scrap's registered names.
struct TypeRow {
    char type[5];
    UINT standard;  // 0: registered by name
    const char* name;
    bool prefixed;
};
constexpr TypeRow kTypes[] = {
    {"TEXT", 0, "Mac-TEXT", true},           {"WTXT", CF_TEXT, nullptr, false},
    {"PICT", 0, "Mac-PICT", false},          {"META", CF_METAFILEPICT, nullptr, false},
    {"BIT ", CF_BITMAP, nullptr, false},     {"DIB ", CF_DIB, nullptr, false},
    {"DIF ", CF_DIF, nullptr, false},        {"SYLK", CF_SYLK, nullptr, false},
    {"TIFF", CF_TIFF, nullptr, false},       {"WAVE", CF_WAVE, nullptr, false},
    {"OFN ", 0, "FileName", false},          {"EMBO", 0, "Embedded Object", false},
    {"EMBS", 0, "Embed Source", false},      {"LNKS", 0, "Link Source", false},
    {"ODES", 0, "Object Descriptor", false},
};

UINT FormatOf(const TypeRow& row) {
    return row.standard ? row.standard : RegisterClipboardFormatA(row.name);
}

void RegisterScrapFormats() {
    for (const TypeRow& row : kTypes)
        if (!row.standard) RegisterClipboardFormatA(row.name);
}

// The clipboard open for the scrap's owner for the length of a call.
class OpenedClipboard {
  public:
    explicit OpenedClipboard(const ScrapRecord* scrap) : open_(OpenClipboard(OwnerOf(scrap))) {}
    ~OpenedClipboard() {
        if (open_) CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    bool open() const { return open_; }

  private:
    bool open_;
};

// The position of the format among those offered, 16 for each before it.
int32_t OffsetOf(UINT format) {
    int32_t offset = 0;
    for (UINT f = EnumClipboardFormats(0); f && f != format; f = EnumClipboardFormats(f))
        offset += 16;
    return offset;
}

// The data the clipboard holds under the format, in the form ML_GetScrap
// gives it; nullopt when there is none.
std::optional<Bytes> ClipboardData(UINT format, bool prefixed, bool asMacText) {
    HANDLE data = GetClipboardData(format);
    if (!data) return std::nullopt;
    if (format == CF_BITMAP) {
        const HANDLE pair[2] = {data, GetClipboardData(CF_PALETTE)};
        const auto* at = reinterpret_cast<const uint8_t*>(pair);
        return Bytes(at, at + sizeof pair);
    }
    std::optional<Bytes> block = BlockBytes(data);
    if (!block) return std::nullopt;
    if (format == CF_METAFILEPICT) {
        block->resize(sizeof(METAFILEPICT));
    } else if (prefixed) {
        *block = PrefixedData(*block);
    } else if (format == MacPictFormat()) {
        CutMacPictTrailer(*block);
    } else if (asMacText) {
        *block = WinToMacBytes(block->data(), block->size());
    }
    return block;
}

}  // namespace

QXTOOLS_API OSErr ML_InitWinScrap(ScrapRecord** scrap, HWND owner, HPALETTE palette) {
    RegisterScrapFormats();
    *scrap = new (std::nothrow) ScrapRecord{};
    if (!*scrap) return memFullErr;
    ScrapRecord& s = **scrap;
    s.owner = owner;
    s.palette = palette;
    static constexpr char kName[] = "DEFAULT.CLP";
    s.name[0] = uint8_t(sizeof kName - 1);
    std::memcpy(s.name + 1, kName, sizeof kName);
    s.info = ScrapInfo{512, 0, 0, 0, s.name};
    if (owner) s.nextViewer = SetClipboardViewer(owner);
    return noErr;
}

QXTOOLS_API void ML_StopWinScrap(ScrapRecord* scrap) {
    if (!scrap) return;
    if (scrap->owner) ChangeClipboardChain(scrap->owner, scrap->nextViewer);
    delete scrap;
}

QXTOOLS_API ScrapInfo* ML_InfoScrap(ScrapRecord* scrap) {
    return scrap ? &scrap->info : nullptr;
}

QXTOOLS_API OSErr ML_LoadScrap(ScrapRecord*) {
    return noErr;
}

QXTOOLS_API OSErr ML_UnloadScrap(ScrapRecord*) {
    return noErr;
}

QXTOOLS_API OSErr ML_ZeroScrap(const ScrapRecord* scrap) {
    OpenedClipboard clipboard(scrap);
    if (!clipboard.open()) return kScrapBusy;
    return EmptyClipboard() ? OSErr(noErr) : kScrapBusy;
}

QXTOOLS_API OSErr ML_PutScrap(const ScrapRecord* scrap, int32_t count, OSType type,
                              const void* data) {
    if (count < 0 || (count > 0 && !data)) return paramErr;
    Boolean prefixed = false;
    const UINT format = ML_MapMacToWinType(type, &prefixed);
    OpenedClipboard clipboard(scrap);
    if (!clipboard.open()) return kScrapBusy;
    HGLOBAL block = NewBlock(static_cast<const uint8_t*>(data), size_t(count), prefixed);
    if (!block) return memFullErr;
    if (SetClipboardData(format, block)) return noErr;
    GlobalFree(block);
    return kScrapBusy;
}

QXTOOLS_API int32_t ML_GetScrap(const ScrapRecord* scrap, Handle handle, OSType type,
                                int32_t* offset) {
    *offset = 0;
    OpenedClipboard clipboard(scrap);
    if (!clipboard.open()) return kScrapBusy;
    Boolean prefixed = false;
    UINT format = ML_MapMacToWinType(type, &prefixed);
    if (format == MacTextFormat() && !IsClipboardFormatAvailable(format)) {
        format = CF_TEXT;
        prefixed = false;
    }
    if (!IsClipboardFormatAvailable(format)) return kScrapNoType;
    *offset = OffsetOf(format);
    const std::optional<Bytes> data =
        ClipboardData(format, prefixed, format == CF_TEXT && !prefixed);
    if (!data || data->size() > kMaxHandleSize) return memFullErr;
    if (handle) {
        if (MemSetHandleSize(handle, uint32_t(data->size())) != noErr) return memFullErr;
        if (!data->empty()) std::memcpy(*handle, data->data(), data->size());
    }
    return int32_t(data->size());
}

QXTOOLS_API Boolean ML_TestScrap(const ScrapRecord*, OSType type) {
    Boolean prefixed = false;
    const UINT format = ML_MapMacToWinType(type, &prefixed);
    if (IsClipboardFormatAvailable(format)) return true;
    return type == ScrapType("TEXT") && IsClipboardFormatAvailable(CF_TEXT);
}

QXTOOLS_API int16_t ML_DrawClipMsg(ScrapRecord* scrap, WPARAM wParam, LPARAM lParam) {
    if (scrap->nextViewer) SendMessageA(scrap->nextViewer, WM_DRAWCLIPBOARD, wParam, lParam);
    return ++scrap->info.count;
}

QXTOOLS_API void ML_ChangeChainMsg(ScrapRecord* scrap, HWND removed, HWND next) {
    if (removed == scrap->nextViewer)
        scrap->nextViewer = next;
    else if (scrap->nextViewer)
        SendMessageA(scrap->nextViewer, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(removed),
                     reinterpret_cast<LPARAM>(next));
}

QXTOOLS_API UINT ML_MapMacToWinType(OSType type, Boolean* lengthPrefixed) {
    for (const TypeRow& row : kTypes)
        if (ScrapType(row.type) == type) {
            *lengthPrefixed = row.prefixed;
            return FormatOf(row);
        }
    *lengthPrefixed = true;
    char name[9] = "Mac-";
    std::memcpy(name + 4, &type, 4);
    return RegisterClipboardFormatA(name);
}

QXTOOLS_API void ML_MapWinToMacType(UINT format, OSType* type, Boolean* lengthPrefixed) {
    for (const TypeRow& row : kTypes)
        if (FormatOf(row) == format) {
            *type = ScrapType(row.type);
            *lengthPrefixed = row.prefixed;
            return;
        }
    *lengthPrefixed = true;
    *type = 0;
    char name[9] = {};
    if (GetClipboardFormatNameA(format, name, sizeof name) < 4 || std::memcmp(name, "Mac-", 4))
        return;
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = name[4 + i] ? uint8_t(name[4 + i]) : uint8_t(' ');
    std::memcpy(type, bytes, 4);
}

QXTOOLS_API Boolean ScrapOwnerMessage(ScrapRecord* scrap, UINT message, WPARAM wParam,
                                      LPARAM lParam) {
    switch (message) {
        case WM_RENDERFORMAT:
            if (scrap) ML_RenderMsg(scrap, UINT(wParam), lParam);
            return true;
        case WM_RENDERALLFORMATS:
            if (scrap) ML_RenderAllMsg(scrap, wParam, lParam);
            return true;
        case WM_DESTROYCLIPBOARD:
            if (scrap) ML_DestroyClipMsg(scrap);
            return true;
        case WM_DRAWCLIPBOARD:
            if (scrap) ML_DrawClipMsg(scrap, wParam, lParam);
            return true;
        case WM_CHANGECBCHAIN:
            if (scrap)
                ML_ChangeChainMsg(scrap, reinterpret_cast<HWND>(wParam),
                                  reinterpret_cast<HWND>(lParam));
            return true;
        default:
            return false;
    }
}
