// Printer device contexts: the printers WIN.INI lists, their capabilities
// and escapes, jobs with pages and passed-through PostScript, and the
// outside readers of what a job leaves (ImageMagick, Ghostscript).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "plat/ui.h"
#include "qxtest/sandbox.h"
#include "win/gdi.h"
#include "win/profile.h"

namespace {

using GdiPrinters = qxtest::Sandbox;

// Tests open printers by these names but change their settings by index: printers[0] of
// plat::DefaultPrinters() has to be this one and printers[1] the raster one, or the changed
// settings land on a printer the test never opens.
constexpr const char* kPostScript = "PostScript Printer";
constexpr const char* kRaster = "Raster Printer";

// A passthrough block: a 16-bit count, then the bytes.
std::vector<char> Block(const std::string& data, int extraCount = 0) {
    // extraCount raises only the count, never the buffer. Block("xy", 5) is four bytes long but
    // claims seven data bytes, which gives the tests a block whose count runs past its end.
    std::vector<char> out(2 + data.size());
    const WORD count = static_cast<WORD>(data.size() + static_cast<size_t>(extraCount));
    std::memcpy(out.data(), &count, 2);
    std::memcpy(out.data() + 2, data.data(), data.size());
    return out;
}

// The escape number asked about travels as the input data, so its address is passed and not its
// value. The tests expect 1 for a supported escape and 0 otherwise.
int Query(HDC dc, int escape) {
    return Escape(dc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), nullptr);
}

// An abort procedure gets no user pointer, so what it saw has to be kept in globals. They outlive
// a test, and a test that counts calls must zero g_abortCalls first.
int g_abortCalls = 0, g_abortError = 0;
BOOL CALLBACK RecordAbort(HDC, int error) {
    ++g_abortCalls;
    g_abortError = error;
    // TRUE lets the job go on; FALSE would ask for it to be cancelled and hide the injected error
    // codes behind a cancellation.
    return TRUE;
}

TEST_F(GdiPrinters, CapabilitiesAndEscapes) {
    struct Case {
        const char* name;
        int dpi, width, height, horzres, offset;
        bool passthrough;
        const char* technology;
    };
    // The sizes are Letter paper at each resolution: 8.5 x 300 = 2550 and 11 x 300 = 3300. A
    // quarter-inch margin on both sides, 75 pixels at 300 dpi, leaves 2550 - 2 x 75 = 2400
    // printable. The raster printer has the same sheet at 600 dpi, so each length doubles.
    for (const Case c : {Case{kPostScript, 300, 2550, 3300, 2400, 75, true, "PostScript"},
                         Case{kRaster, 600, 5100, 6600, 4800, 150, false, "Raster"}}) {
        SCOPED_TRACE(c.name);
        HDC dc = CreateDCA("WINSPOOL", c.name, nullptr, nullptr);
        ASSERT_TRUE(dc);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpi);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpi);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.width);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.height);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.horzres);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), c.offset);
        // Masked first, so the printer may report further raster capabilities without failing
        // here.
        EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & (RC_BITBLT | RC_STRETCHBLT | RC_STRETCHDIB | RC_DI_BITMAP),
                  RC_BITBLT | RC_STRETCHBLT | RC_STRETCHDIB | RC_DI_BITMAP);
        POINT size{};
        EXPECT_GT(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size), 0);
        EXPECT_EQ(size.x, c.width);
        char technology[32] = {};
        EXPECT_GT(ExtEscape(dc, GETTECHNOLOGY, 0, nullptr, sizeof technology, technology), 0);
        EXPECT_STREQ(technology, c.technology);
        EXPECT_EQ(Query(dc, PASSTHROUGH), c.passthrough ? 1 : 0);
        // A number no printer here supports, so that a query which says yes to everything is
        // caught.
        EXPECT_EQ(Query(dc, 4321), 0);
        // Fixed mapping modes follow the printer's resolution.
        SetMapMode(dc, MM_LOENGLISH);
        // One MM_LOENGLISH unit is 0.01 inch, so 100 units make one inch and must come out as
        // exactly the dpi. The y axis points up in this mode, hence -100 for a point further down
        // the page.
        POINT inch{100, -100};
        LPtoDP(dc, &inch, 1);
        EXPECT_EQ(inch.x, c.dpi);
        DeleteDC(dc);
    }
    EXPECT_FALSE(CreateDCA(nullptr, "No Such Printer", nullptr, nullptr));

    // A printer with a scaling shift of 1, landscape through the DEVMODE.
    std::vector<plat::PrinterSettings> printers = plat::DefaultPrinters();
    printers[0].scalingShift = 1;
    // The changed list has to be installed before CreateDCA, so that the new context is made from
    // it.
    plat::SetPrinters(printers);
    DEVMODEA mode{};
    // dmFields tells which members of the DEVMODE count; without this flag the orientation below
    // would be ignored.
    mode.dmFields = DM_ORIENTATION;
    mode.dmOrientation = DMORIENT_LANDSCAPE;
    HDC dc = CreateDCA(nullptr, kPostScript, nullptr, &mode);
    POINT scaling{};
    EXPECT_GT(Escape(dc, GETSCALINGFACTOR, 0, nullptr, &scaling), 0);
    EXPECT_EQ(scaling.x, 1);
    EXPECT_EQ(scaling.y, 1);
    // Landscape swaps the sheet's sides: 3300 is the portrait height from the table above.
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 3300);
    DeleteDC(dc);
    char entry[80];
    // The default is the empty string, so a missing entry shows as a failed comparison. The
    // "device" entry holds name, driver and port, while "devices" is keyed by the name and holds
    // only the last two.
    GetProfileStringA("windows", "device", "", entry, sizeof entry);
    EXPECT_STREQ(entry, "PostScript Printer,WINSPOOL,LPT1:");
    GetProfileStringA("devices", kRaster, "", entry, sizeof entry);
    EXPECT_STREQ(entry, "WINSPOOL,LPT2:");
}

TEST_F(GdiPrinters, TwoPageJobWithPassthrough) {
    HDC dc = CreateDCA(nullptr, kPostScript, nullptr, nullptr);
    // The blocks carry 5 and 9 data bytes. The third claims 2 + 5 = 7 while only 2 follow its
    // count.
    const std::vector<char> first = Block("%!PS\n"), second = Block("showpage\n"), overlong = Block("xy", 5);
    EXPECT_EQ(Escape(dc, PASSTHROUGH, static_cast<int>(first.size()), first.data(), nullptr), SP_ERROR)
        << "outside a document";
    DOCINFOA doc{sizeof doc, "Two pages", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_TRUE(PatBlt(dc, 0, 0, 100, 50, BLACKNESS));
    // The result counts the data alone: 5, not the 7 bytes handed over with the 16-bit count in
    // front.
    EXPECT_EQ(Escape(dc, PASSTHROUGH, static_cast<int>(first.size()), first.data(), nullptr), 5);
    EXPECT_EQ(Escape(dc, PASSTHROUGH, static_cast<int>(overlong.size()), overlong.data(), nullptr), SP_ERROR)
        << "a count past the bytes given";
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    // The ExtEscape form reads the same counted block and returns its 9 data bytes. Sending it on
    // page two shows that PostScript from separate pages collects in one stream.
    EXPECT_EQ(ExtEscape(dc, POSTSCRIPT_PASSTHROUGH, static_cast<int>(second.size()), second.data(), 0, nullptr), 9);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const std::vector<plat::PrintJob> jobs = plat::TakePrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].document, "Two pages");
    ASSERT_EQ(jobs[0].pages.size(), 2u);
    for (const plat::Image& page : jobs[0].pages) {
        EXPECT_EQ(page.width, 2550);
        EXPECT_EQ(page.height, 3300);
    }
    // The 100 x 50 blackness ends at (99, 49), and its right neighbour is still white. The image
    // covers the whole sheet, yet logical (0, 0) falls on its pixel (0, 0) with no shift by the
    // 75-pixel margin.
    EXPECT_EQ(jobs[0].pages[0].At(99, 49), 0u);
    EXPECT_EQ(jobs[0].pages[0].At(100, 49), 0xFFFFFFu);
    // Nothing was drawn on the second page, so white here means that pages start blank and take
    // nothing over from the page before.
    EXPECT_EQ(jobs[0].pages[1].At(0, 0), 0xFFFFFFu);
    // Only the two accepted blocks appear, without their counts. The block sent before StartDocA
    // and the overlong one must leave no trace.
    EXPECT_EQ(jobs[0].postScript, "%!PS\nshowpage\n");
    // Taking the jobs also empties the list, so a job is handed out once.
    EXPECT_TRUE(plat::TakePrintJobs().empty());
}

TEST_F(GdiPrinters, InjectedPageErrorsReachTheAbortProcedure) {
    std::vector<plat::PrinterSettings> printers = plat::DefaultPrinters();
    // Each list is read call by call: 0 lets that call succeed and another value becomes its
    // result. Here the second EndPage and the third StartPage fail.
    printers[1].endPageResults = {0, SP_USERABORT};
    printers[1].startPageResults = {0, 0, SP_OUTOFDISK};
    plat::SetPrinters(printers);
    HDC dc = CreateDCA(nullptr, kRaster, nullptr, nullptr);
    g_abortCalls = 0;
    ASSERT_GT(SetAbortProc(dc, RecordAbort), 0);
    DOCINFOA doc{sizeof doc, "Faults", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    // The procedure runs for a page that ends well too, with error 0. The failing EndPage below
    // calls it again with the same code that it returns.
    EXPECT_EQ(g_abortCalls, 1);
    EXPECT_EQ(g_abortError, 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(EndPage(dc), SP_USERABORT);
    EXPECT_EQ(g_abortCalls, 2);
    EXPECT_EQ(g_abortError, SP_USERABORT);
    EXPECT_EQ(StartPage(dc), SP_OUTOFDISK);
    // The document is still open after both failures, and AbortDoc is what closes it. EndDoc would
    // be the wrong call here, as the job must not be delivered.
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_TRUE(plat::TakePrintJobs().empty()) << "an aborted job is dropped";
    DeleteDC(dc);
}

TEST_F(GdiPrinters, InformationContextDrawsNothing) {
    // An information context answers questions about the device but has no surface. Every drawing
    // call below must therefore report failure, each in its own way: FALSE, CLR_INVALID or
    // SP_ERROR.
    HDC ic = CreateICA(nullptr, kPostScript, nullptr, nullptr);
    ASSERT_TRUE(ic);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 300);
    const RECT r{0, 0, 10, 10};
    EXPECT_FALSE(PatBlt(ic, 0, 0, 10, 10, BLACKNESS));
    EXPECT_FALSE(FillRect(ic, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    EXPECT_FALSE(Rectangle(ic, 0, 0, 10, 10));
    EXPECT_FALSE(LineTo(ic, 5, 5));
    EXPECT_EQ(SetPixel(ic, 0, 0, 0), CLR_INVALID);
    EXPECT_FALSE(TextOutA(ic, 0, 0, "x", 1));
    EXPECT_FALSE(ExtTextOutA(ic, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr));
    DOCINFOA doc{sizeof doc, "No", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocA(ic, &doc), SP_ERROR);
    POINT position{};
    GetCurrentPositionEx(ic, &position);
    EXPECT_EQ(position.x, 0) << "a refused LineTo leaves the position";
    DeleteDC(ic);
}

// A printer's fonts: the TrueType faces and its own device faces, no raster
// faces (their names come to TrueType faces), and text measured at the
// printer's resolution.
TEST_F(GdiPrinters, FontsOfAPrinter) {
    std::vector<plat::PrinterSettings> printers = plat::DefaultPrinters();
    printers[0].deviceFaces = {"Printer Gothic"};
    plat::SetPrinters(printers);
    HDC dc = CreateDCA(nullptr, kPostScript, nullptr, nullptr);
    ASSERT_TRUE(dc);
    std::vector<std::pair<std::string, DWORD>> seen;
    // The lambda captures nothing, so that it converts to a plain callback; the vector reaches it
    // through the LPARAM. Returning 1 keeps the enumeration going.
    EnumFontFamiliesA(
        dc, nullptr,
        [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM to) {
            reinterpret_cast<std::vector<std::pair<std::string, DWORD>>*>(to)->emplace_back(lf->lfFaceName, type);
            return 1;
        },
        reinterpret_cast<LPARAM>(&seen));
    int device = 0;
    for (const auto& [name, type] : seen) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(type & RASTER_FONTTYPE);
        if (name == "Printer Gothic") {
            ++device;
            EXPECT_TRUE(type & DEVICE_FONTTYPE);
        }
    }
    // Exactly one, so a device face that is missing or listed twice fails.
    EXPECT_EQ(device, 1);

    // A font of the default size (12 points at the device's resolution)
    // measures about 300/96 times wider on the printer than on the screen.
    HDC screen = GetDC(nullptr);
    const int screenDpi = GetDeviceCaps(screen, LOGPIXELSY);
    // Height 0 asks for the default size, which each DC works out at its own resolution. The one
    // font handle can so be compared on both devices.
    HFONT font = CreateFontA(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const std::string text = "Printed and measured";
    SIZE onScreen{}, onPaper{};
    HGDIOBJ was = SelectObject(screen, font);
    GetTextExtentPoint32A(screen, text.data(), static_cast<int>(text.size()), &onScreen);
    // The font must leave the screen DC before it is deleted at the end of the test.
    SelectObject(screen, was);
    SelectObject(dc, font);
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &onPaper);
    const double ratio = static_cast<double>(onPaper.cx) / onScreen.cx;
    // On a 96 dpi screen the ratio wanted is 3.125, give or take 5% (about 0.16), since glyph
    // widths are rounded to whole pixels at each resolution.
    EXPECT_NEAR(ratio, 300.0 / screenDpi, 0.05 * 300.0 / screenDpi);
    // A raster face's name comes to a TrueType face on the printer.
    HFONT raster = CreateFontA(-40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(dc, raster);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
    // Its information context measures alike.
    HDC ic = CreateICA(nullptr, kPostScript, nullptr, nullptr);
    SelectObject(ic, font);
    SIZE onIc{};
    GetTextExtentPoint32A(ic, text.data(), static_cast<int>(text.size()), &onIc);
    EXPECT_EQ(onIc.cx, onPaper.cx);
    DeleteDC(ic);
    // Printed, the text's opaque cell is as wide as measured and as high as
    // the font's cell at the printer's resolution.
    SelectObject(dc, font);
    // tm still holds the metrics of the "MS Sans Serif" font; the page checks below need the
    // height of the font printed.
    GetTextMetricsA(dc, &tm);
    // An opaque background paints the whole cell, which makes its edges visible on the white page.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(128, 128, 128));
    DOCINFOA doc{sizeof doc, "Text", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_TRUE(TextOutA(dc, 100, 100, text.data(), static_cast<int>(text.size())));
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const std::vector<plat::PrintJob> jobs = plat::TakePrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].pages.size(), 1u);
    const plat::Image& page = jobs[0].pages[0];
    EXPECT_EQ(page.At(100, 100), 0x808080u);
    // The last pixel inside the cell may belong to a glyph, so it is only required not to be
    // white. One pixel further right or down must be untouched paper, as the cell's far edges are
    // exclusive.
    EXPECT_NE(page.At(100 + onPaper.cx - 1, 100 + tm.tmHeight - 1), 0xFFFFFFu);
    EXPECT_EQ(page.At(100 + onPaper.cx, 100), 0xFFFFFFu);
    EXPECT_EQ(page.At(100, 100 + tm.tmHeight), 0xFFFFFFu);
    ReleaseDC(nullptr, screen);
    // By now no DC holds the fonts: the printer DC and the information context are deleted, and
    // the screen has its old font back.
    for (HFONT f : {font, raster}) DeleteObject(f);
}

// The files a job leaves in $QX_PRINT_DIR, read by ImageMagick and
// Ghostscript.
TEST_F(GdiPrinters, PrintedFilesReadByOutsideTools) {
    const std::string folder = root() + "/printed";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    // Set only around this one job, so that jobs of later tests in the same process write no
    // files.
    setenv("QX_PRINT_DIR", folder.c_str(), 1);
    HDC dc = CreateDCA(nullptr, kPostScript, nullptr, nullptr);
    DOCINFOA doc{sizeof doc, "Outside", nullptr, nullptr, 0};
    StartDocA(dc, &doc);
    StartPage(dc);
    // The first block sets the font that the second one shows text with. The PostScript file works
    // only if both blocks are written whole, in order and without their count bytes.
    const std::vector<char> a = Block("%!PS\n/Times-Roman findfont 12 scalefont setfont\n"),
                            b = Block("72 720 moveto (two blocks) show showpage\n");
    EXPECT_GT(Escape(dc, PASSTHROUGH, static_cast<int>(a.size()), a.data(), nullptr), 0);
    EXPECT_GT(Escape(dc, PASSTHROUGH, static_cast<int>(b.size()), b.data(), nullptr), 0);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    unsetenv("QX_PRINT_DIR");
    const std::string out = folder + "/identify.txt";
    // 1-1.png is page 1 of job 1. A PNG stores its resolution in whole pixels per metre, 11811 for
    // 300 dpi, which reads back as slightly under 300; hence the rounding.
    ASSERT_EQ(std::system(("identify -units PixelsPerInch -format '%w %h %[fx:round(resolution.x)]\\n' '" + folder +
                           "/1-1.png' > '" + out + "'").c_str()),
              0);
    std::ifstream f(out);
    int w = 0, h = 0, dpi = 0;
    f >> w >> h >> dpi;
    EXPECT_EQ(w, 2550);
    EXPECT_EQ(h, 3300);
    EXPECT_EQ(dpi, 300);
    // The nullpage device interprets the file without making an image. The exit status is the
    // test: a PostScript error makes it nonzero.
    EXPECT_EQ(std::system(("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage '" + folder + "/1.ps' > /dev/null")
                              .c_str()),
              0);
}

}  // namespace
