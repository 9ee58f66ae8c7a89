// Regions and the character sets of code pages.
#include "win/gdi.h"

#include <gtest/gtest.h>

#include "win/errors.h"

namespace {

TEST(Regions, DeletedOnceEach) {
    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    // The corners come in reverse order. Only the handle matters here; the region's shape is not
    // read.
    HRGN box = CreateRectRgn(10, 10, 0, 0);
    ASSERT_TRUE(empty && box);
    EXPECT_NE(empty, box);
    EXPECT_TRUE(DeleteObject(empty));
    // A second delete of the same handle must fail, as must null and a number that was never
    // handed out as a handle.
    EXPECT_FALSE(DeleteObject(empty));
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(0x12345)));
    EXPECT_TRUE(DeleteObject(box));
}

// With these two flags TranslateCharsetInfo takes the number itself in its pointer argument, so
// the result must not be dereferenced.
DWORD* Source(UINT value) {
    return reinterpret_cast<DWORD*>(static_cast<ULONG_PTR>(value));
}

TEST(Charsets, CodePagesAndCharacterSetsBelongTogether) {
    struct Case {
        UINT codePage;
        UINT charset;
        DWORD bit;
    };
    const Case cases[] = {
        {1252, ANSI_CHARSET, FS_LATIN1},
        {932, SHIFTJIS_CHARSET, FS_JISJAPAN},
        {936, GB2312_CHARSET, FS_CHINESESIMP},
        {949, HANGUL_CHARSET, FS_WANSUNG},
        {950, CHINESEBIG5_CHARSET, FS_CHINESETRAD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        CHARSETINFO info{};
        ASSERT_TRUE(TranslateCharsetInfo(Source(c.codePage), &info, TCI_SRCCODEPAGE));
        EXPECT_EQ(info.ciCharset, c.charset);
        EXPECT_EQ(info.fs.fsCsb[0], c.bit);
        CHARSETINFO back{};
        // The lookup runs back from the character set, so each row must hold in both directions.
        ASSERT_TRUE(TranslateCharsetInfo(Source(c.charset), &back, TCI_SRCCHARSET));
        EXPECT_EQ(back.ciACP, c.codePage);
    }
    CHARSETINFO info{};
    SetLastError(0);
    // Code page 437 has no character set of its own here and must be refused with an error code.
    EXPECT_FALSE(TranslateCharsetInfo(Source(437), &info, TCI_SRCCODEPAGE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(TranslateCharsetInfo(Source(1252), nullptr, TCI_SRCCODEPAGE));
}

}  // namespace
