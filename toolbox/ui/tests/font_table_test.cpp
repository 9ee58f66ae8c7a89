// The font table: its entries against what the devices enumerate, the font
// manager's types, the double-byte system face, the bold thresholds and the
// queries' answers for bad numbers.
#include "toolbox/font_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/library_state.h"
#include "plat/code_page.h"
#include "plat/control.h"
#include "plat/ui.h"
#include "qxtest/sandbox.h"
#include "toolbox/settings.h"
#include "toolbox/system_charset.h"
#include "ui/font_manager.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/gdi_text.h"
#include "win/modules.h"

namespace {

// Builds the font table under different printers, Windows kinds, code pages and settings, and
// compares its answers with what GDI enumerates directly. Small helpers turn the Pascal-string and
// out-parameter queries into plain values, so a test can go from a name to its number and on to
// its type. Whatever is to shape the table has to be set before InitFonts, which builds it. The
// tests change library state shared by the whole process, so the fixture saves it before each test
// and puts it back afterwards.
struct Face {
    std::string name;
    DWORD type;
};

std::vector<Face> ScreenFamilies() {
    std::vector<Face> out;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesA(
        dc, nullptr,
        [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM p) {
            // The callback captures nothing, as a Windows callback must, so the vector comes in
            // through the LPARAM. A repeated name keeps its first place and type. Returning 1 goes
            // on with the enumeration; 0 would stop it.
            auto& v = *reinterpret_cast<std::vector<Face>*>(p);
            for (const Face& f : v)
                if (f.name == lf->lfFaceName) return 1;
            v.push_back({lf->lfFaceName, type});
            return 1;
        },
        reinterpret_cast<LPARAM>(&out));
    ReleaseDC(nullptr, dc);
    return out;
}

std::string Name(int16_t font) {
    uint8_t name[256];
    GetFontName(font, name);
    return std::string(reinterpret_cast<char*>(name + 1), name[0]);
}

int16_t FNum(const std::string& name) {
    // The length must fit in one byte; the longest name used here has 45 characters. The number
    // starts at -1 so that a call that writes nothing is not mistaken for the answer 0, which
    // means not found.
    std::vector<uint8_t> p{uint8_t(name.size())};
    p.insert(p.end(), name.begin(), name.end());
    int16_t font = -1;
    GetFNum(p.data(), &font);
    return font;
}

int16_t Type(int16_t font) {
    int16_t type = -1;
    GetFontType(font, &type);
    return type;
}

class FontTable : public qxtest::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        saved_ = qxtools::Library();
        // Each test starts without a printer; those that need one set it before InitFonts.
        plat::SetPrinters({});
    }
    void TearDown() override {
        // Done while the library still has the flags the test set, before the saved state replaces
        // them.
        fonts::UnbindFontManager();
        qxtools::Library() = saved_;
        Sandbox::TearDown();
    }
    static void UseResources() {
        static HMODULE resources = LoadLibraryA("QXRSRC.DLL");
        ASSERT_NE(resources, nullptr);
        ASSERT_TRUE(SetQXToolsResourceInstance(resources));
    }
    // A printer whose only own face is "Printer Gothic", as the default.
    static void UsePrinterWithOwnFace() {
        plat::PrinterSettings p;
        p.name = "Gothic Writer";
        p.deviceFaces = {"Printer Gothic"};
        plat::SetPrinters({p});
    }
    // The Windows 95 flags, with the program's folder current so that the
    // test's own QXATM32.DLL below it (SYSTEM\) is found first.
    static void ActAsWindows95() {
        // The library's own flags and the simulated system are set together, so that both report
        // the same Windows.
        qxtools::Library().windowsNT = false;
        qxtools::Library().windows95 = true;
        plat::SetWindowsKind(plat::WindowsKind::Win95);
        char path[MAX_PATH];
        DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
        std::string folder(path, n);
        // Cuts the path at its last backslash: C:\T\a.exe becomes C:\T.
        folder.resize(folder.find_last_of('\\'));
        ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    }

  private:
    qxtools::LibraryState saved_{};
};

TEST_F(FontTable, WithoutAPrinterTheEntriesAreTheScreensFaces) {
    InitFonts();
    const std::vector<Face> screen = ScreenFamilies();
    // With no faces the loop below would check nothing and still pass.
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(Name(0), "System");
    EXPECT_EQ(Name(1), "MS Sans Serif");
    // Numbers 0 and 1 are the fixed entries, so the screen face at index i has number i + 2.
    int16_t font = 2;
    for (const Face& f : screen) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(Name(font), f.name);
        EXPECT_EQ(Type(font), (f.type & TRUETYPE_FONTTYPE) ? kTrueTypeFont : kScreenFont);
        EXPECT_EQ(FNum(f.name), font);
        ++font;
    }
    EXPECT_EQ(Name(font), "");  // nothing after them
    // The fixed entries are never found by name: a face the screen lists
    // under the same name has its own entry, and other names give 0.
    for (const char* fixed : {"System", "MS Sans Serif"}) {
        int16_t expected = 0;
        // If the screen listed System at index 3, the lookup would have to give 5, the number of
        // that entry, and not 0 for the fixed one.
        for (size_t i = 0; i < screen.size(); ++i)
            if (screen[i].name == fixed) expected = int16_t(i + 2);
        EXPECT_EQ(FNum(fixed), expected) << fixed;
    }
    EXPECT_EQ(FNum("arial"), 0);  // case-sensitive
    // 45 characters, more than the 31 a LOGFONT face name can hold. It must not match Arial by its
    // beginning.
    EXPECT_EQ(FNum("Arial" + std::string(40, ' ')), 0);
    // A rebuild gives the same numbers.
    InitFonts();
    EXPECT_EQ(Name(2), screen[0].name);
}

TEST_F(FontTable, BadNumbersGiveTheDocumentedAnswers) {
    InitFonts();
    // One number below the table and one far past its end.
    for (int16_t bad : {int16_t(-1), int16_t(30000)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Name(bad), "");
        EXPECT_EQ(Type(bad), 0);
        EXPECT_EQ(GetCharSet(bad), 255);
        EXPECT_EQ(GetMinBoldSize(bad), 0);
        // Started at 9 so that the zeros below prove the call wrote both values.
        uint8_t pitch = 9, charSet = 9;
        GetWinFontInfo(bad, &pitch, &charSet);
        EXPECT_EQ(pitch, 0);
        EXPECT_EQ(charSet, 0);
    }
}

TEST_F(FontTable, APrinterOnlyFaceIsAPrinterFont) {
    UsePrinterWithOwnFace();
    InitFonts();
    const int16_t gothic = FNum("Printer Gothic");
    // With 10 screen faces, numbers 2 to 11 are theirs and the printer's face gets 12. The
    // assertion is fatal because the checks after it mean nothing for another font.
    ASSERT_EQ(gothic, int16_t(ScreenFamilies().size() + 2));  // after every screen face
    EXPECT_EQ(Type(gothic), kPrinterFont);
    EXPECT_EQ(GetMinBoldSize(gothic), 0);
}

TEST_F(FontTable, TheFontManagerMakesAPrinterFaceItsOwn) {
    UsePrinterWithOwnFace();
    ActAsWindows95();
    InitFonts();
    EXPECT_NE(ATMProperlyLoaded(), 0);
    // The same face is a plain printer font when the font manager is not loaded. TrueType faces
    // and the fixed System entry keep their types.
    EXPECT_EQ(Type(FNum("Printer Gothic")), kManagerFont);
    EXPECT_EQ(Type(FNum("Arial")), kTrueTypeFont);
    EXPECT_EQ(Type(0), kScreenFont);
}

TEST_F(FontTable, WithoutItsLibraryNoFaceIsTheFontManagers) {
    UsePrinterWithOwnFace();
    ActAsWindows95();
    // Has to follow ActAsWindows95, which sets the current folder itself, and come before
    // InitFonts, which looks for the library.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));  // only the plain QXATM32.DLL is found
    InitFonts();
    EXPECT_EQ(ATMProperlyLoaded(), 0);
    EXPECT_EQ(Type(FNum("Printer Gothic")), kPrinterFont);
}

TEST_F(FontTable, AShiftJisSystemHasTheJapaneseSystemFace) {
    plat::SetAnsiCodePage(932);
    InitFonts();
    EXPECT_EQ(Name(1), "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9");
    EXPECT_EQ(GetDefaultSystemCharSet(), SHIFTJIS_CHARSET);
    EXPECT_EQ(GetCharSet(1), SHIFTJIS_CHARSET);
    EXPECT_EQ(GetCharSet(0), SHIFTJIS_CHARSET);
    const struct {
        UINT codePage;
        int32_t charSet;
    } cases[] = {
        {936, GB2312_CHARSET}, {949, 129}, {950, CHINESEBIG5_CHARSET}, {1252, ANSI_CHARSET}};
    for (const auto& c : cases) {
        // InitFonts is not called again here: the default character set follows the code page at
        // the time of the call, not the one the table was built with.
        plat::SetAnsiCodePage(c.codePage);
        EXPECT_EQ(GetDefaultSystemCharSet(), c.charSet) << c.codePage;
        EXPECT_EQ(isDBCSCharSet(c.charSet), c.charSet != ANSI_CHARSET) << c.codePage;
    }
    // Back to the code page that gave SHIFTJIS_CHARSET above, so the ANSI answer can come only
    // from the win32s flag.
    plat::SetAnsiCodePage(932);
    qxtools::Library().win32s = true;
    EXPECT_EQ(GetDefaultSystemCharSet(), ANSI_CHARSET);  // Win32s knows one set
    EXPECT_FALSE(isDBCSCharSet(SYMBOL_CHARSET));
}

TEST_F(FontTable, TrueTypeBoldThresholdsComeFromTheSettings) {
    UseResources();
    struct Case {
        const char* what;
        const char* arial;        // nullptr: no key of its own
        const char* defaultSize;  // nullptr: no "Default Size"
        int16_t arialThreshold, timesThreshold;
    };
    const Case cases[] = {
        {"own key and default", "10", "8", 10, 8},
        {"default only", nullptr, "8", 8, 8},
        {"neither", nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings last from one case to the next, so each case writes both keys. "-1" counts as
        // no size of its own: Arial then takes the default 8, and with an empty default too it
        // gets 0.
        ML_WriteOrleskProfileString("4.0 TrueType", "Arial", c.arial ? c.arial : "-1");
        ML_WriteOrleskProfileString("4.0 TrueType", "Default Size",
                                    c.defaultSize ? c.defaultSize : "");
        // The thresholds are checked after a rebuild, with the new settings already in place.
        InitFonts();
        EXPECT_EQ(GetMinBoldSize(FNum("Arial")), c.arialThreshold);
        EXPECT_EQ(GetMinBoldSize(FNum("Times New Roman")), c.timesThreshold);
    }
    EXPECT_EQ(GetMinBoldSize(0), 0);  // not TrueType
}

TEST_F(FontTable, FontSettingsRoundTrip) {
    UseResources();
    // Filled beforehand so that the empty result shows the default was really copied in.
    char buffer[64] = "stale";
    EXPECT_FALSE(GetFontProfileString("Menu", "", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_GT(WriteFontProfileString("Menu", "Arial,Courier New"), 0);
    EXPECT_TRUE(GetFontProfileString("Menu", "", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Arial,Courier New");
}

}  // namespace
