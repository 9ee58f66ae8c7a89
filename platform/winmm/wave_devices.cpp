// The open wave streams, their clock, the delivery of completions and the
// host's faults.
#include "winmm/wave_devices.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <string>
#include <thread>

#include "kernel/clock.h"
#include "kernel/resets.h"
#include "win/messages.h"
#include "win/systime.h"
#include "win/user.h"
#include "winmm/headless_wave.h"

namespace plat::winmm {
namespace {

struct Faults {
    WaveFault fault;
    unsigned calls = 0;
};

struct Devices {
    std::mutex mu;
    std::map<uintptr_t, std::unique_ptr<OutStream>> outs;
    std::map<uintptr_t, std::unique_ptr<InStream>> ins;
    uintptr_t nextHandle = 0x5A0000;
    WaveBackEnd backEnd = HeadlessBackEnd(1, 1);
    std::vector<Faults> faults;
    std::atomic<size_t> open{0};  // streams open, read without the lock
    // The pump: a thread that brings streams up to the clock while the
    // program waits without taking messages (a synchronous play polling
    // WHDR_DONE). Under the test clock it moves only streams without a
    // callback, so that messages and callbacks come on the program's thread.
    bool pumping = false;
    std::condition_variable wake;
};

Devices& D() {
    static Devices* d = new Devices;  // outlives every static user
    return *d;
}

// Milliseconds a stream has run, and bytes at its rate in that time.
uint64_t BytesIn(DWORD ms, const WaveFormat& f) {
    return uint64_t{ms} * f.BytesPerSec() / 1000;
}
// Ticks from `from` until `bytes` have passed at the rate (rounded up).
uint64_t TicksFor(uint64_t bytes, const WaveFormat& f) {
    const uint64_t rate = f.BytesPerSec();
    return (bytes * 1000 + rate - 1) / rate;
}
uint64_t AlignDown(uint64_t bytes, const WaveFormat& f) {
    const unsigned align = f.channels * (f.bitsPerSample / 8u);
    return bytes - bytes % align;
}

void Send(const Delivery& d) {
    switch (d.to.kind) {
        case CALLBACK_WINDOW:
            PostMessageA(reinterpret_cast<HWND>(d.to.target), d.message,
                         reinterpret_cast<WPARAM>(d.device), static_cast<LPARAM>(d.param));
            break;
        case CALLBACK_THREAD:
            PostThreadMessageA(static_cast<DWORD>(d.to.target), d.message,
                               reinterpret_cast<WPARAM>(d.device), static_cast<LPARAM>(d.param));
            break;
        case CALLBACK_FUNCTION:
            reinterpret_cast<LPWAVECALLBACK>(d.to.target)(d.device, d.message, d.to.instance,
                                                          d.param, 0);
            break;
        default:
            break;
    }
}

void AdvanceAll(DeviceSession& session, bool silentOnly) {
    for (auto& [h, s] : D().outs)
        if (!silentOnly || s->callback.kind == CALLBACK_NULL)
            Advance(reinterpret_cast<HWAVEOUT>(h), *s, session);
    for (auto& [h, s] : D().ins)
        if (!silentOnly || s->callback.kind == CALLBACK_NULL)
            Advance(reinterpret_cast<HWAVEIN>(h), *s, session);
}

std::optional<DWORD> NextEvent();

// How often the pump looks at a test clock (it moves only when told).
constexpr auto kTestClockPoll = std::chrono::milliseconds(5);
// How often a buffer whose time has come is looked at again while the sound
// system has not taken all of it (ticks).
constexpr DWORD kTakenPoll = 5;
// The longest the pump sleeps with nothing running under the machine clock.
constexpr auto kIdlePoll = std::chrono::milliseconds(1000);

void Pump() {
    for (;;) {
        bool testClock;
        {
            std::unique_lock lock(D().mu);
            if (D().open == 0) {
                D().pumping = false;
                return;
            }
            testClock = UsingTestClock();
            auto wait = kIdlePoll;
            if (testClock) {
                wait = kTestClockPoll;
            } else if (auto next = NextEvent()) {
                wait = std::chrono::milliseconds(*next);
            }
            D().wake.wait_for(lock, wait);
        }
        DeviceSession session(testClock);
    }
}

// Caller holds the lock.
void EnsurePump() {
    if (D().pumping) return;
    D().pumping = true;
    std::thread(Pump).detach();
}

}  // namespace

DeviceSession::DeviceSession(bool silentOnly) : lock_(D().mu) {
    AdvanceAll(*this, silentOnly);
}

DeviceSession::~DeviceSession() {
    D().wake.notify_all();  // a new buffer may be due before the pump's wait ends
    lock_.unlock();
    for (const Delivery& d : out_) Send(d);
}

void DeviceSession::Deliver(const Callback& to, HANDLE device, UINT message, DWORD_PTR param) {
    out_.push_back(Delivery{to, device, message, param});
}

OutStream* Find(HWAVEOUT h) {
    auto it = D().outs.find(reinterpret_cast<uintptr_t>(h));
    return it == D().outs.end() ? nullptr : it->second.get();
}
InStream* Find(HWAVEIN h) {
    auto it = D().ins.find(reinterpret_cast<uintptr_t>(h));
    return it == D().ins.end() ? nullptr : it->second.get();
}
HWAVEOUT Add(std::unique_ptr<OutStream> s) {
    const uintptr_t h = ++D().nextHandle;
    D().outs[h] = std::move(s);
    ++D().open;
    EnsurePump();
    return reinterpret_cast<HWAVEOUT>(h);
}
HWAVEIN Add(std::unique_ptr<InStream> s) {
    const uintptr_t h = ++D().nextHandle;
    D().ins[h] = std::move(s);
    ++D().open;
    EnsurePump();
    return reinterpret_cast<HWAVEIN>(h);
}
void Remove(HWAVEOUT h) {
    D().open -= D().outs.erase(reinterpret_cast<uintptr_t>(h));
}
void Remove(HWAVEIN h) {
    D().open -= D().ins.erase(reinterpret_cast<uintptr_t>(h));
}

void Advance(HWAVEOUT h, OutStream& s, DeviceSession& session) {
    if (!s.running) return;
    const DWORD now = GetTickCount();
    s.position = std::min({s.written, s.device->Taken(),
                           s.startPosition + BytesIn(s.ranBefore + (now - s.startTick), s.format)});
    while (!s.queue.empty() && s.ends.front() <= s.position) {
        WAVEHDR* done = s.queue.front();
        s.queue.pop_front();
        s.ends.pop_front();
        done->dwFlags = (done->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        session.Deliver(s.callback, h, MM_WOM_DONE, reinterpret_cast<DWORD_PTR>(done));
    }
    if (s.queue.empty()) {  // idle until the next write begins a new run
        s.running = false;
        s.startPosition = s.position;
        s.ranBefore = 0;
    }
}

void Advance(HWAVEIN h, InStream& s, DeviceSession& session) {
    if (!s.started) return;
    const DWORD now = GetTickCount();
    const unsigned align = s.format.channels * (s.format.bitsPerSample / 8u);
    const uint64_t due =
        AlignDown(s.startRecorded + BytesIn(now - s.startTick, s.format), s.format);
    while (s.recorded < due && !s.queue.empty()) {
        WAVEHDR* b = s.queue.front();
        const uint64_t room = AlignDown(b->dwBufferLength - b->dwBytesRecorded, s.format);
        const uint64_t n = std::min(room, due - s.recorded);
        s.device->Read(reinterpret_cast<uint8_t*>(b->lpData) + b->dwBytesRecorded, n);
        b->dwBytesRecorded += static_cast<DWORD>(n);
        s.recorded += n;
        if (b->dwBufferLength - b->dwBytesRecorded < align) {
            s.queue.pop_front();
            b->dwFlags = (b->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
            session.Deliver(s.callback, h, MM_WIM_DATA, reinterpret_cast<DWORD_PTR>(b));
        }
    }
    // With no buffer queued the sound of that time is lost.
    if (s.queue.empty() && s.recorded < due) {
        std::vector<uint8_t> lost(due - s.recorded);
        s.device->Read(lost.data(), lost.size());
        s.recorded = due;
    }
}

unsigned OutputCount() {
    return static_cast<unsigned>(D().backEnd.outputs.size());
}
unsigned InputCount() {
    return static_cast<unsigned>(D().backEnd.inputs.size());
}
std::shared_ptr<WaveOutputDevice> Output(unsigned index) {
    return D().backEnd.outputs.at(index);
}
std::shared_ptr<WaveInputDevice> Input(unsigned index) {
    return D().backEnd.inputs.at(index);
}
const char* OutputName() {
    return D().backEnd.outputName.c_str();
}
const char* InputName() {
    return D().backEnd.inputName.c_str();
}

MMRESULT FaultFor(const char* call) {
    MMRESULT result = MMSYSERR_NOERROR;
    for (Faults& f : D().faults) {
        if (f.fault.call != call) continue;
        ++f.calls;
        const bool hit = f.fault.onward ? f.calls >= f.fault.nth : f.calls == f.fault.nth;
        if (hit && result == MMSYSERR_NOERROR) result = f.fault.result;
    }
    return result;
}

MMRESULT CheckOpen(UINT deviceId, unsigned count, LPCWAVEFORMATEX format, DWORD_PTR callback,
                   DWORD flags, unsigned* index, WaveFormat* pcm, Callback* cb,
                   DWORD_PTR instance) {
    if (deviceId == WAVE_MAPPER) {
        if (count == 0) return MMSYSERR_NODRIVER;
        *index = 0;
    } else if (deviceId >= count) {
        return MMSYSERR_BADDEVICEID;
    } else {
        *index = deviceId;
    }
    if (!format) return MMSYSERR_INVALPARAM;
    const unsigned bytes = format->wBitsPerSample / 8u;
    if (format->wFormatTag != WAVE_FORMAT_PCM ||
        (format->nChannels != 1 && format->nChannels != 2) ||
        (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) ||
        format->nSamplesPerSec == 0 || format->nBlockAlign != format->nChannels * bytes)
        return WAVERR_BADFORMAT;
    *pcm = WaveFormat{format->nChannels, format->nSamplesPerSec, format->wBitsPerSample};
    if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
    cb->kind = flags & CALLBACK_TYPEMASK;
    cb->target = callback;
    cb->instance = instance;
    switch (cb->kind) {
        case CALLBACK_NULL:
            return MMSYSERR_NOERROR;
        case CALLBACK_WINDOW:
            // A null window is no callback at all.
            if (callback && !IsWindow(reinterpret_cast<HWND>(callback))) return MMSYSERR_INVALPARAM;
            return MMSYSERR_NOERROR;
        case CALLBACK_FUNCTION:
        case CALLBACK_THREAD:
            return callback ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
        default:
            return MMSYSERR_INVALFLAG;
    }
}

std::optional<unsigned> CapsDevice(UINT_PTR id, unsigned count, bool output) {
    if (id == WAVE_MAPPER || id == UINT_PTR(-1)) {
        if (count == 0) return std::nullopt;
        return 0u;
    }
    if (id < count) return static_cast<unsigned>(id);
    // An open handle stands for its device: the one whose object it holds.
    if (output) {
        if (OutStream* s = Find(reinterpret_cast<HWAVEOUT>(id))) return s->deviceIndex;
    } else if (InStream* s = Find(reinterpret_cast<HWAVEIN>(id))) {
        return s->deviceIndex;
    }
    return std::nullopt;
}

void DeliverDueWaveEvents() {
    if (D().open == 0) return;  // the common case, without the lock
    DeviceSession session;
}

std::optional<DWORD> TicksToNextWaveEvent() {
    std::lock_guard lock(D().mu);
    return NextEvent();
}

namespace {

// Caller holds the lock.
std::optional<DWORD> NextEvent() {
    const DWORD now = GetTickCount();
    std::optional<DWORD> next;
    // `floor`: the least wait, for a stream that waits for the sound system.
    auto consider = [&](uint64_t ticksFromStart, DWORD startTick, DWORD floor = 0) {
        const uint64_t ran = static_cast<DWORD>(now - startTick);
        DWORD left = ticksFromStart > ran ? static_cast<DWORD>(ticksFromStart - ran) : 0;
        left = std::max(left, floor);
        if (!next || left < *next) next = left;
    };
    for (auto& [h, s] : D().outs) {
        if (!s->running) continue;
        // Once its time has come, a buffer the sound system has not taken
        // yet is looked at again now and then.
        const DWORD floor = s->device->Taken() < s->ends.front() ? kTakenPoll : 0;
        consider(TicksFor(s->ends.front() - s->startPosition, s->format) - s->ranBefore,
                 s->startTick, floor);
    }
    for (auto& [h, s] : D().ins) {
        if (!s->started || s->queue.empty()) continue;
        const WAVEHDR* b = s->queue.front();
        const uint64_t end = s->recorded + (b->dwBufferLength - b->dwBytesRecorded);
        consider(TicksFor(end - s->startRecorded, s->format), s->startTick);
    }
    return next;
}

}  // namespace

}  // namespace plat::winmm

namespace plat {

void UseWaveBackEnd(WaveBackEnd backEnd) {
    std::lock_guard lock(winmm::D().mu);
    winmm::D().backEnd = std::move(backEnd);
}

void SetWaveDeviceCounts(unsigned outputs, unsigned inputs) {
    UseWaveBackEnd(winmm::HeadlessBackEnd(outputs, inputs));
}

void AddWaveFault(const WaveFault& fault) {
    std::lock_guard lock(winmm::D().mu);
    winmm::D().faults.push_back(winmm::Faults{fault, 0});
}

void ResetWaveDevices() {
    std::lock_guard lock(winmm::D().mu);
    winmm::D().outs.clear();
    winmm::D().ins.clear();
    winmm::D().open = 0;
    winmm::D().faults.clear();
    winmm::D().backEnd = winmm::HeadlessBackEnd(1, 1);
}

namespace {
const ResetRegistration kSoundReset{ResetStage::Sound, ResetWaveDevices};
}  // namespace

}  // namespace plat
