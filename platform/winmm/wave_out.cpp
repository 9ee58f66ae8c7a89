// Wave output: buffers played in order by the clock.
#include <algorithm>
#include <cstring>

#include "win/systime.h"
#include "winmm/wave_devices.h"

using namespace plat::winmm;
using plat::WaveFormat;

namespace {

bool HeaderOk(LPWAVEHDR pwh, UINT cbwh) {
    return pwh && cbwh >= sizeof(WAVEHDR);
}

}  // namespace

extern "C" {

UINT WINAPI waveOutGetNumDevs(void) {
    DeviceSession session;
    return OutputCount();
}

MMRESULT WINAPI waveOutGetDevCapsA(UINT_PTR uDeviceID, LPWAVEOUTCAPSA pwoc, UINT cbwoc) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveOutGetDevCapsA")) return f;
    if (!pwoc) return MMSYSERR_INVALPARAM;
    const auto device = CapsDevice(uDeviceID, OutputCount(), true);
    if (!device) return OutputCount() ? MMSYSERR_BADDEVICEID : MMSYSERR_NODRIVER;
    WAVEOUTCAPSA caps{};
    caps.wMid = 1;
    caps.wPid = 1;
    caps.vDriverVersion = 0x0100;
    std::strncpy(caps.szPname, OutputName(), MAXPNAMELEN - 1);
    caps.dwFormats = 0x0FFF;  // every WAVE_FORMAT_ rate, 8 and 16 bits, mono and stereo
    caps.wChannels = 2;
    caps.dwSupport = WAVECAPS_SAMPLEACCURATE;
    std::memcpy(pwoc, &caps, std::min<size_t>(cbwoc, sizeof caps));
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx,
                            DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveOutOpen")) return f;
    auto s = std::make_unique<OutStream>();
    unsigned index = 0;
    if (MMRESULT r = CheckOpen(uDeviceID, OutputCount(), pwfx, dwCallback, fdwOpen, &index,
                               &s->format, &s->callback, dwInstance))
        return r;
    if (fdwOpen & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
    if (!phwo) return MMSYSERR_INVALPARAM;
    s->device = Output(index);
    s->device->Open(s->format);
    const Callback cb = s->callback;
    *phwo = AddOut(std::move(s));
    session.Deliver(cb, *phwo, MM_WOM_OPEN);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutClose(HWAVEOUT hwo) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveOutClose")) return f;
    OutStream* s = FindOut(hwo);
    if (!s) return MMSYSERR_INVALHANDLE;
    if (!s->queue.empty()) return WAVERR_STILLPLAYING;
    s->device->Close();
    session.Deliver(s->callback, hwo, MM_WOM_CLOSE);
    RemoveOut(hwo);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveOutPrepareHeader")) return f;
    if (!FindOut(hwo)) return MMSYSERR_INVALHANDLE;
    if (!HeaderOk(pwh, cbwh) || !pwh->lpData) return MMSYSERR_INVALPARAM;
    pwh->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveOutUnprepareHeader")) return f;
    if (!FindOut(hwo)) return MMSYSERR_INVALHANDLE;
    if (!HeaderOk(pwh, cbwh)) return MMSYSERR_INVALPARAM;
    if (pwh->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    pwh->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveOutWrite")) return f;
    OutStream* s = FindOut(hwo);
    if (!s) return MMSYSERR_INVALHANDLE;
    if (!HeaderOk(pwh, cbwh)) return MMSYSERR_INVALPARAM;
    if (!(pwh->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (pwh->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    // Whole blocks only: a trailing part of a sample is not played.
    const WaveFormat& f = s->format;
    const DWORD length =
        pwh->dwBufferLength - pwh->dwBufferLength % (f.channels * (f.bitsPerSample / 8u));
    pwh->dwFlags = (pwh->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    s->device->Write(reinterpret_cast<const uint8_t*>(pwh->lpData), length);
    s->queue.push_back(pwh);
    s->written += length;
    s->ends.push_back(s->written);
    if (!s->running && !s->paused) {
        s->running = true;
        s->startTick = GetTickCount();
        s->startPosition = s->position;
        s->ranBefore = 0;
    }
    // An empty buffer is done at once.
    Advance(hwo, *s, session);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutPause(HWAVEOUT hwo) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveOutPause")) return f;
    OutStream* s = FindOut(hwo);
    if (!s) return MMSYSERR_INVALHANDLE;
    if (!s->paused) {
        s->device->Pause(true);
        if (s->running) s->ranBefore += GetTickCount() - s->startTick;
    }
    s->paused = true;
    s->running = false;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutRestart(HWAVEOUT hwo) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveOutRestart")) return f;
    OutStream* s = FindOut(hwo);
    if (!s) return MMSYSERR_INVALHANDLE;
    if (!s->paused) return MMSYSERR_NOERROR;
    s->device->Pause(false);
    s->paused = false;
    if (!s->queue.empty()) {
        s->running = true;
        s->startTick = GetTickCount();
    }
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutReset(HWAVEOUT hwo) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveOutReset")) return f;
    OutStream* s = FindOut(hwo);
    if (!s) return MMSYSERR_INVALHANDLE;
    s->device->Reset();
    for (WAVEHDR* b : s->queue) {
        b->dwFlags = (b->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        session.Deliver(s->callback, hwo, MM_WOM_DONE, reinterpret_cast<DWORD_PTR>(b));
    }
    s->queue.clear();
    s->ends.clear();
    s->written = s->position = s->startPosition = 0;
    s->ranBefore = 0;
    s->running = false;
    // A paused device stays paused.
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutGetPosition(HWAVEOUT hwo, LPMMTIME pmmt, UINT cbmmt) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveOutGetPosition")) return f;
    OutStream* s = FindOut(hwo);
    if (!s) return MMSYSERR_INVALHANDLE;
    if (!pmmt || cbmmt < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
    const WaveFormat& f = s->format;
    const uint64_t block = f.channels * (f.bitsPerSample / 8u);
    const uint64_t bytes = s->position - s->position % block;
    switch (pmmt->wType) {
        case TIME_SAMPLES:
            pmmt->u.sample = static_cast<DWORD>(bytes / block);
            break;
        case TIME_MS:
            pmmt->u.ms = static_cast<DWORD>(bytes * 1000 / f.BytesPerSec());
            break;
        default:
            pmmt->wType = TIME_BYTES;
            pmmt->u.cb = static_cast<DWORD>(bytes);
            break;
    }
    return MMSYSERR_NOERROR;
}

}  // extern "C"
