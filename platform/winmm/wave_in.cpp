// Wave input: queued buffers filled in order by the clock.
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
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveInGetDevCapsA")) return f;
    if (!pwic) return MMSYSERR_INVALPARAM;
    const auto device = CapsDevice(uDeviceID, InputCount(), false);
    if (!device) return InputCount() ? MMSYSERR_BADDEVICEID : MMSYSERR_NODRIVER;
    WAVEINCAPSA caps{};
    caps.wMid = 1;
    caps.wPid = 2;
    caps.vDriverVersion = 0x0100;
    std::strncpy(caps.szPname, InputName(), MAXPNAMELEN - 1);
    caps.dwFormats = 0x0FFF;
    caps.wChannels = 2;
    std::memcpy(pwic, &caps, std::min<size_t>(cbwic, sizeof caps));
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveInOpen(LPHWAVEIN phwi, UINT uDeviceID, LPCWAVEFORMATEX pwfx,
                           DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveInOpen")) return f;
    auto s = std::make_unique<InStream>();
    unsigned index = 0;
    if (MMRESULT r = CheckOpen(uDeviceID, InputCount(), pwfx, dwCallback, fdwOpen, &index,
                               &s->format, &s->callback, dwInstance))
        return r;
    if (fdwOpen & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
    if (!phwi) return MMSYSERR_INVALPARAM;
    s->device = Input(index);
    s->device->Open(s->format);
    const Callback cb = s->callback;
    *phwi = AddIn(std::move(s));
    session.Deliver(cb, *phwi, MM_WIM_OPEN);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveInClose(HWAVEIN hwi) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveInClose")) return f;
    InStream* s = FindIn(hwi);
    if (!s) return MMSYSERR_INVALHANDLE;
    if (!s->queue.empty()) return WAVERR_STILLPLAYING;
    s->device->Close();
    session.Deliver(s->callback, hwi, MM_WIM_CLOSE);
    RemoveIn(hwi);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveInPrepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveInPrepareHeader")) return f;
    if (!FindIn(hwi)) return MMSYSERR_INVALHANDLE;
    if (!HeaderOk(pwh, cbwh) || !pwh->lpData) return MMSYSERR_INVALPARAM;
    pwh->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveInUnprepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveInUnprepareHeader")) return f;
    if (!FindIn(hwi)) return MMSYSERR_INVALHANDLE;
    if (!HeaderOk(pwh, cbwh)) return MMSYSERR_INVALPARAM;
    if (pwh->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    pwh->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveInAddBuffer(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveInAddBuffer")) return f;
    InStream* s = FindIn(hwi);
    if (!s) return MMSYSERR_INVALHANDLE;
    if (!HeaderOk(pwh, cbwh)) return MMSYSERR_INVALPARAM;
    if (!(pwh->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (pwh->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    pwh->dwFlags = (pwh->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    pwh->dwBytesRecorded = 0;
    s->queue.push_back(pwh);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveInStart(HWAVEIN hwi) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveInStart")) return f;
    InStream* s = FindIn(hwi);
    if (!s) return MMSYSERR_INVALHANDLE;
    if (s->started) return MMSYSERR_NOERROR;
    s->started = true;
    s->startTick = GetTickCount();
    s->startRecorded = s->recorded;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveInStop(HWAVEIN hwi) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveInStop")) return f;
    InStream* s = FindIn(hwi);
    if (!s) return MMSYSERR_INVALHANDLE;
    s->started = false;
    if (!s->queue.empty() && s->queue.front()->dwBytesRecorded > 0) {
        WAVEHDR* partial = s->queue.front();
        s->queue.pop_front();
        Return(hwi, *s, partial, session);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveInReset(HWAVEIN hwi) {
    DeviceSession session;
    if (MMRESULT f = FaultFor("waveInReset")) return f;
    InStream* s = FindIn(hwi);
    if (!s) return MMSYSERR_INVALHANDLE;
    s->started = false;
    for (WAVEHDR* b : s->queue) Return(hwi, *s, b, session);
    s->queue.clear();
    return MMSYSERR_NOERROR;
}

}  // extern "C"
