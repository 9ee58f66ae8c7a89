// The clipboard: ownership and its messages, delayed rendering, the viewer
// chain, the formats made from others, and another program using it.
#include "win/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "plat/ui.h"
#include "qxtest/desktop.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/memory.h"
#include "win/messages.h"
#include "win/modules.h"

namespace {

using Strings = std::vector<std::string>;

HGLOBAL Block(const void* bytes, size_t size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(h), bytes, size);
    GlobalUnlock(h);
    return h;
}

HGLOBAL Text(const std::string& s) {
    return Block(s.c_str(), s.size() + 1);
}

std::string TextOf(HANDLE h) {
    if (!h) return "<none>";
    const char* p = static_cast<const char*>(GlobalLock(h));
    std::string s(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
    return s;
}

// Windows named for the log; each logs the clipboard messages it gets and
// then does what its `on` entry says.
class Clipboards : public qxtest::Desktop {
  public:
    void SetUp() override {
        Desktop::SetUp();
        current = this;
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "QxtClipboard";
        RegisterClassA(&wc);
        a = Make("A");
        b = Make("B");
    }
    void TearDown() override {
        current = nullptr;
        Desktop::TearDown();
    }

    HWND Make(const std::string& name) {
        HWND w = CreateWindowExA(0, "QxtClipboard", name.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        names[w] = name;
        return w;
    }
    Strings Take() { return std::exchange(log, {}); }

    // Opens as `w`, empties, sets each format (NULL: delayed), closes.
    void Put(HWND w, const std::vector<std::pair<UINT, HANDLE>>& formats) {
        ASSERT_TRUE(OpenClipboard(w));
        ASSERT_TRUE(EmptyClipboard());
        for (auto [f, h] : formats) SetClipboardData(f, h);
        ASSERT_TRUE(CloseClipboard());
    }

    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        static const std::map<UINT, std::string> kNames = {
            {WM_RENDERFORMAT, "WM_RENDERFORMAT"},
            {WM_RENDERALLFORMATS, "WM_RENDERALLFORMATS"},
            {WM_DESTROYCLIPBOARD, "WM_DESTROYCLIPBOARD"},
            {WM_DRAWCLIPBOARD, "WM_DRAWCLIPBOARD"},
            {WM_CHANGECBCHAIN, "WM_CHANGECBCHAIN"},
            {WM_DESTROY, "WM_DESTROY"}};
        auto name = kNames.find(m);
        if (!current || name == kNames.end()) return DefWindowProcA(w, m, wp, lp);
        std::string entry = current->names[w] + " " + name->second;
        if (m == WM_RENDERFORMAT) entry += "(" + std::to_string(wp) + ")";
        if (m == WM_CHANGECBCHAIN)
            entry += "(" + current->names[reinterpret_cast<HWND>(wp)] + "," +
                     current->names[reinterpret_cast<HWND>(lp)] + ")";
        current->log.push_back(entry);
        auto on = current->on.find({w, m});
        return on != current->on.end() ? on->second(wp, lp) : 0;
    }

    static Clipboards* current;
    HWND a = nullptr, b = nullptr;
    std::map<HWND, std::string> names;
    Strings log;
    std::map<std::pair<HWND, UINT>, std::function<LRESULT(WPARAM, LPARAM)>> on;
};

Clipboards* Clipboards::current = nullptr;

struct Case {
    const char* name;
    std::function<void(Clipboards&, HWND wa, HWND wb)> act;
    Strings expected;
};

TEST_F(Clipboards, OwnershipRenderingAndViewersAsATable) {
    const std::vector<Case> cases = {
        {"EmptyClipboard by B tells A, its owner",
         [](Clipboards& t, HWND wa, HWND wb) {
             t.Put(wa, {{CF_TEXT, Text("a")}});
             t.Put(wb, {});
             EXPECT_EQ(GetClipboardOwner(), wb);
             EXPECT_EQ(CountClipboardFormats(), 0);
         },
         {"A WM_DESTROYCLIPBOARD"}},
        {"a delayed CF_TEXT read by the other program is rendered by A",
         [](Clipboards& t, HWND wa, HWND) {
             t.on[{wa, WM_RENDERFORMAT}] = [](WPARAM f, LPARAM) {
                 EXPECT_NE(SetClipboardData(static_cast<UINT>(f), Text("rendered")), nullptr);
                 return 0;
             };
             t.Put(wa, {{CF_TEXT, nullptr}});
             auto bytes = plat::OtherProgramReadsClipboardData(CF_TEXT);
             ASSERT_TRUE(bytes);
             EXPECT_STREQ(reinterpret_cast<const char*>(bytes->data()), "rendered");
             // Rendered once: the second read finds the data.
             EXPECT_TRUE(plat::OtherProgramReadsClipboardData(CF_TEXT));
         },
         {"A WM_RENDERFORMAT(1)"}},
        {"A destroyed with a format undelivered renders them all first",
         [](Clipboards& t, HWND wa, HWND) {
             t.on[{wa, WM_RENDERALLFORMATS}] = [](WPARAM, LPARAM) {
                 OpenClipboard(nullptr);
                 SetClipboardData(CF_TEXT, Text("last words"));
                 CloseClipboard();
                 return 0;
             };
             t.Put(wa, {{CF_TEXT, nullptr}, {CF_DIF, nullptr}});
             DestroyWindow(wa);
             EXPECT_EQ(GetClipboardOwner(), nullptr);
             // What A rendered stays; what it left is gone.
             EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
             EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIF));
             auto bytes = plat::OtherProgramReadsClipboardData(CF_TEXT);
             ASSERT_TRUE(bytes);
             EXPECT_STREQ(reinterpret_cast<const char*>(bytes->data()), "last words");
         },
         {"A WM_RENDERALLFORMATS", "A WM_DESTROY"}},
        {"an owner with everything rendered is destroyed quietly",
         [](Clipboards& t, HWND wa, HWND) {
             t.Put(wa, {{CF_TEXT, Text("x")}});
             DestroyWindow(wa);
             EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
         },
         {"A WM_DESTROY"}},
        {"two viewers both see a change; removing the first tells it",
         [](Clipboards& t, HWND wa, HWND wb) {
             HWND v1 = t.Make("V1"), v2 = t.Make("V2");
             EXPECT_EQ(SetClipboardViewer(v2), nullptr);
             const HWND next = SetClipboardViewer(v1);
             EXPECT_EQ(next, v2);
             // The first viewer passes the message on to its next.
             t.on[{v1, WM_DRAWCLIPBOARD}] = [v2](WPARAM wp, LPARAM lp) {
                 return SendMessageA(v2, WM_DRAWCLIPBOARD, wp, lp);
             };
             t.log.clear();
             t.Put(wa, {{CF_TEXT, Text("x")}});
             t.log.push_back("--");
             EXPECT_FALSE(ChangeClipboardChain(v1, v2));
             EXPECT_EQ(GetClipboardViewer(), v2);
             t.Put(wb, {});
         },
         {"V1 WM_DRAWCLIPBOARD", "V2 WM_DRAWCLIPBOARD", "--", "V1 WM_CHANGECBCHAIN(V1,V2)",
          "A WM_DESTROYCLIPBOARD", "V2 WM_DRAWCLIPBOARD"}},
        {"opening it again while open fails; the opener reads back",
         [](Clipboards&, HWND wa, HWND wb) {
             ASSERT_TRUE(OpenClipboard(wa));
             EXPECT_EQ(GetOpenClipboardWindow(), wa);
             EXPECT_FALSE(OpenClipboard(wb));
             EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
             EXPECT_FALSE(OpenClipboard(nullptr));
             EXPECT_FALSE(plat::OtherProgramEmptiesClipboard());
             EXPECT_TRUE(CloseClipboard());
             EXPECT_FALSE(CloseClipboard());
             EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
             EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
             EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a = Make("A");
        b = Make("B");
        log.clear();
        c.act(*this, a, b);
        EXPECT_EQ(Take(), c.expected);
        // The next case starts with no windows and an empty clipboard.
        on.clear();
        for (const auto& [w, name] : names) DestroyWindow(w);
        names.clear();
        EXPECT_TRUE(plat::OtherProgramEmptiesClipboard());
        log.clear();
    }
}

TEST_F(Clipboards, FormatsEnumerateInTheOrderSetThenTheMadeOnes) {
    const UINT mine = RegisterClipboardFormatA("Qxt Private Stuff");
    Put(a, {{CF_DIF, Text("dif")}, {mine, Text("m")}, {CF_TEXT, Text("t")}, {CF_SYLK, nullptr}});
    ASSERT_TRUE(OpenClipboard(a));
    std::vector<UINT> order;
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) order.push_back(f);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_EQ(order, (std::vector<UINT>{CF_DIF, mine, CF_TEXT, CF_SYLK, CF_OEMTEXT}));
    EXPECT_EQ(plat::ClipboardFormatsOffered(), order);
    EXPECT_EQ(CountClipboardFormats(), 5);
    EXPECT_EQ(TextOf(GetClipboardData(mine)), "m");
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(Clipboards, RegisteredNamesShareTheMessageRange) {
    const UINT f = RegisterClipboardFormatA("Mac-PICT");
    EXPECT_GE(f, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatA("MAC-pict"), f);
    EXPECT_EQ(RegisterWindowMessageA("mac-PICT"), f);
    char name[32];
    EXPECT_EQ(GetClipboardFormatNameA(f, name, sizeof name), 8);
    EXPECT_STREQ(name, "Mac-PICT");
    EXPECT_EQ(GetClipboardFormatNameA(f, name, 5), 4);
    EXPECT_STREQ(name, "Mac-");
    EXPECT_EQ(GetClipboardFormatNameA(CF_TEXT, name, sizeof name), 0);
    EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
}

TEST_F(Clipboards, TextIsMadeIntoOemTextAndBack) {
    Put(a, {{CF_TEXT, Text("caf\xE9")}});  // é in cp1252
    auto oem = plat::OtherProgramReadsClipboardData(CF_OEMTEXT);
    ASSERT_TRUE(oem);
    EXPECT_EQ(*oem, (std::vector<BYTE>{'c', 'a', 'f', 0x82, 0}));  // é in cp437

    ASSERT_TRUE(plat::OtherProgramEmptiesClipboard());
    ASSERT_TRUE(plat::OtherProgramPutsClipboardData(CF_OEMTEXT, {'c', 'a', 'f', 0x82, 0}));
    EXPECT_TRUE(plat::OtherProgramOwnsClipboard());
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_EQ(TextOf(GetClipboardData(CF_TEXT)), "caf\xE9");
    EXPECT_TRUE(CloseClipboard());
}

// A text block without its zero is read only as far as its block goes.
TEST_F(Clipboards, MadeTextStopsAtTheBlocksEnd) {
    Put(a, {{CF_TEXT, Block("abcdef", 3)}});
    auto oem = plat::OtherProgramReadsClipboardData(CF_OEMTEXT);
    ASSERT_TRUE(oem);
    EXPECT_EQ(*oem, (std::vector<BYTE>{'a', 'b', 'c', 0}));
}

// A 2 x 2 DIB of 8 bits with a 2-entry table: red and blue.
std::vector<BYTE> SmallDib(size_t cut = 0) {
    std::vector<BYTE> dib(40 + 8 + 8);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 2;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biClrUsed = 2;
    std::memcpy(dib.data(), &h, sizeof h);
    const BYTE table[8] = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0};  // RGBQUAD: blue, green, red
    std::memcpy(dib.data() + 40, table, 8);
    const BYTE bits[8] = {0, 1, 0, 0, 1, 0, 0, 0};  // bottom row red, blue; top blue, red
    std::memcpy(dib.data() + 48, bits, 8);
    dib.resize(dib.size() - cut);
    return dib;
}

TEST_F(Clipboards, ADibIsOfferedAsABitmapAndAPalette) {
    const std::vector<BYTE> dib = SmallDib();
    Put(a, {{CF_DIB, Block(dib.data(), dib.size())}});
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_PALETTE));
    ASSERT_TRUE(OpenClipboard(a));
    auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(bitmap, nullptr);
    auto image = plat::ImageOfBitmap(bitmap);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, (std::vector<uint32_t>{0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF}));
    auto palette = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE));
    PALETTEENTRY entries[2]{};
    ASSERT_EQ(GetPaletteEntries(palette, 0, 2, entries), 2u);
    EXPECT_EQ(entries[0].peRed, 0xFF);
    EXPECT_EQ(entries[1].peBlue, 0xFF);
    EXPECT_TRUE(CloseClipboard());

    // And a bitmap as a DIB of the same pixels.
    HBITMAP copy = CreateBitmap(2, 2, 1, 32, image->pixels.data());
    Put(b, {{CF_BITMAP, copy}});
    auto packed = plat::OtherProgramReadsClipboardData(CF_DIB);
    ASSERT_TRUE(packed);
    ASSERT_EQ(packed->size(), 40u + 16u);
    BITMAPINFOHEADER h;
    std::memcpy(&h, packed->data(), sizeof h);
    EXPECT_EQ(h.biBitCount, 32);
    uint32_t topLeft;
    std::memcpy(&topLeft, packed->data() + 40 + 8, 4);  // bottom-up: the top row comes second
    EXPECT_EQ(topLeft & 0xFFFFFF, 0x0000FFu);
}

// A DIB cut short (in its bits, its table, its header, its size field) is
// offered, but makes no bitmap; no palette is offered from a cut table.
TEST_F(Clipboards, ACutDibMakesNoBitmap) {
    for (size_t cut : {4u, 12u, 30u, 54u}) {
        SCOPED_TRACE(cut);
        const std::vector<BYTE> dib = SmallDib(cut);
        Put(a, {{CF_DIB, Block(dib.data(), dib.size())}});
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
        EXPECT_EQ(IsClipboardFormatAvailable(CF_PALETTE), cut == 4u);
        ASSERT_TRUE(OpenClipboard(a));
        EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
        EXPECT_TRUE(CloseClipboard());
    }
}

// An owner that does not render, or is on another thread, gives NULL at once.
TEST_F(Clipboards, AnOwnerThatDoesNotRenderGivesNull) {
    Put(a, {{CF_TEXT, nullptr}});
    ASSERT_TRUE(OpenClipboard(b));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_EQ(GetClipboardData(CF_OEMTEXT), nullptr);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(Take(), (Strings{"A WM_RENDERFORMAT(1)", "A WM_RENDERFORMAT(1)"}));

    HWND other = nullptr;
    std::thread([&] { other = Make("Other"); }).join();
    ASSERT_NE(other, nullptr);
    Put(other, {{CF_TEXT, nullptr}});
    EXPECT_FALSE(plat::OtherProgramReadsClipboardData(CF_TEXT));
    EXPECT_EQ(Take(), (Strings{"A WM_DESTROYCLIPBOARD"}));
}

TEST_F(Clipboards, DataIsFreedWhenEmptiedOrReplaced) {
    HGLOBAL first = Text("1"), second = Text("2");
    HBITMAP bitmap = CreateBitmap(1, 1, 1, 32, nullptr);
    const HMETAFILE metafile = CloseMetaFile(CreateMetaFileA(nullptr));
    const METAFILEPICT pict{MM_TEXT, 0, 0, metafile};
    Put(a, {{CF_TEXT, first}, {CF_BITMAP, bitmap}, {CF_METAFILEPICT, Block(&pict, sizeof pict)}});
    ASSERT_TRUE(OpenClipboard(a));
    SetClipboardData(CF_TEXT, second);
    EXPECT_EQ(GlobalFlags(first), static_cast<UINT>(GMEM_INVALID_HANDLE));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GlobalFlags(second), static_cast<UINT>(GMEM_INVALID_HANDLE));
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_EQ(GetObjectType(metafile), 0u);  // a picture's metafile goes with it
    EXPECT_TRUE(CloseClipboard());
}

}  // namespace
