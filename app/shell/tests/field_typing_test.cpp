// Typing into a field of a real document window as a user does: the test
// driver's key presses and characters go through the window procedure's
// key handling to the field editor, and Tab leaves the field with the
// value in the record.
#include <gtest/gtest.h>

#include <string>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_lifecycle.h"
#include "app/shell/application.h"
#include "app/shell/document_window.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "plat/ui_input.h"
#include "win/mdi.h"
#include "win/windows.h"
#include "window_support.h"

namespace {

using namespace windowtest;

void PumpTypingMessages() {
    MSG m{};
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

LRESULT CALLBACK TypingFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefFrameProcA(w, MdiClientWindow, m, wp, lp);
}

class FieldTypingTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        const uint8_t name[] = "\x09QXPRO3DOC";
        InitWindows(name);
        WNDCLASSA frame{};
        frame.lpfnWndProc = TypingFrameProc;
        frame.lpszClassName = "QxtTypingFrame";
        RegisterClassA(&frame);
        WNDCLASSA doc{};
        doc.style = CS_DBLCLKS;
        doc.lpfnWndProc = DocumentWindowProc;
        doc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        doc.lpszClassName = kDocumentClassName;
        RegisterClassA(&doc);
        FrameWindow =
            CreateWindowExA(0, "QxtTypingFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                            900, 700, nullptr, CreateMenu(), nullptr, nullptr);
        CLIENTCREATESTRUCT client{nullptr, 0x805};
        MdiClientWindow =
            CreateWindowExA(0, "MDICLIENT", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 880,
                            640, FrameWindow, nullptr, nullptr, &client);
        ASSERT_NE(MdiClientWindow, nullptr);
    }
    void TearDown() override {
        ResetActiveFieldForTest();
        if (d_ && d_->window) DestroyDocumentWindow(d_);
        DestroyWindow(FrameWindow);
        FrameWindow = MdiClientWindow = nullptr;
        UnregisterClassA("QxtTypingFrame", nullptr);
        UnregisterClassA(kDocumentClassName, nullptr);
        ResetShellStateForTest();
        WindowTest::TearDown();
    }
    // The document's window made, shown and brought to the front over the
    // records and form already written.
    void ShowWindowOfFile() {
        const FileSpec spec = Spec("E.QZ3");
        ASSERT_TRUE(CreateDocumentWindow(&spec, d_, kOpenShown));
        ShowWindow(d_->window, SW_SHOW);
        GetWindowPtr(d_->window)->visible = 1;
        SendMessageA(MdiClientWindow, WM_MDIACTIVATE, WPARAM(d_->window), 0);
        SetFocus(d_->window);
        PumpTypingMessages();
        OpenWindow();
    }
};

TEST_F(FieldTypingTest, KeysTypedIntoTheWindowReachTheEditorAndTabStoresThem) {
    AddNamed({"", ""});
    const int16_t name = PlaceField(kName), number = PlaceField(kNumber);
    TabOrderOf({{name, 1}, {number, 1}});
    ShowWindowOfFile();
    plat::PressKey(VK_TAB);
    PumpTypingMessages();
    ASSERT_TRUE(DocumentHoldsActiveField(d_));
    plat::Type("Jo\xEBl Smith");  // cp1252 e with diaeresis
    plat::PressKey(VK_BACK);
    plat::PressKey(VK_LEFT);
    plat::Type("x");
    PumpTypingMessages();
    EXPECT_EQ(ActiveFieldText(), "Jo\x91l Smixt");
    plat::PressKey(VK_TAB);
    plat::Type("42");
    plat::PressKey(VK_TAB);
    plat::PressKey(VK_RETURN, true);  // Enter commits the record
    PumpTypingMessages();
    EXPECT_FALSE(DocumentHoldsActiveField(d_));
    EXPECT_EQ(NameOf(1), "Jo\x91l Smixt");
    EXPECT_EQ(Stored(d_, 1, kNumber), "42");
    EXPECT_TRUE(Reported().empty());
}

}  // namespace
