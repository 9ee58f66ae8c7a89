// The dialog keyboard, row by row from the documented rules of
// IsDialogMessage and WM_GETDLGCODE.
#include <functional>

#include "dialog_fixture.h"

namespace qxtest {
namespace {

// One row of the rule table. The rows are positional aggregates, so the order of the fields is the
// order of the values in the table, and a new field goes last with a default.
struct KeyCase {
    const char* rule;
    int focus;                       // the control focused first
    std::function<void(HWND)> keys;  // what the user does
    int focusAfter;                  // 0: unchanged
    // Compared as a whole with the button log, so order and repeats count, and an empty list
    // demands that no button was notified. Edit notifications go to the other log and are not
    // looked at.
    std::vector<std::pair<int, int>> commands;
    // Zero skips the radio check; any id also demands that the other two buttons of the group are
    // clear.
    int checked = 0;              // the radio button checked after, if any
    const char* notes = nullptr;  // the multi-line edit's text after, if given
};

void Keys(int key) {
    plat::PressKey(key);
}

TEST_F(DialogTest, KeyboardFollowsTheDocumentedRules) {
    const std::pair<int, int> kOk{IDOK, BN_CLICKED}, kCancel{IDCANCEL, BN_CLICKED},
        kRecord{IDC_RECORD, BN_CLICKED}, kOther{IDC_OTHER, BN_CLICKED};
    // The rows spell out a tab order of the template: IDC_NAME, IDC_ONE, IDC_NOTES, IDC_RECORD,
    // and IDC_OTHER as the last stop before IDC_NAME again. Reordering the controls changes what
    // the rows must expect.
    const KeyCase cases[] = {
        {"Tab: the next control with WS_TABSTOP",
         IDC_NAME,
         [](HWND) { Keys(VK_TAB); },
         IDC_ONE,
         {}},
        {"Tab: controls without WS_TABSTOP are passed over",
         IDC_ONE,
         [](HWND) { Keys(VK_TAB); },
         IDC_NOTES,
         {}},
        {"Shift+Tab: the previous control with WS_TABSTOP",
         IDC_NOTES,
         [](HWND) { Chord({VK_SHIFT}, VK_TAB); },
         IDC_ONE,
         {}},
        {"Tab: after the last comes the first",
         IDC_OTHER,
         [](HWND) { Keys(VK_TAB); },
         IDC_NAME,
         {}},
        {"Arrows: the next control of the WS_GROUP group; an auto radio button is checked",
         IDC_ONE,
         [](HWND) { Keys(VK_RIGHT); },
         IDC_TWO,
         {{IDC_TWO, BN_CLICKED}},
         IDC_TWO},
        {"Arrows: the group wraps",
         IDC_ONE,
         [](HWND) { Keys(VK_UP); },
         IDC_THREE,
         {{IDC_THREE, BN_CLICKED}},
         IDC_THREE},
        {"Enter: the default push button (DM_GETDEFID)",
         IDC_NAME,
         [](HWND) { Keys(VK_RETURN); },
         0,
         {kOk}},
        {"Enter: a focused push button is pressed",
         IDC_OTHER,
         [](HWND) { Keys(VK_RETURN); },
         0,
         {kOther}},
        {"Enter: after DM_SETDEFID the new default button",
         IDC_NAME,
         [](HWND dlg) {
             // Sent, not posted, so the default has changed before Enter is pumped. The focus is
             // in an edit, so Enter goes to the default button and not to a focused one.
             SendMessageA(dlg, DM_SETDEFID, IDC_OTHER, 0);
             Keys(VK_RETURN);
         },
         0,
         {kOther}},
        {"Escape: IDCANCEL", IDC_NAME, [](HWND) { Keys(VK_ESCAPE); }, 0, {kCancel}},
        {"Alt+access key: the button is clicked",
         IDC_NAME,
         [](HWND) { Chord({VK_MENU}, 'R'); },
         IDC_RECORD,
         {kRecord}},
        {"Alt+access key of a static: the control after it",
         IDC_ONE,
         [](HWND) { Chord({VK_MENU}, 'N'); },
         IDC_NAME,
         {}},
        {"The key alone is an access key when the focus takes no characters",
         IDC_ONE,
         [](HWND) { plat::Type("r"); },
         IDC_RECORD,
         {kRecord}},
        {"DLGC_WANTCHARS: a typed access key stays in the multi-line edit",
         IDC_NOTES,
         [](HWND) { plat::Type("r"); },
         IDC_NOTES,
         {},
         0,
         "r"},
        {"DLGC_WANTALLKEYS: Enter stays in an ES_WANTRETURN edit",
         IDC_NOTES,
         [](HWND) { Keys(VK_RETURN); },
         IDC_NOTES,
         {},
         0,
         "\r\n"},
        {"Tab leaves a multi-line edit", IDC_NOTES, [](HWND) { Keys(VK_TAB); }, IDC_RECORD, {}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.rule);
        // A new dialog for each row keeps checks, text and a changed default button from reaching
        // the next one.
        HWND dlg = Open(IDD_KEYS);
        // With TRUE the message takes a window handle. Unlike a bare SetFocus it also lets the
        // dialog move its default button along with the focus.
        SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, c.focus)), TRUE);
        Pump(dlg);
        // Cleared after the focus has settled, since focusing a control can itself send
        // notifications, and those are not what the row tests.
        Log().commands.clear();
        c.keys(dlg);
        Pump(dlg);
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, c.focusAfter ? c.focusAfter : c.focus));
        EXPECT_EQ(Log().commands, c.commands);
        if (c.checked) {
            for (int id : {IDC_ONE, IDC_TWO, IDC_THREE})
                EXPECT_EQ(IsDlgButtonChecked(dlg, id), id == c.checked ? 1u : 0u) << id;
        }
        if (c.notes) {
            EXPECT_EQ(Text(GetDlgItem(dlg, IDC_NOTES)), c.notes);
        }
        DestroyWindow(dlg);
    }
}

TEST_F(DialogTest, DefaultLookFollowsTheFocusedPushButton) {
    HWND dlg = Open(IDD_KEYS);
    auto isDefault = [&](int id) {
        // The whole type field is compared, because the types are numbers and not flags:
        // BS_DEFPUSHBUTTON is 1, and BS_AUTOCHECKBOX, which is 3, has that bit too.
        return (GetWindowLongA(GetDlgItem(dlg, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    };
    EXPECT_TRUE(isDefault(IDOK));
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_OTHER)), TRUE);
    EXPECT_TRUE(isDefault(IDC_OTHER));
    EXPECT_FALSE(isDefault(IDOK));
    // An edit is no push button, so the look returns to the default the dialog remembers, still
    // IDOK.
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_NAME)), TRUE);
    EXPECT_FALSE(isDefault(IDC_OTHER));
    EXPECT_TRUE(isDefault(IDOK));
    SendMessageA(dlg, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_TRUE(isDefault(IDCANCEL));
    EXPECT_FALSE(isDefault(IDOK));
}

TEST_F(DialogTest, PanelControlsJoinTheTabOrder) {
    HWND dlg = Open(IDD_NESTED);
    HWND panel = CreateDialogParamA(Self(), MAKEINTRESOURCE(IDD_PANEL), dlg, RecordingProc, 0);
    ASSERT_NE(panel, nullptr);
    // This style lets the outer dialog's navigation go down into the panel's children; without it
    // the panel would count as a single control.
    EXPECT_TRUE(GetWindowLongA(panel, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    HWND edit = GetDlgItem(panel, IDC_PANEL_EDIT), check = GetDlgItem(panel, IDC_PANEL_CHECK);
    // Starting on IDC_INNER, four Tabs go once round and end there again.
    const HWND order[] = {GetDlgItem(dlg, IDOK), edit, check, GetDlgItem(dlg, IDC_INNER)};
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_INNER)), TRUE);
    for (HWND expected : order) {
        // Each Tab is served before the next is pressed, because a key goes to the window that has
        // the focus when it is pressed.
        plat::PressKey(VK_TAB);
        Pump(dlg);
        EXPECT_EQ(GetFocus(), expected);
    }
    // The panel's access keys work from the outer dialog's keyboard.
    Chord({VK_MENU}, 'Z');
    Pump(dlg);
    EXPECT_EQ(GetFocus(), check);
    EXPECT_EQ(IsDlgButtonChecked(panel, IDC_PANEL_CHECK), 1u);
}

TEST_F(DialogTest, FocusComesBackOnReactivation) {
    HWND dlg = Open(IDD_KEYS);
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_THREE)), TRUE);
    HWND other = CreateWindowExA(0, "Static", "Other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
    // Activating another top-level window takes the focus away; the dialog remembers the control
    // and restores it when it is activated again.
    SetActiveWindow(other);
    EXPECT_NE(GetFocus(), GetDlgItem(dlg, IDC_THREE));
    SetActiveWindow(dlg);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_THREE));
}

TEST_F(DialogTest, NotifyingStaticsTakeClicks) {
    HWND dlg = Open(IDD_KEYS);
    HWND quiet = CreateWindowExA(0, "Static", "Quiet", WS_CHILD | WS_VISIBLE, 4, 120, 40, 12, dlg,
                                 reinterpret_cast<HMENU>(51), nullptr, nullptr);
    HWND notify = CreateWindowExA(0, "Static", "Notify", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 50, 120,
                                  40, 12, dlg, reinterpret_cast<HMENU>(52), nullptr, nullptr);
    ClickControl(quiet);
    ClickControl(notify);
    Pump(dlg);
    // STN_CLICKED is 0, so RecordingProc files it with the button codes. Comparing the whole list
    // also shows that the static without SS_NOTIFY sent nothing.
    EXPECT_EQ(Log().commands, (std::vector<std::pair<int, int>>{{52, STN_CLICKED}}));
    // Icons: set, read back, and the static takes the icon's size.
    HWND icon = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_ICON, 100, 100, 5, 5,
                                dlg, nullptr, nullptr, nullptr);
    HICON hand = LoadIconA(Self(), MAKEINTRESOURCE(IDI_CONTROLS));
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(hand), 0), 0);
    EXPECT_EQ(SendMessageA(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(hand));
    RECT r;
    GetClientRect(icon, &r);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(SendMessageA(icon, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

}  // namespace
}  // namespace qxtest
