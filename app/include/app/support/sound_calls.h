// The sound glue: playing, recording and converting through the toolbox
// when the machine has the devices for it; and the optional 3-D control
// library, bound only before Windows 4.0.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/sound.h"
#include "toolbox/types.h"
#include "win/types.h"

// Without the device the call needs / without any sound.
enum : OSErr { kSoundNoSuitableHardware = -201, kSoundNotAvailable = -204 };

struct SoundCapabilities {
    bool available = false;
    bool recording = false;
    bool playback = false;
};
SoundCapabilities& SoundCaps();
// Start-up: the flags of the toolbox's WinSoundInit (kSoundInitDone,
// kSoundCanRecord, kSoundCanPlay).
void SetSoundCaps(int32_t flags);

// The channel is not used.
OSErr SndPlay(void* channel, Handle sound, bool asynchronous);
// Filter, corner and quality are not used.
OSErr SndRecord(void* filter, Point corner, int32_t quality, Handle* sound);
OSErr WaveToSnd(const void* wave, int32_t count, Handle sound);
// *wave null and kSoundNotAvailable without sound.
OSErr SndToWave(Handle sound, int32_t unused, HGLOBAL* wave);

// The 3-D control library: loaded only before Windows 4.0; every entry it
// lacks stays unbound and is skipped.
void Ctl3dLoad(HINSTANCE instance);
void Ctl3dAutoSubclass(HINSTANCE instance);
// Shut-down: unregistered and unloaded.
void Ctl3dUnregister(HINSTANCE instance);
void Ctl3dSubclassControl(int32_t controlType, HWND control);
// Whether the library is loaded (tests).
bool Ctl3dLoaded();
