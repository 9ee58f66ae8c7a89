// The "Sound Record" dialog's procedure: the buttons by state, the buffers
// the input device returns, and the end of playback.
#include "ui/record_dialog.h"

#include <cstdio>
#include <cstring>

#include "core/library_state.h"
#include "win/controls.h"
#include "win/memory.h"
#include "win/messages.h"
#include "win/metrics.h"
#include "win/paint.h"
#include "win/user.h"

namespace qxtools::sound {
namespace {

// ---- Buttons ----------------------------------------------------------------------
// Which items are on after a command; items not named keep their state.
struct Enables {
    // Tables are filled by position, so the order of the fields matters: {kKeep, kKeep, 0, 1, 1,
    // 0} leaves OK and Cancel alone, turns Record and Play off, and Stop and Pause on.
    int8_t ok, cancel, record, stop, pause, play;  // 1 on, 0 off, -1 as it was
};
constexpr int8_t kKeep = -1;

void Enable(HWND dialog, int item, int8_t on) {
    if (on != kKeep) EnableWindow(GetDlgItem(dialog, item), on);
}

// The default button moves: the old one gets the plain push-button style
// back, the new one the default style (owner-drawn ones stay owner-drawn)
// and the focus.
void SetDefaultButton(HWND dialog, int item) {
    // The id is in the low word; without a default button the result is 0, and then there is no
    // old one to restyle.
    const auto old = static_cast<int>(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)));
    auto restyle = [&](int id, LONG style) {
        HWND button = GetDlgItem(dialog, id);
        // BM_SETSTYLE would overwrite the type bits, and a button without BS_OWNERDRAW no longer
        // sends WM_DRAWITEM.
        if (button && (GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) != BS_OWNERDRAW)
            SendMessageA(button, BM_SETSTYLE, WPARAM(style), TRUE);
    };
    if (old && old != item) restyle(old, BS_PUSHBUTTON);
    SendMessageA(dialog, DM_SETDEFID, WPARAM(item), 0);
    restyle(item, BS_DEFPUSHBUTTON);
    SetFocus(GetDlgItem(dialog, item));
}

// The default item comes last because a disabled window cannot take the focus. Each caller
// therefore names an item that its own table turns on.
void SetButtons(HWND dialog, const Enables& e, int defaultItem) {
    Enable(dialog, IDOK, e.ok);
    Enable(dialog, IDCANCEL, e.cancel);
    Enable(dialog, kItemRecord, e.record);
    Enable(dialog, kItemStop, e.stop);
    Enable(dialog, kItemPause, e.pause);
    Enable(dialog, kItemPlay, e.play);
    SetDefaultButton(dialog, defaultItem);
}

// ---- Texts and the meter ------------------------------------------------------------
void ShowTime(HWND dialog, int item, uint32_t seconds) {
    char text[32];
    // 75 seconds give " 1:15", 9 seconds give "  :09".
    if (seconds >= 60)
        std::snprintf(text, sizeof text, " %d:%02u", int(seconds / 60), seconds % 60);
    else
        std::snprintf(text, sizeof text, "  :%02u", seconds);
    SetDlgItemTextA(dialog, item, text);
}

// No background erase is asked for, since DrawMeter fills the item itself.
void ShowLevel(RecordBlock& b, int32_t level) {
    b.level = level;
    InvalidateRect(GetDlgItem(b.dialog, kItemMeter), nullptr, FALSE);
}

void ShowProgress(RecordBlock& b) {
    // Rounds to the nearest second, taking the rate as bytes per second: at 11025, 16537 bytes
    // show 1 second and 16538 show 2.
    ShowTime(b.dialog, kItemElapsed, (b.rate / 2 + b.recorded) / b.rate);
    // The product is made in 64 bits because recorded * 100 would wrap in 32 bits above some 42.9
    // million bytes.
    const auto percent = b.capacity ? uint64_t{b.recorded} * 100 / b.capacity : 0;
    SendDlgItemMessageA(b.dialog, kItemProgress, PBM_SETPOS, WPARAM(percent), 0);
}

// ---- The input device -----------------------------------------------------------------
// A failed step: its message (owned by the dialog's owner), false.
bool Check(const RecordBlock& b, MMRESULT r) {
    if (r == MMSYSERR_NOERROR) return true;
    ShowSoundMessage(b.owner, r);
    return false;
}

// Serves a new take and a resumed one alike: after HaltInput the buffers are back but still
// prepared, so they need only be queued again.
bool AddBuffers(RecordBlock& b) {
    for (uint32_t i = 0; i < b.bufferCount; ++i)
        if (!Check(b, waveInAddBuffer(b.input, b.buffers[i], sizeof(WAVEHDR)))) return false;
    return Check(b, waveInStart(b.input));
}

// Unprepares every buffer and closes the device.
bool CloseInput(RecordBlock& b) {
    bool ok = true;
    // Check stands before ok, so an earlier failure does not short-circuit the call: the remaining
    // buffers and the device still get their turn.
    for (uint32_t i = 0; i < b.bufferCount; ++i)
        ok = Check(b, waveInUnprepareHeader(b.input, b.buffers[i], sizeof(WAVEHDR))) && ok;
    ok = Check(b, waveInClose(b.input)) && ok;
    b.input = nullptr;
    return ok;
}

// On success the device is running with every buffer queued; on failure the handle is null again.
// The buffers stay allocated either way, so Record can be tried anew.
bool OpenInput(RecordBlock& b) {
    const WAVEFORMATEX format = WaveFormatFor(b.rate);
    if (!Check(b, waveInOpen(&b.input, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(b.dialog),
                             0, CALLBACK_WINDOW))) {
        b.input = nullptr;
        return false;
    }
    for (uint32_t i = 0; i < b.bufferCount; ++i) {
        WAVEHDR* h = b.buffers[i];
        // A header must have its flags at zero when it is prepared, and those of an earlier take
        // may still be set.
        std::memset(h, 0, sizeof(WAVEHDR));
        // The sample bytes lie behind the header in the same global block, which AllocateBuffers
        // sizes for both.
        h->lpData = reinterpret_cast<LPSTR>(h + 1);
        h->dwBufferLength = b.bufferBytes;
        if (!Check(b, waveInPrepareHeader(b.input, h, sizeof(WAVEHDR)))) {
            CloseInput(b);
            return false;
        }
    }
    if (!AddBuffers(b)) {
        // Buffers queued before the failure still belong to the device and cannot be unprepared;
        // the reset hands them back first.
        waveInReset(b.input);
        CloseInput(b);
        return false;
    }
    return true;
}

// Stops the device and takes every buffer back; no message when it fails.
bool HaltInput(const RecordBlock& b) {
    return waveInStop(b.input) == MMSYSERR_NOERROR && waveInReset(b.input) == MMSYSERR_NOERROR;
}

// ---- Commands -------------------------------------------------------------------------
void Record(RecordBlock& b) {
    if (b.state == RecordState::Stopped) {
        // The count is 0 when AllocateBuffers failed, so the dialog stays open but does not
        // record.
        if (b.bufferCount == 0 || !OpenInput(b)) return;
        // A new take starts over at the beginning of the sample area; a resumed one skips this and
        // goes on behind the bytes it has.
        b.written = b.recorded = b.buffersBack = 0;
        SendDlgItemMessageA(b.dialog, kItemProgress, PBM_SETPOS, 0, 0);
        SetButtons(b.dialog, {kKeep, kKeep, 0, 1, 1, 0}, kItemStop);
        ShowLevel(b, 0);
    } else if (b.state == RecordState::RecordingPaused) {
        if (!AddBuffers(b)) return;
        SetButtons(b.dialog, {kKeep, kKeep, 0, 1, 1, 0}, kItemPause);
    } else {
        return;
    }
    // Buffers come back as posted messages, which are not dispatched before the command returns,
    // so OnBufferBack finds Recording even for the first one.
    b.state = RecordState::Recording;
}

void Stop(RecordBlock& b) {
    switch (b.state) {
        case RecordState::Playing:
        case RecordState::PlaybackPaused:
            // The clean-up after playback is not done here but in OnPlaybackDone, when MM_WOM_DONE
            // arrives.
            waveOutReset(PlaybackDevice(b.dialog));
            break;
        case RecordState::Recording:
        case RecordState::RecordingPaused:
            // On failure the state stays as it was, which is how End learns that it must not close
            // the dialog.
            if (!HaltInput(b)) return;
            // Buffers the device hands back from here on are appended, not counted.
            SetSoundLength(b.head, b.recorded);
            if (!CloseInput(b)) return;
            break;
        case RecordState::Stopped:
            return;
    }
    b.state = RecordState::Stopped;
    ShowProgress(b);
    SetButtons(b.dialog, {1, 1, 1, 0, 0, 1}, kItemPlay);
    ShowLevel(b, 0);
}

void Resume(RecordBlock& b) {  // playback paused → playing
    if (!Check(b, waveOutRestart(PlaybackDevice(b.dialog)))) return;
    b.state = RecordState::Playing;
    SetButtons(b.dialog, {0, 0, 0, 1, 1, 0}, kItemPause);
}

// Works as a toggle: in either paused state the same button goes on again, through Resume for
// playback and through Record for a take.
void Pause(RecordBlock& b) {
    switch (b.state) {
        case RecordState::Playing:
            if (!Check(b, waveOutPause(PlaybackDevice(b.dialog)))) return;
            b.state = RecordState::PlaybackPaused;
            SetButtons(b.dialog, {0, 0, 0, 1, 1, 1}, kItemPause);
            return;
        case RecordState::Recording:
            // Unlike Stop, this keeps the device open and the buffers prepared, so Record can go
            // on with AddBuffers alone.
            if (!HaltInput(b)) return;
            b.state = RecordState::RecordingPaused;
            SetButtons(b.dialog, {kKeep, kKeep, 1, 1, 1, 0}, kItemPause);
            return;
        case RecordState::PlaybackPaused:
            Resume(b);
            return;
        case RecordState::RecordingPaused:
            Record(b);
            return;
        case RecordState::Stopped:
            return;
    }
}

void Play(RecordBlock& b) {
    if (b.state == RecordState::PlaybackPaused) {
        Resume(b);
        return;
    }
    if (b.state != RecordState::Stopped) return;
    // The length is recorded, not written: written may be larger, by the buffers that came back
    // after Stop.
    const SampledSound take{b.samples, b.recorded, b.rate, 0};
    if (PlaySampledSound(b.dialog, take, true) != noErr) return;
    b.state = RecordState::Playing;
    SetButtons(b.dialog, {0, 0, 0, 1, 1, 0}, kItemStop);
}

void End(RecordBlock& b, INT_PTR result) {
    // OK and Cancel do nothing during playback, in line with the button tables, which turn both
    // off then.
    if (b.state == RecordState::Playing || b.state == RecordState::PlaybackPaused) return;
    if (b.state != RecordState::Stopped) {
        Stop(b);
        if (b.state != RecordState::Stopped) return;
    }
    EndDialog(b.dialog, result);
}

// ---- Messages ---------------------------------------------------------------------------
void CentreOnScreen(HWND dialog) {
    RECT r;
    GetWindowRect(dialog, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // SWP_NOSIZE makes the two zeros for the size ignored. A dialog 300 pixels wide on a screen of
    // 1024 starts at x = 362.
    SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void FreeBuffers(RecordBlock& b) {
    for (WAVEHDR*& h : b.buffers) {
        if (!h) continue;
        // Only the locked pointer is kept, so the handle is looked up from it. The emptied slot
        // makes a second call pass over it.
        HGLOBAL block = GlobalHandle(h);
        GlobalUnlock(block);
        GlobalFree(block);
        h = nullptr;
    }
    b.bufferCount = 0;
}

// All or nothing: if one block cannot be had, the earlier ones are freed and bufferCount is 0.
bool AllocateBuffers(RecordBlock& b, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT,
                                    sizeof(WAVEHDR) + b.bufferBytes);
        b.buffers[i] = block ? static_cast<WAVEHDR*>(GlobalLock(block)) : nullptr;
        if (!b.buffers[i]) {
            if (block) GlobalFree(block);
            FreeBuffers(b);
            return false;
        }
    }
    b.bufferCount = count;
    return true;
}

BOOL OnInitDialog(HWND dialog, RecordBlock& b) {
    b.dialog = dialog;
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&b));
    CentreOnScreen(dialog);
    // Must be set before AllocateBuffers, which sizes the blocks by it. A rate of 11025 gives 551
    // bytes.
    b.bufferBytes = b.rate / 20u;
    const uint32_t wanted = CurrentSettings().buffers;
    // The count from the settings is capped because the buffers array has a fixed size.
    if (!AllocateBuffers(b, wanted < kMaxRecordBuffers ? wanted : kMaxRecordBuffers)) {
        ShowSoundMessage(b.owner, kMessageNoMemory);
        // Without its buffers the dialog cannot record: only Cancel is left.
        EnableWindow(GetDlgItem(dialog, kItemRecord), FALSE);
        return TRUE;
    }
    SetButtons(dialog, {0, 1, 1, 0, 0, 0}, kItemRecord);
    ShowTime(dialog, kItemLimit, b.limitSeconds);
    SendDlgItemMessageA(dialog, kItemProgress, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendDlgItemMessageA(dialog, kItemProgress, PBM_SETSTEP, 1, 0);
    return FALSE;  // the focus is set
}

void OnCommand(RecordBlock& b, int item) {
    switch (item) {
        case kItemRecord:
            return Record(b);
        case kItemStop:
            return Stop(b);
        case kItemPause:
            return Pause(b);
        case kItemPlay:
            return Play(b);
        case IDOK:
            return End(b, noErr);
        case IDCANCEL:
            return End(b, kSoundUserCanceled);
        default:
            return;
    }
}

void OnBufferBack(RecordBlock& b, WAVEHDR* h) {
    if (b.state != RecordState::Recording && b.state != RecordState::Stopped) return;
    uint32_t bytes = h->dwBytesRecorded;
    if (bytes == 0 && Library().win32s) bytes = h->dwBufferLength;  // Win32s reports none
    // Cannot wrap below zero, because written never grows by more than the room. With a capacity
    // of 1000 and 900 written, a buffer of 551 bytes adds only 100.
    const uint32_t room = b.capacity - b.written;
    if (bytes > room) bytes = room;
    std::memcpy(b.samples + b.written, h->lpData, bytes);
    b.written += bytes;
    const bool recording = b.state == RecordState::Recording;
    if (recording) {
        b.recorded += bytes;
        ++b.buffersBack;
        // Sent, not posted: Stop has already run when this returns, so the state is read again
        // below before the meter is set.
        if (b.recorded >= b.capacity)
            SendMessageA(b.dialog, WM_COMMAND, MAKEWPARAM(kItemStop, BN_CLICKED), 0);
        else
            Check(b, waveInAddBuffer(b.input, h, sizeof(WAVEHDR)));
    }
    ShowProgress(b);
    // Odd buffers show their level and even ones 0, so the meter beats even when the loudness is
    // steady. The buffer that ends the take shows 0.
    const bool metered = recording && b.state == RecordState::Recording && b.buffersBack % 2 == 1;
    ShowLevel(b, metered ? BufferLevel(reinterpret_cast<const uint8_t*>(h->lpData), bytes) : 0);
}

void OnPlaybackDone(RecordBlock& b) {
    WinSoundPlayCleanup(b.dialog);
    b.state = RecordState::Stopped;
    SetButtons(b.dialog, {1, 1, 1, 0, 0, 1}, kItemPlay);
}

}  // namespace

int32_t BufferLevel(const uint8_t* bytes, uint32_t count) {
    if (count == 0) return 0;
    auto distance = [](uint8_t u) { return u >= 128 ? u - 128 : 128 - u; };
    // With a count of 1 the same byte is read three times. Samples 128, 200 and 28 are 0, 72 and
    // 100 from silence: 172 / 3 = 57, and 57 / 25 gives level 2.
    const int32_t sum =
        distance(bytes[0]) + distance(bytes[count / 2]) + distance(bytes[count - 1]);
    const int32_t level = sum / 3 / 25;
    // The greatest distance, 128, would give 5, one more than the meter's top level.
    return level > 4 ? 4 : level;
}

INT_PTR CALLBACK RecordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        return OnInitDialog(dialog, *reinterpret_cast<RecordBlock*>(lParam));
    auto* b = reinterpret_cast<RecordBlock*>(GetWindowLongPtrA(dialog, DWLP_USER));
    // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, when no block has been
    // stored yet.
    if (!b) return FALSE;
    switch (message) {
        case WM_COMMAND:
            OnCommand(*b, LOWORD(wParam));
            return TRUE;
        case MM_WIM_DATA:
            OnBufferBack(*b, reinterpret_cast<WAVEHDR*>(lParam));
            return TRUE;
        case MM_WOM_DONE:
            OnPlaybackDone(*b);
            return TRUE;
        case WM_DRAWITEM:
            DrawRecordItem(*b, *reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_DESTROY:
            // End closes the dialog only when stopped, so by then the device has given the buffers
            // back.
            FreeBuffers(*b);
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace qxtools::sound
