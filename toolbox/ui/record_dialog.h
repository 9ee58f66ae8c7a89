// The "Sound Record" dialog: its items, its state block and its procedure.
#pragma once

#include <cstdint>

#include "ui/sound_internal.h"
#include "win/commctrl.h"
#include "win/dialogs.h"
#include "win/owner_draw.h"

namespace qxtools::sound {

// Items of "RECORDDLG".
enum : int {
    kItemRecord = 101,
    kItemStop = 102,
    kItemPause = 103,
    kItemPlay = 104,
    kItemProgress = 105,
    kItemElapsed = 106,
    kItemLimit = 108,
    kItemMeter = 109,
};

enum class RecordState : int32_t {
    Playing = 0,
    Recording = 1,
    Stopped = 2,  // the start state
    PlaybackPaused = 3,
    RecordingPaused = 4,
};

// The dialog's state: one zeroed movable global block, locked while the
// dialog runs. ML_SndRecord fills the sound fields and the image lists
// before the dialog opens; the dialog owns the rest.
struct RecordBlock {
    HWND dialog;
    HWND owner;               // messages about the dialog's own set-up
    HIMAGELIST levelImages;   // bitmap 101, 22 pixels a level
    HIMAGELIST buttonImages;  // bitmap 102, 18 pixels a button
    uint8_t* head;            // the sound's 42-byte head (big-endian)
    uint32_t rate;            // Hz
    uint32_t limitSeconds;
    uint32_t capacity;  // bytes the sample area holds
    uint32_t recorded;  // bytes of the take (the sound's length)
    uint32_t written;   // bytes appended (late buffers too), at most capacity
    uint8_t* samples;   // the sample area, behind the head
    RecordState state;
    HWAVEIN input;                        // open while recording or paused
    uint32_t bufferCount;                 // 0 when the buffers could not all be had
    uint32_t bufferBytes;                 // rate / 20
    WAVEHDR* buffers[kMaxRecordBuffers];  // each followed by its bytes
    uint32_t buffersBack;                 // buffers returned in this take (the meter's rhythm)
    int32_t level;                        // what the meter shows, 0 to 4
};

INT_PTR CALLBACK RecordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// WM_DRAWITEM of the four buttons and the meter.
void DrawRecordItem(const RecordBlock& block, const DRAWITEMSTRUCT& item);
// The level of a returned buffer: its first, middle and last samples'
// distance from silence, averaged, in steps of 25, at most 4.
int32_t BufferLevel(const uint8_t* bytes, uint32_t count);

}  // namespace qxtools::sound
