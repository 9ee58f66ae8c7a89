// Host side of the wave devices (win/mmsystem.h): how many there are, what
// the headless output kept and what the headless input records, faults the
// host makes the wave calls return, and the interface a display back end
// implements to put the devices on a real sound system.
//
// The layer keeps each device's time by its clock either way: a back end
// gets the bytes as they are written and gives recorded bytes as they are
// due; it can only hold an output buffer back until its sound system has
// taken it.
//
// Thread: any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "win/types.h"

namespace plat {

// The PCM format a device was opened with.
struct WaveFormat {
    uint16_t channels = 1;
    uint32_t samplesPerSec = 11025;
    uint16_t bitsPerSample = 8;
    uint32_t BytesPerSec() const { return samplesPerSec * channels * (bitsPerSample / 8u); }
};

// ---- Back end ------------------------------------------------------------------
// One output or input device of a sound system. Each opening of a device is
// a stream of its own, closed when let go. Calls come with the layer's device
// lock held: an implementation must not call back into the wave calls.
class WaveOutputStream {
  public:
    virtual ~WaveOutputStream() = default;
    virtual void Write(const uint8_t* bytes, size_t count) = 0;  // in play order
    virtual void Pause(bool paused) = 0;
    virtual void Reset() = 0;  // what was written and not yet heard is dropped
    // Bytes of those written since the opening or the last reset that the
    // sound system has taken to play. A buffer is done once it is taken and
    // its time at the format's rate has passed; a device that takes every
    // byte as it is written says so with the default.
    virtual uint64_t Taken() const { return UINT64_MAX; }
};
class WaveInputStream {
  public:
    virtual ~WaveInputStream() = default;
    // Fills `count` bytes recorded since the last call (silence where the
    // sound system had nothing).
    virtual void Read(uint8_t* bytes, size_t count) = 0;
};
class WaveOutputDevice {
  public:
    virtual ~WaveOutputDevice() = default;
    // Null when the sound system refuses the opening.
    virtual std::unique_ptr<WaveOutputStream> Open(const WaveFormat& format) = 0;
};
class WaveInputDevice {
  public:
    virtual ~WaveInputDevice() = default;
    virtual std::unique_ptr<WaveInputStream> Open(const WaveFormat& format) = 0;
};
struct WaveBackEnd {
    std::string outputName, inputName;  // what the caps report
    std::vector<std::shared_ptr<WaveOutputDevice>> outputs;
    std::vector<std::shared_ptr<WaveInputDevice>> inputs;
};
// Replaces every device (none may be open); ResetWaveDevices goes back to
// the headless ones.
WINBASEAPI void UseWaveBackEnd(WaveBackEnd backEnd);

// ---- Headless devices -----------------------------------------------------------
// One output and one input unless set here (0: no such device). Resets what
// they kept.
WINBASEAPI void SetWaveDeviceCounts(unsigned outputs, unsigned inputs);
// What was written to a headless output since it was last taken: the format
// of the last opening and the bytes in play order.
struct WaveCapture {
    WaveFormat format;
    std::vector<uint8_t> bytes;
};
WINBASEAPI WaveCapture TakeWaveOutput(unsigned device = 0);
// Samples a headless input records next, after those supplied before; once
// they run out it records silence (0x80 for 8 bits, 0 for 16).
WINBASEAPI void SupplyWaveInput(const std::vector<uint8_t>& bytes, unsigned device = 0);

// ---- Faults -------------------------------------------------------------------
// The `nth` call (counting from 1, from when the fault is added) of the named
// wave call ("waveOutOpen", "waveInAddBuffer", ...) returns `result` and does
// nothing else; with `onward` every later one too.
struct WaveFault {
    std::string call;
    UINT result = 1;  // MMSYSERR_ERROR
    unsigned nth = 1;
    bool onward = false;
};
WINBASEAPI void AddWaveFault(const WaveFault& fault);

// Every device closed and forgotten (their buffers are not returned), the
// headless devices back with one output and one input, no faults.
WINBASEAPI void ResetWaveDevices();

}  // namespace plat
