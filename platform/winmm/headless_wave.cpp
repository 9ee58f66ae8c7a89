// Headless wave devices: the host reads what the program played and supplies
// what it records.
#include "winmm/headless_wave.h"

#include <deque>
#include <memory>
#include <mutex>

namespace plat::winmm {
namespace {

// Every opening of a headless device writes into, or reads from, what the
// device keeps for the host.
class HeadlessOutput : public WaveOutputDevice,
                       public std::enable_shared_from_this<HeadlessOutput> {
  public:
    std::unique_ptr<WaveOutputStream> Open(const WaveFormat& format) override {
        std::lock_guard lock(mu_);
        kept_.format = format;
        return std::make_unique<Stream>(shared_from_this());
    }
    WaveCapture Take() {
        std::lock_guard lock(mu_);
        WaveCapture out = std::move(kept_);
        kept_ = WaveCapture{out.format, {}};
        return out;
    }

  private:
    class Stream : public WaveOutputStream {
      public:
        explicit Stream(std::shared_ptr<HeadlessOutput> device) : device_(std::move(device)) {}
        void Write(const uint8_t* bytes, size_t count) override {
            std::lock_guard lock(device_->mu_);
            device_->kept_.bytes.insert(device_->kept_.bytes.end(), bytes, bytes + count);
        }
        void Pause(bool) override {}
        void Reset() override {}

      private:
        std::shared_ptr<HeadlessOutput> device_;
    };

    std::mutex mu_;
    WaveCapture kept_;
};

class HeadlessInput : public WaveInputDevice, public std::enable_shared_from_this<HeadlessInput> {
  public:
    std::unique_ptr<WaveInputStream> Open(const WaveFormat& format) override {
        return std::make_unique<Stream>(shared_from_this(), format.bitsPerSample == 8 ? 0x80 : 0);
    }
    void Supply(const std::vector<uint8_t>& bytes) {
        std::lock_guard lock(mu_);
        supplied_.insert(supplied_.end(), bytes.begin(), bytes.end());
    }

  private:
    class Stream : public WaveInputStream {
      public:
        Stream(std::shared_ptr<HeadlessInput> device, uint8_t silence)
            : device_(std::move(device)), silence_(silence) {}
        void Read(uint8_t* bytes, size_t count) override {
            std::lock_guard lock(device_->mu_);
            auto& supplied = device_->supplied_;
            for (size_t i = 0; i < count; ++i) {
                if (supplied.empty()) {
                    bytes[i] = silence_;
                    continue;
                }
                bytes[i] = supplied.front();
                supplied.pop_front();
            }
        }

      private:
        std::shared_ptr<HeadlessInput> device_;
        uint8_t silence_;
    };

    std::mutex mu_;
    std::deque<uint8_t> supplied_;
};

// The headless devices in use, for the host's calls (none while a back end
// of the display is plugged in).
struct Headless {
    std::mutex mu;
    std::vector<std::shared_ptr<HeadlessOutput>> outputs;
    std::vector<std::shared_ptr<HeadlessInput>> inputs;
};
Headless& H() {
    static Headless* h = new Headless;
    return *h;
}

}  // namespace

WaveBackEnd HeadlessBackEnd(unsigned outputs, unsigned inputs) {
    WaveBackEnd b{"Headless Wave Output", "Headless Wave Input", {}, {}};
    std::lock_guard lock(H().mu);
    H().outputs.clear();
    H().inputs.clear();
    for (unsigned i = 0; i < outputs; ++i) {
        H().outputs.push_back(std::make_shared<HeadlessOutput>());
        b.outputs.push_back(H().outputs.back());
    }
    for (unsigned i = 0; i < inputs; ++i) {
        H().inputs.push_back(std::make_shared<HeadlessInput>());
        b.inputs.push_back(H().inputs.back());
    }
    return b;
}

}  // namespace plat::winmm

namespace plat {

WaveCapture TakeWaveOutput(unsigned device) {
    std::lock_guard lock(winmm::H().mu);
    if (device >= winmm::H().outputs.size()) return {};
    return winmm::H().outputs[device]->Take();
}

void SupplyWaveInput(const std::vector<uint8_t>& bytes, unsigned device) {
    std::lock_guard lock(winmm::H().mu);
    if (device < winmm::H().inputs.size()) winmm::H().inputs[device]->Supply(bytes);
}

}  // namespace plat
