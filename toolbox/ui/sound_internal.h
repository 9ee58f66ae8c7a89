// Sounds inside the library: the resource layout, the reader of untrusted
// sound bytes, the settings WinSoundInit reads, the messages, and playing
// one sound on a window's playback instance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolbox/sound.h"
#include "win/mmsystem.h"

namespace qxtools::sound {

// ---- The resource as this library writes it ------------------------------------
constexpr size_t kHeadSize = 42;         // format-1 head, sound header included
constexpr uint32_t kHeaderOffset = 20;   // of the sound header, from the start
constexpr size_t kSoundHeaderSize = 22;  // sample pointer .. base frequency
constexpr size_t kLengthOffset = kHeaderOffset + 4;

// Writes the 42-byte head (big-endian) for `length` sample bytes at `rate` Hz.
void WriteSoundHead(uint8_t* head, uint32_t rate, uint32_t length);
// Sets the head's sample length (big-endian).
void SetSoundLength(uint8_t* head, uint32_t length);

// ---- Reading ---------------------------------------------------------------------
// One sampled sound inside the bytes read: its samples lie within them.
struct SampledSound {
    const uint8_t* samples = nullptr;
    uint32_t length = 0;  // bytes
    uint32_t rate = 0;    // Hz, the integer part of the stored Fixed rate
    uint8_t encoding = 0;
};
enum class SoundFormat { One, Two };
// The sounds of a format-1 resource (every buffer command, in order; only
// the first when firstOnly) or the one sound of a format-2 resource.
// kSoundUnsupported for another format, a count or offset past the data, a
// buffer command without the data-offset flag, a header with a sample
// pointer, or samples running past the data. No buffer command leaves
// `sounds` empty with noErr.
OSErr ReadSounds(const uint8_t* data, size_t size, bool firstOnly,
                 std::vector<SampledSound>* sounds, SoundFormat* format);

// PCM, one channel, 8 bits, the rate as samples and bytes per second.
WAVEFORMATEX WaveFormatFor(uint32_t rate);

// ---- Settings ------------------------------------------------------------------------
constexpr uint32_t kMaxRecordBuffers = 16;
struct Settings {
    uint32_t limitSeconds = 30;  // recording limit; lowered when memory is short
    uint16_t rate = 11025;       // Hz
    uint32_t buffers = 4;        // recording buffers, at most kMaxRecordBuffers
    uint32_t BufferBytes() const { return rate / 20u; }  // 50 ms
};
// The settings WinSoundInit read last (the defaults before). Visible outside
// the library for its tests.
__attribute__((visibility("default"))) Settings& CurrentSettings();
// The settings text read as WinSoundInit reads it.
Settings ParseSettings(const char* text);

// ---- Messages ------------------------------------------------------------------------
// The message for a wave-call result (MMSYSERR, WAVERR) or a string id
// above 128, as a task-modal warning owned by owner, shown only when owner
// is a visible window.
void ShowSoundMessage(HWND owner, unsigned code);
constexpr unsigned kMessageNoMemory = MMSYSERR_NOMEM;
constexpr unsigned kMessageHardware = MMSYSERR_NODRIVER;
constexpr unsigned kMessageCannotConvert = 15101;
constexpr unsigned kMessageNotCrossplatform = 15102;

// ---- Playing -------------------------------------------------------------------------
// The playback instance's header and each recording buffer's: the
// samples follow it directly.
static_assert(sizeof(WAVEHDR) == 48, "WAVEHDR of a 64-bit build");

// Plays one sound on the window's playback instance (the property
// "WAVEINST": the output device and the WAVEHDR, which the samples follow in
// one global block).
OSErr PlaySampledSound(HWND window, const SampledSound& sound, bool asynchronous);
// The output device of the window's playback instance, or null.
HWAVEOUT PlaybackDevice(HWND window);

}  // namespace qxtools::sound
