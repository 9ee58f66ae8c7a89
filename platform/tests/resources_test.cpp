// Resources compiled from resources_test.rc into this program, read back
// through the Win32 calls; expected bytes are written out by hand.
#include "resources_test.h"

#include <gtest/gtest.h>

#include <string>

#include "qxtest/sandbox.h"
#include "win/errors.h"
#include "win/modules.h"
#include "win/resources.h"

namespace {

using namespace std::string_literals;

// The bytes of a resource of this program, or "<missing>".
std::string Bytes(LPCSTR name, LPCSTR type, HMODULE module = nullptr) {
    // A null module means this program itself. The type and name follow the Win32 convention: a
    // string or a number packed into a pointer by MAKEINTRESOURCE.
    HRSRC r = FindResourceA(module, name, type);
    if (!r) return "<missing>";
    auto* p = static_cast<const char*>(LockResource(LoadResource(module, r)));
    // The length comes from the resource, not from a terminator, because the data is full of zero
    // bytes.
    return std::string(p, SizeofResource(module, r));
}

// clang-format off
TEST(Resources, StringTableBlock) {
    // Block 1 holds strings 0..15: a length byte and the text each.
    std::string expected = "\x00"s "\x0c" "Hello, world" "\x04" "Caf\xE9" + std::string(13, '\0');
    // An undefined string still takes its zero length byte, so a block has 16 entries: here 1
    // empty, 2 texts and 13 empty. The literals are split because a hex escape swallows every hex
    // digit after it; "\x04" joined to "Caf" would be read as one number.
    EXPECT_EQ(Bytes(MAKEINTRESOURCE(1), RT_STRING), expected);
    EXPECT_EQ(Bytes(MAKEINTRESOURCE(2), RT_STRING),
              "\x00"s "\x0c" "Second block" + std::string(14, '\0'));
}

TEST(Resources, MenuTemplate) {
    // After a four-byte header each item is a flag word, an id word unless it is a popup, and the
    // text. 0x90 is a popup (0x10) that is also the last at its level (0x80); 0x81 is the last
    // item, greyed. Words are stored low byte first, so \x01\x01 is id 0x101.
    std::string expected = "\x00\x00\x00\x00"s
                           "\x90\x00" "&File\0"s
                           "\x00\x00\x01\x01" "&Open...\tCtrl+O\0"s
                           "\x00\x08\x00\x00" "\0"s
                           "\x81\x00\x02\x01" "E&xit\0"s;
    EXPECT_EQ(Bytes(MAKEINTRESOURCE(IDM_MAIN), RT_MENU), expected);
}

TEST(Resources, DialogTemplate) {
    // Numbers are low byte first, so \xB4\x00 is the width 180. The bit 0x40 in the first style
    // byte announces that a point size and font follow the caption. In each item, \xFF and a code
    // stand for a predefined class: 0x80 button, 0x81 edit, 0x82 static.
    std::string expected =
        // style, extended style, 4 items, x 20, y 30, cx 180, cy 60
        "\xC0\x00\xC0\x80" "\x00\x00\x00\x00" "\x04\x00" "\x14\x00\x1E\x00\xB4\x00\x3C\x00"s
        // no menu, no class, caption, 8 point "Helv"
        "\x00" "\x00" "Find\0" "\x08\x00" "Helv\0"s
        // LTEXT
        "\x00\x00\x02\x50" "\x00\x00\x00\x00" "\x04\x00\x06\x00\x1E\x00\x08\x00" "\xFF\xFF"s
        "\xFF\x82\x00" "&Name:\0" "\x00\x00"s
        // EDITTEXT
        "\x80\x00\x81\x50" "\x00\x00\x00\x00" "\x24\x00\x04\x00\x64\x00\x0C\x00" "\x2D\x01"s
        "\xFF\x81\x00" "\0" "\x00\x00"s
        // DEFPUSHBUTTON
        "\x01\x00\x01\x50" "\x00\x00\x00\x00" "\x8C\x00\x04\x00\x24\x00\x0E\x00" "\x01\x00"s
        "\xFF\x80\x00" "OK\0" "\x00\x00"s
        // PUSHBUTTON
        "\x00\x00\x01\x50" "\x00\x00\x00\x00" "\x8C\x00\x16\x00\x24\x00\x0E\x00" "\x02\x00"s
        "\xFF\x80\x00" "Cancel\0" "\x00\x00"s;
    EXPECT_EQ(Bytes(MAKEINTRESOURCE(IDD_FIND), RT_DIALOG), expected);
    // "#" and decimal digits name the same resource as the number: 200 is IDD_FIND and 5 is
    // RT_DIALOG.
    EXPECT_EQ(Bytes("#200", "#5"), expected);
}

TEST(Resources, AcceleratorTableByNameInAnyCase) {
    // Five bytes an entry: flags, key word and command id, without padding. 0x09 is a virtual key
    // (1) with Ctrl (8), and \x4F is the letter O; its id 0x101 is that of the Open menu item. The
    // bit 0x80 in 0x87 marks the last entry.
    std::string expected = "\x00\x0E\x00\x00\x01"s
                           "\x09\x4F\x00\x01\x01"s
                           "\x01\x70\x00\x03\x01"s
                           "\x87\x2E\x00\x04\x01"s;
    EXPECT_EQ(Bytes("MAINACCELS", RT_ACCELERATOR), expected);
    EXPECT_EQ(Bytes("mainaccels", RT_ACCELERATOR), expected);
}

TEST(Resources, UserDefinedAndFileResources) {
    EXPECT_EQ(Bytes(MAKEINTRESOURCE(1), "STR#"),
              "\x03\x00" "\x06" "Browse" "\x04" "Caf\xE9" "\x00"s);
    EXPECT_EQ(Bytes("#1", "str#"), Bytes(MAKEINTRESOURCE(1), "STR#"));
    EXPECT_EQ(Bytes("PAT#3", RT_RCDATA), "\x01\x00" "\xFF\x00\xFF\x00\xAA\x55\xAA\x55"s);
    // The leading single byte puts the word 0x1234 at an odd offset: values are packed as written,
    // without alignment between them.
    EXPECT_EQ(Bytes(MAKEINTRESOURCE(1000), "XLAG"), "\x00" "\x34\x12" "\xEF\xCD\xAB\x89" "\xE9\x00"s);
    // A bitmap as Windows stores it: the packed DIB, its 40-byte header first
    // (1 x 1 pixel, 24 bits), the file header gone.
    const std::string dib = Bytes(MAKEINTRESOURCE(IDB_TEST), RT_BITMAP);
    // A 40-byte header and one row, whose 3 pixel bytes are padded to 4.
    EXPECT_EQ(dib.size(), 44u);
    EXPECT_EQ(dib.substr(0, 16), "\x28\x00\x00\x00" "\x01\x00\x00\x00" "\x01\x00\x00\x00" "\x01\x00\x18\x00"s);
    // Blue, green, red, then the padding byte.
    EXPECT_EQ(dib.substr(40), "\xFF\x00\x80\x00"s);
}

// clang-format on

TEST(Resources, DataIsAlignedForWordReads) {
    struct Case {
        LPCSTR name;
        LPCSTR type;
    };
    const Case cases[] = {
        {MAKEINTRESOURCE(1), RT_STRING},        {MAKEINTRESOURCE(IDM_MAIN), RT_MENU},
        {MAKEINTRESOURCE(IDD_FIND), RT_DIALOG}, {"MainAccels", RT_ACCELERATOR},
        {MAKEINTRESOURCE(1), "STR#"},           {MAKEINTRESOURCE(IDB_TEST), RT_BITMAP}};
    for (const Case& c : cases) {
        HRSRC r = FindResourceA(nullptr, c.name, c.type);
        ASSERT_NE(r, nullptr);
        // Callers read words and longs straight through the returned pointer, so the address
        // itself must be aligned, whatever the length of the resources stored before it.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(LockResource(LoadResource(nullptr, r))) % 8, 0u);
    }
}

TEST(Resources, MissingResourcesSayWhatIsMissing) {
    struct Case {
        LPCSTR name;
        LPCSTR type;
        DWORD error;
    };
    // The type is looked up first: an id that exists as a menu still gives a type error when asked
    // for as a cursor. "#70000" exceeds the 16-bit ids and "#" has no digits; both count as names
    // not found.
    const Case cases[] = {
        {MAKEINTRESOURCE(IDM_MAIN), RT_CURSOR, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {MAKEINTRESOURCE(1), "CONV", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {MAKEINTRESOURCE(IDM_MAIN + 1), RT_MENU, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"PAT#4", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCE(2), "STR#", ERROR_RESOURCE_NAME_NOT_FOUND},
        {"#70000", "STR#", ERROR_RESOURCE_NAME_NOT_FOUND},
        {"#", "STR#", ERROR_RESOURCE_NAME_NOT_FOUND},
        {"MainAccels", RT_MENU, ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Cleared in each pass, or the error of the previous case could satisfy this one.
        SetLastError(0);
        EXPECT_EQ(FindResourceA(nullptr, c.name, c.type), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    SetLastError(0);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}

TEST(Resources, LoadStringCopiesCutsAndTerminates) {
    struct Case {
        UINT id;
        int room;
        int copied;
        const char* text;
    };
    // The room includes the terminating zero and the result does not: 13 bytes just hold the 12
    // characters, 12 bytes cut off the last one.
    const Case cases[] = {
        {IDS_HELLO, 64, 12, "Hello, world"},
        {IDS_HELLO, 13, 12, "Hello, world"},
        {IDS_HELLO, 12, 11, "Hello, worl"},
        {IDS_HELLO, 4, 3, "Hel"},
        {IDS_HELLO, 1, 0, ""},
        {IDS_CAFE, 64, 4, "Caf\xE9"},  // written as UTF-8 "é" in the script
        {IDS_SECOND_BLOCK, 64, 12, "Second block"},
        {IDS_EMPTY, 64, 0, ""},
        {3, 64, 0, ""},  // not defined, in a block that exists
    };
    for (const Case& c : cases) {
        char buffer[80];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        EXPECT_EQ(LoadStringA(nullptr, c.id, buffer, c.room), c.copied) << c.id << "/" << c.room;
        EXPECT_STREQ(buffer, c.text) << c.id << "/" << c.room;
        // The largest room is 64 of 80 bytes, so this guard byte lies inside the buffer.
        EXPECT_EQ(buffer[c.room], '#') << "wrote past the buffer";
    }
}

TEST(Resources, LoadStringFailures) {
    char buffer[8] = "xxxxxxx";
    SetLastError(0);
    // Id 4000 belongs to block 4000 / 16 + 1 = 251, which does not exist. That sets an error, yet
    // the buffer is still emptied.
    EXPECT_EQ(LoadStringA(nullptr, 4000, buffer, sizeof buffer), 0);  // no such block
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_STREQ(buffer, "");
    // The call above left an empty string. With no room not even a terminator may be written, so
    // this mark must survive.
    buffer[0] = 'x';
    EXPECT_EQ(LoadStringA(nullptr, IDS_HELLO, buffer, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(LoadStringA(nullptr, IDS_HELLO, nullptr, 8), 0);
}

// Each module sees only its own resources.
class ResourceModules : public qxtest::Sandbox {};

TEST_F(ResourceModules, ResourceLibraryHasItsOwnStrings) {
    HMODULE lib = LoadLibraryA("QXRSRC.DLL");
    ASSERT_NE(lib, nullptr) << GetLastError();
    char buffer[64];
    // The result 13 is the length of the text without its zero.
    EXPECT_EQ(LoadStringA(lib, 10000, buffer, sizeof buffer), 13);
    EXPECT_STREQ(buffer, "Quindoral Pro");

    SetLastError(0);
    // Checked both ways: the library does not fall back to the program's strings, and a null
    // module still means the program while the library is loaded.
    EXPECT_EQ(LoadStringA(lib, IDS_HELLO, buffer, sizeof buffer), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    SetLastError(0);
    EXPECT_EQ(LoadStringA(nullptr, 10000, buffer, sizeof buffer), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(lib));
}

TEST_F(ResourceModules, AModuleWithoutResources) {
    // Looks up a module that is already loaded and takes no reference, so there is no FreeLibrary
    // here.
    HMODULE platform = GetModuleHandleA("qxplatform.so");
    ASSERT_NE(platform, nullptr);
    SetLastError(0);
    EXPECT_EQ(FindResourceA(platform, MAKEINTRESOURCE(1), RT_STRING), nullptr);
    // A third error, apart from a missing type or name: this module has no resources at all.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
}

}  // namespace
