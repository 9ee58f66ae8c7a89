// Enumerating faces on the screen and on a printer.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fonts/face_table.h"
#include "fonts_canvas.h"
#include "qxtest/sandbox.h"

namespace {

using FontEnumeration = qxtest::Sandbox;
using qxtest::Canvas;

// What Record keeps of one callback, copied so that it outlives the call.
struct Seen {
    std::string face;
    DWORD type;
    LONG height;
    BYTE pitchAndFamily;
};

// The LPARAM carries the address of the caller's vector. Returning nonzero asks for the next font.
int CALLBACK Record(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM data) {
    reinterpret_cast<std::vector<Seen>*>(data)->push_back({lf->lfFaceName, type, tm->tmHeight, tm->tmPitchAndFamily});
    return 1;
}

// Leaves out height and pitch, so that tests can compare names, types and their order with a plain
// list.
std::vector<std::pair<std::string, DWORD>> Faces(const std::vector<Seen>& seen) {
    std::vector<std::pair<std::string, DWORD>> out;
    for (const Seen& s : seen) out.emplace_back(s.face, s.type);
    return out;
}

TEST_F(FontEnumeration, ScreenAndPrinterFaces) {
    Canvas canvas(10, 10);
    std::vector<Seen> seen;
    // The result is the callback's last return value, hence Record's 1.
    EXPECT_EQ(EnumFontFamiliesA(canvas.dc, nullptr, Record, reinterpret_cast<LPARAM>(&seen)), 1);
    // With no face name each family is reported once, TrueType before raster. The order is part of
    // the check.
    const std::vector<std::pair<std::string, DWORD>> screen = {
        {"Arial", TRUETYPE_FONTTYPE},   {"Times New Roman", TRUETYPE_FONTTYPE},   {"Courier New", TRUETYPE_FONTTYPE},
        {"Symbol", TRUETYPE_FONTTYPE},  {"System", RASTER_FONTTYPE},          {"MS Sans Serif", RASTER_FONTTYPE},
        {"MS Serif", RASTER_FONTTYPE},  {"Courier", RASTER_FONTTYPE},         {"Small Fonts", RASTER_FONTTYPE},
    };
    EXPECT_EQ(Faces(seen), screen);
    for (const Seen& s : seen)
        EXPECT_EQ((s.pitchAndFamily & TMPF_TRUETYPE) != 0, s.type == TRUETYPE_FONTTYPE) << s.face;

    // A raster face by name: each of its sizes, growing.
    seen.clear();
    EnumFontFamiliesA(canvas.dc, "MS Sans Serif", Record, reinterpret_cast<LPARAM>(&seen));
    ASSERT_EQ(seen.size(), 6u);
    // Starts at 1 to compare each size with the one before; equal heights fail too.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i].height, seen[i - 1].height);
    // A TrueType family by name: its four styles; a stop ends it.
    seen.clear();
    EnumFontsA(canvas.dc, "Arial", Record, reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen.size(), 4u);
    int calls = 0;
    // The callback counts through the pointer in its LPARAM and returns 0 on the second call. That
    // 0 must end the enumeration and become its result, so the count stays at 2.
    EXPECT_EQ(EnumFontFamiliesA(
                  canvas.dc, nullptr,
                  [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM n) { return ++*reinterpret_cast<int*>(n) == 2 ? 0 : 1; },
                  reinterpret_cast<LPARAM>(&calls)),
              0);
    EXPECT_EQ(calls, 2);
    // By character set.
    seen.clear();
    LOGFONTA symbols{};
    // The face name stays empty, so only the character set narrows the search, and Symbol alone is
    // left.
    symbols.lfCharSet = SYMBOL_CHARSET;
    EnumFontFamiliesExA(canvas.dc, &symbols, Record, reinterpret_cast<LPARAM>(&seen), 0);
    EXPECT_EQ(Faces(seen), (std::vector<std::pair<std::string, DWORD>>{{"Symbol", TRUETYPE_FONTTYPE}}));

    // A printer with one device face: TrueType faces, then it; no raster faces.
    auto printer = std::make_shared<plat::fonts::Device>();
    // The device is filled in completely before it is attached to the DC below.
    printer->dpiX = printer->dpiY = 300;
    printer->printer = true;
    plat::fonts::Face device;
    device.name = "Printer Gothic";
    device.kind = plat::fonts::FaceKind::Device;
    // The device face borrows a font file from the first font folder, and only its regular style
    // is given one.
    device.files[plat::fonts::kRegular] = plat::fonts::FontFolders().front() + "/LiberationSans-Regular.ttf";
    printer->deviceFaces.push_back(device);
    // From here on the canvas's DC answers as the printer, so the same enumeration call gives
    // another list.
    plat::fonts::SetDeviceOf(canvas.dc, printer);
    seen.clear();
    EnumFontFamiliesA(canvas.dc, nullptr, Record, reinterpret_cast<LPARAM>(&seen));
    const std::vector<std::pair<std::string, DWORD>> printed = {
        {"Arial", TRUETYPE_FONTTYPE},  {"Times New Roman", TRUETYPE_FONTTYPE},    {"Courier New", TRUETYPE_FONTTYPE},
        {"Symbol", TRUETYPE_FONTTYPE}, {"Printer Gothic", DEVICE_FONTTYPE},
    };
    EXPECT_EQ(Faces(seen), printed);
    // The device face is reported last, so back() is its record.
    EXPECT_TRUE(seen.back().pitchAndFamily & TMPF_DEVICE);
    // A negative height asks for a character height of 40 units rather than a cell height. Reading
    // the face back shows that the device face itself was selected and not a substitute.
    canvas.Use(-40, "Printer Gothic");
    EXPECT_EQ(canvas.Face(), "Printer Gothic");
}

}  // namespace
