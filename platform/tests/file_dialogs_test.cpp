// The Open and Save As dialogs driven as a user does: typed names, folders
// and patterns, the prompts, the caller's buffers, the hook's notifications
// and messages, and a child template; results checked against Python's
// ntpath.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plat/ui.h"
#include "qxtest/desktop.h"
#include "qxtest/images.h"
#include "win/combo_boxes.h"
#include "win/commdlg.h"
#include "win/dialogs.h"
#include "win/files.h"
#include "win/input.h"
#include "win/list_boxes.h"
#include "win/modules.h"
#include "win/resources.h"
#include "win/user.h"

namespace {

// Pairs of label and pattern, each ended by a zero; the literal's own zero adds the empty string
// that ends the list. nFilterIndex counts the pairs from 1, so 2 is the text files.
constexpr char kFilter[] =
    "Tab-Separated Text (*.TAB)\0*.TAB\0Text (*.TXT)\0*.TXT\0All Files (*.*)\0*.*\0";

// Holds one OPENFILENAMEA with its buffers and a small folder tree. The dialog call returns only
// when the dialog has closed, so a test queues its steps with Expect first, then makes the call,
// then checks the buffers. A message box has the same title as its dialog and takes a step of its
// own.
class FileDialogs : public qxtest::Desktop {
  protected:
    void SetUp() override {
        Desktop::SetUp();
        std::filesystem::create_directories(host("WORK\\SUB"));
        // One file for each of the first two filters, and one in the subfolder, so a list shows at
        // once which type and folder are in force.
        for (const char* f : {"WORK\\data.tab", "WORK\\notes.txt", "WORK\\SUB\\inner.txt"})
            std::ofstream(host(f)) << "x";
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        // The results land in the fixture's own arrays. What file holds before the call is also
        // the name the dialog starts with, so it must be a terminated string.
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = sizeof title;
        ofn.lpstrInitialDir = "C:\\WORK";
    }
    // The user types into the name field (it has the focus) and presses Enter.
    static Action Enter(std::string text) {
        // The text is captured by value because the action runs later, inside the dialog call,
        // when the caller's string may be gone.
        return [text](HWND) {
            plat::PressKey(VK_END);
            // Forty presses clear at most 40 characters. A longer text left by an earlier step
            // would keep its beginning in front of the new name.
            for (int i = 0; i < 40; ++i) plat::PressKey(VK_BACK);
            plat::Type(text);
            plat::PressKey(VK_RETURN);
        };
    }
    static Action Key(int vk) {
        return [vk](HWND) { plat::PressKey(vk); };
    }
    static std::string TextOf(HWND w) {
        // A text of more than 511 characters is cut here.
        char buf[512] = {};
        GetWindowTextA(w, buf, sizeof buf);
        return buf;
    }
    // The message box's text (its static).
    static std::string BoxText(HWND box) {
        std::string all;
        // Joins the texts of all direct children, buttons too, so the tests search the result for
        // a part and do not compare the whole.
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            all += TextOf(c) + "|";
        return all;
    }
    OPENFILENAMEA ofn{};
    char file[MAX_PATH] = "";
    char title[64] = "";
};

TEST_F(FileDialogs, OpenReturnsTheTypedFileWithItsOffsetsAndRefusesAMissingOne) {
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    std::string refusal;
    Expect("Open", Enter("missing.tab"));
    // The missing file brings up a message box, and this step handles it. Return closes the box,
    // and the dialog is still open for the next name.
    Expect("Open", [&](HWND box) {
        refusal = BoxText(box);
        plat::PressKey(VK_RETURN);
    });
    Expect("Open", Enter("data.tab"));
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_TRUE(AllExpectationsMet());
    EXPECT_NE(refusal.find("missing.tab\nThis file cannot be found."), std::string::npos)
        << refusal;
    EXPECT_STREQ(file, "C:\\WORK\\data.tab");
    // The folder "C:\WORK\" has 8 characters, so the name starts at 8; "data." adds 5, so the
    // extension starts at 13.
    EXPECT_EQ(ofn.nFileOffset, 8);
    EXPECT_EQ(ofn.nFileExtension, 13);
    EXPECT_STREQ(title, "data.tab");
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogs, SeveralQuotedNamesComeBackAfterTheirFolder) {
    ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
    // One missing name is enough to refuse the whole selection; the next step closes the message
    // and the one after it types two names that exist.
    Expect("Open", Enter("\"data.tab\" \"nothing.txt\""));
    Expect("Open", Key(VK_RETURN));
    Expect("Open", Enter("\"data.tab\" \"notes.txt\""));
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    // The folder takes 7 characters and a zero, the names 8 and 9 with a zero each, and one more
    // zero ends the list: 28. The explicit length makes the comparison go past the inner zeros.
    EXPECT_EQ(std::string(file, 28), std::string("C:\\WORK\0data.tab\0notes.txt\0\0", 28));
    EXPECT_EQ(ofn.nFileOffset, 8);
}

TEST_F(FileDialogs, TypedFoldersAreEnteredAndPatternsBecomeTheFilter) {
    // The label "Typed" and its zero fill the first 6 bytes and the pattern after them starts out
    // empty. The dialog stores the typed pattern there, which is why the check below reads from
    // custom + 6.
    char custom[64] = "Typed\0";
    ofn.lpstrCustomFilter = custom;
    ofn.nMaxCustFilter = sizeof custom;
    ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR;
    std::string shown;
    Expect("Open", Enter("SUB"));
    Expect("Open", [&](HWND dlg) {
        // Read before anything is typed, so it shows where the previous step's "SUB" led.
        shown = TextOf(GetDlgItem(dlg, stc1));
        Enter("*.TXT")(dlg);
    });
    Expect("Open", [&](HWND dlg) {
        // The pattern stays in the name field after it has become the filter, and Enter has to
        // clear it.
        EXPECT_EQ(TextOf(GetDlgItem(dlg, edt1)), "*.TXT");
        Enter("inner.txt")(dlg);
    });
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(shown, "C:\\WORK\\SUB");
    EXPECT_STREQ(file, "C:\\WORK\\SUB\\inner.txt");
    EXPECT_STREQ(custom + 6, "*.TXT");
}

TEST_F(FileDialogs, SaveAddsTheDefaultExtensionAndAsksBeforeReplacing) {
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_EXPLORER;
    // Given without a dot. It is added as written, so the question says "data.TAB" although the
    // file on disk is data.tab.
    ofn.lpstrDefExt = "TAB";
    std::string question;
    Expect("Save As",
           Enter("data"));  // "data.TAB" names the existing data.tab: the replace question
    Expect("Save As", [&](HWND box) {
        question = BoxText(box);
        // Answers No, which leads back to the dialog for another name and leaves the existing file
        // alone.
        plat::PressKey('N');
    });
    Expect("Save As", Enter("report"));
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_NE(question.find("C:\\WORK\\data.TAB already exists."), std::string::npos) << question;
    EXPECT_STREQ(file, "C:\\WORK\\report.TAB");
    // 8 characters of folder and 7 of "report." put the extension at 15.
    EXPECT_EQ(ofn.nFileExtension, 15);
}

// Programs that ask their own questions read the library's texts: the
// replace question takes the path, the invalid-name message follows it.
TEST_F(FileDialogs, TheLibraryHoldsTheReplaceAndInvalidNameTexts) {
    HMODULE library = LoadLibraryA("COMDLG32.DLL");
    ASSERT_TRUE(library);
    char replace[256], invalid[256];
    // LoadStringA returns 0 when there is no such string, so the assertions keep the searches
    // below from reading unset buffers.
    ASSERT_GT(LoadStringA(library, 257, replace, sizeof replace), 0);
    ASSERT_GT(LoadStringA(library, 393, invalid, sizeof invalid), 0);
    EXPECT_NE(std::strstr(replace, "%s"), nullptr);
    // The path has to come first in this text, while in the replace question it may stand
    // anywhere.
    EXPECT_EQ(std::string(invalid).substr(0, 2), "%s");
    FreeLibrary(library);
}

TEST_F(FileDialogs, CancelInvalidNamesAndShortBuffers) {
    ofn.Flags = OFN_EXPLORER;
    std::string message;
    // The character | is not allowed in a file name, so a message box follows, and its text is
    // kept for the check after the call.
    Expect("Save As", Enter("bad|name"));
    Expect("Save As", [&](HWND box) {
        message = BoxText(box);
        plat::PressKey(VK_RETURN);
    });
    Expect("Save As", Enter(std::string(300, 'x')));  // longer than MAX_PATH
    Expect("Save As", Key(VK_RETURN));
    // Both refused names left the dialog open, so it takes Escape to end it. The call then returns
    // false with an extended error of 0, which tells a cancel from a failure.
    Expect("Save As", Key(VK_ESCAPE));
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_TRUE(AllExpectationsMet());
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_NE(message.find("bad|name\nThis file name is not valid."), std::string::npos) << message;

    char small[10];
    ofn.lpstrFile = small;
    ofn.nMaxFile = sizeof small;
    // The array is uninitialized and the dialog reads its first name from it.
    small[0] = '\0';
    Expect("Save As", Enter("report.tab"));
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), DWORD{FNERR_BUFFERTOOSMALL});
    // When the buffer is too small, its first two bytes receive the size needed, low byte first.
    // The path has 18 characters, so with the zero this is 19; sizeof counts the zero as well.
    EXPECT_EQ(static_cast<unsigned char>(small[0]) | static_cast<unsigned char>(small[1]) << 8,
              sizeof "C:\\WORK\\report.tab");
}

// What the hook saw, and how it answers.
struct HookLog {
    // Messages in the order in which they came; a CDN_FILEOK entry also carries the path offered.
    std::vector<std::string> seen;
    // How many times CDN_FILEOK is still to be refused.
    int refusals = 1;
    std::string spec;
};
// Global because the hook is a plain function and cannot capture a test's locals. It outlives a
// test, so the test that uses it resets it first.
HookLog hookLog;

// The hook belongs to a child dialog inside the Explorer-style one. Notifications arrive at the
// child, while the CDM messages have to go to its parent.
UINT_PTR CALLBACK Hook(HWND child, UINT msg, WPARAM, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        hookLog.seen.push_back("WM_INITDIALOG");
        return TRUE;
    }
    if (msg != WM_NOTIFY) return FALSE;
    // Only WM_NOTIFY carries this structure in lp, so the cast has to stay behind the check above.
    const auto* n = reinterpret_cast<const OFNOTIFYA*>(lp);
    HWND dlg = GetParent(child);
    switch (n->hdr.code) {
        // The test types no name at all: "report" and the extension "TXT" set here are what make
        // up C:\WORK\report.TXT.
        case CDN_INITDONE:
            hookLog.seen.push_back("CDN_INITDONE");
            SendMessageA(dlg, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>("report"));
            SendMessageA(dlg, CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>("TXT"));
            break;
        case CDN_FOLDERCHANGE:
            hookLog.seen.push_back("CDN_FOLDERCHANGE");
            break;
        case CDN_FILEOK: {
            hookLog.seen.push_back(std::string("CDN_FILEOK ") + n->lpOFN->lpstrFile);
            char spec[64];
            // Fetches the text as it stands in the name field, "report", while lpstrFile already
            // has the folder and the extension.
            SendMessageA(dlg, CDM_GETSPEC, sizeof spec, reinterpret_cast<LPARAM>(spec));
            hookLog.spec = spec;
            // A dialog procedure hands back a notification's answer through DWL_MSGRESULT and
            // returns TRUE to make it count; nonzero refuses the file. With refusals at 1 the
            // first call stores 1 and the second, finding 0, stores 0.
            SetWindowLongPtrA(child, DWL_MSGRESULT, hookLog.refusals-- > 0 ? 1 : 0);
            return TRUE;
        }
        default:
            break;
    }
    return FALSE;
}

TEST_F(FileDialogs, TheHookIsToldAndAnsweredAndCanRefuse) {
    hookLog = HookLog{};
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK;
    ofn.lpfnHook = Hook;
    Expect("Save As", Key(VK_RETURN));  // refused: the dialog stays
    Expect("Save As", Key(VK_RETURN));
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(file, "C:\\WORK\\report.TXT");
    EXPECT_EQ(hookLog.spec, "report");
    // The two equal entries at the end are the refused attempt and the accepted one.
    EXPECT_EQ(hookLog.seen,
              (std::vector<std::string>{"WM_INITDIALOG", "CDN_INITDONE", "CDN_FOLDERCHANGE",
                                        "CDN_FILEOK C:\\WORK\\report.TXT",
                                        "CDN_FILEOK C:\\WORK\\report.TXT"}));
}

// A dialog template in memory: the dialog, then its items (class by atom).
struct Item {
    DWORD style;
    // Written out in this order as 16-bit words, so there must be exactly five values.
    std::vector<int> at;  // x, y, cx, cy, id
    WORD atom;            // 0x80 button, 0x81 edit, 0x82 static, 0x83 list box, 0x85 combo box
    const char* text;
};
// Lays the template out by hand: numbers low byte first, strings of single bytes, and no padding
// between items. No font fields are written, so the style must not contain DS_SETFONT.
std::vector<BYTE> TemplateBytes(DWORD style, int cx, int cy, const char* caption,
                                const std::vector<Item>& items) {
    std::vector<BYTE> t;
    auto dword = [&](DWORD v) {
        for (int i = 0; i < 4; ++i) t.push_back(static_cast<BYTE>(v >> (8 * i)));
    };
    auto word = [&](WORD v) {
        t.push_back(static_cast<BYTE>(v));
        t.push_back(static_cast<BYTE>(v >> 8));
    };
    auto text = [&](const char* s) {
        while (*s) t.push_back(static_cast<BYTE>(*s++));
        t.push_back(0);
    };
    dword(style);
    dword(0);
    // The reader learns from this count how many items follow.
    word(static_cast<WORD>(items.size()));
    for (int v : {0, 0, cx, cy}) word(static_cast<WORD>(v));
    t.push_back(0);  // no menu
    t.push_back(0);  // dialog class
    text(caption);
    for (const Item& item : items) {
        dword(WS_CHILD | WS_VISIBLE | item.style);
        dword(0);
        for (int v : item.at) word(static_cast<WORD>(v));
        // 0xFF announces that the class is given as an atom and not as a name.
        t.push_back(0xFF);
        word(item.atom);
        text(item.text);
        // No creation data for the control.
        word(0);
    }
    return t;
}

// A child template: DS_CONTROL, one auto check box.
std::vector<BYTE> ChildTemplate() {
    // DS_CONTROL lets Tab move from the outer dialog into this one's controls. The test finds the
    // check box by its id, 1040.
    return TemplateBytes(WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_3DLOOK, 267, 20, "",
                         {{WS_TABSTOP | BS_AUTOCHECKBOX,
                           {7, 4, 120, 10, 1040},
                           0x80,
                           "Store only a &reference"}});
}

UINT_PTR CALLBACK QuietHook(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG;
}

TEST_F(FileDialogs, AChildTemplateSitsBelowTheStandardControlsAndIsReachedByTab) {
    // Has to live until the dialog call returns, since ofn holds only a pointer to its bytes.
    const std::vector<BYTE> child = ChildTemplate();
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE | OFN_FILEMUSTEXIST;
    // With OFN_ENABLETEMPLATEHANDLE this field holds the template in memory and not a module,
    // hence the casts.
    ofn.hInstance = reinterpret_cast<HINSTANCE>(const_cast<BYTE*>(child.data()));
    ofn.lpfnHook = QuietHook;
    HWND check = nullptr;
    Expect("Open", [&](HWND dlg) {
        // The child dialog made from the template has the standard dialog class, which sets it
        // apart from the controls around it.
        HWND box = FindWindowExA(dlg, nullptr, "#32770", nullptr);
        ASSERT_TRUE(box);
        check = GetDlgItem(box, 1040);
        RECT checkAt, cancelAt;
        GetWindowRect(check, &checkAt);
        GetWindowRect(GetDlgItem(dlg, IDCANCEL), &cancelAt);
        EXPECT_GE(checkAt.top, cancelAt.bottom);
        qxtest::ExpectImage(*plat::CaptureWindow(dlg),
                            "platform/tests/golden/file_dialog_explorer.png");
        plat::PressKey(VK_TAB);  // from the name past the type list, OK and Cancel, one key a round
    });
    // With the Tab pressed above this makes four: type list, OK, Cancel, check box. Space then
    // ticks the box.
    Expect("Open", Key(VK_TAB));
    Expect("Open", Key(VK_TAB));
    Expect("Open", Key(VK_TAB));
    Expect("Open", Key(VK_SPACE));
    Expect("Open", [&](HWND) {
        // Checked one step after Space, when the key has been handled. Escape then ends the
        // dialog, so the call below returns false.
        EXPECT_EQ(GetFocus(), check);
        EXPECT_EQ(IsDlgButtonChecked(GetParent(check), 1040), UINT{BST_CHECKED});
        plat::PressKey(VK_ESCAPE);
    });
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_TRUE(AllExpectationsMet());
}

// The folder shown at each change of type. It keeps its entries between tests, so a test clears it
// first.
std::vector<std::string> TypeChanges;

UINT_PTR CALLBACK TypeHook(HWND child, UINT msg, WPARAM, LPARAM lp) {
    // The message is tested first because lp points to a notification only for WM_NOTIFY.
    if (msg == WM_NOTIFY && reinterpret_cast<const OFNOTIFYA*>(lp)->hdr.code == CDN_TYPECHANGE) {
        char spec[64];
        SendMessageA(GetParent(child), CDM_GETFOLDERPATH, sizeof spec,
                     reinterpret_cast<LPARAM>(spec));
        TypeChanges.push_back(spec);
    }
    return msg == WM_INITDIALOG;
}

std::vector<std::string> ListItems(HWND list) {
    std::vector<std::string> items;
    const auto n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // LB_GETTEXT takes no buffer size, so every item must fit into 127 characters and a zero.
        char text[128] = {};
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

// The file list holds the folders, then the files of the chosen type; the
// type list changes them (the hook told); a double-click chooses a file.
TEST_F(FileDialogs, TheListShowsFoldersThenTheTypesFilesAndADoubleClickChooses) {
    TypeChanges.clear();
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK;
    ofn.lpfnHook = TypeHook;
    std::vector<std::string> tabs, texts;
    Expect("Open", [&](HWND dlg) {
        tabs = ListItems(GetDlgItem(dlg, lst1));
        plat::PressKey(VK_TAB);  // to the type list
    });
    Expect("Open", Key(VK_DOWN));  // "Text (*.TXT)"
    Expect("Open", [&](HWND dlg) {
        HWND list = GetDlgItem(dlg, lst1);
        texts = ListItems(list);
        RECT item{};
        // Item 0 is the folder "SUB", so item 1 is notes.txt. The rectangle is relative to the
        // list, and its middle is the point clicked.
        SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
        DoubleClickAt(list, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    });
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(tabs, (std::vector<std::string>{"SUB", "data.tab"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"SUB", "notes.txt"}));
    EXPECT_EQ(TypeChanges, (std::vector<std::string>{"C:\\WORK"}));
    EXPECT_STREQ(file, "C:\\WORK\\notes.txt");
    EXPECT_EQ(ofn.nFilterIndex, 2u);
}

// The results for typed names agree with ntpath on folder, title and where
// the extension begins.
TEST_F(FileDialogs, ResultsAgreeWithNtpath) {
    // OFN_NOCHANGEDIR puts the current directory back after each call, so a name that leads to
    // another folder does not affect the next one.
    ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR;
    const char* names[] = {"data.tab", "SUB\\inner.txt", "C:\\WORK\\plain",   "..\\up.tab",
                           "dots.a.b", "ends.",          "SUB\\..\\back.txt", "D:\\x.y"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Otherwise the previous result would be the next dialog's first name.
        file[0] = '\0';
        Expect("Save As", Enter(name));
        ASSERT_TRUE(GetSaveFileNameA(&ofn));
        const std::string path = file;
        // Prints folder, name and the position after the dot. For C:\WORK\data.tab that is 16 - 4
        // + 1 = 13. Without an extension it is the length of the path, and for a name that ends in
        // a dot it is 0.
        const std::string script =
            "import ntpath,sys; p=sys.argv[1]; e=ntpath.splitext(p)[1]; "
            "print(ntpath.dirname(p)+'|'+ntpath.basename(p)+'|'+str(0 if e=='.' else "
            "len(p)-len(e)+1 if e else len(p)))";
        std::string expected;
        // The single quotes keep the shell from touching the backslashes, so no name in the table
        // may contain a single quote. If Python cannot run, expected stays empty and the
        // comparison fails.
        if (FILE* p =
                popen(("/usr/bin/python3 -c \"" + script + "\" '" + path + "'").c_str(), "r")) {
            char buf[512];
            while (fgets(buf, sizeof buf, p)) expected += buf;
            pclose(p);
        }
        if (!expected.empty() && expected.back() == '\n') expected.pop_back();
        // The offset lies behind the last backslash, so "C:\WORK\" is taken with it and loses it
        // below, while "D:\" stays whole.
        std::string folder = path.substr(0, ofn.nFileOffset);
        if (folder.size() > 3) folder.pop_back();  // ntpath keeps the '\' of a root only
        EXPECT_EQ(folder + "|" + title + "|" + std::to_string(ofn.nFileExtension), expected);
    }
}

}  // namespace

// The older look (a hook without OFN_EXPLORER): what its hook saw.
struct OldHookLog {
    // What came with WM_INITDIALOG; the test expects the address of its own ofn.
    LPARAM initParam = 0;
    int fileOks = 0;
    int selChanges = 0;
    int helps = 0;
};
OldHookLog oldLog;

// The older look reports through registered messages. Their numbers are known only at run time, so
// they are compared one by one and not in a switch.
UINT_PTR CALLBACK OldHook(HWND, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        oldLog.initParam = lp;
        return TRUE;
    }
    // The count goes up before the comparison: 1 == 1 refuses the first attempt, 2 == 1 lets the
    // second through.
    if (msg == RegisterWindowMessageA(FILEOKSTRINGA)) return ++oldLog.fileOks == 1;  // refuses once
    if (msg == RegisterWindowMessageA(LBSELCHSTRINGA) && wp == lst1) ++oldLog.selChanges;
    if (msg == RegisterWindowMessageA(HELPMSGSTRINGA)) ++oldLog.helps;
    return FALSE;
}

// List boxes and combo boxes take the index and the buffer in the same way, so only the two
// message numbers differ and the caller passes them.
std::vector<std::string> ListTexts(HWND list, UINT count, UINT get) {
    std::vector<std::string> texts;
    const auto n = SendMessageA(list, count, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char buf[MAX_PATH] = "";
        SendMessageA(list, get, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        texts.emplace_back(buf);
    }
    return texts;
}

TEST_F(FileDialogs, TheOlderLookListsFilesFoldersAndDrivesAndAsksItsHook) {
    oldLog = {};
    ofn.Flags = OFN_ENABLEHOOK | OFN_FILEMUSTEXIST | OFN_SHOWHELP;
    ofn.lpfnHook = OldHook;
    Expect("Open", [&](HWND dlg) {
        EXPECT_EQ(ListTexts(GetDlgItem(dlg, lst1), LB_GETCOUNT, LB_GETTEXT),
                  std::vector<std::string>{"data.tab"});
        // The folder tree: the folders down to the shown one (chosen), then
        // its own; the drives by their letters.
        EXPECT_EQ(ListTexts(GetDlgItem(dlg, lst2), LB_GETCOUNT, LB_GETTEXT),
                  (std::vector<std::string>{"C:\\", "WORK", "SUB"}));
        // Entry 1 is "WORK", the folder shown; "SUB" below it is only on offer.
        EXPECT_EQ(SendDlgItemMessageA(dlg, lst2, LB_GETCURSEL, 0, 0), 1);
        const auto drives = ListTexts(GetDlgItem(dlg, cmb2), CB_GETCOUNT, CB_GETLBTEXT);
        const LRESULT drive = SendDlgItemMessageA(dlg, cmb2, CB_GETCURSEL, 0, 0);
        ASSERT_GE(drive, 0);
        EXPECT_EQ(drives[static_cast<size_t>(drive)], "c:");
        qxtest::ExpectImage(*plat::CaptureWindow(dlg), "platform/tests/golden/file_dialog_older.png");
        // The user double-clicks "SUB".
        HWND folders = GetDlgItem(dlg, lst2);
        // LB_SETCURSEL does not notify the parent, so the test sends the WM_COMMAND that the list
        // would send on a double-click.
        SendMessageA(folders, LB_SETCURSEL, 2, 0);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(lst2, LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(folders));
        EXPECT_EQ(TextOf(GetDlgItem(dlg, stc1)), "C:\\WORK\\SUB");
        // Goes back up to WORK, which the next step checks.
        Enter("..")(dlg);
    });
    Expect("Open", [&](HWND dlg) {
        EXPECT_EQ(TextOf(GetDlgItem(dlg, stc1)), "C:\\WORK");
        HWND files = GetDlgItem(dlg, lst1);
        SendMessageA(files, LB_SETCURSEL, 0, 0);
        // The selection was again set by code. This message is what puts the name into the field
        // and makes the hook count one change.
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(lst1, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(files));
        EXPECT_EQ(TextOf(GetDlgItem(dlg, edt1)), "data.tab");
        // The Help button, counted once by the hook, and the read-only box, which comes back as
        // OFN_READONLY in ofn.Flags.
        SendDlgItemMessageA(dlg, psh15, BM_CLICK, 0, 0);
        SendDlgItemMessageA(dlg, chx1, BM_CLICK, 0, 0);
        // The clicks may have moved the focus to a button, and Return would then press that one.
        SetFocus(GetDlgItem(dlg, edt1));
        plat::PressKey(VK_RETURN);  // the hook refuses the first time
    });
    // The second attempt, which the hook accepts; together they make the two fileOks.
    Expect("Open", Key(VK_RETURN));
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_TRUE(AllExpectationsMet());
    EXPECT_EQ(oldLog.initParam, reinterpret_cast<LPARAM>(&ofn));
    EXPECT_EQ(oldLog.fileOks, 2);
    EXPECT_EQ(oldLog.selChanges, 1);
    EXPECT_EQ(oldLog.helps, 1);
    EXPECT_TRUE(ofn.Flags & OFN_READONLY);
    EXPECT_STREQ(file, "C:\\WORK\\data.tab");
    EXPECT_EQ(ofn.nFileOffset, 8);
}

// The caller's full template: the hook subclasses lst1 and sees the names.
struct SubclassLog {
    // The list's former window procedure, needed to pass the messages on.
    WNDPROC list = nullptr;
    std::vector<std::string> added;
};
SubclassLog subLog;

// Notes each string added and hands every message on; without that call the list would neither
// store nor draw anything.
LRESULT CALLBACK CountingList(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == LB_ADDSTRING) subLog.added.emplace_back(reinterpret_cast<LPCSTR>(lp));
    return CallWindowProcA(subLog.list, w, msg, wp, lp);
}

// Here the hook receives the dialog itself, so lst1 is found directly in it. The replacement
// happens in WM_INITDIALOG, and the names are seen only if the list is filled after that.
UINT_PTR CALLBACK SubclassingHook(HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG)
        subLog.list = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            GetDlgItem(dlg, lst1), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingList)));
    return msg == WM_INITDIALOG;
}

TEST_F(FileDialogs, TheOlderLookTakesTheCallersTemplateWithItsListsFilled) {
    subLog = {};
    // A whole dialog this time, not a child: it brings its own caption, by which the step below
    // finds it, and uses the standard ids so that the library can fill its controls.
    const std::vector<BYTE> full = TemplateBytes(
        WS_POPUP | WS_CAPTION | DS_MODALFRAME, 200, 120, "Attach",
        {{ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, {6, 6, 90, 12, edt1}, 0x81, ""},
         {LBS_SORT | LBS_NOTIFY | WS_BORDER, {6, 22, 90, 60, lst1}, 0x83, ""},
         {CBS_DROPDOWNLIST, {6, 86, 90, 60, cmb1}, 0x85, ""},
         {BS_DEFPUSHBUTTON | WS_TABSTOP, {140, 6, 50, 14, IDOK}, 0x80, "OK"},
         {BS_PUSHBUTTON | WS_TABSTOP, {140, 24, 50, 14, IDCANCEL}, 0x80, "Cancel"}});
    ofn.Flags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE;
    ofn.hInstance = reinterpret_cast<HINSTANCE>(const_cast<BYTE*>(full.data()));
    ofn.lpfnHook = SubclassingHook;
    // The second filter, so the list holds notes.txt and not data.tab.
    ofn.nFilterIndex = 2;
    Expect("Attach", [&](HWND dlg) {
        EXPECT_EQ(ListTexts(GetDlgItem(dlg, cmb1), CB_GETCOUNT, CB_GETLBTEXT),
                  (std::vector<std::string>{"Tab-Separated Text (*.TAB)", "Text (*.TXT)",
                                            "All Files (*.*)"}));
        EXPECT_EQ(ListTexts(GetDlgItem(dlg, lst1), LB_GETCOUNT, LB_GETTEXT),
                  std::vector<std::string>{"notes.txt"});
        Enter("notes.txt")(dlg);
    });
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(file, "C:\\WORK\\notes.txt");
    EXPECT_NE(std::find(subLog.added.begin(), subLog.added.end(), "notes.txt"), subLog.added.end());
}

// The Explorer look's ways about: "Look in" lists the drives and the folders
// down to the one shown; Backspace in the file list and Up One Level go to
// the parent; choosing in "Look in" goes there.
TEST_F(FileDialogs, LookInUpOneLevelAndBackspaceMoveBetweenFolders) {
    ofn.Flags = OFN_EXPLORER;
    ofn.lpstrInitialDir = "C:\\WORK\\SUB";
    auto shown = [](HWND dlg) { return TextOf(GetDlgItem(dlg, stc1)); };
    auto lookIn = [](HWND dlg) {
        return ListTexts(GetDlgItem(dlg, cmb2), CB_GETCOUNT, CB_GETLBTEXT);
    };
    // The id of the Up One Level button.
    constexpr int kUp = 0xA001;
    Expect("Open", [&](HWND dlg) {
        const auto entries = lookIn(dlg);
        // Other drives may come before C:, so the positions are counted from where it is found.
        const auto c = std::find(entries.begin(), entries.end(), "C:");
        ASSERT_LE(c + 3, entries.end());
        EXPECT_EQ(std::vector<std::string>(c, c + 3),
                  (std::vector<std::string>{"C:", "WORK", "SUB"}));
        // The folder shown is the one chosen, two entries below C:.
        EXPECT_EQ(SendDlgItemMessageA(dlg, cmb2, CB_GETCURSEL, 0, 0), c + 2 - entries.begin());
        // Hidden in this look, yet its text still follows the folder, and shown relies on that.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, stc1)));
        // In the name field Backspace would only delete text.
        SetFocus(GetDlgItem(dlg, lst1));
        plat::PressKey(VK_BACK);
    });
    Expect("Open", [&](HWND dlg) {
        EXPECT_EQ(shown(dlg), "C:\\WORK");
        EXPECT_EQ(ListItems(GetDlgItem(dlg, lst1)), (std::vector<std::string>{"SUB", "data.tab"}));
        RECT up;
        GetWindowRect(GetDlgItem(dlg, kUp), &up);
        plat::Click(POINT{(up.left + up.right) / 2, (up.top + up.bottom) / 2});
    });
    Expect("Open", [&](HWND dlg) {
        EXPECT_EQ(shown(dlg), "C:\\");
        // Enter types into whatever has the focus, which the click and the list have taken from
        // the name field.
        SetFocus(GetDlgItem(dlg, edt1));
        Enter("WORK\\SUB")(dlg);
    });
    Expect("Open", [&](HWND dlg) {
        EXPECT_EQ(shown(dlg), "C:\\WORK\\SUB");
        const auto entries = lookIn(dlg);
        const auto c = std::find(entries.begin(), entries.end(), "C:");
        HWND list = GetDlgItem(dlg, cmb2);
        // CB_SETCURSEL does not notify either, so the WM_COMMAND is sent by hand. The folder has
        // changed by the time it returns, and the check follows in the same step.
        SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(c - entries.begin()), 0);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(cmb2, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
        EXPECT_EQ(shown(dlg), "C:\\");
        plat::PressKey(VK_ESCAPE);
    });
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_TRUE(AllExpectationsMet());
}
