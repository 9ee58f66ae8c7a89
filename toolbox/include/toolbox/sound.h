// Sounds: sound resources of 8-bit mono samples ("snd " data, big-endian),
// played on the wave-output device, converted to and from RIFF WAVE, and
// recorded in the "Sound Record" dialog of the resource library.
//
// A sound this library writes is a 42-byte head (format 1, one sampled-sound
// data type, mono, one buffer command 0x8051 naming the sound header at
// offset 20; the header: sample pointer 0, length, rate as Fixed 16.16, no
// loop, encoding 0, base frequency 60) followed by the samples, 8-bit offset
// binary (0x80 is silence), the same bytes as 8-bit WAVE data.
//
// Sound data comes from stored files and the clipboard, so the reader takes
// only what lies inside the bytes given: buffer commands must carry the
// data-offset flag and sound headers a sample pointer of 0 (the samples
// follow the header); counts, offsets and lengths that run past the data
// are refused with kSoundUnsupported and message 15101.
//
// Messages are task-modal warnings (string 10000 as the caption) owned by
// the given window and shown only when it is visible. Results are 16-bit
// codes: noErr, memFullErr, and the sound codes below.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"
#include "win/types.h"

enum : OSErr {
    kSoundNoBufferCommand = -102,  // no buffer command, no pointer, not format 1
    kSoundUserCanceled = -128,     // Cancel in the recording dialog
    kSoundNoHardware = -200,       // no wave device of the kind needed
    kSoundBadArgument = -204,      // a missing argument, or WAVE data that cannot be read
    kSoundDeviceError = -205,      // the wave device failed (the user was told)
    kSoundUnsupported = -206,      // a format, encoding or layout that is not taken
};

// Flags of WinSoundInit.
enum : int32_t {
    kSoundInitDone = 1,
    kSoundCanRecord = 2,  // a wave-input device exists
    kSoundCanPlay = 4,    // a wave-output device exists
};

// Reads the "Sound" setting of the preferences section (string 2075): four
// numbers "limit seconds, rate Hz, unused, buffers", default
// "30,11025,2048,4"; 0 or missing gives 30 s, 11025 Hz and 4 buffers, more
// than 16 buffers 16. The flags above.
QXTOOLS_API int32_t WinSoundInit(void);

// Plays every buffer command of a format-1 sound in order (stopping at the
// first failure) or the one sound of a format-2 sound, on the window's
// playback instance. Synchronous: returns when played, or when Escape stopped
// it (still noErr). Asynchronous: returns at once; the window gets
// MM_WOM_DONE and then calls WinSoundPlayCleanup. One sound per window.
// kSoundBadArgument for a null or empty handle or no window, kSoundNoHardware
// without an output device, memFullErr (message 7), kSoundDeviceError (the
// device's message), kSoundUnsupported (message 15101). The handle is locked
// during the call and its data copied.
QXTOOLS_API OSErr ML_SndPlay(HWND window, Handle sound, Boolean asynchronous);
// Ends the window's playback: the header unprepared, the device closed, the
// instance freed and the property "WAVEINST" removed. Nothing without one.
QXTOOLS_API void WinSoundPlayCleanup(HWND window);

// The first buffer command's sound of a format-1 sound (size bytes at sound)
// as RIFF WAVE in a new movable, shareable global block of exactly the WAVE's
// size, put in *wave (the caller frees it). kSoundNoBufferCommand for a null
// pointer, format 2, no buffer command or a failed write (*wave null);
// kSoundUnsupported for an encoding other than 0 or a layout that is refused
// (message 15101 owned by window).
QXTOOLS_API OSErr ML_SndToWave(HWND window, const void* sound, int32_t size, HGLOBAL* wave);
// Reads RIFF WAVE (count bytes) into the sound handle, which is resized to
// 42 + the sample bytes and given the head above. kSoundBadArgument for null
// data or handle, an empty or unreadable "data" chunk or a missing chunk;
// kSoundUnsupported for anything but PCM, one channel, 8 bits; memFullErr
// when the handle cannot grow. On failure the handle's contents are not
// meaningful.
QXTOOLS_API OSErr ML_WaveToSnd(const void* wave, int32_t count, Handle sound);

// Records a sound in the modal "Sound Record" dialog owned by owner. With a
// null *sound a handle is made; a given one must hold 42 + rate x limit
// bytes (else kSoundBadArgument and it is left to its owner). noErr with
// *sound the recorded sound (resized to what was recorded); on any other
// result the handle is disposed and *sound null: kSoundUserCanceled,
// memFullErr, kSoundNoHardware (message 6), or a device code.
QXTOOLS_API OSErr ML_SndRecord(HWND owner, Handle* sound);
