// Wave input: queued buffers filled in order by the clock.
#include "win/systime.h"
#include "winmm/wave_calls.h"

using namespace plat::winmm;

namespace {

void Return(HWAVEIN h, InStream& s, WAVEHDR* b, DeviceSession& session) {
    b->dwFlags = (b->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    session.Deliver(s.callback, h, MM_WIM_DATA, reinterpret_cast<DWORD_PTR>(b));
}

}  // namespace

extern "C" {

UINT WINAPI waveInGetNumDevs(void) {
    DeviceSession session;
    return InputCount();
}

MMRESULT WINAPI waveInGetDevCapsA(UINT_PTR uDeviceID, LPWAVEINCAPSA pwic, UINT cbwic) {
    return GetCaps("waveInGetDevCapsA", uDeviceID, pwic, cbwic, false, 2);
}

MMRESULT WINAPI waveInOpen(LPHWAVEIN phwi, UINT uDeviceID, LPCWAVEFORMATEX pwfx,
                           DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen) {
    return OpenStream("waveInOpen", phwi, uDeviceID, pwfx, dwCallback, dwInstance, fdwOpen);
}

MMRESULT WINAPI waveInClose(HWAVEIN hwi) {
    return CloseStream("waveInClose", hwi);
}

MMRESULT WINAPI waveInPrepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh) {
    return PrepareHeader("waveInPrepareHeader", hwi, pwh, cbwh);
}

MMRESULT WINAPI waveInUnprepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh) {
    return UnprepareHeader("waveInUnprepareHeader", hwi, pwh, cbwh);
}

MMRESULT WINAPI waveInAddBuffer(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh) {
    return OnStream("waveInAddBuffer", hwi, [&](InStream& s, DeviceSession&) -> MMRESULT {
        if (MMRESULT r = Queueable(pwh, cbwh)) return r;
        pwh->dwFlags = (pwh->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        pwh->dwBytesRecorded = 0;
        s.queue.push_back(pwh);
        return MMSYSERR_NOERROR;
    });
}

MMRESULT WINAPI waveInStart(HWAVEIN hwi) {
    return OnStream("waveInStart", hwi, [&](InStream& s, DeviceSession&) -> MMRESULT {
        if (s.started) return MMSYSERR_NOERROR;
        s.started = true;
        s.startTick = GetTickCount();
        s.startRecorded = s.recorded;
        return MMSYSERR_NOERROR;
    });
}

MMRESULT WINAPI waveInStop(HWAVEIN hwi) {
    return OnStream("waveInStop", hwi, [&](InStream& s, DeviceSession& session) -> MMRESULT {
        s.started = false;
        // The buffer being filled comes back with what it holds.
        if (!s.queue.empty() && s.queue.front()->dwBytesRecorded > 0) {
            WAVEHDR* partial = s.queue.front();
            s.queue.pop_front();
            Return(hwi, s, partial, session);
        }
        return MMSYSERR_NOERROR;
    });
}

MMRESULT WINAPI waveInReset(HWAVEIN hwi) {
    return OnStream("waveInReset", hwi, [&](InStream& s, DeviceSession& session) -> MMRESULT {
        s.started = false;
        for (WAVEHDR* b : s.queue) Return(hwi, s, b, session);
        s.queue.clear();
        return MMSYSERR_NOERROR;
    });
}

}  // extern "C"
