// Icons and cursors: the system's icons, .ico and .cur files made here
// (sound and malformed), the image chosen for a size and depth, icons made
// from one image, and PIL's reading of the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "plat/ui.h"
#include "qxtest/desktop.h"
#include "qxtest/images.h"
#include "user/icon_images.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/icons.h"
#include "win/metrics.h"
#include "win/system_colours.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes little-endian over bytes already there, so out must reach at least to at + 2; it does not
// grow.
void Put16(Bytes& out, size_t at, unsigned v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
// The low half goes first: 0x12345678 becomes 78 56 34 12.
void Put32(Bytes& out, size_t at, uint32_t v) {
    Put16(out, at, v & 0xFFFF);
    Put16(out, at + 2, v >> 16);
}

// An image of an icon: the colour of each pixel (0x00RRGGBB) and whether
// its mask bit is set (transparent; its colour is then black).
struct Picture {
    // The picture is square. Dib writes a table index for depths up to 8 and three colour bytes
    // above that.
    int side, bpp;
    std::function<uint32_t(int x, int y)> colour;
    // Opaque by default, so a picture can be given by side, depth and colour alone.
    std::function<bool(int x, int y)> clear = [](int, int) { return false; };
};

// A DIB of the picture: up to 8 bits through a table of the colours in
// order of first use (at most 2^bpp of them).
Bytes Dib(const Picture& p) {
    std::vector<uint32_t> table;
    // Gives the colour's place in the table and adds it at the end when it is new. The search is
    // linear, which is enough for at most 256 colours.
    auto index = [&](uint32_t c) {
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i] == c) return i;
        table.push_back(c);
        return table.size() - 1;
    };
    const size_t n = static_cast<size_t>(p.side), bpp = static_cast<size_t>(p.bpp);
    // Each row is padded to a multiple of 4 bytes. At 16 pixels and 4 bits, a colour row is 64
    // bits or 8 bytes, and a mask row is 16 bits padded to 4 bytes.
    const size_t xorStride = (n * bpp + 31) / 32 * 4, andStride = (n + 31) / 32 * 4;
    Bytes xorRows(xorStride * n), andRows(andStride * n);
    for (int y = 0; y < p.side; ++y)
        for (int x = 0; x < p.side; ++x) {
            const bool clear = p.clear(x, y);
            // A clear pixel is stored as black, so in a table image black takes up an entry as
            // well.
            const uint32_t c = clear ? 0 : p.colour(x, y);
            // DIB rows run from the bottom up: y = 0 goes into the last row, n - 1.
            const size_t row = n - 1 - static_cast<size_t>(y), ux = static_cast<size_t>(x);
            uint8_t* xr = xorRows.data() + row * xorStride;
            // The leftmost pixel is the highest bit of its byte. For x = 10 this sets 0x20 in the
            // second byte of the row.
            if (clear) andRows[row * andStride + ux / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            if (bpp <= 8) {
                const size_t i = index(c);
                const size_t bit = ux * bpp;
                // Indexes are packed from the high end of the byte. At 4 bits, x = 0 shifts by 4
                // into the upper half and x = 1 shifts by 0 into the lower half.
                xr[bit / 8] |= static_cast<uint8_t>(i << (8 - bpp - bit % 8));
            } else {
                uint8_t* px = xr + ux * bpp / 8;
                // The bytes go blue, green, red, as DIBs order them.
                px[0] = static_cast<uint8_t>(c);
                px[1] = static_cast<uint8_t>(c >> 8);
                px[2] = static_cast<uint8_t>(c >> 16);
            }
        }
    // The table is written at its full length whatever the number of colours used, because the
    // header's colour count stays 0, which means 2^bpp entries.
    const size_t entries = bpp <= 8 ? size_t{1} << bpp : 0;
    if (bpp <= 8) {
        // This only records a failure and goes on; the second bound in the loop that writes the
        // table keeps the extra colours from running past it.
        EXPECT_LE(table.size(), entries);
    }
    Bytes out(40 + 4 * entries);
    Put32(out, 0, 40);
    Put32(out, 4, static_cast<uint32_t>(n));
    // The height counts the colour rows and the mask rows together, so a 32 pixel image says 64.
    Put32(out, 8, static_cast<uint32_t>(2 * n));
    Put16(out, 12, 1);
    Put16(out, 14, static_cast<unsigned>(bpp));
    // Stored little-endian, 0x00RRGGBB becomes blue, green, red and a zero byte, which is the
    // layout of a table entry.
    for (size_t i = 0; i < table.size() && i < entries; ++i) Put32(out, 40 + 4 * i, table[i]);
    out.insert(out.end(), xorRows.begin(), xorRows.end());
    out.insert(out.end(), andRows.begin(), andRows.end());
    return out;
}

// An .ico (type 1) or .cur (type 2, hotspots at (side / 4, side / 3)).
Bytes File(int type, const std::vector<Picture>& pictures) {
    // Room for the header and all the entries is made first; the images are appended behind them.
    // With one picture the image starts at 6 + 16 = 22.
    Bytes out(6 + 16 * pictures.size());
    Put16(out, 2, static_cast<unsigned>(type));
    Put16(out, 4, static_cast<unsigned>(pictures.size()));
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = pictures[i];
        const Bytes dib = Dib(p);
        const size_t e = 6 + 16 * i;
        // Width and height have one byte each, so the sides used here must stay below 256.
        out[e] = out[e + 1] = static_cast<uint8_t>(p.side);
        // These two words mean different things by type: planes and depth for an icon, hotspot x
        // and y for a cursor.
        Put16(out, e + 4, type == 2 ? static_cast<unsigned>(p.side / 4) : 1);
        Put16(out, e + 6, type == 2 ? static_cast<unsigned>(p.side / 3) : static_cast<unsigned>(p.bpp));
        Put32(out, e + 8, static_cast<uint32_t>(dib.size()));
        // The current end of the file is where this image will start, so the offset has to be
        // taken before the insert.
        Put32(out, e + 12, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), dib.begin(), dib.end());
    }
    return out;
}

Picture Solid(int side, int bpp, uint32_t colour) {
    return Picture{side, bpp, [colour](int, int) { return colour; }};
}

// Sizes and depths told apart by colour.
const std::vector<Picture> kChoices = {
    Solid(16, 4, 0xFF0000), Solid(16, 8, 0x00FF00), Solid(32, 4, 0x0000FF), Solid(48, 24, 0xFFFF00)};

// Drawn stops at this colour, so no solid test picture may use it.
constexpr COLORREF kBackground = RGB(0x12, 0x34, 0x56);

class Icons : public qxtest::Desktop {
  protected:
    // The bitmap is 64 by 64, larger than the largest test image of 48, so background always
    // remains beyond the drawn square. The old bitmap is kept for TearDown.
    void SetUp() override {
        Desktop::SetUp();
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateBitmap(64, 64, 1, 32, nullptr);
        old_ = SelectObject(dc_, bitmap_);
    }
    void TearDown() override {
        // The bitmap must leave the DC before it is deleted, since GDI does not delete a bitmap
        // that is still selected.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        Desktop::TearDown();
    }

    // Writes bytes as C:\NAME and gives its Windows path.
    std::string Write(const std::string& name, const Bytes& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a test loads it.
        std::ofstream(host(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return "C:\\" + name;
    }

    // Draws at the image's own size over the background.
    void Draw(HICON icon) {
        const RECT all{0, 0, 64, 64};
        HBRUSH b = CreateSolidBrush(kBackground);
        // The whole bitmap is filled again, so nothing of an earlier icon can be taken for part of
        // this one.
        FillRect(dc_, &all, b);
        DeleteObject(b);
        EXPECT_TRUE(DrawIconEx(dc_, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    }
    // The side of the square drawn from (0, 0), and its colour.
    std::pair<int, COLORREF> Drawn() const {
        // Walks down the diagonal until the background shows, which gives the side only for a
        // square, opaque image. A 16 pixel icon stops it at (16, 16); the bound of 64 ends it on a
        // full bitmap.
        int side = 0;
        while (side < 64 && GetPixel(dc_, side, side) != kBackground) ++side;
        return {side, GetPixel(dc_, 0, 0)};
    }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

TEST_F(Icons, SystemIconsLookRight) {
    // Six columns of 40 pixels and a margin of 8: each column shows the icon at its normal size at
    // y = 8 and at the small size at y = 48.
    HWND w = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 8 + 40 * 6, 72, nullptr,
                             nullptr, nullptr, nullptr);
    // Messages waiting for the new window are handled first, so its own painting does not land on
    // the icons drawn next.
    PumpUntilIdle();
    HDC dc = GetDC(w);
    const RECT all{0, 0, 8 + 40 * 6, 72};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    LPCSTR ids[] = {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK, IDI_WINLOGO};
    for (int i = 0; i < 6; ++i) {
        HICON icon = LoadIconA(nullptr, ids[i]);
        ASSERT_TRUE(icon) << i;
        EXPECT_EQ(LoadIconA(nullptr, ids[i]), icon);  // shared
        EXPECT_TRUE(DrawIcon(dc, 8 + 40 * i, 8, icon));
        EXPECT_TRUE(DrawIconEx(dc, 16 + 40 * i, 48, icon, GetSystemMetrics(SM_CXSMICON),
                               GetSystemMetrics(SM_CYSMICON), 0, nullptr, DI_NORMAL));
        EXPECT_TRUE(DestroyIcon(icon));  // a shared icon stays
    }
    // Two names of one icon must give the same shared handle, and still do so after the
    // DestroyIcon calls in the loop.
    EXPECT_EQ(LoadIconA(nullptr, IDI_ERROR), LoadIconA(nullptr, IDI_HAND));
    EXPECT_EQ(LoadIconA(nullptr, IDI_WARNING), LoadIconA(nullptr, IDI_EXCLAMATION));
    EXPECT_EQ(LoadIconA(nullptr, IDI_INFORMATION), LoadIconA(nullptr, IDI_ASTERISK));
    SetLastError(0);
    EXPECT_FALSE(LoadIconA(nullptr, MAKEINTRESOURCE(32518)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    ReleaseDC(w, dc);
    qxtest::ExpectImage(*plat::CaptureWindow(w, true), "platform/tests/golden/system_icons.png");
    DestroyWindow(w);
}

// The image LoadImageA takes from a file for a size and depth.
TEST_F(Icons, FilesGiveTheNearestImage) {
    const std::string path = Write("CHOICES.ICO", File(1, kChoices));
    // The expected side and colour together name one picture of kChoices. At 24 the sides 16 and
    // 32 are both 8 away, and at 40 so are 32 and 48; the larger wins each time.
    struct Case {
        int cx, cy;
        UINT flags;
        int side;
        COLORREF colour;
    } const cases[] = {
        {16, 16, 0, 16, RGB(0, 255, 0)},                  // the deeper of two
        {16, 16, LR_MONOCHROME, 16, RGB(255, 0, 0)},      // none fits: the shallowest
        {32, 32, 0, 32, RGB(0, 0, 255)},
        {24, 24, 0, 32, RGB(0, 0, 255)},                  // as near: the larger
        {40, 40, 0, 48, RGB(255, 255, 0)},
        {100, 100, 0, 48, RGB(255, 255, 0)},
        {0, 0, LR_DEFAULTSIZE, 32, RGB(0, 0, 255)},       // the system's size
        {16, 0, 0, 16, RGB(0, 255, 0)},                   // the first image's height
        {0, 0, 0, 32, RGB(0, 0, 255)},                    // all kept; drawn at the icon size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << " x " << c.cy << " flags " << c.flags);
        HANDLE icon = LoadImageA(nullptr, path.c_str(), IMAGE_ICON, c.cx, c.cy, LR_LOADFROMFILE | c.flags);
        ASSERT_TRUE(icon);
        Draw(static_cast<HICON>(icon));
        EXPECT_EQ(Drawn(), std::make_pair(c.side, c.colour));
        EXPECT_TRUE(DestroyIcon(static_cast<HICON>(icon)));
        // Unlike a system icon, one loaded from a file is really gone after DestroyIcon: drawing
        // it fails, and so does destroying it again.
        EXPECT_FALSE(DrawIconEx(dc_, 0, 0, static_cast<HICON>(icon), 0, 0, 0, nullptr, DI_NORMAL));
        SetLastError(0);
        EXPECT_FALSE(DestroyIcon(static_cast<HICON>(icon)));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ICON_HANDLE));
    }
    // A cursor file keeps its hotspot.
    const std::string cur = Write("POINT.CUR", File(2, {Solid(32, 1, 0xFFFFFF), Solid(16, 1, 0)}));
    // The 32 pixel image has its hotspot at 32 / 4 = 8 and 32 / 3 = 10. The 16 pixel one would
    // give 4 and 5, so the values also show which image was taken.
    HANDLE cursor = LoadImageA(nullptr, cur.c_str(), IMAGE_CURSOR, 32, 32, LR_LOADFROMFILE);
    ASSERT_TRUE(cursor);
    plat::user::IconImage image;
    ASSERT_TRUE(plat::user::DecodeIcon(cursor, 32, 32, image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.hotspot.x, 8);
    EXPECT_EQ(image.hotspot.y, 10);
    EXPECT_TRUE(DestroyCursor(static_cast<HCURSOR>(cursor)));
    SetLastError(0);
    EXPECT_FALSE(LoadImageA(nullptr, "C:\\NONE.ICO", IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Malformed files are refused whole, whatever image the size would pick.
TEST_F(Icons, MalformedFilesAreRefused) {
    const Bytes good = File(1, {Solid(32, 4, 0xFF0000)});
    // The directory header takes 6 bytes and its single entry 16, so the image begins at 22.
    constexpr size_t kEntry = 6, kDib = 22;  // the one entry, its DIB
    // Each case spoils one thing in a copy of the good file. For the wrapping offset, 0xFFFFFFF0
    // plus the length of 744 is 728 in 32 bits, which would look as if it lay within the 766
    // bytes. A height of 66 asks for 33 rows of colour and mask where there are 32.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        UINT type = IMAGE_ICON;
    } const cases[] = {
        {"shorter than a directory", [](Bytes& b) { b.resize(5); }},
        {"reserved word set", [](Bytes& b) { b[0] = 1; }},
        {"type 3", [](Bytes& b) { b[2] = 3; }},
        {"no entries", [](Bytes& b) { Put16(b, 4, 0); }},
        {"entries past the end", [](Bytes& b) { Put16(b, 4, 200); }},
        {"image past the end", [](Bytes& b) { Put32(b, kEntry + 12, static_cast<uint32_t>(b.size())); }},
        {"length past the end", [](Bytes& b) { Put32(b, kEntry + 8, static_cast<uint32_t>(b.size())); }},
        {"offset wrapping", [](Bytes& b) { Put32(b, kEntry + 12, 0xFFFFFFF0u); }},
        {"header past the image", [](Bytes& b) { Put32(b, kDib, 4000); }},
        {"short header", [](Bytes& b) { Put32(b, kDib, 12); }},
        {"width 0", [](Bytes& b) { Put32(b, kDib + 4, 0); }},
        {"width 257", [](Bytes& b) { Put32(b, kDib + 4, 257); }},
        {"negative height", [](Bytes& b) { Put32(b, kDib + 8, static_cast<uint32_t>(-64)); }},
        {"odd height", [](Bytes& b) { Put32(b, kDib + 8, 63); }},
        {"height past the bits", [](Bytes& b) { Put32(b, kDib + 8, 66); }},
        {"16 bits", [](Bytes& b) { Put16(b, kDib + 14, 16); }},
        {"compressed", [](Bytes& b) { Put32(b, kDib + 16, 2); }},
        {"table longer than the depth", [](Bytes& b) { Put32(b, kDib + 32, 17); }},
        {"mask a byte short",
         [](Bytes& b) {
             // The entry's length shrinks along with the file, so both still agree and only the
             // size worked out from the image's header can show the missing byte.
             b.pop_back();
             Put32(b, kEntry + 8, static_cast<uint32_t>(b.size() - kDib));
         }},
        {"a PNG image", [](Bytes& b) { std::memcpy(b.data() + kDib, "\x89PNG\r\n\x1a\n", 8); }},
        {"an icon as a cursor", [](Bytes&) {}, IMAGE_CURSOR},
    };
    // The unspoiled file must load first; otherwise the refusals below could have some other
    // cause.
    const std::string path = Write("GOOD.ICO", good);
    HANDLE sound = LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE);
    ASSERT_TRUE(sound);
    DestroyIcon(static_cast<HICON>(sound));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        c.spoil(bad);
        const std::string name = Write("BAD.ICO", bad);
        // Size 0 keeps all images and 32 picks one, and the file must be refused on both ways
        // through the loader.
        for (int side : {0, 32}) {
            SetLastError(0);
            EXPECT_FALSE(LoadImageA(nullptr, name.c_str(), c.type, side, side, LR_LOADFROMFILE));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
        }
    }
}

// One image as a resource holds it, and the choice from a group directory.
TEST_F(Icons, IconsFromOneImage) {
    // A resource holds the bare DIB with no file directory in front of it, so Dib's bytes are
    // passed as they are.
    Bytes dib = Dib(Solid(16, 8, 0x00FF00));
    HICON icon = CreateIconFromResourceEx(dib.data(), static_cast<DWORD>(dib.size()), TRUE, 0x00030000, 0, 0, 0);
    ASSERT_TRUE(icon);
    Draw(icon);
    EXPECT_EQ(Drawn(), std::make_pair(16, RGB(0, 255, 0)));
    EXPECT_TRUE(DestroyIcon(icon));
    SetLastError(0);
    // One byte less cuts into the mask, the last part of the image.
    EXPECT_FALSE(CreateIconFromResourceEx(dib.data(), static_cast<DWORD>(dib.size() - 1), TRUE, 0x00030000, 0, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    // The same sound data is refused when the version is 0x00010000 instead of 0x00030000.
    EXPECT_FALSE(CreateIconFromResourceEx(dib.data(), static_cast<DWORD>(dib.size()), TRUE, 0x00010000, 0, 0, 0));
    // A cursor: the hotspot's two words first.
    Bytes cursorData = {3, 0, 5, 0};
    // The words are little-endian, so 3, 0, 5, 0 is the hotspot (3, 5), and the DIB follows
    // directly.
    cursorData.insert(cursorData.end(), dib.begin(), dib.end());
    HCURSOR cursor = CreateIconFromResourceEx(cursorData.data(), static_cast<DWORD>(cursorData.size()),
                                              FALSE, 0x00030000, 0, 0, 0);
    ASSERT_TRUE(cursor);
    plat::user::IconImage image;
    ASSERT_TRUE(plat::user::DecodeIcon(cursor, 16, 16, image));
    EXPECT_EQ(image.hotspot.x, 3);
    EXPECT_EQ(image.hotspot.y, 5);
    EXPECT_TRUE(DestroyCursor(cursor));

    // Group directories: icons (ids 7, 8, 9) and cursors (ids 4, 5; the
    // height counting the mask).
    Bytes icons = {0, 0, 1, 0, 3, 0,
                   16, 16, 16, 0, 1, 0, 4, 0, 0, 0, 0, 0, 7, 0,
                   32, 32, 16, 0, 1, 0, 4, 0, 0, 0, 0, 0, 8, 0,
                   32, 32, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 9, 0};
    // Entries here are 14 bytes and end in a two-byte id where a file has a four-byte offset. A
    // cursor's width and height are words, and the height is doubled: 16 by 32 is a 16 pixel
    // cursor.
    Bytes cursors = {0, 0, 2, 0, 2, 0,
                     16, 0, 32, 0, 1, 0, 1, 0, 0, 0, 0, 0, 4, 0,
                     32, 0, 64, 0, 1, 0, 1, 0, 0, 0, 0, 0, 5, 0};
    // An id of 0 means no choice, expected when the directory's type does not fit the icon
    // argument. At 32 the 8-bit icon 9 beats the 4-bit icon 8, while LR_MONOCHROME at 30 turns
    // that round.
    struct Case {
        Bytes* dir;
        BOOL icon;
        int cx;
        UINT flags;
        int id;
    } const cases[] = {
        {&icons, TRUE, 32, 0, 9},  {&icons, TRUE, 16, 0, 7},          {&icons, TRUE, 0, 0, 9},
        {&icons, TRUE, 30, LR_MONOCHROME, 8}, {&cursors, FALSE, 16, 0, 4}, {&cursors, FALSE, 0, 0, 5},
        {&icons, FALSE, 32, 0, 0}, {&cursors, TRUE, 32, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookupIconIdFromDirectoryEx(c.dir->data(), c.icon, c.cx, c.cx, c.flags), c.id)
            << c.cx << " " << c.flags;
}

// PIL reads the same file to the same pixels as DrawIconEx draws of the
// image LoadImageA takes for each size.
TEST_F(Icons, PilReadsTheChosenImage) {
    // The unsigned product wraps and is cut to 24 bits, so neighbouring pixels differ widely and a
    // shifted or swapped pixel shows up.
    auto pattern = [](int salt) {
        return [salt](int x, int y) {
            return static_cast<uint32_t>((x * 37 + y * 91 + salt) * 2654435761u) & 0xFFFFFF;
        };
    };
    // In the top row this clears x = 0, 7, 14 and so on, and the places shift from row to row, so
    // a mask that is flipped or misaligned is noticed.
    auto mask = [](int x, int y) { return (x * 3 + y) % 7 == 0; };
    // The 8-bit images hold few colours: a table of 256 is enough.
    auto few = [](int x, int y) { return static_cast<uint32_t>((x / 2 + y / 3 * 5) * 0x0A0B0C) & 0xFFFFFF; };
    const Bytes file = File(1, {Picture{16, 4, [](int x, int) { return x % 2 ? 0xFFFFFFu : 0u; }},
                                Picture{16, 8, few, mask}, Picture{32, 24, pattern(1), mask},
                                Picture{32, 8, few, mask}});
    const std::string path = Write("PIL.ICO", file);
    for (int side : {16, 32}) {
        SCOPED_TRACE(side);
        HANDLE icon = LoadImageA(nullptr, path.c_str(), IMAGE_ICON, side, side, LR_LOADFROMFILE);
        ASSERT_TRUE(icon);
        Draw(static_cast<HICON>(icon));
        DestroyIcon(static_cast<HICON>(icon));
        // The script has to leave its pixels beside the icon with .rgba added to the name; a
        // non-zero exit ends the test before that file is read.
        const std::string command = std::string(QX_GDI_REFERENCE_SCRIPT) + " read-ico " + host("PIL.ICO") +
                                    " " + std::to_string(side);
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream f(host("PIL.ICO") + ".rgba", std::ios::binary);
        const Bytes rgba{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        // Four bytes a pixel, so 1024 for side 16 and 4096 for side 32. The loop below indexes
        // without further checks and depends on this.
        ASSERT_EQ(rgba.size(), static_cast<size_t>(4 * side * side));
        int wrong = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const uint8_t* p = rgba.data() + 4 * static_cast<size_t>(y * side + x);
                // Where PIL gives alpha 0 the icon is transparent, so the background from Draw
                // must still be there. Other alpha values count as opaque.
                const COLORREF want = p[3] ? RGB(p[0], p[1], p[2]) : kBackground;
                // Mismatches are counted, so a wrong image gives one failure with a number instead
                // of one for each pixel.
                wrong += GetPixel(dc_, x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
