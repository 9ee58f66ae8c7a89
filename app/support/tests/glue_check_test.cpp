// The glue checked against references written apart from it: random cases
// of the rectangle and point arithmetic, the colour rules over the compiled
// colour resources, the large-range scroll bars and the layout units
// against glue_reference.py; and the palette painted into a window,
// captured and read back by PIL (colour_cells.py).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "app/support/big_ctl.h"
#include "app/support/colours.h"
#include "app/support/drawing_calls.h"
#include "app/support/layout_units.h"
#include "app/support/memory_calls.h"
#include "app/support/port_stack.h"
#include "app/support/resource_access.h"
#include "app/support/support_state.h"
#include "app/support/toolbox_context.h"
#include "glue_windows.h"
#include "plat/ui.h"
#include "reference_script.h"
#include "toolbox/controls.h"
#include "toolbox/fixed.h"
#include "win/scroll_bars.h"

namespace {

using gluetest::GlueWindowTest;
using GlueCheckTest = GlueWindowTest;

// Two lowercase digits for each byte, so an empty handle gives an empty string. The cast to
// uint8_t keeps the printed value within 00 to ff, which with the terminator just fills the three
// chars of the buffer.
std::string Hex(Handle h) {
    std::string out;
    char two[3];
    for (uint32_t i = 0; i < GetHandleSize(h); ++i) {
        std::snprintf(two, sizeof two, "%02x", uint8_t((*h)[i]));
        out += two;
    }
    return out;
}

// Collects the cases as text, one to a line: the kind, the inputs, a lone "|" and the outputs,
// with tabs between. An empty rectangle 0, 0, 0, 0 under kind E reads E 0 0 0 0 | 1. The "|" lets
// inputs and outputs differ in number from kind to kind.
class Cases {
  public:
    void Add(const char* kind, std::initializer_list<int64_t> in,
             std::initializer_list<int64_t> out) {
        text_ << kind;
        for (int64_t v : in) text_ << '\t' << v;
        text_ << "\t|";
        for (int64_t v : out) text_ << '\t' << v;
        text_ << '\n';
    }
    std::ostringstream& text() { return text_; }

  private:
    std::ostringstream text_;
};

// Nothing is judged while the cases are made: each result of the glue is written beside its
// inputs, and the script works all of them out again in one run at the end. A new kind of case
// therefore needs its counterpart in the script.
TEST_F(GlueCheckTest, AgreesWithTheReferenceOnRandomCases) {
    InitColors(true);
    InitBigCtl();
    Cases cases;
    // The raw bytes of the resources go in ahead of the cases, so the reference can derive the
    // colour rules from the same data without calling the glue.
    for (const char* name : {"CLUT500", "PLTX8", "PLTX16"}) {
        Handle h = GetNamedAppResource(name);
        ASSERT_NE(h, nullptr) << name;
        cases.text() << "RES\t" << name << '\t' << Hex(h) << '\n';
        ReleaseAppResource(h);
    }
    // The fixed seed repeats the same draws from run to run, so a failing case can be met again.
    // Adding or removing a draw changes the cases after it.
    std::mt19937 random(82);
    auto in = [&](int64_t low, int64_t high) {
        return std::uniform_int_distribution<int64_t>(low, high)(random);
    };
    // Three draws in four stay within 300 of zero, where rectangles often overlap or contain a
    // point; the fourth takes the whole 16-bit range, so that sums overflow. The rectangles built
    // from it are not put in order, so inverted ones occur too.
    auto s16 = [&] { return int16_t(in(0, 3) ? in(-300, 300) : in(-32768, 32767)); };
    auto rect = [&] { return Rect{s16(), s16(), s16(), s16()}; };
    // Half the colours are exact palette entries, which a draw from all 24-bit values would hardly
    // ever hit.
    auto colour = [&] {
        return uint32_t(in(0, 1) ? PaletteColor(int16_t(in(0, 87))) : in(0, 0xFFFFFF));
    };

    for (int i = 0; i < 1000; ++i) {
        Rect a = rect(), b = rect(), u;
        UnionRect(&a, &b, &u);
        cases.Add("U", {a.left, a.top, a.right, a.bottom, b.left, b.top, b.right, b.bottom},
                  {u.left, u.top, u.right, u.bottom});
        const int16_t dh = s16(), dv = s16();
        // The calls change their rectangle in place; working on a copy leaves a as the input to be
        // written down.
        Rect o = a;
        OffsetRect(&o, dh, dv);
        cases.Add("O", {a.left, a.top, a.right, a.bottom, dh, dv},
                  {o.left, o.top, o.right, o.bottom});
        Rect n = a;
        InsetRect(&n, dh, dv);
        cases.Add("I", {a.left, a.top, a.right, a.bottom, dh, dv},
                  {n.left, n.top, n.right, n.bottom});
        // Half the points are the rectangle's own top left corner, where a test of < and one of <=
        // give different answers.
        const Point p = in(0, 1) ? MakePoint(a.left, a.top) : MakePoint(s16(), s16());
        cases.Add("P", {PointH(p), PointV(p), a.left, a.top, a.right, a.bottom}, {PtInRect(p, &a)});
        cases.Add("E", {a.left, a.top, a.right, a.bottom}, {EmptyRect(&a)});
        const Point source = MakePoint(s16(), s16()), destination = MakePoint(s16(), s16());
        // AddPt and SubPt write their result over the second point, so each starts from its own
        // copy of the destination.
        Point added = destination, taken = destination;
        AddPt(source, &added);
        SubPt(source, &taken);
        cases.Add("A", {PointH(source), PointV(source), PointH(destination), PointV(destination)},
                  {PointH(added), PointV(added), PointH(taken), PointV(taken)});
    }
    for (int i = 0; i < 2000; ++i) {
        const RGBColor rgb{uint16_t(in(0, 0xFFFF)), uint16_t(in(0, 0xFFFF)),
                           uint16_t(in(0, 0xFFFF))};
        cases.Add("L", {rgb.red, rgb.green, rgb.blue}, {NearestBlackOrWhite(&rgb)});
        const uint32_t c = colour();
        cases.Add("C", {c}, {ClassicColorOf(c)});
        cases.Add("X", {c}, {PaletteIndexOf(c)});
    }
    // MapColorToPalette and PaletteItemColor are tried in each colour mode, and the colour count
    // goes into every line because the same input may give another answer under the other mode.
    // The last mode set stays in force for the cases further down.
    for (plat::ColourMode mode : {plat::ColourMode::TrueColour, plat::ColourMode::Vga16}) {
        plat::ScreenSettings s = plat::GetScreenSettings();
        s.colours = mode;
        ASSERT_TRUE(plat::SetScreenSettings(s));
        const int16_t shown = ScreenColorCount();
        for (int i = 0; i < 500; ++i) {
            const uint32_t c = colour();
            cases.Add("M", {shown, c}, {MapColorToPalette(c)});
            // From -2 to 92, so that numbers below the first item, 1, and above 88 are asked for
            // as well.
            const int16_t item = int16_t(in(-2, 92));
            cases.Add("K", {shown, item}, {PaletteItemColor(item)});
        }
    }

    HWND bar = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | SBS_VERT, 0, 0, 16, 200, FrameWindow,
                               nullptr, nullptr, nullptr);
    SetScrollPage(bar, 10);
    ASSERT_TRUE(AttachBigCtl(bar));
    for (int i = 0; i < 2000; ++i) {
        const int32_t maximum = int32_t(in(0, 2) ? in(1, 2000000) : in(1, INT32_MAX));
        const int32_t value = int32_t(in(-1000, 1) < 0 ? in(INT32_MIN, INT32_MAX) : in(0, maximum));
        // The maximum is set before the value, so that the value meets the maximum of its own case
        // and not the one left by the case before.
        SetBigCtlMax(bar, maximum);
        SetBigCtlValue(bar, value);
        // The bar's own maximum, as opposed to the 32-bit one just set. Positions are drawn from
        // ten below zero to ten above it, to cover both ends of the conversion back to a large
        // value.
        const int64_t barMax = GetCtlMax(bar);
        const int16_t position = int16_t(in(-10, barMax + 10));
        int32_t from = 0;
        BigCtlValueFromPosition(bar, position, &from);
        cases.Add("B", {maximum, value, position},
                  {BigCtlDivisor(maximum), barMax, GetBigCtlValue(bar), from});
    }
    // The large-range support is detached while the window still exists.
    DetachBigCtl(bar);
    DestroyWindow(bar);

    DocumentWindowRecord window;
    window.inUse = 0;
    // The two ports differ only in portKind; pointing CurrentPort at one or the other is how a
    // case chooses between screen and printer.
    GrafPort screenPort{}, printerPort{};
    printerPort.portKind = kPrinterPort;
    window.port = &screenPort;
    SetDocumentPort(&window);
    // 100 stands twice and so comes up twice as often as its neighbours. Zoom 0 comes only from
    // this table, as the free draw below starts at 1.
    const int16_t zooms[] = {0, 25, 50, 66, 75, 100, 100, 150, 200, 400};
    const int16_t resolutions[] = {72, 96, 120, 144};
    for (int i = 0; i < 2000; ++i) {
        window.zoom = in(0, 3) ? zooms[in(0, 9)] : int16_t(in(1, 800));
        window.mode = uint8_t(in(0, 3));
        const bool expand = in(0, 2) != 0, printer = in(0, 5) == 0;
        SupportState().screenPixelsPerInch = resolutions[in(0, 3)];
        SetExpandedDisplay(expand);
        CurrentPort = printer ? &printerPort : &screenPort;
        // These five values open every Z, R and F line, so each line can be worked out without the
        // ones before it.
        const std::initializer_list<int64_t> setting = {window.zoom, expand, window.mode, printer,
                                                        SupportState().screenPixelsPerInch};
        const int16_t v = s16();
        auto with = [&](std::initializer_list<int64_t> more) {
            std::vector<int64_t> all(setting);
            all.insert(all.end(), more);
            return all;
        };
        // Writes the same line form as Cases::Add, but from vectors, since the joined inputs are
        // built at run time and cannot be passed as an initializer_list.
        auto add = [&](const char* kind, const std::vector<int64_t>& inputs,
                       const std::vector<int64_t>& outputs) {
            cases.text() << kind;
            for (int64_t x : inputs) cases.text() << '\t' << x;
            cases.text() << "\t|";
            for (int64_t x : outputs) cases.text() << '\t' << x;
            cases.text() << '\n';
        };
        add("Z", with({v}), {ZoomValue(v), UnzoomValue(v), ZoomScale(v), UnzoomScale(v)});
        Rect r = rect();
        // One rectangle in three is made 0 or 1 high: a top of 40 gets a bottom of 40 or 41. Such
        // heights are where rounding can make a rectangle vanish.
        if (in(0, 2) == 0) r.bottom = int16_t(r.top + in(0, 1));
        Rect z = r, u = r;
        ZoomRect(&z);
        UnzoomRect(&u);
        add("R", with({r.left, r.top, r.right, r.bottom}),
            {z.left, z.top, z.right, z.bottom, u.left, u.top, u.right, u.bottom});
        // Half the values span the 32-bit range without its lowest number, which has no positive
        // counterpart; the others stay within 0x1000000, that is 256.0 in 16.16 fixed point.
        const Fixed f = Fixed(in(0, 1) ? in(-0x7FFFFFFF, 0x7FFFFFFF) : in(-0x1000000, 0x1000000));
        add("F", with({f}), {ZoomFixed(&window, f), UnzoomFixed(&window, f)});
    }
    // These settings are global and would outlast the test; CurrentPort must not go on pointing at
    // a port on this stack.
    SupportState().screenPixelsPerInch = 96;
    SetExpandedDisplay(false);
    CurrentPort = nullptr;

    const ReferenceCheck check =
        RunReferenceCheck(QX_TEST_SCRIPTS "/glue_reference.py", cases.text().str());
    EXPECT_EQ(check.status, 0) << check.output;
}

// Runs the PIL reader over the capture; its exit status and output.
ReferenceCheck ReadCells(const plat::Image& image, const std::string& cells) {
    // The process id keeps test processes running side by side from overwriting each other's
    // files.
    const std::string png =
        ::testing::TempDir() + "colour_cells_" + std::to_string(::getpid()) + ".png";
    EXPECT_TRUE(image.WritePng(png));
    const std::string in = png + ".txt";
    // The unnamed stream is closed at the end of this statement, so the cells are on disk before
    // the script opens them.
    std::ofstream(in) << cells;
    ReferenceCheck check;
    // Debian's interpreter, which has PIL.
    FILE* p =
        popen(("/usr/bin/python3 " QX_TEST_SCRIPTS "/colour_cells.py " + png + " < " + in + " 2>&1")
                  .c_str(),
              "r");
    char line[512];
    while (p && std::fgets(line, sizeof line, p)) check.output += line;
    // pclose waits for the script to end, which is why the files are removed only afterwards. Its
    // result is zero only for a clean exit.
    if (p) check.status = pclose(p);
    std::remove(in.c_str());
    std::remove(png.c_str());
    return check;
}

// Paints the 88 palette colours as a grid of 16-pixel squares, 11 to a row, and lists for each the
// screen colours that would be right. The script then compares the captured pixels with that list.
TEST_F(GlueCheckTest, PaletteCellsAsCaptured) {
    for (plat::ColourMode mode : {plat::ColourMode::TrueColour, plat::ColourMode::Vga16}) {
        plat::ScreenSettings s = plat::GetScreenSettings();
        s.colours = mode;
        ASSERT_TRUE(plat::SetScreenSettings(s));
        InitColors(true);
        WindowPtr w = Document({0, 0, 260, 200});
        ASSERT_NE(w, nullptr);
        const int16_t shown = ScreenColorCount();
        std::ostringstream cells;
        char hex[8];
        for (int16_t i = 0; i < 88; ++i) {
            // Cell 25 is column 3 of row 2, so its corner is at 48, 32 and the pixel read is its
            // middle, 56, 40.
            const Rect cell{int16_t(i % 11 * 16), int16_t(i / 11 * 16), int16_t(i % 11 * 16 + 16),
                            int16_t(i / 11 * 16 + 16)};
            SetForeColorValue(PaletteColor(i));
            PaintRect(&cell);
            cells << cell.left + 8 << ' ' << cell.top + 8;
            // On 16 colours a colour of the map shows as the colour of the
            // item MapColorToPalette names; any other as one of the map's.
            const int16_t item = MapColorToPalette(PaletteColor(i));
            const bool named =
                shown == 88 || (item <= shown && PaletteItemColor(item) == PaletteColor(i));
            // One colour is listed when the answer is certain, otherwise all 16 of the map, any of
            // which will do.
            for (int16_t n = 1; n <= (named ? 1 : 16); ++n) {
                const uint32_t c = PaletteItemColor(named ? item : n);
                // A COLORREF holds red in its low byte, while the script gets RRGGBB, so red and
                // blue change places: 0x0000FF becomes FF0000.
                std::snprintf(hex, sizeof hex, "%06X",
                              (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
                cells << ' ' << hex;
            }
            cells << '\n';
        }
        const std::optional<plat::Image> image = plat::CaptureWindow(w->port.window, true);
        ASSERT_TRUE(image.has_value());
        const ReferenceCheck check = ReadCells(*image, cells.str());
        EXPECT_EQ(check.status, 0) << shown << " colours\n" << check.output;
    }
}

}  // namespace
