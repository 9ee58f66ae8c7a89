// The compiled layouts, byte for byte.
#include "compile_helpers.h"

namespace qxrc::testing {
namespace {

// clang-format off
TEST(Layouts, StringTableBlocksOfSixteenWithLengthBytes) {
    // Id 15 comes from a second STRINGTABLE but shares a block with id 1, as both give 0 when
    // shifted right by 4. Id 17 gives 1 and lands in block 2.
    auto s = Compile(
        "STRINGTABLE\nBEGIN\n  1, \"One\"\n  17 \"S\xC3\xA9v\"\nEND\n"
        "STRINGTABLE DISCARDABLE { 15, \"Two \" \"parts\" }\n");
    // One zero stands for id 0, then 13 zeros for ids 2 to 14. The adjacent strings of id 15 are
    // joined before they are measured: 4 + 5 = 9 bytes.
    std::vector<uint8_t> first = Expect().b(0).b(3).raw("One").zeros(13).b(9).raw("Two parts");
    // The length counts cp1252 bytes: C3 A9 in the script becomes the single byte E9, so the text
    // is 3 bytes long, not 4.
    std::vector<uint8_t> second = Expect().b(0).b(3).raw("S\xE9v").zeros(14);
    EXPECT_EQ(Data(s, Num(6), Num(1)), first);
    EXPECT_EQ(Data(s, Num(6), Num(2)), second);
    // Blocks come from the ids used, not from the statements, and a block without strings is not
    // written.
    EXPECT_EQ(s.resources.size(), 2u);
}

TEST(Layouts, MenuTemplate) {
    auto s = Compile(R"(
#define IDM_OPEN 100
1 MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open...\tCtrl+O", IDM_OPEN
        MENUITEM SEPARATOR
        POPUP "&Recent", GRAYED
        {
            MENUITEM "none", 110, CHECKED
        }
        MENUITEM "E&xit", 101, GRAYED CHECKED
    END
    MENUITEM "&Help", 102, HELP, MENUBREAK
END
)");
    // After two zero header words, each item is a flags word, an id word and its text, but a popup
    // has no id. 0x0010 marks a popup and 0x0080 the last item of its level. So "none" has 0x80 +
    // 0x08 (CHECKED) = 0x88, "E&xit" adds GRAYED for 0x89, and "&Help" has 0x4000 (HELP) + 0x40
    // (MENUBREAK) + 0x80 = 0x40C0. "&File" lacks 0x80 because "&Help" follows it on the same
    // level.
    std::vector<uint8_t> expected = Expect()
                                        .w(0).w(0)
                                        .w(0x0010).s("&File")
                                        .w(0x0000).w(100).s("&Open...\tCtrl+O")
                                        .w(0x0800).w(0).s("")
                                        .w(0x0011).s("&Recent")
                                        .w(0x0088).w(110).s("none")
                                        .w(0x0089).w(101).s("E&xit")
                                        .w(0x40C0).w(102).s("&Help");
    EXPECT_EQ(Data(s, Num(4), Num(1)), expected);
}

TEST(Layouts, DialogTemplate) {
    // The raw string is interrupted in the caption so that the C++ compiler puts in the real UTF-8
    // bytes C3 A9. Inside the raw string, \xC3 would reach the script as a backslash escape.
    auto s = Compile(R"(
#define IDC_NAME 200
5 DIALOG DISCARDABLE 10, 20, 200, 100
STYLE DS_MODALFRAME | WS_POPUP
CAPTION "Caf)" "\xC3\xA9" R"("
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT "Name:", IDC_STATIC, 5, 6, 40, 8
    EDITTEXT IDC_NAME, 50, 5, 100, 12, ES_AUTOHSCROLL | NOT WS_BORDER
    DEFPUSHBUTTON "OK", IDOK, 150, 80, 40, 14
    CONTROL "", 300, "QXList", WS_VSCROLL, 5, 30, 190, 40, WS_EX_CLIENTEDGE
    ICON 7, -1, 1, 2
END
)");
    // The dialog style holds more than the STYLE line: CAPTION adds WS_CAPTION (0x00C00000) and
    // FONT adds DS_SETFONT (0x40). With WS_POPUP and DS_MODALFRAME (0x80) that makes 0x80C000C0.
    // Controls start from WS_CHILD | WS_VISIBLE (0x50000000). NOT WS_BORDER keeps 0x00800000 out
    // of the edit control's style. A byte 0xFF announces a number where a text could stand, and
    // IDC_STATIC is -1, stored as 0xFFFF.
    std::vector<uint8_t> expected =
        Expect()
            .d(0x80C000C0).d(0).w(5).w(10).w(20).w(200).w(100).b(0).b(0).s("Caf\xE9")
            .w(8).s("MS Sans Serif")
            // LTEXT
            .d(0x50020000).d(0).w(5).w(6).w(40).w(8).w(0xFFFF).b(0xFF).w(0x82).s("Name:").w(0)
            // EDITTEXT
            .d(0x50010080).d(0).w(50).w(5).w(100).w(12).w(200).b(0xFF).w(0x81).s("").w(0)
            // DEFPUSHBUTTON
            .d(0x50010001).d(0).w(150).w(80).w(40).w(14).w(1).b(0xFF).w(0x80).s("OK").w(0)
            // CONTROL
            .d(0x50200000).d(0x200).w(5).w(30).w(190).w(40).w(300).s("QXList").s("").w(0)
            // ICON by ordinal, no size
            .d(0x50000003).d(0).w(1).w(2).w(0).w(0).w(0xFFFF).b(0xFF).w(0x82).b(0xFF).w(7).w(0);
    EXPECT_EQ(Data(s, Num(5), Num(5)), expected);
}

TEST(Layouts, ExtendedDialogTemplate) {
    auto s = Compile(R"(
6 DIALOGEX 0, 0, 100, 50, 77
STYLE WS_POPUP | WS_CAPTION
EXSTYLE WS_EX_TOPMOST
CAPTION "X"
FONT 9, "Arial", FW_BOLD, 1, 0
MENU 4
CLASS "QXDlg"
BEGIN
    PUSHBUTTON "Go", 10, 1, 2, 3, 4, WS_GROUP, WS_EX_STATICEDGE, 55
    CONTROL "Sub", 0x10000, BUTTON, BS_AUTOCHECKBOX, -1, -2, 3, 4
END
)");
    // Here the extended style comes before the style, the reverse of the plain template, and each
    // control starts with its help id, 55 or 0. Control ids take 32 bits, which 0x10000 proves,
    // since a WORD would cut it to 0. Menu, class, caption and font have fixed places, whatever
    // order the script's statements have. Negative coordinates wrap to 0xFFFF and 0xFFFE.
    std::vector<uint8_t> expected =
        Expect()
            .w(1).w(0xFFFF).d(77).d(8).d(0x80C00040).w(2).w(0).w(0).w(100).w(50)
            .b(0xFF).w(4).s("QXDlg").s("X")
            .w(9).w(700).b(1).b(0).s("Arial")
            .d(55).d(0x20000).d(0x50030000).w(1).w(2).w(3).w(4).d(10).b(0xFF).w(0x80).s("Go").w(0)
            .d(0).d(0).d(0x50000003).w(0xFFFF).w(0xFFFE).w(3).w(4).d(0x10000).b(0xFF).w(0x80)
            .s("Sub").w(0);
    EXPECT_EQ(Data(s, Num(5), Num(6)), expected);
}

TEST(Layouts, DialogWithoutStyleHasThePopupDefaults) {
    auto s = Compile("1 DIALOG 0, 0, 10, 10 { }");
    // The default is WS_POPUP | WS_BORDER | WS_SYSMENU: 0x80000000 + 0x00800000 + 0x00080000.
    // Without DS_SETFONT no font fields follow the empty caption.
    std::vector<uint8_t> expected =
        Expect().d(0x80880000).d(0).w(0).w(0).w(0).w(10).w(10).b(0).b(0).s("");
    EXPECT_EQ(Data(s, Num(5), Num(1)), expected);
}

TEST(Layouts, AcceleratorTable) {
    auto s = Compile(R"(
MAINACCELS ACCELERATORS
BEGIN
    "^C", 1
    "a", 2
    "s", 3, VIRTKEY, CONTROL
    VK_F1, 4, VIRTKEY, SHIFT, NOINVERT
    VK_DELETE, 5, VIRTKEY ALT
    "x", 6, ASCII, ALT
END
)");
    // Each entry takes 5 bytes: flags, key, id. The flags add up from VIRTKEY 1, NOINVERT 2, SHIFT
    // 4, CONTROL 8 and ALT 0x10, with 0x80 on the last entry, so VK_F1 has 1 + 4 + 2 = 7. "^C"
    // becomes control character 3 without a flag. "s" is stored as 'S' because the virtual-key
    // codes of letters are their capitals.
    std::vector<uint8_t> expected = Expect()
                                        .b(0x00).w(3).w(1)
                                        .b(0x00).w('a').w(2)
                                        .b(0x09).w('S').w(3)
                                        .b(0x07).w(0x70).w(4)
                                        .b(0x11).w(0x2E).w(5)
                                        .b(0x90).w('x').w(6);
    EXPECT_EQ(Data(s, Num(9), Named("MAINACCELS")), expected);
}

TEST(Layouts, UserDefinedItems) {
    auto s = Compile(R"(
128 "STR#" { 2, PSTR "One", PSTR ")" "\xC3\x89t\xC3\xA9" R"(" }
1002 XLAG { 0 }
2 CONV {
    $"00 01 FF", $"", BYTE 7, BYTE -1, 0x1234, 0x12345678L, -1, -1L,
    "ab\0", "x""y", 1 << 4 | 1,
}
7 RCDATA { "\x41\101\t\\" }
8 300 { 1 }
)");
    // The second length is 3 as well: the five UTF-8 bytes in the script are counted after
    // conversion to cp1252.
    std::vector<uint8_t> strList = Expect().w(2).b(3).raw("One").b(3).raw("\xC9t\xE9");
    EXPECT_EQ(Data(s, Named("STR#"), Num(128)), strList);
    EXPECT_EQ(Data(s, Named("XLAG"), Num(1002)), std::vector<uint8_t>(Expect().w(0)));
    // $"" adds nothing, and the comma after the last item is accepted. -1 takes two bytes and -1L
    // four. A doubled quote inside a string stands for one quote, so "x""y" is x"y, while strings
    // with a blank between them are joined. 1 << 4 | 1 is 17.
    std::vector<uint8_t> conv = Expect()
                                    .b(0).b(1).b(0xFF).b(7).b(0xFF).w(0x1234).d(0x12345678)
                                    .w(0xFFFF).d(0xFFFFFFFF).raw(std::string("ab\0", 3))
                                    .raw("x\"y").w(17);
    EXPECT_EQ(Data(s, Named("CONV"), Num(2)), conv);
    // The escapes reach the script undecoded through the raw string: \x41 is hex and \101 octal,
    // both the letter A.
    EXPECT_EQ(Data(s, Num(10), Num(7)), std::vector<uint8_t>(Expect().raw("AA\t\\")));
    EXPECT_EQ(Data(s, Num(300), Num(8)), std::vector<uint8_t>(Expect().w(1)));
}

// The DIB literal is split after its last \x00 because D is a hex digit, which C++ would otherwise
// read as part of the escape.
TEST(Layouts, FileResourcesHoldTheFileAsItIs) {
    // A bitmap keeps its packed DIB: the 14-byte file header goes.
    const std::string dib("\x28\x00\x00\x00" "DIB", 7);
    // The explicit length 14 keeps the zero bytes, at the first of which the literal would
    // otherwise end.
    std::string bmp = std::string("BM\x15\x00\x00\x00\x00\x00\x00\x00\x0E\x00\x00\x00", 14) + dib;
    auto s = Compile(Files{{"main.rc", "1 BITMAP \"art/logo.bmp\"\n2 ICON \"app.ico\"\n"
                                       "3 CURSOR \"hand.cur\"\n1 TEMPLATE \"app.ico\"\n"},
                           {"art/logo.bmp", bmp},
                           {"app.ico", "ICO"},
                           {"hand.cur", "CUR"}});
    EXPECT_EQ(Data(s, Num(2), Num(1)), std::vector<uint8_t>(dib.begin(), dib.end()));
    EXPECT_EQ(Data(s, Num(3), Num(2)), std::vector<uint8_t>(Expect().raw("ICO")));
    EXPECT_EQ(Data(s, Num(1), Num(3)), std::vector<uint8_t>(Expect().raw("CUR")));
    // An unknown type followed by a string takes the file's bytes, just as ICON does.
    EXPECT_EQ(Data(s, Named("TEMPLATE"), Num(1)), std::vector<uint8_t>(Expect().raw("ICO")));
    // app.ico is used by two resources but listed once, at the place of its first reading.
    EXPECT_EQ(s.files, (std::vector<std::string>{"main.rc", "art/logo.bmp", "app.ico", "hand.cur"}));
}

// clang-format on

}  // namespace
}  // namespace qxrc::testing
