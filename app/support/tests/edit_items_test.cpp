// The program's edit items on a real dialog: the number filters, the length
// limit of typed and pasted text, the range check when the focus leaves,
// multi-line Returns, password limits and the keys the item takes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/support/alerts.h"
#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/item_drawing.h"
#include "app_fixture.h"
#include "dialog_user.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "support/dialog_records.h"
#include "win/clipboard.h"
#include "win/controls.h"
#include "win/input.h"
#include "win/memory.h"
#include "win/windows.h"

namespace {

using EditItemsTest = apptest::AppTest;
using dialogs::DialogItemRecord;

// Omit Multiple: Omit (1, default), Cancel (2), the edit item (3).
constexpr int16_t kTemplate = 515, kOmit = 1, kCancel = 2, kEdit = 3;

// Takes what the input queued, as the dialog's loop would (a nested alert
// answers through the fixture's idle hook).
void Pump(DialogPtr dialog) {
    MSG m;
    // No window is named, so messages for a nested alert are taken as well, and the loop ends when
    // the queue is empty instead of waiting for more.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        // A message the dialog has taken is already translated and dispatched. Passing it on again
        // would type its character twice.
        if (!IsDialogMessageA(dialog, &m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
}

std::string Text(int16_t item) {
    return GetItemString(item);
}

void SetText(int16_t item, const std::string& text) {
    uint8_t p[256];
    // The item text is a Pascal string, with its length in the first byte, so the text may have at
    // most 255 characters.
    p[0] = uint8_t(text.size());
    std::memcpy(p + 1, text.data(), text.size());
    SetItemText(item, p);
}

// What a test holds while its dialog is open. The edit window is the re-created one, and it goes
// away with the dialog.
struct Fixture {
    DialogPtr dialog;
    HWND edit;
};

// The dialog shown with its edit item re-created from a record the test
// fills in.
Fixture OpenWith(const std::function<void(DialogItemRecord*)>& fill,
                 uint8_t kind = dialogs::kEditRecord) {
    DialogPtr d = OpenDialog(kTemplate, 0);
    // Scrolling sideways, so that no text stops at the item's width.
    HWND old = GetItemWindow(kEdit);
    // The style goes onto the window before it is re-created, so that the option against sideways
    // scrolling has something to take away.
    SetWindowLongA(old, GWL_STYLE, GetWindowLongA(old, GWL_STYLE) | ES_AUTOHSCROLL);
    DialogItemRecord* r = dialogs::ItemRecord(d, kEdit, kind, true);
    // The record is filled in before the window is made again, because the new window gets its
    // styles from the record's options.
    fill(r);
    EXPECT_TRUE(RecreateEditItem(kEdit));
    ShowDialog(d);
    // The window has to be looked up again: the handle in old belongs to the window that was
    // replaced.
    HWND edit = GetItemWindow(kEdit);
    // Typed keys go to the window with the focus, and the calls that type them name no window.
    SetFocus(edit);
    return {d, edit};
}

void Close(Fixture* f) {
    // DisposeDialog takes the address of the dialog pointer, which is why the fixture is passed by
    // pointer.
    DisposeDialog(&f->dialog);
}

TEST_F(EditItemsTest, AnItemIsRecreatedWithTheStylesOfItsOptions) {
    // The bits in present must all be set and those in absent must all be clear. A 0 in either
    // column asks nothing.
    const struct {
        const char* name;
        uint16_t flags;
        bool scrollBar;
        LONG present, absent;
    } cases[] = {
        {"plain: scrolling sideways", 0, false, ES_AUTOHSCROLL, ES_MULTILINE | ES_READONLY},
        {"multi-line", dialogs::kItemMultiLine, false, ES_MULTILINE | ES_AUTOVSCROLL, 0},
        {"no sideways scrolling, even where the template had it", dialogs::kItemNoAutoScroll, false,
         0, ES_AUTOHSCROLL},
        {"read-only", dialogs::kItemReadOnly, false, ES_READONLY, 0},
        {"a scroll bar", 0, true, WS_VSCROLL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f = OpenWith([&](DialogItemRecord* r) {
            // The option is added to the flags the record already has, so those stay in force.
            r->flags |= c.flags;
            r->scrollBar = c.scrollBar;
        });
        const LONG style = GetWindowLongA(f.edit, GWL_STYLE);
        EXPECT_EQ(style & c.present, c.present);
        EXPECT_EQ(style & c.absent, 0);
        EXPECT_TRUE(GetWindowLongA(f.edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        EXPECT_EQ(GetItemType(kEdit), kEditItemType);
        EXPECT_EQ(Text(kEdit), "");
        Close(&f);
    }
}

TEST_F(EditItemsTest, NumberFiltersTakeDigitsAndOneSeparatorOrMinus) {
    // The typed text replaces the selection from selStart to selEnd, and after is the text left
    // when the filter has judged each character. In \"--5\" the first minus is taken, the second
    // beeps and the 5 is taken, which gives \"-5\" and one beep.
    const struct Case {
        const char* name;
        uint16_t flags;
        int32_t minimum;
        const char* text;
        DWORD selStart, selEnd;
        const char* typed;
        const char* after;
        unsigned beeps;
    } cases[] = {
        {"minimum 0: a minus beeps", dialogs::kItemIntegerRange, 0, "", 0, 0, "-", "", 1},
        {"minimum -10: one minus", dialogs::kItemIntegerRange, -10, "", 0, 0, "--5", "-5", 1},
        {"letters beep in integers", dialogs::kItemIntegerRange, 0, "", 0, 0, "1a2", "12", 1},
        {"integers take no separator", dialogs::kItemIntegerRange, 0, "1", 1, 1, ".", "1", 1},
        {"a second stop beside 1", dialogs::kItemRealRange, 0, "1.5", 0, 1, ".", "1.5", 1},
        {"the stop replacing .5", dialogs::kItemRealRange, 0, "1.5", 1, 3, ".", "1.", 0},
        {"a real's minus needs a negative minimum", dialogs::kItemRealRange, 0, "", 0, 0, "-1", "1",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f = OpenWith([&](DialogItemRecord* r) {
            r->flags |= c.flags;
            // Both pairs of limits are filled in, so one table serves the integer and the real
            // filters. The minimum decides whether a minus may be typed at all.
            r->minimum = c.minimum, r->maximum = 100;
            r->realMinimum = c.minimum, r->realMaximum = 100;
        });
        SetText(kEdit, c.text);
        // The selection matters for the separator. With only the 1 of 1.5 selected, the old stop
        // would remain beside the new one, so it is refused; with .5 selected the old stop goes
        // away and the new one is taken.
        SendMessageA(f.edit, EM_SETSEL, c.selStart, c.selEnd);
        // The beep count runs on from case to case, so the difference is compared. It is read
        // after the text is set, which leaves the typing alone to be counted.
        const unsigned beeps = plat::MessageBeepCount();
        plat::Type(c.typed);
        Pump(f.dialog);
        EXPECT_EQ(Text(kEdit), c.after);
        EXPECT_EQ(plat::MessageBeepCount() - beeps, c.beeps);
        Close(&f);
    }
}

void PutOnClipboard(HWND owner, const std::string& text) {
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // CF_TEXT data ends with a zero byte, hence the extra byte, and the clipboard wants a movable
    // block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    // From here the block belongs to the clipboard, so it is unlocked before and not freed
    // afterwards.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

TEST_F(EditItemsTest, TextPastTheLimitShowsTheAlertAndIsDropped) {
    Fixture f = OpenWith([](DialogItemRecord* r) { r->limit = 32; });
    SetText(kEdit, std::string(32, 'a'));
    SendMessageA(f.edit, EM_SETSEL, 32, 32);
    // The alert is announced before the typing because it comes up, and is answered, while Pump
    // runs.
    responder.ExpectAlert(kAlertTooLong, 1);
    plat::Type("b");
    Pump(f.dialog);
    EXPECT_EQ(Text(kEdit), std::string(32, 'a'));
    EXPECT_EQ(responder.shown().back().text,
              "The length of the selected text cannot exceed 32 characters.");
    // The start values differ from the expected 0 and 32, so a call that wrote nothing would be
    // noticed.
    DWORD from = 1, to = 0;
    SendMessageA(f.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 32u);  // all of it selected
    EXPECT_EQ(GetFocus(), f.edit);

    // Ten characters pasted into 30 of 32.
    SetText(kEdit, std::string(30, 'a'));
    SendMessageA(f.edit, EM_SETSEL, 30, 30);
    PutOnClipboard(f.edit, "0123456789");
    responder.ExpectAlert(kAlertTooLong, 1);
    // 30 + 10 = 40 is past 32, and the whole paste is dropped instead of being cut to the two
    // characters that would fit. The message is sent, not posted, so no Pump is needed.
    SendMessageA(f.edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(kEdit), std::string(30, 'a'));
    // Two fit.
    PutOnClipboard(f.edit, "01");
    // 30 + 2 = 32 reaches the limit exactly, which is still allowed.
    SendMessageA(f.edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(kEdit), std::string(30, 'a') + "01");
    Close(&f);
}

TEST_F(EditItemsTest, APasswordItemRefusesThePastTheLimitCharacter) {
    Fixture f = OpenWith([](DialogItemRecord* r) { r->limit = 31; }, dialogs::kPasswordRecord);
    EXPECT_TRUE(GetWindowLongA(f.edit, GWL_STYLE) & ES_PASSWORD);
    const unsigned beeps = plat::MessageBeepCount();
    // The first 31 characters are taken and the 32nd beeps. Unlike the plain item, this one shows
    // no alert.
    plat::Type(std::string(32, 'p'));
    Pump(f.dialog);
    EXPECT_EQ(Text(kEdit), std::string(31, 'p'));
    EXPECT_EQ(plat::MessageBeepCount() - beeps, 1u);
    // Backspace still works at the limit; a paste is cut to the room left.
    plat::PressKey(VK_BACK);
    Pump(f.dialog);
    EXPECT_EQ(Text(kEdit).size(), 30u);
    PutOnClipboard(f.edit, "xyz");
    SendMessageA(f.edit, WM_PASTE, 0, 0);
    // With 30 of 31 places used, only the x of the paste goes in. The shortened paste beeps once,
    // which makes two beeps since the test began.
    EXPECT_EQ(Text(kEdit), std::string(30, 'p') + "x");
    EXPECT_EQ(plat::MessageBeepCount() - beeps, 2u);
    Close(&f);
}

using apptest::ClickItem;
using apptest::RunDialogSteps;

TEST_F(EditItemsTest, LeavingAnItemOutOfRangeAlertsUnlessCancelled) {
    Fixture f = OpenWith([](DialogItemRecord* r) {
        r->flags |= dialogs::kItemIntegerRange;
        r->minimum = 1, r->maximum = 10;
    });
    SetText(kEdit, "12");
    // The cancel item: no alert, and the hit is reported.
    EXPECT_EQ(RunDialogSteps(f.dialog, {[&] { ClickItem(f.dialog, kCancel); }}), kCancel);
    EXPECT_TRUE(responder.shown().empty());
    // Omit: the alert, the click not reported, the focus back in the item.
    SetFocus(f.edit);
    responder.ExpectAlert(kAlertOutOfRange, 1);
    bool focusBack = false;
    // The click on Omit does not end the run because it is not reported, so a second step has to
    // cancel. The result is therefore kCancel and not kOmit.
    EXPECT_EQ(RunDialogSteps(f.dialog, {[&] { ClickItem(f.dialog, kOmit); },
                                        [&] {
                                            // The focus is read before the click on Cancel, which
                                            // could move it.
                                            focusBack = GetFocus() == f.edit;
                                            ClickItem(f.dialog, kCancel);
                                        }}),
              kCancel);
    EXPECT_TRUE(focusBack);
    ASSERT_EQ(responder.shown().size(), 1u);
    EXPECT_EQ(responder.shown().back().text,
              "The selected value must be in the range 1 to 10, inclusively.");
    Close(&f);
}

TEST_F(EditItemsTest, ARealRangeMeetsItsMaximumWithinOnePartInTenToTheFifteen) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"1", true},
        {"1.0000000000000009", true},  // 9e-16 above
        {"1.00000000000001", false},   // 1e-14 above
        {"-0.5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Fixture f = OpenWith([](DialogItemRecord* r) {
            r->flags |= dialogs::kItemRealRange;
            // The second text has 16 decimals, so 18 leave room for all of them.
            r->realMinimum = 0, r->realMaximum = 1, r->decimals = 18;
        });
        SetText(kEdit, c.text);
        if (!c.valid) responder.ExpectAlert(kAlertOutOfRange, 1);
        // Moving the focus to Omit starts the range check. A refused value brings the focus back,
        // so afterwards the edit item has it exactly when the text is not valid.
        SetFocus(GetItemWindow(kOmit));
        Pump(f.dialog);
        EXPECT_EQ(GetFocus() == f.edit, !c.valid);
        Close(&f);
    }
}

TEST_F(EditItemsTest, AMultiLineItemKeepsAKeypadReturnAndRefusesAMainOne) {
    for (const bool keypad : {true, false}) {
        SCOPED_TRACE(keypad ? "keypad" : "main keyboard");
        Fixture f = OpenWith([](DialogItemRecord* r) { r->flags |= dialogs::kItemMultiLine; });
        EXPECT_TRUE(GetWindowLongA(f.edit, GWL_STYLE) & ES_MULTILINE);
        // Bit 24 of the message's last argument marks an extended key, and this is what tells the
        // keypad's Enter from the main Return, since both send the same character. The message is
        // still queued when the focus moves below, so Pump delivers it to an item that has already
        // been left.
        PostMessageA(f.edit, WM_CHAR, '\r', 1 | (keypad ? 1 << 24 : 0));
        HWND omit = GetItemWindow(kOmit);
        SetFocus(omit);
        Pump(f.dialog);
        // No alert either way (an unexpected one fails the test).
        EXPECT_EQ(GetFocus(), keypad ? omit : f.edit);
        Close(&f);
    }
}

TEST_F(EditItemsTest, ControlKeysAreTheItemsOwn) {
    Fixture f = OpenWith([](DialogItemRecord*) {});
    SetText(kEdit, "abc");
    // The caret stands at the end, so a character let through from Ctrl+B would change the text.
    SendMessageA(f.edit, EM_SETSEL, 3, 3);
    plat::KeyDown(VK_CONTROL);
    plat::PressKey('B');  // swallowed with its character
    plat::PressKey('A');  // all selected
    plat::KeyUp(VK_CONTROL);
    Pump(f.dialog);
    EXPECT_EQ(Text(kEdit), "abc");
    DWORD from = 1, to = 0;
    SendMessageA(f.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 3u);
    // Ctrl+Space: the non-breaking space.
    SendMessageA(f.edit, EM_SETSEL, 3, 3);
    // Ctrl+A left everything selected, and the space would have replaced it, so the caret was put
    // back at the end first.
    plat::KeyDown(VK_CONTROL);
    plat::PressKey(VK_SPACE);
    plat::KeyUp(VK_CONTROL);
    Pump(f.dialog);
    EXPECT_EQ(Text(kEdit), "abc\xCA");  // read back in the Macintosh set
    // Escape closes the dialog as its cancel item (the typing's own hits
    // dropped).
    DropPendingItemHitForTest();
    EXPECT_EQ(RunDialogSteps(f.dialog, {[] { plat::PressKey(VK_ESCAPE); }}), kCancel);
    Close(&f);
}

}  // namespace
