// Dialogs made from templates: their geometry against an outside
// computation, their look, templates that are malformed, and the item helpers.
#include <cstdio>
#include <sstream>

#include "dialog_fixture.h"
#include "qxtest/dialog_geometry.h"
#include "qxtest/images.h"

namespace qxtest {
namespace {

// The script's rectangles for a template of the tests' script.
ScriptDialog Geometry(HWND dlg, const char* name) {
    return ScriptGeometry(dlg, std::string(QX_DIALOG_GEOMETRY) + " " + QX_DIALOG_SCRIPT + " " +
                                   QX_DIALOG_HEADER + " " + name);
}

TEST_F(DialogTest, ControlsSitWhereTheDocumentedFormulasPutThem) {
    for (auto [id, name] : {std::pair{IDD_CONTROLS, "IDD_CONTROLS"}, {IDD_RECORD, "IDD_RECORD"}}) {
        SCOPED_TRACE(name);
        HWND dlg = Open(id);
        const auto [client, expected] = Geometry(dlg, name);
        RECT r;
        GetClientRect(dlg, &r);
        EXPECT_EQ(r.right, client.cx);
        EXPECT_EQ(r.bottom, client.cy);
        std::vector<HWND> children;
        // Walks the siblings from the top of the z-order, which for a dialog is the order of the
        // items in its template; that pairs children[i] with expected[i].
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            children.push_back(c);
        ASSERT_EQ(children.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].id);
            RECT w;
            GetWindowRect(children[i], &w);
            MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&w), 2);
            // The template stores an id as a 16-bit word, so an id of -1 in the script would be
            // 65535 in the window.
            EXPECT_EQ(GetDlgCtrlID(children[i]), expected[i].id & 0xFFFF);
            EXPECT_EQ(w.left, expected[i].rect.left);
            EXPECT_EQ(w.top, expected[i].rect.top);
            if (expected[i].kind == "icon") continue;  // an icon static takes its icon's size
            EXPECT_EQ(w.right, expected[i].rect.right);
            EXPECT_EQ(w.bottom, expected[i].rect.bottom);
        }
        // MapDialogRect agrees with the creation.
        RECT units{4, 8, 8, 16};
        ASSERT_TRUE(MapDialogRect(dlg, &units));
        // Horizontal units are quarters of the base width, so 4 gives the width itself and 8
        // exactly twice that, with no rounding.
        EXPECT_EQ(units.left * 2, units.right);
        DestroyWindow(dlg);
    }
}

TEST_F(DialogTest, EveryControlKindLooksRight) {
    HWND dlg = Open(IDD_CONTROLS);
    CheckDlgButton(dlg, IDC_CHECK, BST_CHECKED);
    CheckDlgButton(dlg, IDC_3STATE, BST_INDETERMINATE);
    CheckDlgButton(dlg, IDC_AUTORADIO1, BST_CHECKED);
    SetDlgItemTextA(dlg, IDC_EDIT, "Edit text");
    SetDlgItemTextA(dlg, IDC_PASSWORD, "secret");
    SetDlgItemTextA(dlg, IDC_READONLY, "Read only");
    SetDlgItemTextA(dlg, IDC_MULTI, "Several words that wrap in a multi-line edit\r\nSecond");
    EnableWindow(GetDlgItem(dlg, IDC_LEFTTEXT), FALSE);
    // The focus is part of the picture, as are the states and texts set above, so a change to any
    // of them needs a new golden image.
    SetFocus(GetDlgItem(dlg, IDC_PUSH));
    UpdateWindow(dlg);
    Pump(dlg);
    ExpectImage(*plat::CaptureWindow(dlg), "platform/tests/controls/golden/controls.png");
}

TEST_F(DialogTest, BorderedControlsAreSunkenWithOrWithoutThe3dLookStyle) {
    // IDD_ENTRY has DS_3DLOOK, IDD_KEYS not: a program of this age gets the
    // 3-D look either way.
    for (int id : {IDD_ENTRY, IDD_KEYS}) {
        SCOPED_TRACE(id);
        HWND dlg = Open(id);
        HWND edit = GetDlgItem(dlg, IDC_NAME);
        // The client edge takes the place of the plain border: the extended style is set and
        // WS_BORDER is gone.
        EXPECT_EQ(GetWindowLongA(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
        EXPECT_EQ(GetWindowLongA(edit, GWL_STYLE) & WS_BORDER, 0);
        DestroyWindow(dlg);
    }
}

INT_PTR CALLBACK RedStaticsProc(HWND, UINT msg, WPARAM wp, LPARAM) {
    static HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    if (msg == WM_INITDIALOG) return TRUE;
    // Colour messages of other controls, such as WM_CTLCOLOREDIT, get FALSE and so the default
    // colours, which is why the edit stays white in the test below.
    if (msg != WM_CTLCOLORSTATIC && msg != WM_CTLCOLORDLG) return FALSE;
    // The brush fills the background, but the cells behind text take the device context's
    // background colour, so both have to be red.
    SetBkColor(reinterpret_cast<HDC>(wp), RGB(255, 0, 0));
    // For colour messages the procedure's return value is itself the answer. The brush is only
    // lent, so one static brush serves every call.
    return reinterpret_cast<INT_PTR>(red);
}

TEST_F(DialogTest, ColourAnswersPaintTheBackgrounds) {
    HWND dlg = Open(IDD_KEYS, RedStaticsProc);
    UpdateWindow(dlg);
    const plat::Image image = *plat::CaptureWindow(dlg, true);
    RECT label;
    GetWindowRect(GetDlgItem(dlg, IDC_NAME), &label);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&label), 2);
    // The dialog's own background, and the "&Name:" static's, left of the edit.
    EXPECT_EQ(image.At(1, 1), 0xFF0000u);
    EXPECT_EQ(image.At(label.left - 2, label.top + 1), 0xFF0000u);
    // The edit keeps its window colour.
    EXPECT_EQ(image.At(label.left + 3, label.bottom - 3), 0xFFFFFFu);
}

// A DIALOG template in bytes: one static "Hi" with id 5.
std::vector<BYTE> SmallTemplate(WORD count = 1) {
    // The layout is packed, low byte first: WS_CHILD | WS_VISIBLE is 0x50000000 and becomes 00 00
    // 00 50. The header takes 22 bytes and the item 26, 48 in all. The count is written as given,
    // but one item follows whatever it says.
    std::vector<BYTE> t;
    auto word = [&](WORD v) {
        t.push_back(static_cast<BYTE>(v));
        t.push_back(static_cast<BYTE>(v >> 8));
    };
    auto dword = [&](DWORD v) {
        word(static_cast<WORD>(v));
        word(static_cast<WORD>(v >> 16));
    };
    dword(WS_POPUP | WS_CAPTION);
    dword(0);
    word(count);
    for (int v : {0, 0, 80, 30}) word(static_cast<WORD>(v));
    t.insert(t.end(), {0, 0, 'T', 0});  // no menu, default class, caption "T"
    dword(WS_CHILD | WS_VISIBLE);
    dword(0);
    for (int v : {2, 2, 40, 8, 5}) word(static_cast<WORD>(v));
    // The byte 0xFF announces a class ordinal, 0x0082 for a static; then come the text with its
    // zero and an empty creation data word.
    t.insert(t.end(), {0xFF, 0x82, 0x00, 'H', 'i', 0, 0, 0});
    return t;
}

TEST_F(DialogTest, MalformedTemplatesFailTheCreation) {
    const std::vector<BYTE> whole = SmallTemplate();
    HWND good = CreateDialogIndirectParamA(Self(), whole.data(), nullptr, RecordingProc, 0);
    // The whole template has to work first, or the failures below would prove nothing about the
    // cuts.
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(Text(GetDlgItem(good, 5)), "Hi");
    DestroyWindow(good);
    // Cut anywhere inside, the template held in a global block of that size.
    for (size_t size : {size_t{0}, size_t{3}, size_t{18}, size_t{21}, whole.size() - 1}) {
        // Of the 48 bytes, 3 end inside the style, 18 just before the menu byte, 21 before the
        // caption's zero, and 47 within the creation data word.
        SCOPED_TRACE(size);
        // Size 0 still needs an address, so one byte is allocated and none copied.
        HGLOBAL block = GlobalAlloc(GMEM_FIXED, size ? size : 1);
        void* bytes = GlobalLock(block);
        std::copy_n(whole.data(), size, static_cast<BYTE*>(bytes));
        EXPECT_EQ(CreateDialogIndirectParamA(Self(), bytes, nullptr, RecordingProc, 0), nullptr);
        // The modal call reports failure as -1, because 0 can be a dialog's own result.
        EXPECT_EQ(DialogBoxIndirectParamA(Self(), bytes, nullptr, RecordingProc, 0), -1);
        GlobalFree(block);
    }
    // More items counted than the block holds.
    const std::vector<BYTE> overcounted = SmallTemplate(3);
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, overcounted.size());
    std::copy(overcounted.begin(), overcounted.end(), static_cast<BYTE*>(GlobalLock(block)));
    EXPECT_EQ(CreateDialogIndirectParamA(Self(), GlobalLock(block), nullptr, RecordingProc, 0),
              nullptr);
    GlobalFree(block);
    EXPECT_EQ(CreateDialogParamA(Self(), MAKEINTRESOURCE(999), nullptr, RecordingProc, 0), nullptr);
}

TEST_F(DialogTest, ItemHelpers) {
    HWND dlg = Open(IDD_KEYS);
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    };
    // Blanks around a number are accepted. 4294967295 is the largest UINT and one more fails;
    // 2147483648 is one too many for a signed value.
    const Case cases[] = {
        {"42", FALSE, 42, TRUE},         {" -7 ", TRUE, static_cast<UINT>(-7), TRUE},
        {"-7", FALSE, 0, FALSE},         {"12a", FALSE, 0, FALSE},
        {"", FALSE, 0, FALSE},           {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE}, {"2147483648", TRUE, 0, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetDlgItemTextA(dlg, IDC_NAME, c.text);
        // Neither TRUE nor FALSE, so the check below fails if the call leaves it alone.
        BOOL ok = -1;
        EXPECT_EQ(GetDlgItemInt(dlg, IDC_NAME, &ok, c.isSigned), c.value);
        EXPECT_EQ(ok, c.translated);
    }
    // The UINT holds 4294967284; the TRUE flag makes it appear as -12.
    SetDlgItemInt(dlg, IDC_NAME, static_cast<UINT>(-12), TRUE);
    char text[16];
    EXPECT_EQ(GetDlgItemTextA(dlg, IDC_NAME, text, sizeof text), 3u);
    EXPECT_STREQ(text, "-12");
    CheckRadioButton(dlg, IDC_ONE, IDC_THREE, IDC_TWO);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_ONE), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_TWO), 1u);
    EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_THREE, BM_GETCHECK, 0, 0), 0);
    // The first tab stop has the focus; the template's default button is DM_GETDEFID's.
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_NAME));
    // The low word is the id, the high word says that there is one.
    EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    EXPECT_EQ(GetWindowLongPtrA(dlg, DWL_DLGPROC), reinterpret_cast<LONG_PTR>(RecordingProc));
}

}  // namespace
}  // namespace qxtest
