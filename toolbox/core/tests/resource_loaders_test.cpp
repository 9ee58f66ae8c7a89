/*
 * Loads strings, string lists, patterns, pictures, icons, cursors and typed data by number and
 * compares them with known contents. The test program passes its own module handle to the loaders,
 * so most lookups read resources linked into it; some numbers lead instead to system icons and
 * cursors or to the toolbox's own pattern list. Typed lookups have a second stage, a resource
 * library set for the whole process, which the last test switches off, points at the program and
 * then restores. Failure shows differently by loader: an error code with an empty string, an
 * unchanged buffer, or a null handle.
 */
#include "toolbox/resource_loaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "toolbox/settings.h"
#include "utilities_fixture.h"
#include "win/icons.h"
#include "win/modules.h"

namespace {

// The resources of core_tests.rc, compiled into this program.
class Resources : public qxtest::UtilitiesTest {
  protected:
    HINSTANCE program = GetModuleHandleA(nullptr);
};

// The low byte 0x43 is 'C' and comes first in little-endian memory, followed by 0x4F 'O', 0x4E 'N'
// and 0x56 'V'.
constexpr uint32_t kConv = 0x564E4F43;  // "CONV" in memory order

// The explicit length keeps zero bytes, where a plain C string would end.
std::string Bytes(const void* p, size_t n) {
    return std::string(static_cast<const char*>(p), n);
}

TEST_F(Resources, StringListItems) {
    // Items count from 1. Item 128.3 exists but is empty, so it gives noErr, while 128.5 gives the
    // same empty text with resNotFound. The last row repeats an earlier one after several
    // failures, which must not have changed its answer.
    struct Case {
        int32_t list, item;
        const char* type;
        OSErr result;
        std::string text;  // Macintosh character set
    } const cases[] = {
        {128, 1, "STR_", noErr, "Browse"},
        {128, 2, "STR_", noErr, "Caf\x8E"},
        {128, 1, "MENU_STR_", noErr, "Menu"},  // same id, other type
        {128, 3, "STR_", noErr, ""},
        {128, 4, "STR_", noErr, "Layout"},
        {128, 0, "STR_", resNotFound, ""},
        {128, -1, "STR_", resNotFound, ""},
        {128, 5, "STR_", resNotFound, ""},
        {0, 1, "STR_", noErr, "List 0"},  // list 0 is list 32767
        {999, 1, "STR_", resNotFound, ""},
        {200, 1, "STR_", noErr, "one"},
        {200, 2, "STR_", resNotFound, ""},  // counted but not held
        {128, 2, "STR_", noErr, "Caf\x8E"},
    };
    for (const auto& c : cases) {
        Str255 out;
        // With the filler left in place the length byte would be 'z', or 122, so an empty result
        // proves that a failed call also wrote the string.
        std::memset(out, 'z', sizeof out);
        EXPECT_EQ(ML_GetIndString(program, out, c.list, c.item, c.type), c.result)
            << c.type << ' ' << c.list << '.' << c.item;
        EXPECT_EQ(Text(out), c.text) << c.type << ' ' << c.list << '.' << c.item;
    }
}

TEST_F(Resources, PatternListItems) {
    const std::string gray("\xAA\x55\xAA\x55\xAA\x55\xAA\x55", 8);
    // A failed pattern lookup leaves the caller's eight bytes as they were, unlike a failed string
    // lookup, which empties the string.
    const std::string untouched(8, '?');
    struct Case {
        int32_t list, item;
        std::string pattern;
    } const cases[] = {
        {7, 1, gray},
        {7, 2, "\x01\x02\x03\x04\x05\x06\x07\x08"},
        {7, 0, untouched},
        {7, 3, untouched},
        {8, 1, "\x11\x22\x33\x44\x55\x66\x77\x88"},
        {8, 2, untouched},  // counted but not held
        {9, 1, untouched},  // no such list
        // The toolbox library's own list, numbered as the system's.
        {0, 1, std::string(8, '\xFF')},
        {0, 3, "\xDD\x77\xDD\x77\xDD\x77\xDD\x77"},
        {0, 4, gray},
        {0, 20, std::string(8, '\0')},
        {0, 23, "\x88\x22\x88\x22\x88\x22\x88\x22"},
        {0, 24, untouched},
    };
    for (const auto& c : cases) {
        unsigned char pattern[8];
        std::memset(pattern, '?', sizeof pattern);
        ML_GetIndPattern(program, pattern, c.list, c.item);
        EXPECT_EQ(Bytes(pattern, 8), c.pattern) << c.list << '.' << c.item;
    }
}

TEST_F(Resources, StringsAndPicturesAsHandles) {
    Handle s = ML_GetString(program, 300);
    ASSERT_NE(s, nullptr);
    // The literal is split because C, a and f are hex digits and would be read as part of the \x0A
    // escape. The 10 is the length byte: four characters of "Café", three of " & " and three of
    // "Bar".
    EXPECT_EQ(Contents(s), std::string("\x0A"
                                       "Caf\x8E & Bar"));
    EXPECT_EQ(ML_GetString(program, 301), nullptr);

    Handle copy = ML_NewString(0, P("Find").data());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Contents(copy), std::string("\x04"
                                          "Find"));
    EXPECT_EQ(ML_NewString(0, nullptr), nullptr);

    Handle pict = ML_GetPicture(program, 5);
    ASSERT_NE(pict, nullptr);
    // The data starts with a zero byte, so the length 10 must be given or the expected string
    // would be empty.
    EXPECT_EQ(Contents(pict), std::string("\x00\x0A\x00\x00\x00\x00\x00\x20\x00\x20", 10));
    Handle pict0 = ML_GetPicture(program, 0);
    ASSERT_NE(pict0, nullptr);
    EXPECT_EQ(Contents(pict0), "\x7F\xFF");
    EXPECT_EQ(ML_GetPicture(program, 6), nullptr);
}

TEST_F(Resources, IconsAndCursors) {
    struct SystemCase {
        int32_t id;
        LPCSTR name;
    };
    for (const auto& c : {SystemCase{0, IDI_HAND}, {1, IDI_ASTERISK}, {2, IDI_QUESTION}}) {
        HICON icon = ML_GetIcon(program, c.id);
        EXPECT_NE(icon, nullptr) << c.id;
        // System icons are shared, so loading the same one again gives the same handle and the
        // handles can be compared directly.
        EXPECT_EQ(icon, LoadIconA(nullptr, c.name)) << c.id;
    }
    EXPECT_NE(ML_GetIcon(program, 0), ML_GetIcon(program, 1));
    // Numbers 2 and 3 both lead to the cross, so two cursor numbers may share one handle.
    for (const auto& c :
         {SystemCase{1, IDC_IBEAM}, {2, IDC_CROSS}, {3, IDC_CROSS}, {4, IDC_WAIT}}) {
        HCURSOR cursor = ML_GetCursor(program, c.id);
        EXPECT_NE(cursor, nullptr) << c.id;
        EXPECT_EQ(cursor, LoadCursorA(nullptr, c.name)) << c.id;
    }

    HICON icon = ML_GetIcon(program, 9);
    ASSERT_NE(icon, nullptr);
    // Reads the handle as a pointer to tagged data, which tells an icon from a cursor. This
    // depends on how the win layer used here represents handles; a real Windows handle is opaque.
    EXPECT_EQ(Bytes(icon, 4), "ICON");
    HCURSOR cursor = ML_GetCursor(program, 9);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(Bytes(cursor, 4), "CURS");
    EXPECT_EQ(ML_GetIcon(program, 10), nullptr);
    EXPECT_EQ(ML_GetCursor(program, 10), nullptr);
}

TEST_F(Resources, TypedResourcesFromTheModuleOrTheResourceLibrary) {
    // The resource library setting outlives this test, so its old value is kept and put back at
    // the end.
    const HINSTANCE before = GetQXToolsResourceInstance();
    ASSERT_TRUE(SetQXToolsResourceInstance(nullptr));  // no resource library yet
    // Starts at a value other than noErr, so the check below passes only if the call sets it.
    OSErr err = 1;
    Handle conv = ML_GetResource(kConv, 1, program, &err);
    EXPECT_EQ(err, noErr);
    ASSERT_NE(conv, nullptr);
    EXPECT_EQ(Contents(conv), "\x01\x02\x03");
    EXPECT_EQ(ML_ReleaseResource(conv, &err), noErr);
    EXPECT_EQ(err, noErr);

    Handle conv0 = ML_GetResource(kConv, 0, program, &err);
    ASSERT_NE(conv0, nullptr);
    EXPECT_EQ(Contents(conv0), "\xFF");

    EXPECT_EQ(ML_GetResource(kConv, 2, program, &err), nullptr);
    EXPECT_EQ(err, resNotFound);

    // Missing in the module: looked for in the resource library.
    HINSTANCE tools = GetModuleHandleA("QXTOOLS.DLL");
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(ML_GetResource(kConv, 1, tools, &err), nullptr);  // no library: not the program
    EXPECT_EQ(err, resNotFound);
    // The program now plays the resource library, so the request that just failed for the tools
    // module succeeds with the program's bytes.
    ASSERT_TRUE(SetQXToolsResourceInstance(program));
    Handle fromLibrary = ML_GetResource(kConv, 1, tools, &err);
    EXPECT_EQ(err, noErr);
    ASSERT_NE(fromLibrary, nullptr);
    EXPECT_EQ(Contents(fromLibrary), "\x01\x02\x03");
    SetQXToolsResourceInstance(before);
}

}  // namespace
