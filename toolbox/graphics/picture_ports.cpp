// Picture ports: a port made to record its drawing into a memory metafile
// for as long as one picture is open, and the picture handles that hold
// the result.
#include "graphics/picture_ports.h"

#include <cstring>

#include "graphics/port_library.h"
#include "graphics/port_state.h"
#include "toolbox/memory.h"
#include "toolbox/ports.h"
#include "win/version.h"

namespace graphics {
namespace {

// What MakeMetaFile makes before the port becomes a picture port; any
// piece that was made is deleted again on failure.
struct RecordingObjects {
    HBITMAP bitmap = nullptr;
    // A memory context kept beside the metafile's, because a metafile context only records and
    // cannot answer queries about its state.
    HDC reference = nullptr;
    HDC metafile = nullptr;
    HGDIOBJ displaced = nullptr;
    HRGN clip = nullptr;

    // All five are needed; a single missing one makes MakeMetaFile give up and call Discard.
    bool Made() const { return bitmap && reference && metafile && displaced && clip; }
    void Discard() {
        // The bitmap is deselected first, since GDI does not delete one that is in use.
        if (reference && displaced) SelectObject(reference, displaced);
        if (bitmap) DeleteObject(bitmap);
        if (reference) DeleteDC(reference);
        if (metafile) {
            // A metafile context can only be ended by closing it, which yields a metafile that has
            // to be deleted in turn.
            if (HMETAFILE made = CloseMetaFile(metafile)) DeleteMetaFile(made);
        }
        if (clip) DeleteObject(clip);
    }
};

// Gives null for a null handle and for one whose block is gone, so callers test just the result.
PictureRecord* RecordOf(Handle picture) {
    return picture && *picture ? reinterpret_cast<PictureRecord*>(*picture) : nullptr;
}

// ML_OpenPicture puts the same marker into port and record until a real metafile exists. Testing
// both keeps an already finished picture from closing a recording that belongs to another.
bool IsRecording(GrafPtr port, const PictureRecord* record) {
    return port->portKind == kPicturePort && port->finishedMetafile == RecordingMetafile() &&
           record->metafile.hMF == RecordingMetafile();
}

bool RunningOnNT() {
    // The top bit of GetVersion is clear on the NT family.
    return (GetVersion() & 0x80000000u) == 0;
}

// The escape expects a 16-bit count ahead of the data, so both are joined in one buffer: 5 bytes
// of data make 7. The caller ensures that size is positive and no larger than the handle. If no
// buffer can be had, the data is dropped silently.
void SendPostScript(GrafPtr port, int16_t size, Handle data) {
    Ptr buffer = nullptr;
    if (MemNewPtr(&buffer, static_cast<uint32_t>(size) + 2, 0) != noErr) return;
    const auto count = static_cast<uint16_t>(size);
    std::memcpy(buffer, &count, 2);
    std::memcpy(buffer + 2, *data, static_cast<size_t>(size));
    Escape(port->dc, RunningOnNT() ? POSTSCRIPT_PASSTHROUGH : PASSTHROUGH, size + 2, buffer,
           nullptr);
    MemDisposePtr(buffer);
}

}  // namespace

// Turns the port into a picture port and returns 1, or returns 0 with the port as it was. The old
// port goes to saveArea if given, which ML_ClosePicture relies on; otherwise a local copy serves
// for undoing a failure only.
int32_t MakeMetaFile(GrafPtr port, GrafPort* saveArea, const Rect* frame, HDC compatible) {
    // Recordings do not nest. This comes before the copy, so saveArea stays untouched.
    if (port->portKind == kPicturePort) return 0;
    GrafPort local;
    GrafPort& saved = saveArea ? *saveArea : local;
    std::memcpy(&saved, port, sizeof saved);
    port->picBitmap = nullptr;
    port->refDC = port->dc = nullptr;
    port->clipRgn = nullptr;

    RecordingObjects made;
    made.bitmap =
        CreateCompatibleBitmap(compatible, frame->right - frame->left, frame->bottom - frame->top);
    made.reference = CreateCompatibleDC(compatible);
    made.metafile = CreateMetaFileA(nullptr);
    if (made.bitmap && made.reference) made.displaced = SelectObject(made.reference, made.bitmap);
    made.clip = CreateRectRgn(frame->left, frame->top, frame->right, frame->bottom);
    bool ok = made.Made();
    if (ok) {
        PortState state;
        // Taken from the saved copy, because the port's own contexts are already null.
        CapturePortState(&saved, &state, nullptr);
        port->picBitmap = made.bitmap;
        port->refDC = made.reference;
        port->dc = made.metafile;
        port->displacedBitmap = static_cast<HBITMAP>(made.displaced);
        port->portKind = kPicturePort;
        port->portRect = *frame;
        port->clipRgn = made.clip;
        SelectClipRgn(port->refDC, port->visRgn);
        // The picture port must not share the old port's objects, which ML_ClosePicture hands back
        // later.
        port->brush = nullptr;
        port->pen = nullptr;
        port->font = nullptr;
        port->palette = nullptr;
        ok = ApplyPortState(port, &state, nullptr) != 0;
        if (ok) {
            // The recording names its own window: the frame, so that playback
            // maps it onto any destination whatever mapping the port had.
            SetWindowOrgEx(port->dc, frame->left, frame->top, nullptr);
            SetWindowExtEx(port->dc, frame->right - frame->left, frame->bottom - frame->top,
                           nullptr);
        }
    }
    if (ok) return 1;
    made.Discard();
    // Restores everything changed above, portKind included, which ML_OpenPicture examines after a
    // failure.
    std::memcpy(port, &saved, sizeof saved);
    return 0;
}

}  // namespace graphics

using namespace graphics;

// Isotropic and anisotropic pictures count as MM_HIMETRIC, because their extents are in hundredths
// of a millimetre: 25.4 mm make 2540. Other modes fall back to 72, one unit a point.
QXTOOLS_API uint16_t MapModeUnitsPerInch(int32_t mapMode) {
    switch (mapMode) {
        case MM_LOMETRIC:
            return 254;
        case MM_HIMETRIC:
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC:
            return 2540;
        case MM_LOENGLISH:
            return 100;
        case MM_HIENGLISH:
            return 1000;
        case MM_TWIPS:
            return 1440;
        default:
            return 72;
    }
}

QXTOOLS_API Handle ML_OpenPicture(GrafPtr port, const Rect* frame) {
    Handle picture = nullptr;
    if (MemNewHandle(&picture, sizeof(PictureRecord), 1) != noErr) return nullptr;
    // The lock is held until ML_KillPicture, since the saved port lives inside this block for the
    // whole recording.
    MemSetHandleLock(picture, 1);
    auto* record = reinterpret_cast<PictureRecord*>(*picture);
    record->frame = *frame;
    // Has to be read before MakeMetaFile replaces refDC.
    record->unitsPerInch = MapModeUnitsPerInch(GetMapMode(port->refDC));
    record->metafile.mm = MM_ANISOTROPIC;
    record->metafile.xExt = MulDiv(frame->right - frame->left, 635, 18);
    record->metafile.yExt = MulDiv(frame->bottom - frame->top, 635, 18);
    // A refused recording must leave the running one's marker alone.
    const HMETAFILE finished = port->finishedMetafile;
    port->finishedMetafile = record->metafile.hMF = RecordingMetafile();
    if (MakeMetaFile(port, &record->savedPort, frame, port->dc)) return picture;
    // MakeMetaFile restores a copy taken after the marker was set, so the earlier value must be
    // put back here. If the port was already recording, the marker stays.
    port->finishedMetafile = port->portKind == kPicturePort ? RecordingMetafile() : finished;
    DebugTrace("OpenPicture: MakeMetaFile() failed.\r\n");
    MemSetHandleLock(picture, -1);
    MemDisposeHandle(picture);
    return nullptr;
}

QXTOOLS_API void ML_ClosePicture(GrafPtr port, Handle picture) {
    PictureRecord* record = RecordOf(picture);
    // Does nothing unless this very picture is open on this port, so a second close is harmless.
    if (!record || !IsRecording(port, record)) return;
    GrafPort& saved = record->savedPort;
    PortState state;
    Ports().closingPicture = true;
    // Must come before CloseMetaFile, which ends the context being captured.
    CapturePortState(port, &state, &saved);
    Ports().closingPicture = false;

    const HMETAFILE metafile = CloseMetaFile(port->dc);
    port->finishedMetafile = record->metafile.hMF = metafile;
    // Frees what MakeMetaFile made, deselecting the bitmap before deleting it.
    SelectObject(port->refDC, port->displacedBitmap);
    DeleteObject(port->picBitmap);
    DeleteObject(port->clipRgn);
    DeleteDC(port->refDC);

    // Only the fields MakeMetaFile replaced come back, one by one. Copying the whole saved port
    // would also undo other changes made during the recording and lose the new finishedMetafile.
    port->dc = saved.dc;
    port->refDC = saved.refDC;
    port->brush = saved.brush;
    port->pen = saved.pen;
    port->font = saved.font;
    port->palette = saved.palette;
    port->clipRgn = saved.clipRgn;
    port->portRect = saved.portRect;
    port->portKind = saved.portKind;
    port->displacedBitmap = saved.displacedBitmap;
    port->picBitmap = saved.picBitmap;
    port->clipDirty = 1;
    // An empty frame marks a recording that failed; the handle itself stays valid.
    if (!metafile) record->frame = Rect{0, 0, 0, 0};
}

QXTOOLS_API void ML_KillPicture(GrafPtr port, Handle picture) {
    PictureRecord* record = RecordOf(picture);
    if (!record) return;
    // Closing first replaces the marker with the real metafile, so the test below can find it.
    if (port->portKind == kPicturePort) ML_ClosePicture(port, picture);
    const HMETAFILE metafile = record->metafile.hMF;
    // The marker and null are not metafiles and must not reach DeleteMetaFile. A metafile the port
    // no longer names is left alone.
    if (metafile == port->finishedMetafile && metafile != RecordingMetafile() && metafile)
        DeleteMetaFile(metafile);
    MemSetHandleLock(picture, -1);
    MemDisposeHandle(picture);
}

QXTOOLS_API void ML_PicComment(GrafPtr port, int16_t kind, int16_t size, Handle data) {
    enum : int16_t { kLineWidth = 182, kPostScript = 192 };
    const bool hasData = data && *data;
    if (kind == kLineWidth) {
        if (port->portKind != kPrinterPort || !hasData) return;
        uint32_t available = 0;
        MemGetHandleSize(data, &available);
        int16_t values[2] = {0, 0};
        // Short data leaves the remaining values zero: 2 bytes holding 1 give 1 and 0, which sets
        // hairline to 1. Only the pair 1, 1 clears it.
        std::memcpy(values, *data, available < 4 ? available : 4);
        port->hairline = values[0] == 1 && values[1] == 1 ? 0 : 1;
    } else if (kind == kPostScript && size > 0 && hasData) {
        uint32_t available = 0;
        MemGetHandleSize(data, &available);
        // The handle's real size wins: a claim of 300 on a 200-byte handle sends 200. An empty
        // handle gives 0 and sends nothing.
        if (static_cast<uint32_t>(size) > available) size = static_cast<int16_t>(available);
        if (size > 0) SendPostScript(port, size, data);
    }
}
