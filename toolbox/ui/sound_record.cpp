// ML_SndRecord: the sound handle made or checked, the "Sound Record" dialog
// run over its sample area, and the result kept or dropped.
#include "toolbox/memory.h"
#include "toolbox/settings.h"
#include "ui/record_dialog.h"
#include "win/icons.h"
#include "win/memory.h"

namespace qxtools::sound {
namespace {

constexpr SIZE_T kLeastFreeToRecord = 0x40000;  // below this, no recording at all
constexpr SIZE_T kFreeLeftOver = 0x20000;       // what a shortened recording leaves free
constexpr int kLevelBitmap = 101, kButtonBitmap = 102;
constexpr int kLevelWidth = 22, kButtonWidth = 18;
constexpr COLORREF kTransparent = RGB(255, 0, 255);

// A new handle for the recording. When the whole capacity cannot be had, a
// shorter recording that leaves kFreeLeftOver free, and the limit lowered
// for the rest of the run.
OSErr NewSoundHandle(HWND owner, Settings& settings, uint64_t* capacity, Handle* out) {
    if (*capacity + kHeadSize <= kMaxHandleSize &&
        MemNewHandle(out, uint32_t(*capacity + kHeadSize), 0) == noErr)
        return noErr;
    const SIZE_T largest = GlobalCompact(0);
    if (largest < kLeastFreeToRecord) {
        ShowSoundMessage(owner, kMessageNoMemory);
        return memFullErr;
    }
    const uint64_t fits = largest - kFreeLeftOver;
    if (fits < *capacity) *capacity = fits;
    if (*capacity + kHeadSize > kMaxHandleSize ||
        MemNewHandle(out, uint32_t(*capacity + kHeadSize), 0) != noErr) {
        ShowSoundMessage(owner, kMessageNoMemory);
        return memFullErr;
    }
    settings.limitSeconds = uint32_t(*capacity / settings.rate);
    return noErr;
}

// Runs the dialog over the locked sound: its result, and *recorded.
OSErr RunDialog(HWND owner, const Settings& settings, uint8_t* head, uint32_t capacity,
                uint32_t* recorded) {
    if (waveInGetNumDevs() == 0) {
        ShowSoundMessage(owner, kMessageHardware);
        return kSoundNoHardware;
    }
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(RecordBlock));
    auto* b = memory ? static_cast<RecordBlock*>(GlobalLock(memory)) : nullptr;
    if (!b) {
        if (memory) GlobalFree(memory);
        ShowSoundMessage(owner, kMessageNoMemory);
        return memFullErr;
    }
    HINSTANCE resources = GetQXToolsResourceInstance();
    b->owner = owner;
    b->head = head;
    b->samples = head + kHeadSize;
    b->capacity = capacity;
    b->rate = settings.rate;
    b->limitSeconds = settings.limitSeconds;
    b->state = RecordState::Stopped;
    b->levelImages = ImageList_LoadImageA(resources, MAKEINTRESOURCEA(kLevelBitmap), kLevelWidth, 0,
                                          kTransparent, IMAGE_BITMAP, 0);
    b->buttonImages = ImageList_LoadImageA(resources, MAKEINTRESOURCEA(kButtonBitmap), kButtonWidth,
                                           0, kTransparent, IMAGE_BITMAP, 0);
    // The progress bar's class.
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&classes);
    const INT_PTR ended = DialogBoxParamA(resources, "RECORDDLG", owner, RecordDialogProc,
                                          reinterpret_cast<LPARAM>(b));
    if (b->levelImages) ImageList_Destroy(b->levelImages);
    if (b->buttonImages) ImageList_Destroy(b->buttonImages);
    *recorded = b->recorded;
    GlobalUnlock(memory);
    GlobalFree(memory);
    return ended == -1 ? OSErr{memFullErr} : static_cast<OSErr>(ended);
}

}  // namespace
}  // namespace qxtools::sound

using namespace qxtools::sound;

QXTOOLS_API OSErr ML_SndRecord(HWND owner, Handle* sound) {
    if (!sound) return kSoundBadArgument;
    Settings& settings = CurrentSettings();
    uint64_t capacity = uint64_t{settings.rate} * settings.limitSeconds;
    if (*sound) {
        // A given handle is used as it is: it must hold the whole recording.
        uint32_t size = 0;
        if (MemGetHandleSize(*sound, &size) != noErr || size < capacity + kHeadSize)
            return kSoundBadArgument;
    } else if (OSErr e = NewSoundHandle(owner, settings, &capacity, sound)) {
        return e;
    }
    Handle h = *sound;
    WriteSoundHead(reinterpret_cast<uint8_t*>(*h), settings.rate, 0);
    MemSetHandleLock(h, 1);
    uint32_t recorded = 0;
    const OSErr result =
        RunDialog(owner, settings, reinterpret_cast<uint8_t*>(*h), uint32_t(capacity), &recorded);
    MemSetHandleLock(h, -1);
    if (result != noErr) {
        MemDisposeHandle(h);
        *sound = nullptr;
        return result;
    }
    if (recorded != capacity) MemSetHandleSize(h, recorded + uint32_t(kHeadSize));
    SetSoundLength(reinterpret_cast<uint8_t*>(*h), recorded);
    return noErr;
}
