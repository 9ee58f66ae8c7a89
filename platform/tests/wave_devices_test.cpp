// Wave output and input on the headless devices: buffers done by the clock,
// their messages and callbacks, what the host reads and supplies, device
// counts and injected faults; a back end that takes bytes late.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "plat/control.h"
#include "plat/sound.h"
#include "qxtest/desktop.h"
#include "win/messages.h"
#include "win/mmsystem.h"
#include "win/user.h"

namespace {

// A block is one sample for every channel: 2 channels of 16 bits give 2 * 16 / 8 = 4 bytes, and at
// 44100 blocks a second 176400 bytes a second. The tests turn buffer lengths into milliseconds
// with this byte rate.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
    const WORD align = static_cast<WORD>(channels * bits / 8);
    return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

class WaveDevices : public qxtest::Desktop {
  protected:
    // The base class is set up first and torn down last, so the window exists only while the
    // desktop does.
    void SetUp() override {
        Desktop::SetUp();
        window = CreateWindowExA(0, "STATIC", "sound", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        DestroyWindow(window);
        Desktop::TearDown();
    }
    // The wave messages waiting for the window: message and buffer.
    std::vector<std::pair<UINT, WAVEHDR*>> Taken() {
        std::vector<std::pair<UINT, WAVEHDR*>> got;
        MSG m;
        // The range runs from the first output message to the last input one, so other messages
        // stay in the queue. Removal means each call returns just what has arrived since the one
        // before.
        while (PeekMessageA(&m, window, MM_WOM_OPEN, MM_WIM_DATA, PM_REMOVE))
            got.emplace_back(m.message, reinterpret_cast<WAVEHDR*>(m.lParam));
        return got;
    }
    HWND window = nullptr;
};

using Messages = std::vector<std::pair<UINT, WAVEHDR*>>;

// Follows one buffer of exactly a second, 11025 bytes at 11025 bytes a second, from open to close.
// The window gets one message each for open, done and close, and only the done message carries the
// header.
TEST_F(WaveDevices, OutputIsDoneWhenItsDurationHasPassedOnTheClock) {
    ASSERT_EQ(waveOutGetNumDevs(), 1u);
    const WAVEFORMATEX f = Pcm(1, 11025, 8);
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(window), 0,
                          CALLBACK_WINDOW | WAVE_ALLOWSYNC),
              MMSYSERR_NOERROR);
    EXPECT_EQ(Taken(), (Messages{{MM_WOM_OPEN, nullptr}}));

    std::vector<char> samples(11025);
    // The varying pattern makes lost or shifted bytes show in the final comparison with the
    // captured output.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>(i * 7);
    WAVEHDR h{};
    h.lpData = samples.data();
    h.dwBufferLength = 11025;
    // Writing needs a prepared header, and the refused call leaves the header fit to be prepared
    // and written afterwards.
    EXPECT_EQ(waveOutWrite(out, &h, sizeof h), WAVERR_UNPREPARED);
    ASSERT_EQ(waveOutPrepareHeader(out, &h, sizeof h), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(out, &h, sizeof h), MMSYSERR_NOERROR);
    // While the buffer is queued the device holds on to it, so neither unpreparing nor closing is
    // allowed.
    EXPECT_EQ(waveOutUnprepareHeader(out, &h, sizeof h), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutClose(out), WAVERR_STILLPLAYING);

    Advance(500);
    MMTIME at{TIME_BYTES, {}};
    ASSERT_EQ(waveOutGetPosition(out, &at, sizeof at), MMSYSERR_NOERROR);
    // Half a second is 5512.5 bytes, rounded down to whole bytes.
    EXPECT_EQ(at.u.cb, 5512u);
    // Paused time does not count.
    waveOutPause(out);
    Advance(3000);
    waveOutRestart(out);
    // 500 ms before the pause and 499 after make 999 of the 1000 ms, so the buffer is still one
    // millisecond short despite the 3000 ms that passed while paused.
    Advance(499);
    EXPECT_TRUE(Taken().empty());
    EXPECT_FALSE(h.dwFlags & WHDR_DONE);
    Advance(1);
    EXPECT_EQ(Taken(), (Messages{{MM_WOM_DONE, &h}}));
    // The comparison is exact, so it also proves that the in-queue flag is gone while the header
    // stays prepared.
    EXPECT_EQ(h.dwFlags, DWORD{WHDR_DONE | WHDR_PREPARED});

    EXPECT_EQ(waveOutUnprepareHeader(out, &h, sizeof h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
    EXPECT_EQ(Taken(), (Messages{{MM_WOM_CLOSE, nullptr}}));

    const plat::WaveCapture kept = plat::TakeWaveOutput();
    EXPECT_EQ(kept.format.samplesPerSec, 11025u);
    EXPECT_EQ(kept.format.channels, 1);
    EXPECT_EQ(kept.format.bitsPerSample, 8);
    // Copying char to uint8_t keeps the bit pattern, so values above 127 compare equal too.
    EXPECT_EQ(kept.bytes, std::vector<uint8_t>(samples.begin(), samples.end()));
}

// Buffers play one after another; a reset completes them all at once.
TEST_F(WaveDevices, ResetCompletesEveryQueuedBufferAtOnce) {
    const WAVEFORMATEX f = Pcm(2, 8000, 16);  // 32000 bytes a second
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, 0, &f, reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW),
              0u);
    // Drops the open message, so that the later checks see only completed buffers.
    Taken();
    std::vector<char> data(3200);
    // The three headers share the same 3200 bytes, which last 100 ms each; only the header
    // addresses tell the buffers apart.
    WAVEHDR a{data.data(), 3200, 0, 0, 0, 0, nullptr, 0}, b = a, c = a;
    for (WAVEHDR* h : {&a, &b, &c}) {
        waveOutPrepareHeader(out, h, sizeof *h);
        ASSERT_EQ(waveOutWrite(out, h, sizeof *h), 0u);
    }
    Advance(100);  // a's 100 ms
    EXPECT_EQ(Taken(), (Messages{{MM_WOM_DONE, &a}}));
    // Now b is half played and c has not begun. The reset returns both in queue order and sets the
    // position back to zero.
    Advance(50);
    EXPECT_EQ(waveOutReset(out), 0u);
    EXPECT_EQ(Taken(), (Messages{{MM_WOM_DONE, &b}, {MM_WOM_DONE, &c}}));
    MMTIME at{TIME_SAMPLES, {}};
    waveOutGetPosition(out, &at, sizeof at);
    EXPECT_EQ(at.u.sample, 0u);
    EXPECT_EQ(waveOutClose(out), 0u);
}

// A program playing synchronously polls the done flag without taking
// messages; the flag still comes once the clock has moved.
TEST_F(WaveDevices, SynchronousPlayEndsWhileTheProgramPollsTheFlag) {
    const WAVEFORMATEX f = Pcm(1, 11025, 8);
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL | WAVE_ALLOWSYNC), 0u);
    // 1103 bytes last slightly over 100 ms, so moving the clock by 101 ms passes the end.
    std::vector<char> data(1103);
    WAVEHDR h{data.data(), 1103, 0, 0, 0, 0, nullptr, 0};
    waveOutPrepareHeader(out, &h, sizeof h);
    ASSERT_EQ(waveOutWrite(out, &h, sizeof h), 0u);
    plat::AdvanceClock(101);
    // This limit is in real time, apart from the clock the test moves: a flag that never comes
    // fails the test after five seconds instead of hanging it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The volatile read makes each pass look at memory again, since nothing inside the loop
    // changes the flag.
    while (!(reinterpret_cast<volatile DWORD&>(h.dwFlags) & WHDR_DONE) &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(h.dwFlags & WHDR_DONE);
    waveOutUnprepareHeader(out, &h, sizeof h);
    EXPECT_EQ(waveOutClose(out), 0u);
}

// Records callback messages with their first parameter. The address of a Calls object is given as
// the instance value when the device is opened and comes back with each call, so the object must
// outlive the open device.
struct Calls {
    std::vector<std::pair<UINT, DWORD_PTR>> seen;
    static void CALLBACK Proc(HANDLE, UINT message, DWORD_PTR instance, DWORD_PTR param,
                              DWORD_PTR) {
        reinterpret_cast<Calls*>(instance)->seen.emplace_back(message, param);
    }
};

// Four buffers of 551 bytes are queued at 11025 bytes a second. A buffer takes just under 50 ms to
// fill, so the test looks one millisecond before and at each 50 ms step, then stops partway
// through the third.
TEST_F(WaveDevices, InputFillsBuffersByTheClockAndStopReturnsThePartOne) {
    ASSERT_EQ(waveInGetNumDevs(), 1u);
    plat::SupplyWaveInput({1, 2, 3});
    const WAVEFORMATEX f = Pcm(1, 11025, 8);
    Calls calls;
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(&Calls::Proc),
                         reinterpret_cast<DWORD_PTR>(&calls), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    // The 'x' filling differs from both the supplied samples and silence, so bytes the device
    // never wrote would stand out.
    std::vector<std::vector<char>> data(4, std::vector<char>(551, 'x'));
    // The device keeps the addresses of queued headers, so the vector gets its full size here and
    // must not grow afterwards.
    std::vector<WAVEHDR> h(4);
    for (int i = 0; i < 4; ++i) {
        h[i] = WAVEHDR{data[i].data(), 551, 0, 0, 0, 0, nullptr, 0};
        ASSERT_EQ(waveInPrepareHeader(in, &h[i], sizeof(WAVEHDR)), 0u);
        ASSERT_EQ(waveInAddBuffer(in, &h[i], sizeof(WAVEHDR)), 0u);
    }
    ASSERT_EQ(waveInStart(in), 0u);
    // Counts only filled or returned buffers, because the open and close messages land in the same
    // list.
    auto data_messages = [&] {
        size_t n = 0;
        for (auto& [m, p] : calls.seen) n += m == WIM_DATA;
        return n;
    };
    // By the clock 49 ms give 540 bytes and 50 ms give 551, which completes the first buffer. For
    // the second, 99 ms give 1091 bytes in all and 100 ms give 1102, twice 551.
    for (size_t k = 1; k <= 2; ++k) {
        Advance(49);
        PumpUntilIdle();
        EXPECT_EQ(data_messages(), k - 1);
        Advance(1);
        PumpUntilIdle();
        ASSERT_EQ(data_messages(), k);
        EXPECT_EQ(calls.seen.back().second, reinterpret_cast<DWORD_PTR>(&h[k - 1]));
        EXPECT_EQ(h[k - 1].dwBytesRecorded, 551u);
    }
    EXPECT_EQ(data[0][0], 1);
    EXPECT_EQ(data[0][2], 3);
    // Unsigned 8-bit samples have their zero level in the middle of the range, at 0x80, not at 0.
    EXPECT_EQ(static_cast<uint8_t>(data[0][3]), 0x80);  // silence once the host's samples ran out

    Advance(20);  // 221 bytes into the third buffer (1323 in 120 ms)
    ASSERT_EQ(waveInStop(in), 0u);
    // Nothing is pumped between the stop and this check, so the callback for the part-filled
    // buffer has to have run by the time waveInStop returns.
    ASSERT_EQ(data_messages(), 3u);
    EXPECT_EQ(h[2].dwBytesRecorded, 221u);
    EXPECT_TRUE(h[2].dwFlags & WHDR_DONE);
    EXPECT_TRUE(h[3].dwFlags & WHDR_INQUEUE);  // the empty one stays queued
    EXPECT_EQ(waveInClose(in), WAVERR_STILLPLAYING);
    // Stopping left the fourth buffer queued, which blocks the close. The reset hands it back with
    // nothing recorded, and then the headers can be unprepared and the device closed.
    ASSERT_EQ(waveInReset(in), 0u);
    EXPECT_EQ(h[3].dwBytesRecorded, 0u);
    EXPECT_EQ(data_messages(), 4u);
    for (WAVEHDR& b : h) EXPECT_EQ(waveInUnprepareHeader(in, &b, sizeof b), 0u);
    EXPECT_EQ(waveInClose(in), 0u);
    EXPECT_EQ(calls.seen.front().first, UINT{WIM_OPEN});
    EXPECT_EQ(calls.seen.back().first, UINT{WIM_CLOSE});
}

TEST_F(WaveDevices, HostSetsDeviceCountsAndFaults) {
    const WAVEFORMATEX f = Pcm(1, 11025, 8);
    HWAVEOUT out = nullptr;
    // With false as the last value the fault hits one call and the next open succeeds. The
    // waveInStart fault further down passes true, and there both calls fail.
    plat::AddWaveFault({"waveOutOpen", MMSYSERR_ALLOCATED, 1, false});
    EXPECT_EQ(waveOutOpen(&out, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
    ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);

    WAVEOUTCAPSA caps{};
    ASSERT_EQ(waveOutGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Headless Wave Output");
    EXPECT_EQ(caps.dwFormats & WAVE_FORMAT_4S16, DWORD{WAVE_FORMAT_4S16});

    // Formats as the open checks them.
    struct Case {
        WAVEFORMATEX format;
        MMRESULT result;
    };
    WAVEFORMATEX badAlign = Pcm(2, 22050, 16);
    // Two channels of 16 bits need 4 bytes a block, so 2 contradicts the other fields.
    badAlign.nBlockAlign = 2;
    WAVEFORMATEX notPcm = Pcm(1, 8000, 8);
    notPcm.wFormatTag = 2;
    // A query only checks the format: it needs no place for a handle and leaves nothing open to
    // close. An odd rate such as 7 is accepted, but not 24 bits, three channels, a wrong block
    // size or another format tag.
    for (const Case& c :
         {Case{Pcm(2, 44100, 16), MMSYSERR_NOERROR}, Case{Pcm(1, 7, 8), MMSYSERR_NOERROR},
          Case{Pcm(1, 11025, 24), WAVERR_BADFORMAT}, Case{Pcm(3, 11025, 8), WAVERR_BADFORMAT},
          Case{badAlign, WAVERR_BADFORMAT}, Case{notPcm, WAVERR_BADFORMAT}})
        EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &c.format, 0, 0, WAVE_FORMAT_QUERY), c.result);

    // With no output devices even the mapper has nothing to open. Two input devices have the ids 0
    // and 1, so id 2 is refused and id 1 opens.
    plat::SetWaveDeviceCounts(0, 2);
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    EXPECT_EQ(waveInGetNumDevs(), 2u);
    EXPECT_NE(waveOutOpen(&out, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_NE(waveOutGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    HWAVEIN in = nullptr;
    EXPECT_EQ(waveInOpen(&in, 2, &f, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    ASSERT_EQ(waveInOpen(&in, 1, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    plat::AddWaveFault({"waveInStart", MMSYSERR_NODRIVER, 1, true});
    EXPECT_EQ(waveInStart(in), MMSYSERR_NODRIVER);
    EXPECT_EQ(waveInStart(in), MMSYSERR_NODRIVER);
    EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
}

// A sound system that takes bytes when the test says, and refuses a second
// opening while one is open.
class SlowOutput : public plat::WaveOutputDevice {
  public:
    // Passes everything back to the device. Progress is read from it at each call, so a test can
    // change it while the stream is open, and destroying the stream frees the device for the next
    // opening. The reference requires the device to outlive its streams.
    struct Stream : plat::WaveOutputStream {
        explicit Stream(SlowOutput& d) : device(d) {}
        ~Stream() override { device.open = false; }
        void Write(const uint8_t*, size_t) override {}
        void Pause(bool) override {}
        void Reset() override {}
        uint64_t Taken() const override { return device.taken; }
        SlowOutput& device;
    };
    // A null stream means the device is busy; the caller of waveOutOpen then gets
    // MMSYSERR_ALLOCATED.
    std::unique_ptr<plat::WaveOutputStream> Open(const plat::WaveFormat&) override {
        if (open) return nullptr;
        open = true;
        return std::make_unique<Stream>(*this);
    }
    uint64_t taken = 0;
    bool open = false;
};

// A buffer is done only when its time has passed on the clock and the back end has taken all its
// bytes. At 1000 bytes a second the 100 bytes last 100 ms, and the test holds back first one
// condition, then the other.
TEST_F(WaveDevices, OutputIsDoneOnlyOnceTheSoundSystemHasTakenIt) {
    auto device = std::make_shared<SlowOutput>();
    plat::UseWaveBackEnd({"Slow", "", {device}, {}});
    const WAVEFORMATEX f = Pcm(1, 1000, 8);
    HWAVEOUT out = nullptr, second = nullptr;
    ASSERT_EQ(waveOutOpen(&out, 0, &f, reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW),
              MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutOpen(&second, 0, &f, 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
    std::vector<char> samples(100);
    WAVEHDR h{};
    h.lpData = samples.data();
    h.dwBufferLength = 100;
    ASSERT_EQ(waveOutPrepareHeader(out, &h, sizeof h), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(out, &h, sizeof h), MMSYSERR_NOERROR);
    Taken();
    // Each look at the queue brings the stream up to the clock.
    device->taken = 100;
    Advance(99);  // taken, but its time has not passed
    EXPECT_TRUE(Taken().empty());
    device->taken = 99;
    Advance(500);  // its time has passed, but one byte is still in the system
    EXPECT_TRUE(Taken().empty());
    EXPECT_FALSE(h.dwFlags & WHDR_DONE);
    // The clock does not move again here. Looking for messages is enough to notice the last byte
    // and deliver the done message.
    device->taken = 100;
    EXPECT_EQ(Taken(), (Messages{{MM_WOM_DONE, &h}}));
    EXPECT_TRUE(h.dwFlags & WHDR_DONE);
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
    // Shows that closing destroyed the stream, since only the stream's destructor clears this
    // flag.
    EXPECT_FALSE(device->open);
}

}  // namespace
