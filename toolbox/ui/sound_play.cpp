// Playing sounds: ML_SndPlay, one playback instance per window, and
// WinSoundPlayCleanup.
//
// The instance is one movable, shareable global block: a WAVEHDR followed
// by a copy of the samples. The window's property "WAVEINST" is a second
// block of two pointer-sized values: the output device and the WAVEHDR.
#include <cstring>
#include <thread>
#include <vector>

#include "toolbox/memory.h"
#include "ui/sound_internal.h"
#include "win/input.h"
#include "win/memory.h"
#include "win/messages.h"
#include "win/user.h"

namespace qxtools::sound {
namespace {

constexpr char kInstanceProperty[] = "WAVEINST";

struct Instance {
    HWAVEOUT device;
    WAVEHDR* header;
};

// The window's instance record, locked; unlock with GlobalUnlock(block).
Instance* LockInstance(HWND window, HGLOBAL* block) {
    *block = GetPropA(window, kInstanceProperty);
    return *block ? static_cast<Instance*>(GlobalLock(*block)) : nullptr;
}

// Frees the header's block and the instance record.
void FreeBlocks(WAVEHDR* header, HGLOBAL instance) {
    if (header) {
        HGLOBAL block = GlobalHandle(header);
        GlobalUnlock(block);
        GlobalFree(block);
    }
    if (instance) GlobalFree(instance);
}

// Fails a step of the start: the message, the device closed, both blocks freed.
OSErr Fail(HWND window, MMRESULT result, HWAVEOUT device, WAVEHDR* header, HGLOBAL instance) {
    ShowSoundMessage(window, result);
    if (device) waveOutClose(device);
    FreeBlocks(header, instance);
    return kSoundDeviceError;
}

// Waits for the header to be done; Escape ends the sound (the key's message
// is taken from the window's queue).
void WaitPlayed(HWND window, HWAVEOUT device, const WAVEHDR* header) {
    MMTIME position{};
    position.wType = TIME_BYTES;
    while (!(header->dwFlags & WHDR_DONE)) {
        if (GetAsyncKeyState(VK_ESCAPE) < 0) {
            MSG key;
            PeekMessageA(&key, window, WM_KEYDOWN, WM_KEYUP, PM_REMOVE);
            waveOutReset(device);
        }
        // Any wave call delivers the device's completions.
        waveOutGetPosition(device, &position, sizeof position);
        std::this_thread::yield();
    }
}

}  // namespace

HWAVEOUT PlaybackDevice(HWND window) {
    HGLOBAL block = nullptr;
    Instance* instance = LockInstance(window, &block);
    if (!instance) return nullptr;
    HWAVEOUT device = instance->device;
    GlobalUnlock(block);
    return device;
}

OSErr PlaySampledSound(HWND window, const SampledSound& sound, bool asynchronous) {
    if (!window || !sound.samples) return kSoundBadArgument;
    if (waveOutGetNumDevs() == 0) return kSoundNoHardware;
    if (sound.encoding != 0) {
        ShowSoundMessage(window, kMessageCannotConvert);
        return kSoundUnsupported;
    }
    WinSoundPlayCleanup(window);  // one sound per window
    HGLOBAL samples = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof(WAVEHDR) + sound.length);
    HGLOBAL instance = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof(Instance));
    auto* header = samples ? static_cast<WAVEHDR*>(GlobalLock(samples)) : nullptr;
    if (!header || !instance) {
        if (samples) GlobalFree(samples);
        if (instance) GlobalFree(instance);
        ShowSoundMessage(window, kMessageNoMemory);
        return memFullErr;
    }
    std::memset(header, 0, sizeof(WAVEHDR));
    std::memcpy(header + 1, sound.samples, sound.length);

    const WAVEFORMATEX format = WaveFormatFor(sound.rate);
    HWAVEOUT device = nullptr;
    MMRESULT r = asynchronous ? waveOutOpen(&device, WAVE_MAPPER, &format,
                                            reinterpret_cast<DWORD_PTR>(window), 0,
                                            CALLBACK_WINDOW | WAVE_ALLOWSYNC)
                              : waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, WAVE_ALLOWSYNC);
    if (r != MMSYSERR_NOERROR) return Fail(window, r, nullptr, header, instance);
    header->lpData = reinterpret_cast<LPSTR>(header + 1);
    header->dwBufferLength = sound.length;
    r = waveOutPrepareHeader(device, header, sizeof(WAVEHDR));
    if (r != MMSYSERR_NOERROR) return Fail(window, r, device, header, instance);

    auto* record = static_cast<Instance*>(GlobalLock(instance));
    *record = Instance{device, header};
    GlobalUnlock(instance);
    SetPropA(window, kInstanceProperty, instance);
    r = waveOutWrite(device, header, sizeof(WAVEHDR));
    if (r != MMSYSERR_NOERROR) {
        ShowSoundMessage(window, r);
        WinSoundPlayCleanup(window);
        return kSoundDeviceError;
    }
    if (!asynchronous) {
        WaitPlayed(window, device, header);
        WinSoundPlayCleanup(window);
    }
    return noErr;
}

}  // namespace qxtools::sound

using namespace qxtools::sound;

QXTOOLS_API OSErr ML_SndPlay(HWND window, Handle sound, Boolean asynchronous) {
    uint32_t size = 0;
    if (!sound || MemGetHandleSize(sound, &size) != noErr || size == 0) return kSoundBadArgument;
    if (!window) return kSoundBadArgument;
    if (waveOutGetNumDevs() == 0) return kSoundNoHardware;
    MemSetHandleLock(sound, 1);
    std::vector<SampledSound> sounds;
    SoundFormat format{};
    OSErr result =
        ReadSounds(reinterpret_cast<const uint8_t*>(*sound), size, false, &sounds, &format);
    if (result != noErr) {
        ShowSoundMessage(window, kMessageCannotConvert);
    } else if (sounds.empty()) {
        result = kSoundNoBufferCommand;
    }
    for (const SampledSound& s : sounds) {
        result = PlaySampledSound(window, s, asynchronous != 0);
        if (result != noErr) break;
    }
    MemSetHandleLock(sound, -1);
    return result;
}

QXTOOLS_API void WinSoundPlayCleanup(HWND window) {
    HGLOBAL block = nullptr;
    Instance* instance = window ? LockInstance(window, &block) : nullptr;
    if (!instance) return;
    const Instance playing = *instance;
    GlobalUnlock(block);
    RemovePropA(window, kInstanceProperty);
    waveOutReset(playing.device);  // a sound still playing ends here
    waveOutUnprepareHeader(playing.device, playing.header, sizeof(WAVEHDR));
    waveOutClose(playing.device);
    FreeBlocks(playing.header, block);
}
