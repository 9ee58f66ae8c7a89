// Edit controls: keys and the selection, filters and the limit, lines.
#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <sstream>

#include "dialog_fixture.h"
#include "win/scroll_bars.h"

namespace qxtest {
namespace {

// The two 32-bit variables matter: the message's own result packs both positions into 16 bits
// each.
std::pair<DWORD, DWORD> Selection(HWND edit) {
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

class EditTest : public DialogTest {
  protected:
    // A top-level window holding one edit control of that style, focused.
    HWND MakeEdit(DWORD style, int width = 200, int height = 100) {
        // Destroying host_ takes the edit with it. The field holds the latest host only, so a test
        // that is to remove one has to do so before it calls MakeEdit again.
        host_ = CreateWindowExA(0, "Static", "Host", WS_POPUP | WS_VISIBLE, 10, 10, 400, 300,
                                nullptr, nullptr, nullptr, nullptr);
        // The host is a Static and records no notifications; a test that counts them uses a dialog
        // or its own host class.
        HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | style, 0, 0, width,
                                    height, host_, reinterpret_cast<HMENU>(7), nullptr, nullptr);
        SetActiveWindow(host_);
        SetFocus(edit);
        return edit;
    }
    HWND host_ = nullptr;

    // Keys typed into the edit of a dialog, each followed by the text and
    // selection they leave.
    struct KeyStep {
        const char* what;
        std::function<void()> keys;
        const char* text;
        DWORD start, end;
    };
    // The steps share one edit, so each starts from the text, selection and undo state the one
    // before left, and a step put in the middle changes what the later ones must expect. The pump
    // runs the dialog's keyboard first, so keys reach the edit only if the dialog leaves them to
    // it.
    void RunKeySteps(HWND dlg, HWND edit, std::span<const KeyStep> steps) {
        for (const KeyStep& s : steps) {
            SCOPED_TRACE(s.what);
            s.keys();
            Pump(dlg);
            EXPECT_EQ(Text(edit), s.text);
            EXPECT_EQ(Selection(edit), std::make_pair(s.start, s.end));
        }
    }
};

TEST_F(EditTest, SystemClassesServeAsBasesBeforeAnyWindow) {
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(nullptr, "edit", &wc));
    // Only the name and the instance change. The window procedure and the extra bytes stay those
    // of the system class, which its procedure may depend on.
    wc.lpszClassName = "QxtNamedEdit";
    wc.hInstance = Self();
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND host = CreateWindowExA(0, "Static", "Host", WS_POPUP | WS_VISIBLE, 0, 0, 200, 50, nullptr,
                                nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExA(0, "QxtNamedEdit", "", WS_CHILD | WS_VISIBLE, 0, 0, 150, 20, host,
                                nullptr, Self(), nullptr);
    SetFocus(edit);
    plat::Type("abc");
    PumpUntilIdle();
    EXPECT_EQ(Text(edit), "abc");
}

TEST_F(EditTest, SingleLineKeys) {
    HWND dlg = Open(IDD_KEYS);
    HWND edit = GetDlgItem(dlg, IDC_NAME);
    SetWindowTextA(edit, "hello world");
    SendMessageA(edit, EM_SETSEL, 11, 11);
    // Positions count from 0 and the end is exclusive. In "hello world" the second word starts at
    // 6. There is one level of undo and Ctrl+Z swaps with it: the first brings back the deleted t,
    // selected as 6 to 7, the second removes it again and restores the selection 6 to 10 made
    // before the undo.
    const KeyStep steps[] = {
        {"Home", [] { plat::PressKey(VK_HOME); }, "hello world", 0, 0},
        {"Ctrl+Right", [] { Chord({VK_CONTROL}, VK_RIGHT); }, "hello world", 6, 6},
        {"Shift+End", [] { Chord({VK_SHIFT}, VK_END); }, "hello world", 6, 11},
        {"Backspace", [] { plat::PressKey(VK_BACK); }, "hello ", 6, 6},
        {"typing", [] { plat::Type("there"); }, "hello there", 11, 11},
        {"Ctrl+Left", [] { Chord({VK_CONTROL}, VK_LEFT); }, "hello there", 6, 6},
        {"Delete", [] { plat::PressKey(VK_DELETE); }, "hello here", 6, 6},
        {"Shift+Ctrl+Right",
         [] {
             // No word follows "here", so the selection runs to the end of the text, 10.
             Chord({VK_SHIFT, VK_CONTROL}, VK_RIGHT);
         },
         "hello here", 6, 10},
        {"Ctrl+Z takes back the Delete", [] { Chord({VK_CONTROL}, 'Z'); }, "hello there", 6, 7},
        {"Ctrl+Z again puts it back, selection and all", [] { Chord({VK_CONTROL}, 'Z'); },
         "hello here", 6, 10},
        {"Shift+Left", [] { Chord({VK_SHIFT}, VK_LEFT); }, "hello here", 6, 9},
        {"typing replaces the selection", [] { plat::Type("_x"); }, "hello _xe", 8, 8},
        {"Ctrl+Z takes back the whole run typed", [] { Chord({VK_CONTROL}, 'Z'); }, "hello here", 6,
         9},
    };
    RunKeySteps(dlg, edit, steps);
}

TEST_F(EditTest, FiltersAndTheLimit) {
    // ES_NUMBER refuses a letter with a beep.
    HWND number = MakeEdit(ES_NUMBER);
    const unsigned beeps = plat::MessageBeepCount();
    plat::Type("1a2");
    PumpUntilIdle();
    EXPECT_EQ(Text(number), "12");
    EXPECT_EQ(plat::MessageBeepCount(), beeps + 1);
    DestroyWindow(host_);
    // ES_UPPERCASE, ES_PASSWORD.
    HWND upper = MakeEdit(ES_UPPERCASE);
    plat::Type("abc");
    PumpUntilIdle();
    EXPECT_EQ(Text(upper), "ABC");
    DestroyWindow(host_);
    HWND password = MakeEdit(ES_PASSWORD);
    EXPECT_EQ(SendMessageA(password, EM_GETPASSWORDCHAR, 0, 0), '*');
    DestroyWindow(host_);
    // EM_LIMITTEXT 5: five of seven typed, EN_MAXTEXT to the parent.
    HWND dlg = Open(IDD_KEYS);
    HWND edit = GetDlgItem(dlg, IDC_NAME);
    SendMessageA(edit, EM_LIMITTEXT, 5, 0);
    Log().notifications.clear();
    plat::Type("abcdefg");
    Pump(dlg);
    EXPECT_EQ(Text(edit), "abcde");
    EXPECT_NE(std::find(Log().notifications.begin(), Log().notifications.end(),
                        std::make_pair(IDC_NAME, EN_MAXTEXT)),
              Log().notifications.end());
    EXPECT_NE(std::find(Log().notifications.begin(), Log().notifications.end(),
                        std::make_pair(IDC_NAME, EN_CHANGE)),
              Log().notifications.end());
    // Read-only: typing beeps and changes nothing.
    SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
    plat::Type("z");
    Pump(dlg);
    EXPECT_EQ(Text(edit), "abcde");
}

TEST_F(EditTest, MultiLineCountsLineBreaksAsTwoCharacters) {
    HWND edit = MakeEdit(ES_MULTILINE | ES_AUTOHSCROLL);
    SetWindowTextA(edit, "a\r\nb");
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 2);
    // CR and LF stand at 1 and 2 after the a at 0, so the b is at 3 and the text is 4 long.
    EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 1, 0), 3);
    EXPECT_EQ(GetWindowTextLengthA(edit), 4);
    EXPECT_EQ(SendMessageA(edit, EM_LINEFROMCHAR, 3, 0), 1);
    // This message takes a character position, not a line number: 0 means the line that holds
    // character 0, which is one long.
    EXPECT_EQ(SendMessageA(edit, EM_LINELENGTH, 0, 0), 1);
    EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 2, 0), -1);
    // Typing Enter inserts CR LF.
    SendMessageA(edit, EM_SETSEL, 4, 4);
    plat::PressKey(VK_RETURN);
    plat::Type("c");
    PumpUntilIdle();
    EXPECT_EQ(Text(edit), "a\r\nb\r\nc");
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 3);
    // EM_GETLINE reads the size of the buffer from its first word, here the bytes 8 and 0, and
    // writes no terminating zero, so only the first character is compared.
    char line[8] = {8, 0};
    EXPECT_EQ(SendMessageA(edit, EM_GETLINE, 2, reinterpret_cast<LPARAM>(line)), 1);
    EXPECT_EQ(line[0], 'c');
    // Down keeps the column; End goes to the line's end, before its break.
    SendMessageA(edit, EM_SETSEL, 0, 0);
    // From 0 Down goes to column 0 of the second line, which is 3, and End to 4, before the CR.
    plat::PressKey(VK_DOWN);
    plat::PressKey(VK_END);
    PumpUntilIdle();
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{4}, DWORD{4}));
    // The break is crossed in one step: from 4, over CR and LF, to 6.
    plat::PressKey(VK_RIGHT);
    PumpUntilIdle();
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{6}, DWORD{6}));
}

TEST_F(EditTest, WordWrapGivesTheLinesOfDrawText) {
    const char* text = "The quick brown fox jumps over the lazy dog and keeps running far away";
    for (int width : {60, 90, 130, 200}) {
        SCOPED_TRACE(width);
        HWND edit = MakeEdit(ES_MULTILINE, width, 200);
        SetWindowTextA(edit, text);
        HDC dc = GetDC(edit);
        // A control that was given no font draws with the system font, so the measurements have to
        // use the same one.
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        RECT r{0, 0, width, 0};
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        const int height = DrawTextA(dc, text, -1, &r, DT_WORDBREAK | DT_CALCRECT);
        const int count = static_cast<int>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
        EXPECT_EQ(count, height / tm.tmHeight);
        // Each line fits, and would not with the next word.
        std::istringstream words(text);
        for (int i = 0; i < count; ++i) {
            char line[128] = {static_cast<char>(127), 0};
            const auto n =
                static_cast<int>(SendMessageA(edit, EM_GETLINE, i, reinterpret_cast<LPARAM>(line)));
            // The length comes from the result, as the buffer has no terminating zero. Trailing
            // blanks are dropped next, since the blank at a break may stand beyond the edge.
            std::string shown(line, static_cast<size_t>(n));
            while (!shown.empty() && shown.back() == ' ') shown.pop_back();
            SIZE size{};
            GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
            EXPECT_LE(size.cx, width) << shown;
            // The start of the next line, or -1 on the last one, which has no next word to try.
            const int index = static_cast<int>(SendMessageA(edit, EM_LINEINDEX, i + 1, 0));
            if (index < 0) continue;
            std::string longer = shown + " ";
            // The text has no hard breaks, so the control's positions are indexes into the string.
            // The next word is added after one blank, and the longer line must be too wide.
            for (const char* p = text + index; *p && *p != ' '; ++p) longer += *p;
            GetTextExtentPoint32A(dc, longer.c_str(), static_cast<int>(longer.size()), &size);
            EXPECT_GT(size.cx, width) << longer;
        }
        ReleaseDC(edit, dc);
        DestroyWindow(host_);
    }
}

TEST_F(EditTest, InsertedTextIsBoundedAsPastedTextMustBe) {
    // A single-line control keeps the text before the first line break; the
    // limit cuts the rest (EN_MAXTEXT).
    HWND dlg = Open(IDD_KEYS);
    HWND edit = GetDlgItem(dlg, IDC_NAME);
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("first\r\nsecond"));
    EXPECT_EQ(Text(edit), "first");
    // Five characters are there and the limit is 8, so 3 of the 5 inserted fit: "first" and "123".
    SendMessageA(edit, EM_LIMITTEXT, 8, 0);
    Log().notifications.clear();
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("12345"));
    EXPECT_EQ(Text(edit), "first123");
    // EN_MAXTEXT has to come first, ahead of the notifications for the text that did fit.
    EXPECT_EQ(Log().notifications.front(), std::make_pair(IDC_NAME, EN_MAXTEXT));
    // The TRUE passed with EM_REPLACESEL is what makes the insertion undoable.
    EXPECT_TRUE(SendMessageA(edit, EM_CANUNDO, 0, 0));
    SendMessageA(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessageA(edit, EM_CANUNDO, 0, 0));
    // Without ES_AUTOHSCROLL, text wider than the control is refused.
    HWND narrow = MakeEdit(0, 40, 20);
    plat::Type("wwwwwwwwwwwwwwww");
    PumpUntilIdle();
    SIZE size{};
    HDC dc = GetDC(narrow);
    // The text is measured in the context's initial font, the system font, which the edit uses
    // too.
    const std::string kept = Text(narrow);
    GetTextExtentPoint32A(dc, kept.c_str(), static_cast<int>(kept.size()), &size);
    ReleaseDC(narrow, dc);
    EXPECT_LT(kept.size(), 16u);
    EXPECT_LE(size.cx, 40);
}

TEST_F(EditTest, FormatAndScrollMessages) {
    HWND edit = MakeEdit(ES_MULTILINE | ES_AUTOHSCROLL, 200, 40);
    SetWindowTextA(edit, "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix");
    EXPECT_FALSE(SendMessageA(edit, EM_GETMODIFY, 0, 0));
    SendMessageA(edit, EM_SETMODIFY, TRUE, 0);
    EXPECT_TRUE(SendMessageA(edit, EM_GETMODIFY, 0, 0));
    // Scrolling by lines, and the caret brought into view.
    SendMessageA(edit, EM_LINESCROLL, 0, 2);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
    SendMessageA(edit, EM_SETSEL, 0, 0);
    SendMessageA(edit, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_EQ(LOWORD(SendMessageA(edit, EM_SCROLL, SB_LINEDOWN, 0)), 1);
    // The formatting rectangle moves the text; POSFROMCHAR and CHARFROMPOS agree.
    RECT format{10, 5, 150, 40};
    SendMessageA(edit, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
    RECT back{};
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(back.left, 10);
    SendMessageA(edit, EM_LINESCROLL, 0, -10);
    EXPECT_EQ(LOWORD(SendMessageA(edit, EM_POSFROMCHAR, 5, 0)), 10);  // "two" starts the line
    const LRESULT pos = SendMessageA(edit, EM_POSFROMCHAR, 6, 0);     // its 'w'
    EXPECT_GT(static_cast<short>(LOWORD(pos)), 10);
    EXPECT_EQ(HIWORD(SendMessageA(edit, EM_POSFROMCHAR, 0, 0)), 5);
    EXPECT_GT(HIWORD(pos), 5);
    // The position comes back packed as x and y, the form EM_CHARFROMPOS takes. Its answer has the
    // character in the low word, 6, and the line in the high word, 1.
    EXPECT_EQ(LOWORD(SendMessageA(edit, EM_CHARFROMPOS, 0, pos)), 6);
    EXPECT_EQ(HIWORD(SendMessageA(edit, EM_CHARFROMPOS, 0, pos)), 1);
    EXPECT_EQ(SendMessageA(edit, EM_POSFROMCHAR, 100, 0), -1);
    // Soft breaks shown as CR CR LF with EM_FMTLINES.
    HWND wrapped = MakeEdit(ES_MULTILINE, 60, 100);
    SetWindowTextA(wrapped, "aaaa bbbb cccc");
    ASSERT_GT(SendMessageA(wrapped, EM_GETLINECOUNT, 0, 0), 1);
    SendMessageA(wrapped, EM_FMTLINES, TRUE, 0);
    EXPECT_NE(Text(wrapped).find("\r\r\n"), std::string::npos);
    SendMessageA(wrapped, EM_FMTLINES, FALSE, 0);
    EXPECT_EQ(Text(wrapped), "aaaa bbbb cccc");
}

// Puts bytes on the clipboard as another program would: exactly these, no
// terminator added.
void PutText(const std::string& bytes) {
    // The clipboard takes movable memory. The block is asked for at the exact size, so no zero is
    // set aside after the text.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    OpenClipboard(nullptr);
    EmptyClipboard();
    // From here the clipboard owns the block, so it is not freed.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

std::string ClipboardText() {
    OpenClipboard(nullptr);
    HANDLE data = GetClipboardData(CF_TEXT);
    // The handle stays the clipboard's, so the text is copied before closing. It is read up to the
    // first zero, which suits text a control has copied but not a block from PutText.
    std::string text = data ? static_cast<const char*>(GlobalLock(data)) : "";
    if (data) GlobalUnlock(data);
    CloseClipboard();
    return text;
}

TEST_F(EditTest, CutCopyAndPasteUseTheClipboard) {
    HWND dlg = Open(IDD_KEYS);
    HWND edit = GetDlgItem(dlg, IDC_NAME);
    SetWindowTextA(edit, "hello world");
    SendMessageA(edit, EM_SETSEL, 0, 5);
    // The cut leaves 6 characters, so End goes to 6, and the 5 pasted ones end at 11. The undo
    // takes the paste back as a whole.
    const KeyStep steps[] = {
        {"Ctrl+X", [] { Chord({VK_CONTROL}, 'X'); }, " world", 0, 0},
        {"End", [] { plat::PressKey(VK_END); }, " world", 6, 6},
        {"Ctrl+V", [] { Chord({VK_CONTROL}, 'V'); }, " worldhello", 11, 11},
        {"Ctrl+Z", [] { Chord({VK_CONTROL}, 'Z'); }, " world", 6, 6},
        {"Shift+Home, Ctrl+C",
         [] {
             Chord({VK_SHIFT}, VK_HOME);
             Chord({VK_CONTROL}, 'C');
         },
         " world", 0, 6},
    };
    RunKeySteps(dlg, edit, steps);
    EXPECT_EQ(ClipboardText(), " world");
    // A password control copies and cuts nothing.
    SendMessageA(edit, EM_SETPASSWORDCHAR, '*', 0);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, WM_COPY, 0, 0);
    SendMessageA(edit, WM_CUT, 0, 0);
    EXPECT_EQ(ClipboardText(), " world");
    EXPECT_EQ(Text(edit), " world");
}

// The right button's shortcut menu, its items chosen by their access keys;
// in a read-only control the changing ones are grey and do nothing.
TEST_F(EditTest, TheShortcutMenuDoesWhatItsItemsSay) {
    HWND dlg = Open(IDD_KEYS);
    HWND edit = GetDlgItem(dlg, IDC_NAME);
    SetWindowTextA(edit, "hello world");
    SendMessageA(edit, EM_SETSEL, 0, 5);
    struct MenuStep {
        const char* what;
        std::vector<int> keys;  // in the menu
        const char* text;
        const char* clipboard;
    };
    // One edit goes through all rows. Cut takes the selected "hello"; after Undo, Select All and
    // Copy, the clipboard holds the whole text, which Delete then removes and Paste puts back.
    const MenuStep steps[] = {
        {"Cut", {'T'}, " world", "hello"},
        {"Undo", {'U'}, "hello world", "hello"},
        {"Select All", {'A'}, "hello world", "hello"},
        {"Copy", {'C'}, "hello world", "hello world"},
        {"Delete", {'D'}, "", "hello world"},
        {"Paste", {'P'}, "hello world", "hello world"},
        {"read-only: Select All", {'A'}, "hello world", "hello world"},
        {"read-only: Cut is grey", {'T', VK_ESCAPE}, "hello world", "hello world"},
    };
    for (const MenuStep& s : steps) {
        SCOPED_TRACE(s.what);
        // The label does more than describe: its first nine characters switch the control to
        // read-only, and nothing switches it back, so such rows have to come last.
        if (std::strncmp(s.what, "read-only", 9) == 0) SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
        // Queued before the click, since the menu runs its own loop inside the pump. The key is
        // captured by value because the callback runs after the loop variable is gone.
        for (int key : s.keys) Expect("Keys", [key](HWND) { plat::PressKey(key); });
        ClickAt(edit, POINT{4, 4}, plat::MouseButton::Right);
        Pump(dlg);
        EXPECT_TRUE(AllExpectationsMet());
        EXPECT_EQ(Text(edit), s.text);
        EXPECT_EQ(ClipboardText(), s.clipboard);
    }
    // Selected by the read-only Select All, all 11 characters, and left so by the grey Cut.
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{11}));
    EXPECT_EQ(GetFocus(), edit);
}

TEST_F(EditTest, PastedBytesAreBounded) {
    struct Case {
        std::string bytes;
        DWORD style;
        int limit;
        const char* text;
    };
    const Case cases[] = {
        {std::string("abc\0def", 7), ES_AUTOHSCROLL, 0, "abc"},  // a zero byte ends it
        {"xyz", ES_AUTOHSCROLL, 0, "xyz"},                       // no terminator at all
        {"line1\r\nline2", ES_AUTOHSCROLL, 0, "line1"},          // single-line: the first line
        {"line1\r\nline2", ES_MULTILINE, 0, "line1\r\nline2"},
        {"abcdef", ES_AUTOHSCROLL, 3, "abc"},  // the limit cuts it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HWND edit = MakeEdit(c.style);
        // Zero in the table means no limit set; sent to the control, 0 would ask for its maximum.
        if (c.limit) SendMessageA(edit, EM_LIMITTEXT, static_cast<WPARAM>(c.limit), 0);
        PutText(c.bytes);
        SendMessageA(edit, WM_PASTE, 0, 0);
        EXPECT_EQ(Text(edit), c.text);
        DestroyWindow(host_);
    }
}

TEST_F(EditTest, MouseSelects) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL);
    SetWindowTextA(edit, "alpha beta gamma");
    const LRESULT at = SendMessageA(edit, EM_POSFROMCHAR, 7, 0);
    // Position 7 is the e of "beta". Coordinates are signed 16-bit values, hence the cast, and the
    // small offsets put the point inside the character. The word covers 6 to 10, without the blank
    // after it.
    POINT p{static_cast<short>(LOWORD(at)) + 1, static_cast<short>(HIWORD(at)) + 4};
    DoubleClickAt(edit, p);
    PumpUntilIdle();
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{6}, DWORD{10}));
    const LRESULT from = SendMessageA(edit, EM_POSFROMCHAR, 0, 0);
    // Position 5 is the blank after "alpha", so its left edge is the word's right end.
    const LRESULT to = SendMessageA(edit, EM_POSFROMCHAR, 5, 0);
    POINT a{static_cast<short>(LOWORD(from)), 4}, b{static_cast<short>(LOWORD(to)), 4};
    ClientToScreen(edit, &a);
    ClientToScreen(edit, &b);
    plat::Drag(a, b);
    PumpUntilIdle();
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{5}));
    EXPECT_EQ(LOWORD(SendMessageA(edit, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(to), 4))), 5);
}

LRESULT CALLBACK NotifiedHostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND) Log().notifications.emplace_back(LOWORD(wp), HIWORD(wp));
    return DefWindowProcA(w, msg, wp, lp);
}

// 7 is the id the edits here are created with. The log is not cleared during the test, so the
// counts are running totals.
int Notified(int code) {
    const auto& n = Log().notifications;
    return static_cast<int>(std::count(n.begin(), n.end(), std::make_pair(7, code)));
}

SCROLLINFO Bar(HWND w, int bar) {
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(w, bar, &si);
    return si;
}

TEST_F(EditTest, ScrollBarsFollowAndScrollTheText) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = NotifiedHostProc;
    wc.hInstance = Self();
    wc.lpszClassName = "QxtEditNotifiedHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "QxtEditNotifiedHost", "Host", WS_POPUP | WS_VISIBLE, 10, 10,
                                400, 300, nullptr, nullptr, Self(), nullptr);
    HWND edit = CreateWindowExA(0, "Edit", "",
                                WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL | WS_HSCROLL, 0,
                                0, 200, 100, host, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    SetActiveWindow(host);
    SetFocus(edit);
    std::string text;
    for (int i = 0; i < 20; ++i) text += "line " + std::to_string(i) + "\r\n";
    text += std::string(100, 'w');  // a line wider than the control: no wrapping with a bar
    SetWindowTextA(edit, text.c_str());
    // Twenty numbered lines and the line of w's. The range below therefore ends at 20, the index
    // of the last line.
    ASSERT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 21);
    const SCROLLINFO v = Bar(edit, SB_VERT);
    EXPECT_EQ(v.nMin, 0);
    EXPECT_EQ(v.nMax, 20);
    const int page = static_cast<int>(v.nPage);
    ASSERT_GT(page, 1);
    ASSERT_LT(page, 21);
    EXPECT_EQ(v.nPos, 0);
    RECT format{};
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(static_cast<int>(Bar(edit, SB_HORZ).nPage), format.right - format.left);
    EXPECT_GT(Bar(edit, SB_HORZ).nMax, format.right - format.left);

    // Arrows and the track tell the parent; the thumb does not.
    struct BarStep {
        const char* what;
        UINT msg;
        WPARAM wp;
        int firstLine;  // -1: unchanged
        int vscrolls, hscrolls;
    };
    // With a page of 5 the first lines are 1, 6, 5, 4, 16 and 16: the last view starts at 21 - 5.
    // The thumb moves the text without raising the counts, and page down at the end raises them
    // though nothing moves.
    const BarStep steps[] = {
        {"line down", WM_VSCROLL, SB_LINEDOWN, 1, 1, 0},
        {"page down", WM_VSCROLL, SB_PAGEDOWN, 1 + page, 2, 0},
        {"thumb", WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5), 5, 2, 0},
        {"line up", WM_VSCROLL, SB_LINEUP, 4, 3, 0},
        {"thumb past the last page", WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 19), 21 - page, 3, 0},
        {"page down at the end", WM_VSCROLL, SB_PAGEDOWN, 21 - page, 4, 0},
        {"line right", WM_HSCROLL, SB_LINERIGHT, -1, 4, 1},
    };
    for (const BarStep& s : steps) {
        SCOPED_TRACE(s.what);
        SendMessageA(edit, s.msg, s.wp, 0);
        if (s.firstLine >= 0) {
            EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), s.firstLine);
            EXPECT_EQ(GetScrollPos(edit, SB_VERT), s.firstLine);
        }
        EXPECT_EQ(Notified(EN_VSCROLL), s.vscrolls);
        EXPECT_EQ(Notified(EN_HSCROLL), s.hscrolls);
    }
    EXPECT_GT(GetScrollPos(edit, SB_HORZ), 0);

    // The program's own scrolling moves the bar without a notification.
    SendMessageA(edit, EM_LINESCROLL, 0, -10);
    EXPECT_EQ(GetScrollPos(edit, SB_VERT), 11 - page);
    EXPECT_EQ(Notified(EN_VSCROLL), 4);

    // A key that moves the view, the wheel and a click on the down arrow do.
    Chord({VK_CONTROL}, VK_HOME);
    PumpUntilIdle();
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_EQ(Notified(EN_VSCROLL), 5);
    RECT r;
    GetWindowRect(edit, &r);
    // One notch towards the user scrolls three lines but notifies once.
    plat::Wheel(POINT{r.left + 20, r.top + 20}, -1);
    PumpUntilIdle();
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
    EXPECT_EQ(Notified(EN_VSCROLL), 6);
    const int arrow = GetSystemMetrics(SM_CYVSCROLL) / 2;
    // The centre of the down arrow: half a bar's width in from the right, and up past the
    // horizontal bar by half the arrow's height.
    plat::Click(POINT{r.right - GetSystemMetrics(SM_CXVSCROLL) / 2,
                      r.bottom - GetSystemMetrics(SM_CYHSCROLL) - arrow});
    PumpUntilIdle();
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 4);
    EXPECT_EQ(Notified(EN_VSCROLL), 7);
    DestroyWindow(host);
}

}  // namespace
}  // namespace qxtest
