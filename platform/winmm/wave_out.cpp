// Wave output: buffers played in order by the clock.
#include "win/systime.h"
#include "winmm/wave_calls.h"

using namespace plat::winmm;

namespace {

// Starts a run of play from the position, now.
void Run(OutStream& s) {
    s.running = true;
    s.startTick = GetTickCount();
    s.startPosition = s.position;
    s.ranBefore = 0;
}

}  // namespace

extern "C" {

UINT WINAPI waveOutGetNumDevs(void) {
    DeviceSession session;
    return OutputCount();
}

MMRESULT WINAPI waveOutGetDevCapsA(UINT_PTR uDeviceID, LPWAVEOUTCAPSA pwoc, UINT cbwoc) {
    const MMRESULT r = GetCaps("waveOutGetDevCapsA", uDeviceID, pwoc, cbwoc, true, 1);
    if (r == MMSYSERR_NOERROR && cbwoc >= sizeof(WAVEOUTCAPSA))
        pwoc->dwSupport = WAVECAPS_SAMPLEACCURATE;
    return r;
}

MMRESULT WINAPI waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx,
                            DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen) {
    return OpenStream("waveOutOpen", phwo, uDeviceID, pwfx, dwCallback, dwInstance, fdwOpen);
}

MMRESULT WINAPI waveOutClose(HWAVEOUT hwo) {
    return CloseStream("waveOutClose", hwo);
}

MMRESULT WINAPI waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
    return PrepareHeader("waveOutPrepareHeader", hwo, pwh, cbwh);
}

MMRESULT WINAPI waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
    return UnprepareHeader("waveOutUnprepareHeader", hwo, pwh, cbwh);
}

MMRESULT WINAPI waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
    return OnStream("waveOutWrite", hwo, [&](OutStream& s, DeviceSession& session) -> MMRESULT {
        if (MMRESULT r = Queueable(pwh, cbwh)) return r;
        // Whole blocks only: a trailing part of a sample is not played.
        const DWORD block = s.format.channels * (s.format.bitsPerSample / 8u);
        const DWORD length = pwh->dwBufferLength - pwh->dwBufferLength % block;
        pwh->dwFlags = (pwh->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        s.device->Write(reinterpret_cast<const uint8_t*>(pwh->lpData), length);
        s.queue.push_back(pwh);
        s.written += length;
        s.ends.push_back(s.written);
        if (!s.running && !s.paused) Run(s);
        Advance(hwo, s, session);  // an empty buffer is done at once
        return MMSYSERR_NOERROR;
    });
}

MMRESULT WINAPI waveOutPause(HWAVEOUT hwo) {
    return OnStream("waveOutPause", hwo, [&](OutStream& s, DeviceSession&) -> MMRESULT {
        if (!s.paused) {
            s.device->Pause(true);
            if (s.running) s.ranBefore += GetTickCount() - s.startTick;
        }
        s.paused = true;
        s.running = false;
        return MMSYSERR_NOERROR;
    });
}

MMRESULT WINAPI waveOutRestart(HWAVEOUT hwo) {
    return OnStream("waveOutRestart", hwo, [&](OutStream& s, DeviceSession&) -> MMRESULT {
        if (!s.paused) return MMSYSERR_NOERROR;
        s.device->Pause(false);
        s.paused = false;
        if (!s.queue.empty()) {
            // The run goes on where it stopped.
            s.running = true;
            s.startTick = GetTickCount();
        }
        return MMSYSERR_NOERROR;
    });
}

MMRESULT WINAPI waveOutReset(HWAVEOUT hwo) {
    return OnStream("waveOutReset", hwo, [&](OutStream& s, DeviceSession& session) -> MMRESULT {
        s.device->Reset();
        for (WAVEHDR* b : s.queue) {
            b->dwFlags = (b->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
            session.Deliver(s.callback, hwo, MM_WOM_DONE, reinterpret_cast<DWORD_PTR>(b));
        }
        s.queue.clear();
        s.ends.clear();
        s.written = s.position = s.startPosition = 0;
        s.ranBefore = 0;
        s.running = false;  // a paused device stays paused
        return MMSYSERR_NOERROR;
    });
}

MMRESULT WINAPI waveOutGetPosition(HWAVEOUT hwo, LPMMTIME pmmt, UINT cbmmt) {
    return OnStream("waveOutGetPosition", hwo, [&](OutStream& s, DeviceSession&) -> MMRESULT {
        if (!pmmt || cbmmt < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
        const uint64_t block = s.format.channels * (s.format.bitsPerSample / 8u);
        const uint64_t bytes = s.position - s.position % block;
        switch (pmmt->wType) {
            case TIME_SAMPLES:
                pmmt->u.sample = static_cast<DWORD>(bytes / block);
                break;
            case TIME_MS:
                pmmt->u.ms = static_cast<DWORD>(bytes * 1000 / s.format.BytesPerSec());
                break;
            default:
                pmmt->wType = TIME_BYTES;
                pmmt->u.cb = static_cast<DWORD>(bytes);
                break;
        }
        return MMSYSERR_NOERROR;
    });
}

}  // extern "C"
