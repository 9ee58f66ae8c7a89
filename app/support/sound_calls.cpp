// The sound wrappers and the 3-D control library's binding.
#include "app/support/sound_calls.h"

#include "app/support/memory_calls.h"
#include "app/support/toolbox_context.h"
#include "win/modules.h"
#include "win/version.h"

// One record shared by all the wrappers below, built on first use and replaced as a whole by
// SetSoundCaps.
SoundCapabilities& SoundCaps() {
    static SoundCapabilities caps;
    return caps;
}

void SetSoundCaps(int32_t flags) {
    SoundCaps() = SoundCapabilities{(flags & kSoundInitDone) != 0, (flags & kSoundCanRecord) != 0,
                                    (flags & kSoundCanPlay) != 0};
}

// Playing needs both the general flag and the playback flag; without either the toolbox is not
// called. The first argument is ignored.
OSErr SndPlay(void*, Handle sound, bool asynchronous) {
    const SoundCapabilities& c = SoundCaps();
    if (!c.available || !c.playback) return kSoundNoSuitableHardware;
    return ML_SndPlay(FrameWindow, sound, asynchronous);
}

OSErr SndRecord(void*, Point, int32_t, Handle* sound) {
    const SoundCapabilities& c = SoundCaps();
    if (!c.available || !c.recording) return kSoundNoSuitableHardware;
    return ML_SndRecord(FrameWindow, sound);
}

OSErr WaveToSnd(const void* wave, int32_t count, Handle sound) {
    if (!SoundCaps().available) return kSoundNotAvailable;
    return ML_WaveToSnd(wave, count, sound);
}

// When sound is unavailable the output is set to null as well, so the caller is not left with an
// old block handle.
OSErr SndToWave(Handle sound, int32_t, HGLOBAL* wave) {
    if (!SoundCaps().available) {
        *wave = nullptr;
        return kSoundNotAvailable;
    }
    // A null sound is still passed on, with length 0, so the result code is the toolbox's own.
    if (!sound) return ML_SndToWave(FrameWindow, nullptr, 0, wave);
    // The toolbox receives a bare pointer into the block, so the block must not move until the
    // call returns.
    HLock(sound);
    const OSErr result = ML_SndToWave(FrameWindow, *sound, int32_t(GetHandleSize(sound)), wave);
    HUnlock(sound);
    return result;
}

namespace {

using InstanceEntry = BOOL(WINAPI*)(HINSTANCE);
using SubclassEntry = BOOL(WINAPI*)(HWND, WORD);

// A null entry means "not bound". The wrappers test their entry before calling it, so without the
// library, or without that one export, they quietly do nothing.
struct Ctl3dBinding {
    HMODULE module = nullptr;
    InstanceEntry registerEntry = nullptr, autoSubclass = nullptr, unregisterEntry = nullptr;
    SubclassEntry subclassControl = nullptr;
    FARPROC unAutoSubclass = nullptr, subclassDlg = nullptr, ctlColor = nullptr;
};

Ctl3dBinding& Ctl3d() {
    static Ctl3dBinding binding;
    return binding;
}

// Reads the module from the shared binding, so the library must be loaded and stored there first.
// An export that is not found leaves the entry null.
template <class Entry>
void Bind(Entry* entry, const char* name) {
    // Through a plain function pointer type: the entry's real type is known
    // here, not to GetProcAddress.
    *entry =
        reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(Ctl3d().module, name)));
}

}  // namespace

void Ctl3dLoad(HINSTANCE instance) {
    Ctl3dBinding& b = Ctl3d();
    b = Ctl3dBinding{};
    // The low byte of GetVersion is the major version. From 4 on the library is not loaded, and
    // the binding just cleared turns the later calls into no-ops.
    if ((GetVersion() & 0xFF) >= 4) return;
    b.module = LoadLibraryA("CTL3D32.DLL");
    if (!b.module) return;
    Bind(&b.registerEntry, "Ctl3dRegister");
    Bind(&b.autoSubclass, "Ctl3dAutoSubclass");
    Bind(&b.unregisterEntry, "Ctl3dUnregister");
    Bind(&b.subclassControl, "Ctl3dSubclassCtlEx");
    Bind(&b.unAutoSubclass, "Ctl3dUnAutoSubclass");
    Bind(&b.subclassDlg, "Ctl3dSubclassDlgFunc");
    Bind(&b.ctlColor, "Ctl3dCtlColorExFunc");
    if (b.registerEntry) b.registerEntry(instance);
}

void Ctl3dAutoSubclass(HINSTANCE instance) {
    if (Ctl3d().autoSubclass) Ctl3d().autoSubclass(instance);
}

void Ctl3dUnregister(HINSTANCE instance) {
    Ctl3dBinding& b = Ctl3d();
    // Unregistering runs code inside the library, so it has to come before FreeLibrary.
    if (b.unregisterEntry) b.unregisterEntry(instance);
    if (b.module) FreeLibrary(b.module);
    // The old entries would point into unloaded code, so they are all cleared; a second call then
    // does nothing.
    b = Ctl3dBinding{};
}

void Ctl3dSubclassControl(int32_t controlType, HWND control) {
    if (Ctl3d().subclassControl) Ctl3d().subclassControl(control, WORD(controlType));
}

bool Ctl3dLoaded() {
    return Ctl3d().module != nullptr;
}
