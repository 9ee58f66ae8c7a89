// Sounds to RIFF WAVE and back, through multimedia I/O on memory. The WAVE
// is PCM, one channel, 8 bits: its samples are the sound's bytes unchanged.
#include <cstring>
#include <vector>

#include "toolbox/memory.h"
#include "ui/sound_internal.h"
#include "win/memory.h"

namespace qxtools::sound {
namespace {

// Converts a sound resource to a RIFF WAVE in a global block, and WAVE bytes to a resource in a
// handle. ML_SndToWave parses with ReadSounds and opens its locked block as a memory stream for
// WriteWave to fill. ML_WaveToSnd opens the caller's bytes the same way, and ReadWave resizes the
// handle, writes its head and reads the samples in after it. Chunks nest inside the RIFF chunk, so
// one must be ascended before the next is created or searched for.
constexpr size_t kWaveRoom = 1024;              // beyond the samples: the chunk heads
constexpr LONG kFormatWritten = 18;             // the format record with its extra-size field
constexpr LONG kFormatLeast = 16;               // a PCM format record without it
constexpr size_t kFormatRead = 20;              // no more of a longer "fmt " is needed
// 44100 fits, but 96000 shifted into the head's upper 16 bits would come back as 96000 - 65536 =
// 30464.
constexpr uint32_t kLargestFixedRate = 0xFFFF;  // the head keeps the rate's integer in 16 bits

const FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
const FOURCC kFormat = mmioFOURCC('f', 'm', 't', ' ');
const FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');

// Little-endian, as RIFF stores numbers; the function of the same name in sound_resource.cpp is
// big-endian. Put32 turns 11025 into the bytes 11 2B 00 00.
void Put16(char* p, uint32_t v) {
    p[0] = static_cast<char>(v);
    p[1] = static_cast<char>(v >> 8);
}
void Put32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}
uint32_t Get16(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8;
}
uint32_t Get32(const unsigned char* p) {
    return Get16(p) | Get16(p + 2) << 16;
}

// The stream works directly on the caller's bytes, so they must stay locked and in place until
// mmioClose, which does not free them.
HMMIO OpenMemory(void* bytes, size_t count, DWORD mode) {
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = static_cast<LPSTR>(bytes);
    info.cchBuffer = static_cast<LONG>(count);
    info.adwInfo[0] = 0;  // a fixed size
    return mmioOpenA(nullptr, &info, mode);
}

// Writes the WAVE of the samples into the stream: its size, or -1.
LONG WriteWave(HMMIO h, const SampledSound& sound) {
    // The chunk sizes start as 0; mmioAscend goes back and stores the real ones, and pads an odd
    // chunk with one byte.
    MMCKINFO riff{}, chunk{};
    riff.fccType = kWave;
    if (mmioCreateChunk(h, &riff, MMIO_CREATERIFF) != MMSYSERR_NOERROR) return -1;
    char format[kFormatWritten] = {};
    Put16(format + 0, WAVE_FORMAT_PCM);
    Put16(format + 2, 1);
    Put32(format + 4, sound.rate);
    Put32(format + 8, sound.rate);
    Put16(format + 12, 1);
    Put16(format + 14, 8);
    chunk.ckid = kFormat;
    if (mmioCreateChunk(h, &chunk, 0) != MMSYSERR_NOERROR ||
        mmioWrite(h, format, kFormatWritten) != kFormatWritten ||
        mmioAscend(h, &chunk, 0) != MMSYSERR_NOERROR)
        return -1;
    chunk = MMCKINFO{};
    chunk.ckid = kData;
    // The length fits a LONG because ML_SndToWave takes the samples from a buffer whose size is an
    // int32_t.
    const auto length = static_cast<LONG>(sound.length);
    if (mmioCreateChunk(h, &chunk, 0) != MMSYSERR_NOERROR ||
        mmioWrite(h, reinterpret_cast<const char*>(sound.samples), length) != length ||
        mmioAscend(h, &chunk, 0) != MMSYSERR_NOERROR ||
        mmioAscend(h, &riff, 0) != MMSYSERR_NOERROR || mmioFlush(h, 0) != MMSYSERR_NOERROR)
        return -1;
    // After the last ascend the position is the end of the WAVE: 12 + 8 + 18 + 8 = 46 bytes and
    // the samples, so 1000 samples give 1046 and 1001, with the pad byte, 1048.
    return mmioSeek(h, 0, SEEK_CUR);
}

// The WAVE in the stream into the handle.
OSErr ReadWave(HMMIO h, Handle sound) {
    MMCKINFO riff{}, chunk{};
    riff.fccType = kWave;
    if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) return kSoundBadArgument;
    chunk.ckid = kFormat;
    if (mmioDescend(h, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR ||
        chunk.cksize < kFormatLeast)
        return kSoundBadArgument;
    unsigned char format[kFormatRead] = {};
    // Shorter records leave zeros at the end of the buffer; the fields used below end at byte 16,
    // which kFormatLeast guarantees.
    const LONG wanted = static_cast<LONG>(chunk.cksize < kFormatRead ? chunk.cksize : kFormatRead);
    if (mmioRead(h, reinterpret_cast<LPSTR>(format), wanted) != wanted) return kSoundBadArgument;
    const uint32_t rate = Get32(format + 4);
    if (Get16(format) != WAVE_FORMAT_PCM || Get16(format + 2) != 1 || Get16(format + 14) != 8 ||
        rate > kLargestFixedRate) {
        ShowSoundMessage(nullptr, kMessageNotCrossplatform);  // no owner: nothing is shown
        return kSoundUnsupported;
    }
    // Skips whatever the read left of the format chunk, so the search for the data chunk starts at
    // a chunk boundary.
    if (mmioAscend(h, &chunk, 0) != MMSYSERR_NOERROR) return kSoundBadArgument;
    chunk = MMCKINFO{};
    chunk.ckid = kData;
    if (mmioDescend(h, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR || chunk.cksize == 0)
        return kSoundBadArgument;
    // Up to here the handle is untouched, so a refused format or a missing chunk leaves the old
    // sound as it was.
    if (chunk.cksize > kMaxHandleSize - kHeadSize) return memFullErr;
    if (OSErr e = static_cast<OSErr>(MemSetHandleSize(sound, uint32_t(chunk.cksize + kHeadSize))))
        return e;
    // Dereferenced only after the resize, which can move the handle's block.
    auto* head = reinterpret_cast<uint8_t*>(*sound);
    WriteSoundHead(head, rate, chunk.cksize);
    const auto length = static_cast<LONG>(chunk.cksize);
    // A chunk size larger than what the stream still holds shows up here as a short read.
    if (mmioRead(h, reinterpret_cast<LPSTR>(head + kHeadSize), length) != length)
        return kSoundBadArgument;
    return noErr;
}

}  // namespace
}  // namespace qxtools::sound

using namespace qxtools::sound;

QXTOOLS_API OSErr ML_SndToWave(HWND window, const void* sound, int32_t size, HGLOBAL* wave) {
    // Cleared before anything can fail, so the caller sees a block only together with noErr.
    if (wave) *wave = nullptr;
    if (!sound || !wave) return kSoundNoBufferCommand;
    std::vector<SampledSound> sounds;
    SoundFormat format{};
    // A negative size counts as 0 bytes, which ReadSounds refuses.
    const OSErr read = ReadSounds(static_cast<const uint8_t*>(sound), size > 0 ? size_t(size) : 0,
                                  true, &sounds, &format);
    if (read != noErr) {
        ShowSoundMessage(window, kMessageCannotConvert);
        return read;
    }
    // A format-2 sound is read without error but not converted; it gets the same result as a sound
    // with no buffer command.
    if (format != SoundFormat::One || sounds.empty()) return kSoundNoBufferCommand;
    const SampledSound& first = sounds.front();
    if (first.encoding != 0) {
        ShowSoundMessage(window, kMessageCannotConvert);
        return kSoundUnsupported;
    }
    const size_t room = first.length + kWaveRoom;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, room);
    void* bytes = block ? GlobalLock(block) : nullptr;
    if (!bytes) {
        if (block) GlobalFree(block);
        return kSoundNoBufferCommand;
    }
    LONG written = -1;
    if (HMMIO h = OpenMemory(bytes, room, MMIO_READWRITE)) {
        written = WriteWave(h, first);
        // The stream is closed before the block is unlocked, since it holds the locked address.
        mmioClose(h, 0);
    }
    GlobalUnlock(block);
    // Cuts the spare room off, so the block's size follows the WAVE's; on success the caller owns
    // the block and must free it.
    if (written <= 0 || !GlobalReAlloc(block, SIZE_T(written), GMEM_MOVEABLE)) {
        GlobalFree(block);
        return kSoundNoBufferCommand;
    }
    *wave = block;
    return noErr;
}

QXTOOLS_API OSErr ML_WaveToSnd(const void* wave, int32_t count, Handle sound) {
    if (!wave || !sound || count <= 0) return kSoundBadArgument;
    // The cast is only for the shared helper: with MMIO_READ the bytes are not written.
    HMMIO h = OpenMemory(const_cast<void*>(wave), size_t(count), MMIO_READ);
    if (!h) return kSoundBadArgument;
    const OSErr result = ReadWave(h, sound);
    mmioClose(h, 0);
    return result;
}
