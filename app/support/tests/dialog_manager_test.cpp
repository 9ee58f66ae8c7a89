// The dialog manager on real windows: what keys, the close box and clicks
// answer, nesting, the failure paths that must leave the previous dialog as
// it was, and the dialog font of template 700.
#include "app/support/dialog_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "app/support/dialog_items.h"
#include "app/support/drawing_calls.h"
#include "app/support/memory_calls.h"
#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "dialog_user.h"
#include "plat/ui_input.h"
#include "win/dialogs.h"
#include "win/frames.h"
#include "win/gdi_objects.h"
#include "win/input.h"
#include "win/modules.h"
#include "win/windows.h"

namespace {

using DialogManagerTest = apptest::AppTest;

// Templates: 1125 has OK (1, default) and Cancel (2) and a static with ^0
// (item 3); 9999 only OK; 5022 check boxes 14 and 16.
constexpr int16_t kOkCancel = 1125, kOkOnly = 9999, kSort = 5022;

// Runs the dialog's modal loop until an item is hit, acting once as the
// user when it first waits.
int16_t RunUntilHit(DialogPtr dialog, const std::function<void(DialogPtr)>& act) {
    return apptest::RunDialogSteps(dialog, {[&] { act(dialog); }});
}

using apptest::ClickItem;

// Reads the dialog's first parameter text by letting SubstituteParams expand a bare ^0. The handle
// holds exactly two bytes with no closing zero, since a handle's length is its size, and the
// length of the result is taken from GetHandleSize in the same way.
std::string Substituted(DialogPtr dialog) {
    Handle text = NewHandle(2);
    std::memcpy(*text, "^0", 2);
    Handle out = SubstituteParams(dialog, text);
    std::string shown(reinterpret_cast<const char*>(*out), size_t(GetHandleSize(out)));
    // The result may be the handle that was passed in or a new one; comparing them first keeps
    // text from being disposed twice.
    if (out != text) DisposeHandle(out);
    DisposeHandle(text);
    return shown;
}

TEST_F(DialogManagerTest, TheTypeDigitBecomesTheItemTypeAndLeavesTheText) {
    const struct {
        int16_t templateId, item, type;
        const char* text;
    } cases[] = {
        {515, 3, kEditItemType, ""},  // "9": an empty edit item
        {515, 2, kButtonItemType, "Cancel"},
        {515, 4, kStaticItemType, "Starting from the current record,"},
        {kSort, 8, kRadioItemType, "&Ascending order"},
        {kSort, 16, kCheckBoxItemType, "Override field's &language for sort"},
        {kSort, 12, kUserItemType, ""},  // an empty text
        {kSort, 6, kUserItemType, ""},   // a list box
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.templateId << " item " << c.item);
        // The dialog is opened but not shown: the item windows, with type and text, are expected
        // as soon as OpenDialog returns.
        DialogPtr dialog = OpenDialog(c.templateId, 0);
        ASSERT_NE(dialog, nullptr);
        HWND item = GetDlgItem(dialog, c.item);
        ASSERT_NE(item, nullptr);
        // The type is a small integer stored as the value of a window property, so the handle is
        // cast and not followed. An item without the property would read as 0.
        EXPECT_EQ(intptr_t(GetPropA(item, "ItemType")), c.type);
        char text[256] = "";
        GetWindowTextA(item, text, sizeof text);
        EXPECT_STREQ(text, c.text);
        DisposeDialog(&dialog);
    }
}

TEST_F(DialogManagerTest, ParameterTextsRepaintTheStaticsThatShowThem) {
    // Texts with a length byte in front: {1, '2'} is "2", the second is "F.QZ", and a lone 0 is an
    // empty text.
    const uint8_t two[] = {1, '2'}, file[] = {4, 'F', '.', 'Q', 'Z'}, none[] = {0};
    DialogPtr dialog = OpenDialog(530, 0);  // "Waiting for ^0 guest(s) to close \"^1\"..."
    ASSERT_NE(dialog, nullptr);
    ShowDialog(dialog);
    HWND shown = GetDlgItem(dialog, 3);
    // Both windows are painted now so that showing the dialog leaves no update region behind;
    // otherwise the check after SetDialogParamText would pass even if that call invalidated
    // nothing.
    UpdateWindow(dialog);
    UpdateWindow(shown);
    EXPECT_FALSE(GetUpdateRect(shown, nullptr, FALSE));
    SetDialogParamText(two, file, none, none);
    EXPECT_TRUE(GetUpdateRect(shown, nullptr, FALSE)) << "to be painted with the new texts";
    EXPECT_EQ(Substituted(dialog), "2");
    DisposeDialog(&dialog);
}

// The close box message is posted, not sent, so it waits in the queue until the modal loop fetches
// it. Dialog 9999 has no Cancel, so Escape there must come back as item 1.
TEST_F(DialogManagerTest, KeysAndTheCloseBoxAnswerTheDefaultAndCancelItems) {
    const struct {
        const char* what;
        int16_t templateId;
        std::function<void(DialogPtr)> act;
        int16_t hit;
    } cases[] = {
        {"Return", kOkCancel, [](DialogPtr) { plat::PressKey(VK_RETURN); }, 1},
        {"Escape", kOkCancel, [](DialogPtr) { plat::PressKey(VK_ESCAPE); }, 2},
        {"close box", kOkCancel, [](DialogPtr d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); },
         2},
        {"Escape without a cancel button", kOkOnly, [](DialogPtr) { plat::PressKey(VK_ESCAPE); },
         1},
        {"a click on Cancel", kOkCancel, [](DialogPtr d) { ClickItem(d, 2); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogPtr dialog = OpenDialog(c.templateId, 0);
        ASSERT_NE(dialog, nullptr);
        ShowDialog(dialog);
        EXPECT_EQ(RunUntilHit(dialog, c.act), c.hit);
        DisposeDialog(&dialog);
        // DisposeDialog gets the address of the variable and clears it, so the caller is not left
        // with a stale pointer.
        EXPECT_EQ(dialog, nullptr);
        EXPECT_EQ(GetCurrentDialog(), nullptr);
    }
    // Starting from 0 shows that ModalDialog wrote the 1 itself. With no dialog open it has to
    // return, as no input could end a wait.
    int16_t hit = 0;
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 1) << "no dialog answers at once";
}

// The clicks run 16, 14, 14: the first turns 16 on, the second turns 14 on and 16 off, the third
// turns 14 off without bringing 16 back. RegisterButtonGroup and GetCheckBox take no dialog
// argument, so the dialog must be open before they are called.
TEST_F(DialogManagerTest, ACheckBoxOfARadioGroupCanBeTurnedOffAgain) {
    DialogPtr dialog = OpenDialog(kSort, 0);
    ASSERT_NE(dialog, nullptr);
    RegisterButtonGroup(14, 16, 0, 0);
    ShowDialog(dialog);
    EXPECT_EQ(RunUntilHit(dialog, [](DialogPtr d) { ClickItem(d, 16); }), 16);
    EXPECT_TRUE(GetCheckBox(16));
    EXPECT_EQ(RunUntilHit(dialog, [](DialogPtr d) { ClickItem(d, 14); }), 14);
    EXPECT_TRUE(GetCheckBox(14));
    EXPECT_FALSE(GetCheckBox(16)) << "one of the group";
    EXPECT_EQ(RunUntilHit(dialog, [](DialogPtr d) { ClickItem(d, 14); }), 14);
    EXPECT_FALSE(GetCheckBox(14)) << "the group is left off";
    EXPECT_FALSE(GetCheckBox(16));
    DisposeDialog(&dialog);
}

TEST_F(DialogManagerTest, ANestedDialogGoneLeavesThePreviousOneAsItWas) {
    const uint8_t a[] = {1, 'a'}, b[] = {1, 'b'}, none[] = {0};
    DialogPtr first = OpenDialog(kOkCancel, 0);
    ASSERT_NE(first, nullptr);
    SetDialogParamText(a, none, none, none);
    ShowDialog(first);
    // The focus goes to Cancel, not to the default button, so that a focus merely reset to the
    // default would not pass for one that was restored.
    HWND focus = GetDlgItem(first, 2);
    SetFocus(focus);
    GrafPtr port = nullptr;
    GetPort(&port);

    DialogPtr second = OpenDialog(kOkOnly, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetCurrentDialog(), second);
    // Opening alone disables the first dialog's window; the second has not been shown yet.
    EXPECT_FALSE(IsWindowEnabled(first));
    SetDialogParamText(b, none, none, none);
    ShowDialog(second);
    EXPECT_EQ(Substituted(second), "b");
    DisposeDialog(&second);
    EXPECT_EQ(GetCurrentDialog(), first);
    EXPECT_TRUE(IsWindowEnabled(first));
    EXPECT_EQ(GetFocus(), focus);
    // The "b" was set while the second dialog was current and went with it, so ^0 in the first
    // expands to "a" again.
    EXPECT_EQ(Substituted(first), "a");

    // Opening that fails changes nothing of the dialog state.
    FrameWindow = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(FrameWindow, nullptr);
    // The minimised frame is what makes the kDialogRefuseInactive case fail; the other two cases
    // have causes of their own.
    ShowWindow(FrameWindow, SW_MINIMIZE);
    // Minimising a window can move the activation, so the focus is put back on the first dialog's
    // item before it serves as the reference for the failures.
    SetFocus(focus);
    const struct {
        const char* what;
        int16_t templateId;
        uint16_t flags;
        bool failRecord;
    } failures[] = {
        {"a missing template", 31999, 0, false},
        {"no memory for the record", kOkOnly, 0, true},
        {"refused while the frame is minimised", kOkOnly, kDialogRefuseInactive, false},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        // Armed just before the opening it is meant for. Template 9999 opened without trouble
        // above, so the missing record is the one cause of this failure.
        if (f.failRecord) FailNextDialogRecordForTest();
        EXPECT_EQ(OpenDialog(f.templateId, f.flags), nullptr);
        EXPECT_EQ(GetCurrentDialog(), first);
        EXPECT_TRUE(IsWindowEnabled(first));
        EXPECT_EQ(GetFocus(), focus);
        GrafPtr now = nullptr;
        GetPort(&now);
        EXPECT_EQ(now, port);
        EXPECT_EQ(Substituted(first), "a");
    }
    DestroyWindow(FrameWindow);
    // FrameWindow outlives this test, so it must not keep the handle of a destroyed window.
    FrameWindow = nullptr;
    DisposeDialog(&first);
    EXPECT_EQ(GetCurrentDialog(), nullptr);
}

TEST_F(DialogManagerTest, TheDialogFontComesFromTemplate700) {
    EXPECT_EQ(DialogStyle.size, 8);
    EXPECT_FALSE(DialogStyle.bold);
    ASSERT_NE(DialogFont, nullptr);
    LOGFONTA lf{};
    // GetObjectA returns 0 when it fails and would leave lf zeroed, so its result is checked
    // before the face name is read.
    ASSERT_NE(GetObjectA(DialogFont, sizeof lf, &lf), 0);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
}

// The test program's own template 700 names MS Sans Serif 10 in bold: the
// style reads 10 points (13 pixels of 96 per inch are 9.75 points, rounded)
// and bold; the second font is the same without bold.
TEST_F(DialogManagerTest, ABoldTenPointTemplateFontReadsAsBoldTenPoints) {
    const HINSTANCE library = ResourceInstance;
    // InitDialogClasses reads template 700 from ResourceInstance, so the old fonts are dropped and
    // the instance switched to the test program before it runs again.
    DisposeDialogClasses();
    ResourceInstance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(InitDialogClasses());
    // The style is copied and both fonts are read out here because DisposeDialogClasses and the
    // next InitDialogClasses replace these globals. The expectations below work on the copies,
    // after the library's own font is back.
    const DialogTextStyle read = DialogStyle;
    LOGFONTA bold{}, second{};
    GetObjectA(DialogFont, sizeof bold, &bold);
    GetObjectA(DialogSecondFont, sizeof second, &second);
    DisposeDialogClasses();
    ResourceInstance = library;
    ASSERT_TRUE(InitDialogClasses());
    EXPECT_EQ(read.size, 10);
    EXPECT_TRUE(read.bold);
    EXPECT_STREQ(bold.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(bold.lfWeight, 700);
    EXPECT_EQ(second.lfWeight, FW_NORMAL);
}

// A dialog disposed out of nesting order is a caller's fault (the assert
// reports it in the debug presets); without the assert only its own entry
// goes and the newer dialog stays current.
TEST_F(DialogManagerTest, ADialogDisposedOutOfOrderTakesOnlyItsOwnEntry) {
    DialogPtr first = OpenDialog(kOkCancel, 0);
    DialogPtr second = OpenDialog(kOkOnly, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
#if defined(QX_ASSERTS)
    // The death test runs the statement in a child process. In this process both dialogs are still
    // open, and the disposals below then go in the right order, newest first.
    EXPECT_DEATH(DisposeDialog(&first), "own == t.end");
#else
    DisposeDialog(&first);
    EXPECT_EQ(GetCurrentDialog(), second);
    // The template number shows that removing the older entry did not leave second matched with
    // the wrong one.
    EXPECT_EQ(DialogTemplateId(second), kOkOnly);
#endif
    DisposeDialog(&second);
    // In a build without the assert, first was already cleared above, so this call gets the
    // address of a null pointer.
    DisposeDialog(&first);
    EXPECT_EQ(GetCurrentDialog(), nullptr);
}

}  // namespace
