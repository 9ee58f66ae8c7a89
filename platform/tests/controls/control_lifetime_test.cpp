// A control's state lives exactly as long as its window: a parent may
// destroy a control while answering its notification, and the control's
// procedure stops there; a dialog whose procedure keeps WM_NCDESTROY to
// itself still frees what its template made.
#include <algorithm>
#include <functional>
#include <vector>

#include "dialog_fixture.h"
#include "win/list_boxes.h"

namespace qxtest {
namespace {

// The notification on which the host destroys the control that sent it.
WORD destroyOn = 0;
std::vector<WORD> heard;

LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && lp) {
        heard.push_back(HIWORD(wp));
        if (HIWORD(wp) == destroyOn) DestroyWindow(reinterpret_cast<HWND>(lp));
        return 0;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

class ControlLifetime : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        heard.clear();
        WNDCLASSA wc{};
        if (!GetClassInfoA(Self(), "QxtLifetimeHost", &wc)) {
            wc.lpfnWndProc = HostProc;
            wc.hInstance = Self();
            wc.lpszClassName = "QxtLifetimeHost";
            ASSERT_NE(RegisterClassA(&wc), 0);
        }
        host_ = CreateWindowExA(0, "QxtLifetimeHost", "Host", WS_POPUP | WS_VISIBLE, 10, 10, 300,
                                200, nullptr, nullptr, Self(), nullptr);
        SetActiveWindow(host_);
    }
    HWND host_ = nullptr;
};

TEST_F(ControlLifetime, AControlItsParentDestroysOnANotificationStopsThere) {
    struct Case {
        const char* what;
        const char* cls;
        DWORD style;
        WORD destroyOn;
        std::function<void(HWND)> act;
    } const cases[] = {
        {"a character typed, the parent answering EN_UPDATE", "Edit", ES_AUTOHSCROLL, EN_UPDATE,
         [](HWND c) { SendMessageA(c, WM_CHAR, 'x', 0); }},
        {"Delete, the parent answering EN_CHANGE", "Edit", ES_MULTILINE, EN_CHANGE,
         [](HWND c) {
             SetWindowTextA(c, "gone");
             SendMessageA(c, WM_KEYDOWN, VK_DELETE, 0);
         }},
        {"an item clicked, the parent answering LBN_SELCHANGE", "ListBox", LBS_NOTIFY,
         LBN_SELCHANGE,
         [](HWND c) {
             SendMessageA(c, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
             SendMessageA(c, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
             SendMessageA(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
         }},
        {"a double click, the parent answering LBN_DBLCLK", "ListBox", LBS_NOTIFY, LBN_DBLCLK,
         [](HWND c) {
             SendMessageA(c, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
             SendMessageA(c, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 2));
             SendMessageA(c, WM_LBUTTONUP, 0, MAKELPARAM(5, 2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        destroyOn = 0;
        HWND control = CreateWindowExA(0, c.cls, "", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 200,
                                       100, host_, reinterpret_cast<HMENU>(5), Self(), nullptr);
        ASSERT_NE(control, nullptr);
        SetFocus(control);
        destroyOn = c.destroyOn;
        c.act(control);
        EXPECT_FALSE(IsWindow(control));
        // After the notification it was destroyed on, it only says that the
        // focus left it (as its destruction took the focus away).
        const WORD focusLeft = c.cls[0] == 'E' ? EN_KILLFOCUS : LBN_KILLFOCUS;
        const auto at = std::find(heard.begin(), heard.end(), c.destroyOn);
        ASSERT_NE(at, heard.end());
        EXPECT_EQ(std::count(heard.begin(), heard.end(), c.destroyOn), 1);
        EXPECT_TRUE(std::all_of(at + 1, heard.end(), [&](WORD code) { return code == focusLeft; }));
        // Its class's procedure, called for the handle now, finds no state:
        // an edit answers no limit, a list no items.
        WNDCLASSA wc{};
        ASSERT_TRUE(GetClassInfoA(nullptr, c.cls, &wc));
        const UINT ask = c.cls[0] == 'E' ? EM_GETLIMITTEXT : LB_GETCOUNT;
        EXPECT_EQ(CallWindowProcA(wc.lpfnWndProc, control, ask, 0, 0), 0);
    }
    destroyOn = 0;
}

// A recording procedure that, when asked, keeps WM_NCDESTROY to itself.
bool keepNcDestroy = false;
INT_PTR CALLBACK KeepingProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCDESTROY) return keepNcDestroy ? TRUE : FALSE;
    return RecordingProc(dlg, msg, wp, lp);
}

TEST_F(ControlLifetime, ADialogFreesTheFontItsTemplateMadeAndNoOther) {
    struct Case {
        const char* what;
        bool programFont;  // the program gives the dialog a font of its own
        bool keep;         // the dialog's procedure answers WM_NCDESTROY itself
    } const cases[] = {
        {"the template's font only", false, false},
        {"a font the program set", true, false},
        {"a procedure that keeps WM_NCDESTROY", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keepNcDestroy = c.keep;
        HWND dlg = Open(IDD_ENTRY, KeepingProc);
        ASSERT_NE(dlg, nullptr);
        const auto made = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
        ASSERT_EQ(GetObjectType(made), static_cast<DWORD>(OBJ_FONT));
        HFONT own = nullptr;
        if (c.programFont) {
            own = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0,
                              0, "Arial");
            SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(own), FALSE);
        }
        DestroyWindow(dlg);
        EXPECT_EQ(GetObjectType(made), 0u);
        if (own) {
            EXPECT_EQ(GetObjectType(own), static_cast<DWORD>(OBJ_FONT));
            DeleteObject(own);
        }
    }
    keepNcDestroy = false;
}

}  // namespace
}  // namespace qxtest
