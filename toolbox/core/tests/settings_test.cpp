// The settings store in the registry (the library attached under Windows NT
// when the test program started): values, defaults, the section keys, the
// bounding of every copy into the caller's buffer, and StripFileName.
#include "toolbox/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qxtest/sandbox.h"
#include "registry_probe.h"
#include "win/modules.h"

namespace qxtest {
namespace {

constexpr char kPrefs[] = "4.0 Preferences";

class SettingsTest : public Sandbox {
  protected:
    // Reads a text through a 256-byte buffer, so longer texts come back cut to 255 characters. The
    // returned string ends at the first zero byte, which makes this unfit for lists of key names.
    // The optional result receives the call's own count, without the terminator.
    static std::string GetString(const char* section, const char* key, const char* def,
                                 int32_t* result = nullptr) {
        char buffer[256];
        int32_t n = ML_GetOrleskProfileString(section, key, def, buffer, sizeof buffer);
        if (result) *result = n;
        return buffer;
    }
};

TEST_F(SettingsTest, IntegersAndTheirDefaults) {
    struct Case {
        const char* name;
        std::function<void()> before;
        int32_t defaultValue;
        int32_t expected;
    };
    // Only the default is reduced to 16 bits: -1 becomes 0xFFFF, or 65535, and 0x12345 becomes
    // 0x2345. A stored number comes back whole, sign included, as the -5 row shows. A value stored
    // as text counts as missing, even when it spells a number.
    const Case cases[] = {
        {"never written: the default", [] {}, 512, 512},
        {"missing with -1 gives 65535", [] {}, -1, 65535},
        {"only the default's low 16 bits", [] {}, 0x12345, 0x2345},
        {"0 written reads 0", [] { ML_WriteOrleskProfileInt(kPrefs, "Cache Size", 0); }, 77, 0},
        {"negative kept whole", [] { ML_WriteOrleskProfileInt(kPrefs, "Cache Size", -5); }, 0, -5},
        {"text value is no integer",
         [] { ML_WriteOrleskProfileString(kPrefs, "Cache Size", "1024"); }, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the whole section so that no row sees the value of the row before. The result is
        // ignored because the key may not exist yet. The path must stay equal to kProductKey plus
        // kPrefs.
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Orlesk Corp.\\Quindoral Pro\\4.0 Preferences");
        c.before();
        EXPECT_EQ(GetOrleskProfileInt(kPrefs, "Cache Size", c.defaultValue), c.expected);
    }
}

TEST_F(SettingsTest, WritesReportWhatTheyStored) {
    EXPECT_EQ(ML_WriteOrleskProfileInt(kPrefs, "Cache Size", 0x01020304), 4);
    StoredValue v = ReadRegistryValue(std::string(kProductKey) + "\\" + kPrefs, "Cache Size");
    EXPECT_EQ(v.type, static_cast<DWORD>(REG_DWORD));
    // The number is stored in little-endian order, so 0x01020304 starts with its lowest byte, 04.
    EXPECT_EQ(v.data, std::string("\x04\x03\x02\x01", 4));

    // Writing and asking the size both count the terminator, 5 + 1 = 6 for "Laser", while reading
    // reports 5. A buffer of the reported size therefore holds the whole text.
    EXPECT_EQ(ML_WriteOrleskProfileString(kPrefs, "Printer", "Laser"), 6);
    EXPECT_EQ(ML_GetOrleskProfileStringSize(kPrefs, "Printer"), 6);
    EXPECT_EQ(ML_GetOrleskProfileStringSize(kPrefs, "Missing"), 0);
    int32_t n = 0;
    EXPECT_EQ(GetString(kPrefs, "Printer", "none", &n), "Laser");
    EXPECT_EQ(n, 5);
}

TEST_F(SettingsTest, MissingOrEmptyTextGivesTheDefault) {
    // A stored empty text reads like a missing one, so a caller cannot tell the two apart by the
    // default it gets back.
    ML_WriteOrleskProfileString(kPrefs, "Empty", "");
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        std::string text;
        int32_t result;
    };
    const Case cases[] = {
        {kPrefs, "Missing", "fallback", "fallback", 8},
        {kPrefs, "Missing", nullptr, "", 0},
        {kPrefs, "Empty", "fallback", "fallback", 8},
        {"No Such Section", "Missing", "x", "x", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        int32_t n = -1;
        EXPECT_EQ(GetString(c.section, c.key, c.def, &n), c.text);
        EXPECT_EQ(n, c.result);
    }
}

TEST_F(SettingsTest, ClearReadsTheTextOnce) {
    ML_WriteOrleskProfileString(kPrefs, "File Dropped", "C:\\A.QZ3");
    char buffer[64];
    // The read also removes the value, so the second call finds nothing and copies the default,
    // returning its length, 4.
    EXPECT_EQ(ML_GetOrleskProfileStringClear(kPrefs, "File Dropped", "none", buffer, sizeof buffer),
              8);
    EXPECT_STREQ(buffer, "C:\\A.QZ3");
    EXPECT_EQ(ML_GetOrleskProfileStringClear(kPrefs, "File Dropped", "none", buffer, sizeof buffer),
              4);
    EXPECT_STREQ(buffer, "none");
}

TEST_F(SettingsTest, AppendJoinsWithOneBlank) {
    struct Case {
        const char* name;
        const char* existing;  // nullptr: no value
        const char* added;
        std::string stored;
    };
    const Case cases[] = {
        {"onto a text", "a", "b", "a b"},
        {"onto nothing", nullptr, "b", "b"},
        {"onto an empty text", "", "b", "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Orlesk Corp.\\Quindoral Pro\\4.0 Preferences");
        if (c.existing) ML_WriteOrleskProfileString(kPrefs, "File Dropped", c.existing);
        // The result is the size of the joined text with its terminator: "a b" gives 4 and "b"
        // gives 2. No blank is put in front when there was no text before.
        EXPECT_EQ(ML_AppendOrleskProfileString(kPrefs, "File Dropped", c.added),
                  static_cast<int32_t>(c.stored.size() + 1));
        EXPECT_EQ(GetString(kPrefs, "File Dropped", ""), c.stored);
    }
}

TEST_F(SettingsTest, SectionKeys) {
    HMODULE resources = LoadLibraryA("QXRSRC.DLL");
    ASSERT_NE(resources, nullptr);
    // The library must be attached before the rows run, because the third row needs the product's
    // name from it.
    ASSERT_TRUE(SetQXToolsResourceInstance(resources));
    struct Case {
        const char* section;
        std::string key;
    };
    // "Orlesk" spelled exactly so sits directly under the maker's key, and the other sections sit
    // under the product's key. The product's own section gains a version there, from "Quindoral
    // Pro" to "Quindoral Pro 3.0".
    const Case cases[] = {
        {"Orlesk", std::string(kMakerKey) + "\\Orlesk"},
        {"orlesk", std::string(kProductKey) + "\\orlesk"},  // the maker's section is case-sensitive
        {"Quindoral Pro", std::string(kProductKey) + "\\Quindoral Pro 3.0"},
        {"4.0 Preferences", std::string(kProductKey) + "\\4.0 Preferences"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        ML_WriteOrleskProfileString(c.section, "Where", c.section);
        // The raw registry read shows where the text landed; the ordinary read below shows that
        // reading maps the section to the same key.
        EXPECT_EQ(ReadRegistryValue(c.key, "Where").data, Sz(c.section));
        EXPECT_EQ(GetString(c.section, "Where", ""), c.section);
    }
    // Detached before the library is freed, so the settings code does not keep a handle to an
    // unloaded module.
    SetQXToolsResourceInstance(nullptr);
    FreeLibrary(resources);
    // Without the resource library the product's name is not known.
    ML_WriteOrleskProfileString("Quindoral Pro", "Where", "plain");
    EXPECT_EQ(ReadRegistryValue(std::string(kProductKey) + "\\Quindoral Pro", "Where").data,
              Sz("plain"));
}

// Every copy into the caller's buffer stops at its size and is terminated:
// stored texts, defaults and lists of key names alike.
TEST_F(SettingsTest, CopiesAreBoundedByTheBuffer) {
    ML_WriteOrleskProfileString("Names", "one", "1");
    ML_WriteOrleskProfileString("Names", "two", "2");
    ML_WriteOrleskProfileString("Names", "three", "3");
    ML_WriteOrleskProfileString(kPrefs, "Long", "abcdefgh");
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* def;
        int32_t size;
        std::string bytes;  // the buffer afterwards
        int32_t result;
    };
    // A text gets at most size - 1 characters and a zero: "abcdefgh" in 4 bytes gives "abc" and 3.
    // A list of names gets at most size - 2 bytes and two zeros: 6 bytes leave room for "one" with
    // its zero, result 4. In 16 bytes the three names take 4 + 4 + 6 = 14, the closing zero is
    // byte 15, and byte 16 keeps its filler.
    const Case cases[] = {
        {"text cut", kPrefs, "Long", nullptr, 4, std::string("abc\0", 4), 3},
        {"text fits", kPrefs, "Long", nullptr, 9, std::string("abcdefgh\0", 9), 8},
        {"text into one byte", kPrefs, "Long", nullptr, 1, std::string(1, '\0'), 0},
        {"default cut", kPrefs, "Missing", "defaulttext", 5, std::string("defa\0", 5), 4},
        {"default into one byte", kPrefs, "Missing", "d", 1, std::string(1, '\0'), 0},
        {"names fit", "Names", nullptr, nullptr, 16, std::string("one\0two\0three\0\0\x7f", 16),
         14},
        {"names cut", "Names", nullptr, nullptr, 6, std::string("one\0\0\0", 6), 4},
        {"names into one byte", "Names", nullptr, nullptr, 1, std::string(1, '\0'), 0},
        {"no names", "No Such Section", nullptr, nullptr, 4, std::string("\0\x7f\x7f\x7f", 4), 0},
        {"no room at all", kPrefs, "Long", "d", 0, std::string(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly the given size, so that the address sanitizer sees any overrun.
        std::vector<char> buffer(static_cast<size_t>(c.size), '\x7f');
        // With size 0 the vector's data pointer may be null, so the call must return 0 without
        // writing even a terminator.
        EXPECT_EQ(ML_GetOrleskProfileString(c.section, c.key, c.def, buffer.data(), c.size),
                  c.result);
        // Compares the filler as well, so a write beyond the expected zeros shows up even inside
        // the buffer.
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), c.bytes);
    }
}

TEST_F(SettingsTest, LongListsOfNamesStopAt2048Bytes) {
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        // Four-digit numbers keep each entry at 8 bytes with its zero, 2400 in all, and make the
        // order of writing the same as the sorted order.
        std::string name = "Key" + std::to_string(1000 + i);  // 7 characters
        ML_WriteOrleskProfileString("Many", name.c_str(), "x");
        expected += name + '\0';
    }
    std::vector<char> buffer(4096, '\x7f');
    // The limit is 2048 bytes although the buffer has 4096: 2046 bytes of names and two zeros. As
    // 2046 = 255 * 8 + 6, the list ends inside a name, with "Key125" left of "Key1255".
    EXPECT_EQ(ML_GetOrleskProfileString("Many", nullptr, nullptr, buffer.data(), 4096), 2046);
    EXPECT_EQ(std::string(buffer.data(), 2046), expected.substr(0, 2046));
    EXPECT_EQ(buffer[2046], '\0');
    EXPECT_EQ(buffer[2047], '\0');
    EXPECT_EQ(buffer[2048], '\x7f');
}

TEST(StripFileName, CutsAtTheLastBackslash) {
    struct Case {
        const char* path;
        const char* folder;
    };
    // The last backslash goes too, so a file in the root leaves "C:" and not "C:\". A path that
    // ends in a backslash loses only that, and one without any becomes empty.
    const Case cases[] = {
        {"C:\\DATA\\FILE.QZ3", "C:\\DATA"},
        {"FILE.QZ3", ""},
        {"C:\\FILE.QZ3", "C:"},
        {"C:\\DATA\\", "C:\\DATA"},
        {"\\\\SERVER\\SHARE\\F", "\\\\SERVER\\SHARE"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The cut is made in place, so each path needs a writable copy. The string's own size does
        // not change, which is why the result is read as a C string.
        std::string path = c.path;
        StripFileName(path.data());
        EXPECT_STREQ(path.c_str(), c.folder);
    }
}

}  // namespace
}  // namespace qxtest
