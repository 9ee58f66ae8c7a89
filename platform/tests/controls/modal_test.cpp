// Modal dialogs and message boxes, answered by a scripted user.
#include "dialog_fixture.h"
#include "qxtest/images.h"

namespace qxtest {
namespace {

int g_enterIdle = 0;
std::vector<std::string> g_ended;

LRESULT CALLBACK OwnerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ENTERIDLE && wp == MSGF_DIALOGBOX) ++g_enterIdle;
    return DefWindowProcA(w, msg, wp, lp);
}

// The entry form: keeps what was typed and checked when it ends.
INT_PTR CALLBACK EntryProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        char text[64];
        GetDlgItemTextA(dlg, IDC_NAME, text, sizeof text);
        g_ended.push_back(std::string("entry ") + text +
                          (IsDlgButtonChecked(dlg, IDC_ONE) ? " kept" : ""));
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK NestedProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    if (LOWORD(wp) == IDC_INNER) {
        const INT_PTR inner = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDD_ENTRY),
                                              dlg, EntryProc, 0);
        g_ended.push_back("inner returned " + std::to_string(inner));
    } else if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        g_ended.push_back("outer");
        EndDialog(dlg, 42);
    }
    return TRUE;
}

class ModalTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_enterIdle = 0;
        g_ended.clear();
        WNDCLASSA wc{};
        if (!GetClassInfoA(nullptr, "QxtOwner", &wc)) {
            wc.lpfnWndProc = OwnerProc;
            wc.lpszClassName = "QxtOwner";
            RegisterClassA(&wc);
        }
        owner_ = CreateWindowExA(0, "QxtOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 600, 400, nullptr, nullptr, nullptr, nullptr);
    }
    HWND owner_ = nullptr;
};

TEST_F(ModalTest, ScriptedUserAnswersByTemplateId) {
    ExpectTemplate(IDD_ENTRY, [&](HWND dlg) {
        EXPECT_FALSE(IsWindowEnabled(owner_));
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_NAME));
        // DS_3DLOOK: the bordered edit is sunken instead; DS_CENTER: in the screen's middle.
        EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, IDC_NAME), GWL_EXSTYLE) & WS_EX_CLIENTEDGE,
                  WS_EX_CLIENTEDGE);
        EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, IDC_NAME), GWL_STYLE) & WS_BORDER, 0);
        RECT r;
        GetWindowRect(dlg, &r);
        EXPECT_EQ(r.left, (1024 - (r.right - r.left)) / 2);
        TypeText("Ann");
        ClickAt(GetDlgItem(dlg, IDC_ONE), POINT{4, 4});
        Press(VK_RETURN);
    });
    const INT_PTR result =
        DialogBoxParamA(Self(), MAKEINTRESOURCE(IDD_ENTRY), owner_, EntryProc, 0);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(g_ended, std::vector<std::string>{"entry Ann kept"});
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_GT(g_enterIdle, 0);
    EXPECT_EQ(GetActiveWindow(), owner_);
}

TEST_F(ModalTest, NestedDialogEndsFirst) {
    ExpectTemplate(IDD_NESTED, [&](HWND dlg) {
        EXPECT_NE(GetWindowLongPtrA(dlg, GWL_ID), 0);  // the template's menu bar
        Chord({VK_MENU}, 'I');
    });
    HWND outer = nullptr;
    ExpectTemplate(IDD_ENTRY, [&](HWND dlg) {
        outer = GetWindow(dlg, GW_OWNER);
        EXPECT_FALSE(IsWindowEnabled(outer));
        EXPECT_FALSE(IsWindowEnabled(owner_));
        Press(VK_ESCAPE);
    });
    ExpectTemplate(IDD_NESTED, [&](HWND dlg) {
        EXPECT_EQ(dlg, outer);
        EXPECT_TRUE(IsWindowEnabled(dlg));
        Press(VK_ESCAPE);  // Enter would press "Inner" again: it has the focus
    });
    EXPECT_EQ(DialogBoxParamA(Self(), MAKEINTRESOURCE(IDD_NESTED), owner_, NestedProc, 0), 42);
    EXPECT_EQ(g_ended, (std::vector<std::string>{"entry ", "inner returned 2", "outer"}));
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

std::vector<int> g_filtered;

LRESULT CALLBACK SwallowEscape(int code, WPARAM, LPARAM lp) {
    const auto* m = reinterpret_cast<const MSG*>(lp);
    g_filtered.push_back(code);
    return m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE;
}

TEST_F(ModalTest, MessageFilterHooksSeeTheModalLoops) {
    HHOOK hook = SetWindowsHookExA(WH_MSGFILTER, SwallowEscape, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    ExpectTemplate(IDD_ENTRY, [&](HWND) { Press(VK_ESCAPE); });  // swallowed by the hook
    ExpectTemplate(IDD_ENTRY, [&](HWND) { Press(VK_RETURN); });
    EXPECT_EQ(DialogBoxParamA(Self(), MAKEINTRESOURCE(IDD_ENTRY), owner_, EntryProc, 0), IDOK);
    ASSERT_FALSE(g_filtered.empty());
    EXPECT_EQ(std::count(g_filtered.begin(), g_filtered.end(), MSGF_DIALOGBOX),
              static_cast<long>(g_filtered.size()));
    g_filtered.clear();
    Expect("Note", [&](HWND) { Press(VK_RETURN); });
    EXPECT_EQ(MessageBoxA(owner_, "Done.", "Note", MB_OK), IDOK);
    ASSERT_FALSE(g_filtered.empty());
    EXPECT_EQ(g_filtered.front(), MSGF_MESSAGEBOX);
    UnhookWindowsHookEx(hook);
}

TEST_F(ModalTest, MessageBoxButtonsAndKeys) {
    struct Case {
        UINT type;
        int key;
        int result;
    };
    const Case cases[] = {
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, VK_RETURN, IDNO},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, VK_ESCAPE, IDCANCEL},
        {MB_OKCANCEL, VK_RETURN, IDOK},
        {MB_OK | MB_ICONHAND, VK_ESCAPE, IDOK},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, VK_RETURN, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, VK_RETURN, IDIGNORE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Expect("Question", [&](HWND box) {
            EXPECT_EQ(plat::CurrentIdleState().detail, "Save the changes?");
            EXPECT_FALSE(IsWindowEnabled(owner_));
            Press(c.key);
            (void)box;
        });
        EXPECT_EQ(MessageBoxA(owner_, "Save the changes?", "Question", c.type), c.result);
        EXPECT_TRUE(IsWindowEnabled(owner_));
    }
}

TEST_F(ModalTest, MessageBoxLooksRight) {
    const unsigned beeps = plat::MessageBeepCount();
    Expect("Question", [&](HWND box) {
        UpdateWindow(box);
        int buttons = 0;
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) ++buttons;
        EXPECT_EQ(buttons, 3);
        EXPECT_EQ(GetWindowLongA(GetDlgItem(box, IDNO), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
        EXPECT_EQ(GetFocus(), GetDlgItem(box, IDNO));
        // Text and buttons in the message font: MS Sans Serif 8, regular.
        for (HWND c : {GetDlgItem(box, 0xFFFF), GetDlgItem(box, IDNO)}) {
            LOGFONTA lf{};
            ASSERT_TRUE(GetObjectA(reinterpret_cast<HGDIOBJ>(SendMessageA(c, WM_GETFONT, 0, 0)),
                                   sizeof lf, &lf));
            EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
            EXPECT_EQ(lf.lfHeight, -11);
            EXPECT_EQ(lf.lfWeight, FW_NORMAL);
        }
        ExpectImage(*plat::CaptureWindow(box), "platform/tests/controls/golden/message_box.png");
        Press(VK_RETURN);
    });
    EXPECT_EQ(MessageBoxA(owner_, "Save the changes to the record before closing it?", "Question",
                          MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2),
              IDNO);
    EXPECT_EQ(plat::MessageBeepCount(), beeps + 1);
}

TEST_F(ModalTest, TaskModalDisablesEveryTopLevelWindow) {
    HWND other = CreateWindowExA(0, "QxtOwner", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                                 200, 100, nullptr, nullptr, nullptr, nullptr);
    Expect("Note", [&](HWND) {
        EXPECT_FALSE(IsWindowEnabled(owner_));
        EXPECT_FALSE(IsWindowEnabled(other));
        Press(VK_RETURN);
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Done.", "Note", MB_OK | MB_TASKMODAL), IDOK);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_TRUE(IsWindowEnabled(other));
    // Without an owner and application-modal, nothing is disabled.
    Expect("Note", [&](HWND) {
        EXPECT_TRUE(IsWindowEnabled(owner_));
        Press(VK_RETURN);
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Done.", "Note", MB_OK), IDOK);
}

}  // namespace
}  // namespace qxtest
