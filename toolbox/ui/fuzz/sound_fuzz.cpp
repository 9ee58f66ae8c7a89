// Fuzz target: sound bytes as they arrive from stored containers and the
// clipboard. The first byte chooses the reader: even, the rest is a sound
// resource for ML_SndToWave (in a block of exactly its size); odd, RIFF
// WAVE bytes for ML_WaveToSnd. A sound that converts must come back from
// its WAVE, and that sound must give the same WAVE again.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_target.h"
#include "toolbox/memory.h"
#include "toolbox/sound.h"
#include "win/memory.h"

const long kFuzzReplayRuns = 100000;

namespace {

void Put32(FuzzInput& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

constexpr size_t kHead = 42;

void PutBig(FuzzInput& out, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * (bytes - 1 - i)));
}

// A chooser byte, then the 42-byte head of a format-1 sound and its samples.
FuzzInput Resource(uint32_t rate, uint32_t length) {
    FuzzInput out(1 + kHead + length, 0);
    PutBig(out, 1, 1, 2);            // format
    PutBig(out, 3, 1, 2);            // one data type
    PutBig(out, 5, 5, 2);            // sampled sound
    PutBig(out, 7, 0x80, 4);         // mono
    PutBig(out, 11, 1, 2);           // one command
    PutBig(out, 13, 0x8051, 2);      // buffer command, data offset
    PutBig(out, 17, 20, 4);          // the header's offset
    PutBig(out, 25, length, 4);      // sample bytes
    PutBig(out, 29, rate << 16, 4);  // Fixed rate
    out[1 + 41] = 60;
    for (uint32_t i = 0; i < length; ++i) out[1 + kHead + i] = uint8_t(i * 13);
    return out;
}

FuzzInput Wave(uint16_t formatBytes, uint16_t channels, uint16_t bits, uint32_t length) {
    FuzzInput out{1, 'R', 'I', 'F', 'F'};
    Put32(out, 4 + 8 + formatBytes + 8 + length + (length & 1));
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(uint8_t(c));
    Put32(out, formatBytes);
    FuzzInput format{1, 0, uint8_t(channels), 0};
    Put32(format, 11025);
    Put32(format, 11025u * channels * bits / 8);
    format.insert(format.end(), {uint8_t(channels * bits / 8), 0, uint8_t(bits), 0});
    format.resize(formatBytes, 0);
    out.insert(out.end(), format.begin(), format.end());
    for (char c : {'d', 'a', 't', 'a'}) out.push_back(uint8_t(c));
    Put32(out, length);
    for (uint32_t i = 0; i < length + (length & 1); ++i) out.push_back(uint8_t(i * 7));
    return out;
}

std::vector<uint8_t> Bytes(HGLOBAL block) {
    const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    std::vector<uint8_t> bytes(p, p + GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

// The WAVE back to a sound and that sound to a WAVE again: the same bytes.
// (An empty sound gives a WAVE without samples, which is not read back.)
void RoundTrip(HGLOBAL wave) {
    const std::vector<uint8_t> first = Bytes(wave);
    Handle back = nullptr;
    if (MemNewHandle(&back, 0, 0) != noErr) return;
    const OSErr r = ML_WaveToSnd(first.data(), int32_t(first.size()), back);
    uint32_t size = 0;
    MemGetHandleSize(back, &size);
    if (r == noErr) {
        HGLOBAL again = nullptr;
        if (ML_SndToWave(nullptr, *back, int32_t(size), &again) != noErr || Bytes(again) != first)
            std::abort();
        GlobalFree(again);
    } else if (r != kSoundBadArgument || first.size() != 46) {
        std::abort();
    }
    MemDisposeHandle(back);
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    FuzzInput two{0, 0, 2, 0, 0, 0, 1, 0x80, 0x51, 0, 0, 0, 0, 0, 0};
    const FuzzInput header = Resource(11025, 9);
    two.insert(two.end(), header.begin() + 1 + 20, header.end());
    return {Resource(11025, 16), Resource(22050, 3), two,
            Wave(16, 1, 8, 21),  Wave(18, 1, 8, 8),  Wave(16, 2, 16, 12)};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    MemInitZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> block(data + 1, data + size);  // exactly the bytes' size
    if (data[0] % 2 == 0) {
        HGLOBAL wave = nullptr;
        if (ML_SndToWave(nullptr, block.data(), int32_t(block.size()), &wave) != noErr) return 0;
        RoundTrip(wave);
        GlobalFree(wave);
    } else {
        Handle sound = nullptr;
        if (MemNewHandle(&sound, 0, 0) != noErr) return 0;
        ML_WaveToSnd(block.data(), int32_t(block.size()), sound);
        MemDisposeHandle(sound);
    }
    return 0;
}
