// Sounds: the resource read and played in order, WAVE written and read
// (checked against sox and Python's wave module), the settings, device
// failures and their messages, Escape, and resources that would make the
// reader leave their bytes.
#include "plat/sound.h"

#include <cstdio>
#include <fstream>

#include "plat/control.h"
#include "sound_fixture.h"
#include "ui/sound_internal.h"

namespace qxtest {
namespace {

class SoundPlay : public SoundTest {};

// Runs a command and answers its output's first line.
std::string Shell(const std::string& command) {
    // Gathers everything the command prints, its errors included, so a tool that is missing or
    // complains shows up as unexpected text. The exit code isn't looked at.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string out;
    char line[256];
    while (pipe && fgets(line, sizeof line, pipe)) out += line;
    if (pipe) pclose(pipe);
    return out;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // tool opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(SoundPlay, EveryBufferCommandPlaysInOrder) {
    plat::UseMachineClock();  // the headless device plays in real time
    const Bytes first = Ramp(60, 1), second = Ramp(40, 100);
    // Two commands end at 12 + 2 * 8 = 28, where the first header lies. The second follows that
    // header and its 60 samples, at 28 + 22 + 60 = 110.
    Bytes sound = FormatOne({{0x8051, 28}, {0x8051, uint32_t(28 + 22 + first.size())}});
    for (const Bytes& part : {SoundHeader(11025, first), SoundHeader(11025, second)})
        sound.insert(sound.end(), part.begin(), part.end());
    Handle h = HandleOf(sound);
    EXPECT_EQ(ML_SndPlay(window_, h, false), noErr);
    const plat::WaveCapture heard = plat::TakeWaveOutput();
    // The device should hear the two runs of samples joined, with no header bytes between them.
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(heard.bytes, both);
    EXPECT_EQ(heard.format.samplesPerSec, 11025u);
    EXPECT_EQ(GetPropA(window_, "WAVEINST"), nullptr);  // cleaned up
    int8_t state = 0;
    MemGetHandleState(h, &state);
    EXPECT_EQ(state, 0);  // unlocked again
}

TEST_F(SoundPlay, AsynchronousPlaybackEndsWithTheWindowsCleanup) {
    // 1103 samples at 11025 Hz last about 100 ms, so advancing the clock by 200 goes past the end.
    Handle h = HandleOf(OneSound(11025, Ramp(1103, 7)));
    EXPECT_EQ(ML_SndPlay(window_, h, true), noErr);
    EXPECT_NE(GetPropA(window_, "WAVEINST"), nullptr);
    Advance(200);
    MSG m{};
    ASSERT_TRUE(PeekMessageA(&m, window_, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE));
    // The window's procedure is DefWindowProcA, which does nothing with the done message, so the
    // test calls the cleanup itself. Until then the window keeps its "WAVEINST" property.
    WinSoundPlayCleanup(window_);
    EXPECT_EQ(GetPropA(window_, "WAVEINST"), nullptr);
    EXPECT_EQ(plat::TakeWaveOutput().bytes.size(), 1103u);
}

TEST_F(SoundPlay, EscapeStopsSynchronousPlayback) {
    Handle h = HandleOf(OneSound(11025, Bytes(11025 * 10, 0x90)));
    // The test clock stands still: without Escape the call would never return.
    SetFocus(window_);
    // Pressed before the call, because a synchronous play doesn't return to the test in between.
    plat::KeyDown(VK_ESCAPE);
    EXPECT_EQ(ML_SndPlay(window_, h, false), noErr);
    EXPECT_EQ(GetPropA(window_, "WAVEINST"), nullptr);
    MSG m{};
    // The playing call has taken the key press out of the queue, so the program doesn't act on the
    // same Escape again.
    EXPECT_FALSE(PeekMessageA(&m, window_, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    plat::KeyUp(VK_ESCAPE);
}

TEST_F(SoundPlay, DevicesAndTheirFailures) {
    Handle h = HandleOf(OneSound(11025, Ramp(10, 0)));
    // The first count is for playing and the second for recording: with 0 and 1, playing is
    // refused and only the recording flag is set.
    plat::SetWaveDeviceCounts(0, 1);
    EXPECT_EQ(ML_SndPlay(window_, h, true), kSoundNoHardware);
    EXPECT_EQ(WinSoundInit(), kSoundInitDone | kSoundCanRecord);
    plat::SetWaveDeviceCounts(1, 1);
    EXPECT_EQ(WinSoundInit(), kSoundInitDone | kSoundCanRecord | kSoundCanPlay);

    // The device's message shows only over a visible window.
    plat::AddWaveFault({"waveOutOpen", MMSYSERR_ALLOCATED, 1, true});
    // Arranged before the call, since ML_SndPlay doesn't return until the box is answered.
    Expect("Quindoral Pro", [&](HWND) {
        EXPECT_EQ(plat::CurrentIdleState().detail,
                  "The sound device is being used by another application.");
        Press(VK_RETURN);
    });
    EXPECT_EQ(ML_SndPlay(window_, h, true), kSoundDeviceError);
    ShowWindow(window_, SW_HIDE);
    // The same failure over a hidden window gives the same result but no box.
    EXPECT_EQ(ML_SndPlay(window_, h, true), kSoundDeviceError);
    EXPECT_TRUE(AllExpectationsMet());
    EXPECT_EQ(GetPropA(window_, "WAVEINST"), nullptr);

    EXPECT_EQ(ML_SndPlay(window_, nullptr, true), kSoundBadArgument);
    EXPECT_EQ(ML_SndPlay(nullptr, h, true), kSoundBadArgument);
}

// Layouts the reader refuses: each would have it read outside the bytes.
TEST_F(SoundPlay, ResourcesReachingOutsideTheirBytesAreRefused) {
    const Bytes samples = Ramp(16, 0);
    auto with = [&](Bytes s, const Bytes& header) {
        s.insert(s.end(), header.begin(), header.end());
        return s;
    };
    Bytes longer = with(FormatOne({{0x8051, 20}}), SoundHeader(11025, samples));
    // The header is at 20 and its length field 4 bytes in. It now claims 17 samples where 16
    // follow.
    PutBig(longer, 24, 17, 4);  // one sample more than there is
    Bytes manyTypes = with(FormatOne({{0x8051, 20}}), SoundHeader(11025, samples));
    // Each data type takes 6 bytes, so 0xFFFF of them would put the commands some 390 KB past the
    // start.
    PutBig(manyTypes, 2, 0xFFFF, 2);
    Bytes manyCommands = with(FormatOne({{0x8051, 20}}), SoundHeader(11025, samples));
    // 0x1000 commands of 8 bytes would need 32768 bytes.
    PutBig(manyCommands, 10, 0x1000, 2);
    Bytes formatTwo;
    // Format 2 has its command count at 4. The whole sound is 6 bytes, while forty commands would
    // take 320.
    PutBig(formatTwo, 0, 2, 2);
    PutBig(formatTwo, 4, 40, 2);  // forty commands in a few bytes
    // The offset near 4 GB is there for the arithmetic: 0xFFFFFFF0 + 22 wraps to 6 in 32 bits, so
    // a check that adds before comparing would let it through.
    const struct Case {
        const char* name;
        Bytes sound;
    } cases[] = {
        {"a buffer command without the offset flag",
         with(FormatOne({{0x0051, 20}}), SoundHeader(11025, samples))},
        {"a header with a sample pointer",
         with(FormatOne({{0x8051, 20}}), SoundHeader(11025, samples, 0x10000000))},
        {"a header past the end", with(FormatOne({{0x8051, 4000}}), SoundHeader(11025, samples))},
        {"a header offset near 4 GB",
         with(FormatOne({{0x8051, 0xFFFFFFF0u}}), SoundHeader(11025, samples))},
        {"samples past the end", longer},
        {"data types past the end", manyTypes},
        {"commands past the end", manyCommands},
        {"format 2 commands past the end", formatTwo},
        {"format 3", Bytes{0, 3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a value that isn't null, so the check below proves that a refusal clears the
        // caller's handle.
        HGLOBAL wave = reinterpret_cast<HGLOBAL>(1);
        EXPECT_EQ(ML_SndToWave(nullptr, c.sound.data(), int32_t(c.sound.size()), &wave),
                  kSoundUnsupported);
        EXPECT_EQ(wave, nullptr);
        // A refusal over a visible window puts up a box, which would wait for an answer here.
        ShowWindow(window_, SW_HIDE);
        EXPECT_EQ(ML_SndPlay(window_, HandleOf(c.sound), false), kSoundUnsupported);
    }
    // None of the refused sounds got as far as sending samples to the device.
    EXPECT_TRUE(plat::TakeWaveOutput().bytes.empty());
    // Over a visible window the refusal is told.
    ShowWindow(window_, SW_SHOW);
    Expect("Quindoral Pro", [&](HWND) {
        EXPECT_EQ(plat::CurrentIdleState().detail, "The sound cannot be converted for Windows.");
        Press(VK_RETURN);
    });
    EXPECT_EQ(ML_SndPlay(window_, HandleOf(cases[0].sound), false), kSoundUnsupported);
}

TEST_F(SoundPlay, SettingsAsTheyAreStored) {
    // A buffer holds a twentieth of a second: 22050 / 20 gives 1102, 11025 / 20 gives 551 and 8000
    // / 20 gives 400. A fourth number of 32 or of 16 gives 16 buffers, and one that is zero or
    // left out gives 4.
    const struct Case {
        const char* text;
        uint32_t limit, rate, buffers, bufferBytes;
    } cases[] = {
        {"10,22050,7,32", 10, 22050, 16, 1102}, {"30,11025,2048", 30, 11025, 4, 551},
        {"0,0,0,0", 30, 11025, 4, 551},         {"", 30, 11025, 4, 551},
        {"5,8000,1,16", 5, 8000, 16, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_NE(ML_WriteOrleskProfileString("4.0 Preferences", "Sound", c.text), 0);
        // The stored text is read again here; without this call the settings of the previous case
        // would stay in force.
        WinSoundInit();
        const auto& s = qxtools::sound::CurrentSettings();
        EXPECT_EQ(s.limitSeconds, c.limit);
        EXPECT_EQ(s.rate, c.rate);
        EXPECT_EQ(s.buffers, c.buffers);
        EXPECT_EQ(s.BufferBytes(), c.bufferBytes);
    }
}

class SoundWave : public SoundTest {};

TEST_F(SoundWave, A22050HzSoundKeepsItsRateBothWays) {
    const Bytes samples = Ramp(22050, 5);
    Bytes wav{'R',  'I',  'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V',  'E',  'f', 'm',
              't',  ' ',  16,  0,   0, 0, 1, 0, 1,   0,   0x22, 0x56, 0,   0,
              0x22, 0x56, 0,   0,   1, 0, 8, 0, 'd', 'a', 't',  'a'};
    // The RIFF size leaves out the first 8 bytes. The 40 bytes so far, less 8, plus the 4 of the
    // data size still to come and 22050 samples make 22086.
    const uint32_t riff = uint32_t(wav.size() - 8 + 4 + samples.size());
    for (int i = 0; i < 4; ++i) wav[4 + size_t(i)] = uint8_t(riff >> (8 * i));
    for (int i = 0; i < 4; ++i) wav.push_back(uint8_t(samples.size() >> (8 * i)));
    wav.insert(wav.end(), samples.begin(), samples.end());

    Handle sound = HandleOf({});
    ASSERT_EQ(ML_WaveToSnd(wav.data(), int32_t(wav.size()), sound), noErr);
    const Bytes stored = Contents(sound);
    // One command ends at 20 and the header takes 22 more, so the samples start at 42. The checks
    // below follow from that: length at 20 + 4, rate at 20 + 8.
    ASSERT_EQ(stored.size(), 42 + samples.size());
    EXPECT_EQ(GetBig(stored.data() + 28, 4), 22050u << 16);  // 22050.0 as Fixed
    EXPECT_EQ(GetBig(stored.data() + 12, 2), 0x8051u);
    EXPECT_EQ(GetBig(stored.data() + 24, 4), 22050u);
    EXPECT_EQ(Bytes(stored.begin() + 42, stored.end()), samples);

    HGLOBAL back = nullptr;
    ASSERT_EQ(ML_SndToWave(window_, stored.data(), int32_t(stored.size()), &back), noErr);
    const Bytes out = Contents(back);
    GlobalFree(back);
    // The RIFF header, the format chunk with its 18 bytes and the data chunk's header come to 46
    // bytes before the samples.
    ASSERT_EQ(out.size(), 12u + 8 + 18 + 8 + samples.size());  // even: no pad byte
    EXPECT_EQ(GetLittle(out.data() + 16, 4), 18u);
    EXPECT_EQ(GetLittle(out.data() + 24, 4), 22050u);
    // Bytes per second equal the rate, because a sample is one byte on one channel.
    EXPECT_EQ(GetLittle(out.data() + 28, 4), 22050u);
    EXPECT_EQ(GetLittle(out.data() + 42, 4), 22050u);  // the data chunk's size

    // What sox and Python make of it.
    const std::string path = root() + "/out.wav";
    WriteFile(path, out);
    EXPECT_EQ(Shell("soxi -r " + path), "22050\n");
    EXPECT_EQ(Shell("soxi -c " + path), "1\n");
    EXPECT_EQ(Shell("soxi -b " + path), "8\n");
    EXPECT_EQ(Shell("soxi -s " + path), "22050\n");
    EXPECT_EQ(Shell("/usr/bin/python3 -c \"import wave; w = wave.open('" + path +
                    "'); print(w.getframerate(), w.getnchannels(), w.getsampwidth(), "
                    "w.getnframes())\""),
              "22050 1 1 22050\n");
}

TEST_F(SoundWave, WaveFilesMadeBySox) {
    const struct Case {
        const char* name;
        const char* options;
        OSErr result;
    } cases[] = {
        {"8-bit mono", "-r 11025 -c 1 -b 8 -e unsigned-integer", noErr},
        {"16-bit mono", "-r 11025 -c 1 -b 16 -e signed-integer", kSoundUnsupported},
        {"8-bit stereo", "-r 11025 -c 2 -b 8 -e unsigned-integer", kSoundUnsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = root() + "/sox.wav";
        // Silence from sox is the sign of success, as Shell mixes error messages into its answer.
        ASSERT_EQ(Shell(std::string("sox -n ") + c.options + " " + path + " synth 0.1 sine 440"),
                  "");
        Bytes wav = ReadFile(path);
        Handle sound = HandleOf({});
        EXPECT_EQ(ML_WaveToSnd(wav.data(), int32_t(wav.size()), sound), c.result);
        if (c.result != noErr) continue;
        const Bytes stored = Contents(sound);
        // A tenth of a second at 11025 Hz is 1102.5 samples, which sox makes 1103.
        EXPECT_EQ(stored.size(), 42u + 1103);
        // Raw samples from sox are the sound's samples.
        ASSERT_EQ(Shell("sox " + path + " -t raw " + root() + "/sox.raw"), "");
        EXPECT_EQ(Bytes(stored.begin() + 42, stored.end()), ReadFile(root() + "/sox.raw"));

        // An 18-byte "fmt " (with its extra-size field) reads the same.
        ASSERT_EQ(GetLittle(wav.data() + 16, 4), 16u);
        wav[16] = 18;
        // The format fields run from 20 to 35, so the extra-size field goes in at 36, ahead of the
        // next chunk. The chunk's size and the RIFF size must both grow by 2 to match.
        wav.insert(wav.begin() + 36, {0, 0});
        const uint32_t riff = GetLittle(wav.data() + 4, 4) + 2;
        for (int i = 0; i < 4; ++i) wav[4 + size_t(i)] = uint8_t(riff >> (8 * i));
        Handle again = HandleOf({});
        EXPECT_EQ(ML_WaveToSnd(wav.data(), int32_t(wav.size()), again), noErr);
        EXPECT_EQ(Contents(again), stored);
    }
}

TEST_F(SoundWave, WaveDataThatCannotBeRead) {
    const Bytes header{'R', 'I', 'F', 'F', 36, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                       ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0x11, 0x2B, 0,   0,   0x11, 0x2B,
                       0,   0,   1,   0,   8,  0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
    Handle sound = HandleOf({});
    // The header is well formed, but its data chunk has a length of 0, and a sound without samples
    // is refused.
    EXPECT_EQ(ML_WaveToSnd(header.data(), int32_t(header.size()), sound), kSoundBadArgument);
    EXPECT_EQ(ML_WaveToSnd(nullptr, 10, sound), kSoundBadArgument);
    EXPECT_EQ(ML_WaveToSnd(header.data(), 20, sound), kSoundBadArgument);  // cut short
    // Cuts off the data chunk's name and size, which leaves a file that ends after its format.
    Bytes noData(header.begin(), header.end() - 8);
    EXPECT_EQ(ML_WaveToSnd(noData.data(), int32_t(noData.size()), sound), kSoundBadArgument);

    HGLOBAL wave = nullptr;
    // No bytes at all count as a sound without a buffer command, not as a bad argument.
    EXPECT_EQ(ML_SndToWave(nullptr, nullptr, 0, &wave), kSoundNoBufferCommand);
    Bytes two;
    PutBig(two, 0, 2, 2);
    // A format 2 sound with zero commands: the valid header behind it must not be used, since no
    // command points to it.
    PutBig(two, 4, 0, 2);
    const Bytes h = SoundHeader(11025, Ramp(4, 0));
    two.insert(two.end(), h.begin(), h.end());
    EXPECT_EQ(ML_SndToWave(nullptr, two.data(), int32_t(two.size()), &wave), kSoundNoBufferCommand);
    // 0x8052 also carries an offset but is a different command, so nothing here counts as a
    // buffer.
    const Bytes none = FormatOne({{0x8052, 20}});
    EXPECT_EQ(ML_SndToWave(nullptr, none.data(), int32_t(none.size()), &wave),
              kSoundNoBufferCommand);
    Bytes compressed = FormatOne({{0x8051, 20}});
    // Everything is in range here; it is the encoding byte 0xFE, where plain samples have 0, that
    // gets the sound refused.
    const Bytes ch = SoundHeader(11025, Ramp(4, 0), 0, 0xFE);
    compressed.insert(compressed.end(), ch.begin(), ch.end());
    EXPECT_EQ(ML_SndToWave(nullptr, compressed.data(), int32_t(compressed.size()), &wave),
              kSoundUnsupported);
}

}  // namespace
}  // namespace qxtest
