// Buttons: pressing, clicking and what an owner-drawn button is told.
#include "dialog_fixture.h"

namespace qxtest {
namespace {

POINT Centre(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST_F(DialogTest, OwnerDrawnButtonIsToldItsStates) {
    HWND dlg = Open(IDD_RECORD);
    HWND rec = GetDlgItem(dlg, IDC_REC);
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDOK)), TRUE);
    Pump(dlg);
    Log().draws.clear();
    plat::MouseDown(plat::MouseButton::Left, Centre(rec));
    Pump(dlg);
    UpdateWindow(dlg);
    // Pressed: focused, then drawn selected.
    bool selectedAndFocused = false;
    for (const DrawLog& d : Log().draws)
        if (d.id == IDC_REC && (d.state & ODS_SELECTED) && (d.state & ODS_FOCUS))
            selectedAndFocused = true;
    EXPECT_TRUE(selectedAndFocused);
    ASSERT_FALSE(Log().draws.empty());
    EXPECT_EQ(Log().draws.back().action, static_cast<UINT>(ODA_SELECT));
    Log().draws.clear();
    plat::MouseUp(plat::MouseButton::Left, Centre(rec));
    Pump(dlg);
    ASSERT_FALSE(Log().draws.empty());
    EXPECT_EQ(Log().draws.back().state & (ODS_SELECTED | ODS_FOCUS), static_cast<UINT>(ODS_FOCUS));
    EXPECT_EQ(Log().commands, (std::vector<std::pair<int, int>>{{IDC_REC, BN_CLICKED}}));
    // Leaving it: an ODA_FOCUS drawing without ODS_FOCUS.
    Log().draws.clear();
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDOK)), TRUE);
    ASSERT_FALSE(Log().draws.empty());
    EXPECT_EQ(Log().draws.front().action, static_cast<UINT>(ODA_FOCUS));
    EXPECT_EQ(Log().draws.front().state & ODS_FOCUS, 0u);
    // A full repaint draws it entire.
    Log().draws.clear();
    InvalidateRect(rec, nullptr, TRUE);
    UpdateWindow(rec);
    ASSERT_FALSE(Log().draws.empty());
    EXPECT_EQ(Log().draws.back().action, static_cast<UINT>(ODA_DRAWENTIRE));
}

TEST_F(DialogTest, ClickComesOnlyOnReleaseInside) {
    HWND dlg = Open(IDD_KEYS);
    HWND record = GetDlgItem(dlg, IDC_RECORD);
    RECT r;
    GetWindowRect(record, &r);
    // Pressed inside, released outside: pushed while inside, no click.
    plat::MouseDown(plat::MouseButton::Left, Centre(record));
    Pump(dlg);
    EXPECT_TRUE(SendMessageA(record, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_EQ(GetCapture(), record);
    plat::MouseMove(POINT{r.right + 20, r.bottom + 20});
    Pump(dlg);
    EXPECT_FALSE(SendMessageA(record, BM_GETSTATE, 0, 0) & BST_PUSHED);
    plat::MouseUp(plat::MouseButton::Left, POINT{r.right + 20, r.bottom + 20});
    Pump(dlg);
    EXPECT_TRUE(Log().commands.empty());
    EXPECT_EQ(GetCapture(), nullptr);
    // Back inside before the release: a click.
    plat::Click(Centre(record));
    Pump(dlg);
    EXPECT_EQ(Log().commands, (std::vector<std::pair<int, int>>{{IDC_RECORD, BN_CLICKED}}));
    // BM_CLICK and Space click too.
    SendMessageA(GetDlgItem(dlg, IDC_OTHER), BM_CLICK, 0, 0);
    plat::PressKey(VK_SPACE);
    Pump(dlg);
    EXPECT_EQ(Log().commands,
              (std::vector<std::pair<int, int>>{
                  {IDC_RECORD, BN_CLICKED}, {IDC_OTHER, BN_CLICKED}, {IDC_OTHER, BN_CLICKED}}));
}

TEST_F(DialogTest, CheckBoxesAndRadioButtons) {
    HWND dlg = Open(IDD_CONTROLS);
    struct Case {
        int id;
        int clicks;
        UINT checked;
    };
    const Case cases[] = {
        {IDC_CHECK, 1, BST_UNCHECKED},  // not automatic: the owner checks it
        {IDC_AUTOCHECK, 1, BST_CHECKED},    {IDC_AUTOCHECK, 2, BST_UNCHECKED},
        {IDC_3STATE, 2, BST_INDETERMINATE}, {IDC_3STATE, 3, BST_UNCHECKED},
        {IDC_PUSHLIKE, 1, BST_CHECKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CheckDlgButton(dlg, c.id, BST_UNCHECKED);
        for (int i = 0; i < c.clicks; ++i) SendDlgItemMessageA(dlg, c.id, BM_CLICK, 0, 0);
        EXPECT_EQ(IsDlgButtonChecked(dlg, c.id), c.checked);
    }
    // An auto radio button unchecks the others of its group.
    CheckDlgButton(dlg, IDC_RADIO, BST_CHECKED);
    SendDlgItemMessageA(dlg, IDC_AUTORADIO2, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_AUTORADIO2), 1u);
    SendDlgItemMessageA(dlg, IDC_AUTORADIO1, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_AUTORADIO1), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_AUTORADIO2), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RADIO), 1u);  // not automatic: left alone
    // Images.
    HICON icon = LoadIconA(nullptr, IDI_HAND);
    EXPECT_EQ(
        SendDlgItemMessageA(dlg, IDC_PUSH, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)),
        0);
    EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_PUSH, BM_GETIMAGE, IMAGE_ICON, 0),
              reinterpret_cast<LRESULT>(icon));
}

TEST_F(DialogTest, ARadioButtonInAGroupBoxTakesTheClick) {
    // As a template makes them: the group box first, above the buttons it
    // frames.
    HWND dlg = Open(IDD_CONTROLS);
    HWND group = CreateWindowExA(0, "Button", "Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 4, 4,
                                 150, 80, dlg, reinterpret_cast<HMENU>(900), Self(), nullptr);
    HWND radio =
        CreateWindowExA(0, "Button", "Inside", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 14, 24,
                        120, 20, dlg, reinterpret_cast<HMENU>(901), Self(), nullptr);
    SetWindowPos(group, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(radio, group, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    plat::Click(Centre(radio));
    Pump(dlg);
    EXPECT_EQ(SendMessageA(radio, BM_GETCHECK, 0, 0), BST_CHECKED);
    ASSERT_FALSE(Log().commands.empty());
    EXPECT_EQ(Log().commands.back(), (std::pair<int, int>{901, BN_CLICKED}));
    EXPECT_EQ(GetFocus(), radio);
}

}  // namespace
}  // namespace qxtest
