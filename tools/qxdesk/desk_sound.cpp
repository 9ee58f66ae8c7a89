// The desk's sound: a take recorded in the toolbox's "Sound Record" dialog
// and played back on the first output, each step logged.
#include <cstdio>
#include <string>

#include "desk.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"
#include "toolbox/sound.h"
#include "win/mmsystem.h"
#include "win/modules.h"

namespace qxdesk {
namespace {

Handle& Playing() {
    static Handle sound = nullptr;
    return sound;
}

std::string Hex(const char* bytes, size_t count) {
    std::string out;
    char two[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(bytes[i]));
        out += two;
    }
    return out;
}

// The resource library the dialog and its messages come from, loaded once.
bool UseResources() {
    static HMODULE resources = LoadLibraryA("QXRSRC.DLL");
    return resources && (GetQXToolsResourceInstance() || SetQXToolsResourceInstance(resources));
}

}  // namespace

void RecordAndPlay(HWND owner) {
    if (Playing() || !UseResources()) return;  // still busy
    Log("wave devices " + std::to_string(waveOutGetNumDevs()) + " " +
        std::to_string(waveInGetNumDevs()));
    WinSoundInit();
    Handle sound = nullptr;
    const OSErr recorded = ML_SndRecord(owner, &sound);
    Log("sound record " + std::to_string(recorded));
    if (recorded != noErr) return;
    uint32_t size = 0;
    MemGetHandleSize(sound, &size);
    constexpr uint32_t kHead = 42;
    Log("recorded " + Hex(*sound + kHead, size - kHead < 64 ? size - kHead : 64) + " " +
        std::to_string(size - kHead));
    Playing() = sound;
    const OSErr played = ML_SndPlay(owner, sound, true);
    if (played != noErr) {
        Log("sound play " + std::to_string(played));
        MemDisposeHandle(sound);
        Playing() = nullptr;
    }
}

void SoundDone(HWND owner) {
    if (!Playing()) return;
    WinSoundPlayCleanup(owner);
    MemDisposeHandle(Playing());
    Playing() = nullptr;
    Log("played");
}

}  // namespace qxdesk
