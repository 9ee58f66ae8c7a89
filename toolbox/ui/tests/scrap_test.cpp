// Text put on the scrap read back through the clipboard: the Windows form
// with CR LF and ANSI characters, the scrap's own form unchanged, and an
// emptied clipboard.
#include "toolbox/scrap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/tests/utilities_fixture.h"
#include "win/clipboard.h"
#include "win/memory.h"

namespace {

class ScrapTest : public qxtest::UtilitiesTest {
  protected:
    static std::string Read(UINT format) {
        EXPECT_TRUE(OpenClipboard(nullptr));
        std::string data;
        if (HANDLE h = GetClipboardData(format)) {
            const auto* p = static_cast<const char*>(GlobalLock(h));
            data.assign(p, GlobalSize(h));
            GlobalUnlock(h);
        }
        CloseClipboard();
        return data;
    }
};

TEST_F(ScrapTest, TextGoesOnInBothForms) {
    // 0x8E is e acute in the Macintosh set, 0xE9 in Windows ANSI.
    const std::string text = "a\tb\x8E\rc";
    ASSERT_EQ(ML_ZeroScrap(nullptr), noErr);
    ASSERT_EQ(ML_PutScrapTEXT(nullptr, int32_t(text.size()), text.data()), noErr);
    EXPECT_EQ(Read(CF_TEXT), std::string("a\tb\xE9\r\nc\0", 8));
    const std::string mac = Read(RegisterClipboardFormatA("Mac-TEXT"));
    ASSERT_EQ(mac.size(), 4 + text.size());
    int32_t count = 0;
    std::memcpy(&count, mac.data(), 4);
    EXPECT_EQ(count, int32_t(text.size()));
    EXPECT_EQ(mac.substr(4), text);

    ASSERT_EQ(ML_ZeroScrap(nullptr), noErr);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(CountClipboardFormats(), 0);
    CloseClipboard();
}

}  // namespace
