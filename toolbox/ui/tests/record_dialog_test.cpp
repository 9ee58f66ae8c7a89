// The "Sound Record" dialog driven as a user does, with samples fed to the
// headless input device: the take to the limit, a stop part way, Cancel,
// playback, the buttons of each state, and what happens without a device
// or without memory.
#include "plat/control.h"
#include "plat/memory.h"
#include "plat/sound.h"
#include "qxtest/images.h"
#include "sound_fixture.h"
#include "ui/sound_internal.h"

namespace qxtest {
namespace {

constexpr int kRecord = 101, kStop = 102, kPause = 103, kPlay = 104, kElapsed = 106, kLimit = 108;

class RecordDialog : public SoundTest {
  protected:
    void UseSetting(const char* text) {
        ASSERT_NE(ML_WriteOrleskProfileString("4.0 Preferences", "Sound", text), 0);
        WinSoundInit();
    }
    // A click on the item, as the user makes it, and what follows from it;
    // OK and Cancel are left for the dialog's own loop. Clicks alternate
    // between two points apart, so that two in a row on one button are no
    // double click under the standing clock.
    void Click(HWND dialog, int item) {
        HWND button = GetDlgItem(dialog, item);
        RECT r;
        GetClientRect(button, &r);
        left_ = !left_;
        ClickAt(button, POINT{left_ ? r.right / 4 : r.right * 3 / 4, r.bottom / 2});
        if (item != IDOK && item != IDCANCEL) PumpUntilIdle();
    }
    // The clock moved in steps of a buffer's time or less, so that every
    // buffer comes back and goes in again.
    void Record(uint32_t millis) {
        for (uint32_t done = 0; done < millis; done += 50) {
            Advance(millis - done < 50 ? millis - done : 50);
            PumpUntilIdle();
        }
    }
    static std::string Text(HWND dialog, int item) {
        char text[64] = "";
        GetDlgItemTextA(dialog, item, text, sizeof text);
        return text;
    }
    static std::string Buttons(HWND dialog) {
        std::string on;
        for (int item : {IDOK, IDCANCEL, kRecord, kStop, kPause, kPlay})
            on += IsWindowEnabled(GetDlgItem(dialog, item)) ? '1' : '0';
        return on + " default " + std::to_string(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)));
    }

  private:
    bool left_ = false;
};

TEST_F(RecordDialog, RecordingToTheLimitStopsByItself) {
    UseSetting("2,11025,0,4");
    const Bytes fed = Ramp(30000, 9);
    plat::SupplyWaveInput(fed);
    Expect("Sound Record", [&](HWND dialog) {
        EXPECT_EQ(Text(dialog, kLimit), "  :02");
        Click(dialog, kRecord);
        Record(2600);
        EXPECT_EQ(Buttons(dialog), "111001 default 104");  // stopped with the take
        EXPECT_EQ(Text(dialog, kElapsed), "  :02");
        EXPECT_EQ(SendDlgItemMessageA(dialog, 105, PBM_GETPOS, 0, 0), 100);
        Click(dialog, IDOK);
    });
    Handle sound = nullptr;
    ASSERT_EQ(ML_SndRecord(window_, &sound), noErr);
    const Bytes kept = Contents(sound);
    ASSERT_EQ(kept.size(), 42u + 22050);
    EXPECT_EQ(GetBig(kept.data() + 24, 4), 22050u);
    EXPECT_EQ(GetBig(kept.data() + 28, 4), 11025u << 16);
    EXPECT_EQ(Bytes(kept.begin() + 42, kept.end()), Bytes(fed.begin(), fed.begin() + 22050));
    // What was recorded plays back as it is.
    HGLOBAL wave = nullptr;
    EXPECT_EQ(ML_SndToWave(window_, kept.data(), int32_t(kept.size()), &wave), noErr);
    GlobalFree(wave);
}

TEST_F(RecordDialog, StoppingPartWayKeepsTheBuffersReturnedBeforeTheStop) {
    UseSetting("30,11025,0,4");
    const Bytes fed = Ramp(40000, 1);
    plat::SupplyWaveInput(fed);
    Expect("Sound Record", [&](HWND dialog) {
        Click(dialog, kRecord);
        Record(2550);  // 51 buffers of 551 bytes back, the 52nd part filled
        Click(dialog, kStop);
        EXPECT_EQ(Text(dialog, kElapsed), "  :03");  // (5512 + 28101) / 11025
        EXPECT_EQ(Text(dialog, kLimit), "  :30");
        Click(dialog, IDOK);
    });
    Handle sound = nullptr;
    ASSERT_EQ(ML_SndRecord(window_, &sound), noErr);
    const Bytes kept = Contents(sound);
    ASSERT_EQ(kept.size(), 42u + 51 * 551);
    EXPECT_EQ(GetBig(kept.data() + 24, 4), 51u * 551);
    EXPECT_EQ(Bytes(kept.begin() + 42, kept.end()), Bytes(fed.begin(), fed.begin() + 51 * 551));
}

TEST_F(RecordDialog, CancelDropsTheTake) {
    UseSetting("30,11025,0,4");
    Expect("Sound Record", [&](HWND dialog) {
        Click(dialog, kRecord);
        Record(500);
        Click(dialog, IDCANCEL);  // stops, then ends
    });
    Handle sound = nullptr;
    EXPECT_EQ(ML_SndRecord(window_, &sound), kSoundUserCanceled);
    EXPECT_EQ(sound, nullptr);
}

TEST_F(RecordDialog, ButtonsOfEachState) {
    UseSetting("30,11025,0,4");
    plat::SupplyWaveInput(Ramp(20000, 3));
    const struct StateStep {
        const char* name;
        int click;
        uint32_t record;
        const char* buttons;  // OK Cancel Record Stop Pause Play, the default
        bool playing;
    } steps[] = {
        {"stopped at the start", 0, 0, "011000 default 101", false},
        {"recording", kRecord, 300, "010110 default 102", false},
        {"recording paused", kPause, 0, "011110 default 103", false},
        {"recording again", kPause, 300, "010110 default 103", false},
        {"stopped with a take", kStop, 0, "111001 default 104", false},
        {"playing", kPlay, 0, "000110 default 102", true},
        {"a second Play is not taken", kPlay, 0, "000110 default 102", true},
        {"OK is not taken while playing", IDOK, 0, "000110 default 102", true},
        {"playback paused", kPause, 0, "000111 default 103", true},
        {"playing again", kPlay, 0, "000110 default 103", true},
        {"played to the end", 0, 1000, "111001 default 104", false},
    };
    Expect("Sound Record", [&](HWND dialog) {
        for (const StateStep& s : steps) {
            SCOPED_TRACE(s.name);
            if (s.click) Click(dialog, s.click);
            if (s.record) Record(s.record);
            EXPECT_EQ(Buttons(dialog), s.buttons);
            if (s.click == IDOK) PumpUntilIdle();
            EXPECT_EQ(GetPropA(dialog, "WAVEINST") != nullptr, s.playing);
        }
        Click(dialog, IDOK);
    });
    Handle sound = nullptr;
    ASSERT_EQ(ML_SndRecord(window_, &sound), noErr);
    // The playback heard the take, once: two runs of 300 ms.
    const Bytes take = Contents(sound);
    EXPECT_EQ(take.size(), 42u + 12 * 551);
    EXPECT_EQ(plat::TakeWaveOutput().bytes, Bytes(take.begin() + 42, take.end()));
}

TEST_F(RecordDialog, LooksWhileRecordingAndPaused) {
    UseSetting("30,11025,0,4");
    Bytes loud(20000);
    for (size_t i = 0; i < loud.size(); ++i) loud[i] = i % 2 ? 0xF0 : 0x10;
    plat::SupplyWaveInput(loud);
    Expect("Sound Record", [&](HWND dialog) {
        Click(dialog, kRecord);
        Record(1050);
        UpdateWindow(dialog);
        ExpectImage(*plat::CaptureWindow(dialog),
                    "toolbox/ui/tests/golden/record_dialog_recording.png");
        Click(dialog, kPause);
        UpdateWindow(dialog);
        ExpectImage(*plat::CaptureWindow(dialog),
                    "toolbox/ui/tests/golden/record_dialog_paused.png");
        Click(dialog, IDCANCEL);
    });
    Handle sound = nullptr;
    EXPECT_EQ(ML_SndRecord(window_, &sound), kSoundUserCanceled);
}

TEST_F(RecordDialog, WithoutAnInputDevice) {
    plat::SetWaveDeviceCounts(1, 0);
    Expect("Quindoral Pro", [&](HWND) {
        EXPECT_EQ(plat::CurrentIdleState().detail,
                  "An error occurred in the sound device hardware or driver.");
        Press(VK_RETURN);
    });
    Handle sound = nullptr;
    EXPECT_EQ(ML_SndRecord(window_, &sound), kSoundNoHardware);
    EXPECT_EQ(sound, nullptr);
}

TEST_F(RecordDialog, ShortOfMemoryTheRecordingIsShortened) {
    UseSetting("2000,11025,0,4");  // 22 MB: more than a handle holds
    plat::SetLargestFreeBlock(300 * 1024);
    Expect("Sound Record", [&](HWND dialog) {
        // (300 KB - 128 KB) / 11025 Hz
        EXPECT_EQ(Text(dialog, kLimit), "  :15");
        Click(dialog, IDCANCEL);
    });
    Handle sound = nullptr;
    EXPECT_EQ(ML_SndRecord(window_, &sound), kSoundUserCanceled);
    EXPECT_EQ(qxtools::sound::CurrentSettings().limitSeconds, 15u);

    UseSetting("2000,11025,0,4");
    plat::SetLargestFreeBlock(200 * 1024);
    Expect("Quindoral Pro", [&](HWND) {
        EXPECT_EQ(plat::CurrentIdleState().detail,
                  "There is not enough memory available to play or record this sound.");
        Press(VK_RETURN);
    });
    EXPECT_EQ(ML_SndRecord(window_, &sound), memFullErr);
    EXPECT_EQ(sound, nullptr);
}

TEST_F(RecordDialog, WithoutItsBuffersTheDialogCannotRecord) {
    UseSetting("30,11025,0,4");
    // The state block fits; no buffer of 48 + 551 bytes does.
    plat::SetLargestFreeBlock(400);
    Expect("Quindoral Pro", [&](HWND) {
        EXPECT_EQ(plat::CurrentIdleState().detail,
                  "There is not enough memory available to play or record this sound.");
        Press(VK_RETURN);
    });
    Expect("Sound Record", [&](HWND dialog) {
        EXPECT_EQ(Buttons(dialog).substr(0, 6), "110111");  // as the template has them, Record off
        Click(dialog, kRecord);
        EXPECT_EQ(Buttons(dialog).substr(0, 6), "110111");
        Click(dialog, IDCANCEL);
    });
    Handle sound = nullptr;
    EXPECT_EQ(ML_SndRecord(window_, &sound), kSoundUserCanceled);
    EXPECT_EQ(sound, nullptr);
}

TEST_F(RecordDialog, AGivenHandleMustHoldTheWholeRecording) {
    UseSetting("1,11025,0,4");
    Handle small = HandleOf(Bytes(42 + 11024, 0));
    Handle given = small;
    EXPECT_EQ(ML_SndRecord(window_, &given), kSoundBadArgument);
    EXPECT_EQ(given, small);  // left to its owner
    EXPECT_EQ(Contents(small).size(), 42u + 11024);

    Handle big = HandleOf(Bytes(42 + 11025, 0));
    given = big;
    Expect("Sound Record", [&](HWND dialog) {
        Click(dialog, kRecord);
        Record(300);
        Click(dialog, kStop);
        Click(dialog, IDOK);
    });
    ASSERT_EQ(ML_SndRecord(window_, &given), noErr);
    EXPECT_EQ(given, big);
    EXPECT_EQ(Contents(big).size(), 42u + 6 * 551);
}

}  // namespace
}  // namespace qxtest
