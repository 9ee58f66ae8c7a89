// Ports on windows, devices, printers and pictures: what opening gives, the
// origin and the clip protocol, closing, selections and saved states.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "graphics/port_library.h"
#include "graphics/port_objects.h"
#include "graphics/port_state.h"
#include "graphics/tests/port_fixture.h"

namespace qxtest {
namespace {

using graphics::CacheKind;

// Checks a port's whole life against the real state of its device context, window, regions and
// cached objects. The tests open ports through the fixture, change the origin, clip or selections,
// and then compare the port's fields with what the context reports or with the pixels drawn.
// Applying a clip, with ResetWinClipRgn or inside a drawing call, clears the port's dirty mark on
// a window port, and changing the clip or origin sets it again. Brushes, pens and the like are
// shared through counted caches, so several tests follow reference counts as ports open, save
// states and close.
RECT Box(HRGN region) {
    RECT r{};
    GetRgnBox(region, &r);
    return r;
}

// The tests write EXPECT_TRUE(a == b) for rectangles, so that ordinary lookup from this namespace
// finds this operator.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// GetObjectType gives 0 for a handle that is no longer valid, which is how the tests see that an
// object was really deleted or released.
bool Refused(HGDIOBJ object) {
    return GetObjectType(object) == 0;
}

// Nothing is set on the port but its window, so each value checked comes from opening. The
// window's place on the screen, (40, 48), must not show in the local coordinates, which start at
// 0.
TEST_F(PortTest, WindowPortOpensWithItsDefaults) {
    HWND w = Window(40, 48, 200, 100);
    GrafPtr port = OpenOn(w);
    EXPECT_EQ(port->portRect.right, 200);
    EXPECT_EQ(port->portRect.bottom, 100);
    EXPECT_TRUE(Box(port->visRgn) == (RECT{0, 0, 200, 100}));
    EXPECT_TRUE(Box(port->clipRgn) == (RECT{0, 0, 1024, 768})) << "the device's rectangle";
    // The property holds the address of a cell that contains the port pointer, not the port
    // pointer itself, hence the extra dereference below.
    HANDLE property = GetPropA(w, "thePort");
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(*static_cast<GrafPtr*>(property), port);
    EXPECT_EQ(port->refDC, port->dc);
    EXPECT_EQ(port->txFont, 1);
    EXPECT_EQ(port->txSize, 12);
    EXPECT_EQ(port->txMode, 1);
    EXPECT_STREQ(port->logFont.lfFaceName, "Helv");
    EXPECT_EQ(port->pnMode, kPatCopy);
    EXPECT_EQ(port->pnSize.width, 1);
    // Until a printer clip is made the field refers to a region shared by all ports, which closing
    // one port must not delete.
    EXPECT_EQ(port->printerClipRgn, graphics::Ports().emptyRegion);
    EXPECT_EQ(GetROP2(port->dc), R2_COPYPEN);
    EXPECT_EQ(GetStretchBltMode(port->dc), COLORONCOLOR);
    EXPECT_EQ(GetTextAlign(port->dc), UINT(TA_BASELINE));
    EXPECT_EQ(GetCurrentObject(port->dc, OBJ_BRUSH), port->brush);
    EXPECT_EQ(GetCurrentObject(port->dc, OBJ_PEN), port->pen);
    EXPECT_EQ(GetCurrentObject(port->dc, OBJ_FONT), port->font);
    EXPECT_EQ(GetCurrentObject(port->dc, OBJ_PAL), port->palette) << "the context's own palette";
    // The cache is new for each test and this is the only port, so its own reference is the only
    // one.
    EXPECT_EQ(References(CacheKind::Brushes, port->brush), 1);
    LOGPEN pen{};
    GetObjectA(port->pen, sizeof pen, &pen);
    EXPECT_EQ(pen.lopnStyle, UINT(PS_INSIDEFRAME));
    ML_TextSize(port, 0);
    EXPECT_EQ(port->txSize, 12) << "size 0 means 12";
}

// Both ports are given the same rectangle. The device port keeps it, while the printer port
// replaces it with the 200 by 200 page.
TEST_F(PortTest, DevicePortsKeepTheirRectanglePrinterPortsCoverThePage) {
    HDC memory = CreateCompatibleDC(nullptr);
    GrafPtr device = OpenOnDC(memory, kWindowOrDevicePort, Rect{5, 6, 50, 60});
    EXPECT_TRUE(Box(device->clipRgn) == (RECT{5, 6, 50, 60})) << "a plain device port's clip";
    plat::SetPrinters({Printer("P", 300, 0, false)});
    HDC printer = CreateDCA(nullptr, "P", nullptr, nullptr);
    GrafPtr page = OpenOnDC(printer, kPrinterPort, Rect{5, 6, 50, 60});
    EXPECT_EQ(page->portRect.right, 200);
    EXPECT_TRUE(Box(page->clipRgn) == (RECT{0, 0, 200, 200}));
    // Ports are closed before their contexts are deleted; left open, they would be closed by
    // TearDown, after the contexts had gone.
    ClosePort(page);
    ClosePort(device);
    DeleteDC(printer);
    DeleteDC(memory);
}

// The edge cases of ports, each on a fresh port.
TEST_F(PortTest, EdgeCases) {
    // The cases run inside one test and share its machine and caches, so each closes its own
    // ports. A failed ASSERT leaves only the lambda it stands in, and the following cases still
    // run.
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"a printer whose driver reports no scaling factor has shifts 0 and clips in device units",
         [&] {
             // The first printer has a shift of 2 but does not report it through the escape, so
             // its port must end up with 0. The third is coarse enough, at 72 dpi, to fall below
             // the high-resolution limit.
             plat::SetPrinters({Printer("Plain", 300, 2, false), Printer("Scaled", 300, 1, true),
                                Printer("Coarse", 72, 0, true)});
             HDC plain = CreateDCA(nullptr, "Plain", nullptr, nullptr);
             HDC scaled = CreateDCA(nullptr, "Scaled", nullptr, nullptr);
             HDC coarse = CreateDCA(nullptr, "Coarse", nullptr, nullptr);
             GrafPtr a = OpenOnDC(plain, kPrinterPort);
             GrafPtr b = OpenOnDC(scaled, kPrinterPort);
             GrafPtr c = OpenOnDC(coarse, kPrinterPort);
             EXPECT_EQ(a->scaleShiftH, 0);
             EXPECT_EQ(a->highResolution, 1);
             EXPECT_EQ(b->scaleShiftV, 1);
             EXPECT_EQ(b->highResolution, 1) << "300 >> 1 is still above 99";
             EXPECT_EQ(c->highResolution, 0);
             // The same clip goes to both ports: with shift 0 it stays 10, 20, 100, 120, and with
             // shift 1 each edge is halved.
             for (GrafPtr p : {a, b}) {
                 Rect clip{10, 20, 100, 120};
                 ML_ClipRect(p, &clip);
                 ResetWinClipRgn(p);
             }
             EXPECT_TRUE(Box(a->printerClipRgn) == (RECT{10, 20, 100, 120}));
             EXPECT_TRUE(Box(b->printerClipRgn) == (RECT{5, 10, 50, 60})) << "shifted";
             // The flag is shared by all ports, so it is cleared again straight after the one call
             // that needs it.
             graphics::Ports().drawingText = true;
             ResetWinClipRgn(b);
             graphics::Ports().drawingText = false;
             EXPECT_TRUE(Box(b->printerClipRgn) == (RECT{10, 20, 100, 120}))
                 << "text clips unshifted";
             // A mapping with y upwards turns the boxes round in device units.
             SetMapMode(plain, MM_ANISOTROPIC);
             SetViewportExtEx(plain, 1, -1, nullptr);
             SetViewportOrgEx(plain, 0, 200, nullptr);
             ResetWinClipRgn(a);
             EXPECT_TRUE(Box(a->printerClipRgn) == (RECT{10, 80, 100, 180}));
             for (GrafPtr p : {a, b, c}) ClosePort(p);
             for (HDC dc : {plain, scaled, coarse}) DeleteDC(dc);
         }},
        {"the origin moves the rectangle and the visible region, not the clip",
         [&] {
             GrafPtr port = WindowPort();
             Rect clip{0, 0, 30, 30};
             ML_ClipRect(port, &clip);
             ResetWinClipRgn(port);
             // The 160 by 120 rectangle keeps its size and now runs from (20, 30) to (180, 150).
             ML_SetOrigin(port, 20, 30);
             EXPECT_EQ(port->portRect.left, 20);
             EXPECT_EQ(port->portRect.top, 30);
             EXPECT_EQ(port->portRect.right, 180);
             EXPECT_TRUE(Box(port->visRgn) == (RECT{20, 30, 180, 150}));
             EXPECT_TRUE(Box(port->clipRgn) == (RECT{0, 0, 30, 30}));
             // The clip's numbers are unchanged but they now mean other pixels, so it has to be
             // applied again before drawing.
             EXPECT_EQ(port->clipDirty, 1);
             // The clip now lies above the client area: nothing is drawn.
             ML_PenSize(port, 40, 40);
             ML_MoveTo(port, 20, 30);
             ML_LineTo(port, 20, 30);
             const plat::Image image = Pixels(port);
             EXPECT_TRUE(Black(image, 0, 0) == false) << "outside the clip";
             Rect all{-100, -100, 200, 200};
             ML_ClipRect(port, &all);
             ML_LineTo(port, 20, 30);
             EXPECT_TRUE(Black(Pixels(port), 0, 0)) << "local (20, 30) is the client's corner";
             ClosePort(port);
         }},
        {"two drawing calls on a window port apply the clip once",
         [&] {
             GrafPtr port = WindowPort();
             // The counter runs on across ports and cases, so only the difference from here is
             // meaningful.
             const uint32_t before = graphics::Ports().clipApplications;
             ML_LineTo(port, 10, 10);
             ML_LineTo(port, 20, 5);
             // The first line applies the clip and clears the dirty mark; the second finds nothing
             // to do.
             EXPECT_EQ(graphics::Ports().clipApplications - before, 1u);
             Rect clip{0, 0, 8, 8};
             ML_ClipRect(port, &clip);
             ML_LineTo(port, 0, 0);
             EXPECT_EQ(graphics::Ports().clipApplications - before, 2u) << "a new clip";
             // Each application was matched by a withdrawal, even when the clip itself was left in
             // place.
             EXPECT_EQ(port->clipNesting, 0);
             ClosePort(port);
         }},
        {"closing one of two ports sharing a brush keeps it until the second closes",
         [&] {
             GrafPtr a = WindowPort(), b = WindowPort(160, 120, 300, 200);
             // Both ports ask for the same default brush, so the cache hands out one object with a
             // count of two.
             ASSERT_EQ(a->brush, b->brush);
             HBRUSH shared = a->brush;
             EXPECT_EQ(References(CacheKind::Brushes, shared), 2);
             ClosePort(a);
             EXPECT_EQ(References(CacheKind::Brushes, shared), 1);
             EXPECT_FALSE(Refused(shared));
             ClosePort(b);
             // A count of 0 means the entry is still cached but unused, since References gives
             // -1000 for an object not in the cache. Only the purge below deletes it.
             EXPECT_EQ(References(CacheKind::Brushes, shared), 0);
             graphics::PurgeCache(CacheKind::Brushes);
             EXPECT_TRUE(Refused(shared)) << "idle once no port refers to it";
         }},
        {"closing a window port releases its DC and deletes its regions",
         [&] {
             HWND w = Window(10, 10, 30, 30);
             GrafPtr port = OpenOn(w);
             // The handles are copied first because they are tested after the port has been
             // closed.
             const HDC dc = port->dc;
             const HRGN regions[] = {port->visRgn, port->clipRgn, port->updateRgn};
             Rect clip{0, 0, 5, 5};
             // A clip is put into effect first, so that closing is tested on a context with a clip
             // region selected.
             ML_ClipRect(port, &clip);
             ResetWinClipRgn(port);
             ClosePort(port);
             EXPECT_TRUE(Refused(dc));
             for (HRGN r : regions) EXPECT_TRUE(Refused(r));
             EXPECT_EQ(GetPropA(w, "thePort"), nullptr);
             EXPECT_FALSE(Refused(graphics::Ports().emptyRegion)) << "the shared one stays";
         }},
        {"a port without window or context records a picture of the screen's size",
         [&] {
             GrafPtr port = OpenOnDC(nullptr, kWindowOrDevicePort);
             // With neither window nor context, opening changes the kind asked for and makes a
             // metafile context itself.
             EXPECT_EQ(port->portKind, kPicturePort);
             EXPECT_EQ(GetDeviceCaps(port->dc, TECHNOLOGY), DT_METAFILE);
             EXPECT_EQ(port->portRect.right, 1024) << "the screen's size";
             ClosePort(port);
             ASSERT_NE(port->finishedMetafile, nullptr);
             // Closing leaves the finished metafile to the caller, who must delete it.
             DeleteMetaFile(port->finishedMetafile);
         }},
    };
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        run();
    }
}

// After the window is sized the port follows it, in local coordinates; the
// clip is the caller's and is copied in and out.
TEST_F(PortTest, UpdateFollowsTheWindowAndClipsCopy) {
    // The origin is moved off zero so that a size mistaken for a right or bottom edge would show:
    // the new edges are 10 + 200 = 210 and 5 + 150 = 155.
    GrafPtr port = WindowPort(160, 120);
    ML_SetOrigin(port, 10, 5);
    SetWindowPos(port->window, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
    Rect r{};
    // GetPortRect reads the window as it is now without changing the port, which keeps the old
    // right edge, 10 + 160 = 170, until UpdateGrafPort.
    GetPortRect(port, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 155);
    EXPECT_EQ(port->portRect.right, 170) << "not yet";
    UpdateGrafPort(port);
    EXPECT_EQ(port->portRect.right, 210);
    EXPECT_TRUE(Box(port->visRgn) == (RECT{10, 5, 210, 155}));
    EXPECT_EQ(port->clipDirty, 0) << "applied at once";

    HRGN given = CreateRectRgn(3, 4, 30, 40), out = CreateRectRgn(0, 0, 0, 0);
    ML_SetClip(port, given);
    EXPECT_EQ(port->clipDirty, 1);
    // Changing the region after handing it over shows whether the port kept its own copy or the
    // caller's handle.
    SetRectRgn(given, 0, 0, 1, 1);
    ML_GetClip(port, out);
    EXPECT_TRUE(Box(out) == (RECT{3, 4, 30, 40})) << "a copy of the region given";
    // Left exceeds right and top exceeds bottom; the edges must not be swapped to make a valid
    // box.
    const Rect turned{30, 30, 10, 10};
    ML_ClipRect(port, &turned);
    RECT box{};
    EXPECT_EQ(GetRgnBox(port->clipRgn, &box), NULLREGION) << "a turned rectangle is empty";
    DeleteObject(given);
    DeleteObject(out);
}

// An empty clip on a printer clips everything away (the printer clip box
// is selected whatever it holds).
TEST_F(PortTest, EmptyClipOnAPrinterDrawsNothing) {
    plat::SetPrinters({Printer("P", 72, 0, false)});
    HDC printer = CreateDCA(nullptr, "P", nullptr, nullptr);
    DOCINFOA doc{sizeof(DOCINFOA), "clip", nullptr, nullptr, 0};
    // The port is opened within a started page, so whatever gets past the clip lands on the page
    // examined at the end.
    StartDocA(printer, &doc);
    StartPage(printer);
    GrafPtr port = OpenOnDC(printer, kPrinterPort);
    ML_PenSize(port, 10, 10);
    // The page is 200 by 200, so the first clip lies wholly outside it; the second has equal left
    // and right edges.
    const Rect clips[] = {{300, 300, 400, 400}, {50, 50, 50, 80}};  // off the page, no area
    for (const Rect& clip : clips) {
        ML_ClipRect(port, &clip);
        ML_MoveTo(port, 0, 0);
        // Without a clip this thick diagonal would cross most of the page, so a blank page shows
        // that both clips held.
        ML_LineTo(port, 150, 150);
    }
    EndPage(printer);
    EndDoc(printer);
    ClosePort(port);
    DeleteDC(printer);
    // The job is collected after EndDoc, and the image it holds is still available once the port
    // and context are gone.
    const std::vector<plat::PrintJob> jobs = plat::TakePrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(Marked(jobs[0].pages.at(0)).empty());
}

// Withdrawing a clip that saved nothing (the main program brackets its own
// drawing on a window port) leaves states saved by others in place.
TEST_F(PortTest, WithdrawingRestoresOnlyWhatApplyingSaved) {
    GrafPtr port = WindowPort();
    ASSERT_TRUE(graphics::SavePortState(port));
    EXPECT_EQ(References(CacheKind::Brushes, port->brush), 2) << "held by the saved state too";
    // A raster operation unlike the default serves as a marker: if withdrawing the clip restored
    // the context, it would fall back to R2_COPYPEN too early.
    SetROP2(port->dc, R2_XORPEN);
    // On a window port applying the clip saves no context state, so the matching withdrawal must
    // restore none.
    ResetWinClipRgn(port);
    DesetWinClipRgn(port);
    EXPECT_EQ(port->clipNesting, 0);
    EXPECT_EQ(GetROP2(port->dc), R2_XORPEN);
    // The state saved at the start must still be there, and restoring it also gives back the extra
    // brush reference.
    EXPECT_TRUE(graphics::RestorePortState(port));
    EXPECT_EQ(GetROP2(port->dc), R2_COPYPEN);
    EXPECT_EQ(References(CacheKind::Brushes, port->brush), 1);
}

// A picture port, made by hand as the picture code will make one: a
// metafile context to record into and a memory context with a bitmap for
// the rest. Each drawing call is bracketed by a saved state, in which the
// metafile records the clip as an intersection with its box.
TEST_F(PortTest, PictureClipBracketsEachCall) {
    // This port is a local variable outside the fixture's list, so TearDown will not close it and
    // the test must.
    GrafPort picture{};
    picture.portKind = kPicturePort;
    picture.dc = CreateMetaFileA(nullptr);
    picture.refDC = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    picture.picBitmap = CreateCompatibleBitmap(screen, 100, 100);
    ReleaseDC(nullptr, screen);
    // SelectObject returns the bitmap the memory context came with; it is kept so that it can be
    // selected back before the port's own bitmap is deleted.
    picture.displacedBitmap = static_cast<HBITMAP>(SelectObject(picture.refDC, picture.picBitmap));
    picture.portRect = Rect{0, 0, 100, 100};
    picture.visRgn = CreateRectRgn(0, 0, 100, 100);
    picture.clipRgn = CreateRectRgn(0, 0, 50, 50);
    picture.updateRgn = CreateRectRgn(0, 0, 0, 0);
    // Marked by hand because the clip region was created directly, not through a call that sets
    // the mark.
    picture.clipDirty = 1;
    // The contexts and regions have to be in place first, as this call selects the default objects
    // into them.
    ML_InitPort(&picture);
    EXPECT_EQ(GetCurrentObject(picture.refDC, OBJ_BRUSH), picture.brush);
    ML_PenSize(&picture, 4, 4);
    // Three lines follow, each starting where the last one ended; the final one runs past the
    // clip's right edge at 50.
    ML_MoveTo(&picture, 10, 10);
    ML_LineTo(&picture, 40, 10);
    ML_LineTo(&picture, 40, 40);
    ML_LineTo(&picture, 80, 40);
    EXPECT_EQ(picture.clipNesting, 0);
    // The clip lives only inside each call's saved state and goes when that is restored, so unlike
    // a window port this one stays dirty.
    EXPECT_EQ(picture.clipDirty, 1) << "applied again before the next call";
    ClosePort(&picture);
    ASSERT_NE(picture.finishedMetafile, nullptr);

    // Called with no buffer, GetMetaFileBitsEx returns the number of bytes needed.
    std::vector<uint8_t> bits(GetMetaFileBitsEx(picture.finishedMetafile, 0, nullptr));
    GetMetaFileBitsEx(picture.finishedMetafile, static_cast<UINT>(bits.size()), bits.data());
    int saves = 0, restores = 0, polygons = 0;
    // The records start after the 18-byte header. Each opens with its length in 16-bit words, four
    // bytes wide, then a two-byte function number, so six bytes must remain to read one.
    for (size_t at = 18; at + 6 <= bits.size();) {
        uint32_t words = 0;
        uint16_t function = 0;
        std::memcpy(&words, &bits[at], 4);
        std::memcpy(&function, &bits[at + 4], 2);
        saves += function == META_SAVEDC;
        restores += function == META_RESTOREDC;
        polygons += function == META_POLYGON;
        // A record is at least three words long; a shorter length, zero above all, would keep the
        // loop from moving on.
        if (words < 3) break;
        at += 2 * size_t{words};
    }
    // Each line with the 4 by 4 pen is recorded as one polygon, and each has its own save and
    // restore around it.
    EXPECT_EQ(polygons, 3);
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(restores, 3);

    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP canvas = CreateBitmap(100, 100, 1, 32, nullptr);
    SelectObject(memory, canvas);
    // The canvas is whitened first so that each black pixel must come from the playback.
    PatBlt(memory, 0, 0, 100, 100, WHITENESS);
    PlayMetaFile(memory, picture.finishedMetafile);
    // The pen covers four pixels right and down from its point, so a line along y = 10 to x = 40
    // reaches (43, 13).
    EXPECT_EQ(GetPixel(memory, 42, 12), 0u);
    EXPECT_EQ(GetPixel(memory, 42, 30), 0u) << "the second line starts where the first ended";
    // The third line covers rows 40 to 43; x = 45 is within the clip's edge at 50 and x = 60 is
    // beyond it.
    EXPECT_EQ(GetPixel(memory, 45, 42), 0u);
    EXPECT_EQ(GetPixel(memory, 60, 42), 0xFFFFFFu) << "outside the clip";
    // The context goes first, because a bitmap cannot be deleted while it is selected into one.
    DeleteDC(memory);
    DeleteObject(canvas);
    DeleteMetaFile(picture.finishedMetafile);
}

// Selections record the object given, stock replacements record null, and
// a captured state applied to another port moves the objects into it.
TEST_F(PortTest, SelectionsCaptureAndApply) {
    GrafPtr a = WindowPort(), b = WindowPort(160, 120, 300, 100);
    const HBRUSH brush = a->brush;
    // Passing null returns the old brush and puts the stock null brush in the context, while the
    // port's field records null rather than the stock object.
    EXPECT_EQ(graphics::PortSelectBrush(a, nullptr), brush);
    EXPECT_EQ(a->brush, nullptr);
    EXPECT_EQ(GetCurrentObject(a->dc, OBJ_BRUSH), GetStockObject(NULL_BRUSH));
    EXPECT_EQ(graphics::PortSelectBrush(a, nullptr), nullptr) << "nothing to replace";
    EXPECT_EQ(graphics::PortSelectBrush(a, brush), GetStockObject(NULL_BRUSH));

    // Each value set here differs from a new port's, so finding it in another port shows that it
    // was carried over.
    SetROP2(a->dc, R2_NOTXORPEN);
    SetBkMode(a->dc, TRANSPARENT);
    ML_MoveTo(a, 7, 9);
    graphics::PortState state;
    const HPEN pen = a->pen;
    // The plain values are copied into the state, but the objects are moved: the second port holds
    // them and the first is left with null.
    ASSERT_EQ(graphics::CapturePortState(a, &state, b), 1);
    EXPECT_EQ(state.rop2, R2_NOTXORPEN);
    EXPECT_EQ(state.penLocation.y, 9);
    EXPECT_EQ(state.brush, brush);
    EXPECT_EQ(b->pen, pen) << "moved into the other port";
    EXPECT_EQ(a->pen, nullptr);
    EXPECT_EQ(GetCurrentObject(b->dc, OBJ_PEN), pen);

    GrafPtr c = WindowPort(160, 120, 500, 100);
    // The settings come from the captured state and the objects from the port that was holding
    // them, which gives them up in turn.
    ASSERT_EQ(graphics::ApplyPortState(c, &state, b), 1);
    EXPECT_EQ(GetROP2(c->dc), R2_NOTXORPEN);
    EXPECT_EQ(GetBkMode(c->dc), TRANSPARENT);
    EXPECT_EQ(PointV(c->pnLoc), 9);
    EXPECT_EQ(c->pen, pen) << "moved on from the other port";
    EXPECT_EQ(b->pen, nullptr);
    // Back where they came from, so that every port closes with its own.
    ASSERT_EQ(graphics::TransferPortObject(c, a, nullptr, graphics::SelectPenObject), 1);
    EXPECT_EQ(a->pen, pen);
}

}  // namespace
}  // namespace qxtest
