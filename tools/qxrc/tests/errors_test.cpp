// Bad scripts stop the compiler with "file:line: error: ..." naming the fault.
#include "compile_helpers.h"

namespace qxrc::testing {
namespace {

TEST(Errors, EachFaultNamesItsFileAndLine) {
    struct Case {
        const char* script;
        const char* where;  // "main.rc:N:"
        const char* what;   // part of the message
    };
    // Some rows differ from their neighbours by one detail. E4 B8 AD is well-formed UTF-8 for a
    // character cp1252 lacks, while a lone C3 is a cut-off sequence. 70000 is too big for a WORD,
    // and 0x1FFFFFFFF needs 33 bits. 09 fails because a leading zero means octal. A duplicate is
    // blamed on the second definition and the message points back to the first; conv and CONV
    // count as the same type. An #if left open is reported at the #if, not at the end of the
    // script.
    const Case cases[] = {
        {"STRINGTABLE {\n 1, \"\xE4\xB8\xAD\" }", "main.rc:2:", "cp1252"},
        {"STRINGTABLE {\n 1, \"a\xC3\" }", "main.rc:2:", "UTF-8"},
        {"STRINGTABLE {\n 1, \"open\n }", "main.rc:2:", "unterminated string"},
        {"STRINGTABLE { 1, \"\\q\" }", "main.rc:1:", "unknown escape \\q"},
        {"STRINGTABLE { 1, \"\\x\" }", "main.rc:1:", "\\x needs"},
        {"1 MENU {\n MENUITEM \"x\", IDM_NOPE }", "main.rc:2:", "unknown name 'IDM_NOPE'"},
        {"X 1 { 1 }\n\nX 1 { 2 }", "main.rc:3:", "already defined at main.rc:1"},
        {"conv 1 { 1 }\nCONV 1 { 2 }", "main.rc:2:", "already defined"},
        {"STRINGTABLE { 5, \"a\"\n 5, \"b\" }", "main.rc:2:", "string 5 is already defined"},
        {"X 1 {\n 70000 }", "main.rc:2:", "out of range"},
        {"X 1 { BYTE 256 }", "main.rc:1:", "out of range"},
        {"X 1 { PSTR \"a\" 1 }", "main.rc:1:", "expected ','"},
        {"X 1 { $\"ABC\" }", "main.rc:1:", "odd number"},
        {"X 1 { $\"AG\" }", "main.rc:1:", "not a hex digit"},
        {"X 1 { 1 / 0 }", "main.rc:1:", "division by zero"},
        {"X 1 { 0x1FFFFFFFF }", "main.rc:1:", "does not fit 32 bits"},
        {"X 1 { 09 }", "main.rc:1:", "bad number"},
        {"\n1 BITMAP \"nope.bmp\"", "main.rc:2:", "cannot find file 'nope.bmp'"},
        {"#include \"nope.h\"", "main.rc:1:", "cannot find include file"},
        {"#if 1\nX 1 { 1 }", "main.rc:1:", "#if without #endif"},
        {"#endif", "main.rc:1:", "#endif without #if"},
        {"#foo", "main.rc:1:", "unknown directive #foo"},
        {"#error stop here", "main.rc:1:", "stop here"},
        {"#define F(x) x\nX 1 { F(1) }", "main.rc:2:", "macro with arguments"},
        {"A ACCELERATORS {\n \"a\", 1, SHIFT }", "main.rc:2:", "need VIRTKEY"},
        {"A ACCELERATORS { \"^C\", 1, VIRTKEY }", "main.rc:1:", "cannot be VIRTKEY"},
        {"A ACCELERATORS { \"ab\", 1 }", "main.rc:1:", "one character"},
        {"A ACCELERATORS { \"a\", 1, ASCII, VIRTKEY }", "main.rc:1:", "either ASCII or VIRTKEY"},
        {"A ACCELERATORS { \"a\", 1,, ALT }", "main.rc:1:", "accelerator option"},
        {"A ACCELERATORS { }", "main.rc:1:", "at least one entry"},
        {"1 MENU {\n POPUP \"a\" { } }", "main.rc:2:", "at least one item"},
        {"1 MENU { MENUITEM \"a\\0b\", 1 }", "main.rc:1:", "zero byte"},
        {"1 MENU { MENUITEM \"a\", 1 BOLD }", "main.rc:1:", "expected MENUITEM or POPUP"},
        {"1 MENU { MENUITEM \"a\", 1,, GRAYED }", "main.rc:1:", "menu item option"},
        {"1 DIALOG 0, 0, 1, 1\nSTYLE DS_SETFONT\n{ }", "main.rc:3:", "no FONT"},
        {"1 DIALOG 0, 0, 1, 1 {\n BUTTON \"a\", 1, 0, 0, 1, 1 }",
         "main.rc:2:", "control statement"},
        {"1 DIALOG 0, 0, 40000, 1 { }", "main.rc:1:", "out of range"},
        {"1 DIALOG 0, 0, 1, 1 { LTEXT \"a\", 1, 0, 0, 1, 1, 0, 0, 7 }", "main.rc:1:", "DIALOGEX"},
        {"1 MENUEX { }", "main.rc:1:", "MENUEX is not supported"},
        {"0 X { 1 }", "main.rc:1:", "out of range 1..65535"},
        {"\"#1a\" X { 1 }", "main.rc:1:", "after '#'"},
        {"STRINGTABLE { -1, \"a\" }", "main.rc:1:", "negative"},
        {"X 1 { 1 ", "main.rc:1:", "missing '}'"},
        {"X 1 @", "main.rc:1:", "unexpected character '@'"},
        {"/* open", "main.rc:1:", "unterminated comment"},
    };
    for (const Case& c : cases) {
        std::string message = ErrorOf(c.script);
        // The place and the wording are looked for separately, so the text between them may change
        // freely. A script that compiles by mistake gives "", which contains neither part, so both
        // checks fail and print the script.
        EXPECT_NE(message.find(c.where), std::string::npos) << c.script << "\n-> " << message;
        EXPECT_NE(message.find(c.what), std::string::npos) << c.script << "\n-> " << message;
    }
}

// Tests both sides of the limit. The text is plain ASCII, so 256 characters are 256 bytes, one
// more than a length byte can count.
TEST(Errors, StringsLongerThanTheirLengthByte) {
    std::string text(256, 'x');
    std::string message = ErrorOf("STRINGTABLE {\n 5, \"" + text + "\" }");
    EXPECT_NE(message.find("main.rc:2: error: string 5 is 256 bytes"), std::string::npos)
        << message;
    // substr(1) drops one character and leaves 255, the longest text that fits, so this must
    // compile.
    EXPECT_EQ(ErrorOf("STRINGTABLE { 5, \"" + text.substr(1) + "\" }"), "");
    // PSTR writes a length byte of its own and has a separate check in UserData, so it is tried
    // separately from STRINGTABLE.
    EXPECT_NE(ErrorOf("X 1 { PSTR \"" + text + "\" }").find("at most 255"), std::string::npos);
}

TEST(Errors, FaultsInIncludedFilesNameThoseFiles) {
    Files files{{"main.rc", "#include \"part.rc\"\n"},
                {"part.rc", "X 1 { 1 }\nX 2 { BAD_NAME }\n"}};
    EXPECT_NE(ErrorOf(files).find("part.rc:2: error: unknown name 'BAD_NAME'"), std::string::npos)
        << ErrorOf(files);
    Files headers{{"main.rc", "#include \"ids.h\"\n"}, {"ids.h", "\n#if 1\n"}};
    EXPECT_NE(ErrorOf(headers).find("ids.h:2: error: #if without #endif"), std::string::npos)
        << ErrorOf(headers);
}

TEST(Errors, AMissingScriptIsReported) {
    EXPECT_NE(ErrorOf(Files{}).find("main.rc:0: error: cannot read the script"), std::string::npos);
}

TEST(Errors, BitmapsNeedTheirFileHeader) {
    // Each value breaks one half of the check in BitmapData: the first begins with BM but has 3 of
    // the 14 header bytes, the second is long enough at 20 bytes but begins with xx.
    for (const std::string& bad : {std::string("BM\x01"), std::string(20, 'x')}) {
        Files files{{"main.rc", "\n1 BITMAP \"bad.bmp\"\n"}, {"bad.bmp", bad}};
        EXPECT_NE(ErrorOf(files).find("main.rc:2: error: 'bad.bmp' is no bitmap file"),
                  std::string::npos)
            << ErrorOf(files);
    }
}

}  // namespace
}  // namespace qxrc::testing
