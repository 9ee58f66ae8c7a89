// The window glue: front windows by kind, selection, the flush of pending
// invalidations, floating palettes, the modeless dialog tracked, the file
// dialogs' parent and the sound wrappers without devices.
#include <gtest/gtest.h>

#include <fstream>

#include "app/support/drawing_calls.h"
#include "app/support/file_dialogs.h"
#include "app/support/memory_calls.h"
#include "app/support/sound_calls.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "glue_windows.h"
#include "plat/sound.h"
#include "win/gdi.h"
#include "win/paint.h"

namespace {

using gluetest::GlueWindowTest;
using gluetest::P;
using WindowGlueTest = GlueWindowTest;

// Windows made later stand in front, so the order from the top is front, hidden, back. Changing
// their kinds then shows which ones each search passes over.
TEST_F(WindowGlueTest, FrontWindowsByKind) {
    const Rect bounds{600, 100, 700, 200};
    WindowPtr palette = NewFloatingWindow(&bounds, P("Tools").data());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->windowKind, kFloatingWindowKind);
    EXPECT_EQ(CurrentPort, &palette->port);
    EXPECT_EQ(GetWindow(palette->port.window, GW_OWNER), FrameWindow);
    EXPECT_EQ(DWORD(GetWindowLongA(palette->port.window, GWL_STYLE)), kFloatingWindowStyle);
    // Only the requested bits are compared, as the system may add extended bits of its own.
    EXPECT_EQ(DWORD(GetWindowLongA(palette->port.window, GWL_EXSTYLE)) & kFloatingWindowExStyle,
              kFloatingWindowExStyle);
    EXPECT_EQ(FrontDocumentWindow(), nullptr);
    EXPECT_EQ(FrontNonFloatingWindow(), nullptr);

    WindowPtr back = Document();
    WindowPtr hidden = Document({40, 40, 200, 200}, false);
    WindowPtr front = Document();
    ASSERT_TRUE(back && hidden && front);
    EXPECT_EQ(FrontDocumentWindow(), front);
    // A window of another kind among them: a pop-up list and a dialog are
    // passed over as the kind asks.
    front->windowKind = kPopupListWindowKind;
    // Front no longer matches the document kind and hidden is not visible, so the search gets as
    // far as back.
    EXPECT_EQ(FrontDocumentWindow(), back);
    EXPECT_EQ(FrontNonFloatingWindow(), back);
    back->windowKind = kDialogWindowKind;
    // With hidden windows included, front is passed over as a pop-up list and hidden is reached
    // before back.
    EXPECT_EQ(FindWindowOfKind(FrontWindow(), true, kDialogWindowKind), hidden);
    EXPECT_EQ(FirstNonDialogWindow(), hidden);
    // A dialog still counts as non-floating, so back is found although its kind has changed.
    EXPECT_EQ(FrontNonFloatingFocus(), back);
    front->windowKind = back->windowKind = kDocumentWindowKind;

    // A null port is ignored; the next call must both show the hidden window and bring it to the
    // front.
    SelectWindow(static_cast<GrafPtr>(nullptr));
    SelectWindow(&hidden->port);
    EXPECT_EQ(hidden->visible, 1);
    EXPECT_EQ(FrontWindow(), hidden);
    DisposeFloatingWindow(palette);
}

// Without its window class the creation fails after the record has been allocated. The call must
// return null and leave the current port alone.
TEST_F(WindowGlueTest, AFloatingWindowThatCannotBeMadeLeavesNothing) {
    UnregisterClassA("QXPROFLOAT", nullptr);
    const Rect bounds{0, 0, 50, 50};
    GrafPort before{};
    CurrentPort = &before;
    EXPECT_EQ(NewFloatingWindow(&bounds, nullptr), nullptr);
    EXPECT_EQ(CurrentPort, &before);
}

// The waiting regions are in screen coordinates, and the flush must move them into the client
// coordinates of the window that owns them.
TEST_F(WindowGlueTest, PendingInvalidationsReachTheRightChild) {
    WindowPtr other = Document({300, 20, 500, 200});
    WindowPtr w = Document();
    WindowPtr hidden = Document({40, 40, 200, 200}, false);
    ASSERT_TRUE(other && w && hidden);
    // With the origin at 7, 3 a flush that forgot the window origin would miss the expected box by
    // that amount.
    ML_SetOrigin(&w->port, 7, 3);
    POINT client{0, 0};
    ClientToScreen(w->port.window, &client);
    // Clears the updates left from creating the windows, so that what is found later came from the
    // flush.
    for (WindowPtr each : {other, w, hidden}) ValidateRect(each->port.window, nullptr);
    // The client's screen position is added here and must be taken off again by the flush, leaving
    // 10, 12, 50, 40.
    M_SetRectRgn(w->port.updateRgn, int16_t(client.x + 10), int16_t(client.y + 12),
                 int16_t(client.x + 50), int16_t(client.y + 40));
    M_SetRectRgn(hidden->port.updateRgn, 0, 0, 30, 30);
    w->port.invalidated = 1;

    FlushPendingInvalidations();
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetUpdateRgn(w->port.window, update, FALSE), SIMPLEREGION);
    RECT box;
    GetRgnBox(update, &box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 12);
    EXPECT_EQ(box.right, 50);
    EXPECT_EQ(box.bottom, 40);
    EXPECT_TRUE(EmptyRgn(w->port.updateRgn));
    EXPECT_EQ(w->port.invalidated, 0);
    // The neighbour had nothing waiting, so its update region must stay empty.
    EXPECT_EQ(GetUpdateRgn(other->port.window, update, FALSE), NULLREGION);
    // A hidden window keeps what waits for it.
    EXPECT_FALSE(EmptyRgn(hidden->port.updateRgn));
    DeleteObject(update);
}

TEST_F(WindowGlueTest, ModelessDialogAndTheFrame) {
    // A plain window is enough here, since tracking stores the handle and looks only at the
    // message.
    HWND dialog = CreateWindowExA(0, "QxGlueFrame", "Find", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50,
                                  50, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(TrackModelessDialog(dialog, WM_INITDIALOG, 0), dialog);
    EXPECT_EQ(TrackedModelessDialog(), dialog);
    // Messages that tracking doesn't handle return null and keep the tracked dialog.
    EXPECT_EQ(TrackModelessDialog(dialog, WM_PAINT, 0), nullptr);
    EXPECT_EQ(TrackedModelessDialog(), dialog);
    SetActiveWindow(dialog);
    // The frame is raised without being activated, so the dialog must still be the active window.
    TrackModelessDialog(dialog, WM_ACTIVATEAPP, 1);
    EXPECT_EQ(GetActiveWindow(), dialog);
    TrackModelessDialog(dialog, WM_DESTROY, 0);
    EXPECT_EQ(TrackedModelessDialog(), nullptr);

    // While a dialog of the program is open the file dialog belongs to it.
    FileSpec chosen = Spec("A.QZ3");
    std::ofstream(host("A.QZ3")) << "x";
    responder.ExpectFile(chosen);
    StandardFileReply reply;
    // With the flag off the tracked program's dialog is the parent; with it on, below, the frame
    // is the parent even though that dialog is still open.
    FrameParentFlag = false;
    StdFileDialog(0, nullptr, nullptr, 1, 4, nullptr, &reply, 0, 0, 0);
    EXPECT_EQ(responder.fileRequests().back().parent, dialog);
    // The mark must be down again once the call has returned.
    EXPECT_FALSE(InFileDialog);
    FrameParentFlag = true;
    responder.ExpectFile(chosen);
    StdFileDialog(0, nullptr, nullptr, 1, 4, nullptr, &reply, 0, 0, 0);
    EXPECT_EQ(responder.fileRequests().back().parent, FrameWindow);
    DestroyWindow(dialog);
}

TEST_F(WindowGlueTest, SoundWithoutDevices) {
    plat::SetWaveDeviceCounts(0, 0);
    // With no devices the sound support counts as available but can't play, so playing and
    // recording answer with the hardware error.
    SetSoundCaps(WinSoundInit());
    EXPECT_TRUE(SoundCaps().available);
    EXPECT_FALSE(SoundCaps().playback);
    Handle sound = NewHandleClear(64);
    EXPECT_EQ(SndPlay(nullptr, sound, false), kSoundNoSuitableHardware);
    Handle recorded = nullptr;
    EXPECT_EQ(SndRecord(nullptr, 0, 0, &recorded), kSoundNoSuitableHardware);
    // With no capabilities at all, the conversions answer with a different error,
    // kSoundNotAvailable.
    SetSoundCaps(0);
    // A non-null start value shows that the failing call sets the result to null.
    HGLOBAL wave = reinterpret_cast<HGLOBAL>(1);
    EXPECT_EQ(SndToWave(sound, 0, &wave), kSoundNotAvailable);
    EXPECT_EQ(wave, nullptr);
    EXPECT_EQ(WaveToSnd(nullptr, 0, sound), kSoundNotAvailable);
    DisposeHandle(sound);
    // Windows 4: the 3-D control library is never loaded.
    Ctl3dLoad(nullptr);
    EXPECT_FALSE(Ctl3dLoaded());
    Ctl3dSubclassControl(1, FrameWindow);
    Ctl3dUnregister(nullptr);
}

}  // namespace
