/*
 * Exercises the registry calls, whose keys and values persist in one text file,
 * WINDOWS\REGISTRY.TXT, on the sandboxed drive. Tests set values through handles and read them
 * back, or go round the calls and read or replace the file itself to pin down its format. Handles
 * must be opened or created before values are touched, and some tests use closed or deleted ones
 * on purpose to check the errors. Others drop the in-memory state or start child processes, to
 * prove that the file, not one process's memory, decides what is read.
 */
#include "win/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "qxtest/sandbox.h"
#include "registry/settings_reset.h"
#include "settings_processes.h"
#include "win/errors.h"

namespace {

// Several levels deep: creating it also creates the keys on the way, such as Software.
constexpr const char* kPrefs = "Software\\Orlesk Corp.\\Quindoral Pro\\4.0 Preferences";

class Registry : public qxtest::Sandbox {
  protected:
    // Opens the key if it exists, else creates it with its missing parents. A failure is recorded
    // by EXPECT, since ASSERT cannot be used in a function that returns a value, so the test goes
    // on with whatever handle it got. The caller closes the handle.
    HKEY Create(HKEY root, const char* path) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    // Stores the terminating zero as part of the value, so "abcdef" takes 7 bytes. A null name
    // means the key's default value.
    static LONG SetText(HKEY key, const char* name, const std::string& text) {
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1));
    }
    static LONG SetDword(HKEY key, const char* name, DWORD v) {
        return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    }
    // The value's type and bytes, or the error.
    static LONG Get(HKEY key, const char* name, DWORD& type, std::string& data) {
        // Asks for the size with a null buffer, then reads into a string of exactly that size. The
        // bytes are returned as stored, so text comes back with its terminating zero and callers
        // must compare with it included. On a first error data is left as it was.
        DWORD size = 0;
        LONG r = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
        if (r != ERROR_SUCCESS) return r;
        data.assign(size, '\0');
        return RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(data.data()),
                                &size);
    }
    // Reads the disk anew each time, past anything the registry calls hold in memory. Binary mode
    // keeps the line ends as written.
    std::string FileText() {
        std::ifstream in(host("WINDOWS\\REGISTRY.TXT"), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Replaces the file behind the back of the registry calls, which must notice the change at
    // their next use.
    void WriteFileText(const std::string& text) {
        std::ofstream(host("WINDOWS\\REGISTRY.TXT"), std::ios::binary) << text;
    }
};

// Type and bytes are independent: the file must give back exactly what was set, even where the
// bytes do not suit the type, like a two-byte REG_DWORD or a REG_SZ without its zero.
TEST_F(Registry, ValuesOfEachTypeSurviveTheFileBytewise) {
    struct Case {
        const char* name;
        DWORD type;
        std::string data;
    };
    // Lengths are spelled out because a std::string made from a bare literal stops at the first
    // zero. They count the written \0: "Quindoral Pro" is 13 characters, so 14 bytes. The byte
    // \x81 has no character assigned in cp1252, yet it must survive a file that stores text as
    // UTF-8.
    const Case cases[] = {
        {"Plain", REG_SZ, std::string("Quindoral Pro\0", 14)},
        {"Quotes and slashes", REG_SZ, std::string("C:\\DATA\\\"x\".QZ3\0", 16)},
        {"Controls", REG_SZ, std::string("a\r\nb\tc\x01\x7F\0", 9)},
        {"Latin \xE9", REG_SZ, std::string("caf\xE9 \x80 \x81\0", 9)},
        {"No terminator", REG_SZ, "abc"},
        {"Inner zero", REG_SZ, std::string("a\0b\0", 4)},
        {"", REG_SZ, std::string("default\0", 8)},
        {"Count", REG_DWORD, std::string("\x2A\x00\x00\x80", 4)},
        {"Short dword", REG_DWORD, std::string("\x01\x02", 2)},
        {"Bytes", REG_BINARY, std::string("\x00\xFF\x10", 3)},
        {"Empty bytes", REG_BINARY, ""},
        {"List", REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
    };
    HKEY key = Create(HKEY_CURRENT_USER, kPrefs);
    for (const Case& c : cases)
        ASSERT_EQ(
            RegSetValueExA(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.data.data()),
                           static_cast<DWORD>(c.data.size())),
            ERROR_SUCCESS)
            << c.name;
    plat::DropRegistryState();  // forget everything but the file
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kPrefs, 0, KEY_READ, &key), ERROR_SUCCESS);
    for (const Case& c : cases) {
        DWORD type = 0;
        std::string data;
        ASSERT_EQ(Get(key, c.name, type, data), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }
    RegCloseKey(key);
}

TEST_F(Registry, FileIsReadableText) {
    HKEY key = Create(HKEY_CURRENT_USER, kPrefs);
    SetDword(key, "Cache Size", 128);
    SetText(key, "Last \xE9t\xE9", "C:\\A \"B\"");
    SetText(key, nullptr, "x");
    RegCloseKey(key);
    std::string text = FileText();
    // Values appear in the order set, with backslashes and quotes escaped. 128 becomes eight hex
    // digits, 00000080, the cp1252 byte E9 becomes UTF-8 C3 A9, and the unnamed default value is
    // written as @.
    EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\Software\\Orlesk Corp.\\Quindoral Pro\\4.0 "
                        "Preferences]\n\"Cache Size\"=dword:00000080\n"
                        "\"Last \xC3\xA9t\xC3\xA9\"=\"C:\\\\A \\\"B\\\"\"\n@=\"x\"\n"),
              std::string::npos)
        << text;
    // A key made only as a parent gets a section of its own although it holds no values.
    EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\Software]\n"), std::string::npos);
    EXPECT_EQ(text.find("HKEY_CLASSES_ROOT"), std::string::npos);  // empty top-level key
}

TEST_F(Registry, HandEditedFileIsReadAndBadFileRefused) {
    // Covers what a text editor may leave behind: a byte order mark, a comment, mixed line ends,
    // blanks around names and commas, a root name in lower case and a short dword. Key X is not
    // looked up later; its lines only have to parse, because one bad line refuses the whole file.
    WriteFileText(
        "\xEF\xBB\xBF; edited\r\n[HKEY_CLASSES_ROOT\\.QZ3]\r\n@=\"QXPro30DB\"\r\n"
        "  \"Content Type\" = \"application/quindoral\"  \r\n"
        "[hkey_current_user\\X]\n\"N\"=dword:7\n\"B\"=hex(0):01 , 02\n");
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".qz3", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type;
    std::string data;
    ASSERT_EQ(Get(key, "content type", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, std::string("application/quindoral\0", 22));
    RegCloseKey(key);

    // One fault each: a value above any key, an unknown root, an empty path part, a missing
    // closing quote, nine hex digits for a dword, hex bytes of one digit, an unknown escape and a
    // line that is neither key nor value.
    const char* bad[] = {
        "\"N\"=\"value before any key\"\n",
        "[HKEY_LOCAL_MACHINE\\X]\n",
        "[HKEY_CURRENT_USER\\A\\\\B]\n",
        "[HKEY_CURRENT_USER\\X]\n\"N\"=\"unterminated\n",
        "[HKEY_CURRENT_USER\\X]\n\"N\"=dword:123456789\n",
        "[HKEY_CURRENT_USER\\X]\n\"N\"=hex:1,2\n",
        "[HKEY_CURRENT_USER\\X]\n\"N\"=\"bad \\q escape\"\n",
        "[HKEY_CURRENT_USER\\X]\njunk\n",
    };
    for (const char* text : bad) {
        WriteFileText(text);
        // Several of these texts do contain key X, so ERROR_BADDB here shows that the part before
        // the fault is not used either.
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "X", 0, KEY_READ, &key), ERROR_BADDB) << text;
        // Creating a key would have to save the file. If a bad file were taken for an empty one,
        // this call would wipe out all the settings in it.
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Y", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_BADDB)
            << text;
        EXPECT_EQ(FileText(), text);  // never overwritten
    }
}

TEST_F(Registry, QuerySizing) {
    HKEY key = Create(HKEY_CURRENT_USER, kPrefs);
    ASSERT_EQ(SetText(key, "Name", "abcdef"), ERROR_SUCCESS);  // 7 bytes with the zero
    struct Case {
        bool withBuffer;
        DWORD size;
        LONG result;
        DWORD sizeAfter;
        const char* contents;  // nullptr: buffer untouched
    };
    // The size goes in as the buffer's capacity and comes out as 7 in every case, so a caller told
    // ERROR_MORE_DATA knows how much to allocate. Size 6 is one byte short and nothing is copied,
    // not even a part.
    const Case cases[] = {
        {false, 0, ERROR_SUCCESS, 7, nullptr},  // null buffer asks the size
        {false, 100, ERROR_SUCCESS, 7, nullptr}, {true, 0, ERROR_MORE_DATA, 7, nullptr},
        {true, 6, ERROR_MORE_DATA, 7, nullptr},  {true, 7, ERROR_SUCCESS, 7, "abcdef"},
        {true, 20, ERROR_SUCCESS, 7, "abcdef"},
    };
    for (const Case& c : cases) {
        char buf[32];
        std::memset(buf, '#', sizeof buf);
        // Ends the filler so that the string comparison stays inside buf even if nothing was
        // written.
        buf[31] = '\0';
        DWORD type = 0, size = c.size;
        EXPECT_EQ(RegQueryValueExA(key, "NAME", nullptr, &type,
                                   c.withBuffer ? reinterpret_cast<LPBYTE>(buf) : nullptr, &size),
                  c.result)
            << c.size;
        EXPECT_EQ(size, c.sizeAfter) << c.size;
        // The type is reported even when the data did not fit.
        EXPECT_EQ(type, DWORD{REG_SZ}) << c.size;
        if (c.contents)
            EXPECT_STREQ(buf, c.contents);
        else
            EXPECT_EQ(buf[0], '#') << c.size;
    }
    DWORD type;
    char buf[8];
    // A data buffer without a size is refused, as its capacity would be unknown.
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, reinterpret_cast<LPBYTE>(buf), nullptr),
              ERROR_INVALID_PARAMETER);
    DWORD size = sizeof buf;
    EXPECT_EQ(
        RegQueryValueExA(key, "Missing", nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size),
        ERROR_FILE_NOT_FOUND);
    // A null name asks for the default value, which was not set on this key.
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(Registry, NamesMatchWhateverTheirCaseAndKeepTheirSpelling) {
    // \xE9 and \xC9 are the small and capital e with acute in cp1252, so the match below has to
    // fold case beyond ASCII.
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Caf\xE9");
    SetDword(key, "Value", 1);
    SetDword(key, "VALUE", 2);  // the same value
    RegCloseKey(key);
    DWORD disposition = 0;
    // Differs from the stored path in case and by a trailing backslash, and still must open the
    // existing key, not make a second one.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\CAF\xC9\\", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD{REG_OPENED_EXISTING_KEY});
    char name[16];
    DWORD len = sizeof name, type;
    // One value is left under the spelling used first, although the second call, which changed its
    // number, spelled it differently.
    ASSERT_EQ(RegEnumValueA(key, 0, name, &len, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Value");
    EXPECT_EQ(RegEnumValueA(key, 1, name, &len, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
    HKEY software;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, KEY_READ, &software), ERROR_SUCCESS);
    // The length is both input and output: the earlier calls got it as capacity and changed it, so
    // it is set again before reuse.
    len = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(software, 0, name, &len, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "Caf\xE9");
    RegCloseKey(software);
}

TEST_F(Registry, Enumeration) {
    HKEY key = Create(HKEY_CURRENT_USER, kPrefs);
    SetText(key, "Zeta", "z");
    SetDword(key, "Alpha", 7);
    SetText(key, "Mid", "middle");
    // Created in neither name order nor byte order. Sorted by bytes, "C" (0x43) would come before
    // "a" (0x61); the list below expects "a", "b", "C".
    for (const char* sub : {"b", "C", "a"}) RegCloseKey(Create(key, sub));

    // Values in the order first set, with their data.
    const char* names[] = {"Zeta", "Alpha", "Mid"};
    const DWORD types[] = {REG_SZ, REG_DWORD, REG_SZ};
    for (DWORD i = 0; i < 3; ++i) {
        char name[16];
        BYTE data[16];
        // Set again in each pass, since the call replaces both capacities with actual lengths.
        DWORD len = sizeof name, size = sizeof data, type = 0;
        ASSERT_EQ(RegEnumValueA(key, i, name, &len, nullptr, &type, data, &size), ERROR_SUCCESS);
        EXPECT_STREQ(name, names[i]);
        // Unlike a data size, the name length leaves out the terminating zero: "Zeta" gives 4.
        EXPECT_EQ(len, std::strlen(names[i]));
        EXPECT_EQ(type, types[i]);
    }
    char name[16];
    DWORD len = sizeof name;
    EXPECT_EQ(RegEnumValueA(key, 3, name, &len, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    // A name buffer without room for the terminator; a data buffer too small.
    len = 4;
    // "Zeta" has 4 characters but needs 5 bytes, so a capacity of 4 must fail.
    EXPECT_EQ(RegEnumValueA(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    BYTE small[3];
    DWORD size = sizeof small;
    len = sizeof name;
    // "middle" takes 7 bytes with its zero and does not fit in 3; the size needed is still
    // reported.
    EXPECT_EQ(RegEnumValueA(key, 2, name, &len, nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);

    // Sub-keys in name order, whatever the case.
    const char* subs[] = {"a", "b", "C"};
    for (DWORD i = 0; i < 3; ++i) {
        len = sizeof name;
        ASSERT_EQ(RegEnumKeyExA(key, i, name, &len, nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        EXPECT_STREQ(name, subs[i]);
    }
    len = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(key, 3, name, &len, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

TEST_F(Registry, Deleting) {
    HKEY parent = Create(HKEY_CURRENT_USER, "Software\\P");
    HKEY child = Create(parent, "Child");
    SetText(child, "V", "v");
    EXPECT_EQ(RegDeleteValueA(child, "v"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(child, "v"), ERROR_FILE_NOT_FOUND);
    // Deletion does not reach down into sub-keys: Child must go first. Values do not stand in the
    // way of deleting a key, only sub-keys do.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\P"), ERROR_ACCESS_DENIED);  // has keys
    EXPECT_EQ(RegDeleteKeyA(parent, "CHILD"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(parent, "Child"), ERROR_FILE_NOT_FOUND);
    // The handle of a deleted key reports so, until it is closed.
    EXPECT_EQ(SetText(child, "V", "v"), ERROR_KEY_DELETED);
    HKEY h;
    // Creating below a deleted key must fail too, or the new key would hang from a parent that no
    // longer exists.
    EXPECT_EQ(RegCreateKeyExA(child, "Sub", 0, nullptr, 0, 0, nullptr, &h, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
    // An empty sub-key deletes the opened key itself; top-level keys stay.
    EXPECT_EQ(RegDeleteKeyA(parent, ""), ERROR_SUCCESS);
    // Looked up again from the root, to show that the key is really gone and not just its handle
    // marked.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\P", 0, KEY_READ, &h),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
    RegCloseKey(parent);
}

TEST_F(Registry, BadHandlesAndPaths) {
    HKEY h = nullptr;
    // A value that no call has handed out, so it must be turned down instead of being followed as
    // a pointer.
    HKEY bogus = reinterpret_cast<HKEY>(uintptr_t{0x12345});
    EXPECT_EQ(RegOpenKeyExA(bogus, "X", 0, KEY_READ, &h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Missing", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    struct Case {
        const char* path;
        LONG result;
    };
    // Empty path parts are bad paths, whether leading or in the middle. A line break in a key name
    // is refused because each key is one bracketed line in the file; in value data it is allowed,
    // since it can be escaped.
    const Case cases[] = {
        {"\\Software", ERROR_BAD_PATHNAME},
        {"Software\\\\X", ERROR_BAD_PATHNAME},
        {"Software\\Line\nBreak", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            RegCreateKeyExA(HKEY_CURRENT_USER, c.path, 0, nullptr, 0, 0, nullptr, &h, nullptr),
            c.result)
            << c.path;
    HKEY closed = Create(HKEY_CURRENT_USER, "Software");
    RegCloseKey(closed);
    // A handle that was valid until it was closed must be refused just like one that never
    // existed.
    EXPECT_EQ(RegSetValueExA(closed, "V", 0, REG_SZ, nullptr, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);  // top-level keys stay open
}

TEST_F(Registry, TopLevelKeysAreSeparate) {
    HKEY a = Create(HKEY_CLASSES_ROOT, ".QZ3");
    SetText(a, nullptr, "QXPro30DB");
    HKEY b;
    // The same name under another root must not be found.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, ".QZ3", 0, KEY_READ, &b), ERROR_FILE_NOT_FOUND);
    RegCloseKey(a);
}

TEST_F(Registry, OlderFormsUseTheDefaultValue) {
    // Creates the whole path at once and sets the default value of its last key.
    EXPECT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, "QXPro30DB\\Shell\\Open\\Command", REG_SZ,
                           "QXPRO40.EXE %1", 0),
              ERROR_SUCCESS);
    char buf[64];
    LONG size = sizeof buf;
    ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "qxpro30db\\shell\\open\\command", buf, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buf, "QXPRO40.EXE %1");
    // Counts the terminating zero: 14 characters and one more byte. The stored size is independent
    // of the last argument, given as 0 above.
    EXPECT_EQ(size, 15);
    // A key without a default value reads as empty text.
    size = sizeof buf;
    // Shell exists only because it lies on the way to Command. RegQueryValueExA would report
    // ERROR_FILE_NOT_FOUND for its unset default value, while this older form succeeds with an
    // empty string.
    ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "QXPro30DB\\Shell", buf, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(size, 1);
    size = 4;
    EXPECT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "QXPro30DB\\Shell\\Open\\Command", buf, &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 15);
    size = sizeof buf;
    // A missing key is an error, unlike a key that lacks a default value.
    EXPECT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "Nothing", buf, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, "X", REG_DWORD, "1", 0), ERROR_INVALID_PARAMETER);
    HKEY same = nullptr;
    // Without a sub-key name no new handle is made; the given one comes back.
    EXPECT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, nullptr, &same), ERROR_SUCCESS);
    EXPECT_EQ(same, HKEY_CLASSES_ROOT);
}

TEST_F(Registry, AnotherProcessReadsWhatOneWrote) {
    HKEY key = Create(HKEY_CURRENT_USER, kPrefs);
    ASSERT_EQ(SetText(key, "File Dropped", "old"), ERROR_SUCCESS);
    DWORD type;
    std::string data;
    ASSERT_EQ(Get(key, "File Dropped", type, data), ERROR_SUCCESS);  // now cached here
    // The child opens a handle of its own. Its result tells the failing step: 1 for opening, 2 for
    // setting.
    auto codes = qxtest::RunChildren({[] {
        HKEY k;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kPrefs, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS)
            return 1;
        const char text[] = "C:\\DATA\\NEW.QZ3";
        return RegSetValueExA(k, "File Dropped", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                              sizeof text) == ERROR_SUCCESS
                   ? 0
                   : 2;
    }});
    ASSERT_EQ(codes, std::vector<int>{0});
    // Uses the handle opened before the child ran. It must give the new text without being
    // reopened.
    ASSERT_EQ(Get(key, "File Dropped", type, data), ERROR_SUCCESS);
    // 15 characters plus the zero that sizeof counted in the child.
    EXPECT_EQ(data, std::string("C:\\DATA\\NEW.QZ3\0", 16));
    RegCloseKey(key);
}

TEST_F(Registry, ConcurrentWritersLoseNothing) {
    constexpr int kEach = 40;
    auto writer = [](char tag) {
        return [tag]() {
            HKEY k;
            // All three children may find the key missing at the same moment, so creating it is
            // part of the race. Each must end up with the same key.
            if (RegCreateKeyExA(HKEY_CURRENT_USER, kPrefs, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &k, nullptr) != ERROR_SUCCESS)
                return 1;
            for (DWORD i = 0; i < kEach; ++i) {
                std::string name = std::string(1, tag) + std::to_string(i);
                if (RegSetValueExA(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i),
                                   4) != ERROR_SUCCESS)
                    return 2;
            }
            return 0;
        };
    };
    auto codes = qxtest::RunChildren({writer('A'), writer('B'), writer('C')});
    ASSERT_EQ(codes, (std::vector<int>{0, 0, 0}));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kPrefs, 0, KEY_READ, &key), ERROR_SUCCESS);
    for (char tag : {'A', 'B', 'C'})
        for (DWORD i = 0; i < kEach; ++i) {
            std::string name = std::string(1, tag) + std::to_string(i);
            // 99 lies outside the written range 0 to 39, so a call that succeeds without filling v
            // is caught.
            DWORD v = 99, size = 4;
            ASSERT_EQ(RegQueryValueExA(key, name.c_str(), nullptr, nullptr,
                                       reinterpret_cast<LPBYTE>(&v), &size),
                      ERROR_SUCCESS)
                << name;
            EXPECT_EQ(v, i);
        }
    RegCloseKey(key);
}

}  // namespace
