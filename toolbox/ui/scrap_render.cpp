// Delayed rendering: text, PICT pictures, recorded pictures and sounds are
// kept as pending data and announced to the clipboard without data; each
// offered format is made from its pending data when it is asked for, or
// when the owner goes away.
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "toolbox/handle_copies.h"
#include "toolbox/memory.h"
#include "toolbox/picture_conversions.h"
#include "toolbox/sound.h"
#include "ui/scrap_internal.h"
#include "win/clipboard.h"
#include "win/memory.h"

using namespace qxtools::scrap;

namespace {

// What waits to be rendered (process-wide, as the clipboard is). The
// rendered flags hold 0 until the format has data; the picture formats
// hold the resolution they were rendered at.
struct Pending {
    std::optional<Bytes> text, pict, sound;
    std::unique_ptr<PictureRecord> record;  // its metafile is the scrap's
    std::array<int32_t, 6> rendered{};      // by the formats of RenderedFormats()
};

Pending& State() {
    static Pending pending;
    return pending;
}

using Formats = std::vector<UINT>;

// The formats with a rendered flag (registered numbers are looked up each
// time: they belong to the running machine).
Formats RenderedFormats() {
    return {MacTextFormat(), CF_TEXT, CF_WAVE, MacPictFormat(), CF_METAFILEPICT, CF_BITMAP};
}

int32_t& FlagOf(UINT format) {
    const Formats formats = RenderedFormats();
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i] == format) return State().rendered[i];
    static int32_t none;
    none = 0;
    return none;
}

void DropRecord() {
    Pending& p = State();
    if (p.record && p.record->metafile.hMF) DeleteMetaFile(p.record->metafile.hMF);
    p.record.reset();
}

// The formats of each kind of pending data.
Formats TextFormats() {
    return {MacTextFormat(), CF_TEXT};
}
Formats PictFormats() {
    return {MacPictFormat(), CF_METAFILEPICT, CF_BITMAP};
}
const Formats kRecordFormats = {CF_METAFILEPICT, CF_BITMAP};
const Formats kSoundFormats = {CF_WAVE};

// Announces the formats (data to come on WM_RENDERFORMAT), their flags
// cleared. Without an owner window nothing could answer later, so each is
// rendered now and the pending data dropped.
OSErr Announce(const ScrapRecord* scrap, const Formats& formats) {
    const bool owned = scrap && scrap->owner;
    if (!OpenClipboard(owned ? scrap->owner : nullptr)) {
        if (!owned) ML_DestroyClipMsg(scrap);
        return kScrapBusy;
    }
    OSErr result = noErr;
    for (UINT format : formats) {
        FlagOf(format) = 0;
        if (owned)
            SetClipboardData(format, nullptr);
        else if (const OSErr rendered = ML_RenderMsg(scrap, format, 0); rendered != noErr)
            result = rendered;
    }
    CloseClipboard();
    if (!owned) ML_DestroyClipMsg(scrap);
    return result;
}

// Gives the block to the clipboard: true when it took it (else it is freed).
bool Offer(UINT format, HANDLE block) {
    if (SetClipboardData(format, block)) return true;
    GlobalFree(block);
    return false;
}

OSErr RenderText(UINT format) {
    const Bytes& text = *State().text;
    HGLOBAL block;
    if (format == CF_TEXT) {
        const Bytes converted = MacToWinBytes(text.data(), text.size());
        block = NewBlock(converted.data(), converted.size());
    } else {
        block = NewBlock(text.data(), text.size(), true);
    }
    if (!block || !Offer(format, block)) return memFullErr;
    FlagOf(format) = 1;
    return noErr;
}

OSErr RenderRecord(const ScrapRecord* scrap, UINT format) {
    const PictureRecord& record = *State().record;
    if (format == CF_METAFILEPICT) {
        HGLOBAL block = nullptr;
        const OSErr made = ML_PicMetaToMeta(scrap, &record, &block, true);
        if (made != noErr) return made;
        SetClipboardData(format, block);
    } else {
        HBITMAP bitmap = nullptr;
        const OSErr made = ML_MetaToBitmap(scrap, &record.metafile, &bitmap);
        FlagOf(format) = record.unitsPerInch;
        if (made != noErr) return made;
        SetClipboardData(format, bitmap);
    }
    FlagOf(format) = record.unitsPerInch;
    return noErr;
}

OSErr RenderPict(const ScrapRecord* scrap, UINT format) {
    const Bytes& pict = *State().pict;
    if (format == MacPictFormat()) {
        const Bytes block = MacPictBlock(pict.data(), pict.size());
        HGLOBAL global = NewBlock(block.data(), block.size());
        if (!global) return memFullErr;
        SetClipboardData(format, global);
        FlagOf(format) = 72;
        return noErr;
    }
    FlagOf(format) = 72;
    Handle copy = nullptr;
    if (PtrToHand(pict.data(), &copy, int32_t(pict.size())) != noErr) return memFullErr;
    OSErr result;
    if (format == CF_METAFILEPICT) {
        HGLOBAL block = nullptr;
        result = ML_PictToMeta(scrap, copy, &block);
        if (result == noErr) SetClipboardData(format, block);
    } else {
        HBITMAP bitmap = nullptr;
        result = ML_PictToBitmap(scrap, copy, &bitmap);
        if (result == noErr) SetClipboardData(format, bitmap);
    }
    MemDisposeHandle(copy);
    return result;
}

OSErr RenderSound(const ScrapRecord* scrap) {
    const Bytes& sound = *State().sound;
    HGLOBAL wave = nullptr;
    const OSErr made =
        ML_SndToWave(scrap ? scrap->owner : nullptr, sound.data(), int32_t(sound.size()), &wave);
    if (made != noErr) return made;
    FlagOf(CF_WAVE) = 1;
    SetClipboardData(CF_WAVE, wave);
    return noErr;
}

bool IsIn(UINT format, const Formats& formats) {
    for (UINT f : formats)
        if (f == format) return true;
    return false;
}

// The handle's bytes (nullopt for a null or unreadable handle).
std::optional<Bytes> HandleBytes(Handle h) {
    uint32_t size = 0;
    if (!h || !*h || MemGetHandleSize(h, &size) != noErr) return std::nullopt;
    const auto* at = reinterpret_cast<const uint8_t*>(*h);
    return Bytes(at, at + size);
}

}  // namespace

QXTOOLS_API OSErr ML_PutScrapTEXT(const ScrapRecord* scrap, int32_t count, const void* text) {
    if (count < 0 || (count > 0 && !text)) return paramErr;
    const auto* at = static_cast<const uint8_t*>(text);
    State().text = Bytes(at, at + count);
    return Announce(scrap, TextFormats());
}

QXTOOLS_API OSErr ML_PutScrapPICT(const ScrapRecord* scrap, Handle pict) {
    std::optional<Bytes> bytes = HandleBytes(pict);
    if (!bytes) return nilHandleErr;
    State().pict = std::move(bytes);
    return Announce(scrap, PictFormats());
}

QXTOOLS_API OSErr ML_PutScrapPicMeta(const ScrapRecord* scrap, Handle picture) {
    uint32_t size = 0;
    if (!picture || !*picture || MemGetHandleSize(picture, &size) != noErr ||
        size < sizeof(PictureRecord))
        return nilHandleErr;
    auto record = std::make_unique<PictureRecord>();
    std::memcpy(record.get(), *picture, sizeof(PictureRecord));
    record->metafile.hMF = CopyMetaFileA(record->metafile.hMF, nullptr);
    if (!record->metafile.hMF) return memFullErr;
    DropRecord();
    State().record = std::move(record);
    return Announce(scrap, kRecordFormats);
}

QXTOOLS_API OSErr ML_PutScrapSnd(const ScrapRecord* scrap, Handle sound) {
    std::optional<Bytes> bytes = HandleBytes(sound);
    if (!bytes) return nilHandleErr;
    State().sound = std::move(bytes);
    return Announce(scrap, kSoundFormats);
}

QXTOOLS_API OSErr ML_RenderMsg(const ScrapRecord* scrap, UINT format, LPARAM) {
    Pending& p = State();
    if (p.text && IsIn(format, TextFormats())) return RenderText(format);
    if (p.record && IsIn(format, kRecordFormats)) return RenderRecord(scrap, format);
    if (p.pict && IsIn(format, PictFormats())) return RenderPict(scrap, format);
    if (p.sound && format == CF_WAVE) return RenderSound(scrap);
    return kScrapNoType;
}

QXTOOLS_API OSErr ML_RenderAllMsg(const ScrapRecord* scrap, WPARAM, LPARAM) {
    Pending& p = State();
    if (!OpenClipboard(scrap ? scrap->owner : nullptr)) return kScrapBusy;
    auto renderUnset = [&](bool pending, const Formats& formats) {
        if (!pending) return;
        for (UINT format : formats)
            if (FlagOf(format) == 0) ML_RenderMsg(scrap, format, 0);
    };
    renderUnset(bool(p.text), TextFormats());
    renderUnset(bool(p.sound), kSoundFormats);
    renderUnset(bool(p.record), kRecordFormats);
    renderUnset(bool(p.pict), PictFormats());
    CloseClipboard();
    ML_DestroyClipMsg(scrap);
    return noErr;
}

QXTOOLS_API void ML_DestroyClipMsg(const ScrapRecord*) {
    Pending& p = State();
    DropRecord();
    p.text.reset();
    p.pict.reset();
    p.sound.reset();
    p.rendered = {};
}
