// The scrap over the clipboard, another program on the desktop played by
// the host: types mapped both ways, text converted each way, pictures and
// sounds rendered lazily (and all at once when the owner goes away),
// "Mac-PICT" trailers, offsets, untrusted blocks and the viewer chain.
#include "toolbox/scrap.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/tests/port_fixture.h"
#include "qxtest/images.h"
#include "toolbox/picture_conversions.h"
#include "toolbox/pictures.h"
#include "ui/tests/sound_fixture.h"
#include "win/clipboard.h"
#include "win/memory.h"

namespace qxtest {
namespace {

using Bytes = std::vector<uint8_t>;

// OwnerProc has no other way to reach the scrap, so the record sits in a global. SetUp fills it
// only after the window exists, so it is still null while the creation messages arrive, and
// TearDown clears it last.
ScrapRecord* g_scrap = nullptr;

// The owner's procedure: the five clipboard messages go to the scrap.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A message the scrap reports as handled is answered with 0 and goes no further; the rest get
    // the system's default treatment.
    if (ScrapOwnerMessage(g_scrap, message, wParam, lParam)) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Built from the iterators, not from a C string, so zero bytes inside or at the end survive. The
// tests compare terminators this way.
std::string S(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Gives each test an owner window and an emptied scrap. Get reads as the scrap's own program does,
// through ML_GetScrap, while OtherReads looks at the same clipboard from outside, so a test can
// compare the raw block with the data handed back.
class ScrapTest : public PortTest {
  protected:
    void SetUp() override {
        PortTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = "QxtScrapOwner";
        RegisterClassA(&wc);
        owner_ = CreateWindowExA(0, "QxtScrapOwner", "", WS_POPUP, 0, 0, 120, 40, nullptr, nullptr,
                                 nullptr, nullptr);
        // The window has to exist first, because the scrap is tied to it as the clipboard's owner
        // and gets its messages through OwnerProc.
        ASSERT_EQ(ML_InitWinScrap(&g_scrap, owner_, nullptr), noErr);
        ASSERT_EQ(ML_ZeroScrap(g_scrap), noErr);
    }
    void TearDown() override {
        // The window goes before the scrap stops: destroying it sends messages to OwnerProc, which
        // still needs g_scrap to answer them. A test that destroyed the window itself has set
        // owner_ to null.
        if (owner_) DestroyWindow(owner_);
        ML_StopWinScrap(g_scrap);
        g_scrap = nullptr;
        PortTest::TearDown();
    }

    // What ML_GetScrap gives: the data, or the error as the size.
    static Bytes Get(OSType type, int32_t* size = nullptr, int32_t* offset = nullptr) {
        Handle h = nullptr;
        MemNewHandle(&h, 0, 0);
        // Starts at -1, which is no valid offset, so a call that leaves it unset can be noticed.
        int32_t at = -1;
        const int32_t n = ML_GetScrap(g_scrap, h, type, &at);
        if (size) *size = n;
        if (offset) *offset = at;
        uint32_t held = 0;
        MemGetHandleSize(h, &held);
        // The bytes are taken by the handle's size and not by the returned count, so a test that
        // checks both also finds out whether they agree. A negative result is an error code and
        // gives no bytes.
        const Bytes out = n >= 0 ? Bytes(*h, *h + held) : Bytes{};
        MemDisposeHandle(h);
        return out;
    }
    // The first formats offered (those made from others follow them).
    static std::vector<UINT> FirstOffered(size_t n) {
        std::vector<UINT> offered = plat::ClipboardFormatsOffered();
        // The length is capped at what is offered. With fewer formats than expected the list comes
        // out shorter and the comparison fails, instead of being padded with zeros.
        offered.resize(std::min(n, offered.size()));
        return offered;
    }
    // The caller disposes of the handle. Empty input gives a handle of size 0 and skips the copy,
    // since data() of an empty vector may be null.
    static Handle HandleOf(const Bytes& b) {
        Handle h = nullptr;
        MemNewHandle(&h, uint32_t(b.size()), 0);
        if (!b.empty()) std::memcpy(*h, b.data(), b.size());
        return h;
    }
    static Bytes OtherReads(UINT format) {
        const auto bytes = plat::OtherProgramReadsClipboardData(format);
        // A format that is absent and one with no bytes both come back empty, so an empty result
        // alone doesn't tell them apart.
        return bytes ? Bytes(bytes->begin(), bytes->end()) : Bytes{};
    }
    // A 40 x 20 PICT: black left half over white, from a one-bit bitmap.
    Bytes SmallPict() {
        // The header and its two palette entries lie in one zeroed block, as CreateDIBSection
        // expects them. Entry 0 therefore stays black, and only entry 1 has to be set to white.
        std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
        auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
        *h = BITMAPINFOHEADER{sizeof *h, 40, -20, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
        reinterpret_cast<RGBQUAD*>(h + 1)[1] = RGBQUAD{255, 255, 255, 0};
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()),
                                           DIB_RGB_COLORS, &bits, nullptr, 0);
        // A row of 40 one-bit pixels takes 5 bytes and is padded to 8, hence the step. The bytes
        // 00 00 0F FF FF are 20 zero bits and then 20 one bits: black for x 0 to 19, white for 20
        // to 39.
        for (int y = 0; y < 20; ++y)
            std::memcpy(static_cast<uint8_t*>(bits) + 8 * y, "\0\0\x0F\xFF\xFF", 5);
        // The picture is written into an empty handle that ML_BitmapToPict sizes itself, so the
        // length is asked for afterwards.
        Handle pict = HandleOf({});
        EXPECT_EQ(ML_BitmapToPict(g_scrap, section, nullptr, pict), noErr);
        DeleteObject(section);
        uint32_t size = 0;
        MemGetHandleSize(pict, &size);
        const Bytes out(*pict, *pict + size);
        MemDisposeHandle(pict);
        return out;
    }
    static plat::Image ImageOf(HBITMAP bitmap) {
        BITMAP bm{};
        GetObjectA(bitmap, sizeof bm, &bm);
        BITMAPINFO info{};
        // The negative height asks for the top row first, and 32 bits a pixel leave no row
        // padding, so the rows fill the width times height pixels exactly.
        info.bmiHeader = BITMAPINFOHEADER{
            sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        plat::Image image;
        image.width = bm.bmWidth;
        image.height = bm.bmHeight;
        image.pixels.resize(size_t(bm.bmWidth) * size_t(bm.bmHeight));
        HDC screen = GetDC(nullptr);
        GetDIBits(screen, bitmap, 0, UINT(bm.bmHeight), image.pixels.data(), &info, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        // The fourth byte of a BI_RGB pixel has no defined content. Clearing it lets white compare
        // equal to 0xFFFFFF.
        for (auto& p : image.pixels) p &= 0xFFFFFF;
        return image;
    }

    // Null once a test has destroyed the window itself; TearDown relies on that.
    HWND owner_ = nullptr;
};

TEST_F(ScrapTest, TypesMapToFormatsAndBack) {
    // A nonzero standard is a predefined format; otherwise name is the registered one. The
    // prefixed flag marks formats whose block starts with a four-byte count, as "Mac-TEXT" and
    // "Mac-snd " do and "Mac-PICT" does not.
    struct Case {
        const char* type;
        UINT standard;
        const char* name;
        bool prefixed;
    };
    const Case cases[] = {
        {"TEXT", 0, "Mac-TEXT", true},           {"WTXT", CF_TEXT, nullptr, false},
        {"PICT", 0, "Mac-PICT", false},          {"META", CF_METAFILEPICT, nullptr, false},
        {"BIT ", CF_BITMAP, nullptr, false},     {"DIB ", CF_DIB, nullptr, false},
        {"DIF ", CF_DIF, nullptr, false},        {"SYLK", CF_SYLK, nullptr, false},
        {"TIFF", CF_TIFF, nullptr, false},       {"WAVE", CF_WAVE, nullptr, false},
        {"OFN ", 0, "FileName", false},          {"EMBO", 0, "Embedded Object", false},
        {"EMBS", 0, "Embed Source", false},      {"LNKS", 0, "Link Source", false},
        {"ODES", 0, "Object Descriptor", false}, {"snd ", 0, "Mac-snd ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        OSType type = 0;
        std::memcpy(&type, c.type, 4);
        // Pins the byte order of a type: its first character is at the lowest address. The cast
        // gives the pointer back its array type, four characters and the terminator, which holds
        // because every type in the table has four characters.
        EXPECT_EQ(type, ScrapType(*reinterpret_cast<const char(*)[5]>(c.type)));
        // Preset to the opposite of what is expected, so a mapping that never writes the flag
        // fails.
        Boolean prefixed = !c.prefixed;
        const UINT format = ML_MapMacToWinType(type, &prefixed);
        // Registering a name again returns the number it already has, so the comparison doesn't
        // depend on who registered it first.
        EXPECT_EQ(format, c.standard ? c.standard : RegisterClipboardFormatA(c.name));
        EXPECT_EQ(bool(prefixed), c.prefixed);
        OSType back = 0;
        ML_MapWinToMacType(format, &back, &prefixed);
        EXPECT_EQ(back, type);
        EXPECT_EQ(bool(prefixed), c.prefixed);
    }
    // Names read back with zero bytes as blanks; formats without a type.
    Boolean prefixed = false;
    // This type doesn't survive the round trip: the zero bytes end the name early, giving
    // "Mac-ab", and the way back fills the type up to four characters with blanks.
    const UINT shortName = ML_MapMacToWinType(ScrapType("ab\0\0"), &prefixed);
    char name[16] = {};
    GetClipboardFormatNameA(shortName, name, sizeof name);
    EXPECT_STREQ(name, "Mac-ab");
    OSType back = 0;
    ML_MapWinToMacType(shortName, &back, &prefixed);
    EXPECT_EQ(back, ScrapType("ab  "));
    // A registered name that stands for no type gives type 0, and the flag still comes back true.
    ML_MapWinToMacType(RegisterClipboardFormatA("Rich Text Format"), &back, &prefixed);
    EXPECT_EQ(back, 0u);
    EXPECT_TRUE(prefixed);
}

TEST_F(ScrapTest, DataOfOtherTypesTravelsBehindACount) {
    const Bytes sound = {1, 2, 3, 4, 5};
    ASSERT_EQ(ML_PutScrap(g_scrap, 5, ScrapType("snd "), sound.data()), noErr);
    const Bytes stored = OtherReads(RegisterClipboardFormatA("Mac-snd "));
    // The count is little-endian, 5 as 05 00 00 00, and covers only the data after it. Get strips
    // it again.
    EXPECT_EQ(stored, (Bytes{5, 0, 0, 0, 1, 2, 3, 4, 5}));
    int32_t size = 0;
    EXPECT_EQ(Get(ScrapType("snd "), &size), sound);
    EXPECT_EQ(size, 5);
    EXPECT_TRUE(ML_TestScrap(g_scrap, ScrapType("snd ")));
    EXPECT_FALSE(ML_TestScrap(g_scrap, ScrapType("PICT")));
    // For a type that isn't there the error stands in place of the size.
    Get(ScrapType("PICT"), &size);
    EXPECT_EQ(size, kScrapNoType);

    // Another program's block whose count claims more than it holds.
    ASSERT_TRUE(plat::OtherProgramEmptiesClipboard());
    // The count E8 03 00 00 says 1000, but only three bytes follow. The reader has to limit the
    // count to what the block holds, or it would read past the end.
    ASSERT_TRUE(plat::OtherProgramPutsClipboardData(RegisterClipboardFormatA("Mac-snd "),
                                                    {0xE8, 0x03, 0, 0, 9, 8, 7}));
    EXPECT_EQ(Get(ScrapType("snd "), &size), (Bytes{9, 8, 7}));
    EXPECT_EQ(size, 3);
}

TEST_F(ScrapTest, TextIsRenderedForEachReader) {
    // 0x8E is e acute in the Macintosh set, 0xE9 in Windows ANSI.
    const std::string text = "a\tb\x8E\rc";
    // The explicit length means no terminator is needed; the Macintosh form has none.
    ASSERT_EQ(ML_PutScrapTEXT(g_scrap, int32_t(text.size()), text.data()), noErr);
    EXPECT_EQ(FirstOffered(2), (std::vector<UINT>{RegisterClipboardFormatA("Mac-TEXT"), CF_TEXT}));
    // Eight bytes: the carriage return has grown into a pair and a terminator was added. The
    // length is given so that the string keeps that last zero.
    EXPECT_EQ(S(OtherReads(CF_TEXT)), std::string("a\tb\xE9\r\nc\0", 8));
    int32_t size = 0, offset = -1;
    EXPECT_EQ(S(Get(ScrapType("TEXT"), &size, &offset)), text);
    EXPECT_EQ(size, int32_t(text.size()));
    EXPECT_EQ(offset, 0);
    // Asked through the scrap, "WTXT" gives the Macintosh form as well; only another program
    // reading CF_TEXT sees the Windows one. Its offset is 16 because "Mac-TEXT" comes before it.
    EXPECT_EQ(S(Get(ScrapType("WTXT"), &size, &offset)), text);
    EXPECT_EQ(offset, 16);

    // Only CF_TEXT offered: "TEXT" comes converted.
    ASSERT_TRUE(plat::OtherProgramEmptiesClipboard());
    // Eleven bytes, so "jun" follows the zero. The text must end at that zero and not at the
    // block's end: five characters remain once each line-end pair has become one carriage return.
    const std::string windows("x\xE9\r\ny\r\n\0junk", 11);
    ASSERT_TRUE(
        plat::OtherProgramPutsClipboardData(CF_TEXT, Bytes(windows.begin(), windows.end())));
    EXPECT_TRUE(ML_TestScrap(g_scrap, ScrapType("TEXT")));
    EXPECT_EQ(S(Get(ScrapType("TEXT"), &size)), "x\x8E\ry\r");
    EXPECT_EQ(size, 5);
}

TEST_F(ScrapTest, TextConvertsInPlaceBothWays) {
    struct Case {
        const char* name;
        std::string mac, windows;
    };
    const Case cases[] = {
        {"line ends", "a\rb\r", std::string("a\r\nb\r\n\0", 7)},
        {"characters", "\x8E\xA5", std::string("\xE9\x95\0", 3)},
        {"empty text", "", std::string("\0", 1)},
    };
    // The same handle goes there and back. "a\rb\r" grows from 4 bytes to 7, two line feeds and a
    // terminator, and shrinks to 4 again. Size and pointer are fetched anew after each call, since
    // resizing may move the block.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle h = HandleOf(Bytes(c.mac.begin(), c.mac.end()));
        ASSERT_EQ(ML_MacToWinText(g_scrap, h), noErr);
        uint32_t size = 0;
        MemGetHandleSize(h, &size);
        EXPECT_EQ(std::string(*h, size), c.windows);
        ASSERT_EQ(ML_WinToMacText(g_scrap, h), noErr);
        MemGetHandleSize(h, &size);
        EXPECT_EQ(std::string(*h, size), c.mac);
        MemDisposeHandle(h);
    }
}

// One byte through glibc's iconv; nullopt when the other set lacks it.
std::optional<uint8_t> Iconv(const char* to, const char* from, uint8_t c) {
    iconv_t cd = iconv_open(to, from);
    char in[1] = {char(c)}, out[4] = {};
    char *inAt = in, *outAt = out;
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t done = iconv(cd, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(cd);
    // The output space starts at 4 and iconv counts it down, so a difference of 1 means exactly
    // one byte was written. Any other length counts as no match, like a failed conversion.
    if (done == size_t(-1) || sizeof out - outLeft != 1) return std::nullopt;
    return uint8_t(out[0]);
}

TEST_F(ScrapTest, TextConversionsAgreeWithIconvOnSharedCodes) {
    // Every code both sets share, each followed by a line end: the
    // expected forms are iconv's characters with the line-end rules applied.
    for (const auto& [from, to, toWindows] :
         {std::tuple{"MACINTOSH", "CP1252", true}, std::tuple{"CP1252", "MACINTOSH", false}}) {
        SCOPED_TRACE(from);
        std::string source, expected;
        // Starts at 1 because a zero ends Windows text and would cut the source short.
        for (int c = 1; c < 256; ++c) {
            // glibc's MACINTOSH has the euro at 0xDB, where the character
            // tables keep the older currency sign (Windows 0xA4).
            if (c == '\r' || c == '\n' || c == (toWindows ? 0xDB : 0x80)) continue;
            const std::optional<uint8_t> mapped = Iconv(to, from, uint8_t(c));
            if (!mapped) continue;
            // To Windows, 8E becomes the source 8E 0D and the expected E9 0D 0A. The other way, E9
            // 0D 0A is expected as 8E 0D.
            source += char(c);
            source += toWindows ? "\r" : "\r\n";
            expected += char(*mapped);
            expected += "\r";
            if (toWindows) expected += "\n";
        }
        // Only the Windows form ends in a zero. In the other direction the source has no
        // terminator either, so the conversion must stop at the handle's size.
        if (toWindows) expected += '\0';
        Handle h = HandleOf(Bytes(source.begin(), source.end()));
        ASSERT_EQ(toWindows ? ML_MacToWinText(g_scrap, h) : ML_WinToMacText(g_scrap, h), noErr);
        uint32_t size = 0;
        MemGetHandleSize(h, &size);
        const std::string got(*h, size);
        // A wrong length doesn't end the test: the loop compares the part both have, which shows
        // where they start to differ.
        EXPECT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i)
            EXPECT_EQ(uint8_t(got[i]), uint8_t(expected[i])) << "at " << i;
        MemDisposeHandle(h);
    }
}

TEST_F(ScrapTest, PicturesCarryTheirTrailerAndReadBackIdentical) {
    const Bytes small = SmallPict();
    ASSERT_GT(small.size(), 10u);
    // 71680 bytes are more than a 16-bit size can express, so this picture must travel without a
    // trailer. Its first two bytes differ from the filling, so overwriting them with a size would
    // show.
    Bytes large(70 * 1024, 0x5A);
    large[0] = 0x17, large[1] = 0x42;
    const UINT macPict = RegisterClipboardFormatA("Mac-PICT");
    for (const Bytes& pict : {small, large}) {
        SCOPED_TRACE(pict.size());
        ASSERT_EQ(ML_ZeroScrap(g_scrap), noErr);
        Handle h = HandleOf(pict);
        ASSERT_EQ(ML_PutScrapPICT(g_scrap, h), noErr);
        // The caller's handle is gone before anything is read, so the scrap must not depend on it
        // later.
        MemDisposeHandle(h);
        const Bytes block = OtherReads(macPict);
        // In the short form the picture's size, high byte first, replaces its first two bytes.
        // "PICT" and the two displaced bytes follow at the end, six bytes more in all.
        if (pict.size() < 65530) {
            ASSERT_EQ(block.size(), pict.size() + 6);
            EXPECT_EQ(size_t(block[0] << 8 | block[1]), pict.size());
            EXPECT_EQ(S(Bytes(block.end() - 6, block.end() - 2)), "PICT");
            EXPECT_EQ(Bytes(block.end() - 2, block.end()), Bytes(pict.begin(), pict.begin() + 2));
        } else {
            EXPECT_EQ(block, pict);
        }
        int32_t size = 0;
        EXPECT_EQ(Get(ScrapType("PICT"), &size), pict);
        EXPECT_EQ(size, int32_t(pict.size()));
    }

    // A trailer block from another program reports the picture's own size.
    ASSERT_TRUE(plat::OtherProgramEmptiesClipboard());
    // The first word says 12, and 12 + 6 is the block's 18 bytes. Reading puts AB CD back in front
    // and drops the trailer.
    Bytes block = {0x00, 0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 'P', 'I', 'C', 'T', 0xAB, 0xCD};
    ASSERT_TRUE(plat::OtherProgramPutsClipboardData(macPict, block));
    int32_t size = 0, offset = -1;
    EXPECT_EQ(Get(ScrapType("PICT"), &size, &offset),
              (Bytes{0xAB, 0xCD, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(size, 12);
    EXPECT_EQ(offset, 0);
}

TEST_F(ScrapTest, PendingPictureRendersAsMetafileAndBitmap) {
    Handle h = HandleOf(SmallPict());
    ASSERT_EQ(ML_PutScrapPICT(g_scrap, h), noErr);
    MemDisposeHandle(h);
    int32_t size = 0, offset = -1;
    const Bytes meta = Get(ScrapType("META"), &size, &offset);
    EXPECT_EQ(size, int32_t(sizeof(METAFILEPICT)));
    EXPECT_EQ(offset, 16);
    METAFILEPICT picture{};
    std::memcpy(&picture, meta.data(), sizeof picture);
    EXPECT_EQ(picture.mm, MM_ANISOTROPIC);
    // The extent is in hundredths of a millimetre: 2540 to the inch over 72 pixels to the inch is
    // 635/18, so 40 pixels give 1411.
    EXPECT_EQ(picture.xExt, 40 * 635 / 18);
    const Bytes bitmap = Get(ScrapType("BIT "), &size, &offset);
    // The data is two handles, not pixels; the bitmap is the first. The offset of 32 shows two
    // formats ahead of it, the picture and the metafile.
    ASSERT_EQ(size, int32_t(2 * sizeof(HANDLE)));
    EXPECT_EQ(offset, 32);
    HBITMAP pasted = nullptr;
    std::memcpy(&pasted, bitmap.data(), sizeof pasted);
    const plat::Image image = ImageOf(pasted);
    ASSERT_EQ(image.width, 40);
    // One point on each side of the edge at x = 20, so a mirrored or inverted picture fails even
    // without the stored image.
    EXPECT_EQ(image.At(5, 5), 0u);
    EXPECT_EQ(image.At(30, 5), 0xFFFFFFu);
    ExpectImage(image, "toolbox/graphics/tests/golden/scrap_pasted_pict.png");
}

TEST_F(ScrapTest, PendingRecordRendersItsMetafileAsABitmap) {
    GrafPtr port = WindowPort(160, 120);
    const Rect frame{0, 0, 90, 60};
    Handle picture = ML_OpenPicture(port, &frame);
    ASSERT_NE(picture, nullptr);
    const Rect square{10, 10, 40, 40}, oval{45, 15, 85, 55};
    ML_PaintRect(port, &square);
    ML_FrameOval(port, &oval);
    ML_ClosePicture(port, picture);
    ASSERT_EQ(ML_PutScrapPicMeta(g_scrap, picture), noErr);
    // The recording is destroyed before any format is read, so the scrap has to hold what it needs
    // for the later rendering.
    ML_KillPicture(port, picture);
    EXPECT_EQ(FirstOffered(2), (std::vector<UINT>{CF_METAFILEPICT, CF_BITMAP}));
    int32_t size = 0;
    const Bytes bitmap = Get(ScrapType("BIT "), &size);
    ASSERT_EQ(size, int32_t(2 * sizeof(HANDLE)));
    HBITMAP rendered = nullptr;
    std::memcpy(&rendered, bitmap.data(), sizeof rendered);
    const plat::Image image = ImageOf(rendered);
    // The bitmap takes its size from the picture's frame, 90 x 60, and not from the 160 x 120 port
    // it was drawn in.
    EXPECT_EQ(image.width, 90);
    EXPECT_EQ(image.height, 60);
    ExpectImage(image, "toolbox/graphics/tests/golden/scrap_metafile_bitmap.png");
}

TEST_F(ScrapTest, OwnersGoingRendersEveryPendingFormat) {
    const std::string text = "one\rtwo";
    ASSERT_EQ(ML_PutScrapTEXT(g_scrap, int32_t(text.size()), text.data()), noErr);
    const Bytes small = SmallPict();
    Handle pict = HandleOf(small);
    ASSERT_EQ(ML_PutScrapPICT(g_scrap, pict), noErr);
    MemDisposeHandle(pict);
    Handle sound = HandleOf(OneSound(11025, Bytes(100, 0x80)));
    ASSERT_EQ(ML_PutScrapSnd(g_scrap, sound), noErr);
    MemDisposeHandle(sound);
    // Windows tells a clipboard owner to render everything still promised while its window is
    // being destroyed. After that no one is left to ask, so the reads below find only what was
    // rendered in time.
    DestroyWindow(owner_);
    owner_ = nullptr;
    EXPECT_EQ(S(OtherReads(CF_TEXT)), std::string("one\r\ntwo\0", 9));
    // The raw block is the four-byte count and the seven characters of the text.
    EXPECT_EQ(OtherReads(RegisterClipboardFormatA("Mac-TEXT")).size(), 4 + text.size());
    EXPECT_EQ(OtherReads(RegisterClipboardFormatA("Mac-PICT")).size(), small.size() + 6);
    EXPECT_EQ(S(OtherReads(CF_WAVE)).substr(0, 4), "RIFF");
    // These two formats hold handles and not bytes, so only their presence is checked.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_NE(GetClipboardData(CF_BITMAP), nullptr);
    EXPECT_NE(GetClipboardData(CF_METAFILEPICT), nullptr);
    CloseClipboard();
}

TEST_F(ScrapTest, EachClipboardChangeRaisesTheCountAndTheChainMends) {
    // Read at the start and compared by difference, because SetUp has already changed the
    // clipboard.
    const int16_t count = ML_InfoScrap(g_scrap)->count;
    EXPECT_EQ(ML_InfoScrap(g_scrap)->size, 512);
    // A length byte of 11, the name and a zero, 13 bytes together. The literal is split because
    // the letters D, E, F and A are hex digits and would be taken into the \x escape.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ML_InfoScrap(g_scrap)->name), 13),
              std::string("\x0B"
                          "DEFAULT.CLP\0",
                          13));
    ASSERT_TRUE(plat::OtherProgramEmptiesClipboard());
    EXPECT_EQ(ML_InfoScrap(g_scrap)->count, count + 1);
    ASSERT_EQ(ML_ZeroScrap(g_scrap), noErr);
    EXPECT_EQ(ML_InfoScrap(g_scrap)->count, count + 2);

    // A second viewer joins in front; removing the first's successor mends it.
    const HWND next = g_scrap->nextViewer;
    // The arguments are the window leaving the chain and the one after it. As the leaving window
    // is this scrap's neighbour, the scrap must link to its successor.
    ML_ChangeChainMsg(g_scrap, next, reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(g_scrap->nextViewer, reinterpret_cast<HWND>(0x1234));
    // The real neighbour goes back before the clipboard changes again, since 0x1234 is no window
    // that could be passed a message.
    g_scrap->nextViewer = next;

    // Offsets: 16 for each format before the one asked for.
    const Bytes data = {1};
    // The scrap was emptied above, so these three are the only formats and their order fixes the
    // offsets: "SYLK" has one before it, "TIFF" two.
    for (const char* type : {"DIF ", "SYLK", "TIFF"})
        ASSERT_EQ(ML_PutScrap(g_scrap, 1, ScrapType(*reinterpret_cast<const char(*)[5]>(type)),
                              data.data()),
                  noErr);
    int32_t offset = -1;
    Get(ScrapType("TIFF"), nullptr, &offset);
    EXPECT_EQ(offset, 32);
    Get(ScrapType("SYLK"), nullptr, &offset);
    EXPECT_EQ(offset, 16);
}

}  // namespace
}  // namespace qxtest
