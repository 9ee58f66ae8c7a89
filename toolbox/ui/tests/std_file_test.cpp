// The standard file dialogs driven as a user does, in both looks: default
// extensions by file type, the filter function over the file list and over
// the chosen file, the templates' extras, the overwrite question, one
// dialog at a time; and the reply's FileSpec read by a Python script
// written from the record's description.
#include "toolbox/std_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/library_state.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "sound_fixture.h"
#include "ui/std_file_internal.h"
#include "win/combo_boxes.h"
#include "win/list_boxes.h"
#include "win/windows.h"

namespace qxtest {
namespace {

using qxtools::stdfile::FilterPair;

const unsigned char kNoPrompt[] = {0};

// The buffer starts zeroed, so a window without text gives an empty string. A text longer than 511
// characters comes back cut.
std::string TextOf(HWND w) {
    char buf[512] = {};
    GetWindowTextA(w, buf, sizeof buf);
    return buf;
}

// The message box's texts (its statics and buttons).
std::string BoxText(HWND box) {
    // Walks the box's direct children in sibling order and puts "|" after each text, so a search
    // for a phrase cannot match across two controls.
    std::string all;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        all += TextOf(c) + "|";
    return all;
}

// The record's bytes read by the script, which checks them against the
// path chosen; what it prints.
std::string ReadBySpecReader(const FileSpec& spec, const std::string& chosen, int* status) {
    const std::string file = testing::TempDir() + "file_spec.bin";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the script opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(spec.bytes), kFileSpecSize);
    // The single quotes keep the shell from treating the backslashes in the chosen path as
    // escapes. A path that itself holds a single quote would end the argument early.
    FILE* p =
        popen((std::string(QX_FILE_SPEC_READER) + " " + file + " '" + chosen + "'").c_str(), "r");
    std::string out;
    char buf[256];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    *status = p ? pclose(p) : -1;
    return out;
}

// Byte 0 is the length and no terminator is needed, so the length is passed explicitly: 3, 'a',
// 'b', 'c' gives "abc".
std::string Pascal(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Rejects names beginning with "x".
Boolean RejectX(FileFilterParams* p) {
    // The length is tested first, so the first character is read only when the name has one. A
    // true result means the file is left out.
    return p->ioNamePtr[0] > 0 && (p->ioNamePtr[1] == 'x' || p->ioNamePtr[1] == 'X');
}

// Fixture for the dialog tests. A test first registers with Expect what the user will do in the
// window of a given title, then calls Run, which returns only when the dialog is over. The action
// therefore runs in the middle of Run, and registering it afterwards would be too late.
class StdFile : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        std::filesystem::create_directories(host("DOCS\\SUB"));
        // old.TAB is there for the replace question, keep.QZ3 passes RejectX, and the two names
        // with "x" are refused by it.
        for (const char* f :
             {"DOCS\\old.TAB", "DOCS\\keep.QZ3", "DOCS\\xray.QZ3", "DOCS\\xmas.QZ3"})
            std::ofstream(host(f)) << "x";
        // Names typed without a folder resolve against the current directory, so the tests can
        // expect paths under C:\DOCS\.
        ASSERT_TRUE(SetCurrentDirectoryA("C:\\DOCS"));
        // UseWindows changes this library-wide flag, so its value is kept here and put back in
        // TearDown, before the base class takes its own state down.
        version4_ = qxtools::Library().version4OrLater;
    }
    void TearDown() override {
        qxtools::Library().version4OrLater = version4_;
        SoundTest::TearDown();
    }
    // Sets the platform's kind and the library's flag together, since a test of one look needs
    // both to agree. The flag is false for Win32s and true for any other kind.
    void UseWindows(plat::WindowsKind kind) {
        plat::SetWindowsKind(kind);
        qxtools::Library().version4OrLater = kind != plat::WindowsKind::Win32s;
    }
    // The user types into the name field and presses Enter.
    static Action Enter(std::string text) {
        // The text is captured by value because the action runs later, inside Run, when the
        // argument of Enter is long gone.
        return [text](HWND dialog) {
            SetDlgItemTextA(dialog, edt1, text.c_str());
            // The key press carries no window, so the focus has to be in the name field before
            // Enter is pressed.
            SetFocus(GetDlgItem(dialog, edt1));
            plat::PressKey(VK_RETURN);
        };
    }
    // Turns the C strings into length-prefixed ones and makes the call. The length is stored in
    // one byte, so prompt and defaultName may have at most 255 characters.
    StdFileReply Run(int16_t kind, const char* prompt, const char* defaultName, LPCSTR filters,
                     int32_t index, int32_t templateId, FileFilterProc filter = nullptr,
                     StdFileHookProc hook = nullptr) {
        unsigned char p[256], d[256];
        p[0] = static_cast<unsigned char>(std::strlen(prompt));
        std::memcpy(p + 1, prompt, p[0]);
        d[0] = static_cast<unsigned char>(std::strlen(defaultName));
        std::memcpy(d + 1, defaultName, d[0]);
        StdFileReply reply;
        // Filling the reply with 0xAA first means that a field found to be zero afterwards was
        // really written by the call, and was not zero by chance.
        std::memset(&reply, 0xAA, sizeof reply);
        ML_StdFile(kind, qxtools::Library().resourceInstance, window_, p, d, filter, index, filters,
                   hook, &reply, templateId);
        return reply;
    }

  private:
    // The library's version4OrLater as it was before the test changed it.
    bool version4_ = true;
};

TEST_F(StdFile, SavingAddsTheExtensionOfTheChosenTypeInBothLooks) {
    struct Case {
        plat::WindowsKind kind;
        const char* title;  // of the dialog
        const char* typed;
        int32_t type;  // of list 33 (from 1)
        const char* chosen;
    };
    // A name without a dot gets the extension of the chosen type, so "report" becomes report.TAB
    // for type 1 and report.CSV for type 2. A name that already has one, such as "notes.txt" or
    // "a.b", stays as typed.
    const Case cases[] = {
        {plat::WindowsKind::NT4, "Export", "report", 1, "report.TAB"},
        {plat::WindowsKind::NT4, "Export", "notes.txt", 1, "notes.txt"},
        {plat::WindowsKind::NT4, "Export", "report", 2, "report.CSV"},
        {plat::WindowsKind::Win32s, "Export", "report", 1, "report.TAB"},
        {plat::WindowsKind::Win32s, "Export", "a.b", 1, "a.b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.chosen);
        UseWindows(c.kind);
        Expect(c.title, Enter(c.typed));
        const StdFileReply reply = Run(kStdFileSave, "Export", "", MAKEINTRESOURCE(33), c.type, 0);
        ASSERT_EQ(reply.good, 1);
        EXPECT_EQ(reply.copy, 0);
        EXPECT_EQ(Pascal(FileSpecName(&reply.spec)), c.chosen);
        EXPECT_EQ(FileSpecKind(&reply.spec), kFileSpecLocal);
        // Run filled these bytes with 0xAA, so zero here shows that the call set them.
        EXPECT_EQ(reply.spec.bytes[256], 0);
        EXPECT_EQ(reply.spec.bytes[265], 0);
        EXPECT_EQ(FileSpecFolder(&reply.spec), "C:\\DOCS\\");
        int status = 0;
        // The script gets the record and the full path, for example C:\DOCS\report.TAB, and its
        // output is shown only when its exit status is not 0.
        const std::string read =
            ReadBySpecReader(reply.spec, std::string("C:\\DOCS\\") + c.chosen, &status);
        EXPECT_EQ(status, 0) << read;
    }
}

TEST_F(StdFile, TheTitleComesFromThePromptOrTheTemplatesString) {
    struct Case {
        plat::WindowsKind kind;
        const char* prompt;
        int32_t templateId;
        const char* title;
    };
    // A prompt that isn't empty wins over the template: 4000 alone gives "Open File", but with
    // "Pick one" the prompt becomes the title.
    const Case cases[] = {
        {plat::WindowsKind::NT4, "", 4000, "Open File"},
        {plat::WindowsKind::NT4, "Pick one", 4000, "Pick one"},
        {plat::WindowsKind::NT4, "", 5037, "Save a Copy"},
        {plat::WindowsKind::Win32s, "", 4003, "Open Damaged File"},  // the template's caption
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        UseWindows(c.kind);
        // The cancel is posted, not sent, so the dialog handles it after this action has returned.
        Expect(c.title, [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
        EXPECT_EQ(Run(0, c.prompt, "", MAKEINTRESOURCE(4), 1, c.templateId).good, 0);
    }
    // A reply that is not good would also result if no dialog had opened, so this check is what
    // shows that each title appeared.
    EXPECT_TRUE(AllExpectationsMet());
}

// Under the Win32s kind the full template shows, centred, with its extra
// button, and names the filter function rejects are missing from the list.
TEST_F(StdFile, TheOlderLooksListIsFilteredAndAChosenFileCheckedAgain) {
    UseWindows(plat::WindowsKind::Win32s);
    Expect("Open File", [&](HWND dialog) {
        std::vector<std::string> listed;
        HWND list = GetDlgItem(dialog, lst1);
        for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
            char name[64] = "";
            SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(name));
            listed.push_back(name);
        }
        // RejectX takes out xray.QZ3 and xmas.QZ3. It would let old.TAB through, so that name is
        // missing because of the file type's pattern.
        EXPECT_EQ(listed, std::vector<std::string>{"keep.QZ3"});
        EXPECT_NE(GetDlgItem(dialog, 1034), nullptr);  // "&Hosts..."
        RECT r;
        GetWindowRect(dialog, &r);
        EXPECT_EQ(r.left, (1024 - (r.right - r.left)) / 2);
        // Typing the name goes round the filtered list, so only the second check, on the chosen
        // file, can refuse it.
        Enter("xray.QZ3")(dialog);
    });
    std::string box;
    // The message box carries the refused file's name as its title, which is why it needs an
    // expectation of its own.
    Expect("xray.QZ3", [&](HWND b) {
        box = BoxText(b);
        plat::PressKey(VK_RETURN);
    });
    const StdFileReply reply =
        Run(kStdFileCheckAfter, "Open File", "", MAKEINTRESOURCE(4), 1, 4000, RejectX);
    // Once the box is answered the whole call ends without a file; the dialog does not come back
    // for another choice.
    EXPECT_EQ(reply.good, 0);
    EXPECT_NE(box.find("Cannot open file."), std::string::npos) << box;
    EXPECT_TRUE(AllExpectationsMet());
}

TEST_F(StdFile, OneDialogAtATime) {
    UseWindows(plat::WindowsKind::NT4);
    Expect("Open File", [&](HWND dialog) {
        // This call is made while the outer dialog is still open. It must come back at once with
        // good 0, and no action is registered for a "Second" window. The outer dialog then still
        // has to work normally.
        EXPECT_EQ(Run(0, "Second", "", MAKEINTRESOURCE(4), 1, 0).good, 0);
        Enter("keep.QZ3")(dialog);
    });
    const StdFileReply reply = Run(0, "Open File", "", MAKEINTRESOURCE(4), 1, 4000);
    EXPECT_EQ(reply.good, 1);
    EXPECT_EQ(Pascal(FileSpecName(&reply.spec)), "keep.QZ3");
}

TEST_F(StdFile, OpenNewTakesANewNameAfterTheCreateQuestion) {
    UseWindows(plat::WindowsKind::NT4);
    Expect("Open New or Existing File", Enter("fresh"));
    std::string box;
    // The question has the same title as the dialog, so the two expectations depend on their
    // order: the first types the name, the second answers the box.
    Expect("Open New or Existing File", [&](HWND b) {
        box = BoxText(b);
        plat::PressKey('Y');
    });
    const StdFileReply reply = Run(0, "", "", MAKEINTRESOURCE(4), 1, 4002);
    EXPECT_EQ(reply.good, 1);
    EXPECT_EQ(Pascal(FileSpecName(&reply.spec)), "fresh.QZ3");
    EXPECT_NE(box.find("create"), std::string::npos) << box;
}

// The caller's hook reads its check box in the Explorer look's child
// dialog when the file is chosen.
UINT_PTR CALLBACK ReadCheckBox(HWND child, UINT message, WPARAM, LPARAM lParam) {
    // Adding 10 tells the outcomes apart: 0 means the hook never saw the file being chosen, 10 an
    // unchecked box and 11 a checked one. The value is stored on the parent because the hook is
    // given the template's child dialog, while the test looks at the outer one.
    if (message == WM_NOTIFY && reinterpret_cast<OFNOTIFYA*>(lParam)->hdr.code == CDN_FILEOK)
        SetWindowLongPtrA(GetParent(child), GWLP_USERDATA,
                          LONG_PTR(IsDlgButtonChecked(child, 1039) + 10));
    // Zero leaves the message to the dialog's default handling, so the chosen file is accepted.
    return 0;
}

TEST_F(StdFile, TheTemplatesExtrasSitInTheExplorerDialog) {
    UseWindows(plat::WindowsKind::NT4);
    LONG_PTR seen = 0;
    Expect("Import Picture", [&](HWND dialog) {
        // The template's controls sit in a child dialog, not in the dialog itself, so the child is
        // found by looking for the one that owns control 1039.
        HWND child = GetWindow(dialog, GW_CHILD);
        while (child && !GetDlgItem(child, 1039)) child = GetWindow(child, GW_HWNDNEXT);
        ASSERT_NE(child, nullptr);
        CheckDlgButton(child, 1039, BST_CHECKED);
        SetDlgItemTextA(dialog, edt1, "keep.QZ3");
        // Sent, not posted, so the hook has run by the time this returns and the next line can
        // read what it stored.
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        seen = GetWindowLongPtrA(dialog, GWLP_USERDATA);
    });
    EXPECT_EQ(Run(0, "", "", MAKEINTRESOURCE(4), 1, 4005, nullptr, ReadCheckBox).good, 1);
    EXPECT_EQ(seen, 11);
    Expect("Save a Copy", [&](HWND dialog) {
        HWND child = GetWindow(dialog, GW_CHILD);
        while (child && !GetDlgItem(child, 0x472)) child = GetWindow(child, GW_HWNDNEXT);
        EXPECT_NE(child, nullptr);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(Run(kStdFileSave, "", "", MAKEINTRESOURCE(4), 1, 5037).good, 0);
}

// The Explorer look: a new file type gives its extension.
TEST_F(StdFile, ATypeChangeChangesTheDefaultExtension) {
    UseWindows(plat::WindowsKind::NT4);
    Expect("Export", [&](HWND dialog) {
        // The index counts from 0, so 4 is the fifth type. CB_SETCURSEL does not notify the
        // parent, so the test sends CBN_SELCHANGE itself, as a user's choice would.
        SendDlgItemMessageA(dialog, cmb1, CB_SETCURSEL, 4, 0);  // "DIF (*.DIF)"
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE),
                     LPARAM(GetDlgItem(dialog, cmb1)));
        Enter("table")(dialog);
    });
    const StdFileReply reply = Run(kStdFileSave, "Export", "", MAKEINTRESOURCE(33), 1, 0);
    EXPECT_EQ(Pascal(FileSpecName(&reply.spec)), "table.DIF");
}

TEST_F(StdFile, SFCheckNewFileWarnsAcceptsAndAsks) {
    UseWindows(plat::WindowsKind::Win32s);
    struct Check {
        const char* typed;
        // With no answer, no box is expected: the collected text stays empty, and searching it for
        // "" succeeds.
        const char* answer;  // the key for the message box, or none
        bool result;
        const char* box;  // found in the box's text
    };
    const Check steps[] = {
        {"*.TAB", "\r", false, "*.TAB\nThis file name is not valid."},
        {"brandnew", nullptr, true, ""},
        {"old", "Y", true, "C:\\DOCS\\OLD.TAB already exists."},
        {"old", "N", false, "Do you want to replace it?"},
    };
    // SFCheckNewFile needs the open dialog, so all steps run inside this action. Each message box
    // is also titled "Export", so its expectation is registered just before the call that raises
    // it.
    Expect("Export", [&](HWND dialog) {
        for (const Check& s : steps) {
            SCOPED_TRACE(s.typed);
            SetDlgItemTextA(dialog, edt1, s.typed);
            std::string box;
            if (s.answer)
                Expect("Export", [&](HWND b) {
                    box = BoxText(b);
                    // Letters have the same value as their virtual-key codes, so 'Y' and 'N' can
                    // be passed on directly.
                    plat::PressKey(s.answer[0] == '\r' ? VK_RETURN : s.answer[0]);
                });
            EXPECT_EQ(SFCheckNewFile(dialog), s.result);
            EXPECT_NE(box.find(s.box), std::string::npos) << box;
        }
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(Run(kStdFileSave, "Export", "", MAKEINTRESOURCE(33), 1, 0).good, 0);
    EXPECT_EQ(SFCheckNewFile(window_), false);  // no dialog open
    EXPECT_TRUE(AllExpectationsMet());
}

TEST_F(StdFile, ReplaceQuestionsTakeThePathOnlyForOnePlaceholder) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // The path replaces the placeholder only if the text has exactly one %s and no other percent
    // sign. Otherwise the text is kept unchanged and the path follows after a space, so "%s%s"
    // gives "%s%s C:\A.TAB".
    const Case cases[] = {
        {"%s already exists.", "C:\\A.TAB already exists."},
        {"%s%s", "%s%s C:\\A.TAB"},
        {"Replace %d?", "Replace %d? C:\\A.TAB"},
        {"Replace it?", "Replace it? C:\\A.TAB"},
        {"%s is 100%% full", "%s is 100%% full C:\\A.TAB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qxtools::stdfile::ReplaceQuestion(c.text, "C:\\A.TAB"), c.shown) << c.text;
}

TEST_F(StdFile, DefaultExtensionsAndWhenANameGetsOne) {
    const std::vector<FilterPair> database = {{"Db", "*.QZ3;*.QX"}, {"All", "*.*"}};
    // Only the first pattern counts and its extension is cut to four characters, so "*.HTML5;*.X"
    // gives "HTML". A wildcard in the extension, or a pattern with no extension, gives none.
    const std::vector<FilterPair> export_ = {{"Tab", "*.TAB"},
                                             {"Long", "*.HTML5;*.X"},
                                             {"Mixed", "*.T?B"},
                                             {"Bare", "README"},
                                             {"All", "*.*"}};
    struct Ext {
        const std::vector<FilterPair>* pairs;
        size_t n;
        bool older;
        const char* current;
        const char* extension;
    };
    // For "*.*" the newer look gives no extension even when one is current, while the older look
    // keeps the current "TAB". With none current, the older look gives "QZ3" for the first list
    // and nothing for the other.
    const Ext extensions[] = {
        {&export_, 0, false, "", "TAB"},  {&export_, 1, false, "", "HTML"},
        {&export_, 2, false, "", ""},     {&export_, 3, false, "", ""},
        {&export_, 4, false, "", ""},     {&export_, 4, true, "", ""},
        {&database, 0, false, "", "QZ3"}, {&database, 1, false, "QZ3", ""},
        {&database, 1, true, "", "QZ3"},  {&database, 1, true, "TAB", "TAB"},
    };
    for (const Ext& e : extensions)
        EXPECT_EQ(qxtools::stdfile::DefaultExtension(*e.pairs, e.n, e.older, e.current),
                  e.extension)
            << e.n << " " << e.older;

    struct Name {
        const char* typed;
        const char* result;
    };
    // Only a dot after the last separator counts as an extension, so C:\my.dir\report still gets
    // .TAB, and a slash separates as well as a backslash. Names with wildcards, a bare drive and
    // folders stay unchanged; SUB is known to be a folder because SetUp created it.
    const Name names[] = {
        {"C:\\DOCS\\report", "C:\\DOCS\\report.TAB"},
        {"C:\\DOCS\\report.txt", "C:\\DOCS\\report.txt"},
        {"C:\\my.dir\\report", "C:\\my.dir\\report.TAB"},
        {"C:\\DOCS\\", "C:\\DOCS\\"},
        {"C:\\DOCS\\SUB", "C:\\DOCS\\SUB"},  // an existing folder
        {"C:", "C:"},
        {"C:\\DOCS\\*.x", "C:\\DOCS\\*.x"},
        {"C:\\DOCS/report", "C:\\DOCS/report.TAB"},
    };
    for (const Name& n : names)
        EXPECT_EQ(qxtools::stdfile::WithExtension(n.typed, "TAB"), n.result) << n.typed;
    // An empty extension must not leave a trailing dot.
    EXPECT_EQ(qxtools::stdfile::WithExtension("report", ""), "report");
}

TEST_F(StdFile, FilterTextsAreTheDescriptionsBeforeTheirPatterns) {
    struct Case {
        LPCSTR list;
        int32_t index;
        const char* text;
    };
    // The list may be a resource number or the text itself, where the literal's own terminator
    // supplies the second zero that ends it. Indexes count from 1, and one past the end gives an
    // empty text.
    const Case cases[] = {
        {MAKEINTRESOURCE(33), 3, "SYLK"},
        {MAKEINTRESOURCE(33), 1, "Tab-Separated Text"},
        {MAKEINTRESOURCE(31), 1, "All Available"},
        {MAKEINTRESOURCE(1), 1, "Orlesk Initialization File"},  // no "("
        {"Plain(*.X)\0*.X\0", 1, "Plain"},
        {MAKEINTRESOURCE(4), 3, ""},
        {MAKEINTRESOURCE(99), 1, ""},  // no such list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Left unset on purpose of the check: for a missing list or entry the call must still
        // write a zero length, or Pascal would read whatever was there.
        Str255 text;
        ML_SFGetFilterText(qxtools::Library().resourceInstance, c.list, c.index, text);
        EXPECT_EQ(Pascal(text), c.text);
    }
}

}  // namespace
}  // namespace qxtest
