/*
 * Exercises the INI-file calls against real files on a sandboxed C: drive. A test either plants
 * raw bytes through the fixture and reads them back with the profile calls, or writes through the
 * calls and compares the raw bytes on disk, so parsing and formatting are checked apart from each
 * other. A bare file name such as ORLESK.INI must land in the WINDOWS folder, which is why the
 * fixture paths carry that prefix. The last two tests run child processes on the same file to
 * prove that updates are visible and not lost across processes.
 */
#include "win/profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "qxtest/sandbox.h"
#include "settings_processes.h"
#include "win/errors.h"

namespace {

class Profile : public qxtest::Sandbox {
  protected:
    // Binary mode keeps CR and LF apart, which the exact comparisons need. A file that cannot be
    // opened yields an empty string, not a failure here.
    std::string Read(const std::string& relativeToC) {
        std::ifstream in(host(relativeToC), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // bytes are on disk before the next profile call.
    void Write(const std::string& relativeToC, const std::string& bytes) {
        std::ofstream(host(relativeToC), std::ios::binary) << bytes;
    }
};

// Lines ending in CRLF and LF, comments, blanks, quotes, a line without '=',
// a repeated section and cp1252 text.
constexpr const char* kIni =
    "; settings\r\n"
    "stray=before any section\r\n"
    "[Fonts]\r\n"
    "  Helv = Helvetica  \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "; Commented=1\r\n"
    "Caf\xE9=cr\xE8me ; not a comment\n"
    "\n"
    "[Second]\n"
    "Count=42\n"
    "[FONTS]\n"
    "Late=ignored\n";

TEST_F(Profile, ReadingValuesAndLists) {
    Write("WINDOWS\\ORLESK.INI", kIni);
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        // The size told to the call, not the real size of buf. It must stay below 80 so that a
        // guard byte remains behind it.
        DWORD size;
        std::string expected;  // the buffer's bytes up to the result plus the zero(s)
        DWORD result;
    };
    using namespace std::string_literals;
    // The s suffix keeps embedded zeros that a plain literal would lose. The results leave out the
    // final zero: the key list counts 5+7+7+5+6+5 = 35, each name with its own zero. With size 11
    // the list is cut to 9 bytes, "Helv", a zero and "Quot", and two zeros fill the rest.
    const Case cases[] = {
        {"fonts", "HELV", "d", 64, "Helvetica\0"s, 9},
        {"Fonts", "Quoted", "d", 64, "  spaced  \0"s, 10},
        {"Fonts", "Single", "d", 64, "x\0"s, 1},
        {"Fonts", "Half", "d", 64, "\"open\0"s, 5},
        {"Fonts", "Empty", "d", 64, "\0"s, 0},  // present: not the default
        {"Fonts", "caf\xC9", "d", 64, "cr\xE8me ; not a comment\0"s, 21},
        {"Fonts", "Helv", "d", 5, "Helv\0"s, 4},  // cut to size - 1
        {"Fonts", "Helv", "d", 1, "\0"s, 0},
        {"Fonts", "NoEquals", "dflt  ", 64, "dflt\0"s, 4},  // default without trailing blanks
        {"Fonts", "Commented", nullptr, 64, "\0"s, 0},
        {"Fonts", "Late", "dflt", 64, "dflt\0"s, 4},  // only the first [Fonts] counts
        {"Fonts", "Missing", "long default", 5, "long\0"s, 4},
        {"Nowhere", "stray", "d", 64, "d\0"s, 1},
        {"Fonts", nullptr, "d", 64, "Helv\0Quoted\0Single\0Half\0Empty\0Caf\xE9\0\0"s, 35},
        {"Fonts", nullptr, "d", 11, "Helv\0Quot\0\0"s, 9},  // cut to size - 2, two zeros
        {"Fonts", nullptr, "d", 2, "\0\0"s, 0},
        {"Nowhere", nullptr, "d", 64, "\0\0"s, 0},
        {nullptr, nullptr, "d", 64, "Fonts\0Second\0\0"s, 13},
        {nullptr, "ignored", "d", 8, "Fonts\0\0\0"s, 6},
    };
    for (const Case& c : cases) {
        char buf[80];
        // The filler makes a missing terminator or a write past the given size visible.
        std::memset(buf, '#', sizeof buf);
        DWORD r = GetPrivateProfileStringA(c.section, c.key, c.def, buf, c.size, "orlesk.ini");
        std::string where = std::string(c.section ? c.section : "(null)") + "/" +
                            (c.key ? c.key : "(null)") + " size " + std::to_string(c.size);
        EXPECT_EQ(r, c.result) << where;
        EXPECT_EQ(std::string(buf, c.expected.size()), c.expected) << where;
        EXPECT_EQ(buf[std::min<size_t>(c.size, sizeof buf - 1)], '#') << where;  // no overrun
    }
}

TEST_F(Profile, ReadingIntegers) {
    // Parsing stops at the first character that is no digit, so "12abc" gives 12 and "abc" gives
    // 0. The default 65535 is for a missing key or an empty value, not for bad text. A sign and
    // surrounding blanks are accepted, and -3 comes back as its unsigned wrap.
    Write("WINDOWS\\X.INI", "[S]\r\nA=42\r\nB=-3\r\nC=12abc\r\nD=abc\r\nE=\r\nF= +7 \r\n");
    struct Case {
        const char* key;
        UINT expected;
    };
    const Case cases[] = {{"A", 42},         {"b", static_cast<UINT>(-3)},
                          {"C", 12},         {"D", 0},
                          {"E", 65535},      {"F", 7},
                          {"Missing", 65535}};
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileIntA("s", c.key, 65535, "X.INI"), c.expected) << c.key;
}

TEST_F(Profile, MissingFileGivesDefaultsAndSaysSo) {
    char buf[16];
    SetLastError(0);
    EXPECT_EQ(GetPrivateProfileStringA("S", "K", "def", buf, sizeof buf, "NONE.INI"), 3u);
    EXPECT_STREQ(buf, "def");
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
    EXPECT_EQ(GetPrivateProfileIntA("S", "K", 5, "NONE.INI"), 5u);
    // buf still holds "def" from the first call, so the two zeros checked next must have been
    // written by this one.
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, nullptr, buf, sizeof buf, "NONE.INI"), 0u);
    EXPECT_EQ(std::string(buf, 2), std::string(2, '\0'));
}

TEST_F(Profile, WritingKeepsTheRestOfTheFile) {
    Write("WINDOWS\\ORLESK.INI", "; top\n[A]\nOne=1\n\n[B]\nx=1\n");
    struct Step {
        const char* section;
        const char* key;
        const char* value;
    };
    // The steps build on each other and their order matters for the final text. "Two" goes in
    // before the blank line that ends [A], so that line survives, and the LF endings of the input
    // all come out as CRLF.
    const Step steps[] = {
        {"a", "ONE", "uno"},      // replaced, stored spelling kept
        {"A", "Two", "2"},        // added after the section's last entry
        {"C", "New", "caf\xE9"},  // a new section at the end
        {"B", nullptr, nullptr},  // a whole section deleted
        {"A", "one", nullptr},    // a key deleted
        {"Z", "gone", nullptr},   // deleting what is not there changes nothing
    };
    for (const Step& s : steps)
        ASSERT_TRUE(WritePrivateProfileStringA(s.section, s.key, s.value, "ORLESK.INI"));
    EXPECT_EQ(Read("WINDOWS\\ORLESK.INI"), "; top\r\n[A]\r\nTwo=2\r\n\r\n[C]\r\nNew=caf\xE9\r\n");
}

TEST_F(Profile, WritingCreatesTheFileInTheWindowsDirectory) {
    ASSERT_TRUE(
        WritePrivateProfileStringA("Orlesk", "Orlesk Directory", "C:\\ORLESK", "ORLESK.INI"));
    EXPECT_EQ(Read("WINDOWS\\ORLESK.INI"), "[Orlesk]\r\nOrlesk Directory=C:\\ORLESK\r\n");
    ASSERT_TRUE(WriteProfileStringA("windows", "DragDelay", "200"));
    EXPECT_EQ(Read("WINDOWS\\WIN.INI"), "[windows]\r\nDragDelay=200\r\n");
    EXPECT_EQ(GetProfileIntA("Windows", "dragdelay", 0), 200u);
    char buf[16];
    EXPECT_EQ(GetProfileStringA("WINDOWS", "DragDelay", "", buf, sizeof buf), 3u);
    EXPECT_STREQ(buf, "200");
    // A full path is taken as it is; a missing folder fails.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "V", "C:\\TEMP\\T.INI"));
    EXPECT_EQ(Read("TEMP\\T.INI"), "[S]\r\nK=V\r\n");
    // Cleared first so that the error checked below must come from this call. The missing folder
    // is not created.
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "K", "V", "C:\\NOWHERE\\T.INI"));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_PATH_NOT_FOUND});
    // Writes are never held back: the "flush" form does nothing and succeeds.
    EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, "ORLESK.INI"));
}

TEST_F(Profile, ChangesByAnotherProcessAreSeen) {
    ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "old", "ORLESK.INI"));
    char buf[16];
    // Reading before the child writes gives this process a chance to hold on to the old contents,
    // which the second read must not return.
    ASSERT_EQ(GetPrivateProfileStringA("S", "K", "", buf, sizeof buf, "ORLESK.INI"), 3u);
    auto codes = qxtest::RunChildren(
        {[] { return WritePrivateProfileStringA("S", "K", "newer", "ORLESK.INI") ? 0 : 1; }});
    ASSERT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", buf, sizeof buf, "ORLESK.INI"), 5u);
    EXPECT_STREQ(buf, "newer");
}

TEST_F(Profile, ConcurrentWritersLoseNothing) {
    // Being constexpr, it can be used in the lambdas without a capture.
    constexpr int kEach = 30;
    auto writer = [](char tag) {
        // The tag is captured by value because the inner lambda outlives the call that made it.
        // Distinct tags keep the 90 keys apart, so a missing one means that one writer overwrote
        // another's update.
        return [tag]() {
            for (int i = 0; i < kEach; ++i) {
                std::string key = std::string(1, tag) + std::to_string(i);
                if (!WritePrivateProfileStringA("Shared", key.c_str(), std::to_string(i).c_str(),
                                                "ORLESK.INI"))
                    return 1;
            }
            return 0;
        };
    };
    ASSERT_EQ(qxtest::RunChildren({writer('A'), writer('B'), writer('C')}),
              (std::vector<int>{0, 0, 0}));
    for (char tag : {'A', 'B', 'C'})
        for (int i = 0; i < kEach; ++i) {
            std::string key = std::string(1, tag) + std::to_string(i);
            // The default -1 cannot equal an expected number. With 0 a lost "A0" would go
            // unnoticed.
            EXPECT_EQ(GetPrivateProfileIntA("Shared", key.c_str(), -1, "ORLESK.INI"),
                      static_cast<UINT>(i))
                << key;
        }
}

}  // namespace
