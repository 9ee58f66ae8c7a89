// Open wave devices and their clock (internal to the platform layer).
//
// A stream's time is the layer's tick count: output plays its queued bytes
// at the format's byte rate from when it starts (or restarts) running, input
// records into its queued buffers at that rate from waveInStart. Each wave
// call, and each message the program takes, first brings every stream up to
// the clock; what came due is delivered after the device lock is let go.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "plat/sound.h"
#include "win/mmsystem.h"

namespace plat::winmm {

struct Callback {
    DWORD kind = CALLBACK_NULL;  // CALLBACK_WINDOW, FUNCTION, THREAD or NULL
    DWORD_PTR target = 0;        // the window, procedure or thread id
    DWORD_PTR instance = 0;
};

// A message for a stream's callback, sent once the lock is let go.
struct Delivery {
    Callback to;
    HANDLE device;
    UINT message;  // MM_WOM_* / MM_WIM_*
    DWORD_PTR param = 0;
};

struct OutStream {
    WaveFormat format;
    Callback callback;
    std::unique_ptr<WaveOutputStream> device;  // closed with the stream
    unsigned deviceIndex = 0;
    std::deque<WAVEHDR*> queue;
    std::deque<uint64_t> ends;  // stream offset after each queued buffer
    uint64_t written = 0;       // bytes queued since opening or the last reset
    uint64_t position = 0;      // bytes played at the last advance
    bool running = false;       // playing from startTick (not paused, queue not empty)
    bool paused = false;
    // A run of play without a gap: where it began, and its time, counted in
    // ticks so that pauses do not lose parts of bytes.
    uint64_t startPosition = 0;
    DWORD startTick = 0;  // when it last started or restarted
    DWORD ranBefore = 0;  // its ticks before startTick
};

struct InStream {
    WaveFormat format;
    Callback callback;
    std::unique_ptr<WaveInputStream> device;
    unsigned deviceIndex = 0;
    std::deque<WAVEHDR*> queue;
    bool started = false;
    DWORD startTick = 0;
    uint64_t startRecorded = 0;
    uint64_t recorded = 0;  // bytes recorded since opening
};

// The device lock, with every stream advanced to the clock on taking it;
// deliveries gathered meanwhile go out when it ends.
class DeviceSession {
  public:
    // silentOnly: only streams without a callback are advanced.
    explicit DeviceSession(bool silentOnly = false);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;
    void Deliver(const Callback& to, HANDLE device, UINT message, DWORD_PTR param = 0);

  private:
    std::unique_lock<std::mutex> lock_;
    std::vector<Delivery> out_;
};

// Under a session.
OutStream* Find(HWAVEOUT h);
InStream* Find(HWAVEIN h);
HWAVEOUT Add(std::unique_ptr<OutStream> s);
HWAVEIN Add(std::unique_ptr<InStream> s);
void Remove(HWAVEOUT h);
void Remove(HWAVEIN h);
// Brings one stream up to the clock.
void Advance(HWAVEOUT h, OutStream& s, DeviceSession& session);
void Advance(HWAVEIN h, InStream& s, DeviceSession& session);

// The devices there are (the back end's or the headless ones).
unsigned OutputCount();
unsigned InputCount();
std::shared_ptr<WaveOutputDevice> Output(unsigned index);
std::shared_ptr<WaveInputDevice> Input(unsigned index);
const char* OutputName();
const char* InputName();

// The result a host fault gives this call, or MMSYSERR_NOERROR.
MMRESULT FaultFor(const char* call);

// Checks an open's device id, format and callback. `index` gets the device.
MMRESULT CheckOpen(UINT deviceId, unsigned count, LPCWAVEFORMATEX format, DWORD_PTR callback,
                   DWORD flags, unsigned* index, WaveFormat* pcm, Callback* cb, DWORD_PTR instance);
// Which device a caps call means: an id, WAVE_MAPPER (the first) or an open
// handle's device.
std::optional<unsigned> CapsDevice(UINT_PTR id, unsigned count, bool output);

// For the message loop: delivers what is due now; the ticks until the next
// completion of a running stream.
void DeliverDueWaveEvents();
std::optional<DWORD> TicksToNextWaveEvent();

}  // namespace plat::winmm
