// Wave devices over SDL: each opening is an SDL audio device of its own, fed
// through SDL's queue in the program's format (SDL converts it to the
// device's), and its bytes count as taken once SDL has pulled them from the
// queue to play. Capture devices are read from SDL's queue the same way.
#include "sdl_sound.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "plat/sound.h"

namespace qxsdl {
namespace {

// Frames SDL asks for at a time: about 45 ms at 22 kHz.
constexpr Uint16 kFrames = 1024;

// SDL's audio runs only while a device is open: at rest its threads (the
// sound server's, the hot-plug watch) would keep waking an idle program.
bool HoldAudio() {
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void ReleaseAudio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SDL_AudioDeviceID OpenDevice(const std::string& name, bool capture,
                             const plat::WaveFormat& format) {
    if (!HoldAudio()) return 0;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.samplesPerSec);
    want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = kFrames;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts between the program's format and the
    // device's, and its queue counts the program's bytes.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(),
                                                     capture ? 1 : 0, &want, &have, 0);
    if (id)
        SDL_PauseAudioDevice(id, 0);
    else
        ReleaseAudio();
    return id;
}

class Output : public plat::WaveOutputStream {
  public:
    Output(SDL_AudioDeviceID id, const plat::WaveFormat&) : id_(id) {}
    ~Output() override {
        SDL_CloseAudioDevice(id_);
        ReleaseAudio();
    }
    void Write(const uint8_t* bytes, size_t count) override {
        if (SDL_QueueAudio(id_, bytes, static_cast<Uint32>(count)) == 0) queued_ += count;
    }
    void Pause(bool paused) override { SDL_PauseAudioDevice(id_, paused ? 1 : 0); }
    void Reset() override {
        SDL_ClearQueuedAudio(id_);
        queued_ = 0;
    }
    uint64_t Taken() const override {
        return queued_ - std::min<uint64_t>(queued_, SDL_GetQueuedAudioSize(id_));
    }

  private:
    SDL_AudioDeviceID id_;
    uint64_t queued_ = 0;  // since the opening or the last reset
};

class Input : public plat::WaveInputStream {
  public:
    Input(SDL_AudioDeviceID id, const plat::WaveFormat& format)
        : id_(id), silence_(format.bitsPerSample == 8 ? 0x80 : 0) {}
    ~Input() override {
        SDL_CloseAudioDevice(id_);
        ReleaseAudio();
    }
    void Read(uint8_t* bytes, size_t count) override {
        const Uint32 got = SDL_DequeueAudio(id_, bytes, static_cast<Uint32>(count));
        std::memset(bytes + got, silence_, count - got);
    }

  private:
    SDL_AudioDeviceID id_;
    uint8_t silence_;
};

// An SDL device by name: each opening opens it anew as a Stream.
template <class Base, class Interface, class Stream, bool kCapture>
class Device : public Base {
  public:
    explicit Device(std::string name) : name_(std::move(name)) {}
    std::unique_ptr<Interface> Open(const plat::WaveFormat& format) override {
        const SDL_AudioDeviceID id = OpenDevice(name_, kCapture, format);
        if (!id) return nullptr;
        return std::make_unique<Stream>(id, format);
    }

  private:
    std::string name_;
};
using OutputDevice = Device<plat::WaveOutputDevice, plat::WaveOutputStream, Output, false>;
using InputDevice = Device<plat::WaveInputDevice, plat::WaveInputStream, Input, true>;

// SDL's devices of one direction, by name ("" for the default device of a
// system that names none), and the first one's name for the caps.
template <class Device, class Base>
std::vector<std::shared_ptr<Base>> Devices(bool capture, std::string* firstName) {
    std::vector<std::shared_ptr<Base>> out;
    const int count = SDL_GetNumAudioDevices(capture ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, capture ? 1 : 0);
        out.push_back(std::make_shared<Device>(name ? name : ""));
        if (i == 0 && name) *firstName = name;
    }
    // -1: the system cannot list its devices, but has a default one.
    if (count < 0) out.push_back(std::make_shared<Device>(""));
    return out;
}

}  // namespace

void StartSound() {
    plat::WaveBackEnd backEnd;
    // The devices are listed once; audio runs again only for an opening.
    if (HoldAudio()) {
        backEnd.outputs = Devices<OutputDevice, plat::WaveOutputDevice>(false, &backEnd.outputName);
        backEnd.inputs = Devices<InputDevice, plat::WaveInputDevice>(true, &backEnd.inputName);
        ReleaseAudio();
    }
    plat::UseWaveBackEnd(std::move(backEnd));
}

void StopSound() {
    // SDL's devices close (each letting its hold on audio go) before SDL goes.
    plat::ResetWaveDevices();
}

}  // namespace qxsdl
