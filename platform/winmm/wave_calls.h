// What the wave output and input calls share (internal to the platform
// layer): each side's handle, stream, devices and messages, and the calls
// that are the same on both.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>

#include "winmm/wave_devices.h"

namespace plat::winmm {

template <class H>
struct Side;
template <>
struct Side<HWAVEOUT> {
    using Stream = OutStream;
    static constexpr UINT kOpened = MM_WOM_OPEN, kClosed = MM_WOM_CLOSE;
    static unsigned Count() { return OutputCount(); }
    static auto Device(unsigned i) { return Output(i); }
};
template <>
struct Side<HWAVEIN> {
    using Stream = InStream;
    static constexpr UINT kOpened = MM_WIM_OPEN, kClosed = MM_WIM_CLOSE;
    static unsigned Count() { return InputCount(); }
    static auto Device(unsigned i) { return Input(i); }
};

// A call on an open stream: the streams brought up to the clock, the host's
// fault for the call, the handle checked; then `body(stream, session)`.
template <class H, class Body>
MMRESULT OnStream(const char* call, H h, Body&& body) {
    DeviceSession session;
    if (MMRESULT f = FaultFor(call)) return f;
    auto* s = Find(h);
    if (!s) return MMSYSERR_INVALHANDLE;
    return body(*s, session);
}

inline bool HeaderOk(LPWAVEHDR pwh, UINT cbwh) {
    return pwh && cbwh >= sizeof(WAVEHDR);
}

// Whether a buffer may be queued: WAVERR_UNPREPARED, WAVERR_STILLPLAYING.
inline MMRESULT Queueable(LPWAVEHDR pwh, UINT cbwh) {
    if (!HeaderOk(pwh, cbwh)) return MMSYSERR_INVALPARAM;
    if (!(pwh->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (pwh->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    return MMSYSERR_NOERROR;
}

template <class Caps>
MMRESULT GetCaps(const char* call, UINT_PTR id, Caps* caps, UINT size, bool output, WORD product) {
    DeviceSession session;
    if (MMRESULT f = FaultFor(call)) return f;
    if (!caps) return MMSYSERR_INVALPARAM;
    const unsigned count = output ? OutputCount() : InputCount();
    if (!CapsDevice(id, count, output)) return count ? MMSYSERR_BADDEVICEID : MMSYSERR_NODRIVER;
    Caps c{};
    c.wMid = 1;
    c.wPid = product;
    c.vDriverVersion = 0x0100;
    std::strncpy(c.szPname, output ? OutputName() : InputName(), MAXPNAMELEN - 1);
    c.dwFormats = 0x0FFF;  // every WAVE_FORMAT_ rate, 8 and 16 bits, mono and stereo
    c.wChannels = 2;
    std::memcpy(caps, &c, std::min<size_t>(size, sizeof c));
    return MMSYSERR_NOERROR;
}

template <class H>
MMRESULT OpenStream(const char* call, H* ph, UINT deviceId, LPCWAVEFORMATEX format,
                    DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
    DeviceSession session;
    if (MMRESULT f = FaultFor(call)) return f;
    auto s = std::make_unique<typename Side<H>::Stream>();
    unsigned index = 0;
    if (MMRESULT r = CheckOpen(deviceId, Side<H>::Count(), format, callback, flags, &index,
                               &s->format, &s->callback, instance))
        return r;
    if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
    if (!ph) return MMSYSERR_INVALPARAM;
    s->device = Side<H>::Device(index)->Open(s->format);
    if (!s->device) return MMSYSERR_ALLOCATED;
    s->deviceIndex = index;
    const Callback cb = s->callback;
    *ph = Add(std::move(s));
    session.Deliver(cb, *ph, Side<H>::kOpened);
    return MMSYSERR_NOERROR;
}

// WAVERR_STILLPLAYING while buffers are queued.
template <class H>
MMRESULT CloseStream(const char* call, H h) {
    return OnStream(call, h, [&](auto& s, DeviceSession& session) -> MMRESULT {
        if (!s.queue.empty()) return WAVERR_STILLPLAYING;
        session.Deliver(s.callback, h, Side<H>::kClosed);
        Remove(h);
        return MMSYSERR_NOERROR;
    });
}

template <class H>
MMRESULT PrepareHeader(const char* call, H h, LPWAVEHDR pwh, UINT cbwh) {
    return OnStream(call, h, [&](auto&, DeviceSession&) -> MMRESULT {
        if (!HeaderOk(pwh, cbwh) || !pwh->lpData) return MMSYSERR_INVALPARAM;
        pwh->dwFlags |= WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    });
}

template <class H>
MMRESULT UnprepareHeader(const char* call, H h, LPWAVEHDR pwh, UINT cbwh) {
    return OnStream(call, h, [&](auto&, DeviceSession&) -> MMRESULT {
        if (!HeaderOk(pwh, cbwh)) return MMSYSERR_INVALPARAM;
        if (pwh->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
        pwh->dwFlags &= ~WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    });
}

}  // namespace plat::winmm
