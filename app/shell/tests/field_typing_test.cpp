// Typing into a field of a real document window as a user does: the test
// driver's key presses and characters go through the window procedure's
// key handling to the field editor, and Tab leaves the field with the
// value in the record.
#include <gtest/gtest.h>

#include <string>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_lifecycle.h"
#include "mdi_frame.h"
#include "plat/ui_input.h"
#include "window_support.h"

namespace {

using namespace windowtest;

class FieldTypingTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(apptest::OpenTestMdiFrame());
    }
    void TearDown() override {
        ResetActiveFieldForTest();
        if (d_ && d_->window) DestroyDocumentWindow(d_);
        apptest::CloseTestMdiFrame();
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
        apptest::PumpMessages();
        OpenWindow();
    }
};

TEST_F(FieldTypingTest, KeysTypedIntoTheWindowReachTheEditorAndTabStoresThem) {
    AddNamed({"", ""});
    const int16_t name = PlaceField(kName), number = PlaceField(kNumber);
    TabOrderOf({{name, 1}, {number, 1}});
    ShowWindowOfFile();
    plat::PressKey(VK_TAB);
    apptest::PumpMessages();
    ASSERT_TRUE(DocumentHoldsActiveField(d_));
    plat::Type("Jo\xEBl Smith");  // cp1252 e with diaeresis
    plat::PressKey(VK_BACK);
    plat::PressKey(VK_LEFT);
    plat::Type("x");
    apptest::PumpMessages();
    EXPECT_EQ(ActiveFieldText(), "Jo\x91l Smixt");
    plat::PressKey(VK_TAB);
    plat::Type("42");
    plat::PressKey(VK_TAB);
    plat::PressKey(VK_RETURN, true);  // Enter commits the record
    apptest::PumpMessages();
    EXPECT_FALSE(DocumentHoldsActiveField(d_));
    EXPECT_EQ(NameOf(1), "Jo\x91l Smixt");
    EXPECT_EQ(Stored(d_, 1, kNumber), "42");
    EXPECT_TRUE(Reported().empty());
}

}  // namespace
