// The desk's sound: a quarter second played and a second recorded on the
// first wave devices, each logged when its buffer comes back.
#include <cstdio>
#include <vector>

#include "desk.h"
#include "win/mmsystem.h"

namespace qxdesk {
namespace {

constexpr DWORD kRate = 11025;
constexpr DWORD kPlayed = kRate / 4;  // bytes, 8-bit mono
constexpr DWORD kRecorded = kRate;

struct Sound {
    HWAVEOUT out = nullptr;
    HWAVEIN in = nullptr;
    std::vector<char> played, recorded;
    WAVEHDR playedHeader{}, recordedHeader{};
};

Sound& S() {
    static Sound s;
    return s;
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

WAVEHDR HeaderOf(std::vector<char>& bytes) {
    WAVEHDR h{};
    h.lpData = bytes.data();
    h.dwBufferLength = static_cast<DWORD>(bytes.size());
    return h;
}

}  // namespace

void PlayAndRecord(HWND owner) {
    Sound& s = S();
    if (s.out || s.in) return;  // still busy
    Log("wave devices " + std::to_string(waveOutGetNumDevs()) + " " +
        std::to_string(waveInGetNumDevs()));
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate, 1, 8, 0};
    const auto callback = reinterpret_cast<DWORD_PTR>(owner);
    s.played.resize(kPlayed);
    for (size_t i = 0; i < kPlayed; ++i) s.played[i] = static_cast<char>(i * 7);  // a saw tooth
    if (waveOutOpen(&s.out, WAVE_MAPPER, &format, callback, 0, CALLBACK_WINDOW) ==
        MMSYSERR_NOERROR) {
        s.playedHeader = HeaderOf(s.played);
        waveOutPrepareHeader(s.out, &s.playedHeader, sizeof(WAVEHDR));
        waveOutWrite(s.out, &s.playedHeader, sizeof(WAVEHDR));
    } else {
        s.out = nullptr;
        Log("no wave output");
    }
    s.recorded.assign(kRecorded, 0);
    if (waveInOpen(&s.in, WAVE_MAPPER, &format, callback, 0, CALLBACK_WINDOW) == MMSYSERR_NOERROR) {
        s.recordedHeader = HeaderOf(s.recorded);
        waveInPrepareHeader(s.in, &s.recordedHeader, sizeof(WAVEHDR));
        waveInAddBuffer(s.in, &s.recordedHeader, sizeof(WAVEHDR));
        waveInStart(s.in);
    } else {
        s.in = nullptr;
        Log("no wave input");
    }
}

void SoundDone(UINT message) {
    Sound& s = S();
    if (message == MM_WOM_DONE && s.out) {
        waveOutUnprepareHeader(s.out, &s.playedHeader, sizeof(WAVEHDR));
        waveOutClose(s.out);
        s.out = nullptr;
        Log("played " + Hex(s.played.data(), 16) + " " + std::to_string(kPlayed));
    } else if (message == MM_WIM_DATA && s.in) {
        waveInUnprepareHeader(s.in, &s.recordedHeader, sizeof(WAVEHDR));
        waveInClose(s.in);
        s.in = nullptr;
        Log("recorded " + Hex(s.recorded.data(), s.recordedHeader.dwBytesRecorded));
    }
}

}  // namespace qxdesk
